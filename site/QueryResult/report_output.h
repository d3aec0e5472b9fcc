#pragma once

#include "lab_report_pages.h"

#include <QString>

namespace queryresult {

// Renders the report as a PDF document in memory; empty when a page could not be made.
QByteArray RenderReportPdf(const LabReportPages& pages, const QString& title);

// Writes the report to a new PDF file at `path`. True when every page was written; otherwise
// no file is left under that name and *error says why (the file appears whole or not at all).
bool WriteReportPdf(const LabReportPages& pages, const QString& path, const QString& title,
                    QString* error);

// True when the computer has a default printer.
bool DefaultPrinterExists();

// Prints the report on the computer's default printer. True when the printer took the job.
bool PrintReportOnDefaultPrinter(const LabReportPages& pages, const QString& title, QString* error);

// The file a report gets in a PDF folder: yyyyMMdd-HHmmss-zzz-<run date>-<specimen>.pdf, with
// every character a file system could refuse replaced by "_" and a number added when the
// name is taken.
QString ReportPdfPath(const QString& folder, const QString& runDate, const QString& specimenNo);

} // namespace queryresult
