#pragma once

#include <QRect>
#include <QSize>
#include <limits>

// Design pixels scaled to the size a window is shown at. Both station windows are drawn at a
// design size; shown at another, one factor `s` scales type, heights and places so that the
// design keeps its proportions: the smaller of the width and the height ratio, kept within the
// window's bounds (the kiosk takes it as it comes; the desk grows from 1 up to a limit and gives
// any further room to its grids). The design area is centred across the width (`left`), so a
// taller screen gains room below.
class DesignScale {
public:
    DesignScale(const QSize& shown, double designWidth, double designHeight, double smallest = 0,
                double largest = std::numeric_limits<double>::infinity());

    // A screen length rounded to whole pixels.
    static int px(double value);
    // A design length (a type size, a height) at the scale, at least one pixel.
    int length(double design) const;
    // A design place (x, y, width, height) on the screen, inside the centred design area.
    QRect at(int x, int y, int w, int h) const;
    // A design place inside a panel of its own whose width grows by `across` rather than by the
    // scale (heights and tops still follow the scale); a width or height of 0 stays 0. `start`
    // is where the design's left edge lies across, in screen pixels (a margin); each edge is
    // rounded once, from the sum.
    QRect inPanel(const QRect& design, double across, double start = 0) const;

    double s = 1;    // screen pixels per design pixel
    double left = 0; // where the design area starts across the width
};
