#pragma once

#include "printing/page_target.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QBuffer;
class QPdfWriter;

// A print job rendered as one PDF document in memory. Only a document whose every page was
// drawn is handed on (deliver): to a file, or to the print spooler; a job abandoned half-way
// hands on nothing.
class PdfDocumentTarget : public PageTarget {
public:
    static constexpr int DefaultResolution = 600;

    explicit PdfDocumentTarget(int resolution = DefaultResolution);
    ~PdfDocumentTarget() override;

    QPainter* begin(const QString& jobName, const QSizeF& pageMm, QString* error) override;
    bool newPage(const QSizeF& pageMm, QString* error) override;
    bool finish(QString* error) override;
    // Nothing was handed on before finish(): the document in memory is dropped.
    void abort() override;
    int resolution() const override { return m_resolution; }

protected:
    // Hands on the whole document; false with the reason when it did not get there.
    virtual bool deliver(const QByteArray& pdf, QString* error) = 0;
    // What the job is called in a failure's text ("PDF文件/x/y.pdf").
    virtual QString label() const = 0;
    // The name begin() gave the job.
    const QString& jobName() const { return m_jobName; }

private:
    int m_resolution;
    QString m_jobName;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// A print job written to one PDF file. The file appears under its name only when the job
// finished whole (WriteWholeFile), so a job that cannot finish, or a disk that fills up, leaves
// no file behind.
class PdfFileTarget : public PdfDocumentTarget {
public:
    explicit PdfFileTarget(QString path, int resolution = DefaultResolution);
    QString outputFile() const override { return m_path; }

protected:
    bool deliver(const QByteArray& pdf, QString* error) override;
    QString label() const override;

private:
    QString m_path;
};

// Every job to a new PDF file in one folder, named by the time it starts and the job:
// yyyyMMdd-HHmmss-zzz-<job>.pdf (with -2, -3, ... when that name is taken). The folder is
// created when it does not exist.
class PdfFolderDestination : public PrintDestination {
public:
    explicit PdfFolderDestination(QString folder,
                                  std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    std::unique_ptr<PageTarget> newJob(const QString& jobName) override;
    bool ready() const override;
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    std::function<QDateTime()> m_clock;
};
