#include "database/sqlite_engine.h"

#include "core/station_error.h"
#include "database/embedded_accounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <atomic>
#include <limits>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QString sqlQuoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool fileIdentity(const QByteArray& encodedPath, quint64* device, quint64* inode) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(encodedPath.constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
#else
    Q_UNUSED(encodedPath);
    *device = 0;
    *inode = 0;
    return true;
#endif
}

// How often the file behind a connection is looked at (a stat costs about as much as a
// small indexed lookup, so not for every statement).
const qint64 kReachabilityIntervalMs = 250;

// Raised by checkFilesAtNextStatement(); an engine that has not seen the latest request looks
// at its file at once.
std::atomic<quint64> checkRequests{0};

// The site's functions every connection registers (setSiteFunctions).
std::atomic<SqliteEngine::SiteFunctions> siteFunctions{nullptr};

const int kMaxPreparedStatements = 300;

const QString kLogonDenied = QStringLiteral("ORA-01017: invalid username/password; logon denied");

} // namespace

std::unique_ptr<SqliteEngine> SqliteEngine::open(const Options& options) {
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine);
    auto closeOnFailure = qScopeGuard([&engine] { engine->close(); });
    engine->initialise(options);
    closeOnFailure.dismiss();
    return engine;
}

SqliteEngine::~SqliteEngine() {
    close();
}

void SqliteEngine::initialise(const Options& options) {
    m_path = options.path;
    m_clock = options.clock;
    openFile(options);
    logOn(options);
    // Readers go on while another connection writes.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // With WAL, commits need no sync of the database file; a power cut may lose the last
    // commits but never corrupts the file.
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    startSession(options);
    createSessionViews();
    ensureSequenceTable();
}

// Opens the database file through the QSQLITE driver and takes its sqlite3 handle.
void SqliteEngine::openFile(const Options& options) {
    if (!QFileInfo(m_path).isFile())
        throw StationError(QStringLiteral("ORA-12154: TNS:could not resolve the connect "
                                          "identifier specified (no database file %1)")
                               .arg(QDir::toNativeSeparators(m_path)));
    m_connectionName = NextQtConnectionName();
    m_qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw: an embedded database is never created by connecting to it.
    m_qdb.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) +
                          QStringLiteral("?mode=rw"));
    m_qdb.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!m_qdb.open())
        throw StationError(m_qdb.lastError().text());
    const QVariant handle = m_qdb.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StationError(QStringLiteral("The SQLite driver gave no database handle"));
    m_db = *static_cast<sqlite3* const*>(handle.data());
    if (!m_db)
        throw StationError(QStringLiteral("The SQLite driver gave no database handle"));
    m_encodedPath = QFile::encodeName(m_path);
    fileIdentity(m_encodedPath, &m_fileDevice, &m_fileInode);
    m_lastReachabilityCheck.start();
    m_checkRequestsSeen = checkRequests.load();
    sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
}

// The account, before anything else happens on the connection.
void SqliteEngine::logOn(const Options& options) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT SALT, PASSWORD_HASH FROM DB_ACCOUNTS "
                           "WHERE upper(USER_NAME) = ?1",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        if (error.contains(QLatin1String("no such table")))
            throw StationError(kLogonDenied);
        raise(error);
    }
    const QByteArray user = options.userName.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    bool accepted = false;
    if (rc == SQLITE_ROW) {
        const QString salt =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        const QString hash =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        accepted = EmbeddedPasswordMatches(salt, options.password, hash);
    }
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw StationError(error);
    if (!accepted)
        throw StationError(kLogonDenied);
}

// The session's identity as v$session shows it, and the SQL functions of the connection.
void SqliteEngine::startSession(const Options& options) {
    static std::atomic<qlonglong> counter{0};
    static const qlonglong base = QRandomGenerator::global()->bounded(1000, 900000) * 1000LL;
    const qlonglong n = ++counter;
    m_session.audsid = base + n;
    m_session.sid = 10 + (base / 1000 + n) % 9000;
    m_session.serial = QRandomGenerator::global()->bounded(1, 65535);
    m_session.userName = options.userName.trimmed().toUpper();
    m_session.clock = m_clock;
    m_session.program = QCoreApplication::instance()
                            ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                            : QStringLiteral("station");
    if (!RegisterOracleFunctions(m_db, &m_session))
        raise();
    if (const SiteFunctions functions = siteFunctions.load())
        functions(m_db, m_clock);
}

