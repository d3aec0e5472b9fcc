#pragma once

#include <QString>

class Station;
class Query;
class PrintDestination;

// Prints a specimen-return receipt for every returned specimen of `qry2` (columns TXM000 and
// BRID00) from the layout file "JY_BBTHHZD.fr3" in the program folder. Each receipt is claimed
// before it prints: the specimen's request rows below the print limit get DYCS00 raised by 1,
// committed through `qry3`; a claim that changes no row (another station printed it first)
// prints nothing, and a receipt that then does not print whole has its claim given back. Each
// step is noted in the print journal. Afterwards `qry2` is opened again, so that it shows the
// specimens still under the print limit.
//
// True when at least one receipt was printed and counted; false when there was none, when the
// layout file is missing, or on a database error (what was not committed is rolled back).
// `failed`, when given, gets the number of receipts that were claimed but did not print.
bool PrintReturnReceipts(Station& station, Query& qry2, Query& qry3, PrintDestination& printer,
                         int* failed = nullptr);

// The layout file of the receipts, in the program folder.
inline const QString kReturnReceiptLayoutFile = QStringLiteral("JY_BBTHHZD.fr3");
