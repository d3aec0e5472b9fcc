/*
 * Forwards each PrintResult call unchanged to a wrapped report library and returns its answer.
 * Each call's arguments, that answer, and whether the connection passed is the one given at
 * construction are appended to calls, in order, for the test to check afterwards.
 */
#pragma once

#include "database/connection.h"
#include "printing/report_library.h"

#include <QList>
#include <QString>
#include <memory>

// Hands every call on to the site's report library and notes what was passed and answered.
class RecordingReportLibrary : public ReportLibrary {
public:
    struct Call {
        QString runDate, specimenNo, specimenNo2, staffNo, kind, status;
        int flag = -1;
        // True only when the call's connection is the very object given as stationConnection,
        // compared by address.
        bool viaStationConnection = false;
        int result = 0;
    };

    RecordingReportLibrary(std::shared_ptr<ReportLibrary> library, Connection* stationConnection)
        : m_library(std::move(library)), m_stationConnection(stationConnection) {}

    int PrintResult(quintptr window, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override {
        // The library runs before the record is made, so the record can hold its answer; if it
        // throws, nothing is recorded.
        const int result = m_library->PrintResult(window, connection, runDate, specimenNo,
                                                  specimenNo2, staffNo, kind, status, flag);
        calls.append({runDate, specimenNo, specimenNo2, staffNo, kind, status, flag,
                      &connection == m_stationConnection, result});
        return result;
    }

    QList<Call> calls;

private:
    std::shared_ptr<ReportLibrary> m_library;
    Connection* m_stationConnection;
};
