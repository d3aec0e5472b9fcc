#include "printing/return_receipts.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "printing/page_target.h"
#include "printing/printing_statements.h"
#include "printing/receipt_holder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Prints the receipt of one returned specimen. False when the view has no row for it or
// the receipt did not reach paper; raises StationError when the layout file is missing
// (MissingLayout) or a statement fails.
enum class ReceiptOutcome { Printed, NotPrinted, MissingLayout };

ReceiptOutcome printReceipt(Station& station, Connection& hisDb, const QString& barcode,
                            PrintDestination& printer) {
    TFrmJY_TXMDY0 holder(hisDb);
    if (!holder.openReceipt(barcode))
        return ReceiptOutcome::NotPrinted;
    const QString layoutFile = QDir(station.programFolder).filePath(kReturnReceiptLayoutFile);
    if (!QFileInfo::exists(layoutFile))
        return ReceiptOutcome::MissingLayout;
    try {
        holder.frxReport.loadFromFile(layoutFile);
    } catch (const StationError&) {
        // A layout file that is no layout prints nothing; the specimen stays uncounted.
        return ReceiptOutcome::NotPrinted;
    }
    const LayoutPrintResult result =
        holder.frxReport.print(printer, QStringLiteral("receipt-") + barcode);
    return result.printed ? ReceiptOutcome::Printed : ReceiptOutcome::NotPrinted;
}

} // namespace

bool PrintReturnReceipts(Station& station, Query& qry2, Query& qry3, PrintDestination& printer) {
    bool result = false;
    try {
        if (qry2.isEmpty())
            return false;
        for (qry2.first(); !qry2.eof(); qry2.next()) {
            const QString barcode = qry2.asText(QStringLiteral("TXM000")).trimmed();
            const QString patient = qry2.asText(QStringLiteral("BRID00"));
            if (barcode.isEmpty())
                continue;
            const ReceiptOutcome outcome =
                printReceipt(station, qry2.connection(), barcode, printer);
            if (outcome == ReceiptOutcome::MissingLayout)
                return false;
            // Only a receipt that reached paper is counted.
            if (outcome != ReceiptOutcome::Printed)
                continue;
            ExecSqlOn(qry3, printing_statements::kReceiptPrintCount,
                      {{QStringLiteral("BRID00"), patient}, {QStringLiteral("TXM000"), barcode}});
            ExecSqlOn(qry3, QStringLiteral("commit"));
            result = true;
        }
        qry2.close();
        qry2.open();
    } catch (const std::exception&) {
        // A count that was not committed (its commit failed) is taken back.
        try {
            ExecSqlOn(qry3, QStringLiteral("rollback"));
        } catch (const std::exception&) {
            // The connection is gone, and its open work with it.
        }
        return false;
    }
    return result;
}
