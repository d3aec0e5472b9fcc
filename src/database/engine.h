#pragma once

#include "database/query.h"

#include <QString>

// One open database session behind a Connection: the embedded SQLite engine or an Oracle
// server reached through Qt's drivers.
class Engine {
public:
    Engine() = default;
    Q_DISABLE_COPY_MOVE(Engine)
    virtual ~Engine() = default;
    // Runs one statement (Oracle text) with its bound values. With rows, the whole result is
    // stored there. "Commit" and "RollBack" end the transaction. Raises StationError.
    virtual void run(const QString& sql, const BoundValues& values, ResultData* rows) = 0;
    virtual bool inTransaction() const = 0;
    // Rolls back what is not committed and closes the session. Never raises.
    virtual void close() = 0;
    virtual bool isEmbedded() const = 0;
    // True when the session can only read (the embedded engine fell back to reading a file it
    // may not write). A server session is never read-only here.
    virtual bool isReadOnly() const { return false; }
    // Rows the last writing statement (insert, update, delete) changed; -1 when not known.
    virtual int rowsAffected() const { return -1; }
};

// "Commit" / "RollBack" statements: the text, blanks and a final ";" aside, in any case.
enum class TransactionCommand { None, Commit, Rollback };
TransactionCommand TransactionCommandOf(const QString& sql);

// Next unique QSqlDatabase connection name.
QString NextQtConnectionName();
