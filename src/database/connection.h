#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Query;
class Engine;

// A named connection to the hospital database, as the data module holds them ("His_DB",
// "Login"). It keeps the parameter list of the database-access layer (SERVER NAME, USER NAME,
// PASSWORD, SQLPASSTHRU MODE, ...); parameter names and the alias compare without regard to
// case, so setting "PassWord" replaces "PASSWORD".
//
// The engine is chosen when the connection opens, by SERVER NAME:
//  - "sqlite:PATH": the embedded engine on the SQLite file PATH (relative to the program
//    folder, or absolute). It speaks the station's Oracle SQL through an adaptation layer and
//    checks USER NAME and PASSWORD against the database's DB_ACCOUNTS table like a server.
//  - anything else: an Oracle network service name, opened through Qt's QOCI driver when
//    it is available, else through QODBC with the Oracle ODBC driver (kOracleOdbcDriver).
//    Statement texts go to the server unchanged.
//
// Nothing is ever committed implicitly: a transaction starts at the first writing statement
// and ends only when the statement "Commit" or "RollBack" (any letter case) runs on this
// connection. Closing the connection rolls back what was not committed and closes every
// query open on it. Errors raise StationError with the database's message.
//
// The embedded engine has one writer at a time: while a connection holds an uncommitted
// write, a writing statement on another connection waits busyTimeout() and then fails with
// "database is locked" (reading goes on and sees the committed data). Its database file stands
// for the server: when the file is removed or replaced, statements fail with ORA-03113 until
// the connection is closed and opened again (the keep-alive does that).
class Connection {
public:
    // The ODBC driver name used when Qt has no QOCI driver and the connection has no
    // "ODBC DRIVER" parameter: the name under which Oracle's own ODBC driver registers itself
    // with the ODBC driver manager. Sites whose driver is registered under another name (for
    // example "Oracle in OraClient11g_home1") set Login.INI [MAIN] ODBCDRIVER.
    static const char* const kOracleOdbcDriver;

    // Milliseconds the embedded engine waits for a lock held by another connection before it
    // reports "database is locked".
    static constexpr int kDefaultBusyTimeoutMs = 3000;

    explicit Connection(QString alias, QString programFolder = QString());
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    const QString& alias() const { return m_alias; }
    // True when name is this connection's alias, compared without regard to case.
    bool hasAlias(const QString& name) const;

    // Folder against which a relative "sqlite:PATH" is resolved.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    const QString& programFolder() const { return m_programFolder; }

    // Parameter list. setParam replaces a parameter of the same name (any case) in place, or
    // appends a new one. param gives an empty text for a missing parameter.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;
    const QList<QPair<QString, QString>>& params() const { return m_params; }

    void setKeepConnection(bool keep) { m_keepConnection = keep; }
    bool keepConnection() const { return m_keepConnection; }
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; } // never prompts; kept as set
    bool loginPrompt() const { return m_loginPrompt; }

    // Opens with the parameters held; does nothing when already open. Raises StationError
    // (for a refused account: "ORA-01017: invalid username/password; logon denied").
    void open();
    // Rolls back an open transaction, closes every query open on the connection, then the
    // connection. Never raises.
    void close();
    bool isOpen() const;

    // Kind of the open engine.
    bool isEmbedded() const;
    // True while a transaction started by a writing statement waits for Commit or RollBack.
    bool inTransaction() const;
    // True while open on a database it can only read (the embedded engine on a file it may not
    // write); nothing written on it can be committed.
    bool isReadOnly() const;

    // Source of "sysdate" on the embedded engine (the server's clock on Oracle). Unset or
    // giving an invalid time: the computer's local time.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const;

    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeout() const { return m_busyTimeoutMs; }

    // The SQLite file a "sqlite:PATH" server name stands for (empty for an Oracle name).
    QString embeddedPath() const;

    // The open session (null while closed); Query runs its statements through it.
    Engine* engine() const { return m_engine.get(); }

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);

    QString m_alias;
    QString m_programFolder;
    QList<QPair<QString, QString>> m_params;
    bool m_keepConnection = true;
    bool m_loginPrompt = false;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<Engine> m_engine;
    QList<Query*> m_queries;
};
