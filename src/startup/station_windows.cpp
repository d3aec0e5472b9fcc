#include "startup/station_windows.h"

#include "desk/tfrm_jy_skqd.h"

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
    windows.kiosk = [] { return emptyWindow(QStringLiteral("自助取单"), false); };
    windows.desk = [&station, &db] { return new TFrmJY_SKQD(station, db); };
    windows.itemStatus = [] { return emptyWindow(QStringLiteral("自助取单"), false); };
    return windows;
}
