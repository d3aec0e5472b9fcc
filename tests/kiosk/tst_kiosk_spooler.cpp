// Both kiosks printing through a real print spooler: the test's own CUPS scheduler with a queue
// on the test backend, which finishes, fails, stops, hangs or runs out of paper as its script
// says. Reports go through the stand-in report library, receipts through the station; only what
// the printer finished is counted.
#include "kiosk_fixture.h"

#include "kiosk/tfrm_jy_zzqdnp.h"
#include "platform/gbk.h"
#include "printing/print_spooler.h"
#include "printing/printer_fault.h"
#include "printing/printer_status_watch.h"
#include "support/test_spooler.h"

using namespace kiosk_text;

namespace {

const QString kZhangWeiCard = QStringLiteral("110000100000001");
const QString kQueue = QStringLiteral("kiosk");

// The test backend's script for a card of 张伟: his returned specimen's receipt prints first,
// then his reports one after the other.
QStringList jobs(const QStringList& receipt, const QStringList& reports) {
    return receipt + reports;
}

} // namespace

class TestKioskSpooler : public QObject {
    Q_OBJECT

private:
    TestSpooler m_spooler;
    std::unique_ptr<KioskSite> fx;

    TfrmJY_ZZQD& kiosk() { return *fx->kiosk; }
    void tick() { kiosk().tmrReadICKTimer(); }
    QString info() const { return fx->child<QLabel>("lblInfo")->text(); }
    int finishedJobs() const { return int(m_spooler.finishedJobs(kQueue).size()); }
    RecordingSleeper& sleeper() { return *fx->station.recordedSleeper(); }

    // Reports and receipts go to the spooler's queue; a job may take `jobWaitMs`.
    void printThroughTheSpooler(int jobWaitMs) {
        QVERIFY(writeGbk(KioskSite::libraryFolder().filePath(QStringLiteral("Login.INI")),
                         QStringLiteral("[PRINT]\r\nPRINTER=%1\r\nJOBWAITMS=%2\r\n")
                             .arg(kQueue)
                             .arg(jobWaitMs)));
        fx->station.site.PRINT.PDFDIR.clear();
        fx->station.site.PRINT.PRINTER = kQueue;
        fx->station.site.PRINT.JOBWAITMS = jobWaitMs;
    }

    // Five printable reports of 张伟 today: three more of his specimens reported.
    void makeFiveReports() {
        fx->site.sql("UPDATE JY_YW0000 SET JGZT00 = '6', DYCS00 = 0, CBGRQ0 = (SELECT CBGRQ0 "
                     "FROM JY_YW0000 WHERE TXM000 = '100000000101') "
                     "WHERE TXM000 IN ('100000000103', '100000000106', '100000000107');");
    }

    // What printing 张伟's reports added to their print counts since init() (6 when all five
    // printed: one of them has two item rows).
    int reportCounts() const { return countSum() - m_countsBefore; }
    int countSum() const {
        return fx
            ->value(QStringLiteral("select sum(ifnull(DYCS00,0)) from JY_YW0000 where "
                                   "BRID00='20000001' and TXM000 <> '100000000105'"))
            .toInt();
    }
    // The item rows of the report the library was handed in call `index`: what its print
    // added to the counts.
    int rowsOfCall(int index) const {
        return fx
            ->value(
                QStringLiteral("select count(*) from JY_YW0000 where YBH000='%1' and "
                               "PYRQ00='%2'")
                    .arg(fx->library->calls[index].specimenNo, fx->library->calls[index].runDate))
            .toInt();
    }
    int m_countsBefore = 0;

    // Error rows and error log files that name the printer.
    int errorRows() const {
        return fx
            ->value(QStringLiteral("select count(*) from XT_ERROR0 where E_MSG0 like "
                                   "'%打印机kiosk%'"))
            .toInt();
    }
    int errorLogFiles() const {
        int named = 0;
        const QDir folder(fx->station.currentFolder);
        for (const QString& name : folder.entryList({QStringLiteral("error_*.txt")})) {
            if (FromGbk(readBytes(folder.filePath(name))).contains(QStringLiteral("打印机kiosk")))
                ++named;
        }
        return named;
    }

