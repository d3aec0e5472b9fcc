#pragma once

// A demo site in a temporary folder: the station's program and current folder, the demo keys,
// the demo hospital database and a Login.INI pointing at it. Tests of the start-up, the
// connection and the error dialog run on it.

#include "database/tfrm_db.h"
#include "demo_database.h"
#include "platform/gbk.h"
#include "signin/password_forms.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

struct DemoSite {
    QTemporaryDir dir;
    TestStation station;
    QString dbPath;

    DemoSite() {
        station.programFolder = dir.path();
        station.currentFolder = dir.path();
        station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
        station.SystemCode = QStringLiteral("A");
        station.OperatorName = QStringLiteral("GUEST");
        // In the busy morning hours the start-up leaves old session rows alone.
        station.clock =
            std::make_unique<FixedClock>(QDateTime(QDate::currentDate(), QTime(8, 0, 0)));
        dbPath = station.programFile(QStringLiteral("demo.db"));
        DemoDatabaseOptions options;
        options.keys = station.keys;
        buildDemoDatabase(dbPath, options);
        writeLogin(QStringLiteral("[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx_Hospital\n"));
    }

    void writeLogin(const QString& text) {
        QVERIFY(writeGbk(station.programFile(QStringLiteral("Login.INI")), text));
    }

    PasswordKeys keys() const { return PasswordKeys::fromStationKeys(station.keys); }

    void writeFirstLogin(const QString& user, const QString& pass) {
        const QByteArray name = ScramblePair(toGbk(station.keys.NameFirst), toGbk(user), keys());
        const QByteArray password =
            ScramblePair(toGbk(station.keys.PassFirst), toGbk(pass), keys());
        QVERIFY(writeBytes(station.programFile(QStringLiteral("FirstLogin.INI")),
                           "[MAIN]\r\nFirstName=" + name + "\r\nFirstPass=" + password + "\r\n"));
    }

    QString schemaPassword() const { return demoSchemaPassword(dbPath, station.keys); }

    // The main connection of the data module opened under the schema account, as the
    // start-up leaves it.
    void openMainConnection(TfrmDB& db) const {
        openDemoMainConnection(db.DBHis, dbPath, station.keys);
    }

    // Runs statements on the database directly, outside the station's layer.
    void sql(const QString& statements) const {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error);
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
    }

    // The first column of every row of a query run directly on the database.
    QStringList column(const char* query) const {
        QStringList values;
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, query, -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            values.append(QString::fromUtf8(text ? text : ""));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return values;
    }

    QStringList sessionNotes() const {
        return column("select BZ0000 from XT_XTLJ00 order by rowid");
    }
};