// Oracle's dual and v$session, as views of this connection.
void SqliteEngine::createSessionViews() {
    const QString host = QHostInfo::localHostName();
    const QString views =
        QStringLiteral("CREATE TEMP VIEW dual AS SELECT 'X' AS DUMMY;"
                       "CREATE TEMP VIEW \"v$session\" AS SELECT %1 AS AUDSID, %2 AS SID, %3 AS "
                       "\"serial#\", %4 AS PROGRAM, %5 AS USERNAME, %6 AS MACHINE, %6 AS TERMINAL, "
                       "'ACTIVE' AS STATUS, 'USER' AS TYPE;")
            .arg(m_session.audsid)
            .arg(m_session.sid)
            .arg(m_session.serial)
            .arg(sqlQuoted(m_session.program), sqlQuoted(m_session.userName), sqlQuoted(host));
    const QByteArray viewsUtf8 = views.toUtf8();
    if (sqlite3_exec(m_db, viewsUtf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        raise();
}

// The table behind the sequences, created when the database has none.
void SqliteEngine::ensureSequenceTable() {
    sqlite3_stmt* probe = nullptr;
    bool haveSequences = false;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                           "upper(name) = 'ORA_SEQUENCES'",
                           -1, &probe, nullptr) == SQLITE_OK)
        haveSequences = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!haveSequences) // a read-only database simply has no sequences
        sqlite3_exec(m_db, kSequenceTableDdl, nullptr, nullptr, nullptr);
}

void SqliteEngine::close() {
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_prepared.clear(); // finalized while the connection is open
        m_db = nullptr;
    }
    if (!m_connectionName.isEmpty()) {
        m_qdb.close();
        m_qdb = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
}

bool SqliteEngine::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

void SqliteEngine::raise(const QString& context) {
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    if (!context.isEmpty())
        message = context;
    throw StationError(message);
}

void SqliteEngine::execPlain(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raise();
}

void SqliteEngine::setSiteFunctions(SiteFunctions functions) {
    siteFunctions.store(functions);
}

void SqliteEngine::checkFilesAtNextStatement() {
    ++checkRequests;
}

void SqliteEngine::checkReachable() {
    if (!m_db)
        throw StationError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    const quint64 requests = checkRequests.load();
    if (!m_lost && (m_lastReachabilityCheck.elapsed() >= kReachabilityIntervalMs ||
                    requests != m_checkRequestsSeen)) {
        m_lastReachabilityCheck.start();
        m_checkRequestsSeen = requests;
        quint64 device = 0, inode = 0;
        if (!fileIdentity(m_encodedPath, &device, &inode) || device != m_fileDevice ||
            inode != m_fileInode)
            m_lost = true;
    }
    if (m_lost)
        throw StationError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
}

SqliteEngine::Prepared::~Prepared() {
    sqlite3_finalize(stmt);
}

// Adapts the statement and, for a SQLite statement, prepares it on the connection.
void SqliteEngine::prepare(const QString& sql, Prepared& prepared) {
    prepared.adapted = AdaptOracleSql(sql);
    if (prepared.adapted.kind == AdaptedStatement::Kind::Statement) {
        const QByteArray text = prepared.adapted.text.toUtf8();
        // SQLite stops reading at a NUL: the rest of the statement (a WHERE clause, say)
        // would be dropped without a word.
        if (text.contains('\0'))
            throw StationError(QStringLiteral("ORA-00911: invalid character"));
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared.stmt, &tail) !=
            SQLITE_OK)
            raise();
        if (!prepared.stmt)
            throw StationError(QStringLiteral("ORA-00900: invalid SQL statement"));
        // Anything after the first statement other than blanks, ";" and comments is refused:
        // one query object runs one statement. SQLite itself tells whether the rest holds a
        // statement (a comment line may come before one).
        const char* const end = text.constData() + text.size();
        while (tail && tail < end) {
            sqlite3_stmt* next = nullptr;
            const char* nextTail = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, &nextTail);
            const bool more = rc != SQLITE_OK || next != nullptr;
            sqlite3_finalize(next);
            if (more)
                throw StationError(QStringLiteral("ORA-00933: SQL command not properly ended"));
            if (!nextTail || nextTail <= tail)
                break;
            tail = nextTail;
        }
        const int count = sqlite3_bind_parameter_count(prepared.stmt);
        prepared.parameterNames.resize(count);
        prepared.textBuffers.resize(count);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(prepared.stmt, i);
            prepared.parameterNames[i - 1] =
                name ? QString::fromUtf8(name + 1).toUpper() : QString::number(i);
        }
    }
}

