/*
 * Routes the station's print jobs. With a PDF folder set, each job becomes a file in that folder;
 * otherwise it goes to a spooler queue off Windows, or to the default printer through QPrinter on
 * Windows. newJob and ready choose the route the same way and re-read the PDF folder on every
 * call. PrinterTarget holds one QPrinter and its QPainter per job: they are created in begin and
 * released in finish or in the destructor.
 */
#include "printing/station_print_destination.h"

#include "core/station.h"
#include "messages/pdf_files.h"
#include "printing/pdf_target.h"
#include "printing/spooler_settings.h"
#ifndef Q_OS_WIN
#include "printing/spooler_target.h"
#endif

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

// The painter is declared after the printer, so it is destroyed before the printer it paints on.
struct PrinterTarget::Job {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
};

StationPrintDestination::StationPrintDestination(const Station& station, int pauseMs)
    : m_station(station), m_pauseMs(pauseMs) {}

// Null on Windows, which tells newJob and ready to fall back to the default printer.
std::unique_ptr<PrintDestination> StationPrintDestination::spooler() const {
#ifdef Q_OS_WIN
    return nullptr;
#else
    return std::make_unique<SpoolerDestination>(m_station.site.PRINT.PRINTER,
                                                SpoolerJobBoundMs(m_station, m_pauseMs));
#endif
}

std::unique_ptr<PageTarget> StationPrintDestination::newJob(const QString& jobName) {
    const QString pdfFolder = StationPdfFolder(m_station);
    if (pdfFolder.isEmpty()) {
        if (const auto queue = spooler())
            return queue->newJob(jobName);
        return std::make_unique<PrinterTarget>();
    }
    const Clock* clock = m_station.clock.get();
    PdfFolderDestination folder(pdfFolder, [clock] { return clock->now(); });
    return folder.newJob(jobName);
}

bool StationPrintDestination::ready() const {
    const QString pdfFolder = StationPdfFolder(m_station);
    if (pdfFolder.isEmpty()) {
        if (const auto queue = spooler())
            return queue->ready();
        // Ready only when the system reports a default printer, the same check that begin makes.
        return !QPrinterInfo::defaultPrinter().isNull();
    }
    return PdfFolderDestination(pdfFolder).ready();
}

PrinterTarget::PrinterTarget() = default;

// A job still being painted when the target goes away is aborted before its painter ends, rather
// than sent as it stands.
PrinterTarget::~PrinterTarget() {
    if (m_job && m_job->painter.isActive()) {
        m_job->printer->abort();
        m_job->painter.end();
    }
}

QPainter* PrinterTarget::begin(const QString& jobName, const QSizeF& pageMm, QString* error) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("没有默认打印机");
        return nullptr;
    }
    // Each begin replaces any earlier job of this target.
    m_job = std::make_unique<Job>();
    m_job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_job->printer->setDocName(jobName);
    m_job->printer->setFullPage(true);
    m_job->printer->setPageLayout(ExactPageLayout(pageMm));
    // When the painter cannot start, the job is dropped, so finish then returns false and
    // resolution falls back to 600.
    if (!m_job->painter.begin(m_job->printer.get())) {
        if (error)
            *error = QStringLiteral("打印机%1拒绝了打印任务").arg(info.printerName());
        m_job.reset();
        return nullptr;
    }
    return &m_job->painter;
}

// Needs a successful begin first: m_job is used here without a check.
bool PrinterTarget::newPage(const QSizeF& pageMm, QString* error) {
    m_job->printer->setPageLayout(ExactPageLayout(pageMm));
    if (!m_job->printer->newPage()) {
        if (error)
            *error = QStringLiteral("打印机无法换页");
        return false;
    }
    return true;
}

bool PrinterTarget::finish(QString* error) {
    if (!m_job)
        return false;
    // The printer state is read before reset destroys the printer; the job counts as accepted only
    // when the painter ended and the printer shows no error or abort.
    const bool ended = m_job->painter.end();
    const QPrinter::PrinterState state = m_job->printer->printerState();
    // The job is released whatever the outcome, so a second finish returns false.
    m_job.reset();
    if (!ended || state == QPrinter::Error || state == QPrinter::Aborted) {
        if (error)
            *error = QStringLiteral("打印机没有接受打印任务");
        return false;
    }
    return true;
}

int PrinterTarget::resolution() const {
    // Without an open job, 600 dpi is reported.
    return m_job ? m_job->printer->resolution() : 600;
}
