/*
 * Tests the message helpers against a recording station. Each box helper must record one box with
 * its caption, text and kind. ReportError chooses by its mode text between a warning box, a GBK
 * error file named by the station's clock in its current folder, or nothing. The file also checks
 * the error log name format, IsDigits and the real platform's local IPv4 lookup.
 */
#include "core/station_error.h"
#include "messages/message_helpers.h"
#include "platform/text_utils.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

class TestMessageHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxes_data();
    void boxes();
    void errorLogFileNames_data();
    void errorLogFileNames();
    void reportErrorModes_data();
    void reportErrorModes();
    void reportErrorFileReplacesSameSecond();
    void reportErrorWriteFailureReachesCaller();
    void isDigits_data();
    void isDigits();
    void localIp();
};

void TestMessageHelpers::boxes_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("kind");

    // The third column is the kind the helper hands to the dialogs; MsgBox passes the kind it is
    // given through unchanged.
    QTest::newRow("MsgBox kind 5 has no icon") << 0 << "检验自助取单" << 5;
    QTest::newRow("WarnBox") << 1 << "检验自助取单" << 0;
    QTest::newRow("ErrorBox") << 2 << "检验自助取单" << 1;
    QTest::newRow("CaptionBox information") << 3 << "算法升级" << 2;
    QTest::newRow("CaptionErrorBox") << 4 << "注意" << 1;
}

void TestMessageHelpers::boxes() {
    QFETCH(int, which);
    TestStation station;
    const QString text = QStringLiteral("第一次连接数据库失败！");
    switch (which) {
    case 0:
        MsgBox(station, text, 5);
        break;
    case 1:
        WarnBox(station, text);
        break;
    case 2:
        ErrorBox(station, text);
        break;
    case 3:
        CaptionBox(station, QStringLiteral("算法升级"), text, 2);
        break;
    case 4:
        CaptionErrorBox(station, QStringLiteral("注意"), text);
        break;
    }
    // The recording station keeps every box instead of showing it, so exactly one entry proves
    // each helper opens one box and no more.
    const auto& boxes = station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QTEST(boxes[0].caption, "caption");
    QCOMPARE(boxes[0].text, text);
    QTEST(boxes[0].kind, "kind");
}

void TestMessageHelpers::errorLogFileNames_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("name");
    const QDate day(2024, 1, 31);
    // Names are error_, the date as yyyyMMdd, the two-digit hour, the minute without padding, i,
    // then the two-digit second. For example, 09:05:07 gives 09, 5, i, 07 after the date.
    QTest::newRow("minute below ten")
        << QDateTime(day, QTime(9, 5, 7)) << "error_20240131095i07.txt";
    QTest::newRow("minute above ten")
        << QDateTime(day, QTime(9, 35, 7)) << "error_202401310935i07.txt";
    QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0)) << "error_20240131000i00.txt";
    QTest::newRow("evening") << QDateTime(QDate(2024, 12, 1), QTime(23, 59, 59))
                             << "error_202412012359i59.txt";
}

void TestMessageHelpers::errorLogFileNames() {
    QFETCH(QDateTime, at);
    QTEST(ErrorLogFileName(at), "name");
}

void TestMessageHelpers::reportErrorModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("files");
    QTest::newRow("0: warning box") << "0" << 1 << 0;
    QTest::newRow("1: error file") << "1" << 0 << 1;
    QTest::newRow("2: nothing") << "2" << 0 << 0;
    QTest::newRow("empty: nothing") << "" << 0 << 0;
    // Only the exact texts 0 and 1 act: a leading blank or an empty mode does nothing, like any
    // other value.
    QTest::newRow(" 1 is not 1") << " 1" << 0 << 0;
}

void TestMessageHelpers::reportErrorModes() {
    QFETCH(QString, mode);
    QTemporaryDir current;
    TestStation station;
    station.currentFolder = current.path();
    // A fixed clock makes the file name known in advance, so the one file found can be checked by
    // name.
    station.clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 1, 31), QTime(9, 5, 7)));

    ReportError(station, QStringLiteral("读卡失败：无卡"), mode);

    QTEST(int(station.recordedDialogs()->boxes.size()), "boxes");
    if (!station.recordedDialogs()->boxes.isEmpty())
        QCOMPARE(station.recordedDialogs()->boxes[0].kind, int(BoxWarning));
    const QStringList files = QDir(current.path()).entryList(QDir::Files);
    QTEST(int(files.size()), "files");
    if (!files.isEmpty()) {
        QCOMPARE(files[0], QStringLiteral("error_20240131095i07.txt"));
        // The file holds the message and CR LF encoded as GBK, not UTF-8.
        QCOMPARE(readBytes(current.filePath(files[0])),
                 ToGbk(QStringLiteral("读卡失败：无卡\r\n")));
    }
}

void TestMessageHelpers::reportErrorFileReplacesSameSecond() {
    QTemporaryDir current;
    TestStation station;
    station.currentFolder = current.path();
    station.clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 1, 31), QTime(9, 35, 7)));
    // Two reports in the same second share one name. The shorter second text must replace the
    // first entirely, so the file is truncated rather than appended to.
    ReportError(station, QStringLiteral("first, a longer text"), QStringLiteral("1"));
    ReportError(station, QStringLiteral("second"), QStringLiteral("1"));
    QCOMPARE(readBytes(current.filePath(QStringLiteral("error_202401310935i07.txt"))),
             QByteArray("second\r\n"));
    QCOMPARE(QDir(current.path()).entryList(QDir::Files).size(), 1);
}

void TestMessageHelpers::reportErrorWriteFailureReachesCaller() {
    QTemporaryDir current;
    TestStation station;
    // A current folder that does not exist makes the write fail, and the failure surfaces as a
    // StationError instead of being dropped.
    station.currentFolder = current.filePath(QStringLiteral("missing/folder"));
    QVERIFY_THROWS_EXCEPTION(StationError,
                             ReportError(station, QStringLiteral("x"), QStringLiteral("1")));
}

void TestMessageHelpers::isDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("007") << "007" << true;
    QTest::newRow("1.5") << "1.5" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("leading blank") << " 1" << false;
    // Only ASCII digits count: a full-width digit, a sign, a point, a blank or an empty text all
    // fail.
    QTest::newRow("full-width digit") << QStringLiteral("１") << false;
}

void TestMessageHelpers::isDigits() {
    QFETCH(QString, text);
    QTEST(IsDigits(text), "digits");
}

void TestMessageHelpers::localIp() {
    // The fake platform's address reaching the session row is checked by the connection test.
    // The real lookup answers a dotted IPv4 text or nothing, never garbage.
    const QString real = CreateSystemPlatform()->localIPv4();
    QVERIFY(real.isEmpty() || QHostAddress(real).protocol() == QAbstractSocket::IPv4Protocol);
}

QTEST_GUILESS_MAIN(TestMessageHelpers)
#include "tst_message_helpers.moc"
