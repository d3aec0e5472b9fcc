#include "startup/station_windows.h"

#include "desk/tfrm_jy_skqd.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "kiosk/tfrm_jy_zzqdnp.h"
#include "printing/return_receipts.h"
#include "printing/station_print_destination.h"

#include <QWidget>
#include <memory>

namespace {

// What the kiosk windows reach outside their layer: the return receipts, printed where the
// station's own jobs go (Login.INI [PRINT] PDFDIR, or the default printer).
KioskServices kioskServices(Station& station) {
    auto destination = std::make_shared<StationPrintDestination>(station);
    KioskServices services;
    services.printReturnReceipts = [&station, destination](Query& qry2, Query& qry3,
                                                           int& failed) {
        return PrintReturnReceipts(station, qry2, qry3, *destination, &failed);
    };
    return services;
}

} // namespace

TfrmMain::ChildWindows StationWindows(Station& station, TfrmDB& db) {
    TfrmMain::ChildWindows windows;
    const KioskServices services = kioskServices(station);
    windows.kiosk = [&station, &db, services] { return new TfrmJY_ZZQD(station, db, services); };
    windows.desk = [&station, &db] { return new TFrmJY_SKQD(station, db); };
    windows.itemStatus = [&station, &db, services] {
        return new TfrmJY_ZZQDNP(station, db, services);
    };
    return windows;
}
