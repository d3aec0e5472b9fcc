#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A small owner of an SQLite connection for the demo tools: opens a file, runs scripts and
// prepared statements, and raises StationError with SQLite's message on any failure.
class SqliteDb {
public:
    explicit SqliteDb(const QString& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    // Runs one or more statements without parameters. what names the script in errors.
    void exec(const QByteArray& sql, const QString& what = QString());
    // The first column of the first row, as text (empty when there is no row).
    QString scalar(const QByteArray& sql);

    [[noreturn]] void fail(const QString& what) const;

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// A prepared statement, reset after every step so it can be bound and run again.
class SqliteStatement {
public:
    SqliteStatement(SqliteDb& db, const QByteArray& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Positions count from 1. A null QString or QVariant binds NULL.
    void bind(int position, const QString& text);
    void bind(int position, const char* ascii);
    void bind(int position, qint64 number);
    void bind(int position, int number) { bind(position, qint64(number)); }
    void bind(int position, double number);
    void bind(int position, const QVariant& value);
    void bindNull(int position);

    // Runs a statement without result (or ignores its rows) and resets it for the next run.
    void run();
    // Steps through a result: true while there is a row. Reset automatically at its end.
    bool step();
    void reset();

    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    SqliteDb& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
