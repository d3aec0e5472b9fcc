// Jobs through a real print spooler: the test's own CUPS scheduler with a queue on the test
// backend (finishes, fails, stops, hangs, runs out of paper as told) and one on the file:
// device.

#include "printing/print_spooler.h"
#include "printing/printer_status_watch.h"
#include "printing/spooler_target.h"
#include "support/test_spooler.h"

#include <QPainter>
#include <QtTest>

#include <thread>

namespace {

const QString kQueue = QStringLiteral("kiosk");
const QByteArray kDocument = QByteArrayLiteral("%PDF-1.4\n% station test document\n%%EOF\n");

} // namespace

class TestPrintSpooler : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(m_spooler.start(), qPrintable(m_spooler.lastError()));
        QVERIFY2(m_spooler.addTestQueue(kQueue), qPrintable(m_spooler.lastError()));
    }

    void init() {
        m_spooler.cancelAll(kQueue);
        QVERIFY(m_spooler.enable(kQueue));
        m_spooler.script(kQueue, {});
    }

    void finishedJobIsCompletedWithTheWholeDocument() {
        PrintSpooler spooler(kQueue);
        QVERIFY(spooler.queueState().canPrint());
        const SpoolerJobResult result =
            spooler.print(QStringLiteral("检验报告单"), kDocument, 5000);
        QVERIFY2(result.completed(), qPrintable(result.reason));
        QVERIFY(result.jobId > 0);
        const QStringList jobs = m_spooler.finishedJobs(kQueue);
        QVERIFY(!jobs.isEmpty());
        QFile printed(m_spooler.queueFolder(kQueue) + QLatin1Char('/') + jobs.last());
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QCOMPARE(printed.readAll(), kDocument);
    }

    // A job the printer did not finish is never completed, is cancelled, and says why.
    void unfinishedJobs_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("queueStopped");
        QTest::newRow("backend fails")
            << "fail" << int(SpoolerJobResult::End::failed) << QString() << false;
        QTest::newRow("backend stops the queue")
            << "stop" << int(SpoolerJobResult::End::notFinished) << "打印机已停止" << true;
        QTest::newRow("hangs past the bound")
            << "hang" << int(SpoolerJobResult::End::notFinished) << QString() << false;
        QTest::newRow("paper out")
            << "media-empty" << int(SpoolerJobResult::End::notFinished) << "缺纸" << false;
    }
    void unfinishedJobs() {
        QFETCH(QString, mode);
        QFETCH(int, end);
        QFETCH(QString, reason);
        QFETCH(bool, queueStopped);
        m_spooler.script(kQueue, {mode});
        const int before = int(m_spooler.finishedJobs(kQueue).size());
        PrintSpooler spooler(kQueue);
        const SpoolerJobResult result = spooler.print(QStringLiteral("回执"), kDocument, 1500);
        QVERIFY(!result.completed());
        QCOMPARE(int(result.end), end);
        QVERIFY(!result.reason.isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        QCOMPARE(int(m_spooler.finishedJobs(kQueue).size()), before);
        // Nothing of it is left waiting on the queue.
        QTRY_VERIFY_WITH_TIMEOUT(m_spooler.activeJobs(kQueue).isEmpty(), 5000);
        QCOMPARE(spooler.queueState().stopped, queueStopped);
        if (mode == QLatin1String("hang") || mode == QLatin1String("media-empty")) {
            QVERIFY(result.waitedMs >= 1500);
            QVERIFY(result.waitedMs < 4000);
        }
        // The queue says so until the printer reports otherwise: the next job that runs (paper
        // put back) clears it.
        if (mode == QLatin1String("media-empty")) {
            const SpoolerQueueState out = spooler.queueState();
            QCOMPARE(out.blockingReason(), QStringLiteral("缺纸"));
            QVERIFY(!SpoolerDestination(kQueue, 1000).ready());
            m_spooler.script(kQueue, {QStringLiteral("finish")});
            QVERIFY(spooler.print(QStringLiteral("测试页"), kDocument, 5000).completed());
            QVERIFY(spooler.queueState().canPrint());
        }
    }

    // What keeps a queue from printing, before anything is sent.
    void queueStates() {
        const SpoolerQueueState ready = PrintSpooler(kQueue).queueState();
        QVERIFY2(ready.canPrint(), qPrintable(ready.reasons.join(' ') + ready.message));

        const SpoolerQueueState missing =
            PrintSpooler(QStringLiteral("no-such-queue")).queueState();
        QVERIFY(missing.reachable);
        QVERIFY(!missing.exists);
        QCOMPARE(missing.blockingReason(), QStringLiteral("没有这台打印机"));

        QVERIFY(m_spooler.disable(kQueue));
        const SpoolerQueueState stopped = PrintSpooler(kQueue).queueState();
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.blockingReason(), QStringLiteral("打印机已停止"));
        QVERIFY(!SpoolerDestination(kQueue, 1000).ready());

        QVERIFY(m_spooler.enable(kQueue));
        QVERIFY(SpoolerDestination(kQueue, 1000).ready());
    }

    void reasonWords_data() {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("words");
        QTest::newRow("none") << QStringList() << false << QString();
        QTest::newRow("paper") << QStringList{"media-empty-error"} << false << "缺纸";
        QTest::newRow("jam and door")
            << QStringList{"media-jam-error", "door-open-warning"} << false << "卡纸，机盖打开";
        QTest::newRow("offline, stopped")
            << QStringList{"offline-report"} << true << "打印机脱机，打印机已停止";
        QTest::newRow("a reason of no concern")
            << QStringList{"toner-low-warning"} << false << QString();
        QTest::newRow("a lookalike keyword")
            << QStringList{"media-empty-ish"} << false << QString();
    }
    void reasonWords() {
        QFETCH(QStringList, reasons);
        QFETCH(bool, stopped);
        QFETCH(QString, words);
        QCOMPARE(SpoolerReasonText(reasons, stopped), words);
    }

    // A spooler restarted while a job prints: the job is followed across the restart (the
    // scheduler runs it again) and completes once the printer finished it.
    void jobFollowedAcrossASpoolerRestart() {
        m_spooler.script(kQueue, {QStringLiteral("slow"), QStringLiteral("finish")});
        PrintSpooler spooler(kQueue);
        QString error;
        const int job = spooler.submit(QStringLiteral("报告"), kDocument, &error);
        QVERIFY2(job > 0, qPrintable(error));
        bool restarted = false;
        std::thread operatorAtTheSpooler([this, &restarted] {
            QThread::msleep(300);
            restarted = m_spooler.restart();
        });
        const SpoolerJobResult result = spooler.follow(job, 15000);
        operatorAtTheSpooler.join();
        QVERIFY2(restarted, qPrintable(m_spooler.lastError()));
        QVERIFY2(result.completed(), qPrintable(result.reason));
        QCOMPARE(m_spooler.backendLog(kQueue).filter(QStringLiteral("slow")).size(), 1);
    }

    // A job sent to a queue stopped by hand ends at once, not at its bound.
    void jobOnAStoppedQueueEndsAtOnce() {
        QVERIFY(m_spooler.disable(kQueue));
        PrintSpooler spooler(kQueue);
        const SpoolerJobResult result = spooler.print(QStringLiteral("报告"), kDocument, 20000);
        QCOMPARE(int(result.end), int(SpoolerJobResult::End::notFinished));
        QVERIFY2(result.reason.contains(QStringLiteral("打印机已停止")), qPrintable(result.reason));
        QVERIFY(result.waitedMs < 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_spooler.activeJobs(kQueue).isEmpty(), 5000);
    }

    // A real driver: the generic PDF printer on the spooler's file: device, through its filters.
    void fileQueueWritesTheDocument() {
        // In the queues' folder, which the spooler's user may write to.
        const QString file = m_spooler.folder() + QStringLiteral("/queues/file-printer.pdf");
        QVERIFY2(m_spooler.addFileQueue(QStringLiteral("pdf"), file),
                 qPrintable(m_spooler.lastError()));
        SpoolerTarget target(QStringLiteral("pdf"), 5000);
        QString error;
        QPainter* painter = target.begin(QStringLiteral("回执单"), QSizeF(80, 60), &error);
        QVERIFY2(painter, qPrintable(error));
        painter->drawText(QPointF(100, 200), QStringLiteral("回执"));
        QVERIFY2(target.finish(&error), qPrintable(error));
        QVERIFY(target.result().completed());
        QFile printed(file);
        QVERIFY2(printed.open(QIODevice::ReadOnly), qPrintable(m_spooler.errorLog().right(3000)));
        QVERIFY(printed.readAll().contains("%PDF-"));
    }

    // No scheduler: every request ends within its bound, nothing is completed.
    void schedulerNotRunning() {
        TestSpooler absent; // never started: its socket does not exist
        const QByteArray saved = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", absent.socketPath().toLocal8Bit());
        PrintSpooler spooler(kQueue);
        QElapsedTimer clock;
        clock.start();
        const SpoolerQueueState state = spooler.queueState();
        const SpoolerJobResult result = spooler.print(QStringLiteral("报告"), kDocument, 1000);
        const qint64 took = clock.elapsed();
        qputenv("CUPS_SERVER", saved);
        QVERIFY(!state.reachable);
        QCOMPARE(state.blockingReason(), QStringLiteral("打印服务没有响应"));
        QVERIFY(!result.completed());
        QVERIFY(!result.reason.isEmpty());
        QVERIFY2(took < 2 * PrintSpooler::kRequestTimeoutMs, qPrintable(QString::number(took)));
    }

    // The watch tells when the queue stops and when it is ready again.
    void statusWatchFollowsTheQueue() {
        PrinterStatusWatch watch(kQueue, nullptr, 60000);
        QSignalSpy changes(&watch, &PrinterStatusWatch::statusChanged);
        watch.start();
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QString());
        QVERIFY(m_spooler.disable(kQueue));
        watch.checkNow();
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(watch.blockingReason(), QStringLiteral("打印机已停止"));
        // The same answer again is no change.
        watch.checkNow();
        QTest::qWait(300);
        QCOMPARE(changes.size(), 2);
        QVERIFY(m_spooler.enable(kQueue));
        watch.checkNow();
        QTRY_COMPARE(changes.size(), 3);
        QCOMPARE(watch.blockingReason(), QString());
    }

    // A spooler that stalls (its process halted) holds up only the watch's own thread: the
    // caller's timers go on, and the watch answers once its request timed out.
    void stalledSpoolerNeverBlocksTheCaller() {
        PrinterStatusWatch watch(kQueue, nullptr, 60000);
        QSignalSpy changes(&watch, &PrinterStatusWatch::statusChanged);
        int ticks = 0;
        QTimer polling;
        polling.setInterval(50);
        connect(&polling, &QTimer::timeout, [&ticks] { ++ticks; });
        polling.start();
        QVERIFY(::kill(pid_t(m_spooler.processId()), SIGSTOP) == 0);
        const auto resume = qScopeGuard([this] { ::kill(pid_t(m_spooler.processId()), SIGCONT); });
        QElapsedTimer clock;
        clock.start();
        watch.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 2000);
        QVERIFY(changes.isEmpty()); // still asking
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 3 * PrintSpooler::kRequestTimeoutMs);
        QCOMPARE(watch.blockingReason(), QStringLiteral("打印服务没有响应"));
        QVERIFY(clock.elapsed() >= PrintSpooler::kRequestTimeoutMs - 100);
    }

    void cleanupTestCase() {
        m_spooler.stop();
        QVERIFY(m_spooler.processId() == 0);
    }

private:
    TestSpooler m_spooler;
};

QTEST_MAIN(TestPrintSpooler)
#include "tst_print_spooler.moc"
