#pragma once

#include "database/connection.h"
#include "database/embedded_accounts.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <sqlite3.h>

// A small embedded database for one test: a SQLite file in a temporary folder with the
// accounts table, one account with a password made up at run time, and the tables a test asks
// for (created directly through SQLite, outside the layer under test).
struct TestDatabase {
    QTemporaryDir dir;
    QString path;
    QString user = QStringLiteral("KX_HOSPITAL");
    // Made at run time; the leading letters make sure it has an upper- and a lower-case form,
    // which the "password of another case" check relies on (a UUID part may be all digits).
    QString password =
        QStringLiteral("Pw") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(10);

    explicit TestDatabase(const QStringList& ddl = {},
                          const QString& fileName = QStringLiteral("his.db")) {
        path = QDir(dir.path()).filePath(fileName);
        QDir().mkpath(QFileInfo(path).absolutePath());
        addEmbeddedAccount(path, user, password);
        run(ddl);
    }

    // Runs statements directly on the file; returns false on the first failure.
    bool run(const QStringList& statements) const {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            return false;
        bool ok = true;
        // A test's database needs no protection against power cuts.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        for (const QString& s : statements) {
            if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                qWarning("setup failed: %s: %s", qPrintable(s), sqlite3_errmsg(db));
                ok = false;
                break;
            }
        }
        sqlite3_close(db);
        return ok;
    }

    // Points a connection at this database with the right account.
    void configure(Connection& c) const {
        c.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path);
        c.setParam(QStringLiteral("USER NAME"), user);
        c.setParam(QStringLiteral("PASSWORD"), password);
    }
};
