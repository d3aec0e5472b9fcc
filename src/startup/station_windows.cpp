#include "startup/station_windows.h"

#include "desk/tfrm_jy_skqd.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "kiosk/tfrm_jy_zzqdnp.h"
#include "printing/return_receipts.h"
#include "printing/spooler_settings.h"
#include "printing/station_print_destination.h"

#include <QWidget>
#include <memory>

namespace {

// The pauses the kiosks make per printed report.
constexpr int kReportPauseMs = 5000;
constexpr int kItemStatusPauseMs = 4000;

// What the kiosk windows reach outside their layer: the return receipts, printed where the
// station's own jobs go (Login.INI [PRINT] PDFDIR, the print spooler or the default printer).
// A spooler job may take as long as the pause the kiosk makes per print (`pauseMs`) unless
// [PRINT] JOBWAITMS says otherwise; the report library is told the same bound.
KioskServices kioskServices(Station& station, int pauseMs) {
    qputenv("QUERYRESULT_JOBWAITMS", QByteArray::number(SpoolerJobBoundMs(station, pauseMs)));
    auto destination = std::make_shared<StationPrintDestination>(station, pauseMs);
    KioskServices services;
    services.printReturnReceipts = [&station, destination](Query& qry2, Query& qry3, int& failed) {
        return PrintReturnReceipts(station, qry2, qry3, *destination, &failed);
    };
    return services;
}

} // namespace

TfrmMain::ChildWindows StationWindows(Station& station, TfrmDB& db) {
    TfrmMain::ChildWindows windows;
    windows.kiosk = [&station, &db] {
        return new TfrmJY_ZZQD(station, db, kioskServices(station, kReportPauseMs));
    };
    windows.desk = [&station, &db] { return new TFrmJY_SKQD(station, db); };
    windows.itemStatus = [&station, &db] {
        return new TfrmJY_ZZQDNP(station, db, kioskServices(station, kItemStatusPauseMs));
    };
    return windows;
}
