/*
 * Paints the report list's cells. Name cells are painted on the row's BGYSZ0 colour. Cells that
 * carry a check state get the style's background and a centred check box. Every other cell is
 * painted by the base delegate.
 */
#include "desk/desk_grid_delegate.h"

#include "desk/desk_colours.h"
#include "desk/query_table_model.h"

#include <QApplication>
#include <QPainter>

DeskGridDelegate::DeskGridDelegate(QueryTableModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

void DeskGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The model's column list is indexed by the view's column, so the two must stay in step.
    const GridColumn& column = m_model->columns().at(index.column());
    if (column.field.compare(QLatin1String("BRXM00"), Qt::CaseInsensitive) == 0) {
        // BGYSZ0 is read from the row's data even though it is not a shown column. An invalid
        // colour falls through to ordinary painting.
        const QColor colour = NameColour(m_model->text(index.row(), QStringLiteral("BGYSZ0")));
        if (colour.isValid()) {
            painter->save();
            painter->setClipRect(option.rect);
            painter->fillRect(option.rect, colour);
            painter->setPen(Qt::black);
            painter->setFont(option.font);
            // Inset 2 pixels from the left and 1 from the top.
            painter->drawText(option.rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
    }
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The indicator and text are removed, so the style draws only the background and
        // selection.
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        background.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        QStyleOptionButton box;
        // Example: a 20 by 60 cell gives a 16-pixel box. The box is never smaller than 8.
        const int side = qMin(option.rect.height(), option.rect.width()) - 4;
        box.rect = QRect(0, 0, qMax(side, 8), qMax(side, 8));
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled |
                    (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}
