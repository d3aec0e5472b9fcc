// The item-status kiosk through its window on the demo site: the simulated card reader, the
// demo database, a report library that records prints at the database, and every pause
// recorded with the text the message line showed during it.
#include "kiosk_fixture.h"

#include "database/sql_helpers.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/report_print_run.h"
#include "kiosk/tfrm_jy_zzqdnp.h"
#include "startup/main_window.h"
#include "startup/station_windows.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace {

const QString kZhangWeiCard = QStringLiteral("110000100000001"); // printable, pending, returned
const QString kLiNaCard = QStringLiteral("110000100000002");     // items in the laboratory only
const QString kMaChaoCard = QStringLiteral("110000100000013");   // health-check rows only

namespace prompt {
inline QString printing(int n) {
    return QStringLiteral("您有%1份报告单正在打印、请稍等。").arg(n);
}
inline QString printed(int n) {
    return QStringLiteral("您的%1报告单已经打印完了！").arg(n);
}
const QString takeCard = QStringLiteral("操作完成、请取卡,谢谢您的使用！");
const QString noItems = QStringLiteral("对不起！您没有检验项目,请取卡！");
const QString nothingPrintable =
    QStringLiteral("无报告可以打印或者已打印过，\r\n如有疑问请询问前台或检验科。\r\n请取卡！");
const QString noReport = QStringLiteral("无报告可以打印，\r\n如有疑问请询问前台或检验科...");
const QString alreadyPrinted = QStringLiteral("已打印过报告，\r\n请取卡...");
const QString cardError = QStringLiteral("读卡出错,请重新读卡！");
} // namespace prompt

const QColor kBlue(Qt::blue);
const QColor kYellow(Qt::yellow);
const QColor kRed(Qt::red);

} // namespace

class TestItemStatusWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KioskSite> fx;

    TfrmJY_ZZQDNP& window() { return *static_cast<TfrmJY_ZZQDNP*>(fx->kiosk); }
    void tick() { window().tmrReadICKTimer(); }
    void enter() {
        auto* field = fx->child<QLineEdit>("edtICKH");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString info() const { return fx->child<QLabel>("lblInfo")->text(); }
    bool captionShown() const { return fx->child<QLabel>("LblTSXX")->isVisible(); }
    bool listShown() const { return fx->child<QWidget>("RzPanel1")->isVisible(); }
    QTableWidget* grid() const { return fx->child<QTableWidget>("DBGridEh1"); }
    // The colour painted in a row of the list, away from its centred text.
    QColor paintedColour(int row) const {
        const QImage image = grid()->viewport()->grab().toImage();
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        return image.pixelColor(cell.left() + 3, cell.top() + 3);
    }
    QList<int> pauseLengths() const { return fx->pauseLengths(); }

private Q_SLOTS:
    void init() {
        fx = std::make_unique<KioskSite>();
        fx->station.kiosk.ZZQDSFNPFS = QStringLiteral("Y");
        fx->station.kiosk.SFYTMQD = QStringLiteral("N");
    }
    void cleanup() { fx.reset(); }

    void controlsAndShowing();
    void cardFieldRule_data();
    void cardFieldRule();
    void mainWindowOpensItForTheSetting();
    void printableReportsPrintOnceThenTakeCard();
    void cardLeftInAndTakenOut();
    void receiptsByTheSetting_data();
    void receiptsByTheSetting();
    void forgottenPatientIsLookedUpAgain();
    void outcomeOfEachCard_data();
    void outcomeOfEachCard();
    void statusColours_data();
    void statusColours();
    void listPaintsEachStatus();
    void enterWithoutPollingStartsIt();
    void enterDifferences();
    void magneticRoute_data();
    void magneticRoute();
    void printerRefusesTheJob();
    void databaseGoesAwayDuringATick();
    void unsafeReportWindowIsRefused();
    void scalesAndStaysReadable_data();
    void scalesAndStaysReadable();
};

