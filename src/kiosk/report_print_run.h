#pragma once

#include <QString>
#include <QtGlobal>

class Query;
class Station;
class TfrmDB;

// What one printing run of the kiosk did with its printable reports.
struct ReportPrintRun {
    int reports = 0;      // distinct reports handed to the report library
    int printed = 0;      // of those, reports whose print count rose: they came out
    int failed = 0;       // reports whose count did not rise (or could not be read): not printed
    bool stopped = false; // the station was asked to stop; the remaining reports were left
};

// The number of distinct reports (run date, specimen number) among the rows of `reports`
// marked dy0000 = "Y". The printable-reports statement may give a report more than one row
// (its items differ in status or count); it is still one report.
int CountPrintableReports(Query& reports);

// Hands each distinct report of `reports` marked dy0000 = "Y" to the report library once, in
// the rows' order, as the kiosk prints: the main window's handle, the station's connection,
// the run date, the specimen number twice, CurrentStaffNo, "M", the row's status and flag 1.
// The report's print count is read before and after the call: a report whose count did not
// rise was not printed, whatever the library answered; so was one whose print raised a
// StationError, and the others still print. Any other exception ends the run and goes on to the
// caller. Between reports the station's stop request is honoured. The health of the station
// counts each print and failure.
ReportPrintRun PrintReportRows(Station& station, TfrmDB& db, Query& reports, quintptr window);

// The kiosk's own message when reports or receipts did not print: how many, and to ask at the
// laboratory's window. Two lines joined by CR LF.
QString PrintFailureText(int reports, int receipts);
// The same as a sentence for the speech program, spaced like the spoken count.
QString PrintFailureSentence(int reports, int receipts);
