#pragma once

#include "printing/print_journal.h"
#include "report_database.h"

#include <QString>

namespace queryresult {

// One report's print claim: made and committed before the report is printed, marked printed
// in the print journal once the job is whole, or given back when it is not.
class ReportClaim {
public:
    enum class Outcome { claimed, refused };

    // limited: a kiosk's print (the hospital's print limit holds); else a desk's print.
    ReportClaim(const ReportDatabase& db, const PrintJournal& journal, QString runDate,
                QString specimenNo, bool limited);

    // Raises the count on the rows still below the limit and commits. refused: no row was
    // below it (another station got there first, or the limit is reached). Raises
    // DatabaseError when the claim cannot be made (nothing is then claimed).
    Outcome make();
    // The job reached the printer or its file whole: noted in the journal, and the report's
    // status "6" becomes "8" (committed; a failure there leaves the count standing).
    void markPrinted();
    // Lowers the count again and commits. Raises DatabaseError when that fails: the journal
    // still shows the claim, and the station gives it back when it next starts.
    void giveBack();

private:
    PrintJournal::Kind kind() const;
    Binds binds() const;

    const ReportDatabase& m_db;
    const PrintJournal& m_journal;
    QString m_runDate;
    QString m_specimenNo;
    bool m_limited;
    QString m_job;
};

} // namespace queryresult
