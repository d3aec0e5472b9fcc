// Kiosks left alone as a hospital runs them: several real lis-station processes on one demo
// database, the same card on every reader at once while another program holds the database,
// a patient going from kiosk to kiosk, a station killed or stopped in the middle of printing,
// and a full disk under the PDF folder. Whatever happens, no report or receipt is counted more
// often than the hospital's limit, and every count stands for a whole PDF that came out.

#include "kiosk_fleet.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sqlite3.h>
#include <vector>

using namespace fleet;

namespace {

// Pauses at a twentieth: a visit of three reports takes a second or two, not half a minute.
constexpr int kPausePercent = 5;
// A start on a busy machine, and one visit (polling, lookups, printing, pauses).
constexpr int kStartMs = 60000;
constexpr int kVisitMs = 60000;

// Another program writing to the database: it holds the write lock until released.
class HeldDatabase {
public:
    explicit HeldDatabase(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabase() { release(); }
    bool held() const { return m_held; }
    void release() {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

QString faultText(const QStringList& faults) {
    return faults.join(QLatin1Char('\n'));
}

// Five printable reports for the demo patient: three more of his specimens reported today.
void makeFiveReports(const SharedDatabase& db) {
    db.sql("UPDATE JY_YW0000 SET JGZT00 = '6', DYCS00 = 0, CBGRQ0 = (SELECT CBGRQ0 FROM "
           "JY_YW0000 WHERE TXM000 = '100000000101') "
           "WHERE TXM000 IN ('100000000103', '100000000106', '100000000107');");
}

// Waits until the journal has a line of `step` and halts the station there (SIGSTOP), so that
// what the test sends next reaches it in the middle of its printing, not after it: a PDF is
// made in milliseconds.
bool haltAtJournalStep(Kiosk& kiosk, const QString& step, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        const QList<QStringList> lines = kiosk.journal();
        for (const QStringList& fields : lines) {
            if (fields.size() > 3 && fields.at(3) == step) {
                kiosk.halt();
                return true;
            }
        }
        QThread::msleep(1);
    }
    return false;
}

} // namespace

class TestUnattended : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sameCardOnFourKiosksWhileDatabaseHeld();
    void revisitAfterAnotherKioskPrintsNothingPastLimit();
    void killedWhilePrintingThenRestarted_data();
    void killedWhilePrintingThenRestarted();
    void deadProcessClaimGivenBackAtStart();
    void stopSignalWhilePrintingFiveReports();
    void fullDiskUnderPdfFolder();

private:
    std::unique_ptr<Kiosk> kiosk(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SharedDatabase> m_db;
};

void TestUnattended::init() {
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Kiosks started by root without its file powers still reach their folders.
    QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777));
    m_db = std::make_unique<SharedDatabase>(m_dir->filePath(QStringLiteral("hospital.db")));
}

std::unique_ptr<Kiosk> TestUnattended::kiosk(const QString& name) {
    return std::make_unique<Kiosk>(m_dir->filePath(name), m_db->path(), kPausePercent);
}

// Four kiosks, the same card on all four readers at one moment, and another writer holding the
// database for 2.5 s (less than the stations' 3 s lock wait): each report and the receipt can
// be printed once more, and across the four printed folders each comes out once at most.
void TestUnattended::sameCardOnFourKiosksWhileDatabaseHeld() {
    constexpr int kKiosks = 4;
    m_db->setCounts(1);
    const int limit = m_db->limit();
    QCOMPARE(limit, 2);
    const QHash<QString, int> before = m_db->counts();

    std::vector<std::unique_ptr<Kiosk>> kiosks;
    for (int i = 0; i < kKiosks; ++i) {
        kiosks.push_back(kiosk(QStringLiteral("kiosk%1").arg(i + 1)));
        QVERIFY(kiosks.back()->start());
    }
    QString why;
    for (auto& k : kiosks)
        QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));

    QDateTime since = nextVisitTime(kiosks);
    for (auto& k : kiosks)
        QVERIFY(k->putCard());
    {
        HeldDatabase holder(m_db->path());
        QVERIFY(holder.held());
        QThread::msleep(2500);
    }
    QStringList outcomes;
    for (auto& k : kiosks) {
        const QString outcome = k->waitForPickup(since, kVisitMs, &why);
        QVERIFY2(!outcome.isEmpty(), qPrintable(why));
        outcomes.append(outcome);
        k->removeCard();
    }

    PrintedFiles printed;
    for (auto& k : kiosks) {
        printed.add(readPrintedFolder(k->printedFolder()));
        QCOMPARE(k->openClaims(), QStringList());
    }
    const QStringList faults = countsAgainstPdfs(before, m_db->counts(), printed, limit);
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(faults) + "\n" + outcomes.join(',')));
    // Someone printed: at least today's three reports and the receipt came out, none twice.
    QVERIFY2(printed.total() >= 4, qPrintable(outcomes.join(',')));
    for (auto it = printed.pdfs.cbegin(); it != printed.pdfs.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    for (auto& k : kiosks) {
        k->terminate();
        QVERIFY(k->finished(kStartMs));
        QCOMPARE(k->exitCode(), 0);
    }
}

