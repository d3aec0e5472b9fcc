/*
 * Tests ServiceNotifier against the environment it reads when constructed. init points
 * NOTIFY_SOCKET at a path in the test's temporary folder, and cleanup clears it together with both
 * watchdog variables, so every data row starts from its own environment. The first test maps
 * WATCHDOG_USEC and WATCHDOG_PID to a watchdog time. The second opens a NotifySocket at the same
 * path and collects what is sent around notifyReady(), petWatchdogIfDue(), the notifier's own
 * timer and notifyStopping(). The last checks that without a socket path nothing is active.
 */
#include "platform/service_notify.h"
#include "support/notify_socket.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The notifier in this process against a notify socket of the test's own: whom the watchdog is
// meant for, and what is sent when.
class TestServiceNotify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void watchdogMeantForThisProcess_data();
    void watchdogMeantForThisProcess();
    void readyThenPetsAtHalfTheWatchdogTime();
    void withoutSocketNothingIsActive();

private:
    QTemporaryDir m_dir;
};

void TestServiceNotify::init() {
    QVERIFY(m_dir.isValid());
    // Only a path is set here; the first test opens no socket there, yet active() still expects
    // true.
    qputenv("NOTIFY_SOCKET", QFile::encodeName(m_dir.filePath(QStringLiteral("notify.sock"))));
}

void TestServiceNotify::cleanup() {
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
    qunsetenv("WATCHDOG_PID");
}

void TestServiceNotify::watchdogMeantForThisProcess_data() {
    QTest::addColumn<QByteArray>("usec");
    QTest::addColumn<QByteArray>("pid");
    QTest::addColumn<qint64>("watchdogMs");
    const QByteArray own = QByteArray::number(getpid());
    const QByteArray parent = QByteArray::number(getppid());
    // A process that is neither this one nor its parent.
    const QByteArray other = QByteArray::number(getppid() == 1 ? 2 : 1);
    QTest::newRow("no watchdog") << QByteArray() << QByteArray() << qint64(0);
    // WATCHDOG_USEC is in microseconds: 8000000 µs gives 8000 ms. With no pid named, the watchdog
    // applies.
    QTest::newRow("no pid named") << QByteArray("8000000") << QByteArray() << qint64(8000);
    QTest::newRow("this process") << QByteArray("8000000") << own << qint64(8000);
    // The parent's pid is accepted as well: 60000000 µs gives 60000 ms.
    QTest::newRow("the parent (compositor)") << QByteArray("60000000") << parent << qint64(60000);
    // A watchdog meant for another process, or a time that is not a number, yields 0.
    QTest::newRow("another process") << QByteArray("8000000") << other << qint64(0);
    QTest::newRow("not a number") << QByteArray("soon") << own << qint64(0);
}

void TestServiceNotify::watchdogMeantForThisProcess() {
    QFETCH(QByteArray, usec);
    QFETCH(QByteArray, pid);
    QFETCH(qint64, watchdogMs);
    // An empty column leaves the variable unset; cleanup after the previous row has already
    // removed it.
    if (!usec.isEmpty())
        qputenv("WATCHDOG_USEC", usec);
    if (!pid.isEmpty())
        qputenv("WATCHDOG_PID", pid);
    const ServiceNotifier notifier;
    // Active whenever NOTIFY_SOCKET is set, whatever the watchdog values.
    QVERIFY(notifier.active());
    QCOMPARE(notifier.watchdogMs(), watchdogMs);
}

void TestServiceNotify::readyThenPetsAtHalfTheWatchdogTime() {
    NotifySocket socket(m_dir.filePath(QStringLiteral("notify.sock")));
    QVERIFY(socket.isOpen());
    // A one-second watchdog makes a pet due after 500 ms, half the time.
    qputenv("WATCHDOG_USEC", "1000000");
    ServiceNotifier notifier;
    QCOMPARE(notifier.watchdogMs(), qint64(1000));

    // Nothing is petted before the station is ready.
    notifier.petWatchdogIfDue();
    QVERIFY(socket.collect(100).isEmpty());

    // Becoming ready sends READY=1 and, as a separate notice, the first pet.
    notifier.notifyReady();
    const QList<Notice> ready = socket.collect(100);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(ready.at(0).text, QByteArray("READY=1"));
    QCOMPARE(ready.at(1).text, QByteArray("WATCHDOG=1"));

    // Right after a pet the sleeper's frequent calls send nothing ...
    notifier.petWatchdogIfDue();
    QVERIFY(socket.collect(50).isEmpty());
    // ... and once half the watchdog time has passed, they pet.
    QThread::msleep(550);
    notifier.petWatchdogIfDue();
    const QList<Notice> due = socket.collect(100);
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.at(0).text, QByteArray("WATCHDOG=1"));

    // The event loop's timer pets on its own.
    QTest::qWait(1200);
    QVERIFY(!socket.collect(100).isEmpty());

    notifier.notifyStopping();
    const QList<Notice> stopping = socket.collect(100);
    QCOMPARE(stopping.size(), 1);
    QCOMPARE(stopping.at(0).text, QByteArray("STOPPING=1"));
    // After stopping, neither a direct call nor the timer sends anything.
    notifier.petWatchdogIfDue();
    QTest::qWait(1200);
    QVERIFY(socket.collect(100).isEmpty());
}

void TestServiceNotify::withoutSocketNothingIsActive() {
    qunsetenv("NOTIFY_SOCKET");
    qputenv("WATCHDOG_USEC", "1000000");
    // With no socket path, a watchdog time is ignored and reported as 0.
    const ServiceNotifier notifier;
    QVERIFY(!notifier.active());
    QCOMPARE(notifier.watchdogMs(), qint64(0));
}

QTEST_GUILESS_MAIN(TestServiceNotify)
#include "tst_service_notify.moc"
