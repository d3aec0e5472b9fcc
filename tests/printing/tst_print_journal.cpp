// The print journal and what start-up does with it: every step of a print job is one line,
// and a claim left open by a station that ended in the middle of a print is given back.
#include "printing/print_journal.h"
#include "printing/print_reconcile.h"
#include "printing_fixture.h"
#include "support/test_station.h"

#include <QProcess>
#include <QtTest>

namespace {

// The id of a process that has ended.
qint64 endedProcessId() {
    // Runs the `true` command and waits for it to end, so any id it gives belongs to a process no
    // longer running; 999999 is used when processId() gives no positive id.
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

// Each test gets a fresh fixture database, station and data module from init(), so journal lines
// and count changes never carry over from one test to the next.
class TestPrintJournal : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HospitalDatabase> m_fx;
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<TfrmDB> m_db;

    QString journalPath() const { return m_fx->dir.filePath(PrintJournal::fileName()); }
    // A line as another process wrote it.
    void writeLine(qint64 pid, const QString& job, const QString& step, const QString& kind,
                   const QString& first, const QString& second) {
        // Appends a raw line in the journal's tab-separated layout of seven fields: time, process
        // id, job, step, kind, first, second. The first arg() fills %1 with the pid, then the
        // five-argument arg() fills %2 to %6 in order.
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write(QStringLiteral("2026-12-11T09:00:00.000\t%1\t%2\t%3\t%4\t%5\t%6\n")
                       .arg(pid)
                       .arg(job, step, kind, first, second)
                       .toUtf8());
    }
    QString counts(const QString& sql) const { return m_fx->read(sql); }

private slots:
    void init() {
        m_fx = std::make_unique<HospitalDatabase>();
        // create() answers with an empty string when the database was built; any other text is its
        // error and fails the test here.
        QCOMPARE(m_fx->create(), QString());
        fillHospital(*m_fx);
        m_fx->write("insert into XT_XTCS00 (NAME00, VALUE0) values ('JY_BGDZDDYCS', '3')");
        m_station = std::make_unique<TestStation>();
        // The station's program folder is the fixture folder, so the journal that writeLine()
        // fills is the one ReconcilePrintJournal works on.
        m_station->programFolder = m_fx->dir.path();
        m_db = m_fx->dataModule(*m_station);
    }
    void cleanup() {
        // Released in reverse order of creation, because the data module was made from the fixture
        // and the station.
        m_db.reset();
        m_station.reset();
        m_fx.reset();
    }

    void linesRoundTripAndBadLinesArePassedOver() {
        const PrintJournal journal(journalPath());
        const QString job = PrintJournal::newJobId();
        QVERIFY(job != PrintJournal::newJobId());
        QVERIFY(journal.append(job, PrintJournal::Step::claimed, PrintJournal::Kind::receipt,
                               QStringLiteral("9002"), QStringLiteral("1000\t0009\n01")));
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::Append));
        // Three lines that read() has to pass over: one with no tabs, one with seven fields but x
        // where the time goes, and an empty one. The good lines on either side still count, giving
        // two entries.
        file.write("half a line\nx\t1\tj\tclaimed\treport\ta\tb\n\n");
        file.close();
        QVERIFY(journal.append(job, PrintJournal::Step::printed, PrintJournal::Kind::receipt,
                               QStringLiteral("9002"), QStringLiteral("b")));

