#include "printing/return_receipts.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "printing/page_target.h"
#include "printing/print_claims.h"
#include "printing/print_journal.h"
#include "printing/receipt_holder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// What became of one returned specimen's receipt.
enum class ReceiptOutcome {
    Printed,       // claimed, printed whole and counted
    NotPrintable,  // the view has no row for it, or its layout file is no layout: not counted
    NotClaimed,    // no row below the print limit (another station printed it first)
    Failed,        // claimed, but the job did not go through: the claim was given back
    MissingLayout, // no layout file: the receipts stop here
};

// Runs one claim statement of the receipt and commits it; the rows it changed.
int commitClaimUpdate(Query& qry3, const QString& sql, const QString& patient,
                      const QString& barcode) {
    return ExecCommittedOn(
        qry3, sql, {{QStringLiteral("BRID00"), patient}, {QStringLiteral("TXM000"), barcode}});
}

ReceiptOutcome printReceipt(Station& station, Query& qry3, const QString& patient,
                            const QString& barcode, PrintDestination& printer) {
    TFrmJY_TXMDY0 holder(qry3.connection());
    if (!holder.openReceipt(barcode))
        return ReceiptOutcome::NotPrintable;
    const QString layoutFile = QDir(station.programFolder).filePath(kReturnReceiptLayoutFile);
    if (!QFileInfo::exists(layoutFile))
        return ReceiptOutcome::MissingLayout;
    try {
        holder.frxReport.loadFromFile(layoutFile);
    } catch (const StationError&) {
        // A layout file that is no layout prints nothing; the specimen stays uncounted.
        return ReceiptOutcome::NotPrintable;
    }

    // Nothing is claimed for a job that cannot go through at all.
    if (!printer.ready())
        return ReceiptOutcome::Failed;
    // The receipt is claimed (counted and committed) before it is printed, so two stations
    // serving the same patient never both print it, and given back when it did not print.
    using namespace print_claims;
    if (commitClaimUpdate(qry3, kReceiptClaim, patient, barcode) == 0)
        return ReceiptOutcome::NotClaimed;
    const PrintJournal journal(station.programFile(PrintJournal::fileName()));
    const QString job = PrintJournal::newJobId();
    const auto note = [&](PrintJournal::Step step) {
        journal.append(job, step, PrintJournal::Kind::receipt, patient, barcode);
    };
    note(PrintJournal::Step::claimed);

    const LayoutPrintResult result =
        holder.frxReport.print(printer, QStringLiteral("receipt-") + barcode);
    if (result.printed) {
        note(PrintJournal::Step::printed);
        note(PrintJournal::Step::confirmed);
        return ReceiptOutcome::Printed;
    }
    // A give-back that fails leaves the claim in the journal for the next start.
    commitClaimUpdate(qry3, kReceiptGiveBack, patient, barcode);
    note(PrintJournal::Step::givenBack);
    return ReceiptOutcome::Failed;
}

} // namespace

bool PrintReturnReceipts(Station& station, Query& qry2, Query& qry3, PrintDestination& printer,
                         int* failed) {
    bool result = false;
    if (failed)
        *failed = 0;
    try {
        if (qry2.isEmpty())
            return false;
        for (qry2.first(); !qry2.eof(); qry2.next()) {
            const QString barcode = qry2.asText(QStringLiteral("TXM000")).trimmed();
            const QString patient = qry2.asText(QStringLiteral("BRID00"));
            if (barcode.isEmpty())
                continue;
            const ReceiptOutcome outcome = printReceipt(station, qry3, patient, barcode, printer);
            if (outcome == ReceiptOutcome::MissingLayout)
                return false;
            if (outcome == ReceiptOutcome::Failed && failed)
                ++*failed;
            if (outcome == ReceiptOutcome::Printed)
                result = true;
        }
        qry2.close();
        qry2.open();
    } catch (const StationError&) {
        // A database error ends the receipts: the one in hand and those after it did not
        // print (a claim that could not be made printed nothing).
        if (failed) {
            for (; !qry2.eof(); qry2.next()) {
                if (!qry2.asText(QStringLiteral("TXM000")).trimmed().isEmpty())
                    ++*failed;
            }
        }
        return false;
    }
    return result;
}