    // The printer says it is out of paper: a job that ran out is left behind (cancelled at its
    // bound), and the queue reports media-empty until a job prints again.
    void runOutOfPaper() {
        m_spooler.script(kQueue, {QStringLiteral("media-empty")});
        QVERIFY(
            !PrintSpooler(kQueue).print(QStringLiteral("测试页"), "%PDF-1.4\n", 300).completed());
        QCOMPARE(PrintSpooler(kQueue).queueState().blockingReason(), QStringLiteral("缺纸"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_spooler.start(), qPrintable(m_spooler.lastError()));
        QVERIFY2(m_spooler.addTestQueue(kQueue), qPrintable(m_spooler.lastError()));
    }
    void init() {
        // (A paper-out an earlier test left goes too.)
        QVERIFY2(m_spooler.makeReady(kQueue), qPrintable(m_spooler.lastError()));
        fx = std::make_unique<KioskSite>();
        printThroughTheSpooler(5000);
        makeFiveReports();
        m_countsBefore = countSum();
    }
    void cleanup() {
        fx.reset();
        KioskSite::setReportPdfFolder(QStringLiteral("printed"));
    }
    void cleanupTestCase() {
        m_spooler.stop();
        QCOMPARE(m_spooler.processId(), 0);
    }

    // Five reports and the receipt, all finished: all counted, message 9, and the printer's
    // pause of 5 x 5 s is shortened by the time already spent on the jobs.
    void fiveReportsAllFinishedAndCounted() {
        fx->open();
        fx->clearRecords();
        const int before = finishedJobs();
        KioskSite::putIcCard(kZhangWeiCard);
        tick();
        QCOMPARE(fx->library->calls.size(), 5);
        for (const RecordingReportLibrary::Call& call : fx->library->calls)
            QCOMPARE(call.result, 0);
        QCOMPARE(finishedJobs(), before + 6);
        QCOMPARE(reportCounts(), 6);
        QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("13"));
        QVERIFY(fx->messages().contains(printed));
        QVERIFY(KioskSite::printedFiles().isEmpty());
        QCOMPARE(sleeper().waited.size(), 1);
        const int waited = sleeper().waited.first();
        QVERIFY(waited > 0);
        QCOMPARE(fx->pauses.first().ms + waited, 25000);
        QCOMPARE(errorRows(), 0);
    }

