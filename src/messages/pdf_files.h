#pragma once

// Where the station's PDF output goes and how its pages are sized: shared by the station
// printer (the error dialog) and the report and receipt print jobs.

#include <QString>

class QDateTime;
class QPageLayout;
class QSizeF;
class Station;

// The folder of Login.INI [PRINT] PDFDIR as an absolute path (a relative one is taken from the
// program folder); empty when no PDF folder is set and jobs go to the printer.
QString StationPdfFolder(const Station& station);

// The file a job of that name would get in `folder` at `time`:
// yyyyMMdd-HHmmss-zzz-<job>.pdf, the job's name free of characters that file systems refuse,
// with -2, -3, ... when that name is taken in the folder.
QString NewPdfFileName(const QString& folder, const QString& jobName, const QDateTime& time);

// A portrait page of exactly that size in millimetres, without margins.
QPageLayout ExactPageLayout(const QSizeF& mm);