namespace {

// A whole number past the signed range is bound as its digits, as the server keeps it.
int bindUnsigned(sqlite3_stmt* stmt, int at, quint64 value) {
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return sqlite3_bind_int64(stmt, at, qint64(value));
    const QByteArray digits = QByteArray::number(value);
    return sqlite3_bind_text(stmt, at, digits.constData(), int(digits.size()), SQLITE_TRANSIENT);
}

// A date or a moment in the embedded engine's date form; a date alone is its midnight, and no
// date is null, as the server has it.
int bindMoment(sqlite3_stmt* stmt, int at, const QVariant& value) {
    const QDateTime moment = value.typeId() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0))
                                 : value.toDateTime();
    if (!moment.isValid())
        return sqlite3_bind_null(stmt, at);
    const QByteArray text = FormatEmbeddedDate(moment);
    return sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Texts; the server keeps an empty text as null. A value of a kind that has no text form (a
// list, a map) is refused rather than stored as null. The text is kept in `buffer` until the
// statement's next run, so SQLite need not copy it.
int bindText(sqlite3_stmt* stmt, int at, const QVariant& value, const QString& name,
             QByteArray& buffer) {
    QString text;
    if (value.typeId() == QMetaType::QString) {
        text = *static_cast<const QString*>(value.constData());
    } else {
        QVariant converted = value;
        if (!converted.convert(QMetaType::fromType<QString>()))
            throw StationError(QStringLiteral("ORA-00932: inconsistent datatypes: a value of type "
                                              "%1 cannot be bound to :%2")
                                   .arg(QString::fromLatin1(value.typeName()), name));
        text = converted.toString();
    }
    if (text.isEmpty())
        return sqlite3_bind_null(stmt, at);
    buffer = text.toUtf8();
    return sqlite3_bind_text(stmt, at, buffer.constData(), int(buffer.size()), SQLITE_STATIC);
}

// Binds one value at position `at` (from 1) by its type; SQLite's result code.
int bindValue(sqlite3_stmt* stmt, int at, const QVariant& value, const QString& name,
              QByteArray& textBuffer) {
    if (value.isNull())
        return sqlite3_bind_null(stmt, at);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, at, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return bindUnsigned(stmt, at, value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, at, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return bindMoment(stmt, at, value);
    default:
        return bindText(stmt, at, value, name, textBuffer);
    }
}

// Appends the current row of `stmt` to `rows`, column by column.
void appendRow(sqlite3_stmt* stmt, int columnCount, ResultData& rows) {
    for (int i = 0; i < columnCount; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            rows.appendInteger(sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT:
            rows.appendReal(sqlite3_column_double(stmt, i));
            break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            rows.appendBytes(ResultCell::Text, text, sqlite3_column_bytes(stmt, i));
            break;
        }
        case SQLITE_BLOB: {
            const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            rows.appendBytes(ResultCell::Blob, blob, sqlite3_column_bytes(stmt, i));
            break;
        }
        default:
            rows.appendNull();
            break;
        }
    }
    ++rows.rowCount;
}

} // namespace

void SqliteEngine::bindValues(Prepared& prepared, const BoundValues& values) {
    for (int i = 0; i < prepared.parameterNames.size(); ++i) {
        const QString& name = prepared.parameterNames[i];
        const BoundValue* found = FindBoundValue(values, name);
        if (!found)
            throw StationError(
                QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
        if (bindValue(prepared.stmt, i + 1, found->value, name, prepared.textBuffers[i]) !=
            SQLITE_OK)
            raise();
    }
}

void SqliteEngine::beginIfNeeded(bool writing, bool* began) {
    *began = false;
    if (writing && sqlite3_get_autocommit(m_db)) {
        execPlain("BEGIN IMMEDIATE");
        *began = true;
    }
}

void SqliteEngine::runSequenceCommand(const AdaptedStatement& adapted) {
    bool began = false;
    beginIfNeeded(true, &began);
    sqlite3_stmt* stmt = nullptr;
    const bool create = adapted.kind == AdaptedStatement::Kind::CreateSequence;
    const char* sql = create ? "INSERT INTO ORA_SEQUENCES(NAME, NEXT_VALUE, INCREMENT_BY) "
                               "VALUES(?1, ?2, ?3)"
                             : "DELETE FROM ORA_SEQUENCES WHERE NAME = ?1";
    QString error;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(m_db));
    } else {
        const QByteArray name = adapted.sequenceName.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (create) {
            sqlite3_bind_int64(stmt, 2, adapted.sequenceStart);
            sqlite3_bind_int64(stmt, 3, adapted.sequenceIncrement);
        }
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_CONSTRAINT)
            error = QStringLiteral("ORA-00955: name is already used by an existing object");
        else if (rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
        else if (!create && sqlite3_changes(m_db) == 0)
            error = QStringLiteral("ORA-02289: sequence does not exist");
    }
    sqlite3_finalize(stmt);
    if (!error.isEmpty()) {
        if (began)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StationError(error);
    }
}