        const QList<PrintJournal::Entry> entries = journal.read();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].job, job);
        QCOMPARE(entries[0].processId, QCoreApplication::applicationPid());
        QCOMPARE(entries[0].kind, PrintJournal::Kind::receipt);
        // The tab and newline in the stored value are written as spaces, so the entry keeps its
        // seven fields.
        QCOMPARE(entries[0].second, QStringLiteral("1000 0009 01")); // no line broken
        QCOMPARE(entries[1].step, PrintJournal::Step::printed);
        const auto nobodyRunning = [](qint64) { return false; };
        // The job was claimed and then printed, so it is settled even under a check that reports
        // every process as ended.
        QVERIFY(PrintJournal::unsettledClaims(entries, nobodyRunning).isEmpty());
    }

    void startUpGivesBackOpenClaimsOfEndedStations() {
        const qint64 ended = endedProcessId();
        // Any id other than this test's own, 1 unless the test itself runs as 1. Its receipt is
        // expected to keep its count, so reconcile has to take this process as still running.
        const qint64 running = QCoreApplication::applicationPid() == 1 ? 2 : 1;
        // The ordinary report (rows at 1 and none) was claimed by an ended station: 2 and 1.
        m_fx->write("update JY_YW0000 set DYCS00=nvl(DYCS00,0)+1 where YBH000=:P1",
                    {kOrdinarySpecimen});
        writeLine(ended, QStringLiteral("a"), QStringLiteral("claimed"), QStringLiteral("report"),
                  kRunDate, kOrdinarySpecimen);
        // The culture report was claimed and printed: it stays counted.
        m_fx->write("update JY_YW0000 set DYCS00=1, JGZT00='8' where YBH000=:P1",
                    {kCultureSpecimen});
        writeLine(ended, QStringLiteral("b"), QStringLiteral("claimed"), QStringLiteral("report"),
                  kRunDate, kCultureSpecimen);
        writeLine(ended, QStringLiteral("b"), QStringLiteral("printed"), QStringLiteral("report"),
                  kRunDate, kCultureSpecimen);
        // A receipt claimed by an ended station, and one by a station still running.
        m_fx->write("update JY_YW0000 set DYCS00=2 where TXM000='100000000901'");
        writeLine(ended, QStringLiteral("c"), QStringLiteral("claimed"), QStringLiteral("receipt"),
                  QStringLiteral("9002"), QStringLiteral("100000000901"));
        writeLine(running, QStringLiteral("d"), QStringLiteral("claimed"),
                  QStringLiteral("receipt"), QStringLiteral("9002"),
                  QStringLiteral("100000000902"));
        // Read before reconcile, so the check after it can show that the running station's claim
        // was left alone.
        const QString receipt902 =
            counts("select DYCS00 from JY_YW0000 where TXM000='100000000902'");

        // Two claims are given back: job a (ended, report) and job c (ended, receipt). Job b has a
        // printed step, and job d belongs to a running process.
        QCOMPARE(ReconcilePrintJournal(*m_station, m_db->DBHis), 2);
        // From 2 and 1 back to 1 and 0: the row that began with no count ends at 0, not null.
        QCOMPARE(counts("select group_concat(coalesce(DYCS00,'null') || '/' || JGZT00, ' ') "
                        "from (select * from JY_YW0000 where YBH000='0107' order by YWID00)"),
                 QStringLiteral("1/6 0/6"));
        QCOMPARE(counts("select DYCS00 || '/' || JGZT00 from JY_YW0000 where YBH000='0208'"),
                 QStringLiteral("1/8"));
        QCOMPARE(counts("select DYCS00 from JY_YW0000 where TXM000='100000000901'"),
                 QStringLiteral("1"));
        QCOMPARE(counts("select DYCS00 from JY_YW0000 where TXM000='100000000902'"), receipt902);
        QVERIFY(!m_db->DBHis.inTransaction());

        // Settled once: a second start gives nothing back again.
        const QList<PrintJournal::Entry> entries = PrintJournal(journalPath()).read();
        // Each claim given back gets a givenBack line, and that line is what settles it for the
        // next start.
        QCOMPARE(entries.last().step, PrintJournal::Step::givenBack);
        QCOMPARE(ReconcilePrintJournal(*m_station, m_db->DBHis), 0);
        QCOMPARE(counts("select DYCS00 from JY_YW0000 where TXM000='100000000901'"),
                 QStringLiteral("1"));
    }

    void claimThatCannotBeGivenBackWaitsForTheNextStart() {
        writeLine(endedProcessId(), QStringLiteral("a"), QStringLiteral("claimed"),
                  QStringLiteral("report"), kRunDate, kOrdinarySpecimen);
        m_fx->write("update JY_YW0000 set DYCS00=2 where YWID00=1");
        // The database is gone: nothing given back, nothing noted, no error raised.
        m_db->DBHis.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:gone/x.db"));
        m_db->DBHis.close();
        QCOMPARE(ReconcilePrintJournal(*m_station, m_db->DBHis), 0);
        // Still only the claim line: no givenBack was written, so the claim stays open.
        QCOMPARE(PrintJournal(journalPath()).read().size(), 1);
        // Back: the next start settles it.
        m_db = m_fx->dataModule(*m_station);
        QCOMPARE(ReconcilePrintJournal(*m_station, m_db->DBHis), 1);
        QCOMPARE(counts("select DYCS00 from JY_YW0000 where YWID00=1"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestPrintJournal)
#include "tst_print_journal.moc"
