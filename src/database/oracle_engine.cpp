/*
 * Runs the station's statements on an Oracle server through Qt's SQL drivers. open picks QOCI, or
 * else QODBC with an ODBC connection string, logs on and opens a transaction at once. run executes
 * each statement inside that transaction and turns Commit and RollBack into driver calls, each
 * followed by a new transaction. Parameters are bound by the names written in the statement. close
 * rolls back, closes and unregisters the Qt connection name, and the destructor calls it.
 */
#include "database/oracle_engine.h"

#include "core/station_error.h"
#include "database/connection.h"
#include "database/oracle_sql_adapter.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A value stays bare only when it has no ';', '{' or '}' and no outer blanks; otherwise it is
// braced with each '}' doubled, so "a;b}" becomes "{a;b}}}".
QString odbcValue(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString errorText(const QSqlError& error) {
    // The database's own text is preferred, so callers see the server's message; the general text
    // is used only when that is empty.
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

} // namespace

QString OracleOdbcConnectionString(const QString& driver, const QString& serviceName,
                                   const QString& userName, const QString& password) {
    // The driver name is braced without escaping: DRIVER={Oracle ODBC
    // Driver};DBQ=HIS;UID=app;PWD={p;w}.
    return QStringLiteral("DRIVER={%1};DBQ=%2;UID=%3;PWD=%4")
        .arg(driver, odbcValue(serviceName), odbcValue(userName), odbcValue(password));
}

std::unique_ptr<OracleEngine> OracleEngine::open(const QString& serviceName,
                                                 const QString& userName, const QString& password,
                                                 const QString& odbcDriver) {
    // A blank service name fails before any driver is touched.
    if (serviceName.trimmed().isEmpty())
        throw StationError(
            QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    std::unique_ptr<OracleEngine> engine(new OracleEngine);
    // Each engine gets its own Qt connection name, so open sessions do not replace one another in
    // Qt's list of connections.
    engine->m_connectionName = NextQtConnectionName();
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
        engine->m_db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), engine->m_connectionName);
        // With QOCI the service name is the database name and the odbcDriver argument goes unused.
        engine->m_db.setDatabaseName(serviceName.trimmed());
        engine->m_db.setUserName(userName);
        engine->m_db.setPassword(password);
    } else if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        engine->m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), engine->m_connectionName);
        engine->m_db.setDatabaseName(OracleOdbcConnectionString(
            odbcDriver.trimmed().isEmpty() ? QString::fromLatin1(Connection::kOracleOdbcDriver)
                                           : odbcDriver.trimmed(),
            serviceName.trimmed(), userName, password));
    } else {
        engine->close();
        throw StationError(QStringLiteral("No Oracle database driver: Qt has neither the QOCI "
                                          "nor the QODBC driver"));
    }
    if (!engine->m_db.open()) {
        const QString error = errorText(engine->m_db.lastError());
        // Every failure closes the engine before raising, so the name registered with Qt is
        // removed when open fails.
        engine->close();
        throw StationError(error);
    }
    // The transaction opens before the engine is handed out, so no statement on it runs in
    // autocommit.
    engine->beginTransaction();
    return engine;
}

OracleEngine::~OracleEngine() {
    close();
}

void OracleEngine::beginTransaction() {
    // Qt's drivers commit every statement unless a transaction is open; one is always open.
    // A session that cannot open one is closed, so that no later statement commits by itself;
    // the next statement then fails as not connected and the keep-alive reconnects.
    if (!m_db.transaction()) {
        const QString error = errorText(m_db.lastError());
        // Only the Qt session closes; run then finds it not open and raises ORA-03114, which
        // IsConnectionLost counts as a lost session.
        m_db.close();
        throw StationError(error);
    }
    // A fresh transaction holds no writes yet, so inTransaction stays false until run executes a
    // statement that is not a select.
    m_dirty = false;
}

void OracleEngine::close() {
    if (m_db.isValid()) {
        if (m_db.isOpen()) {
            m_db.rollback();
            m_db.close();
        }
        // The handle is dropped before removeDatabase, since Qt expects no QSqlDatabase still in
        // use on a name it removes.
        m_db = QSqlDatabase();
    }
    if (!m_connectionName.isEmpty()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    m_dirty = false;
}

void OracleEngine::run(const QString& sql, const BoundValues& values, ResultData* rows) {
    if (!m_db.isOpen())
        throw StationError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    // Cleared first, so after a Commit or a statement that is not a select, rows hold nothing.
    if (rows)
        rows->clear();
    const TransactionCommand command = TransactionCommandOf(sql);
    if (command != TransactionCommand::None) {
        const bool ok = command == TransactionCommand::Commit ? m_db.commit() : m_db.rollback();
        if (!ok)
            throw StationError(errorText(m_db.lastError()));
        // If the next transaction cannot open, the session closes and this call raises even though
        // the commit itself succeeded.
        beginTransaction();
        return;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StationError(errorText(query.lastError()));
    // Bind by the names as written in the statement.
    const QList<SqlToken> tokens = TokenizeSql(sql);
    QStringList bound;
    for (const SqlToken& token : tokens) {
        if (token.kind != SqlTokenKind::Parameter)
            continue;
        const QString written = token.text(sql).toString();
        // A name written twice, as ":ID ... :ID", is bound once; the lookup drops the colon and
        // upper-cases, so ":id" finds the value for ID.
        if (bound.contains(written))
            continue;
        bound.append(written);
        const QString key = written.mid(1).toUpper();
        const BoundValue* found = FindBoundValue(values, key);
        // A parameter with no value fails the statement before it runs, naming the parameter as
        // written.
        if (!found)
            throw StationError(
                QStringLiteral("ORA-01008: not all variables bound (%1)").arg(written));
        query.bindValue(written, found->value);
    }
    if (!query.exec())
        throw StationError(errorText(query.lastError()));
    // Every statement that is not a select counts as a write, DDL included, and marks the session
    // as holding a transaction.
    if (!query.isSelect()) {
        m_dirty = true;
        m_rowsAffected = query.numRowsAffected();
    }
    if (!rows || !query.isSelect())
        return;
    // Names keep the driver's spelling; the index maps each upper-cased name to its first column,
    // so a repeated name resolves to the leftmost one.
    const QSqlRecord record = query.record();
    auto columns = std::make_shared<ResultColumns>();
    for (int i = 0; i < record.count(); ++i) {
        columns->names.append(record.fieldName(i));
        const QString key = record.fieldName(i).toUpper();
        if (!columns->index.contains(key))
            columns->index.insert(key, i);
    }
    const int count = record.count();
    rows->columns = std::move(columns);
    while (query.next()) {
        for (int i = 0; i < count; ++i)
            rows->appendVariant(query.value(i));
        ++rows->rowCount;
    }
    // An error while fetching raises after the rows read so far have been stored in rows.
    if (query.lastError().isValid())
        throw StationError(errorText(query.lastError()));
}