// Runs the statements that are no SQLite statement: the transaction's end and the sequences.
// False for a statement.
bool SqliteEngine::runCommand(const AdaptedStatement& adapted) {
    switch (adapted.kind) {
    case AdaptedStatement::Kind::Commit:
        if (!sqlite3_get_autocommit(m_db))
            execPlain("COMMIT");
        return true;
    case AdaptedStatement::Kind::Rollback:
        if (!sqlite3_get_autocommit(m_db))
            execPlain("ROLLBACK");
        return true;
    case AdaptedStatement::Kind::CreateSequence:
    case AdaptedStatement::Kind::DropSequence:
        runSequenceCommand(adapted);
        return true;
    case AdaptedStatement::Kind::Statement:
        break;
    }
    return false;
}

// The result's column names, built once per statement. SQLite gives new name texts when it
// prepares the statement again (after a change of the schema, or with new bound values that
// may change the plan); the texts are compared then, and the names rebuilt only when they
// differ. Building them costs as much as the cheapest lookups (measured by bench_lookups).
std::shared_ptr<const ResultColumns> SqliteEngine::columnsOf(Prepared& prepared, int columnCount) {
    sqlite3_stmt* stmt = prepared.stmt;
    bool same = prepared.columns && prepared.columnNames.size() == columnCount;
    for (int i = 0; same && i < columnCount; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        if (name != prepared.columnNames[i]) {
            same = name && prepared.columnNameTexts[i] == name;
            prepared.columnNames[i] = name;
        }
    }
    if (same)
        return prepared.columns;
    auto columns = std::make_shared<ResultColumns>();
    prepared.columnNames.resize(columnCount);
    prepared.columnNameTexts.resize(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        prepared.columnNames[i] = sqlite3_column_name(stmt, i);
        prepared.columnNameTexts[i] = QByteArray(prepared.columnNames[i]);
        const QString name = QString::fromUtf8(prepared.columnNameTexts[i]);
        columns->names.append(name);
        const QString key = name.toUpper();
        if (!columns->index.contains(key))
            columns->index.insert(key, i);
    }
    prepared.columns = std::move(columns);
    return prepared.columns;
}

// The statement prepared for its text, kept for the connection's later runs of the same text:
// preparing costs as much as the cheaper lookups themselves (measured by bench_lookups). The
// station sends a few dozen texts; past kMaxPreparedStatements the kept ones are dropped.
SqliteEngine::Prepared& SqliteEngine::preparedFor(const QString& sql) {
    const auto found = m_prepared.constFind(sql);
    if (found != m_prepared.constEnd())
        return **found;
    auto prepared = std::make_shared<Prepared>();
    prepare(sql, *prepared);
    if (m_prepared.size() >= kMaxPreparedStatements)
        m_prepared.clear();
    m_prepared.insert(sql, prepared);
    return *prepared;
}

void SqliteEngine::run(const QString& sql, const BoundValues& values, ResultData* rows) {
    checkReachable();
    if (rows)
        rows->clear();
    Prepared& prepared = preparedFor(sql);
    if (runCommand(prepared.adapted))
        return;

    sqlite3_stmt* stmt = prepared.stmt;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bindValues(prepared, values);
    bool began = false;
    beginIfNeeded(!sqlite3_stmt_readonly(stmt), &began);
    m_session.statementTime.clear(); // taken at the statement's first use of sysdate

    // The first step comes before the columns are looked at: a statement that SQLite prepares
    // again on its first step (after a change of the schema) may have other columns then.
    int rc = sqlite3_step(stmt);
    const int columnCount = sqlite3_column_count(stmt);
    if (rows && columnCount > 0)
        rows->columns = columnsOf(prepared, columnCount);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        if (rows)
            appendRow(stmt, columnCount, *rows);
    }
    if (rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (began)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rows)
            rows->clear();
        throw StationError(error);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int SqliteEngine::rowsAffected() const {
    return m_db ? sqlite3_changes(m_db) : -1;
}

bool SqliteEngine::isReadOnly() const {
    // SQLite opens a file it may not write for reading only, without an error.
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}
