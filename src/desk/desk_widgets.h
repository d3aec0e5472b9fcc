#pragma once

// Pieces shared by the files of the desk window: its design size, its font and the small
// widgets it is built from.

#include "messages/songti_font.h"

#include <QFont>
#include <QPixmap>
#include <QString>

class QTableView;
class QWidget;
class QueryTableModel;

namespace desk_widgets {

// Design size of the desk and of its two sides.
constexpr double kDesignWidth = 885;
constexpr double kDesignHeight = 566;
constexpr double kLeftDesignWidth = 305;
constexpr double kRightDesignWidth = kDesignWidth - kLeftDesignWidth;
// Fonts and heights grow with the screen up to this factor; beyond it the extra room goes to
// the list and the result grids.
constexpr double kMaxScale = 1.6;

// A panel with a white background.
QWidget* WhitePanel(const QString& name);
// Gives a widget a white background and base.
void MakeWhite(QWidget* widget);
// A read-only grid over a model: whole rows selected, no editing.
QTableView* ReadOnlyGrid(const QString& name, QueryTableModel* model);
// The small logo of the bottom bar: a test tube beside the laboratory's name.
QPixmap LogoPicture(const QSize& size);

} // namespace desk_widgets
