#pragma once

// The return receipts' statements as the station sends them, with the specimen's barcode and
// its patient bound (:TXM000, :BRID00). The receipt holder, the receipts and the statement
// tests use these texts; the print preview and the printing benchmark go through the holder.

#include "printing/print_claims.h"

#include <QString>

namespace printing_statements {

// The receipt query of one returned specimen: a constant empty hospital-name column YYMC00
// followed by every column of the receipt view, for the barcode bound as :TXM000.
inline const QString kReturnReceipt =
    QStringLiteral("select '' YYMC00,A.*     from VW_JY_BBTHDY  A where TXM000=:TXM000 ");

// A receipt counts once on every request row of its specimen that is below the print limit,
// claimed before it prints (print_claims.h).
inline const QString kReceiptPrintCount = print_claims::kReceiptClaim;

} // namespace printing_statements
