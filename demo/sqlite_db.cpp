/*
 * SqliteDb owns one connection, opened read-write and created when missing, and turns every SQLite
 * failure into a StationError carrying SQLite's own message. SqliteStatement borrows that
 * connection and compiles one statement. It resets the statement at the end of each run so it can
 * be bound and run again. Statement errors go through SqliteDb::fail, which reads the connection's
 * latest error text, so it has to be called before another call on that connection replaces the
 * text. scalar is a throwaway statement used to fetch a single value.
 */
#include "sqlite_db.h"

#include "core/station_error.h"

#include <QFileInfo>
#include <sqlite3.h>

// The absolute path is passed as UTF-8, which sqlite3_open_v2 expects. On failure a handle may
// still have been allocated, so the message is copied first and the handle is closed here. The
// destructor does not run when a constructor throws.
SqliteDb::SqliteDb(const QString& path) : m_path(path) {
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StationError(QStringLiteral("无法打开数据库文件 %1：%2").arg(path, message));
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDb::~SqliteDb() {
    sqlite3_close_v2(m_db);
}

// A non-empty what is joined to SQLite's text with a full-width colon, for example "建表：no such
// table: X".
void SqliteDb::fail(const QString& what) const {
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!what.isEmpty())
        message = what + QStringLiteral("：") + message;
    throw StationError(message);
}

void SqliteDb::exec(const QByteArray& sql, const QString& what) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec's own error text is preferred and released with sqlite3_free. When it gives
        // none, the connection's message is used instead.
        QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        if (!what.isEmpty())
            message = what + QStringLiteral("：") + message;
        throw StationError(message);
    }
}

// The result is a null QString both when there is no row and when the first column is NULL, so
// callers cannot tell the two apart.
QString SqliteDb::scalar(const QByteArray& sql) {
    SqliteStatement statement(*this, sql);
    if (!statement.step())
        return QString();
    const QString value = statement.text(0);
    statement.reset();
    return value;
}

SqliteStatement::SqliteStatement(SqliteDb& db, const QByteArray& sql) : m_db(db) {
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        db.fail(QString::fromUtf8(sql.left(80)));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int position, const QString& text) {
    if (text.isNull())
        return bindNull(position);
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. This is required because utf8 is a local that
    // is destroyed as soon as bind returns.
    sqlite3_bind_text(m_stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int position, const char* ascii) {
    if (!ascii)
        return bindNull(position);
    sqlite3_bind_text(m_stmt, position, ascii, -1, SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int position, qint64 number) {
    sqlite3_bind_int64(m_stmt, position, number);
}

void SqliteStatement::bind(int position, double number) {
    sqlite3_bind_double(m_stmt, position, number);
}

// Int, LongLong and UInt bind as 64-bit integers and Double binds as a real. Every other type goes
// through its text form, so QVariant(true) binds the text "true".
void SqliteStatement::bind(int position, const QVariant& value) {
    if (value.isNull())
        return bindNull(position);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return bind(position, value.toLongLong());
    case QMetaType::Double:
        return bind(position, value.toDouble());
    default:
        return bind(position, value.toString());
    }
}

void SqliteStatement::bindNull(int position) {
    sqlite3_bind_null(m_stmt, position);
}

void SqliteStatement::run() {
    int rc;
    // All rows are drained, so a statement that returns rows still runs to completion. The
    // statement is reset before the result is checked, so it is ready for another run even when
    // this one failed.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE)
        m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)).left(80));
}

// While this returns true, the current row can be read through text, integer and real. The reset
// at the end or on error means a loop of while (step()) leaves the statement ready for new
// bindings.
bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE)
        m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)).left(80));
    return false;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
}

// sqlite3_column_bytes is called after sqlite3_column_text, so it gives the UTF-8 length, and
// embedded NULs survive the copy. The column pointer is only valid until the next step or reset.
QString SqliteStatement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

// integer and real return 0 for NULL, which cannot be told apart from a stored zero, hence this
// separate test.
bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
