#pragma once

#include <QStyledItemDelegate>

class QueryTableModel;

// Paints the cells of the desk's report list: the tick column as a centred check box, and the
// patient's name on the colour of its BGYSZ0 (black text at the cell's top left, clipped to the
// cell) when the row has one.
class DeskGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DeskGridDelegate(QueryTableModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QueryTableModel* m_model;
};
