/*
 * Registers the printing statements in the statement catalogue. Each add gives a name, a
 * description of where the statement is used, and its text. The usesIndex after it pairs the
 * statement with a table, the indexed columns, an index name and the condition the statement
 * filters by. The receipt statements come from printing_statements, and the give-back statements
 * come from print_claims.
 */
#include "printing/printing_catalogue.h"

#include "database/statement_catalogue.h"
#include "printing/print_claims.h"
#include "printing/printing_statements.h"

void AddPrintingStatements(StatementCatalogue& c) {
    using namespace printing_statements;
    c.add("printing.returnReceipt",
          "kiosk return receipts: the receipt row of one returned specimen (receipt holder)",
          kReturnReceipt)
        .usesIndex("JY_BBTHJL", "TXM000", "JY_BBTHJL_TXM000", "TXM000 = :TXM000");
    // The claim and its give-back both filter JY_YW0000 by barcode and patient, so they name the
    // same TXM000 index and condition.
    c.add("printing.receiptPrintCount",
          "kiosk return receipts: a receipt is claimed before it prints, on every request row of "
          "its specimen still below the print limit; no row changed means another station "
          "printed it (qry3)",
          kReceiptPrintCount)
        .usesIndex("JY_YW0000", "TXM000", "JY_YW0000_TXM000",
                   "TXM000 = :TXM000 and BRID00 = :BRID00");

    using namespace print_claims;
    // print_claims is opened here because the give-back texts for receipts, reports and desk
    // reports all live in that namespace.
    c.add("printing.receiptGiveBack",
          "kiosk return receipts: a claimed receipt that did not print is given back (qry3); "
          "start-up gives back the claims the print journal shows unsettled",
          kReceiptGiveBack)
        .usesIndex("JY_YW0000", "TXM000", "JY_YW0000_TXM000",
                   "TXM000 = :TXM000 and BRID00 = :BRID00");
    // The three report statements find a JY_YW0000 row by run date and specimen number, which are
    // the columns of the JY_YW0000_PYRQ00 index.
    c.add("printing.reportPrintCount",
          "kiosk and desk printing: a report's print count, read before and after the report "
          "library prints it; a count that did not rise means the report did not come out",
          kReportPrintCount)
        .usesIndex("JY_YW0000", "PYRQ00, YBH000", "JY_YW0000_PYRQ00",
                   "PYRQ00 = :PYRQ00 and YBH000 = :YBH000");
    c.add("printing.reportGiveBack",
          "start-up: a kiosk's report claim left unsettled by a station that ended mid-print is "
          "given back (the report library makes and gives back claims on its own)",
          kReportGiveBack)
        .usesIndex("JY_YW0000", "PYRQ00, YBH000", "JY_YW0000_PYRQ00",
                   "PYRQ00 = :PYRQ00 and YBH000 = :YBH000");
    c.add("printing.staffReportGiveBack",
          "start-up: a desk's report claim left unsettled by a station that ended mid-print is "
          "given back",
          kStaffReportGiveBack)
        .usesIndex("JY_YW0000", "PYRQ00, YBH000", "JY_YW0000_PYRQ00",
                   "PYRQ00 = :PYRQ00 and YBH000 = :YBH000");
}
