#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <cstddef>
#include <functional>

class Query;

// One shown column of a grid over a query result.
struct GridColumn {
    QString field;
    QString title;
    int width = 0; // design width in pixels; 0: the grid's default
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A column as a static table writes it (desk/desk_columns.h): field, caption (UTF-8), design
// width and alignment.
struct GridColumnSpec {
    const char* field;
    const char* title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// The rows of an open query as a read-only table: a copy of the result's texts taken when the
// query was opened, so that later moves of the query's current row do not disturb the grid.
// Every field of the result is kept (hidden ones too) and can be read by name.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QList<GridColumn> columns, QObject* parent = nullptr);
    template <std::size_t N>
    explicit QueryTableModel(const GridColumnSpec (&columns)[N], QObject* parent = nullptr)
        : QueryTableModel(gridColumns(columns, N), parent) {}

    // Takes the rows of an open query (its current row is left on the first row); a closed
    // query gives no rows.
    void load(Query& query);
    void clear();

    // The text of a field (any case) in a row; empty for an unknown field or row.
    QString text(int row, const QString& field) const;
    const QList<GridColumn>& columns() const { return m_columns; }

    // A field whose text "Y" shows as a ticked box and anything else as an empty box.
    QString checkField;
    // Background of a whole row (an invalid colour keeps the grid's own).
    std::function<QColor(int row)> rowBackground;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static QList<GridColumn> gridColumns(const GridColumnSpec* specs, std::size_t count);

    QList<GridColumn> m_columns;
    QHash<QString, int> m_fieldIndex; // upper-cased field name -> position in a row
    QList<QStringList> m_rows;
};
