/*
 * Builds the small shared pieces of the desk: white panels, a read-only grid over a
 * QueryTableModel that selects one whole row, and the painted logo pixmap.
 */
#include "desk/desk_widgets.h"

#include "desk/query_table_model.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QWidget>

namespace desk_widgets {

// Both roles are set: Window paints a panel's own background, Base paints the inside of item views
// and edit boxes.
void MakeWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

QWidget* WhitePanel(const QString& name) {
    auto* panel = new QWidget;
    panel->setObjectName(name);
    // A plain QWidget paints its Window colour only with auto-fill on; without it the white
    // palette would not show.
    panel->setAutoFillBackground(true);
    MakeWhite(panel);
    return panel;
}

// The grid is returned without a parent, so the layout it is added to takes ownership of it.
QTableView* ReadOnlyGrid(const QString& name, QueryTableModel* model) {
    auto* grid = new QTableView;
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return grid;
}

// The drawing is sized from the height h; for 48 x 48 the badge corner radius is 12, the tube is
// 12.48 wide at x 14.4, and the text box starts at x 36 and is 9.6 wide.
QPixmap LogoPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath badge;
    // The half-pixel inset keeps the antialiased edge of the badge inside the pixmap; the
    // transparent fill stays visible outside the rounded corners.
    badge.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h * 0.25, h * 0.25);
    p.fillPath(badge, QColor(28, 96, 160));
    QPainterPath tube;
    tube.addRoundedRect(QRectF(h * 0.3, h * 0.15, h * 0.26, h * 0.7), h * 0.13, h * 0.13);
    p.fillPath(tube, Qt::white);
    // The red band runs from 0.5h to 0.72h, which lies inside the tube (0.15h to 0.85h).
    p.fillRect(QRectF(h * 0.3, h * 0.5, h * 0.26, h * 0.22), QColor(230, 60, 80));
    p.setPen(Qt::white);
    p.setFont(SongtiFont(int(h * 0.55), true));
    p.drawText(QRectF(h * 0.75, 0, w - h * 0.8, h), Qt::AlignCenter, QStringLiteral("检验科"));
    return pixmap;
}

} // namespace desk_widgets
