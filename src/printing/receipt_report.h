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

// Most pages one receipt job may have. A receipt is one block per returned specimen of one
// barcode; a layout that needs more pages than this (thousands of bands, a band taller than its
// paper many times over) is a fault of the file, and printing it would empty the printer.
constexpr int MaxReceiptPages = 20;

// What came of printing a layout.
struct LayoutPrintResult {
    bool printed = false; // the device took every page
    int blocks = 0;       // band blocks on the pages
    int pages = 0;
    QString error;        // why nothing (or not everything) reached paper
    QStringList warnings; // what was left out (unknown fields, bands of other datasets)
    // Texts that run past their box: wider than a one-line box, or, wrapped, taller than a
    // taller one; naming the object and by how many millimetres.
    QStringList overflows;
};

// The text of a layout object for one row: every [dataset."FIELD"] expression replaced by the
// field's value, line breaks kept and other control characters removed. A field the dataset
// does not have, and any other bracketed expression, prints as nothing, with a warning.
QString FillLayoutText(const QString& text, const LayoutDataSet& data, int row,
                       QStringList* warnings);

// Prints one block of every master-data band bound to `data` per row, one block below the
// other, on pages of the layout's paper, as one job on `target`. A layout that would print no
// block (no rows, no band on this dataset), only blank blocks (every text empty for these rows,
// no line) or more than MaxReceiptPages pages starts no job and reports why. A page the device
// refuses aborts the job (PageTarget::abort): nothing of it is finished.
LayoutPrintResult PrintLayout(const ReceiptLayout& layout, const LayoutDataSet& data,
                              PageTarget& target, const QString& jobName);
