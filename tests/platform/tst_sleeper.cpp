#include "platform/sleeper.h"

#include <QElapsedTimer>
#include <QtTest>

// The production sleeper: it blocks for the whole pause, in slices with the hooks between them.
class TestSleeper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pauseLastsItsLengthInSlices_data();
    void pauseLastsItsLengthInSlices();
    void stopCheckEndsPauseEarly_data();
    void stopCheckEndsPauseEarly();
    void withoutHooksPauseStillBlocks();
    void scaleShortensEveryPause_data();
    void scaleShortensEveryPause();
};

void TestSleeper::pauseLastsItsLengthInSlices_data() {
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("fewestHooks");
    QTest::addColumn<int>("mostHooks");
    QTest::newRow("no pause") << 0 << 0 << 0;
    QTest::newRow("negative") << -5 << 0 << 0;
    QTest::newRow("shorter than a slice") << 100 << 1 << 1;
    // Four slices of 250 ms; a slice that oversleeps on a busy machine leaves fewer, but one
    // pause in one piece (a single hook call) is what slicing must prevent.
    QTest::newRow("one second") << 1000 << 2 << 4;
    QTest::newRow("odd length") << 1130 << 2 << 5;
}

void TestSleeper::pauseLastsItsLengthInSlices() {
    QFETCH(int, milliseconds);
    QFETCH(int, fewestHooks);
    QFETCH(int, mostHooks);
    BlockingSleeper sleeper;
    QElapsedTimer clock;
    QList<qint64> hookTimes;
    sleeper.setSliceHook([&] { hookTimes.append(clock.elapsed()); });
    int stopChecks = 0;
    sleeper.setStopCheck([&] {
        ++stopChecks;
        return false;
    });
    clock.start();
    sleeper.sleep(milliseconds);
    const qint64 elapsed = clock.elapsed();

    QVERIFY2(elapsed >= qMax(milliseconds, 0), qPrintable(QString::number(elapsed)));
    QVERIFY2(hookTimes.size() >= fewestHooks && hookTimes.size() <= mostHooks,
             qPrintable(QStringLiteral("%1 hook calls").arg(hookTimes.size())));
    // The stop check is asked before each slice, the hook after it.
    QCOMPARE(stopChecks, hookTimes.size());
    // The last hook call comes when the pause is over, so a watchdog petted there is fresh.
    if (!hookTimes.isEmpty())
        QVERIFY(hookTimes.last() >= milliseconds);
}

void TestSleeper::stopCheckEndsPauseEarly_data() {
    QTest::addColumn<int>("slicesBeforeStop");
    QTest::newRow("stop wanted at once") << 0;
    QTest::newRow("stop wanted after two slices") << 2;
}

void TestSleeper::stopCheckEndsPauseEarly() {
    QFETCH(int, slicesBeforeStop);
    BlockingSleeper sleeper;
    int hooks = 0;
    sleeper.setSliceHook([&] { ++hooks; });
    int checks = 0;
    sleeper.setStopCheck([&] { return checks++ >= slicesBeforeStop; });
    QElapsedTimer clock;
    clock.start();
    sleeper.sleep(20000);
    // A stop ends the pause at the next slice boundary: seconds early, not after 20 s.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(hooks, slicesBeforeStop);
    QCOMPARE(checks, slicesBeforeStop + 1);
}

void TestSleeper::withoutHooksPauseStillBlocks() {
    BlockingSleeper sleeper;
    QElapsedTimer clock;
    clock.start();
    sleeper.sleep(600);
    QVERIFY(clock.elapsed() >= 600);
}

void TestSleeper::scaleShortensEveryPause_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("lasts");
    QTest::newRow("whole") << 100 << 600 << 600;
    QTest::newRow("a tenth") << 10 << 3000 << 300;
    QTest::newRow("a quarter of a long pause") << 25 << 4000 << 1000;
    QTest::newRow("none") << 0 << 5000 << 0;
    QTest::newRow("above 100 is whole") << 250 << 400 << 400;
    QTest::newRow("below 0 is none") << -20 << 5000 << 0;
}

void TestSleeper::scaleShortensEveryPause() {
    QFETCH(int, percent);
    QFETCH(int, asked);
    QFETCH(int, lasts);
    BlockingSleeper sleeper;
    sleeper.setScalePercent(percent);
    int hooks = 0;
    sleeper.setSliceHook([&] { ++hooks; });
    QElapsedTimer clock;
    clock.start();
    // Twice: the scale stays for every later pause.
    for (int round = 0; round < 2; ++round) {
        clock.restart();
        sleeper.sleep(asked);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= lasts, qPrintable(QString::number(elapsed)));
        // Well short of the whole pause when scaled down (a busy machine adds some time).
        if (lasts < asked)
            QVERIFY2(elapsed < lasts + (asked - lasts) / 2, qPrintable(QString::number(elapsed)));
    }
    // No pause at all: not one slice.
    if (lasts == 0)
        QCOMPARE(hooks, 0);
}

QTEST_GUILESS_MAIN(TestSleeper)
#include "tst_sleeper.moc"