void TestItemStatusWindow::controlsAndShowing() {
    fx->open<TfrmJY_ZZQDNP>();
    QCOMPARE(window().objectName(), QStringLiteral("frmJY_ZZQDNP"));
    QCOMPARE(window().windowTitle(), QStringLiteral("自助取单"));
    for (const char* name : {"RzPanel1", "RzPanel2", "RzPanel3", "RzPanel4", "img1", "img2", "img3",
                             "pnlPrintInfo", "edtName", "edtSex", "edtAge", "dbgrdh1"})
        QVERIFY2(fx->child<QWidget>(name), name);
    const QList<QPair<const char*, QString>> labels = {
        {"Label1", "检验项目信息："}, {"Label2", "检验项目状态："}, {"Label3", "可打印"},
        {"Label4", "检验中"},         {"Label5", "已打印"},         {"LblTSXX", "提示信息："}};
    for (const auto& [name, text] : labels)
        QCOMPARE(fx->child<QLabel>(name)->text(), text);
    // No keypad, no read-card picture.
    for (const char* name : {"pnlTXMQD", "edtTXM", "btn1", "btnTXM"})
        QVERIFY2(!fx->child<QWidget>(name), name);
    QVERIFY(fx->child<QWidget>("img5")->isHidden());
    QVERIFY(fx->child<QWidget>("shp1")->isHidden());

    // The list: three centred columns with their captions.
    QCOMPARE(grid()->columnCount(), 3);
    const QStringList captions = {"姓名", "检验项目名称", "项目状态"};
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid()->horizontalHeaderItem(c)->text(), captions[c]);
    QCOMPARE(grid()->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);

    // Polling every 500 ms; shown blank, without any pause, list and caption hidden.
    QCOMPARE(fx->child<QTimer>("tmrReadICK")->interval(), 500);
    QVERIFY(fx->pollingActive());
    QVERIFY(pauseLengths().isEmpty());
    QVERIFY(!listShown());
    QVERIFY(!captionShown());
    QCOMPARE(info(), QString());
    QVERIFY(fx->child<QLabel>("lblInfo")->isVisible());
}

void TestItemStatusWindow::cardFieldRule_data() {
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<QString>("SFYTMQD");
    QTest::addColumn<bool>("shown");
    QTest::newRow("magnetic route") << "TOHIS"
                                    << "N" << true;
    QTest::newRow("barcode setting") << ""
                                     << "Y" << true;
    QTest::newRow("external register value reads IC cards") << "TO_ZHIYHIS"
                                                            << "N" << false;
    QTest::newRow("comparisons are exact") << "tohis"
                                           << "y" << false;
}

void TestItemStatusWindow::cardFieldRule() {
    QFETCH(QString, JYJK);
    QFETCH(QString, SFYTMQD);
    QFETCH(bool, shown);
    fx->station.kiosk.JYJK = JYJK;
    fx->station.kiosk.SFYTMQD = SFYTMQD;
    fx->open<TfrmJY_ZZQDNP>();
    auto* field = fx->child<QLineEdit>("edtICKH");
    QCOMPARE(field->isVisible(), shown);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    if (shown)
        QVERIFY(field->hasFocus());
}

void TestItemStatusWindow::mainWindowOpensItForTheSetting() {
    fx->station.kiosk.SFRGQD = QStringLiteral("N");
    TfrmMain main(fx->station, StationWindows(fx->station, *fx->db));
    main.show();
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1);
    QWidget* child = main.mdiArea()->subWindowList().first()->widget();
    QVERIFY(qobject_cast<TfrmJY_ZZQDNP*>(child));
    QCOMPARE(child->objectName(), QStringLiteral("frmJY_ZZQDNP"));
    main.mdiArea()->closeAllSubWindows();
}

