#pragma once

// Real kiosk processes on demo sites, for the unattended tests and the soak benchmark: one demo
// hospital database shared by any number of kiosks, each kiosk a site folder of its own (its
// lis-station, stand-in libraries, settings, card reader folder, printed folder and temporary
// folder, so that its single-instance marker meets no other kiosk's). A card is put on a
// kiosk's reader by writing its card file; a finished visit is seen in its health file.
//
// Only QtCore, the demo database and SQLite are used, no QtTest: failures are returned as false
// with a text, so that the benchmark can use the same code.
//
// Users link station_demo and SQLite, and define STATION_SOURCE_DIR, LIS_STATION_PATH,
// ICK_DLL_PATH and QUERYRESULT_PATH.

#include "core/station_keys.h"
#include "demo_database.h"
#include "platform/gbk.h"
#include "sqlite_db.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <memory>
#include <sqlite3.h>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace fleet {

// 张伟's IC card of the demo hospital and his patient id: three printable reports today (one
// printed once already), two of earlier days within the kiosk's seven days, and a returned
// specimen whose receipt prints.
inline const QString kCardNumber = QStringLiteral("110000100000001");
inline const QString kCardInner = QStringLiteral("810000100000001");
inline const QString kPatient = QStringLiteral("20000001");
inline const QString kReceiptBarcode = QStringLiteral("100000000105");
inline bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The same cleaning of a file name part the report library applies to the run date and the
// specimen number in a report's PDF name.
inline QString safeFilePart(QString text) {
    text = text.left(40);
    for (QChar& c : text) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return text;
}

// What a printed folder holds, by what was printed: "report:<run date>-<specimen>" and
// "receipt:<barcode>" with the number of whole PDF files of each, and every file that is not a
// whole PDF (empty, cut off, a temporary name).
struct PrintedFiles {
    QHash<QString, int> pdfs;
    QStringList broken;

    void add(const PrintedFiles& other) {
        for (auto it = other.pdfs.cbegin(); it != other.pdfs.cend(); ++it)
            pdfs[it.key()] += it.value();
        broken += other.broken;
    }
    int total() const {
        int sum = 0;
        for (int n : pdfs)
            sum += n;
        return sum;
    }
};

inline bool isWholePdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.right(32).contains("%%EOF");
}

inline PrintedFiles readPrintedFolder(const QString& folder) {
    static const QRegularExpression report(QStringLiteral("-report-([^-]+-[^-]+?)(-\\d+)?\\.pdf$"));
    static const QRegularExpression receipt(QStringLiteral("-receipt_(\\w+?)(-\\d+)?\\.pdf$"));
    PrintedFiles result;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QString name = info.fileName();
        if (!name.endsWith(QLatin1String(".pdf")) || !isWholePdf(bytes)) {
            result.broken.append(QStringLiteral("%1 (%2 bytes)").arg(name).arg(bytes.size()));
            continue;
        }
        if (const auto m = report.match(name); m.hasMatch())
            ++result.pdfs[QStringLiteral("report:") + m.captured(1)];
        else if (const auto r = receipt.match(name); r.hasMatch())
            ++result.pdfs[QStringLiteral("receipt:") + r.captured(1)];
        else
            result.broken.append(name + QStringLiteral(" (unknown job)"));
    }
    return result;
}

// The demo hospital's database, shared by the kiosks: built fresh, in WAL mode as a running
// site has it.
class SharedDatabase {
public:
    explicit SharedDatabase(const QString& path) : m_path(path) {
        DemoDatabaseOptions options;
        options.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
        BuildDemoDatabase(path, options);
        sql("PRAGMA journal_mode=WAL;");
    }

    const QString& path() const { return m_path; }

    void sql(const QByteArray& statements) const {
        SqliteDb db(m_path);
        sqlite3_busy_timeout(db.handle(), 10000);
        db.exec(statements);
    }

