#pragma once

#include "QueryResult.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace queryresult {

// A failed statement or a connection that cannot be used; what() is the reason (UTF-8).
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A result copied out of the connection: column names and rows of texts (null values are null
// QStrings).
struct Rows {
    QStringList columns;
    QList<QStringList> rows;
    int column(const QString& name) const; // without regard to case; -1 when absent
    // The value of a named column of a row; a null QString when the row or column is absent.
    QString text(int row, const QString& name) const;
    bool isEmpty() const { return rows.isEmpty(); }
};

using Binds = QList<QPair<QString, QString>>;

// The station's connection as the library uses it: statements with bound values, run through
// the function table the station handed over.
class ReportDatabase {
public:
    // Raises DatabaseError when the table is missing or lacks a function.
    explicit ReportDatabase(const QueryResultConnection* connection);

    Rows select(const QString& sql, const Binds& binds) const;
    void execute(const QString& sql, const Binds& binds) const;
    // Executes a statement without result and tells how many rows it changed; -1 when the
    // station's connection cannot tell (an older caller's function table).
    int executeCounted(const QString& sql, const Binds& binds) const;

private:
    QueryResultRows* run(const QString& sql, const Binds& binds) const;
    const QueryResultConnection* m_connection;
};

} // namespace queryresult