void TestItemStatusWindow::printableReportsPrintOnceThenTakeCard() {
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();

    // The list, in colour: printable specimens first, then the item in the laboratory, then
    // the report printed before.
    QVERIFY(listShown());
    QCOMPARE(grid()->rowCount(), 4);
    const QStringList states = {"可打印", "可打印", "检验中", "已打印"};
    const QList<QColor> colours = {kYellow, kYellow, kBlue, kRed};
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(grid()->item(r, 0)->text(), QStringLiteral("张伟"));
        QCOMPARE(grid()->item(r, 2)->text(), states[r]);
        QCOMPARE(grid()->item(r, 1)->background().color(), colours[r]);
    }

    // Receipts first, then three reports on the station's connection, 3 x 4 s, prompt 1 with
    // the count, 3 s, prompt 3, 2 s more.
    QCOMPARE(fx->receiptBarcodes, QStringList{QStringLiteral("100000000105")});
    QCOMPARE(fx->library->calls.size(), 3);
    const QStringList specimens = {"0001", "0002", "0003"};
    for (int i = 0; i < 3; ++i) {
        const RecordingReportLibrary::Call& call = fx->library->calls[i];
        QCOMPARE(call.specimenNo, specimens[i]);
        QCOMPARE(call.kind, QStringLiteral("M"));
        QCOMPARE(call.flag, 1);
        QVERIFY(call.viaStationConnection);
    }
    QCOMPARE(pauseLengths(), (QList<int>{12000, 3000, 2000}));
    QCOMPARE(fx->pauses[0].text, prompt::printing(3));
    QCOMPARE(fx->pauses[1].text, prompt::printed(3));
    QCOMPARE(fx->pauses[2].text, prompt::takeCard);
    QVERIFY(captionShown());
    QCOMPARE(window().itemStatus().PrintedFlag, QStringLiteral("1"));
    QCOMPARE(fx->child<QLineEdit>("edtName")->text(), QStringLiteral("张伟"));
    QVERIFY(fx->child<QWidget>("pnlPrintInfo")->isHidden());
    QVERIFY(fx->pollingActive());

    // On paper (PDF files): three reports and the receipt.
    const QStringList files = KioskSite::printedFiles();
    QCOMPARE(files.size(), 4);
    QCOMPARE(files.filter(QStringLiteral("-report-")).size(), 3);
    for (const RecordingReportLibrary::Call& call : fx->library->calls)
        QCOMPARE(call.result, 0);

    // Each printed report counted once by the library; the receipt once; nothing spoken.
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("18"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000103")), QStringLiteral("28"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("13"));
    QVERIFY(fx->station.fakePlatform()->shellCalls.isEmpty());
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
}

void TestItemStatusWindow::cardLeftInAndTakenOut() {
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), 3);

    // Still in: the same patient, no new lookup; two reports are still under the limit of 2,
    // but this insertion has printed: the card is asked for, nothing prints again, no pause.
    fx->clearRecords();
    tick();
    QCOMPARE(window().itemStatus().NewPatientFlag, QStringLiteral("0"));
    QCOMPARE(fx->sent(kiosk_statements::kOutpatientItemCount), 0);
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(pauseLengths().isEmpty());
    QCOMPARE(info(), prompt::takeCard);
    QCOMPARE(KioskSite::printedFiles().size(), 4);

    // Still in, nothing printable left: the list shows the printed reports and the prompt asks
    // again for the card, without any pause.
    fx->clearRecords();
    tick();
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(pauseLengths().isEmpty());
    QVERIFY(listShown());
    QCOMPARE(grid()->item(0, 2)->text(), QStringLiteral("检验中"));
    QCOMPARE(grid()->item(1, 2)->text(), QStringLiteral("已打印"));
    QCOMPARE(window().itemStatus().PrintedFlag, QStringLiteral("1"));
    QCOMPARE(info(), prompt::takeCard);
    QVERIFY(captionShown());

    // Taken out: blank, polling on.
    KioskSite::removeCard();
    tick();
    QVERIFY(!listShown());
    QVERIFY(!captionShown());
    QCOMPARE(info(), QString());
    QVERIFY(fx->pollingActive());
    QCOMPARE(window().itemStatus().CardReadFlag, QStringLiteral("0"));

    // Put back: a new insertion, and the two reports still under the limit of 2 print again.
    KioskSite::putIcCard(kZhangWeiCard);
    fx->clearRecords();
    tick();
    QCOMPARE(fx->library->calls.size(), 2);
    QCOMPARE(pauseLengths(), (QList<int>{8000, 3000, 2000}));
    QCOMPARE(fx->pauses[1].text, prompt::printed(2));
}

