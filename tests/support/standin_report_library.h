#pragma once

#include "database/connection.h"
#include "database/query.h"
#include "printing/report_library.h"

#include <QList>
#include <QString>

// A report library for tests that does at the database what the site's library does once a
// report reached the printer: the report's print count DYCS00 is raised and status "6" becomes
// "8", committed on the connection the station handed over. `refuse` plays a printer that
// refuses the job: nothing is recorded and the call answers a failure.
class StandInReportLibrary : public ReportLibrary {
public:
    struct Call {
        QString runDate, specimenNo, specimenNo2, staffNo, kind, status;
        int flag = -1;
        bool viaStationConnection = false;
    };

    explicit StandInReportLibrary(Connection* stationConnection = nullptr)
        : m_stationConnection(stationConnection) {}

    int PrintResult(quintptr, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override {
        calls.append({runDate, specimenNo, specimenNo2, staffNo, kind, status, flag,
                      &connection == m_stationConnection});
        if (refuse)
            return -1;
        Query q(connection);
        q.add(QStringLiteral("update JY_YW0000 set DYCS00=NVL(DYCS00,0)+1, JGZT00=DECODE(JGZT00,"
                             "'6','8',JGZT00) where PYRQ00=:pyrq00 and YBH000=:ybh000"));
        q.bindValue(QStringLiteral("pyrq00"), runDate);
        q.bindValue(QStringLiteral("ybh000"), specimenNo);
        q.exec();
        q.clear();
        q.add(QStringLiteral("Commit"));
        q.exec();
        return 0;
    }

    QList<Call> calls;
    bool refuse = false;

private:
    Connection* m_stationConnection;
};
