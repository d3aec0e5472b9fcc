#pragma once

// The local print journal: one line per step of every print job, appended and flushed to disk
// before the step it records takes effect, so that a station that died in the middle of a job
// can settle its claims when it starts again. The station (receipts) and the report library
// stand-in (reports) write the same file, print-journal.txt in the program folder.
//
// A line holds seven fields separated by tabs:
//
//   time (yyyy-MM-ddTHH:mm:ss.zzz)  process id  job  step  kind  first key  second key
//
//   step  claimed    the print count was raised and committed; the job may now print
//         printed    the whole job reached the printer or its PDF file
//         confirmed  the station saw the job's count stand (the job is settled)
//         given-back the claim was taken back (count lowered, status restored)
//   kind  report        a kiosk's report: run date, specimen number (limited by JY_BGDZDDYCS)
//         staff-report  a desk's report: run date, specimen number (not limited)
//         receipt       a return receipt: patient id, barcode (limited by JY_BGDZDDYCS)
//
// Only QtCore is used here: the report library stand-in builds this file into itself.

#include <QDateTime>
#include <QList>
#include <QString>

class PrintJournal {
public:
    enum class Step { claimed, printed, confirmed, givenBack };
    enum class Kind { report, staffReport, receipt };

    struct Entry {
        QDateTime at;
        qint64 processId = 0;
        QString job;
        Step step = Step::claimed;
        Kind kind = Kind::report;
        QString first;
        QString second;
    };

    // The journal's file name in the program folder.
    static QString fileName();

    explicit PrintJournal(QString path);
    const QString& path() const { return m_path; }

    // A job id unique on this machine: process id, milliseconds and a counter.
    static QString newJobId();

    // Appends one line for this process, flushes and syncs it; false when the file cannot be
    // written (the job goes on: the journal is the safety net, not the count).
    bool append(const QString& job, Step step, Kind kind, const QString& first,
                const QString& second) const;

    // Every well-formed line, in file order; malformed lines are passed over.
    QList<Entry> read() const;

    // Claims with neither a printed nor a given-back mark, of processes for which
    // `stillRunning` says false (a running station settles its own claims).
    template <class StillRunning>
    static QList<Entry> unsettledClaims(const QList<Entry>& entries, StillRunning stillRunning);

    static QString stepName(Step step);
    static QString kindName(Kind kind);

private:
    static QList<Entry> openClaims(const QList<Entry>& entries);

    QString m_path;
};

template <class StillRunning>
QList<PrintJournal::Entry> PrintJournal::unsettledClaims(const QList<Entry>& entries,
                                                         StillRunning stillRunning) {
    QList<Entry> result;
    for (const Entry& claim : openClaims(entries)) {
        if (!stillRunning(claim.processId))
            result.append(claim);
    }
    return result;
}
