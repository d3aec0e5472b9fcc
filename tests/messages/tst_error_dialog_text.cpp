/*
 * Pins the texts the error dialog and error rows build from a failure message, through data-driven
 * Qt tests. It covers the short message cut out of the full text, the details that add a second
 * text after CR LF, and the row message that joins a remark to details.
 */
#include "messages/error_dialog_text.h"

#include <QtTest>

class TestErrorDialogText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortMessage_data();
    void shortMessage();
    void rowMessage_data();
    void rowMessage();
};

void TestErrorDialogText::shortMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortText");
    // The expected short text is what lies between the first colon and the first star, with its
    // leading blank kept. Without a colon it is what lies before the star, and a star before any
    // colon leaves nothing.
    QTest::newRow("code, colon, sentence, star") << "ORA-12541: 无监听程序*请检查网络 连接"
                                                 << " 无监听程序";
    QTest::newRow("no star: whole text") << "ORA-12541: 无监听程序"
                                         << "ORA-12541: 无监听程序";
    QTest::newRow("star without colon") << "连接失败*详细"
                                        << "连接失败";
    QTest::newRow("colon after star") << "a*b:c"
                                      << "";
    QTest::newRow("second colon ignored") << "a:b:c*d"
                                          << "b:c";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("star first") << "*x"
                                << "";
}

void TestErrorDialogText::shortMessage() {
    QFETCH(QString, text);
    QTEST(ErrorDialogShortMessage(text), "shortText");
    // Details never shorten the text: each row's full text comes back with CR LF and the second
    // text after it.
    QCOMPARE(ErrorDialogDetails(text, QStringLiteral("d")), text + QStringLiteral("\r\nd"));
}

void TestErrorDialogText::rowMessage_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("message");
    // The joint is LF then CR, in that order. The remark is not trimmed, but one made only of
    // blanks drops out together with its joint.
    QTest::newRow("remark joined with LF CR") << "建议："
                                              << "建议：\n\rdetails";
    QTest::newRow("remark kept as written") << "  看一下 "
                                            << "  看一下 \n\rdetails";
    QTest::newRow("blank remark: details alone") << " \t\r\n "
                                                 << "details";
    QTest::newRow("empty remark") << ""
                                  << "details";
}

void TestErrorDialogText::rowMessage() {
    QFETCH(QString, remark);
    QTEST(ErrorRowMessage(remark, QStringLiteral("details")), "message");
}

QTEST_GUILESS_MAIN(TestErrorDialogText)
#include "tst_error_dialog_text.moc"
