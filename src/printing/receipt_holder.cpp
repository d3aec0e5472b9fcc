/*
 * Implements the receipt holder. The holder binds the barcode into the receipt query. The dataset
 * turns the open query's columns and rows into a LayoutDataSet, and the report prints that set
 * through its layout as one job. The dataset and the report hold references, so the declaration
 * order Qry_yw, frxDB_yw_S, frxReport is what makes each exist before it is used.
 */
#include "printing/receipt_holder.h"

#include "database/sql_helpers.h"
#include "printing/builtin_receipt_layout.h"
#include "printing/page_target.h"
#include "printing/printing_statements.h"

LayoutDataSet ReceiptDataSet::rows() const {
    LayoutDataSet data;
    data.name = m_userName;
    // A closed query gives a set that carries the name but has no columns and no rows.
    if (!m_query.isOpen())
        return data;
    for (int c = 0; c < m_query.fieldCount(); ++c)
        data.columns.append(m_query.fieldName(c));
    data.rows = RowsAsText(m_query);
    return data;
}

ReceiptReport::ReceiptReport(const ReceiptDataSet& dataSet)
    : m_dataSet(dataSet), m_layout(BuiltInReceiptLayout()) {}

void ReceiptReport::loadFromFile(const QString& path) {
    m_layout = LoadReceiptLayout(path);
}

LayoutPrintResult ReceiptReport::print(PrintDestination& destination,
                                       const QString& jobName) const {
    const LayoutDataSet data = m_dataSet.rows();
    std::unique_ptr<PageTarget> job = destination.newJob(jobName);
    return PrintLayout(m_layout, data, *job, jobName);
}

TFrmJY_TXMDY0::TFrmJY_TXMDY0(Connection& hisDb)
    : Qry_yw(hisDb), frxDB_yw_S(QStringLiteral("frxDB_yw_S"), Qry_yw), frxReport(frxDB_yw_S) {}

bool TFrmJY_TXMDY0::openReceipt(const QString& barcode) {
    PrepareQuery(Qry_yw, printing_statements::kReturnReceipt,
                 {{QStringLiteral("TXM000"), barcode}});
    Qry_yw.open();
    return !Qry_yw.isEmpty();
}
