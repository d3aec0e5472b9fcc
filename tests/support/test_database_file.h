#pragma once

// The root layer of the tests' embedded databases (support/test_database.h draws the layers):
// a temporary folder with one SQLite file, on which statements run directly, outside the layer
// under test. Without QtTest, so that the screenshot tools build on it too.

#include "core/station_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>

class TestDatabaseFile {
public:
    QTemporaryDir dir;
    QString path;

    explicit TestDatabaseFile(const QString& fileName) {
        path = QDir(dir.path()).filePath(fileName);
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    virtual ~TestDatabaseFile() = default;
    Q_DISABLE_COPY_MOVE(TestDatabaseFile)

    // Runs a script of one or more statements on the file. False with SQLite's message in
    // error (when given) on the first failure.
    bool runScript(const QByteArray& script, QString* error = nullptr) const {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return false;
        }
        // A test's database needs no protection against power cuts.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        char* message = nullptr;
        const bool ok =
            sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok && error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return ok;
    }

    // Runs statements one by one; false on the first failure, which is logged.
    bool run(const QStringList& statements) const {
        for (const QString& statement : statements) {
            QString error;
            if (!runScript(statement.toUtf8(), &error)) {
                qWarning("setup failed: %s: %s", qPrintable(statement), qPrintable(error));
                return false;
            }
        }
        return true;
    }

    // Runs statements and raises StationError with SQLite's message on a failure.
    void sql(const QString& statements) const {
        QString error;
        if (!runScript(statements.toUtf8(), &error))
            throw StationError(error);
    }

    // The first column of every row of a query (NULL as ""). Raises StationError.
    QStringList column(const char* query) const {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        QStringList values;
        QString error;
        if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 0);
                values.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                                   : QStringLiteral(""));
            }
            if (step != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (!error.isEmpty())
            throw StationError(error);
        return values;
    }
};
