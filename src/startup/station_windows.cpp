#include "startup/station_windows.h"

#include "desk/tfrm_jy_skqd.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "printing/return_receipts.h"
#include "printing/station_print_destination.h"

#include <QWidget>
#include <memory>

namespace {

// A mode window that is not built yet: an empty window with its caption.
QWidget* emptyWindow(const QString& caption, bool withCaptionBar) {
    auto* window = new QWidget;
    window->setWindowTitle(caption);
    if (!withCaptionBar)
        window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    return window;
}

} // namespace

TfrmMain::ChildWindows StationWindows(Station& station, TfrmDB& db, StationPrinter&) {
    TfrmMain::ChildWindows windows;
    windows.kiosk = [&station, &db] {
        // The return receipts go where the station's own print jobs go.
        auto destination = std::make_shared<StationPrintDestination>(station);
        KioskServices services;
        services.printReturnReceipts = [&station, destination](Query& qry2, Query& qry3) {
            return PrintReturnReceipts(station, qry2, qry3, *destination);
        };
        return new TfrmJY_ZZQD(station, db, services);
    };
    windows.desk = [&station, &db] { return new TFrmJY_SKQD(station, db); };
    windows.itemStatus = [] { return emptyWindow(QStringLiteral("自助取单"), false); };
    return windows;
}
