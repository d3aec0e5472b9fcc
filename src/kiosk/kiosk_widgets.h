#pragma once

#include "messages/design_scale.h"

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QSize>

// The kiosk windows' type: 宋体, with the CJK fonts a Linux kiosk has in its place.
QFont KioskSongti(double pixels, bool bold = true);

// A picture or an invisible area of the kiosk screen that answers a touch (a click) and notes
// the pointer passing over it.
class KioskImage : public QLabel {
    Q_OBJECT
public:
    explicit KioskImage(const QString& name, QWidget* parent = nullptr);

signals:
    void clicked();
    void mouseMoved();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
