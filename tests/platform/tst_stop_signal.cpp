#include "platform/stop_signal.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

class TestStopSignal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalsWakeTheEventLoop_data();
    void signalsWakeTheEventLoop();
    void handlersGoBackWithTheObject();
};

void TestStopSignal::signalsWakeTheEventLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestStopSignal::signalsWakeTheEventLoop() {
    QFETCH(int, signalNumber);
    StopSignal stop;
    QSignalSpy received(&stop, &StopSignal::received);
    QVERIFY(!StopSignal::arrived());
    std::raise(signalNumber); // would end this process without the handler
    // Known at once to code that blocks the thread, and told to the event loop when it runs.
    QVERIFY(StopSignal::arrived());
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE(received.count(), 1);
    // A second signal wakes the loop again.
    std::raise(signalNumber);
    QTRY_COMPARE(received.count(), 2);
}

void TestStopSignal::handlersGoBackWithTheObject() {
    struct sigaction before = {};
    sigaction(SIGTERM, nullptr, &before);
    {
        StopSignal stop;
        struct sigaction during = {};
        sigaction(SIGTERM, nullptr, &during);
        QVERIFY(during.sa_handler != before.sa_handler);
    }
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(TestStopSignal)
#include "tst_stop_signal.moc"
