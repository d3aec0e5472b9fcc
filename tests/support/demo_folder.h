#pragma once

// The demo hospital in a temporary folder, without QtTest: the station's program and current
// folder, the demo keys and the demo hospital database, with the data module connected to it on
// request. A layer of the tests' databases (support/test_database.h): it builds on
// TestDatabaseFile, and the tests' DemoSite (support/demo_site.h) and the screenshot tools build
// on it. Every failure raises StationError.
//
// Users link station_demo and define STATION_SOURCE_DIR.

#include "database/tfrm_db.h"
#include "demo_database.h"
#include "hospital_functions.h"
#include "support/test_database_file.h"
#include "support/test_date.h"
#include "support/test_station.h"

#include <memory>

struct DemoFolder : TestDatabaseFile {
    TestStation station;
    // The demo database: the file in the program folder.
    const QString& dbPath = path;

    DemoFolder() : TestDatabaseFile(QStringLiteral("demo.db")) {
        station.programFolder = dir.path();
        station.currentFolder = dir.path();
        station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
        UseHospitalFunctionsOnEmbeddedConnections();
        DemoDatabaseOptions options;
        options.keys = station.keys;
        options.today = testToday();
        BuildDemoDatabase(dbPath, options);
    }

    QString schemaPassword() const { return DemoSchemaPassword(dbPath, station.keys); }

    // A data module in the program folder with its main connection open under the schema
    // account, as the start-up leaves it, and its keep-alive timer stopped, so nothing runs on
    // it between the caller's steps.
    std::unique_ptr<TfrmDB> dataModule() {
        auto db = std::make_unique<TfrmDB>(station, station.programFolder);
        db->Timer1.stop();
        OpenDemoMainConnection(db->DBHis, dbPath, station.keys);
        return db;
    }

    QStringList sessionNotes() const {
        return column("select BZ0000 from XT_XTLJ00 order by rowid");
    }
};
