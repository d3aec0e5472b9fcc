#include "printing/printing_catalogue.h"

#include "database/statement_catalogue.h"
#include "printing/printing_statements.h"

void AddPrintingStatements(StatementCatalogue& c) {
    using namespace printing_statements;
    c.add("printing.returnReceipt",
          "kiosk return receipts: the receipt row of one returned specimen (receipt holder)",
          kReturnReceipt)
        .usesIndex("JY_BBTHJL", "TXM000", "JY_BBTHJL_TXM000", "TXM000 = :TXM000");
    c.add("printing.receiptPrintCount",
          "kiosk return receipts: a printed receipt counts on every request row of its specimen "
          "(qry3)",
          kReceiptPrintCount)
        .usesIndex("JY_YW0000", "TXM000", "JY_YW0000_TXM000",
                   "TXM000 = :TXM000 and BRID00 = :BRID00");
}
