#include "kiosk/item_status_pictures.h"

#include "kiosk/kiosk_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QPixmap ItemStatusBackground(const QSize& size, double scale, double left) {
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const double s = scale;
    auto design = [&](double x, double y, double dw, double dh) {
        return QRectF(left + x * s, y * s, dw * s, dh * s);
    };

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0xf2, 0xf8, 0xfb));
    sky.setColorAt(1, QColor(0xd6, 0xea, 0xf1));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // Header band across the screen with the station's name, and the one thing to do.
    const double band = 110 * s;
    QLinearGradient header(0, 0, w, 0);
    header.setColorAt(0, QColor(0x1f, 0x5f, 0x7a));
    header.setColorAt(1, QColor(0x3d, 0x8f, 0xa8));
    p.fillRect(QRectF(0, 0, w, band), header);
    p.setPen(Qt::white);
    p.setFont(KioskFont(46 * s, true));
    p.drawText(QRectF(0, 0, w, band), Qt::AlignCenter, QStringLiteral("检验报告自助取单"));
    p.setPen(QColor(0x1f, 0x5f, 0x7a));
    p.setFont(KioskFont(28 * s, true));
    p.drawText(design(0, 124, 1016, 50), Qt::AlignCenter,
               QStringLiteral("请将就诊卡插入读卡器，查看检验项目并领取报告"));

    return pixmap;
}
