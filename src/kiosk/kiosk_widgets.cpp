/*
 * Gives kiosk pictures click and hover signals and scales the Songti font. A left release inside
 * the label emits clicked, so dragging off before release cancels it. Every mouse move emits
 * mouseMoved, which mouse tracking allows even with no button held.
 */
#include "kiosk/kiosk_widgets.h"

#include "messages/songti_font.h"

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
