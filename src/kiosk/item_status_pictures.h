#pragma once

#include <QPixmap>
#include <QSize>

// The item-status kiosk's background (img1), drawn for the size it is shown at: a header with
// the station's name and what to do over a light ground on which the list and the red prompt
// read well. `scale` is the factor of the 1016 x 687 design,
// `left` where the scaled design area starts across the width.
QPixmap ItemStatusBackground(const QSize& size, double scale, double left);
