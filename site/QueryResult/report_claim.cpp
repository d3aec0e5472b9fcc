#include "report_claim.h"

#include "printing/print_claims.h"

namespace queryresult {

namespace {

// Runs the statements and commits; on failure rolls back what is open and raises.
int commitUpdate(const ReportDatabase& db, const QString& sql, const Binds& binds) {
    try {
        const int changed = db.executeCounted(sql, binds);
        db.execute(QStringLiteral("commit"), {});
        return changed;
    } catch (const DatabaseError&) {
        try {
            db.execute(QStringLiteral("rollback"), {});
        } catch (const DatabaseError&) {
            // The connection is gone; nothing was committed either way.
        }
        throw;
    }
}

} // namespace

ReportClaim::ReportClaim(const ReportDatabase& db, const PrintJournal& journal, QString runDate,
                         QString specimenNo, bool limited)
    : m_db(db), m_journal(journal), m_runDate(std::move(runDate)),
      m_specimenNo(std::move(specimenNo)), m_limited(limited) {}

PrintJournal::Kind ReportClaim::kind() const {
    return m_limited ? PrintJournal::Kind::report : PrintJournal::Kind::staffReport;
}

Binds ReportClaim::binds() const {
    return {{QStringLiteral("PYRQ00"), m_runDate}, {QStringLiteral("YBH000"), m_specimenNo}};
}

ReportClaim::Outcome ReportClaim::make() {
    using namespace print_claims;
    const int changed = commitUpdate(m_db, m_limited ? kReportClaim : kStaffReportClaim, binds());
    // A connection that cannot count rows leaves the claim as made, as printing always was.
    if (changed == 0)
        return Outcome::refused;
    m_job = PrintJournal::newJobId();
    m_journal.append(m_job, PrintJournal::Step::claimed, kind(), m_runDate, m_specimenNo);
    return Outcome::claimed;
}

void ReportClaim::markPrinted() {
    m_journal.append(m_job, PrintJournal::Step::printed, kind(), m_runDate, m_specimenNo);
    // The count stands whatever becomes of the status: a report left at "6" still counts.
    try {
        commitUpdate(m_db, print_claims::kReportPrinted, binds());
    } catch (const DatabaseError&) {
    }
}

void ReportClaim::giveBack() {
    using namespace print_claims;
    commitUpdate(m_db, m_limited ? kReportGiveBack : kStaffReportGiveBack, binds());
    m_journal.append(m_job, PrintJournal::Step::givenBack, kind(), m_runDate, m_specimenNo);
}

} // namespace queryresult
