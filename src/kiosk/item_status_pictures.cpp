#include "kiosk/item_status_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

QFont pictureFont(double pixels, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("SimHei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qMax(1, int(pixels)));
    font.setBold(bold);
    return font;
}

} // namespace

QPixmap ItemStatusBackground(const QSize& size, double scale) {
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const double s = scale;
    const double sx = w / 1016.0;
    const double sy = h / 687.0;

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0xf2, 0xf8, 0xfb));
    sky.setColorAt(1, QColor(0xd6, 0xea, 0xf1));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // Header band with the station's name and the one thing to do.
    const double band = 110 * sy;
    QLinearGradient header(0, 0, w, 0);
    header.setColorAt(0, QColor(0x1f, 0x5f, 0x7a));
    header.setColorAt(1, QColor(0x3d, 0x8f, 0xa8));
    p.fillRect(QRectF(0, 0, w, band), header);
    p.setPen(Qt::white);
    p.setFont(pictureFont(44 * s, true));
    p.drawText(QRectF(0, 0, w, band), Qt::AlignCenter, QStringLiteral("检验报告自助取单"));
    p.setPen(QColor(0x1f, 0x5f, 0x7a));
    p.setFont(pictureFont(26 * s, true));
    p.drawText(QRectF(20 * sx, band + 14 * sy, w - 40 * sx, 56 * sy), Qt::AlignCenter,
               QStringLiteral("请将就诊卡插入读卡器，查看检验项目并领取报告"));

    // Boards behind the item list and the prompt.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawRoundedRect(QRectF(0, 186 * sy, 463 * s, 501 * s), 12 * s, 12 * s);
    p.drawRoundedRect(QRectF(450 * sx, 226 * sy, 562 * s, 270 * s), 16 * s, 16 * s);
    return pixmap;
}