    // All the patient's reported specimens and his receipt at this print count (a report above
    // 0 at status "8", printed; at 0 at "6", printable).
    void setCounts(int count) const {
        const QByteArray n = QByteArray::number(count);
        sql("UPDATE JY_YW0000 SET DYCS00 = " + n + ", JGZT00 = '" + (count > 0 ? "8" : "6") +
            "' WHERE BRID00 = '20000001' AND JGZT00 IN ('6', '8'); "
            "UPDATE JY_YW0000 SET DYCS00 = " +
            n + " WHERE BRID00 = '20000001' AND TXM000 = '100000000105';");
    }

    // The print counts of all the patient's reports and of his receipt, keyed as PrintedFiles
    // keys them (the highest count over a specimen's rows: a claim raises them all).
    QHash<QString, int> counts() const {
        SqliteDb db(m_path);
        sqlite3_busy_timeout(db.handle(), 10000);
        QHash<QString, int> result;
        SqliteStatement reports(db, "SELECT PYRQ00, YBH000, MAX(IFNULL(DYCS00, 0)) FROM "
                                    "JY_YW0000 WHERE BRID00 = ? AND YBH000 IS NOT NULL "
                                    "GROUP BY PYRQ00, YBH000");
        reports.bind(1, kPatient);
        while (reports.step())
            result.insert(QStringLiteral("report:") + safeFilePart(reports.text(0)) +
                              QLatin1Char('-') + safeFilePart(reports.text(1)),
                          int(reports.integer(2)));
        SqliteStatement receipt(db, "SELECT MAX(IFNULL(DYCS00, 0)) FROM JY_YW0000 "
                                    "WHERE BRID00 = ? AND TXM000 = ?");
        receipt.bind(1, kPatient);
        receipt.bind(2, kReceiptBarcode);
        while (receipt.step())
            result.insert(QStringLiteral("receipt:") + kReceiptBarcode, int(receipt.integer(0)));
        return result;
    }

    int limit() const {
        SqliteDb db(m_path);
        return db.scalar("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'JY_BGDZDDYCS'").toInt();
    }

private:
    QString m_path;
};

// Compares counts with printed files: every count must have risen from `before` by exactly the
// PDFs made of it, and none may be above the limit. Empty when all is well, else what is wrong.
inline QStringList countsAgainstPdfs(const QHash<QString, int>& before,
                                     const QHash<QString, int>& after, const PrintedFiles& printed,
                                     int limit) {
    QStringList faults;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const int made = printed.pdfs.value(it.key());
        if (it.value() > limit)
            faults.append(QStringLiteral("%1 counted %2 times, above the limit %3")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(limit));
        if (it.value() - before.value(it.key()) != made)
            faults.append(QStringLiteral("%1: count %2 -> %3, but %4 PDFs")
                              .arg(it.key())
                              .arg(before.value(it.key()))
                              .arg(it.value())
                              .arg(made));
    }
    for (auto it = printed.pdfs.cbegin(); it != printed.pdfs.cend(); ++it) {
        if (!after.contains(it.key()))
            faults.append(QStringLiteral("%1 printed, but not the patient's").arg(it.key()));
    }
    for (const QString& file : printed.broken)
        faults.append(QStringLiteral("not a whole PDF: %1").arg(file));
    return faults;
}

