/*
 * Implements the query object's side of the database layer. Statement lines are joined into one
 * text, and values are bound under their upper-cased name without the colon. run hands both to the
 * connection's engine, which fills a ResultData of compact cells. Rows are then walked through
 * m_row, which runs from 0 to rowCount, where rowCount means past the end. Field wraps one value
 * as a QVariant and converts it to text, integer, float or date, raising StationError when it
 * cannot. A Query attaches itself to its connection when built and detaches when destroyed; once
 * m_connection is null, run raises a not-connected error.
 */
#include "database/query.h"

#include "core/station_error.h"
#include "database/connection.h"
#include "database/engine.h"
#include "database/oracle_functions.h"
#include "database/statement_log.h"

#include <QScopeGuard>

int ResultColumns::indexOf(const QString& name) const {
    // Index keys are upper-cased names, so " brid00 " and "BRID00" find the same column.
    const auto it = index.constFind(name.trimmed().toUpper());
    return it == index.constEnd() ? -1 : it.value();
}

// ---- ResultData ----------------------------------------------------------------------------

QVariant ResultData::value(int row, int column) const {
    // Cells are row-major with no bounds check here, so callers such as Query::value must check
    // first: with 3 columns, row 2 column 1 is cell 7.
    const ResultCell& c = cells[row * columnCount() + column];
    switch (c.type) {
    case ResultCell::Null:
        return QVariant();
    case ResultCell::Integer:
        return QVariant(qlonglong(c.integer));
    case ResultCell::Real:
        return QVariant(c.real);
    case ResultCell::Text:
        // Texts and blobs are slices of the shared arena given by offset and length, and are
        // copied out only when read.
        return QVariant(QString::fromUtf8(arena.constData() + c.offset, c.length));
    case ResultCell::Blob:
        return QVariant(QByteArray(arena.constData() + c.offset, c.length));
    case ResultCell::Other:
        // For Other cells, offset is a position in others, not in the arena.
        return others[c.offset];
    }
    return QVariant();
}

void ResultData::clear() {
    cells.clear(); // keeps its capacity
    arena.resize(0);
    others.clear();
    rowCount = 0;
    columns.reset();
}

