/*
 * Exercises the error dialog both through its entry function and directly through its buttons.
 * ShowErrorDialog runs modally, so a WindowWatch catches the dialog when it appears, records what
 * it shows and closes it; the other tests build TfrmMessage themselves. Saving goes through a data
 * module opened on the demo site, and ConnectedSite reads XT_ERROR0 back to show the stored rows.
 * Printing goes through a StationPrinter, and its PDF output is read back as text. The test
 * station records message boxes instead of showing them, so each test can check what the user
 * would have been told.
 */
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "messages/error_dialog.h"
#include "messages/station_printer.h"
#include "support/demo_site.h"
#include "support/pdf_reading.h"
#include "support/test_station.h"
#include "support/window_watch.h"
#include "test_support.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The demo site with the data module's main connection open under the schema account.
struct ConnectedSite : DemoSite {
    // The default member initialiser runs after the DemoSite base is built, so the connection
    // opens on the finished demo site.
    std::unique_ptr<TfrmDB> db = dataModule();

    // Each row's four columns are joined by '|' in E_ID00 order, so a test can compare a stored
    // row as one string. Taking only the rows after a count made beforehand lets it ignore what
    // the site already held.
    QStringList errorMessages() {
        Query q(db->DBHis);
        q.add(QStringLiteral("select E_YGBH,E_NAME,E_XTDM,E_MSG0 from XT_ERROR0 order by E_ID00"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows.append(q.asText(QStringLiteral("E_YGBH")) + QLatin1Char('|') +
                        q.asText(QStringLiteral("E_NAME")) + QLatin1Char('|') +
                        q.asText(QStringLiteral("E_XTDM")) + QLatin1Char('|') +
                        q.asText(QStringLiteral("E_MSG0")));
        return rows;
    }
};

} // namespace

class TestErrorDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showErrorDialogFillsAndCloses();
    void escapeClosesLikeOk();
    void detailsExpandAndCollapse();
    void saveStoresErrorRows_data();
    void saveStoresErrorRows();
    void saveFailureKeepsDialogOpen();
    void printGoesToOnePage();
    void printWithoutPrinter();
};

void TestErrorDialog::showErrorDialogFillsAndCloses() {
    TestStation station;
    QString message, details, caption;
    QSize size;
    bool okFocused = false;
    // Everything is read before OK is clicked, because ShowErrorDialog returns only after the
    // dialog closes.
    WindowWatch watch(WindowWatch::modal<TfrmMessage>(), [&](QWidget* w) {
        auto* seen = static_cast<TfrmMessage*>(w);
        message = seen->MemoMsg->toPlainText();
        details = seen->details();
        caption = seen->windowTitle();
        size = seen->size();
        okFocused = seen->btnOK->hasFocus() || seen->btnOK->isDefault();
        seen->btnOK->click();
    });
    // An empty caption still gives the title expected below. The message box is expected to show
    // only the text between the colon and the '*'. The details keep the whole message, then CR LF,
    // then the extra details.
    ShowErrorDialog(station, nullptr, nullptr, QString(),
                    QStringLiteral("ORA-12541: 无监听程序*请检查"), QStringLiteral("细节"));
    QVERIFY(watch.acted());
    QVERIFY(!watch.forcedClose());
    // 143 is the collapsed height; detailsExpandAndCollapse shows it doubling to 286 when the
    // details open.
    QCOMPARE(size, QSize(336, 143));
    QVERIFY(okFocused);
    QCOMPARE(caption, QStringLiteral("检验自动取单"));
    QCOMPARE(message, QStringLiteral(" 无监听程序"));
    QCOMPARE(details, QStringLiteral("ORA-12541: 无监听程序*请检查\r\n细节"));
}

