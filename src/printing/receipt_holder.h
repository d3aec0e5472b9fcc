#pragma once

#include "database/query.h"
#include "printing/receipt_layout.h"
#include "printing/receipt_report.h"

#include <QString>

class Connection;
class PrintDestination;

// The report dataset of the holder: the rows of a query as a layout reads them, under the
// name layouts use for it. Reading it leaves the query open.
class ReceiptDataSet {
public:
    ReceiptDataSet(QString userName, Query& query)
        : m_userName(std::move(userName)), m_query(query) {}
    const QString& userName() const { return m_userName; }
    // Every row of the query as texts (null values empty).
    LayoutDataSet rows() const;

private:
    QString m_userName;
    Query& m_query;
};

// The report component of the holder: a layout (the built-in receipt until a file is loaded)
// printed from one dataset.
class ReceiptReport {
public:
    explicit ReceiptReport(const ReceiptDataSet& dataSet);

    // Replaces the layout with the one in the file. Raises StationError with the reason when
    // the file is no usable layout; the layout held before stays.
    void loadFromFile(const QString& path);
    const ReceiptLayout& layout() const { return m_layout; }

    // Prints one block per row of the dataset as one job of `destination`, without a dialog.
    LayoutPrintResult print(PrintDestination& destination, const QString& jobName) const;

private:
    const ReceiptDataSet& m_dataSet;
    ReceiptLayout m_layout;
};

// The receipt template holder: never shown, it holds the receipt query on the hospital
// database, the dataset "frxDB_yw_S" over it and the report that prints the specimen-return
// receipt ("标本退还回执单"). One is made for each receipt.
class TFrmJY_TXMDY0 {
public:
    static QString caption() { return QStringLiteral("条形码打印"); }

    explicit TFrmJY_TXMDY0(Connection& hisDb);
    TFrmJY_TXMDY0(const TFrmJY_TXMDY0&) = delete;
    TFrmJY_TXMDY0& operator=(const TFrmJY_TXMDY0&) = delete;

    // Opens the receipt query for the specimen's barcode (bound); false when the receipt view
    // has no row for it.
    bool openReceipt(const QString& barcode);

    Query Qry_yw;
    ReceiptDataSet frxDB_yw_S;
    ReceiptReport frxReport;
};
