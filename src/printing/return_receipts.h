#pragma once

#include <QString>

class Station;
class Query;
class PrintDestination;

// Prints a specimen-return receipt for every returned specimen of `qry2` (columns TXM000 and
// BRID00) from the layout file "JY_BBTHHZD.fr3" in the program folder, and counts each receipt
// that reached paper on the specimen's request rows (DYCS00 raised by 1, committed per
// specimen, through `qry3`). Afterwards `qry2` is opened again, so that it shows the
// specimens still under the print limit.
//
// True when at least one receipt was printed and counted; false when there was none, when the
// layout file is missing, or on a database error (what was not committed is rolled back).
bool PrintReturnReceipts(Station& station, Query& qry2, Query& qry3, PrintDestination& printer);

// The layout file of the receipts, in the program folder.
inline const QString kReturnReceiptLayoutFile = QStringLiteral("JY_BBTHHZD.fr3");
