/*
 * Scales design coordinates to a window's shown size by one factor, with the design area centred
 * across the width.
 */
#include "messages/design_scale.h"

#include <QtGlobal>
#include <cmath>

// The factor is the smaller ratio, clamped to [smallest, largest]; for example, 2032×687 shown at
// a 1016×687 design gives ratios 2 and 1, so s = 1 and left = (2032 − 1016) / 2 = 508.
DesignScale::DesignScale(const QSize& shown, double designWidth, double designHeight,
                         double smallest, double largest)
    : s(qBound(smallest, qMin(shown.width() / designWidth, shown.height() / designHeight),
               largest)),
      left((shown.width() - designWidth * s) / 2) {}

int DesignScale::px(double value) {
    return int(std::lround(value));
}

int DesignScale::length(double design) const {
    return qMax(1, px(design * s));
}

QRect DesignScale::at(int x, int y, int w, int h) const {
    return QRect(px(left + x * s), px(y * s), px(w * s), px(h * s));
}

QRect DesignScale::inPanel(const QRect& design, double across, double start) const {
    return QRect(px(start + design.x() * across), px(design.y() * s), px(design.width() * across),
                 px(design.height() * s));
}
