#pragma once

#include <QDate>

// The day a test program runs on, read once: the demo database's relative dates, the fixed
// clocks and the values tests expect all take it from here, so a run that crosses midnight
// does not see two different days.
inline QDate testToday() {
    static const QDate today = QDate::currentDate();
    return today;
}
