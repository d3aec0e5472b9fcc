/*
 * Draws the kiosk's screen pictures into pixmaps at the size they are shown. Every length is a
 * design length multiplied by a scale factor: `scale` for the full background and `u` for the
 * read-card button, so the layout keeps its proportions at any size. KioskBackground paints the
 * shared backdrop first, then the emblem, the title, the message board, the welcome lines and the
 * steps card on top, so later shapes cover earlier ones. KioskFont supplies the typeface for all
 * text drawn here.
 */
#include "kiosk/kiosk_pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {

// Deep teal starts the header gradient and colours the welcome and card titles; soft teal ends the
// header gradient and fills the step number discs.
const QColor kDeepTeal(0x1f, 0x5f, 0x7a);
const QColor kSoftTeal(0x3d, 0x8f, 0xa8);

// A hospital cross in a white circle, centred on `c` with radius r.
void drawEmblem(QPainter& p, QPointF c, double r) {
    // The pen is removed so the disc and cross have no outline. With r = 38 the arms are 10.64
    // half-wide and 23.56 half-long, so the cross's outer corners lie about 25.9 from the centre,
    // well inside the disc.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(0x2e, 0xa0, 0x6b));
    const double arm = r * 0.28;
    const double len = r * 0.62;
    p.drawRoundedRect(QRectF(c.x() - arm, c.y() - len, 2 * arm, 2 * len), arm * 0.3, arm * 0.3);
    p.drawRoundedRect(QRectF(c.x() - len, c.y() - arm, 2 * len, 2 * arm), arm * 0.3, arm * 0.3);
}

} // namespace

// The sky gradient runs top to bottom over the whole size, and the header gradient runs left to
// right. The band is filled after the sky, so it covers the top strip of the sky.
void DrawKioskBackdrop(QPainter& p, const QSizeF& size, double band) {
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0xf2, 0xf8, 0xfb));
    sky.setColorAt(1, QColor(0xd6, 0xea, 0xf1));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
    QLinearGradient header(0, 0, size.width(), 0);
    header.setColorAt(0, kDeepTeal);
    header.setColorAt(1, kSoftTeal);
    p.fillRect(QRectF(0, 0, size.width(), band), header);
}

