#pragma once

// A small hospital database for one test: the tables of demo/schema.sql (no seed rows), a
// database account with a password made up at run time, and the data module of a station
// connected to it. Tests add the few rows they need with bound values.
//
//   HospitalFixture fx;
//   QVERIFY2(fx.create().isEmpty(), ...);
//   fx.write("insert into IC_YYID00 (YYID00) values (:P1)", {"123456"});
//   std::unique_ptr<TfrmDB> db = fx.dataModule(station);

#include "core/station_error.h"
#include "database/connection.h"
#include "database/embedded_accounts.h"
#include "database/query.h"
#include "database/tfrm_db.h"
#include "hospital_functions.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <sqlite3.h>

class HospitalFixture {
public:
    QTemporaryDir dir;
    QString databasePath;
    QString accountName = QStringLiteral("HOSPITAL_TEST");
    QString accountPassword = freshPassword();

    // Creates the database from demo/schema.sql with the test's account. Empty on success,
    // else what went wrong.
    QString create() {
        useHospitalFunctionsOnEmbeddedConnections();
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        databasePath = dir.filePath(QStringLiteral("hospital.db"));
        const QByteArray schema =
            readBytes(QStringLiteral(STATION_SOURCE_DIR) + QStringLiteral("/demo/schema.sql"));
        if (schema.isEmpty())
            return QStringLiteral("demo/schema.sql is missing");
        QString error;
        if (!runScript(schema, &error))
            return QStringLiteral("schema: ") + error;
        try {
            addEmbeddedAccount(databasePath, accountName, accountPassword);
        } catch (const StationError& e) {
            return e.message();
        }
        return {};
    }

    // Points a connection at the database with the test's account.
    void configure(Connection& connection) const {
        connection.setProgramFolder(dir.path());
        connection.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:hospital.db"));
        connection.setParam(QStringLiteral("USER NAME"), accountName);
        connection.setParam(QStringLiteral("PASSWORD"), accountPassword);
    }

    // The station's data module with its main connection open on the database.
    std::unique_ptr<TfrmDB> dataModule(Station& station) const {
        auto db = std::make_unique<TfrmDB>(station, dir.path());
        db->Timer1.stop();
        configure(db->DBHis);
        db->DBHis.open();
        return db;
    }

    // Runs one statement with the values :P1, :P2, ... and commits, on a connection of its own.
    void write(const QString& sql, const QVariantList& values = {}) const {
        Connection connection(QStringLiteral("Fixture"));
        configure(connection);
        Query q(connection);
        prepare(q, sql, values);
        q.exec();
        q.close();
        q.clear();
        q.add(QStringLiteral("Commit"));
        q.exec();
        connection.close();
    }

    // First column of the first row, as text ("<no row>" when there is none).
    QString read(const QString& sql, const QVariantList& values = {}) const {
        Connection connection(QStringLiteral("Fixture"));
        configure(connection);
        Query q(connection);
        prepare(q, sql, values);
        q.open();
        const QString value = q.isEmpty() ? QStringLiteral("<no row>") : q.field(0).asText();
        connection.close();
        return value;
    }

    // Runs a script of several statements directly on the SQLite file, outside the layer
    // under test (for example to drop a table).
    bool runScript(const QByteArray& script, QString* error) const {
        sqlite3* db = nullptr;
        if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return false;
        }
        char* message = nullptr;
        const bool ok =
            sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return ok;
    }

private:
    // The statement with the values bound to :P1, :P2, ...
    static void prepare(Query& q, const QString& sql, const QVariantList& values) {
        q.add(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(QStringLiteral("P%1").arg(i + 1), values[i]);
    }

    static QString freshPassword() {
        const QString alphabet =
            QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
        QString text = QStringLiteral("P");
        for (int i = 0; i < 11; ++i)
            text.append(alphabet.at(int(testRandom().bounded(alphabet.size()))));
        return text;
    }
};