void ResultData::appendVariant(const QVariant& v) {
    // Any null QVariant, whatever its type, becomes a Null cell before the type switch, so a null
    // QString is not stored as empty text.
    if (v.isNull()) {
        appendNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    // Booleans are stored as integers 0 or 1; types not listed in this switch fall through to
    // Other.
    case QMetaType::Bool:
        appendInteger(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendReal(v.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray text = v.toString().toUtf8();
        appendBytes(ResultCell::Text, text.constData(), int(text.size()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        appendBytes(ResultCell::Blob, bytes.constData(), int(bytes.size()));
        return;
    }
    // Dates and any other kinds are kept whole as QVariants, and the cell records their position
    // in others.
    default: {
        ResultCell c;
        c.type = ResultCell::Other;
        c.offset = others.size();
        others.append(v);
        cells.append(c);
        return;
    }
    }
}

// ---- Field ---------------------------------------------------------------------------------

bool Field::isNull() const {
    // Empty text counts as null, so a field read as "" and a true null both report isNull.
    return m_value.isNull() ||
           (m_value.typeId() == QMetaType::QString && m_value.toString().isEmpty());
}

QString Field::asText() const {
    if (m_value.isNull())
        return QString();
    switch (m_value.typeId()) {
    case QMetaType::QString:
        return m_value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits print 0.1 as "0.1" and 2.0 as "2", without binary noise.
        return QString::number(m_value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return m_value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return m_value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

qlonglong Field::asInteger() const {
    if (isNull())
        return 0;
    bool ok = false;
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return m_value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        // Only numbers inside the whole-number range convert (the conversion of any other,
        // or of a NaN, is undefined).
        const double d = m_value.toDouble();
        // The fraction is truncated toward zero, so 2.7 gives 2 and -2.7 gives -2.
        if (d > -9.2e18 && d < 9.2e18)
            return qlonglong(d);
        throw StationError(QStringLiteral("'%1' is not a valid integer value").arg(asText()));
    }
    default: {
        // A text is tried first as a whole number and then as a double with no fraction: " 42.0 "
        // gives 42, while "42.5" raises.
        const QString text = asText().trimmed();
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return v;
        const double d = text.toDouble(&ok);
        if (ok && d > -9.2e18 && d < 9.2e18 && d == qlonglong(d))
            return qlonglong(d);
        throw StationError(QStringLiteral("'%1' is not a valid integer value").arg(asText()));
    }
    }
}

double Field::asFloat() const {
    if (isNull())
        return 0;
    bool ok = false;
    const double v = m_value.typeId() == QMetaType::QString
                         ? m_value.toString().trimmed().toDouble(&ok)
                         : m_value.toDouble(&ok);
    if (!ok)
        throw StationError(
            QStringLiteral("'%1' is not a valid floating point value").arg(asText()));
    return v;
}

QDateTime Field::asDateTime() const {
    if (isNull())
        return QDateTime();
    switch (m_value.typeId()) {
    case QMetaType::QDateTime:
        return m_value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(m_value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = asText().trimmed();
    // If the embedded engine's date parser rejects the text, an eight-character text in yyyyMMdd
    // form is read as that day at midnight.
    QDateTime t = ParseEmbeddedDate(text);
    if (!t.isValid() && text.size() == 8) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    if (!t.isValid())
        throw StationError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return t;
}

// ---- Query ---------------------------------------------------------------------------------

Query::Query(Connection& connection) : m_connection(&connection) {
    // Registering lets the connection detach this query through detachFromConnection.
    connection.attach(this);
}

Query::~Query() {
    // m_connection is null when the connection has already detached this query.
    if (m_connection)
        m_connection->detach(this);
}

void Query::clear() {
    // The held result is not touched here; only close() drops it.
    m_lines.clear();
    m_sql.clear();
    m_values.clear();
}

void Query::add(const QString& line) {
    // A line feed goes only between lines: add("a") then add("b") gives "a\nb".
    if (!m_lines.isEmpty())
        m_sql += QLatin1Char('\n');
    m_sql += line;
    m_lines.append(line);
}

void Query::add(const QStringList& lines) {
    for (const QString& line : lines)
        add(line);
}

namespace {

// ":id" and " Id " both give the key "ID".
QString parameterKey(const QString& name) {
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return key.toUpper();
}

} // namespace

void Query::bindValue(const QString& name, const QVariant& value) {
    const QString key = parameterKey(name);
    // Rebinding a name replaces its value in place, keeps its first position and clears the secret
    // mark.
    for (BoundValue& v : m_values) {
        if (v.name == key) {
            v.value = value;
            v.secret = false;
            return;
        }
    }
    m_values.append(BoundValue{key, value, false});
}

void Query::bindSecret(const QString& name, const QVariant& value) {
    bindValue(name, value);
    // bindValue has just cleared the secret mark, so it is set again here for the same key.
    for (BoundValue& v : m_values) {
        if (v.name == parameterKey(name))
            v.secret = true;
    }
}

void Query::run(bool withResult) {
    // Closing first means a failing run leaves no stale result behind.
    close();
    if (!m_connection)
        throw StationError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    // The entry is written before execution, so failing statements are logged as well; secret
    // values appear as "***".
    if (StatementLog::instance().recording()) {
        StatementLog::Entry entry;
        entry.alias = m_connection->alias();
        entry.sql = m_sql;
        entry.withResult = withResult;
        entry.values.reserve(m_values.size());
        for (const BoundValue& v : m_values)
            entry.values.append({v.name, v.secret ? QVariant(QStringLiteral("***")) : v.value});
        StatementLog::instance().append(std::move(entry));
    }
    if (!m_connection->isOpen())
        m_connection->open(); // as the access layer does for a query on a closed database
    // Reset before running, so a throw from the engine leaves -1.
    m_rowsAffected = -1;
    m_connection->engine()->run(m_sql, m_values, withResult ? &m_result : nullptr);
    // The engine's count is read only for exec; after open, rowsAffected stays -1.
    if (!withResult)
        m_rowsAffected = m_connection->engine()->rowsAffected();
    m_row = 0;
    // The query becomes open only after the engine returns without throwing.
    m_open = withResult;
}

void Query::open() {
    // The guard closes the query when run throws; dismissing it after success keeps the result.
    auto closeOnFailure = qScopeGuard([this] { close(); });
    run(true);
    closeOnFailure.dismiss();
}

void Query::exec() {
    auto closeOnFailure = qScopeGuard([this] { close(); });
    run(false);
    closeOnFailure.dismiss();
}

void Query::close() {
    m_open = false;
    m_result.clear();
    m_row = 0;
}

void Query::first() {
    m_row = 0;
}

void Query::next() {
    // m_row stops at rowCount, the position eof() reports as past the end.
    if (m_row < m_result.rowCount)
        ++m_row;
}

void Query::prior() {
    if (m_row > 0)
        --m_row;
}

void Query::moveTo(int row) {
    // With 5 rows, moveTo(9) gives 5 (eof) and moveTo(-1) gives 0.
    m_row = qBound(0, row, m_result.rowCount);
}

QString Query::fieldName(int index) const {
    if (!m_result.columns || index < 0 || index >= m_result.columns->names.size())
        return QString();
    return m_result.columns->names[index];
}

int Query::fieldIndex(const QString& name) const {
    return m_result.columns ? m_result.columns->indexOf(name) : -1;
}

QVariant Query::value(int index) const {
    const int columns = m_result.columnCount();
    // Past the end, or in an empty result, the value is a null QVariant, which Field treats as
    // null.
    if (index < 0 || index >= columns || m_row >= m_result.rowCount)
        return QVariant();
    return m_result.value(m_row, index);
}

QVariant Query::value(const QString& name) const {
    return value(fieldIndex(name));
}

Field Query::fieldByName(const QString& name) const {
    const int index = fieldIndex(name);
    // Unlike value(name), which gives null for an unknown name, this raises.
    if (index < 0)
        throw StationError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(fieldName(index), value(index));
}

Field Query::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw StationError(QStringLiteral("Field index out of range: %1").arg(index));
    return Field(fieldName(index), value(index));
}