// One kiosk: its site folder and, while it runs, its lis-station process.
class Kiosk {
public:
    Kiosk(const QString& folder, const QString& databasePath, int pausePercent) : m_folder(folder) {
        QDir dir(folder);
        for (const char* sub : {"cards", "printed", "tmp"})
            dir.mkpath(QLatin1String(sub));
        copyExecutable(QStringLiteral(LIS_STATION_PATH), QStringLiteral("lis-station"));
        copyExecutable(QStringLiteral(ICK_DLL_PATH), QStringLiteral("ICK_DLL.so"));
        copyExecutable(QStringLiteral(QUERYRESULT_PATH), QStringLiteral("QueryResult.so"));
        QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"), file("Keys.INI"));
        // The return receipt's layout: without it no receipt prints.
        QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3"),
                    file("JY_BBTHHZD.fr3"));
        QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/site/ICK_DLL/ICK_DLL.ini"),
                    file("ICK_DLL.ini"));
        writeWhole(file("Login.INI"),
                   ToGbk(QStringLiteral("[MAIN]\r\nSERVERNAME=sqlite:%1\r\nUSERNAME=kx_Hospital\r\n"
                                        "[ICK]\r\nCOM=1\r\nICKJ=MW-RD-SD\r\nBRKL=ALL\r\n"
                                        "YGKL=SLE4442\r\nCOMIN=0\r\nCWXSFS=1\r\n"
                                        "[PRINT]\r\nPDFDIR=printed\r\n"
                                        "[TEST]\r\nPAUSEPERCENT=%2\r\n")
                             .arg(databasePath)
                             .arg(pausePercent)));
        // Polling the reader, no pause between messages, receipts printed, boxes gone in 1 s.
        writeWhole(file("LIS.INI"),
                   ToGbk(QStringLiteral("[ZZQD]\r\nSFRGQD=N\r\nZZQDSFNPFS=N\r\nSFYTMQD=Y\r\n"
                                        "SFQYNJP=N\r\nSFZDDK=Y\r\nBLXXSJ=0\r\nBGQJTYX=7\r\n"
                                        "JYXMCJYXTS=7\r\nSFDYTHD=Y\r\nMRDYZT=0\r\n"
                                        "CWKXSSJ=1\r\n")));
    }
    ~Kiosk() { stopNow(); }
    Kiosk(const Kiosk&) = delete;
    Kiosk& operator=(const Kiosk&) = delete;

    QString file(const char* name) const { return QDir(m_folder).filePath(QLatin1String(name)); }
    const QString& folder() const { return m_folder; }
    QString printedFolder() const { return file("printed"); }
    QString journalPath() const { return file("print-journal.txt"); }

    // Starts lis-station in its folder, on its own temporary folder, with its output going to
    // station.log. `wrapper` runs before it (for example unshare and a mount); started by root,
    // it runs without root's power over file permissions, as a kiosk account does.
    bool start(const QStringList& wrapper = {}) {
        QFile::remove(file("health.json"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), file("tmp"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(m_folder);
        m_process.setStandardOutputFile(file("station.log"), QIODevice::Append);
        m_process.setStandardErrorFile(file("station.log"), QIODevice::Append);
        QStringList command = wrapper;
        if (::geteuid() == 0) {
            const QString caps = QStringLiteral("-dac_override,-dac_read_search,-fowner");
            command += {QStringLiteral("setpriv"), QStringLiteral("--inh-caps=") + caps,
                        QStringLiteral("--bounding-set=") + caps, QStringLiteral("--")};
        }
        command.append(file("lis-station"));
        m_process.start(command.first(), command.mid(1));
        return m_process.waitForStarted(10000);
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() {
        m_process.waitForFinished(0);
        return m_process.state() != QProcess::NotRunning;
    }
    void terminate() { ::kill(pid_t(pid()), SIGTERM); }
    // Halts the process where it is (SIGSTOP) and lets it go on (SIGCONT).
    void halt() { ::kill(pid_t(pid()), SIGSTOP); }
    void resume() { ::kill(pid_t(pid()), SIGCONT); }
    void killHard() {
        ::kill(pid_t(pid()), SIGKILL);
        m_process.waitForFinished(10000);
    }
    bool finished(int ms) { return m_process.waitForFinished(ms); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    void stopNow() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString log() const {
        QFile f(file("station.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    }

    QJsonObject health() const {
        QFile f(file("health.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QString state() const { return health().value(QStringLiteral("state")).toString(); }
    QDateTime lastPickupAt() const {
        return QDateTime::fromString(health().value(QStringLiteral("lastPickupAt")).toString(),
                                     Qt::ISODate);
    }
    QString lastPickupOutcome() const {
        return health().value(QStringLiteral("lastPickupOutcome")).toString();
    }

    // Ready for cards: the health file, written as the station starts, was written again (the
    // keep-alive probed the database from the event loop) with the kiosk waiting.
    bool waitUntilIdle(int ms, QString* why) {
        QDeadlineTimer deadline(ms);
        QString first;
        while (!deadline.hasExpired()) {
            if (!running()) {
                *why = QStringLiteral("the station ended: ") + log();
                return false;
            }
            const QJsonObject h = health();
            const QString written = h.value(QStringLiteral("writtenAt")).toString();
            if (first.isEmpty())
                first = written;
            else if (written != first && h.value(QStringLiteral("state")) == "waiting")
                return true;
            QThread::msleep(100);
        }
        *why = QStringLiteral("not idle in time: ") + log();
        return false;
    }

    // The reader's card file, replaced whole so that the library never reads half of it.
    bool putCard(const QString& number = kCardNumber, const QString& inner = kCardInner) {
        return writeWhole(
            file("cards") + QStringLiteral("/COM1.txt"),
            ToGbk(QStringLiteral("KIND=SLE4442\r\nNUMBER=%1\r\nINNER=%2\r\n").arg(number, inner)));
    }
    void removeCard() { QFile::remove(file("cards") + QStringLiteral("/COM1.txt")); }

    // The health file keeps the last pickup to the second: a visit starts in a later second
    // than the last pickup so that its own pickup is told apart. Returns the visit's start.
    QDateTime nextVisitTime() const { return secondAfter(lastPickupAt()); }

    // The start of the first whole second after `last` (now, when that is later), waited for.
    static QDateTime secondAfter(const QDateTime& last) {
        QDateTime now = QDateTime::currentDateTime();
        while (last.isValid() && now.toSecsSinceEpoch() <= last.toSecsSinceEpoch()) {
            QThread::msleep(50);
            now = QDateTime::currentDateTime();
        }
        return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());
    }

    // Waits until a pickup at or after `since` is in the health file; its outcome, or an empty
    // text with `why` set when the deadline passed or the station ended.
    QString waitForPickup(const QDateTime& since, int ms, QString* why) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            const QDateTime at = lastPickupAt();
            if (at.isValid() && at >= since)
                return lastPickupOutcome();
            if (!running()) {
                *why = QStringLiteral("the station ended: ") + log();
                return {};
            }
            QThread::msleep(50);
        }
        *why = QStringLiteral("no pickup in time (state %1): %2").arg(state(), log());
        return {};
    }

    // One whole visit: a card put on the reader, the pickup waited for, the card taken away.
    QString visit(int ms, QString* why) {
        const QDateTime since = nextVisitTime();
        putCard();
        const QString outcome = waitForPickup(since, ms, why);
        removeCard();
        return outcome;
    }

    // Journal lines, as their tab-separated fields.
    QList<QStringList> journal() const {
        QList<QStringList> lines;
        QFile f(journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(QString::fromUtf8(line).trimmed().split(QLatin1Char('\t')));
        }
        return lines;
    }

    // Jobs claimed in the journal with neither a printed nor a given-back line.
    QStringList openClaims() const {
        QHash<QString, QStringList> steps;
        QStringList order;
        for (const QStringList& fields : journal()) {
            if (fields.size() < 4)
                continue;
            if (!steps.contains(fields.at(2)))
                order.append(fields.at(2));
            steps[fields.at(2)].append(fields.at(3));
        }
        QStringList open;
        for (const QString& job : order) {
            const QStringList& s = steps.value(job);
            if (s.contains(QLatin1String("claimed")) && !s.contains(QLatin1String("printed")) &&
                !s.contains(QLatin1String("given-back")))
                open.append(job);
        }
        return open;
    }

private:
    void copyExecutable(const QString& from, const QString& name) {
        const QString to = QDir(m_folder).filePath(name);
        QFile::copy(from, to);
        QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ExeGroup |
                                      QFile::ExeOther);
    }

    QString m_folder;
    QProcess m_process;
};

// A moment after the last pickup of every kiosk, so that each kiosk's next pickup is its own.
inline QDateTime nextVisitTime(const std::vector<std::unique_ptr<Kiosk>>& kiosks) {
    QDateTime last;
    for (const auto& k : kiosks) {
        const QDateTime at = k->lastPickupAt();
        if (at.isValid() && (!last.isValid() || at > last))
            last = at;
    }
    return Kiosk::secondAfter(last);
}

} // namespace fleet
