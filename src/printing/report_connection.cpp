/*
 * Lends a station Connection to the report library through a C function table. run sends each
 * statement through a Query, binding named UTF-8 values. For row-returning statements it copies
 * every cell into a heap QueryResultRows as UTF-8 text with a null flag. The library then reads
 * that object through rowCount, columnCount, columnName and value, and gives it back to freeRows,
 * which deletes it. After run returns 1 or 0, lastErrorText and rowsChanged report what that call
 * left on the ReportConnection.
 */
#include "printing/report_connection.h"

#include "core/error_text.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"

#include <QList>
#include <QVector>

#include <memory>

#include <exception>

// A result as the library reads it: UTF-8 texts, null values as null pointers.
struct QueryResultRows {
    QList<QByteArray> columns;
    // cells and nulls each hold rowCount times columns.size() entries, row by row.
    QVector<QByteArray> cells; // row-major
    QVector<bool> nulls;
    int rowCount = 0;
};

namespace {

// Only the first six characters after trimming are looked at, lowercased; a statement that opens
// with a comment or a parenthesis is therefore executed without returning rows.
bool returnsRows(const QString& sql) {
    const QString head = sql.trimmed().left(6).toLower();
    return head.startsWith(QLatin1String("select")) || head.startsWith(QLatin1String("with"));
}

int run(void* context, const char* sql, int count, const char* const* names,
        const char* const* values, QueryResultRows** rows) {
    auto* self = static_cast<ReportConnection*>(context);
    if (rows)
        *rows = nullptr;
    // Reset first so that a failing call reports -1 rather than the count of an earlier statement.
    self->lastRowsChanged = -1;
    try {
        if (sql == nullptr || count < 0 || (count > 0 && (names == nullptr || values == nullptr)))
            throw StationError(QStringLiteral("bad statement arguments"));
        Query query(self->connection());
        const QString text = QString::fromUtf8(sql);
        query.add(text);
        for (int i = 0; i < count; ++i) {
            if (names[i] == nullptr)
                throw StationError(QStringLiteral("a bound value has no name"));
            // A null value pointer binds a null QVariant; any other value binds as text.
            query.bindValue(QString::fromUtf8(names[i]),
                            values[i] ? QVariant(QString::fromUtf8(values[i])) : QVariant());
        }
        if (!returnsRows(text)) {
            query.exec();
            self->lastRowsChanged = query.rowsAffected();
            return 0;
        }
        query.open();
        // Held by unique_ptr so that a throw while reading rows frees the partial result;
        // ownership passes to the caller only on success.
        auto result = std::make_unique<QueryResultRows>();
        for (int c = 0; c < query.fieldCount(); ++c)
            result->columns.append(query.fieldName(c).toUtf8());
        for (query.first(); !query.eof(); query.next()) {
            for (int c = 0; c < query.fieldCount(); ++c) {
                const Field field = query.field(c);
                result->nulls.append(field.isNull());
                // A null cell still takes a slot, so cells and nulls keep the same index.
                result->cells.append(field.isNull() ? QByteArray() : field.asText().toUtf8());
            }
            ++result->rowCount;
        }
        query.close();
        // With no out-pointer the rows are read and then dropped.
        if (rows)
            *rows = result.release();
        return 0;
    } catch (...) {
        // Nothing may leave through the library's C interface: the failure becomes its text.
        self->lastError = ErrorText(std::current_exception()).toUtf8();
    }
    return 1;
}

int rowCount(const QueryResultRows* rows) {
    return rows ? rows->rowCount : 0;
}

int columnCount(const QueryResultRows* rows) {
    return rows ? int(rows->columns.size()) : 0;
}

const char* columnName(const QueryResultRows* rows, int column) {
    if (!rows || column < 0 || column >= rows->columns.size())
        return nullptr;
    return rows->columns.at(column).constData();
}

const char* value(const QueryResultRows* rows, int row, int column) {
    if (!rows || row < 0 || row >= rows->rowCount || column < 0 || column >= rows->columns.size())
        return nullptr;
    // For example, with 3 columns, row 2, column 1 is index 2*3+1 = 7.
    const qsizetype index = qsizetype(row) * rows->columns.size() + column;
    return rows->nulls.at(index) ? nullptr : rows->cells.at(index).constData();
}

void freeRows(QueryResultRows* rows) {
    delete rows;
}

const char* lastErrorText(void* context) {
    // Points into lastError, so it is only valid until a later failure replaces that text.
    return static_cast<ReportConnection*>(context)->lastError.constData();
}

int rowsChanged(void* context) {
    return static_cast<ReportConnection*>(context)->lastRowsChanged;
}

} // namespace

ReportConnection::ReportConnection(Connection& connection)
    : m_connection(connection), m_handle{sizeof(QueryResultConnection),
                                         this,
                                         &run,
                                         &rowCount,
                                         &columnCount,
                                         &columnName,
                                         &value,
                                         &freeRows,
                                         &lastErrorText,
                                         &rowsChanged} {}