void TestItemStatusWindow::receiptsByTheSetting_data() {
    QTest::addColumn<QString>("SFDYTHD");
    QTest::addColumn<QStringList>("receipts");
    QTest::newRow("on") << "Y" << QStringList{QStringLiteral("100000000105")};
    QTest::newRow("lower case is off") << "y" << QStringList();
    QTest::newRow("off") << "N" << QStringList();
}

void TestItemStatusWindow::receiptsByTheSetting() {
    QFETCH(QString, SFDYTHD);
    QFETCH(QStringList, receipts);
    fx->station.kiosk.SFDYTHD = SFDYTHD;
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->receiptBarcodes, receipts);
    // The reports print either way.
    QCOMPARE(fx->library->calls.size(), 3);
}

void TestItemStatusWindow::forgottenPatientIsLookedUpAgain() {
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kLiNaCard);
    tick();
    fx->clearRecords();
    tick();
    QCOMPARE(fx->sent(kiosk_statements::kOutpatientItemCount), 0);
    // img2 forgets the patient: the same card is looked up in full.
    QTest::mouseClick(fx->child<QWidget>("img2"), Qt::LeftButton);
    QCOMPARE(window().cycle().LastPatientId, QString());
    tick();
    QCOMPARE(fx->sent(kiosk_statements::kOutpatientItemCount), 1);
    QCOMPARE(window().itemStatus().NewPatientFlag, QStringLiteral("1"));
    QCOMPARE(info(), prompt::nothingPrintable);
}

void TestItemStatusWindow::outcomeOfEachCard_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<bool>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("prints");

    QTest::newRow("items, nothing printable")
        << kLiNaCard << "" << true << prompt::nothingPrintable << 0;
    QTest::newRow("health-check items only") << kMaChaoCard << "" << false << prompt::noItems << 0;
    QTest::newRow("inpatient items only") << "110000100000006"
                                          << "" << false << prompt::noItems << 0;
    QTest::newRow("card without patient") << "110000100000099"
                                          << "" << false << prompt::noItems << 0;
    QTest::newRow("paused card refused") << "110000100000181"
                                         << "" << false << QString() << 0;
    QTest::newRow("no card") << ""
                             << "" << false << QString() << 0;
    QTest::newRow("TO_ZHIYHIS reads the IC card")
        << kZhangWeiCard << "TO_ZHIYHIS" << true << prompt::takeCard << 3;
}

void TestItemStatusWindow::outcomeOfEachCard() {
    QFETCH(QString, card);
    QFETCH(QString, JYJK);
    QFETCH(bool, list);
    QFETCH(QString, text);
    QFETCH(int, prints);
    fx->station.kiosk.JYJK = JYJK;
    fx->open<TfrmJY_ZZQDNP>();
    if (!card.isEmpty())
        KioskSite::putIcCard(card);
    tick();
    QCOMPARE(listShown(), list);
    QCOMPARE(info(), text);
    QCOMPARE(captionShown(), !text.isEmpty());
    QCOMPARE(fx->library->calls.size(), prints);
    // No box, and polling goes on whatever happened.
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(fx->pollingActive());
    QVERIFY(!fx->child<QTimer>("tmrClearInfo")->isActive());
}

void TestItemStatusWindow::statusColours_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour");
    const QColor grid(Qt::white);
    for (const char* s : {"1", "2", "4", "5"})
        QTest::newRow(s) << s << kBlue;
    QTest::newRow("6") << "6" << kYellow;
    QTest::newRow("8") << "8" << kRed;
    QTest::newRow("9") << "9" << kRed;
    QTest::newRow("first character counts") << "61" << kYellow;
    for (const char* s : {"0", "3", "7", "", " 6", "x"})
        QTest::newRow(qPrintable(QStringLiteral("keeps the grid's colour: '%1'").arg(s)))
            << s << grid;
}

