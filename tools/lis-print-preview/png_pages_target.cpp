/*
 * Writes each page of a print job as a PNG image at 150 dpi. begin and newPage start a fresh white
 * image, sized from the page's millimetres, and point the one painter at it. newPage and finish
 * end the painter and save that image under the next numbered file name. m_written holds the files
 * saved so far, which gives the next page its number and lets abort delete them all.
 */
#include "png_pages_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Widest and tallest page image made, in pixels (about 3.4 m at 150 dpi).
constexpr int MaxImagePixels = 20000;

} // namespace

QString PngPagesTarget::pageFile(const QString& path, int page) {
    if (page == 0)
        return path;
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so page 1 of "out/a.b.png" becomes
    // "out/a.b-2.png".
    return QDir(info.path())
        .filePath(info.completeBaseName() + QStringLiteral("-%1.png").arg(page + 1));
}

QPainter* PngPagesTarget::begin(const QString&, const QSizeF& pageMm, QString* error) {
    return startPage(pageMm, error) ? &m_painter : nullptr;
}

bool PngPagesTarget::newPage(const QSizeF& pageMm, QString* error) {
    return endPage(error) && startPage(pageMm, error);
}

bool PngPagesTarget::finish(QString* error) {
    return endPage(error);
}

void PngPagesTarget::abort() {
    if (m_painter.isActive())
        m_painter.end();
    for (const QString& file : std::as_const(m_written))
        QFile::remove(file);
    m_written.clear();
}

bool PngPagesTarget::startPage(const QSizeF& mm, QString* error) {
    // Millimetres to pixels, rounded to nearest: a 210 mm width gives 210 / 25.4 × 150 + 0.5 =
    // 1240.66, so 1240 pixels.
    const QSize size(int(mm.width() / 25.4 * Resolution + 0.5),
                     int(mm.height() / 25.4 * Resolution + 0.5));
    if (size.width() > MaxImagePixels || size.height() > MaxImagePixels) {
        if (error)
            *error = QStringLiteral("页面太大，无法生成图片（%1×%2毫米）")
                         .arg(mm.width())
                         .arg(mm.height());
        return false;
    }
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.setDotsPerMeterX(int(Resolution / 0.0254));
    m_image.setDotsPerMeterY(int(Resolution / 0.0254));
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    return true;
}

bool PngPagesTarget::endPage(QString* error) {
    m_painter.end();
    // The count of files already saved is the page index: after the first page it is 1, giving
    // OUT-2.png.
    const QString file = pageFile(m_path, int(m_written.size()));
    if (!m_image.save(file)) {
        if (error)
            *error = QStringLiteral("无法写入图片文件%1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    m_written.append(file);
    return true;
}
