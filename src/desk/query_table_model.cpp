/*
 * Keeps a copy of a query's rows as text lists, together with a map from upper-cased field name to
 * position in a row. The shown columns are a separate list, so every cell is found by column field
 * name through text(). load() replaces rows and field map inside one model reset; clear() drops
 * only the rows. data() draws the configured check field as a check box and asks rowBackground for
 * each row's colour.
 */
#include "desk/query_table_model.h"

#include "database/query.h"
#include "database/sql_helpers.h"

QueryTableModel::QueryTableModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// Field names are read as Latin-1 and captions as UTF-8, matching the static column tables.
QList<GridColumn> QueryTableModel::gridColumns(const GridColumnSpec* specs, std::size_t count) {
    QList<GridColumn> columns;
    for (std::size_t i = 0; i < count; ++i)
        columns.append({QString::fromLatin1(specs[i].field), QString::fromUtf8(specs[i].title),
                        specs[i].width, specs[i].alignment});
    return columns;
}

void QueryTableModel::load(Query& query) {
    // The reset brackets the whole rebuild, so attached views drop their current index and
    // selection and read everything afresh.
    beginResetModel();
    m_rows.clear();
    m_fieldIndex.clear();
    // For a closed query both rows and field map stay empty, so every text() lookup gives an empty
    // string.
    if (query.isOpen()) {
        const int fields = query.fieldCount();
        for (int i = 0; i < fields; ++i) {
            const QString name = query.fieldName(i).toUpper();
            // With duplicate names the first position wins; for example, fields "ID" at 0 and "id"
            // at 3 both map "ID" to 0.
            if (!m_fieldIndex.contains(name))
                m_fieldIndex.insert(name, i);
        }
        m_rows = RowsAsText(query);
        // This leaves the query's current row on the first row, as the header states.
        query.first();
    }
    endResetModel();
}

// The field map is kept; with no rows, text() still returns empty through its row check.
void QueryTableModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString QueryTableModel::text(int row, const QString& field) const {
    if (row < 0 || row >= m_rows.size())
        return QString();
    const int index = m_fieldIndex.value(field.toUpper(), -1);
    // An unknown field maps to -1; a row shorter than the index gives an empty string through
    // value().
    return index < 0 ? QString() : m_rows[row].value(index);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn& column = m_columns[index.column()];
    // The check field is compared without regard to case, like every other field lookup.
    const bool isCheck =
        !checkField.isEmpty() && column.field.compare(checkField, Qt::CaseInsensitive) == 0;
    switch (role) {
    case Qt::DisplayRole:
        // The check column shows no text, only its box.
        return isCheck ? QVariant() : QVariant(text(index.row(), column.field));
    case Qt::CheckStateRole:
        if (!isCheck)
            return QVariant();
        // Only an exact "Y" ticks the box; "y" or " Y" shows an empty box.
        return text(index.row(), column.field) == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant(column.alignment);
    case Qt::BackgroundRole:
        if (rowBackground) {
            const QColor colour = rowBackground(index.row());
            // An invalid colour falls through to an empty QVariant, so the grid keeps its own
            // background.
            if (colour.isValid())
                return colour;
        }
        return QVariant();
    case Qt::ForegroundRole:
        // Text is always black, whatever background rowBackground chooses.
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].title;
    // Every horizontal header section is centred; vertical headers keep the base class behaviour.
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}
