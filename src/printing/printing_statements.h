#pragma once

// The return receipts' statements as the station sends them, with the specimen's barcode and
// its patient bound (:TXM000, :BRID00). The receipt holder, the receipts and the statement
// tests use these texts; the print preview and the printing benchmark go through the holder.

#include <QString>

namespace printing_statements {

// The receipt query of one returned specimen: a constant empty hospital-name column YYMC00
// followed by every column of the receipt view, for the barcode bound as :TXM000.
inline const QString kReturnReceipt =
    QStringLiteral("select '' YYMC00,A.*     from VW_JY_BBTHDY  A where TXM000=:TXM000 ");

// A receipt that reached paper counts once on every request row of its specimen.
inline const QString kReceiptPrintCount = QStringLiteral(
    "update jy_yw0000 set dycs00=nvl(dycs00,0)+1 where brid00=:BRID00 and TXM000=:TXM000 ");

} // namespace printing_statements
