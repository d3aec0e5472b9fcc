#include "startup/station_windows.h"

#include <QWidget>

namespace {

// A mode window that is not built yet: an empty window with its caption.
QWidget* emptyWindow(const QString& caption) {
    auto* window = new QWidget;
    window->setWindowTitle(caption);
    return window;
}

} // namespace

TfrmMain::ChildWindows StationWindows(Station&, TfrmDB&, StationPrinter&) {
    TfrmMain::ChildWindows windows;
    windows.kiosk = [] { return emptyWindow(QStringLiteral("自助取单")); };
    windows.desk = [] { return emptyWindow(QStringLiteral("刷卡取单")); };
    windows.itemStatus = [] { return emptyWindow(QStringLiteral("自助取单")); };
    return windows;
}
