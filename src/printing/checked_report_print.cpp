#include "printing/checked_report_print.h"

#include "core/station.h"
#include "core/station_health.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "printing/print_claims.h"
#include "printing/report_library.h"

#include <QScopeGuard>

namespace {

// The report's print count; -1 when it cannot be read.
qlonglong printCount(TfrmDB& db, const QString& runDate, const QString& specimenNo) {
    const QString value =
        QueryValue(db, print_claims::kReportPrintCount,
                   {{QStringLiteral("PYRQ00"), runDate}, {QStringLiteral("YBH000"), specimenNo}});
    if (value.isEmpty())
        return 0; // no count on any row yet
    bool ok = false;
    const qlonglong count = value.toLongLong(&ok);
    return ok && count >= 0 ? count : -1;
}

} // namespace

bool PrintReportChecked(Station& station, TfrmDB& db, quintptr window, const QString& runDate,
                        const QString& specimenNo, const QString& status, int flag) {
    ReportLibrary* library = station.reportLibrary.get();
    bool printed = false;
    if (library) {
        const qlonglong before = printCount(db, runDate, specimenNo);
        // The library's answer is its own matter: the count tells whether the report came out.
        // A failure it raises is the caller's to handle.
        auto countFailure = qScopeGuard([&station] { station.health->countFailure(); });
        library->PrintResult(window, db.DBHis, runDate, specimenNo, specimenNo,
                             QString::number(station.CurrentStaffNo), QStringLiteral("M"), status,
                             flag);
        countFailure.dismiss();
        printed = before >= 0 && printCount(db, runDate, specimenNo) > before;
    }
    if (printed)
        station.health->countPrint();
    else
        station.health->countFailure();
    return printed;
}
