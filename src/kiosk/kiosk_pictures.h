#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

// The kiosk's pictures, drawn for the size they are shown at so that text and edges stay sharp
// on any monitor: calm colours, large type, legible from a step away.

// The kiosks' type for pictures and large texts: a CJK sans-serif of this many pixels.
QFont KioskFont(double pixels, bool bold);

// The kiosks' backdrop: a light sky over the whole size and a teal band of height `band`
// across the top, for the station's name.
void DrawKioskBackdrop(QPainter& p, const QSizeF& size, double band);

// The background of the whole screen (img1). `scale` is the factor of the design size;
// `messageBoard` the place of the light board behind the message line.
QPixmap KioskBackground(const QSize& size, double scale, const QRect& messageBoard);
// The read-card button (img5).
QPixmap ReadCardPicture(const QSize& size);
// The background of the barcode keypad (img4).
QPixmap KeypadBackground(const QSize& size);
