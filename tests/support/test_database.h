#pragma once

// The tests' embedded databases, in layers; each builds on the one before and adds one thing:
//
//   TestDatabaseFile        a temporary folder with one SQLite file; statements run on it
//    |                      directly (support/test_database_file.h)
//    +- TestDatabase        + a database account with a password made at run time; connections
//    |   |                    and data modules opened on it; rows written and read with bound
//    |   |                    values
//    |   +- HospitalDatabase  + the tables of demo/schema.sql, no rows
//    +- DemoFolder          + the seeded demo hospital with its keys and a station in the folder
//        |                    (support/demo_folder.h)
//        +- DemoSite        + the start-up's files: Login.INI, a signed-in system, a morning
//                             clock (demo_site.h)
//
//   HospitalDatabase db;
//   QVERIFY2(db.create().isEmpty(), ...);
//   db.write("insert into IC_YYID00 (YYID00) values (:P1)", {"123456"});
//   std::unique_ptr<TfrmDB> module = db.dataModule(station);

#include "core/station_error.h"
#include "database/connection.h"
#include "database/embedded_accounts.h"
#include "database/query.h"
#include "database/tfrm_db.h"
#include "hospital_functions.h"
#include "support/test_database_file.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QVariant>
#include <memory>

class TestDatabase : public TestDatabaseFile {
public:
    QString user;
    // Made at run time from the test's seed; the leading letters make sure it has an upper- and
    // a lower-case form, which the "password of another case" check relies on.
    QString password = freshPassword();

    // The file with the account, then the given tables (made directly).
    explicit TestDatabase(const QStringList& ddl = {},
                          const QString& fileName = QStringLiteral("his.db"),
                          const QString& userName = QStringLiteral("KX_HOSPITAL"))
        : TestDatabaseFile(fileName), user(userName) {
        AddEmbeddedAccount(path, user, password);
        run(ddl);
    }

    // Points a connection at this database with the account.
    void configure(Connection& c) const {
        c.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path);
        c.setParam(QStringLiteral("USER NAME"), user);
        c.setParam(QStringLiteral("PASSWORD"), password);
    }

    // The station's data module in the folder with its main connection open on the database,
    // its keep-alive stopped so nothing runs between the test's steps.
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

protected:
    // For a layer that makes its own tables before the account (create()).
    struct AccountLater {};
    TestDatabase(AccountLater, const QString& fileName, const QString& userName)
        : TestDatabaseFile(fileName), user(userName) {}

    // Adds the account; empty on success, else why not.
    QString addAccount() const {
        try {
            AddEmbeddedAccount(path, user, password);
        } catch (const StationError& e) {
            return e.message();
        }
        return {};
    }

private:
    // The statement with the values bound to :P1, :P2, ...
    static void prepare(Query& q, const QString& sql, const QVariantList& values) {
        q.add(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(QStringLiteral("P%1").arg(i + 1), values[i]);
    }

    static QString freshPassword() {
        return QStringLiteral("Pw") +
               QString::fromLatin1(randomText(testRandom(), 10,
                                              "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz"
                                              "23456789"));
    }
};

// The tables of demo/schema.sql with the test's account; tests add the few rows they need.
class HospitalDatabase : public TestDatabase {
public:
    explicit HospitalDatabase(const QString& userName = QStringLiteral("HOSPITAL_TEST"))
        : TestDatabase(AccountLater{}, QStringLiteral("hospital.db"), userName) {}

    // Makes the tables, then the account (the schema makes the accounts table). Empty on
    // success, else what went wrong.
    QString create() {
        UseHospitalFunctionsOnEmbeddedConnections();
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        const QByteArray schema =
            readBytes(QStringLiteral(STATION_SOURCE_DIR) + QStringLiteral("/demo/schema.sql"));
        if (schema.isEmpty())
            return QStringLiteral("demo/schema.sql is missing");
        QString error;
        if (!runScript(schema, &error))
            return QStringLiteral("schema: ") + error;
        return addAccount();
    }
};
