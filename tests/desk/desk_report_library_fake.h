#pragma once

// The desk's own report library: it behaves like the site's at its interface, recording the
// print on the connection it is given (DYCS00 raised, status 6 becomes 8, committed), and records
// every call. It writes the database itself (so a call can be made to fail part-way through a
// batch), where the kiosk tests wrap the site's library in support/recording_report_library.h.

#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "printing/report_library.h"

#include <QList>
#include <QString>

struct PrintCall {
    QString runDate, specimenNo, specimenNo2, staffNo, kind, status;
    int flag = -1;
    QString connectionAlias;
};

class DeskReportLibraryFake : public ReportLibrary {
public:
    QList<PrintCall> calls;
    int failAtCall = 0;       // 1-based call that raises, 0: none
    bool recordsPrint = true; // false: answers success without recording (nothing came out)

    int PrintResult(quintptr, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override {
        calls.append(
            {runDate, specimenNo, specimenNo2, staffNo, kind, status, flag, connection.alias()});
        if (failAtCall == calls.size())
            throw StationError(QStringLiteral("打印机脱机"));
        if (!recordsPrint)
            return 0;
        Query q(connection);
        q.add(QStringLiteral("update JY_YW0000 set DYCS00 = NVL(DYCS00, 0) + 1, JGZT00 = "
                             "DECODE(JGZT00, '6', '8', JGZT00) where PYRQ00 = :pyrq00 and "
                             "YBH000 = :ybh000"));
        q.bindValue(QStringLiteral("pyrq00"), runDate);
        q.bindValue(QStringLiteral("ybh000"), specimenNo);
        q.exec();
        q.close();
        q.clear();
        q.add(QStringLiteral("Commit"));
        q.exec();
        return 0;
    }
};