QPixmap KioskBackground(const QSize& size, double scale, const QRect& messageBoard) {
    // Drawn in the format of the window's back buffer, so that repainting a part of it (behind
    // the transparent message line) is a plain copy.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const double s = scale;

    // Header band with the station's name.
    const double band = 128 * s;
    DrawKioskBackdrop(p, QSizeF(w, h), band);
    // The emblem sits 300·s left of centre with radius 38·s, so its right edge is at 262·s and the
    // title, which starts at 250·s, clears it by 12·s.
    drawEmblem(p, QPointF(w / 2 - 300 * s, band / 2), 38 * s);
    p.setPen(Qt::white);
    p.setFont(KioskFont(54 * s, true));
    p.drawText(QRectF(w / 2 - 250 * s, 0, 700 * s, band), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("检验报告自助取单"));

    // A light board behind the message line, so red text reads well.
    p.setPen(Qt::NoPen);
    // Alpha 170 leaves the backdrop faintly visible through the board. messageBoard is taken in
    // image pixels unscaled, while only its corner radius follows s.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(messageBoard), 18 * s, 18 * s);

    // Welcome line under the header.
    p.setPen(kDeepTeal);
    p.setFont(KioskFont(30 * s, true));
    p.drawText(QRectF(40 * s, band + 26 * s, 920 * s, 50 * s), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("请刷就诊卡、读卡或输入条码号领取检验报告"));
    p.setFont(KioskFont(22 * s, false));
    p.setPen(QColor(0x44, 0x5a, 0x66));
    p.drawText(QRectF(40 * s, band + 80 * s, 920 * s, 40 * s), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("报告打印期间请勿离开，打印完毕请取走报告单和就诊卡"));

    // The three steps, on a card at the right.
    const QRectF card(w - 350 * s, band + 36 * s, 320 * s, 430 * s);
    p.setPen(QPen(QColor(0xb5, 0xd3, 0xdf), 2 * s));
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRoundedRect(card, 20 * s, 20 * s);
    p.setPen(kDeepTeal);
    p.setFont(KioskFont(30 * s, true));
    p.drawText(QRectF(card.left(), card.top() + 16 * s, card.width(), 44 * s), Qt::AlignCenter,
               QStringLiteral("取单步骤"));
    const QStringList steps = {QStringLiteral("放卡或刷卡"), QStringLiteral("等待打印"),
                               QStringLiteral("取走报告")};
    for (int i = 0; i < steps.size(); ++i) {
        // The steps are 110·s apart. At s = 1 the third disc is centred 346 below the card top,
        // and its bottom edge at 376 stays inside the card's 430.
        const double y = card.top() + 96 * s + i * 110 * s;
        const QPointF c(card.left() + 62 * s, y + 30 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(kSoftTeal);
        p.drawEllipse(c, 30 * s, 30 * s);
        p.setPen(Qt::white);
        p.setFont(KioskFont(32 * s, true));
        p.drawText(QRectF(c.x() - 30 * s, c.y() - 30 * s, 60 * s, 60 * s), Qt::AlignCenter,
                   QString::number(i + 1));
        p.setPen(QColor(0x22, 0x33, 0x3b));
        p.setFont(KioskFont(30 * s, true));
        p.drawText(QRectF(c.x() + 46 * s, y, 200 * s, 60 * s), Qt::AlignLeft | Qt::AlignVCenter,
                   steps[i]);
    }
    // Painting is ended before the image is moved into the pixmap, because otherwise the painter
    // would still be active on it at that point.
    p.end();
    return QPixmap::fromImage(std::move(image));
}

QPixmap ReadCardPicture(const QSize& size) {
    // The size is raised to at least 1×1, so a zero or negative size still yields a usable pixmap
    // to fill and paint.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // u is the smaller of the two ratios, so a 209 by 163 layout fits without distortion. For
    // example, 418×400 gives u = min(2, 2.45) = 2.
    const double u = qMin(w / 209.0, h / 163.0);

    QLinearGradient face(0, 0, 0, h);
    face.setColorAt(0, QColor(0x4c, 0xb8, 0x7c));
    face.setColorAt(1, QColor(0x23, 0x8a, 0x55));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0, 0, w, h), 16 * u, 16 * u);

    // A card with its chip and stripe.
    const QRectF cardRect(w / 2 - 52 * u, 16 * u, 104 * u, 66 * u);
    p.setBrush(Qt::white);
    p.drawRoundedRect(cardRect, 8 * u, 8 * u);
    p.setBrush(QColor(0xe0, 0xb0, 0x40));
    p.drawRoundedRect(QRectF(cardRect.left() + 12 * u, cardRect.top() + 20 * u, 24 * u, 18 * u),
                      3 * u, 3 * u);
    p.setBrush(QColor(0x9f, 0xc9, 0xd8));
    p.drawRect(QRectF(cardRect.left() + 46 * u, cardRect.top() + 22 * u, 48 * u, 6 * u));
    p.drawRect(QRectF(cardRect.left() + 46 * u, cardRect.top() + 34 * u, 34 * u, 6 * u));

    p.setFont(KioskFont(44 * u, true));
    p.setPen(Qt::white);
    // The label takes the whole width from 88·u down to 4·u above the bottom, below the card,
    // which ends at 82·u.
    p.drawText(QRectF(0, 88 * u, w, h - 92 * u), Qt::AlignCenter, QStringLiteral("点此读卡"));
    return pixmap;
}

QPixmap KeypadBackground(const QSize& size) {
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xe9, 0xf2, 0xf7));
    g.setColorAt(1, QColor(0xc9, 0xdd, 0xe8));
    // The 2 px pen straddles the path, so insetting the rectangle by 1 on each side keeps the
    // stroke inside the pixmap. The border size and corner radius are fixed pixels and do not
    // scale.
    p.setPen(QPen(QColor(0x8d, 0xb4, 0xc7), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 12, 12);
    return pixmap;
}

QFont KioskFont(double pixels, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("SimHei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    // Fractional sizes are truncated and never drop below 1 px. For example, 54 × 0.5 gives 27,
    // and 0.6 gives 1.
    font.setPixelSize(qMax(1, int(pixels)));
    font.setBold(bold);
    return font;
}
