/*
 * Path and page helpers for PDF output: the configured folder is resolved against the program
 * folder, and each job name becomes a time-stamped file name not yet present in that folder.
 */
#include "messages/pdf_files.h"

#include "core/station.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>

QString StationPdfFolder(const Station& station) {
    const QString pdfDir = station.site.PRINT.PDFDIR;
    return pdfDir.isEmpty() ? QString() : QDir(station.programFolder).absoluteFilePath(pdfDir);
}

QString NewPdfFileName(const QString& folder, const QString& jobName, const QDateTime& time) {
    // Example: a job named "Report 1/A" is cut to 60 characters first, then keeps its letters and
    // digits and becomes "Report_1_A".
    QString safeName = jobName.left(60);
    for (QChar& c : safeName) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    QString stem = time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!safeName.isEmpty())
        stem += QLatin1Char('-') + safeName;
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".pdf"));
    // Counting starts at 2, so the first clash gives stem-2.pdf and the next stem-3.pdf.
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral("-%1.pdf").arg(n));
    return path;
}

QPageLayout ExactPageLayout(const QSizeF& mm) {
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
