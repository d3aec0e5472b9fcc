#pragma once

#include <QString>
#include <QtGlobal>

class Station;
class TfrmDB;

// Hands one report to the site's report library and tells whether it came out. The library
// records a print by raising the report's print count, which is what the station relies on;
// so the count (summed over the specimen's rows) is read before and after the call, and a
// report whose count did not rise was not printed, whatever the library answered. A count that
// cannot be read counts as not printed. A failure the library raises goes on to the caller.
// The station's health counts the print or the failure.
//
// window: the main window's handle; status: the report's JGZT00; flag: 1 from a kiosk (the
// hospital's print limit holds), 0 from the desk.
bool PrintReportChecked(Station& station, TfrmDB& db, quintptr window, const QString& runDate,
                        const QString& specimenNo, const QString& status, int flag);
