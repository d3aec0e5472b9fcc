#pragma once

// The statements that claim a print before it is made and give the claim back when the print
// failed. A claim is one conditional update, committed before anything is printed: it raises
// the print count only on rows still below the hospital's limit (JY_BGDZDDYCS), so of two
// stations serving the same patient at once only one gets the rows, and the other (zero rows
// changed) prints nothing. A staff desk's reports are not limited. Giving back lowers the same
// rows again. A report's status moves from "6" (ready) to "8" (printed) only once it has
// printed, so a claim given back leaves the status as it was.
//
// The report library stand-in claims reports, the station claims receipts, and the station's
// start-up gives back the claims its print journal shows unsettled. Only QtCore is used here:
// the stand-in includes this header.

#include <QString>

namespace print_claims {

// The hospital's print limit as a scalar subquery.
#define PRINT_CLAIMS_LIMIT "(SELECT NVL(VALUE0,0) FROM XT_XTCS00 WHERE NAME00 = 'JY_BGDZDDYCS')"

// A kiosk's report (:PYRQ00 run date, :YBH000 specimen number): printable rows below the limit.
inline const QString kReportClaim =
    QStringLiteral("update JY_YW0000 set DYCS00=nvl(DYCS00,0)+1 "
                   "where PYRQ00=:PYRQ00 and YBH000=:YBH000 and JGZT00 in ('6','8') "
                   "and nvl(DYCS00,0) < " PRINT_CLAIMS_LIMIT);

inline const QString kReportGiveBack =
    QStringLiteral("update JY_YW0000 set DYCS00=nvl(DYCS00,0)-1 "
                   "where PYRQ00=:PYRQ00 and YBH000=:YBH000 and JGZT00 in ('6','8') "
                   "and nvl(DYCS00,0) > 0 and nvl(DYCS00,0) <= " PRINT_CLAIMS_LIMIT);

// A desk's report: every row of the specimen, whatever its count (staff may reprint).
inline const QString kStaffReportClaim = QStringLiteral(
    "update JY_YW0000 set DYCS00=nvl(DYCS00,0)+1 where PYRQ00=:PYRQ00 and YBH000=:YBH000");

inline const QString kStaffReportGiveBack =
    QStringLiteral("update JY_YW0000 set DYCS00=nvl(DYCS00,0)-1 "
                   "where PYRQ00=:PYRQ00 and YBH000=:YBH000 and nvl(DYCS00,0) > 0");

// A report that printed: ready becomes printed on every row of the specimen.
inline const QString kReportPrinted = QStringLiteral(
    "update JY_YW0000 set JGZT00='8' where PYRQ00=:PYRQ00 and YBH000=:YBH000 and JGZT00='6'");

// A return receipt (:BRID00 patient, :TXM000 barcode): the specimen's rows below the limit.
inline const QString kReceiptClaim = QStringLiteral(
    "update jy_yw0000 set dycs00=nvl(dycs00,0)+1 where brid00=:BRID00 and TXM000=:TXM000 "
    "and nvl(dycs00,0) < " PRINT_CLAIMS_LIMIT);

inline const QString kReceiptGiveBack = QStringLiteral(
    "update jy_yw0000 set dycs00=nvl(dycs00,0)-1 where brid00=:BRID00 and TXM000=:TXM000 "
    "and nvl(dycs00,0) > 0 and nvl(dycs00,0) <= " PRINT_CLAIMS_LIMIT);

#undef PRINT_CLAIMS_LIMIT

// A report's print count as the station reads it before and after the library's call: the sum
// over the specimen's rows, so any row raised shows.
inline const QString kReportPrintCount = QStringLiteral(
    "select sum(nvl(DYCS00,0)) from JY_YW0000 where PYRQ00=:PYRQ00 and YBH000=:YBH000");

} // namespace print_claims
