#pragma once

#include <QLabel>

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
