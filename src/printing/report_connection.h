#pragma once

#include "printing/query_result_abi.h"

#include <QByteArray>

class Connection;

// Lends a Connection to the report library for the length of one call: statements the
// library runs go through the station's query objects (and its statement log), inside the
// connection's session and transaction. A statement starting with "select" or "with" returns
// its rows; any other is executed. Failures come back as a non-zero code with the database's
// message. Texts cross the function table as UTF-8.
class ReportConnection {
public:
    explicit ReportConnection(Connection& connection);
    ReportConnection(const ReportConnection&) = delete;
    ReportConnection& operator=(const ReportConnection&) = delete;

    QueryResultConnection* handle() { return &m_handle; }
    Connection& connection() const { return m_connection; }

    // Set by the handle's run function.
    QByteArray lastError;
    int lastRowsChanged = -1;

private:
    Connection& m_connection;
    QueryResultConnection m_handle;
};
