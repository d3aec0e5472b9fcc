/*
 * Draws LabReportPages either into an in-memory PDF or onto the computer's default printer, both
 * on a zero-margin A4 portrait layout. Each device's own resolution is passed to paint, which
 * scales the pages' tenths of a millimetre to it. A rendered PDF is returned only after it passes
 * IsWholePdf, and ReportPdfPath picks a file name in a PDF folder that is not yet taken.
 */
#include "report_output.h"

#include "printing/whole_file.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace queryresult {

namespace {

// With zero margins, and full-page mode on the printer, the device origin is the paper's top left
// corner, as paint expects.
QPageLayout reportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Paints every page; false when the device refuses a page.
bool paintPages(const LabReportPages& pages, QPagedPaintDevice& device, QPainter& painter,
                int resolution) {
    for (int page = 0; page < pages.pageCount(); ++page) {
        // The first page already exists once the painter has begun, so newPage is only called
        // before each later page; a refusal stops painting at once.
        if (page > 0 && !device.newPage())
            return false;
        pages.paint(painter, page, resolution);
    }
    return true;
}

QString safeFilePart(QString text) {
    // Cut to 40 characters first; then every character that is not a letter or digit becomes '_',
    // so "A 12/3" becomes "A_12_3".
    text = text.left(40);
    for (QChar& c : text) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

QByteArray RenderReportPdf(const LabReportPages& pages, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    {
        QPdfWriter writer(&buffer);
        // Rendered at 600 dpi; paint then receives the writer's reported resolution, not this
        // constant.
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("QueryResult"));
        writer.setPageLayout(reportPageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        const bool painted = paintPages(pages, writer, painter, writer.resolution());
        // end runs even when painting failed, so the painter is never left active on the writer.
        ok = painter.end() && painted;
    }
    if (!ok || !IsWholePdf(buffer.data()))
        return QByteArray();
    return buffer.data();
}

bool WriteReportPdf(const LabReportPages& pages, const QString& path, const QString& title,
                    QString* error) {
    const QByteArray pdf = RenderReportPdf(pages, title);
    if (pdf.isEmpty()) {
        if (error)
            *error = QStringLiteral("the report %1 could not be laid out")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return WriteWholeFile(path, pdf, error);
}

bool DefaultPrinterExists() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool PrintReportOnDefaultPrinter(const LabReportPages& pages, const QString& title,
                                 QString* error) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("no default printer");
        return false;
    }
    // HighResolution lets the printer's own resolution be used, and that value is passed on to
    // paint.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(reportPageLayout());
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("the printer %1 refused the job").arg(info.printerName());
        return false;
    }
    const bool painted = paintPages(pages, printer, painter, printer.resolution());
    const bool ended = painter.end();
    // Even after end succeeds, a printer state of Error or Aborted still counts as a job the
    // printer did not take.
    if (!painted || !ended || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        if (error)
            *error = QStringLiteral("the printer %1 did not take the job").arg(info.printerName());
        return false;
    }
    return true;
}

QString ReportPdfPath(const QString& folder, const QString& runDate, const QString& specimenNo) {
    const QString stem =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
        QStringLiteral("-report-") + safeFilePart(runDate) + QLatin1Char('-') +
        safeFilePart(specimenNo);
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".pdf"));
    // When the name is taken, the same stem gets -2.pdf, then -3.pdf, and so on until a free name
    // is found.
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral("-%1.pdf").arg(n));
    return path;
}

} // namespace queryresult
