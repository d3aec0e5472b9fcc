#include "startup/station_windows.h"

#include "kiosk/tfrm_jy_zzqd.h"
#include "kiosk/tfrm_jy_zzqdnp.h"

#include <QWidget>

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
    windows.kiosk = [&station, &db] { return new TfrmJY_ZZQD(station, db, KioskServices{}); };
    windows.desk = [] { return emptyWindow(QStringLiteral("刷卡取单"), true); };
    windows.itemStatus = [&station, &db] {
        return new TfrmJY_ZZQDNP(station, db, KioskServices{});
    };
    return windows;
}
