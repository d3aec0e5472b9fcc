#pragma once

#include "database/connection.h"
#include "database/query.h"
#include "printing/print_claims.h"
#include "printing/report_library.h"

#include <QList>
#include <QString>

// A report library that puts nothing on paper but records each print in the database as the
// site's library does: it claims the report on the connection it is handed (the print count
// rises on the rows below the hospital's limit, committed), so the station's check of the count
// sees a report that came out. A claim the limit refuses prints nothing. giveBackAll() lowers
// the counts again, so that the same reports can be printed over and over (a benchmark's
// cycles, a test's repeated pickups).
class ClaimingReportLibrary : public ReportLibrary {
public:
    struct Print {
        QString runDate;
        QString specimenNo;
        Connection* connection = nullptr;
    };

    int PrintResult(quintptr, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString&, const QString&, const QString&,
                    const QString&, int) override {
        ++calls;
        if (run(connection, print_claims::kReportClaim, runDate, specimenNo) == 0)
            return 1; // refused: another station printed it, or the limit is reached
        prints.append({runDate, specimenNo, &connection});
        return 0;
    }

    // Gives back every claim made so far and forgets the prints.
    void giveBackAll() {
        for (const Print& p : std::as_const(prints))
            run(*p.connection, print_claims::kReportGiveBack, p.runDate, p.specimenNo);
        prints.clear();
    }

    int calls = 0;       // every call, printed or not
    QList<Print> prints; // the reports whose claim went through, in order

private:
    static int run(Connection& connection, const QString& sql, const QString& runDate,
                   const QString& specimenNo) {
        Query update(connection);
        update.add(sql);
        update.bindValue(QStringLiteral("PYRQ00"), runDate);
        update.bindValue(QStringLiteral("YBH000"), specimenNo);
        update.exec();
        const int changed = update.rowsAffected();
        Query commit(connection);
        commit.add(QStringLiteral("commit"));
        commit.exec();
        return changed;
    }
};
