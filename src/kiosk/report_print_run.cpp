#include "kiosk/report_print_run.h"

#include "core/station.h"
#include "core/station_health.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "printing/print_claims.h"
#include "printing/report_library.h"

#include <QSet>

namespace {

struct ReportKey {
    QString runDate;
    QString specimenNo;
    QString status;
};

QList<ReportKey> printableReports(Query& reports) {
    QList<ReportKey> keys;
    QSet<QString> seen;
    for (reports.first(); !reports.eof(); reports.next()) {
        if (reports.asText(QStringLiteral("dy0000")) != QLatin1String("Y"))
            continue;
        ReportKey key{reports.asText(QStringLiteral("PYRQ00")),
                      reports.asText(QStringLiteral("YBH000")),
                      reports.asText(QStringLiteral("JGZT00"))};
        const QString id = key.runDate + QLatin1Char('\t') + key.specimenNo;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        keys.append(key);
    }
    return keys;
}

// The report's print count as a number; -1 when it cannot be read.
qlonglong printCount(TfrmDB& db, const ReportKey& key) {
    const QString value =
        QueryValue(db, print_claims::kReportPrintCount,
                   {{QStringLiteral("PYRQ00"), key.runDate}, {QStringLiteral("YBH000"), key.specimenNo}});
    bool ok = false;
    const qlonglong count = value.isEmpty() ? 0 : value.toLongLong(&ok);
    if (value == QLatin1String("-1") || (!value.isEmpty() && !ok))
        return -1;
    return count;
}

QString countPhrase(int reports, int receipts, const QString& between) {
    QStringList parts;
    if (reports > 0)
        parts.append(QString::number(reports) + between + QStringLiteral("份报告单"));
    if (receipts > 0)
        parts.append(QString::number(receipts) + between + QStringLiteral("份回执单"));
    return parts.join(QStringLiteral("、"));
}

} // namespace

int CountPrintableReports(Query& reports) {
    return int(printableReports(reports).size());
}

ReportPrintRun PrintReportRows(Station& station, TfrmDB& db, Query& reports, quintptr window) {
    ReportPrintRun run;
    ReportLibrary* library = station.reportLibrary.get();
    if (!library)
        return run;
    const QString staffNo = QString::number(station.CurrentStaffNo);
    for (const ReportKey& key : printableReports(reports)) {
        if (station.stopRequested) {
            run.stopped = true;
            break;
        }
        ++run.reports;
        const qlonglong before = printCount(db, key);
        // The library's answer is its own matter: the count tells whether the report came out.
        try {
            library->PrintResult(window, db.DBHis, key.runDate, key.specimenNo, key.specimenNo,
                                 staffNo, QStringLiteral("M"), key.status, 1);
        } catch (const std::exception&) {
        }
        const qlonglong after = before < 0 ? -1 : printCount(db, key);
        if (before >= 0 && after > before) {
            ++run.printed;
            station.health->countPrint();
        } else {
            ++run.failed;
            station.health->countFailure();
        }
    }
    return run;
}

QString PrintFailureText(int reports, int receipts) {
    return QStringLiteral("有") + countPhrase(reports, receipts, QString()) +
           QStringLiteral("未能打印，\r\n请到检验科窗口领取！");
}

QString PrintFailureSentence(int reports, int receipts) {
    QString phrase = countPhrase(reports, receipts, QString());
    QString spaced;
    for (const QChar c : phrase) {
        spaced += c;
        spaced += QLatin1Char(' ');
    }
    return QStringLiteral("有 ") + spaced +
           QStringLiteral("未 能 打 印     请  到  检  验  科  窗  口  领  取  ");
}
