/*
 * Settles the print journal at start-up. It reads every entry, takes the open claims of processes
 * other than this one that are no longer running, and runs the matching give-back update for each.
 * Only after that update succeeds does it append a given-back line, then it may move a large,
 * fully settled journal aside. Database failures are caught, either per claim or around the whole
 * pass, and the count of claims given back is returned.
 */
#include "printing/print_reconcile.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "platform/process_alive.h"
#include "printing/print_claims.h"
#include "printing/print_journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// One mebibyte: the journal is left alone below this size.
constexpr qint64 kJournalRotateBytes = 1024 * 1024;

// Receipt falls out of the switch into the final return, as does any value outside the enum.
const QString& giveBackStatement(PrintJournal::Kind kind) {
    using namespace print_claims;
    switch (kind) {
    case PrintJournal::Kind::report:
        return kReportGiveBack;
    case PrintJournal::Kind::staffReport:
        return kStaffReportGiveBack;
    case PrintJournal::Kind::receipt:
        break;
    }
    return kReceiptGiveBack;
}

// The bind names follow the kind: receipts bind BRID00 and TXM000, and reports bind PYRQ00 and
// YBH000, matching the placeholders in print_claims.
void giveBack(Query& query, const PrintJournal::Entry& claim) {
    const bool receipt = claim.kind == PrintJournal::Kind::receipt;
    ExecCommittedOn(
        query, giveBackStatement(claim.kind),
        {{receipt ? QStringLiteral("BRID00") : QStringLiteral("PYRQ00"), claim.first},
         {receipt ? QStringLiteral("TXM000") : QStringLiteral("YBH000"), claim.second}});
}

// anyoneRunning answers false for every process, so an open claim of any process, even a running
// station, keeps the file from being moved. For example, "print-journal.txt" loses ".txt" and
// becomes "print-journal.old.txt". The old file is removed first because QFile::rename does not
// overwrite an existing file.
void rotateWhenSettled(const PrintJournal& journal) {
    if (QFileInfo(journal.path()).size() < kJournalRotateBytes)
        return;
    const auto anyoneRunning = [](qint64) { return false; };
    if (!PrintJournal::unsettledClaims(journal.read(), anyoneRunning).isEmpty())
        return;
    const QString old = journal.path().chopped(4) + QStringLiteral(".old.txt");
    QFile::remove(old);
    QFile::rename(journal.path(), old);
}

} // namespace

int ReconcilePrintJournal(Station& station, Connection& db) {
    const PrintJournal journal(station.programFile(PrintJournal::fileName()));
    const qint64 self = QCoreApplication::applicationPid();
    // This process has claimed nothing yet: a claim under its id is an earlier process's
    // whose id came round again.
    const auto stillRunning = [self](qint64 pid) { return pid != self && ProcessIsRunning(pid); };
    int givenBack = 0;
    try {
        Query query(db);
        for (const PrintJournal::Entry& claim :
             PrintJournal::unsettledClaims(journal.read(), stillRunning)) {
            // A claim whose update throws is skipped without a given-back line, so the next start
            // finds it open again, and the remaining claims are still tried.
            try {
                giveBack(query, claim);
            } catch (const StationError&) {
                continue; // left for the next start
            }
            journal.append(claim.job, PrintJournal::Step::givenBack, claim.kind, claim.first,
                           claim.second);
            ++givenBack;
        }
        // This runs after the loop, so the given-back lines just appended already count as
        // settling their claims.
        rotateWhenSettled(journal);
    } catch (const StationError&) {
        // The database or the journal could not be read: what is open stays for the next start.
    }
    return givenBack;
}
