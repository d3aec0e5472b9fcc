#pragma once

#include <QPixmap>
#include <QSize>

// The item-status kiosk's background (img1), drawn for the size it is shown at: a header with
// the station's name and what to do, and light boards behind the item list and the prompt so
// that coloured rows and red text read well. `scale` is the factor of the 1016 x 687 design.
QPixmap ItemStatusBackground(const QSize& size, double scale);
