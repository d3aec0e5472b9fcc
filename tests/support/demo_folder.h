#pragma once

// The demo hospital in a temporary folder, without QtTest: the station's program and current
// folder, the demo keys and the demo hospital database, with the data module connected to it on
// request. The tests' DemoSite (tests/demo_site.h) and the screenshot tools build on it. Every
// failure raises StationError.
//
// Users link station_demo and define STATION_SOURCE_DIR.

#include "database/tfrm_db.h"
#include "demo_database.h"
#include "hospital_functions.h"
#include "sqlite_db.h"
#include "support/test_date.h"
#include "support/test_station.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct DemoFolder {
    QTemporaryDir dir;
    TestStation station;
    QString dbPath;

    DemoFolder() {
        station.programFolder = dir.path();
        station.currentFolder = dir.path();
        station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
        dbPath = station.programFile(QStringLiteral("demo.db"));
        useHospitalFunctionsOnEmbeddedConnections();
        DemoDatabaseOptions options;
        options.keys = station.keys;
        options.today = testToday();
        buildDemoDatabase(dbPath, options);
    }

    QString schemaPassword() const { return demoSchemaPassword(dbPath, station.keys); }

    // A data module in the program folder with its main connection open under the schema
    // account, as the start-up leaves it, and its keep-alive timer stopped, so nothing runs on
    // it between the caller's steps.
    std::unique_ptr<TfrmDB> dataModule() {
        auto db = std::make_unique<TfrmDB>(station, station.programFolder);
        db->Timer1.stop();
        openDemoMainConnection(db->DBHis, dbPath, station.keys);
        return db;
    }

    // Runs statements on the database directly, outside the station's layer.
    void sql(const QString& statements) const {
        SqliteDb db(dbPath);
        db.exec(statements.toUtf8());
    }

    // The first column of every row of a query run directly on the database (NULL as "").
    QStringList column(const char* query) const {
        SqliteDb db(dbPath);
        SqliteStatement statement(db, query);
        QStringList values;
        while (statement.step())
            values.append(statement.isNull(0) ? QStringLiteral("") : statement.text(0));
        return values;
    }

    QStringList sessionNotes() const {
        return column("select BZ0000 from XT_XTLJ00 order by rowid");
    }
};
