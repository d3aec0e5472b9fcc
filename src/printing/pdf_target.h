#pragma once

#include "printing/page_target.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QBuffer;
class QPdfWriter;

// A print job written to one PDF file. The pages are rendered in memory; the file appears under
// its name only when the job finished whole (WriteWholeFile), so a job that cannot finish, or a
// disk that fills up, leaves no file behind.
class PdfFileTarget : public PageTarget {
public:
    static constexpr int DefaultResolution = 600;

    explicit PdfFileTarget(QString path, int resolution = DefaultResolution);
    ~PdfFileTarget() override;

    QPainter* begin(const QString& jobName, const QSizeF& pageMm, QString* error) override;
    bool newPage(const QSizeF& pageMm, QString* error) override;
    bool finish(QString* error) override;
    void abort() override;
    int resolution() const override { return m_resolution; }
    QString outputFile() const override { return m_path; }

private:
    QString m_path;
    int m_resolution;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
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
