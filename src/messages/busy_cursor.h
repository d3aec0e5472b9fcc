#pragma once

#include <QApplication>

// The hourglass while the station works (a card read, a lookup), restored on every way out.
class BusyCursor {
public:
    Q_DISABLE_COPY_MOVE(BusyCursor)
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
