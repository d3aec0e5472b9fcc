/*
 * Paints the item-status kiosk's background: a backdrop with a header band holding the centred
 * station title, and an instruction line placed in design coordinates.
 */
#include "kiosk/item_status_pictures.h"

#include "kiosk/kiosk_pictures.h"

#include <QFont>
#include <QPainter>

QPixmap ItemStatusBackground(const QSize& size, double scale, double left) {
    // expandedTo keeps the pixmap at least 1 x 1, so an empty size still yields a paintable
    // pixmap.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const double s = scale;
    // Maps design units to pixels, for example scale 0.5 and left 20 turn (0, 124, 1016, 50) into
    // (20, 62, 508, 25).
    auto design = [&](double x, double y, double dw, double dh) {
        return QRectF(left + x * s, y * s, dw * s, dh * s);
    };

    // Header band across the screen with the station's name, and the one thing to do.
    const double band = 110 * s;
    DrawKioskBackdrop(p, QSizeF(w, h), band);
    p.setPen(Qt::white);
    p.setFont(KioskFont(46 * s, true));
    p.drawText(QRectF(0, 0, w, band), Qt::AlignCenter, QStringLiteral("检验报告自助取单"));
    p.setPen(QColor(0x1f, 0x5f, 0x7a));
    p.setFont(KioskFont(28 * s, true));
    p.drawText(design(0, 124, 1016, 50), Qt::AlignCenter,
               QStringLiteral("请将就诊卡插入读卡器，查看检验项目并领取报告"));

    return pixmap;
}
