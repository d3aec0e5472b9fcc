#include "printing/pdf_target.h"

#include "messages/pdf_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

PdfFileTarget::PdfFileTarget(QString path, int resolution)
    : m_path(std::move(path)), m_resolution(resolution) {}

PdfFileTarget::~PdfFileTarget() {
    if (m_painter && m_painter->isActive()) {
        m_painter->end();
        QFile::remove(m_path);
    }
}

QPainter* PdfFileTarget::begin(const QString& jobName, const QSizeF& pageMm, QString* error) {
    m_writer = std::make_unique<QPdfWriter>(m_path);
    m_writer->setResolution(m_resolution);
    m_writer->setTitle(jobName);
    m_writer->setCreator(QStringLiteral("lis-station"));
    m_writer->setPageLayout(ExactPageLayout(pageMm));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        if (error)
            *error = QStringLiteral("无法写入PDF文件%1").arg(QDir::toNativeSeparators(m_path));
        m_painter.reset();
        m_writer.reset();
        return nullptr;
    }
    return m_painter.get();
}

bool PdfFileTarget::newPage(const QSizeF& pageMm, QString* error) {
    m_writer->setPageSize(ExactPageLayout(pageMm).pageSize());
    if (!m_writer->newPage()) {
        if (error)
            *error = QStringLiteral("PDF文件%1无法增加页").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
}

bool PdfFileTarget::finish(QString* error) {
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    m_writer.reset(); // closes the file
    if (!ended || QFileInfo(m_path).size() == 0) {
        QFile::remove(m_path);
        if (error)
            *error = QStringLiteral("PDF文件%1写入失败").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
}

PdfFolderDestination::PdfFolderDestination(QString folder, std::function<QDateTime()> clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock)) {}

std::unique_ptr<PageTarget> PdfFolderDestination::newJob(const QString& jobName) {
    QDir().mkpath(m_folder);
    return std::make_unique<PdfFileTarget>(NewPdfFileName(m_folder, jobName, m_clock()));
}
