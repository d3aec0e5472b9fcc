#include "kiosk/kiosk_widgets.h"

#include "messages/songti_font.h"

#include <cmath>

#include <QMouseEvent>

KioskImage::KioskImage(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setMouseTracking(true);
}

void KioskImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void KioskImage::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    emit mouseMoved();
}

QFont KioskSongti(double pixels, bool bold) {
    return SongtiFont(DesignScale::px(pixels), bold);
}

DesignScale::DesignScale(const QSize& size, int designWidth, int designHeight)
    : s(qMin(size.width() / double(designWidth), size.height() / double(designHeight))),
      left((size.width() - designWidth * s) / 2) {}

int DesignScale::px(double value) {
    return int(std::lround(value));
}

QRect DesignScale::at(int x, int y, int w, int h) const {
    return QRect(px(left + x * s), px(y * s), px(w * s), px(h * s));
}
