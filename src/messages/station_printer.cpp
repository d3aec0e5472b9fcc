#include "messages/station_printer.h"

#include "core/station.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

StationPrinter::StationPrinter(const Station& station) : m_station(station) {}

StationPrinter::~StationPrinter() = default;

QPrinter* StationPrinter::current() {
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
    const QPageSize size(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    printer->setPageSize(size);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return true;
}

void StationPrinter::prepareJob(const QString& jobName) {
    QPrinter* printer = current();
    if (!printer)
        return;
    printer->setDocName(jobName);
    const QString pdfDir = m_station.site.PRINT.PDFDIR;
    if (pdfDir.isEmpty())
        return;
    QDir dir(QDir(m_station.programFolder).filePath(pdfDir));
    dir.mkpath(QStringLiteral("."));
    QString safeName = jobName;
    for (QChar& c : safeName) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    const QString stem =
        m_station.clock->now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz-")) + safeName;
    m_lastOutputFile = dir.filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFile::exists(m_lastOutputFile); ++n)
        m_lastOutputFile = dir.filePath(stem + QStringLiteral("-%1.pdf").arg(n));
    printer->setOutputFileName(m_lastOutputFile);
}
