/*
 * Keeps one QPrinter, created on first use, and sets it up for each job: the paper size and
 * document name go onto that same device, and in PDF mode each job gets a new output file.
 */
#include "messages/station_printer.h"

#include "core/station.h"
#include "messages/pdf_files.h"

#include <QDateTime>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

StationPrinter::StationPrinter(const Station& station) : m_station(station) {}

StationPrinter::~StationPrinter() = default;

QPrinter* StationPrinter::current() {
    // Once made, the printer is kept, so a later change of the default printer or of PDFDIR does
    // not switch this object's device.
    if (m_printer)
        return m_printer.get();
    const QString pdfDir = m_station.site.PRINT.PDFDIR;
    if (!pdfDir.isEmpty()) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        // Device units like a 600 dpi report printer's.
        m_printer->setResolution(600);
        return m_printer.get();
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    return m_printer.get();
}

bool StationPrinter::setPaper(int widthTenthsMm, int lengthTenthsMm) {
    QPrinter* printer = current();
    if (!printer)
        return false;
    // Example: 2100 by 2970 tenths give an exact 210 by 297 mm page.
    printer->setPageLayout(ExactPageLayout(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0)));
    return true;
}

void StationPrinter::prepareJob(const QString& jobName) {
    QPrinter* printer = current();
    if (!printer)
        return;
    printer->setDocName(jobName);
    const QString folder = StationPdfFolder(m_station);
    if (folder.isEmpty())
        return;
    // The folder is created when it is missing, so the PDF can be written there.
    QDir().mkpath(folder);
    m_lastOutputFile = NewPdfFileName(folder, jobName, m_station.clock->now());
    printer->setOutputFileName(m_lastOutputFile);
}
