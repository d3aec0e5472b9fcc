/*
 * Tests ErrorText, which turns a caught failure into a message, and RunReported, which runs a call
 * and hands any failure's text to a report callback or to the station's error box. RunReported
 * returns whether the call finished. The same four failure kinds feed both tests, so the texts the
 * guard reports are exactly those ErrorText gives.
 */
#include "core/error_text.h"
#include "core/station_error.h"
#include "messages/run_reported.h"
#include "support/test_station.h"

#include <QtTest>
#include <new>
#include <stdexcept>

// How a failure is turned into a text, and the one guard that reports failures instead of
// letting them reach the event loop.
class TestRunReported : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorTexts_data();
    void errorTexts();
    void emptyPointerHasNoText();
    void successRunsOnceAndReportsNothing();
    void failuresAreReportedNotSwallowed_data();
    void failuresAreReportedNotSwallowed();
    void stationReportIsAnErrorBox();
};

namespace {

// Each kind of failure the station meets, thrown by number.
[[noreturn]] void throwFailure(int kind) {
    switch (kind) {
    case 0:
        throw StationError(QStringLiteral("数据库连接已断开"));
    case 1:
        throw std::runtime_error("disk full");
    case 2:
        throw std::bad_alloc();
    default:
        throw 42;
    }
}

// Catches whatever throwFailure throws and keeps it. throwFailure is noreturn, so the try block
// never falls through without a value.
std::exception_ptr caught(int kind) {
    try {
        throwFailure(kind);
    } catch (...) {
        return std::current_exception();
    }
}

void addFailureRows() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("StationError: its message") << 0 << QStringLiteral("数据库连接已断开");
    QTest::newRow("standard exception: what()") << 1 << QStringLiteral("disk full");
    // The expected text comes from the library's own what(), read as local 8-bit, so the row holds
    // whatever the standard library says.
    QTest::newRow("bad_alloc: what()") << 2 << QString::fromLocal8Bit(std::bad_alloc().what());
    QTest::newRow("anything else: the fixed text") << 3 << UnknownErrorText();
}

} // namespace

void TestRunReported::errorTexts_data() {
    addFailureRows();
}

void TestRunReported::errorTexts() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(ErrorText(caught(kind)), text);
    // Kinds 0 to 2 derive from std::exception and can also be caught by reference. Kind 3 throws
    // an int, which only the exception_ptr form can carry.
    if (kind < 3) {
        try {
            throwFailure(kind);
        } catch (const std::exception& e) {
            QCOMPARE(ErrorText(e), text);
        }
    }
}

void TestRunReported::emptyPointerHasNoText() {
    // An empty pointer gives a null QString, not an empty one, so callers can tell no failure from
    // an empty message.
    QVERIFY(ErrorText(std::exception_ptr()).isNull());
}

void TestRunReported::successRunsOnceAndReportsNothing() {
    int runs = 0;
    QStringList reports;
    QVERIFY(RunReported([&] { ++runs; }, [&](const QString& text) { reports.append(text); }));
    QCOMPARE(runs, 1);
    QVERIFY(reports.isEmpty());
}

void TestRunReported::failuresAreReportedNotSwallowed_data() {
    addFailureRows();
}

void TestRunReported::failuresAreReportedNotSwallowed() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QStringList reports;
    bool after = false;
    const bool ran = RunReported(
        [&] {
            throwFailure(kind);
            // This stays false because the throw ends the call; RunReported returns false after
            // one report instead of rethrowing.
            after = true;
        },
        [&](const QString& reported) { reports.append(reported); });
    QVERIFY(!ran);
    QVERIFY(!after);
    QCOMPARE(reports, QStringList{text});
}

void TestRunReported::stationReportIsAnErrorBox() {
    TestStation station;
    QVERIFY(RunReported(station, [] {}));
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());

    QVERIFY(!RunReported(station, [] { throw StationError(QStringLiteral("没有找到报告")); }));
    QCOMPARE(station.recordedDialogs()->boxes.size(), 1);
    const RecordingDialogs::Box box = station.recordedDialogs()->boxes.first();
    QCOMPARE(box.text, QStringLiteral("没有找到报告"));
    QCOMPARE(box.kind, int(BoxError));
    QCOMPARE(box.caption, QStringLiteral("检验自助取单"));
    // The station overload reports through a plain error box with the station's caption, not
    // through the error dialog.
    QVERIFY(!box.errorDialog);
}

QTEST_GUILESS_MAIN(TestRunReported)
#include "tst_run_reported.moc"
