#include "printing/pdf_target.h"

#include "messages/pdf_files.h"
#include "printing/whole_file.h"

#include <QBuffer>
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
    // A job abandoned half-way never reaches its file.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QPainter* PdfFileTarget::begin(const QString& jobName, const QSizeF& pageMm, QString* error) {
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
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
    m_writer.reset(); // writes the trailer
    const QByteArray pdf = m_buffer->data();
    m_buffer.reset();
    if (!ended || !IsWholePdf(pdf)) {
        if (error)
            *error = QStringLiteral("PDF文件%1写入失败").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    QString reason;
    if (WriteWholeFile(m_path, pdf, &reason))
        return true;
    if (error)
        *error =
            QStringLiteral("无法写入PDF文件%1（%2）").arg(QDir::toNativeSeparators(m_path), reason);
    return false;
}

void PdfFileTarget::abort() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_buffer.reset();
}

PdfFolderDestination::PdfFolderDestination(QString folder, std::function<QDateTime()> clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock)) {}

bool PdfFolderDestination::ready() const {
    QDir().mkpath(m_folder);
    const QFileInfo folder(m_folder);
    return folder.isDir() && folder.isWritable();
}

std::unique_ptr<PageTarget> PdfFolderDestination::newJob(const QString& jobName) {
    QDir().mkpath(m_folder);
    return std::make_unique<PdfFileTarget>(NewPdfFileName(m_folder, jobName, m_clock()));
}
