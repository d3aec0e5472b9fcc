#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QSize>

// The kiosk windows' type: 宋体, with the CJK fonts a Linux kiosk has in its place.
QFont KioskSongti(double pixels, bool bold = true);

// A kiosk window's design places scaled to the size it is shown at: one scale for places and
// sizes keeps the design's proportions, and the design area is centred across the width and
// kept at the top, so a taller screen gains room below.
struct DesignScale {
    DesignScale(const QSize& size, int designWidth, int designHeight);

    static int px(double value);
    // A design place (x, y, width, height) on the screen.
    QRect at(int x, int y, int w, int h) const;

    double s = 1;    // screen pixels per design pixel
    double left = 0; // where the design area starts across the width
};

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