    // The printer fails the third report: the first two are counted, the third is cancelled and
    // its claim given back, the rest still print; the patient hears and sees the printer's
    // fault, which is recorded. At the next visit the unprinted report prints.
    void printerFailsTheThirdReport() {
        fx->station.kiosk.SFDYTHD = QStringLiteral("N");
        // Each report may be printed once at a kiosk: what printed is not printable again.
        fx->site.sql("UPDATE XT_XTCS00 SET VALUE0 = '1' WHERE NAME00 = 'JY_BGDZDDYCS';");
        fx->open();
        fx->clearRecords();
        m_spooler.script(kQueue, jobs({}, {"finish", "finish", "fail", "finish", "finish"}));
        KioskSite::putIcCard(kZhangWeiCard);
        tick();
        QCOMPARE(fx->library->calls.size(), 5);
        QCOMPARE(fx->library->calls[2].result, 4);
        const int counted = reportCounts();
        QCOMPARE(counted, 6 - rowsOfCall(2));
        QCOMPARE(fx->pauses.last().text, PrinterFaultText());
        QVERIFY(!fx->messages().contains(printed));
        QVERIFY(FromGbk(readBytes(fx->station.programFile(QStringLiteral("InPutFile.txt"))))
                    .contains(QStringLiteral("打 印 机 故 障")));
        QCOMPARE(errorRows(), 1);
        QCOMPARE(errorLogFiles(), 1);
        QVERIFY(fx->pollingActive());
        QCOMPARE(info(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_spooler.activeJobs(kQueue).isEmpty(), 5000);

        // Next visit: only the report that did not print is printable, and it prints.
        fx->clearRecords();
        KioskSite::removeCard();
        tick();
        KioskSite::putIcCard(kZhangWeiCard);
        kiosk().cycle().LastPatientId.clear();
        tick();
        QCOMPARE(fx->library->calls.size(), 1);
        QCOMPARE(fx->library->calls[0].result, 0);
        QCOMPARE(reportCounts(), 6);
        QVERIFY(fx->messages().contains(printed));
    }

    // A queue that cannot print before the cycle: nothing is sent or counted, the patient is
    // told, and the idle status line names the fault until the printer is ready again.
    void queueThatCannotPrint_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("stopped") << "stopped"
                                 << "打印机已停止";
        QTest::newRow("paper out") << "paper out"
                                   << "缺纸";
    }
    void queueThatCannotPrint() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault == QLatin1String("stopped"))
            QVERIFY(m_spooler.disable(kQueue));
        else
            runOutOfPaper();
        fx->open();
        auto* status = fx->child<QLabel>("lblPrinterStatus");
        auto* watch = kiosk().findChild<PrinterStatusWatch*>(QStringLiteral("printerStatusWatch"));
        QVERIFY(watch);
        QTRY_VERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("打印机未就绪：") + reason);
        fx->clearRecords();
        const int before = finishedJobs();
        const int log = int(m_spooler.backendLog(kQueue).size());
        KioskSite::putIcCard(kZhangWeiCard);
        tick();
        QCOMPARE(fx->library->calls.size(), 0);
        QCOMPARE(int(m_spooler.backendLog(kQueue).size()), log);
        QCOMPARE(finishedJobs(), before);
        QCOMPARE(reportCounts(), 0);
        QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("-3"));
        QCOMPARE(fx->pauses.last().text, PrinterFaultText());
        QCOMPARE(errorRows(), 1);
        QVERIFY(fx->pollingActive());

        // The printer is ready again: the line goes, and the next card prints everything.
        if (fault == QLatin1String("stopped"))
            QVERIFY(m_spooler.enable(kQueue));
        else
            QVERIFY2(m_spooler.makeReady(kQueue), qPrintable(m_spooler.lastError()));
        watch->checkNow();
        QTRY_VERIFY(!status->isVisible());
        fx->clearRecords();
        KioskSite::removeCard();
        tick();
        KioskSite::putIcCard(kZhangWeiCard);
        kiosk().cycle().LastPatientId.clear();
        tick();
        QCOMPARE(fx->library->calls.size(), 5);
        QCOMPARE(reportCounts(), 6);
        QVERIFY(fx->messages().contains(printed));
    }

    // A job that hangs is cancelled at its bound and not counted; so is a receipt the printer
    // does not finish.
    void unfinishedJobsAreCancelledAndNotCounted_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("hung"); // the report that does not finish; -1: none
        QTest::addColumn<QString>("receipt");
        QTest::newRow("report hangs") << jobs({"finish"}, {"finish", "hang"}) << 1 << "13";
        // (The receipt's claim raised its count from none to 1 and gave it back.)
        QTest::newRow("receipt fails") << jobs({"fail"}, {}) << -1 << "03";
        QTest::newRow("receipt hangs") << jobs({"hang"}, {}) << -1 << "03";
    }
    void unfinishedJobsAreCancelledAndNotCounted() {
        QFETCH(QStringList, script);
        QFETCH(int, hung);
        QFETCH(QString, receipt);
        printThroughTheSpooler(800);
        fx->open();
        fx->clearRecords();
        m_spooler.script(kQueue, script);
        KioskSite::putIcCard(kZhangWeiCard);
        QElapsedTimer clock;
        clock.start();
        tick();
        QCOMPARE(fx->library->calls.size(), 5);
        QCOMPARE(reportCounts(), hung < 0 ? 6 : 6 - rowsOfCall(hung));
        QCOMPARE(fx->dycs(QStringLiteral("100000000105")), receipt);
        QCOMPARE(fx->pauses.last().text, PrinterFaultText());
        QTRY_VERIFY_WITH_TIMEOUT(m_spooler.activeJobs(kQueue).isEmpty(), 5000);
        // One bound at most per job that hung.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(fx->pollingActive());
    }

    // The item-status kiosk: the printer's fault in its prompt area, the unprinted report not
    // counted, its pause (4 s a report) shortened by the time spent on the jobs.
    void itemStatusKiosk() {
        fx->station.kiosk.ZZQDSFNPFS = QStringLiteral("Y");
        fx->station.kiosk.SFYTMQD = QStringLiteral("N");
        fx->station.kiosk.SFDYTHD = QStringLiteral("N");
        fx->open<TfrmJY_ZZQDNP>();
        fx->clearRecords();
        m_spooler.script(kQueue, jobs({}, {"finish", "finish", "fail", "finish", "finish"}));
        KioskSite::putIcCard(kZhangWeiCard);
        kiosk().tmrReadICKTimer();
        QCOMPARE(fx->library->calls.size(), 5);
        const int counted = reportCounts();
        QCOMPARE(counted, 6 - rowsOfCall(2));
        QCOMPARE(info(), PrinterFaultText());
        QCOMPARE(errorRows(), 1);
        QCOMPARE(sleeper().waited.size(), 1);
        QCOMPARE(fx->pauses.first().ms + sleeper().waited.first(), 4 * 4000);

        // Stopped before the next insertion: nothing is sent.
        QVERIFY(m_spooler.disable(kQueue));
        fx->clearRecords();
        KioskSite::removeCard();
        kiosk().tmrReadICKTimer();
        KioskSite::putIcCard(kZhangWeiCard);
        kiosk().tmrReadICKTimer();
        QCOMPARE(fx->library->calls.size(), 0);
        QCOMPARE(reportCounts(), counted);
        QCOMPARE(info(), PrinterFaultText());
    }
};

QTEST_MAIN(TestKioskSpooler)
#include "tst_kiosk_spooler.moc"
