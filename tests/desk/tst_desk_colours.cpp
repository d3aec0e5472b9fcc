/*
 * Checks two colour helpers row by row. StatusColour maps a status text to a list row colour, and
 * NameColour turns "r,g,b" text into a name colour. Each _data function lists an input and its
 * expected colour, and the matching test fetches the pair and compares it with the helper's
 * result, so a change of mapping means editing only the data rows.
 */
#include "desk/desk_colours.h"

#include <QtTest>

class TestDeskColours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusColour_data();
    void statusColour();
    void nameColour_data();
    void nameColour();
};

void TestDeskColours::statusColour_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour"); // invalid: the grid's own
    const QColor red(255, 0, 0), pink(255, 128, 192), lime(0, 255, 0);
    // The two-character "2x" gives red like "2", while " 6" with a leading blank gives no colour,
    // so the status text is not trimmed before it is matched.
    for (const char* s : {"1", "2", "4", "5", "2x"})
        QTest::newRow(s) << QString::fromLatin1(s) << red;
    QTest::newRow("6") << QStringLiteral("6") << pink;
    QTest::newRow("8") << QStringLiteral("8") << lime;
    QTest::newRow("9") << QStringLiteral("9") << lime;
    // An invalid QColor means no colour of its own, and the grid keeps its default background;
    // "0", "3", "7", empty and unknown texts all come here.
    for (const char* s : {"0", "3", "7", "", " 6", "A"})
        QTest::newRow(qPrintable(QStringLiteral("other '%1'").arg(QString::fromLatin1(s))))
            << QString::fromLatin1(s) << QColor();
}

void TestDeskColours::statusColour() {
    QFETCH(QString, status);
    QFETCH(QColor, colour);
    QCOMPARE(StatusColour(status), colour);
}

void TestDeskColours::nameColour_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("plain") << QStringLiteral("255,200,200") << QColor(255, 200, 200);
    QTest::newRow("blanks around green") << QStringLiteral("0, 128 ,255") << QColor(0, 128, 255);
    // Each part wraps modulo 256: 300 - 256 = 44, and 512, 256 and 257 become 0, 0 and 1.
    QTest::newRow("red 300 wraps") << QStringLiteral("300,0,0") << QColor(44, 0, 0);
    QTest::newRow("512 wraps to 0") << QStringLiteral("512,256,257") << QColor(0, 0, 1);
    QTest::newRow("garbage, no commas") << QStringLiteral("abc") << QColor(255, 255, 255);
    // A lone number becomes the blue part with red and green at 255, and "10,20" puts 20 in blue,
    // so the last part is read as blue; a part that is missing or unreadable, such as "x" or
    // "1.5", gives 255.
    QTest::newRow("number, no commas") << QStringLiteral("17") << QColor(255, 255, 17);
    QTest::newRow("bad parts") << QStringLiteral("x,,1.5") << QColor(255, 255, 255);
    QTest::newRow("one comma") << QStringLiteral("10,20") << QColor(10, 255, 20);
    // A trailing blank spoils the blue part, but a leading blank before red is accepted; with four
    // parts, blue falls back to 255.
    QTest::newRow("trailing blank in blue") << QStringLiteral("1,2,3 ") << QColor(1, 2, 255);
    QTest::newRow("leading blank in red") << QStringLiteral(" 1,2,3") << QColor(1, 2, 3);
    QTest::newRow("extra part") << QStringLiteral("1,2,3,4") << QColor(1, 2, 255);
    // Negative and overflowing numbers count as unreadable, so red becomes 255.
    QTest::newRow("negative") << QStringLiteral("-1,0,0") << QColor(255, 0, 0);
    QTest::newRow("huge") << QStringLiteral("99999999999999999999,0,0") << QColor(255, 0, 0);
    QTest::newRow("empty: none") << QString() << QColor();
}

void TestDeskColours::nameColour() {
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(NameColour(text), colour);
}

QTEST_GUILESS_MAIN(TestDeskColours)
#include "tst_desk_colours.moc"