void TestErrorDialog::escapeClosesLikeOk() {
    TestStation station;
    bool closed = false;
    // activeModal takes whatever modal window is up, so this checks that Escape closes the dialog
    // and lets ShowErrorDialog return, just as OK does.
    WindowWatch watch(WindowWatch::activeModal, [&](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    ShowErrorDialog(station, nullptr, nullptr, QStringLiteral("错误"), QStringLiteral("x"),
                    QString());
    QVERIFY(watch.acted());
    QVERIFY(closed);
}

void TestErrorDialog::detailsExpandAndCollapse() {
    TestStation station;
    TfrmMessage dialog(station, nullptr, nullptr);
    dialog.show();
    QCOMPARE(dialog.height(), 143);
    dialog.btnDetails->click();
    QCOMPARE(dialog.btnDetails->text(), QStringLiteral("<<<详细情况"));
    // The first opening fills an empty remark with the suggestion text. The final click checks
    // that a remark typed later survives closing and reopening the details rather than being
    // reset.
    QCOMPARE(dialog.mnoUser->toPlainText(), QStringLiteral("建议："));
    QCOMPARE(dialog.height(), 286);
    dialog.mnoUser->setPlainText(QStringLiteral("我的备注"));
    dialog.btnDetails->click();
    QCOMPARE(dialog.btnDetails->text(), QStringLiteral("详细情况>>>"));
    QCOMPARE(dialog.height(), 143);
    dialog.btnDetails->click();
    QCOMPARE(dialog.mnoUser->toPlainText(), QStringLiteral("我的备注")); // kept
}

void TestErrorDialog::saveStoresErrorRows_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<QString>("stored");
    // In the expected rows the remark and the details are joined by LF CR, in that order. A remark
    // of blanks only is dropped, so the details stand alone. Quotes and comment marks must be
    // stored unchanged.
    QTest::newRow("suggestion remark, nobody signed in")
        << "建议：" << 0 << "0|GUEST|A|建议：\n\r初始化失败！x\r\nd";
    QTest::newRow("blank remark: details alone") << "   " << 7 << "7|GUEST|A|初始化失败！x\r\nd";
    QTest::newRow("remark with quotes is data")
        << "it's -- fine; 'x'" << 3 << "3|GUEST|A|it's -- fine; 'x'\n\r初始化失败！x\r\nd";
}

void TestErrorDialog::saveStoresErrorRows() {
    QFETCH(QString, remark);
    QFETCH(int, staffNo);
    QFETCH(QString, stored);
    ConnectedSite site;
    site.station.CurrentStaffNo = staffNo;
    const int before = site.errorMessages().size();
    TfrmMessage dialog(site.station, site.db.get(), nullptr);
    dialog.setDetails(QStringLiteral("初始化失败！x\r\nd"));
    dialog.mnoUser->setPlainText(remark);
    // Each click saves anew, so two clicks must give two identical rows.
    dialog.Button1->click();
    dialog.Button1->click(); // a second click saves a second row
    const QStringList rows = site.errorMessages().mid(before);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], stored);
    QCOMPARE(rows[1], stored);
    // A successful save shows no message box and leaves no transaction open on the connection.
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(!site.db->DBHis.inTransaction());
}

void TestErrorDialog::saveFailureKeepsDialogOpen() {
    ConnectedSite site;
    // With the table gone the insert fails in the database. The failure must show one error box
    // naming the table and keep the dialog and its remark for another try. It must also leave no
    // transaction open.
    ExecSql(*site.db, QStringLiteral("drop table XT_ERROR0"));
    TfrmMessage dialog(site.station, site.db.get(), nullptr);
    dialog.show();
    dialog.mnoUser->setPlainText(QStringLiteral("备注"));
    dialog.Button1->click();
    const auto& boxes = site.station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, int(BoxError));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("XT_ERROR0"), Qt::CaseInsensitive),
             qPrintable(boxes[0].text));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.mnoUser->toPlainText(), QStringLiteral("备注"));
    QVERIFY(!site.db->DBHis.inTransaction());
}

void TestErrorDialog::printGoesToOnePage() {
    QTemporaryDir dir;
    TestStation station;
    station.programFolder = dir.path();
    // With a PDF folder set, printing writes a PDF whose path lastOutputFile returns, and the test
    // reads it back as text.
    station.site.PRINT.PDFDIR = QStringLiteral("printed");
    StationPrinter printer(station);
    TfrmMessage dialog(station, nullptr, &printer);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("L%1").arg(i));
    dialog.setDetails(lines.join(QStringLiteral("\r\n")));
    dialog.btnPrint->click();
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
    const QString pdf = printer.lastOutputFile();
    QVERIFY(QFile::exists(pdf));
    const QString text = pdfText(pdf, false);
    QVERIFY2(text.contains(QStringLiteral("L1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("L2")), qPrintable(text));
    // 15 mm paper: the lines below its lower edge are not printed, and there is no second page.
    QVERIFY2(!text.contains(QStringLiteral("L3")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("L40")));
    // A single form feed in the extracted text is taken as a single page.
    QCOMPARE(text.count(QLatin1Char('\f')), 1);
}

void TestErrorDialog::printWithoutPrinter() {
    // Only a machine without a default printer reaches this path, so the test is skipped
    // elsewhere.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a printer");
    TestStation station;
    StationPrinter printer(station);
    TfrmMessage dialog(station, nullptr, &printer);
    dialog.setDetails(QStringLiteral("x"));
    dialog.btnPrint->click();
    const auto& boxes = station.recordedDialogs()->boxes;
    // Without a printer two boxes follow one another: first an error dialog about getting the
    // print device, then the general printing error.
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes[0].errorDialog);
    QCOMPARE(boxes[0].caption, QStringLiteral("打印设置"));
    QCOMPARE(boxes[0].text, QStringLiteral("获取打印设备时出错!"));
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("打印时出错！")));
}

QTEST_MAIN(TestErrorDialog)
#include "tst_error_dialog.moc"