// Kiosk A, then kiosk B, then A again with the same card and a limit of 2: the third visit
// prints nothing, though A still holds what it looked up on the first.
void TestUnattended::revisitAfterAnotherKioskPrintsNothingPastLimit() {
    const QHash<QString, int> before = m_db->counts();
    const int limit = m_db->limit();
    auto a = kiosk(QStringLiteral("a"));
    auto b = kiosk(QStringLiteral("b"));
    QVERIFY(a->start());
    QVERIFY(b->start());
    QString why;
    QVERIFY2(a->waitUntilIdle(kStartMs, &why), qPrintable(why));
    QVERIFY2(b->waitUntilIdle(kStartMs, &why), qPrintable(why));

    QCOMPARE(a->visit(kVisitMs, &why), QStringLiteral("printed"));
    QCOMPARE(b->visit(kVisitMs, &why), QStringLiteral("printed"));
    const int afterTwo = readPrintedFolder(a->printedFolder()).total() +
                         readPrintedFolder(b->printedFolder()).total();
    const QString third = a->visit(kVisitMs, &why);
    QVERIFY2(!third.isEmpty(), qPrintable(why));
    QVERIFY2(third != QLatin1String("printed"), qPrintable(third));

    PrintedFiles printed = readPrintedFolder(a->printedFolder());
    printed.add(readPrintedFolder(b->printedFolder()));
    QCOMPARE(printed.total(), afterTwo);
    const QStringList faults = countsAgainstPdfs(before, m_db->counts(), printed, limit);
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(faults)));
    // The receipt twice, the reports up to the limit (one of them was printed once before).
    QVERIFY2(printed.pdfs.value(QStringLiteral("receipt:") + kReceiptBarcode) == limit,
             qPrintable(QStringList(printed.pdfs.keys()).join(',')));
}

void TestUnattended::killedWhilePrintingThenRestarted_data() {
    QTest::addColumn<QString>("killAt");
    QTest::newRow("first claim") << "claimed";
    QTest::newRow("first printed") << "printed";
}

// SIGKILL in the middle of printing five reports, then the station started again on the same
// site: the claims the dead process left open are given back, and every count stands for a PDF.
void TestUnattended::killedWhilePrintingThenRestarted() {
    QFETCH(QString, killAt);
    makeFiveReports(*m_db);
    const QHash<QString, int> before = m_db->counts();
    auto k = kiosk(QStringLiteral("k"));
    QVERIFY(k->start());
    QString why;
    QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));
    QVERIFY(k->putCard());
    QVERIFY2(haltAtJournalStep(*k, killAt, kVisitMs), qPrintable(k->log()));
    k->killHard();
    k->removeCard();
    QVERIFY(!k->running());

    QVERIFY(k->start());
    QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));
    QCOMPARE(k->openClaims(), QStringList());
    const PrintedFiles printed = readPrintedFolder(k->printedFolder());
    const QStringList faults = countsAgainstPdfs(before, m_db->counts(), printed, m_db->limit());
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(faults)));
    int givenBack = 0;
    for (const QStringList& fields : k->journal())
        givenBack += fields.value(3) == QLatin1String("given-back");
    qInfo("%d PDFs before the kill, %d claims given back at the restart", printed.total(),
          givenBack);
    k->terminate();
    QVERIFY(k->finished(kStartMs));
}

