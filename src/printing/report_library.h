#pragma once

#include <QString>
#include <QtGlobal>

class Connection;

// The site's report-printing library: prints the one laboratory report identified by run date
// and specimen number. The station loads it at start and reaches it as station.reportLibrary.
// The result is the library's own code; no caller of the station examines it.
class ReportLibrary {
public:
    virtual ~ReportLibrary() = default;

    // windowHandle: the main window's native handle; connection: the open connection to the
    // hospital database (His_DB); staffNo: CurrentStaffNo as decimal text; kind: "M";
    // flag: 1 from the kiosks, 0 from the desk.
    virtual int PrintResult(quintptr windowHandle, Connection& connection, const QString& runDate,
                            const QString& specimenNo, const QString& specimenNo2,
                            const QString& staffNo, const QString& kind, const QString& status,
                            int flag) = 0;
};