void TestItemStatusWindow::statusColours() {
    QFETCH(QString, status);
    QFETCH(QColor, colour);
    fx->open<TfrmJY_ZZQDNP>();
    QColor background(Qt::white);
    window().DBGridEh1GetCellParams(status, background);
    QCOMPARE(background, colour);
}

void TestItemStatusWindow::listPaintsEachStatus() {
    // Rows of every status the list can hold, painted on the screen; statuses "0" and "3" are
    // given the list's own colour by a patient whose items the statement would not select, so
    // a row with them is put through the painting directly.
    fx->site.sql(QStringLiteral("update JY_YW0000 set JGZT00='9' where TXM000='100000000103'"));
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(grid()->rowCount(), 4);
    QCOMPARE(paintedColour(0), kYellow);
    QCOMPARE(paintedColour(1), kYellow);
    QCOMPARE(paintedColour(2), kBlue);
    QCOMPARE(paintedColour(3), kRed); // status 9
    // The text reads on its colour: dark on yellow, light on blue and red.
    QCOMPARE(grid()->item(0, 1)->foreground().color(), QColor(Qt::black));
    QCOMPARE(grid()->item(2, 1)->foreground().color(), QColor(Qt::white));

    // A list whose rows carry statuses "0" and "3" keeps the grid's colour for them.
    window().itemStatus().qryJYXMXX.close();
    window().itemStatus().qryJYXMXX.clear();
    window().itemStatus().qryJYXMXX.add(QStringLiteral(
        "select '张伟' brxm00, '血常规' zlxmjc, '' JYXMZT, '0' jgzt00 from dual union all "
        "select '张伟', '尿常规', '', '3' from dual union all "
        "select '张伟', '肝功能', '可打印', '6' from dual"));
    window().itemStatus().qryJYXMXX.open();
    window().tmrReadICKTimer(); // same card: the list is re-opened and painted again
    const QColor base = grid()->palette().color(QPalette::Base);
    QCOMPARE(paintedColour(0), base);
    QCOMPARE(paintedColour(1), base);
    QCOMPARE(paintedColour(2), kYellow);
}

void TestItemStatusWindow::enterWithoutPollingStartsIt() {
    fx->station.kiosk.SFZDDK = QStringLiteral("N");
    fx->station.kiosk.SFYTMQD = QStringLiteral("Y");
    fx->open<TfrmJY_ZZQDNP>();
    QVERIFY(!fx->pollingActive());
    KioskSite::putIcCard(kZhangWeiCard);
    enter();
    // The card reader was read on Enter; after printing a 2 s pause and none after prompt 3.
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(pauseLengths(), (QList<int>{12000, 2000}));
    QCOMPARE(info(), prompt::takeCard);
    QVERIFY(fx->pollingActive());
}

void TestItemStatusWindow::enterDifferences() {
    fx->station.kiosk.SFYTMQD = QStringLiteral("Y");
    fx->open<TfrmJY_ZZQDNP>();

    // Items, nothing printable: this window's message 4, and the printed flag cleared.
    KioskSite::putIcCard(kLiNaCard);
    enter();
    QVERIFY(listShown());
    QCOMPARE(info(), prompt::noReport);
    QCOMPARE(window().itemStatus().PrintedFlag, QStringLiteral("0"));

    // After a pickup the same text says the reports were printed.
    KioskSite::putIcCard(kZhangWeiCard);
    enter();
    QCOMPARE(window().itemStatus().PrintedFlag, QStringLiteral("1"));
    enter(); // two reports under the limit print again
    enter();
    QCOMPARE(info(), prompt::alreadyPrinted);
    QCOMPARE(window().itemStatus().PrintedFlag, QStringLiteral("0"));

    // No items on the list: blank instead of prompt 5.
    KioskSite::putIcCard(kMaChaoCard);
    enter();
    QVERIFY(!listShown());
    QCOMPARE(info(), QString());
    QVERIFY(!captionShown());

    // No card: blank as well.
    KioskSite::removeCard();
    enter();
    QCOMPARE(info(), QString());
    QVERIFY(!listShown());
    QVERIFY(fx->pollingActive());
}

