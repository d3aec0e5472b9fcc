/*
 * Wraps the station's function table for the library: run turns the statement and binds into UTF-8
 * C strings and calls the table's run, raising DatabaseError with lastError's text on a nonzero
 * code. select copies the returned handle's column names and values into a Rows and then frees the
 * handle, while execute only frees it. executeCounted then asks rowsChanged, but only when the
 * table the caller declared is long enough to hold that entry.
 */
#include "report_database.h"

#include <QByteArray>
#include <cstddef>
#include <vector>

namespace queryresult {

// Linear scan ignoring case; when two columns share a name, the earliest one wins.
int Rows::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Rows::text(int row, const QString& name) const {
    const int c = column(name);
    // Also covers a short row with fewer values than there are columns, so any missing cell reads
    // as a null QString.
    if (row < 0 || row >= rows.size() || c < 0 || c >= rows.at(row).size())
        return QString();
    return rows.at(row).at(c);
}

ReportDatabase::ReportDatabase(const QueryResultConnection* connection) : m_connection(connection) {
    if (connection == nullptr)
        throw DatabaseError("no database connection was passed");
    // The size check comes first, so a table shorter than the struct is refused before any entry
    // past its end is read.
    if (connection->size < sizeof(QueryResultConnection) || !connection->run ||
        !connection->rowCount || !connection->columnCount || !connection->columnName ||
        !connection->value || !connection->freeRows || !connection->lastError)
        throw DatabaseError("the database connection passed is incomplete");
}

QueryResultRows* ReportDatabase::run(const QString& sql, const Binds& binds) const {
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> names;
    std::vector<QByteArray> values;
    std::vector<const char*> namePointers;
    std::vector<const char*> valuePointers;
    // Both vectors are reserved up front, so they never reallocate while pointers into their
    // elements are being collected.
    names.reserve(size_t(binds.size()));
    values.reserve(size_t(binds.size()));
    for (const auto& bind : binds) {
        names.push_back(bind.first.toUtf8());
        values.push_back(bind.second.toUtf8());
        namePointers.push_back(names.back().constData());
        // A null QString value is passed as a null pointer, while an empty one is passed as an
        // empty C string.
        valuePointers.push_back(bind.second.isNull() ? nullptr : values.back().constData());
    }
    QueryResultRows* rows = nullptr;
    const int code = m_connection->run(m_connection->context, text.constData(), int(binds.size()),
                                       namePointers.data(), valuePointers.data(), &rows);
    if (code != 0) {
        const char* message = m_connection->lastError(m_connection->context);
        throw DatabaseError(message ? message : "statement failed");
    }
    return rows;
}

Rows ReportDatabase::select(const QString& sql, const Binds& binds) const {
    QueryResultRows* handle = run(sql, binds);
    Rows rows;
    // A statement that yields no handle gives an empty Rows with no columns.
    if (handle == nullptr)
        return rows;
    const int columnCount = m_connection->columnCount(handle);
    for (int c = 0; c < columnCount; ++c)
        rows.columns.append(QString::fromUtf8(m_connection->columnName(handle, c)));
    const int rowCount = m_connection->rowCount(handle);
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < columnCount; ++c) {
            const char* value = m_connection->value(handle, r, c);
            // A null value stays a null QString, so isNull tells it apart from an empty text.
            row.append(value ? QString::fromUtf8(value) : QString());
        }
        rows.rows.append(row);
    }
    m_connection->freeRows(handle);
    return rows;
}

void ReportDatabase::execute(const QString& sql, const Binds& binds) const {
    QueryResultRows* rows = run(sql, binds);
    if (rows)
        m_connection->freeRows(rows);
}

int ReportDatabase::executeCounted(const QString& sql, const Binds& binds) const {
    execute(sql, binds);
    // Entry is usable only if it lies wholly inside the declared size, from its offset through one
    // pointer width; older tables get -1, which ReportClaim::make does not treat as refused.
    const size_t needed = offsetof(QueryResultConnection, rowsChanged) + sizeof(void*);
    if (m_connection->size < needed || !m_connection->rowsChanged)
        return -1;
    return m_connection->rowsChanged(m_connection->context);
}

} // namespace queryresult