// The same without timing: a journal line of a claim by a process that is gone, the count raised
// as that claim raised it, and no PDF. The start gives it back and journals it.
void TestUnattended::deadProcessClaimGivenBackAtStart() {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForFinished(10000));
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(deadPid)));

    SqliteDb direct(m_db->path());
    const QString runDate =
        direct.scalar("SELECT PYRQ00 FROM JY_YW0000 WHERE TXM000 = '100000000101'");
    const QString specimen =
        direct.scalar("SELECT YBH000 FROM JY_YW0000 WHERE TXM000 = '100000000101'");
    // What a claim leaves before its report prints: the count raised, the status still "6".
    m_db->sql("UPDATE JY_YW0000 SET DYCS00 = 1 WHERE TXM000 = '100000000101';");

    auto k = kiosk(QStringLiteral("k"));
    const QString job = QStringLiteral("%1-1-1").arg(deadPid);
    QVERIFY(writeWhole(k->journalPath(), QStringLiteral("%1\t%2\t%3\tclaimed\treport\t%4\t%5\n")
                                             .arg(QDateTime::currentDateTime().toString(
                                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                                                  QString::number(deadPid), job, runDate, specimen)
                                             .toUtf8()));
    QVERIFY(k->start());
    QString why;
    QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));

    QCOMPARE(direct.scalar("SELECT DYCS00 || JGZT00 FROM JY_YW0000 WHERE TXM000 = '100000000101'"),
             QStringLiteral("06"));
    const QList<QStringList> lines = k->journal();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last().at(2), job);
    QCOMPARE(lines.last().at(3), QStringLiteral("given-back"));
    QCOMPARE(k->openClaims(), QStringList());
    k->terminate();
    QVERIFY(k->finished(kStartMs));
}

// SIGTERM while five reports print: the station ends the job in hand and exits 0 soon, and
// leaves no empty or temporary file, no open claim and no count without its PDF.
void TestUnattended::stopSignalWhilePrintingFiveReports() {
    makeFiveReports(*m_db);
    const QHash<QString, int> before = m_db->counts();
    auto k = kiosk(QStringLiteral("k"));
    QVERIFY(k->start());
    QString why;
    QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));
    QVERIFY(k->putCard());
    QVERIFY2(haltAtJournalStep(*k, QStringLiteral("printed"), kVisitMs), qPrintable(k->log()));
    const int printedWhenStopped = readPrintedFolder(k->printedFolder()).total();
    QElapsedTimer clock;
    clock.start();
    k->terminate();
    k->resume();
    QVERIFY2(k->finished(15000), "the station did not end on SIGTERM");
    QVERIFY(k->exitedNormally());
    QCOMPARE(k->exitCode(), 0);
    qInfo("ended %lld ms after SIGTERM", clock.elapsed());

    const PrintedFiles printed = readPrintedFolder(k->printedFolder());
    QVERIFY(printed.total() >= 1);
    qInfo("%d PDFs when stopped, %d at the end", printedWhenStopped, printed.total());
    // The job in hand was finished or abandoned, the rest not begun: the five reports and the
    // receipt did not all come out.
    QVERIFY2(printed.total() < 6, qPrintable(QString::number(printed.total())));
    QCOMPARE(k->openClaims(), QStringList());
    const QStringList faults = countsAgainstPdfs(before, m_db->counts(), printed, m_db->limit());
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(faults)));
}

// A small tmpfs on the PDF folder, in a mount namespace of the station's own (nothing changes
// for the rest of the machine): the reports that do not fit are not counted, and the station
// says the print failed.
void TestUnattended::fullDiskUnderPdfFolder() {
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\""), m_dir->path()});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("no private mount namespace here (unshare -m or mount refused)");
    }
    makeFiveReports(*m_db);
    const QHash<QString, int> before = m_db->counts();
    auto k = kiosk(QStringLiteral("k"));
    // Room for about one report: the others run out of space part way.
    QVERIFY(k->start(
        {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
         QStringLiteral("-c"),
         QStringLiteral("mount -t tmpfs -o size=48k,mode=1777 tmpfs \"$0\" && exec \"$@\""),
         k->printedFolder()}));
    QString why;
    QVERIFY2(k->waitUntilIdle(kStartMs, &why), qPrintable(why));
    // The station's own view of its printed folder, through its mount namespace.
    const QString printedFolder =
        QStringLiteral("/proc/%1/root%2").arg(k->pid()).arg(k->printedFolder());
    QVERIFY2(QFileInfo(printedFolder).isDir(), qPrintable(printedFolder));

    const QString outcome = k->visit(kVisitMs, &why);
    QVERIFY2(!outcome.isEmpty(), qPrintable(why));
    const PrintedFiles printed = readPrintedFolder(printedFolder);
    qInfo("%d whole PDFs fitted", printed.total());
    QCOMPARE(outcome, QStringLiteral("print failed"));
    QVERIFY(k->health().value(QStringLiteral("failures")).toInt() >= 1);
    QCOMPARE(k->openClaims(), QStringList());
    const QStringList faults = countsAgainstPdfs(before, m_db->counts(), printed, m_db->limit());
    QVERIFY2(faults.isEmpty(), qPrintable(faultText(faults)));
    // Nothing of it reached the folder outside the station's namespace.
    QCOMPARE(QDir(k->printedFolder()).entryList(QDir::Files), QStringList());
    k->terminate();
    QVERIFY(k->finished(kStartMs));
    QCOMPARE(k->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestUnattended)
#include "tst_unattended.moc"
