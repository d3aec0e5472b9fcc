/*
 * Renders a print job into an in-memory PDF and passes the finished bytes to a subclass. finish
 * ends the painter, destroys the writer so the document is complete, checks that the PDF is whole,
 * and only then calls deliver. PdfFileTarget delivers by writing a file; PdfFolderDestination
 * makes one such target per job.
 */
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

PdfDocumentTarget::PdfDocumentTarget(int resolution) : m_resolution(resolution) {}

PdfDocumentTarget::~PdfDocumentTarget() {
    // A job abandoned half-way is never handed on.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QPainter* PdfDocumentTarget::begin(const QString& jobName, const QSizeF& pageMm, QString* error) {
    m_jobName = jobName;
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(m_resolution);
    m_writer->setTitle(jobName);
    m_writer->setCreator(QStringLiteral("lis-station"));
    // The layout is set before the painter starts, so the first page already has the job's size.
    m_writer->setPageLayout(ExactPageLayout(pageMm));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        if (error)
            *error = QStringLiteral("无法写入%1").arg(label());
        // Both are dropped on failure, so a later finish() finds no painter and returns false.
        m_painter.reset();
        m_writer.reset();
        return nullptr;
    }
    return m_painter.get();
}

bool PdfDocumentTarget::newPage(const QSizeF& pageMm, QString* error) {
    // The writer gives the new page the size set just before newPage(), so each page may differ
    // from the first.
    m_writer->setPageSize(ExactPageLayout(pageMm).pageSize());
    if (!m_writer->newPage()) {
        if (error)
            *error = QStringLiteral("%1无法增加页").arg(label());
        return false;
    }
    return true;
}

bool PdfDocumentTarget::finish(QString* error) {
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    m_writer.reset(); // writes the trailer
    const QByteArray pdf = m_buffer->data();
    m_buffer.reset();
    // A painter that did not end cleanly, or bytes IsWholePdf rejects, means nothing is delivered;
    // the buffer is already freed either way.
    if (!ended || !IsWholePdf(pdf)) {
        if (error)
            *error = QStringLiteral("%1写入失败").arg(label());
        return false;
    }
    return deliver(pdf, error);
}

PdfFileTarget::PdfFileTarget(QString path, int resolution)
    : PdfDocumentTarget(resolution), m_path(std::move(path)) {}

QString PdfFileTarget::label() const {
    return QStringLiteral("PDF文件") + QDir::toNativeSeparators(m_path);
}

bool PdfFileTarget::deliver(const QByteArray& pdf, QString* error) {
    QString reason;
    if (WriteWholeFile(m_path, pdf, &reason))
        return true;
    if (error)
        *error =
            QStringLiteral("无法写入PDF文件%1（%2）").arg(QDir::toNativeSeparators(m_path), reason);
    return false;
}

void PdfDocumentTarget::abort() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_buffer.reset();
}

PdfFolderDestination::PdfFolderDestination(QString folder, std::function<QDateTime()> clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock)) {}

bool PdfFolderDestination::ready() const {
    // ready() creates the folder too, so a missing folder that can be made counts as ready.
    QDir().mkpath(m_folder);
    const QFileInfo folder(m_folder);
    return folder.isDir() && folder.isWritable();
}

std::unique_ptr<PageTarget> PdfFolderDestination::newJob(const QString& jobName) {
    QDir().mkpath(m_folder);
    // The clock is read once per job, here, so the file name carries the time newJob was called.
    return std::make_unique<PdfFileTarget>(NewPdfFileName(m_folder, jobName, m_clock()));
}
