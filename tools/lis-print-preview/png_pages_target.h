#pragma once

#include "printing/page_target.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

// Pages as PNG images: OUT.png, OUT-2.png, ... Each page's file is written when the next page
// starts or the job finishes; an aborted job removes the files it wrote.
class PngPagesTarget : public PageTarget {
public:
    static constexpr int Resolution = 150;

    explicit PngPagesTarget(QString path) : m_path(std::move(path)) {}

    QPainter* begin(const QString& jobName, const QSizeF& pageMm, QString* error) override;
    bool newPage(const QSizeF& pageMm, QString* error) override;
    bool finish(QString* error) override;
    void abort() override;
    int resolution() const override { return Resolution; }
    QString outputFile() const override { return m_path; }

    // The file of page `page` (0 for the first).
    static QString pageFile(const QString& path, int page);

private:
    bool startPage(const QSizeF& mm, QString* error);
    bool endPage(QString* error);

    QString m_path;
    QImage m_image;
    QPainter m_painter;
    QStringList m_written;
};
