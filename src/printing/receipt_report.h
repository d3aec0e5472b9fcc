#pragma once

#include "printing/receipt_layout.h"

#include <QList>
#include <QString>
#include <QStringList>

class PageTarget;

// The rows a layout prints from: a dataset name as layouts refer to it ("frxDB_yw_S") and its
// rows of texts.
struct LayoutDataSet {
    QString name;
    QStringList columns;
    QList<QStringList> rows;
    // Position of a column, compared without regard to case; -1 when there is none.
    int columnIndex(const QString& column) const;
};

// What came of printing a layout.
struct LayoutPrintResult {
    bool printed = false; // the device took every page
    int blocks = 0;       // band blocks on the pages
    int pages = 0;
    QString error;        // why nothing (or not everything) reached paper
    QStringList warnings; // what was left out (unknown fields, bands of other datasets)
};

// The text of a layout object for one row: every [dataset."FIELD"] expression replaced by the
// field's value, line breaks kept and other control characters removed. A field the dataset
// does not have, and any other bracketed expression, prints as nothing, with a warning.
QString FillLayoutText(const QString& text, const LayoutDataSet& data, int row,
                       QStringList* warnings);

// Prints one block of every master-data band bound to `data` per row, one block below the
// other, on pages of the layout's paper, as one job on `target`. A layout that would print no
// block (no rows, no band on this dataset) starts no job and reports why.
LayoutPrintResult PrintLayout(const ReceiptLayout& layout, const LayoutDataSet& data,
                              PageTarget& target, const QString& jobName);