void TestItemStatusWindow::magneticRoute_data() {
    QTest::addColumn<QString>("swipe");
    QTest::addColumn<int>("prints");
    QTest::newRow("hospital card swiped") << ";61000001=4912?" << 3;
    QTest::newRow("no start sign") << "61000001=4912?" << 0;
    QTest::newRow("unknown card") << ";99999999=0000?" << 0;
    QTest::newRow("quote in the card number") << ";1' OR '1'='1?" << 0;
    QTest::newRow("statement in the text") << ";'; delete from JY_YW0000; --?" << 0;
}

void TestItemStatusWindow::magneticRoute() {
    QFETCH(QString, swipe);
    QFETCH(int, prints);
    fx->station.kiosk.JYJK = QStringLiteral("TOHIS");
    fx->station.kiosk.SFZDDK = QStringLiteral("N");
    fx->open<TfrmJY_ZZQDNP>();
    const QString rowsBefore = fx->value(QStringLiteral("select count(*) from JY_YW0000"));
    auto* field = fx->child<QLineEdit>("edtICKH");
    QTest::keyClicks(field, swipe);
    enter();
    QCOMPARE(fx->library->calls.size(), prints);
    QCOMPARE(listShown(), prints > 0);
    // A refused text or an unknown card leaves the screen blank (the Enter cycle empties it).
    QCOMPARE(info(), prints > 0 ? prompt::takeCard : QString());
    // The field is emptied and keeps the focus; polling runs from now on.
    QCOMPARE(field->text(), QString());
    QVERIFY(field->hasFocus());
    QVERIFY(fx->pollingActive());
    QCOMPARE(fx->value(QStringLiteral("select count(*) from JY_YW0000")), rowsBefore);
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    // The magnetic route keeps no patient for the same-card shortcut.
    QCOMPARE(window().cycle().LastPatientId, QString());
}

void TestItemStatusWindow::printerRefusesTheJob() {
    // The PDF folders lie under a file, so no report and no receipt can be written.
    QVERIFY(writeBytes(KioskSite::libraryFolder().filePath(QStringLiteral("blocker")), "file"));
    KioskSite::setReportPdfFolder(QStringLiteral("blocker/printed"));
    fx->station.site.PRINT.PDFDIR = KioskSite::libraryFolder().filePath(QStringLiteral("blocker"));
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    // The database counts nothing that did not reach paper, the receipt included, so all of it
    // is still due; the patient is told what did not print, and no printer pause is made.
    QCOMPARE(fx->library->calls.size(), 3);
    for (const RecordingReportLibrary::Call& call : fx->library->calls)
        QVERIFY(call.result != 0);
    QVERIFY(KioskSite::printedFiles().isEmpty());
    QCOMPARE(pauseLengths(), (QList<int>{0}));
    QCOMPARE(info(), PrintFailureText(3, 1));
    QVERIFY(info().contains(QStringLiteral("3份报告单")));
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000103")), QStringLiteral("18"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("-3"));

    // The printer takes jobs again: the card, taken out and put back, gets everything that was
    // due (left in, it is only asked for).
    KioskSite::setReportPdfFolder(QStringLiteral("printed"));
    fx->station.site.PRINT.PDFDIR = KioskSite::printedFolder();
    fx->clearRecords();
    tick();
    QCOMPARE(fx->library->calls.size(), 0);
    QCOMPARE(info(), prompt::takeCard);
    KioskSite::removeCard();
    tick();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(KioskSite::printedFiles().size(), 4);
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("13"));
}

