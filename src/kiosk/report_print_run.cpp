#include "kiosk/report_print_run.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/query.h"
#include "platform/stop_signal.h"
#include "printing/checked_report_print.h"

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

// "2份报告单、1份回执单": what did not print, each kind only when there is one of it.
QString countPhrase(int reports, int receipts) {
    QStringList parts;
    if (reports > 0)
        parts.append(QString::number(reports) + QStringLiteral("份报告单"));
    if (receipts > 0)
        parts.append(QString::number(receipts) + QStringLiteral("份回执单"));
    return parts.join(QStringLiteral("、"));
}

} // namespace

int CountPrintableReports(Query& reports) {
    return int(printableReports(reports).size());
}

ReportPrintRun PrintReportRows(Station& station, TfrmDB& db, Query& reports, quintptr window) {
    ReportPrintRun run;
    if (!station.reportLibrary)
        return run;
    for (const ReportKey& key : printableReports(reports)) {
        // The stop request reaches stopRequested through the event loop, which does not run
        // while the reports print: a signal that arrived meanwhile is asked for directly.
        if (station.stopRequested || StopSignal::arrived()) {
            run.stopped = true;
            break;
        }
        ++run.reports;
        bool printed = false;
        // A report the library or the database refuses does not stop the others: it counts as
        // not printed, and the patient is told. Anything else (memory, a fault of our own) ends
        // the run and reaches the cycle, which shows it.
        try {
            printed =
                PrintReportChecked(station, db, window, key.runDate, key.specimenNo, key.status, 1);
        } catch (const StationError&) {
        }
        ++(printed ? run.printed : run.failed);
    }
    return run;
}

QString PrintFailureText(int reports, int receipts) {
    return QStringLiteral("有") + countPhrase(reports, receipts) +
           QStringLiteral("未能打印，\r\n请到检验科窗口领取！");
}

QString PrintFailureSentence(int reports, int receipts) {
    const QString phrase = countPhrase(reports, receipts);
    QString spaced;
    for (const QChar c : phrase) {
        spaced += c;
        spaced += QLatin1Char(' ');
    }
    return QStringLiteral("有 ") + spaced +
           QStringLiteral("未 能 打 印     请  到  检  验  科  窗  口  领  取  ");
}
