/*
 * Writes the print journal as tab-separated lines, reads them back, and finds the claims that
 * nothing has settled. append builds one seven-field line and appends it, returning false when the
 * open, the write, the flush or the final sync fails. read parses each line back into an Entry,
 * dropping any line that does not yield all seven valid fields. openClaims pairs steps by job id
 * alone, so the id newJobId gives a claim must be reused for every later step of that job.
 */
#include "printing/print_journal.h"

#include "printing/whole_file.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// append writes times in this format and read parses them with it. A line whose time no longer
// parses is dropped, so changing it would hide every older line.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// A key of the journal as one field: no tabs or line ends can break the line.
QString field(const QString& text) {
    // Tab, CR and LF become spaces, so "a\tb" is written as "a b" and the line still splits into
    // seven parts. Only the job and the two keys pass through here, because step and kind names
    // are fixed words.
    QString clean = text;
    for (QChar& c : clean) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return clean;
}

// The reverse of stepName and kindName, found by trying each listed value. An enumerator missing
// from the list makes every line that names it fail and be dropped. On no match, *out is left as
// it was.
template <class Enum>
bool parseName(const QString& text, Enum* out, QString (*nameOf)(Enum),
               std::initializer_list<Enum> values) {
    for (Enum value : values) {
        if (nameOf(value) == text) {
            *out = value;
            return true;
        }
    }
    return false;
}

} // namespace

QString PrintJournal::fileName() {
    return QStringLiteral("print-journal.txt");
}

PrintJournal::PrintJournal(QString path) : m_path(std::move(path)) {}

// The counter is shared by every call in the process and is atomic, so two threads calling in the
// same millisecond still get different ids. For example, process 4120 gets "4120-<milliseconds>-1"
// on its first call.
QString PrintJournal::newJobId() {
    static QAtomicInteger<quint32> counter;
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString PrintJournal::stepName(Step step) {
    switch (step) {
    case Step::claimed:
        return QStringLiteral("claimed");
    case Step::printed:
        return QStringLiteral("printed");
    case Step::confirmed:
        return QStringLiteral("confirmed");
    case Step::givenBack:
        return QStringLiteral("given-back");
    }
    return QString();
}

QString PrintJournal::kindName(Kind kind) {
    switch (kind) {
    case Kind::report:
        return QStringLiteral("report");
    case Kind::staffReport:
        return QStringLiteral("staff-report");
    case Kind::receipt:
        return QStringLiteral("receipt");
    }
    return QString();
}

bool PrintJournal::append(const QString& job, Step step, Kind kind, const QString& first,
                          const QString& second) const {
    // The order of these fields must match the indices read uses (0 time through 6 second key).
    // The process id is always the writer's own, even on a given-back line for another process's
    // job, since settling goes by job id.
    const QStringList fields{QDateTime::currentDateTime().toString(kTimeFormat),
                             QString::number(QCoreApplication::applicationPid()),
                             field(job),
                             stepName(step),
                             kindName(kind),
                             field(first),
                             field(second)};
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    // Append mode: lines of several writers never overwrite each other, and a line this short
    // goes to the file in one write.
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A short write or a failed flush returns false without attempting the sync.
    const bool written = file.write(line) == line.size() && file.flush();
    return written && SyncFileToDisk(file);
}

QList<PrintJournal::Entry> PrintJournal::read() const {
    QList<Entry> entries;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // trimmed removes the line end that append adds.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A line that does not split into exactly seven parts is skipped, for example a torn last
        // line.
        if (parts.size() != 7)
            continue;
        Entry entry;
        entry.at = QDateTime::fromString(parts.at(0), kTimeFormat);
        bool pidOk = false;
        entry.processId = parts.at(1).toLongLong(&pidOk);
        entry.job = parts.at(2);
        // Any one bad field, whether time, process id, empty job, or unknown step or kind, drops
        // the whole line rather than keeping a partial entry.
        if (!entry.at.isValid() || !pidOk || entry.job.isEmpty() ||
            !parseName(parts.at(3), &entry.step, &PrintJournal::stepName,
                       {Step::claimed, Step::printed, Step::confirmed, Step::givenBack}) ||
            !parseName(parts.at(4), &entry.kind, &PrintJournal::kindName,
                       {Kind::report, Kind::staffReport, Kind::receipt}))
            continue;
        entry.first = parts.at(5);
        entry.second = parts.at(6);
        entries.append(entry);
    }
    return entries;
}

// Two passes, so a settling line counts wherever it stands in the file relative to its claim. A
// job with two claim lines and no settling step returns both.
QList<PrintJournal::Entry> PrintJournal::openClaims(const QList<Entry>& entries) {
    QSet<QString> settled;
    for (const Entry& e : entries) {
        if (e.step == Step::printed || e.step == Step::confirmed || e.step == Step::givenBack)
            settled.insert(e.job);
    }
    QList<Entry> claims;
    for (const Entry& e : entries) {
        if (e.step == Step::claimed && !settled.contains(e.job))
            claims.append(e);
    }
    return claims;
}