void TestItemStatusWindow::databaseGoesAwayDuringATick() {
    const QString serverName = fx->db->DBHis.param(QStringLiteral("SERVER NAME"));
    // The database disappears while the receipts print.
    bool goAway = true;
    fx->services.printReturnReceipts = [&](Query&, Query&, int&) {
        if (goAway) {
            fx->db->DBHis.close();
            fx->db->DBHis.setParam(QStringLiteral("SERVER NAME"),
                                   QStringLiteral("sqlite:gone/away.db"));
        }
        return false;
    };
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    const auto& boxes = fx->station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QVERIFY(fx->pollingActive());
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6"));

    // The database is back: the lookup before had finished, so the same card re-opens its
    // queries, and the reports, never counted, print.
    goAway = false;
    fx->db->DBHis.setParam(QStringLiteral("SERVER NAME"), serverName);
    fx->clearRecords();
    tick();
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(info(), prompt::takeCard);

    // A lookup cut off half-way is not taken for a finished one on the next tick.
    fx->clearRecords();
    KioskSite::putIcCard(kLiNaCard);
    fx->site.sql(QStringLiteral("alter table BM_ZLZD00 rename to BM_ZLZD00_AWAY"));
    tick();
    QCOMPARE(boxes.size(), 1);
    fx->site.sql(QStringLiteral("alter table BM_ZLZD00_AWAY rename to BM_ZLZD00"));
    fx->clearRecords();
    tick();
    QCOMPARE(fx->sent(kiosk_statements::kOutpatientItemCount), 1);
    QVERIFY(listShown());
    QCOMPARE(info(), prompt::nothingPrintable);
}

void TestItemStatusWindow::unsafeReportWindowIsRefused() {
    fx->station.kiosk.BGQJTYX = QStringLiteral("0,'YYYYMMDD') or 1=1 --");
    // The plain kiosk's other settings are not used here: an empty item list is no fault.
    fx->station.kiosk.BTSWCXMZLXM = QString();
    fx->open<TfrmJY_ZZQDNP>();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    tick();
    // One box, when the window started; the ticks look nothing up and show the short notice.
    const auto& boxes = fx->station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(QStringLiteral("BGQJTYX")));
    QCOMPARE(fx->sent(QStringLiteral("or 1=1")), 0);
    QCOMPARE(fx->sent(kiosk_statements::kOutpatientItemCount), 0);
    QCOMPARE(fx->library->calls.size(), 0);
    QCOMPARE(info(), TfrmJY_ZZQD::SettingsFaultText());
    QVERIFY(fx->pollingActive());
}

void TestItemStatusWindow::scalesAndStaysReadable_data() {
    // The list's row type at least, and at most, in pixels: about 26 to 32 on 1080 lines.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rowAtLeast");
    QTest::addColumn<int>("rowAtMost");
    QTest::newRow("design") << QSize(1016, 687) << 16 << 22;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 26 << 32;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 18 << 24;
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 20 << 26;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << 16 << 22;
}

