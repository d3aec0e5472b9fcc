#pragma once

#include <QString>

class Station;

// The station caption of MsgBox and its variants.
QString StationCaption();
// The application's title: the program's name, the caption of the desk's plain messages and
// the error dialog's title when it is given none.
QString ApplicationTitle();

void MsgBox(Station& station, const QString& text, int kind);
void WarnBox(Station& station, const QString& text);
void ErrorBox(Station& station, const QString& text);
void CaptionBox(Station& station, const QString& caption, const QString& text, int kind);
void CaptionErrorBox(Station& station, const QString& caption, const QString& text);

// Mode "0": warning box; "1": error log file in the current folder (a write failure raises
// StationError); anything else: nothing.
void ReportError(Station& station, const QString& text, const QString& mode);

// Name of the error log file for a moment: "error_" + yyyymmddhh + minutes without a leading
// zero + "i" + seconds + ".txt".
QString ErrorLogFileName(const class QDateTime& at);
