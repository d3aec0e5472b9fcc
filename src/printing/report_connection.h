#pragma once

#include <QByteArray>

class Connection;

// The station's side of the report library's interface: the function table through which the
// library runs statements on the station's connection. Texts cross as UTF-8.
// The same table as the library's header declares; whichever header comes first defines it.
#ifndef QUERYRESULT_CONNECTION_DEFINED
#define QUERYRESULT_CONNECTION_DEFINED
extern "C" {
typedef struct QueryResultRows QueryResultRows;
struct QueryResultConnection {
    unsigned int size;
    void* context;
    int (*run)(void* context, const char* sql, int count, const char* const* names,
               const char* const* values, QueryResultRows** rows);
    int (*rowCount)(const QueryResultRows* rows);
    int (*columnCount)(const QueryResultRows* rows);
    const char* (*columnName)(const QueryResultRows* rows, int column);
    const char* (*value)(const QueryResultRows* rows, int row, int column);
    void (*freeRows)(QueryResultRows* rows);
    const char* (*lastError)(void* context);
};
}
#endif

// Lends a Connection to the report library for the length of one call: statements the
// library runs go through the station's query objects (and its statement log), inside the
// connection's session and transaction. A statement starting with "select" or "with" returns
// its rows; any other is executed. Failures come back as a non-zero code with the database's
// message.
class ReportConnection {
public:
    explicit ReportConnection(Connection& connection);
    ReportConnection(const ReportConnection&) = delete;
    ReportConnection& operator=(const ReportConnection&) = delete;

    QueryResultConnection* handle() { return &m_handle; }
    Connection& connection() const { return m_connection; }

    // Set by the handle's run function.
    QByteArray lastError;

private:
    Connection& m_connection;
    QueryResultConnection m_handle;
};