void TestItemStatusWindow::scalesAndStaysReadable() {
    QFETCH(QSize, size);
    QFETCH(int, rowAtLeast);
    QFETCH(int, rowAtMost);
    fx->open<TfrmJY_ZZQDNP>(size);
    KioskSite::putIcCard(kLiNaCard);
    tick();
    QVERIFY(listShown());
    const double s = qMin(size.width() / 1016.0, size.height() / 687.0);
    const QRect screen(QPoint(0, 0), size);
    for (const char* name : {"RzPanel1", "RzPanel4", "img2", "img3", "edtICKH"})
        QVERIFY2(screen.contains(fx->child<QWidget>(name)->geometry()), name);

    // List and prompt side by side over most of the width, with air between them.
    const QRect list = fx->child<QWidget>("RzPanel1")->geometry();
    const QRect prompt = fx->child<QWidget>("RzPanel4")->geometry();
    QVERIFY(prompt.left() - list.right() >= qRound(10 * s));
    QVERIFY(list.width() >= size.width() * 45 / 100);
    QVERIFY(list.width() + prompt.width() >= size.width() * 9 / 10);
    // The touch area beneath the prompt panel still answers a touch.
    auto* img2 = fx->child<QWidget>("img2");
    QCOMPARE(window().childAt(img2->geometry().center()), img2);

    // Rows readable from a step away; captions and legend no smaller than the rows.
    const int row = grid()->font().pixelSize();
    QVERIFY2(row >= rowAtLeast && row <= rowAtMost, qPrintable(QString::number(row)));
    const QFont header = grid()->horizontalHeaderItem(0)->font();
    QVERIFY(header.pixelSize() >= row);
    QVERIFY(fx->child<QLabel>("Label1")->font().pixelSize() >= row);
    for (const char* name : {"Label2", "Label3", "Label4", "Label5"})
        QVERIFY2(fx->child<QLabel>(name)->font().pixelSize() >= row, name);

    // Every caption, row and legend entry shows whole.
    int columns = 0;
    const QFontMetrics headerMetrics(header);
    for (int c = 0; c < 3; ++c) {
        columns += grid()->columnWidth(c);
        QVERIFY(headerMetrics.horizontalAdvance(grid()->horizontalHeaderItem(c)->text()) <
                grid()->columnWidth(c));
    }
    QVERIFY(columns <= grid()->viewport()->width());
    QVERIFY(grid()->horizontalHeader()->height() >= headerMetrics.height());
    const QFontMetrics rowMetrics(grid()->font());
    for (int r = 0; r < grid()->rowCount(); ++r) {
        const QRect cell = grid()->visualRect(grid()->model()->index(r, 1));
        QVERIFY(cell.height() >= rowMetrics.height());
        QVERIFY(rowMetrics.horizontalAdvance(grid()->item(r, 1)->text()) <= cell.width() ||
                cell.height() >= 2 * rowMetrics.height());
    }
    auto* legendBar = fx->child<QWidget>("RzPanel3");
    int previousRight = -1;
    for (const char* name : {"Label2", "Label5", "Label4", "Label3"}) {
        auto* entry = fx->child<QLabel>(name);
        const QFontMetrics metrics(entry->font());
        QVERIFY2(metrics.horizontalAdvance(entry->text()) <= entry->width(), name);
        QVERIFY2(metrics.height() <= entry->height(), name);
        QVERIFY2(entry->geometry().left() > previousRight, name);
        QVERIFY2(legendBar->rect().contains(entry->geometry()), name);
        previousRight = entry->geometry().right();
    }

    // Each prompt keeps its lines: no line breaks anywhere but where its text does, so no
    // word ends up alone on a line, and all lines fit below the caption.
    auto* line = fx->child<QLabel>("lblInfo");
    const QString cardError = QStringLiteral("无效卡或未开卡，请联系管理员，请取卡！");
    for (const QString& text : {prompt::nothingPrintable, prompt::noItems, prompt::takeCard,
                                prompt::noReport, prompt::printing(12), cardError}) {
        if (text == prompt::takeCard)
            window().ShowPickupPrompt(QStringLiteral("3"));
        else if (text == prompt::noItems)
            window().ShowPickupPrompt(QStringLiteral("5"));
        else if (text == prompt::nothingPrintable)
            window().ShowPickupPrompt(QStringLiteral("6"));
        else if (text == prompt::noReport)
            window().ShowKioskMessage(QStringLiteral("4"));
        else if (text == cardError)
            window().ShowKioskMessage(QStringLiteral("7"));
        else
            line->setText(text); // written directly, as the card check does
        line->repaint();
        QCOMPARE(line->text(), text);
        const QFontMetrics metrics(line->font());
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString& part : lines)
            QVERIFY2(metrics.horizontalAdvance(part) <= line->contentsRect().width(),
                     qPrintable(part));
        QVERIFY2(lines.size() * metrics.lineSpacing() <= line->height(), qPrintable(text));
        QVERIFY2(line->font().pixelSize() >= qRound(35 * s * 0.6), qPrintable(text));
    }
    // On a wide screen the take-card prompt keeps its full size on one line.
    if (size.width() >= 1366) {
        window().ShowPickupPrompt(QStringLiteral("3"));
        QCOMPARE(line->font().pixelSize(), qRound(35 * s));
    }
    // A text too long for one line wraps inside the line rather than being cut.
    const QString longText = cardError + cardError + cardError;
    line->setText(longText);
    line->repaint();
    const QFontMetrics metrics(line->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, line->contentsRect().width(), 10000),
                                              Qt::TextWordWrap, longText);
    QVERIFY(needed.height() <= line->height());
    QVERIFY(line->geometry().bottom() < prompt.height());
}

QTEST_MAIN(TestItemStatusWindow)
#include "tst_item_status_window.moc"
