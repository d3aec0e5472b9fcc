/*
 * Implements Connection: a parameter list matched without regard to case, the choice of engine by
 * SERVER NAME at open, and a register of queries to close or detach with it. open builds a
 * SqliteEngine or an OracleEngine from SERVER NAME, USER NAME and PASSWORD, and later statements
 * reach it through engine(). Queries enter and leave the register through attach and detach, so
 * close can close them all and the destructor can cut their link.
 */
#include "database/connection.h"

#include "core/station_error.h"
#include "database/engine.h"
#include "database/oracle_engine.h"
#include "database/query.h"
#include "database/sqlite_engine.h"
#include "database/sqlite_side_files.h"

#include <QDir>

// Oracle's own ODBC driver registers under this name on a default client installation.
const char* const Connection::kOracleOdbcDriver = "Oracle ODBC Driver";

namespace {

// Matched after trimming and without regard to case, so " SQLITE:his.db" counts as embedded.
const QLatin1String kSqlitePrefix("sqlite:");

} // namespace

Connection::Connection(QString alias, QString programFolder)
    : m_alias(std::move(alias)), m_programFolder(std::move(programFolder)) {}

// close runs first, so the queries close while the engine still exists; detaching them afterwards
// leaves none pointing at this connection.
Connection::~Connection() {
    close();
    for (Query* q : std::as_const(m_queries))
        q->detachFromConnection();
}

bool Connection::hasAlias(const QString& name) const {
    return m_alias.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The first case-insensitive match is replaced, so the stored name keeps the spelling of the first
// setParam.
void Connection::setParam(const QString& name, const QString& value) {
    for (auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    m_params.append({name, value});
}

QString Connection::param(const QString& name) const {
    for (const auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return QString();
}

bool Connection::hasParam(const QString& name) const {
    for (const auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "sqlite: data/his.db" with program folder C:/kiosk gives C:/kiosk/data/his.db; an absolute path
// stays as it is, and with no program folder the current directory is the base.
QString Connection::embeddedPath() const {
    const QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    if (!server.startsWith(kSqlitePrefix, Qt::CaseInsensitive))
        return QString();
    const QString path = server.mid(kSqlitePrefix.size()).trimmed();
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(m_programFolder.isEmpty() ? QDir::currentPath() : m_programFolder)
                               .absoluteFilePath(path));
}

// A second open keeps the existing session and its open transaction.
void Connection::open() {
    if (m_engine)
        return;
    const QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    const QString user = param(QStringLiteral("USER NAME"));
    const QString password = param(QStringLiteral("PASSWORD"));
    if (server.startsWith(kSqlitePrefix, Qt::CaseInsensitive)) {
        SqliteEngine::Options options;
        options.path = embeddedPath();
        // "sqlite:" with no path is reported as an unresolved connect identifier.
        if (options.path.isEmpty())
            throw StationError(QStringLiteral(
                "ORA-12154: TNS:could not resolve the connect identifier specified"));
        options.userName = user;
        options.password = password;
        options.busyTimeoutMs = m_busyTimeoutMs;
        // The clock captures this; the engine cannot outlive it, because close resets m_engine and
        // the destructor calls close.
        options.clock = [this]() { return now(); };
        RestoreSideFilePermissions(options.path);
        m_engine = SqliteEngine::open(options);
    } else {
        m_engine = OracleEngine::open(server, user, password, param(QStringLiteral("ODBC DRIVER")));
    }
}

void Connection::close() {
    // Queries close before the engine, so none is left holding a statement on a closed session.
    for (Query* q : std::as_const(m_queries))
        q->close();
    if (m_engine) {
        m_engine->close();
        m_engine.reset();
    }
}

bool Connection::isOpen() const {
    return m_engine != nullptr;
}

bool Connection::isEmbedded() const {
    // Before open the answer comes from SERVER NAME alone, so a closed connection can still tell
    // which engine it would use.
    return m_engine ? m_engine->isEmbedded()
                    : param(QStringLiteral("SERVER NAME"))
                          .trimmed()
                          .startsWith(kSqlitePrefix, Qt::CaseInsensitive);
}

bool Connection::inTransaction() const {
    return m_engine && m_engine->inTransaction();
}

bool Connection::isReadOnly() const {
    return m_engine && m_engine->isReadOnly();
}

QDateTime Connection::now() const {
    if (m_clock) {
        const QDateTime t = m_clock();
        if (t.isValid())
            return t;
    }
    return QDateTime::currentDateTime();
}

void Connection::attach(Query* query) {
    m_queries.append(query);
}

void Connection::detach(Query* query) {
    m_queries.removeAll(query);
}
