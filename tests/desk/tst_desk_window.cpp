/*
 * Tests the desk window TFrmJY_SKQD through DeskFixture. Each test gets a fresh fixture from init,
 * opens the desk, types into its edits, clicks buttons and rows, and then checks labels, grids,
 * message boxes, the report library's recorded calls and the StatementLog. Searches by barcode,
 * registration number and card are checked for filtering, for binding of typed text and for
 * confidential samples. Other tests cover the result panels for ordinary and microbiology samples,
 * the list colours, and printing through the fake library, the site's report library and a test
 * spooler. cleanup drops the fixture and stops statement recording.
 */
#include "desk/desk_statements.h"
#include "desk_fixture.h"
#include "platform/text_utils.h"
#include "startup/main_window.h"
#include "startup/station_windows.h"

#include "printing/query_result_library.h"
#include "support/test_spooler.h"

#include <QGroupBox>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

// Demo patients used here (demo/seed): 张伟 (registration M000001, barcode 100000000101) with
// reports in most statuses over several days; 周杰 (100000000901) with a urine culture of two
// organisms and a sputum culture without findings; 徐明 (100000001101) with a confidential HIV
// sample of the immunology analyser MY01 (staff 1001 may view it, 1002 may not); 孙丽
// (100000001201) with name colours and a printed, archived sample (status 9).
class TestDeskWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndClose_data();
    void layoutAndClose();
    void statusChoiceAtOpening_data();
    void statusChoiceAtOpening();
    void searchesAndFilters_data();
    void searchesAndFilters();
    void barcodeMatchingNothingKeepsDisplay();
    void hostileTextIsBound_data();
    void hostileTextIsBound();
    void cardSearch_data();
    void cardSearch();
    void confidentialSamples_data();
    void confidentialSamples();
    void ordinaryResults();
    void microbiology();
    void sampleWithoutFindingsEmptiesResults();
    void listColours();
    void printButtonDisabledForArchived();
    void printsTickedRowsInOrder();
    void printLeavesOutWhatMayNotBeViewed_data();
    void printLeavesOutWhatMayNotBeViewed();
    void printFailingMidwayReattachesList();
    void printsThroughReportLibrary();
    void printsThroughTheSpooler_data();
    void printsThroughTheSpooler();
    void repeatedSearchAfterPrint_data();
    void repeatedSearchAfterPrint();
    void clearEmptiesValuesKeepsCaptions();
    void databaseGoneDuringSearch();
    void opensInDeskMode();
    void scalesToScreen();

private:
    // Rebuilt by init for every test, so no site, database or desk carries over from one test to
    // the next.
    std::unique_ptr<DeskFixture> fx;

    // The desk on a site whose Login.INI [PRINT] section is `print`, printing through the site's
    // report library stand-in, with M000001's five reports listed.
    void openWithReportLibrary(const QString& print) {
        // The login file is written, the library file copied and the connection made in that
        // order; the desk opens only after reportLibrary is set, so it prints through the loaded
        // library.
        fx->site.writeLogin(
            QStringLiteral("[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx_Hospital\n[PRINT]\n") +
            print);
        // A failing QVERIFY here returns from this helper only; the calling test then goes on.
        QVERIFY(QFile::copy(QStringLiteral(QUERYRESULT_PATH),
                            fx->station().programFile(QueryResultLibrary::fileName())));
        fx->connect();
        auto library = std::make_shared<QueryResultLibrary>();
        library->load(fx->station().programFolder);
        fx->station().reportLibrary = library;
        fx->open();
        fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
        // The print tests that call this helper rely on all five ready reports of M000001 being
        // listed.
        QCOMPARE(fx->desk->listRowCount(), 5);
    }
};

void TestDeskWindow::init() {
    fx = std::make_unique<DeskFixture>();
}

void TestDeskWindow::cleanup() {
    fx.reset();
    // The log is stopped and emptied after each test, so no statements from one test show up in
    // the next.
    StatementLog::instance().setRecording(false);
    StatementLog::instance().clear();
}

void TestDeskWindow::layoutAndClose_data() {
    QTest::addColumn<QString>("RGQDYCGB");
    QTest::addColumn<bool>("closeByButton");
    // Only an exact upper-case "Y" hides the exit button; "y" keeps it, because the visibility
    // check below compares with "Y" case by case.
    QTest::newRow("close button") << QStringLiteral("N") << true;
    QTest::newRow("logo while button shown") << QStringLiteral("N") << false;
    QTest::newRow("button hidden, logo closes") << QStringLiteral("Y") << false;
    QTest::newRow("lower-case y keeps button") << QStringLiteral("y") << true;
}

void TestDeskWindow::layoutAndClose() {
    QFETCH(QString, RGQDYCGB);
    QFETCH(bool, closeByButton);
    fx->station().kiosk.RGQDYCGB = RGQDYCGB;
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    QCOMPARE(d.windowTitle(), QStringLiteral("刷卡取单"));
    QCOMPARE(fx->button("TBtnExit")->text(), QStringLiteral("关闭(&X)"));
    QCOMPARE(fx->button("TBtnExit")->isVisible(), RGQDYCGB != QLatin1String("Y"));
    QCOMPARE(fx->label("lblWJY"), QStringLiteral("未检验"));
    QCOMPARE(fx->label("lblYSH"), QStringLiteral("已审核"));
    QCOMPARE(fx->label("lblYDY"), QStringLiteral("已打印"));
    // The caption uses the same pink that StatusColour gives status 6.
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lblYSH"))->palette().color(QPalette::WindowText),
             QColor(255, 128, 192));
    QCOMPARE(fx->control<QGroupBox>("rgJGZT")->title(), QStringLiteral("状态"));
    QCOMPARE(d.findChild<QRadioButton*>(QStringLiteral("rgJGZT_2"))->text(),
             QStringLiteral("全　部"));
    QStringList titles;
    for (int c = 0; c < fx->grid("DBGridEh2")->model()->columnCount(); ++c)
        titles.append(fx->grid("DBGridEh2")->model()->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{"选", "姓名", "排样日期", "样本号", "科室", "打印次数"}));
    // The ordinary results page is the one shown when the desk opens.
    QCOMPARE(fx->control<QStackedWidget>("pnlResults")->currentWidget(), fx->control("pnlJYJG"));

    // Either way of closing must reach the fixture's close handling exactly once and hide the
    // desk.
    if (closeByButton)
        QTest::mouseClick(fx->button("TBtnExit"), Qt::LeftButton);
    else
        QTest::mouseDClick(fx->control<QLabel>("imgLogo"), Qt::LeftButton);
    QCOMPARE(fx->closedCount, 1);
    QVERIFY(!d.isVisible());
}

void TestDeskWindow::statusChoiceAtOpening_data() {
    QTest::addColumn<int>("MRDYZT");
    QTest::addColumn<int>("choice");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    // A value above 2 falls back to choice 0, and a negative value leaves no choice selected (-1).
    QTest::newRow("3 counts as 0") << 3 << 0;
    QTest::newRow("negative: none") << -1 << -1;
}

void TestDeskWindow::statusChoiceAtOpening() {
    QFETCH(int, MRDYZT);
    QFETCH(int, choice);
    fx->station().kiosk.MRDYZT = MRDYZT;
    fx->open();
    QCOMPARE(fx->desk->statusChoice(), choice);
    // Before any search started by a key, changing the choice runs nothing.
    fx->clickStatus(1);
    QCOMPARE(fx->desk->statusChoice(), 1);
    // No statement was sent and the list stayed empty.
    QCOMPARE(StatementLog::instance().size(), 0);
    QCOMPARE(fx->desk->listRowCount(), 0);
}

void TestDeskWindow::searchesAndFilters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("rows");
    // d is an alias for DeskFixture::day, so each expected row reads as run date/specimen/status.
    const auto d = &DeskFixture::day;
    // 张伟's reports ready to print, by run date and specimen number; the two items of specimen
    // 0002 form one row.
    const QStringList ready{d(-8) + "/0001/6", d(-7) + "/0001/6", d(-1) + "/0001/6",
                            d(0) + "/0001/6", d(0) + "/0002/6"};
    // The printed rows are in statuses 9 and 8.
    const QStringList printed{d(-30) + "/0001/9", d(0) + "/0003/8"};
    // Every status, the returned specimen without a run date too. (Where a row without a run
    // date sorts differs between engines: the server puts it last, the embedded engine first;
    // the test compares the dated rows in order.)
    const QStringList all{d(-30) + "/0001/9",
                          d(-8) + "/0001/6",
                          d(-7) + "/0001/6",
                          d(-1) + "/0001/6",
                          d(0) + "/0001/6",
                          d(0) + "/0002/6",
                          d(0) + "/0003/8",
                          d(0) + "/0004/2",
                          "/"
                          "/3"};
    // The barcode 100000000103 and the registration number M000001 give the same rows for each
    // choice.
    for (const char* box : {"Edit_TXM", "edtGHH"}) {
        const QString text = QString::fromLatin1(box) == QLatin1String("Edit_TXM")
                                 ? QStringLiteral("100000000103")
                                 : QStringLiteral("M000001");
        QTest::addRow("%s unprinted", box) << QString::fromLatin1(box) << text << 0 << ready;
        QTest::addRow("%s printed", box) << QString::fromLatin1(box) << text << 1 << printed;
        QTest::addRow("%s all", box) << QString::fromLatin1(box) << text << 2 << all;
    }
    // Blanks around the barcode are trimmed before the search, which is why the check below looks
    // for TrimText(text).
    QTest::newRow("barcode with blanks around it")
        << "Edit_TXM" << QStringLiteral("  100000000101 ") << 1 << printed;
    QTest::newRow("inpatient registration number")
        << "edtGHH" << QStringLiteral("Z000006") << 2 << QStringList();
    QTest::newRow("health-check batch only")
        << "Edit_TXM" << QStringLiteral("100000001301") << 2 << QStringList();
}

void TestDeskWindow::searchesAndFilters() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, choice);
    QFETCH(QStringList, rows);
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    auto* edit = d.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    // The search runs with "未打印", then the choice is changed, which runs it again.
    d.setStatusChoice(choice == 0 ? 1 : 0);
    fx->enter(edit, text);
    // Barcode searches record kind "1" and registration searches record kind "2".
    QCOMPARE(d.lastSearchKind(),
             box == QLatin1String("Edit_TXM") ? QStringLiteral("1") : QStringLiteral("2"));
    fx->clickStatus(choice);
    QStringList listed = fx->list();
    // Moves the undated row to the end, wherever the engine sorted it, so that it matches the
    // expected all list.
    if (listed.removeAll(QStringLiteral("//3")) == 1)
        listed.append(QStringLiteral("//3"));
    QCOMPARE(listed, rows);
    // No message box may appear.
    QCOMPARE(fx->boxTexts(), QStringList());
    if (!rows.isEmpty()) {
        // The first row is current and shown.
        QCOMPARE(fx->grid("DBGridEh2")->currentIndex().row(), 0);
        QCOMPARE(fx->label("txtYBH000"), d.listText(0, QStringLiteral("YBH000")));
    }
    // The staff number and the typed text are bound, never pasted into the statement.
    const auto entries = StatementLog::instance().matching(QStringLiteral("VW_JY_YGQXZD"));
    QVERIFY(!entries.isEmpty());
    QVERIFY(!entries.last().sql.contains(TrimText(text)));
    QVERIFY(!entries.last().sql.contains(QStringLiteral("1001")));
}

void TestDeskWindow::barcodeMatchingNothingKeepsDisplay() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000101"));
    QCOMPARE(fx->label("txtBRXM00"), QStringLiteral("张伟"));
    const int results = fx->model("DBGridEh_JYJG")->rowCount();
    QVERIFY(results > 0);
    // A barcode that matches nothing empties the list but shows no message box.
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("999999999999"));
    QCOMPARE(d.listRowCount(), 0);
    QCOMPARE(fx->boxTexts(), QStringList());
    // The sample display is not refreshed by an empty list.
    QCOMPARE(fx->label("txtBRXM00"), QStringLiteral("张伟"));
    QCOMPARE(fx->model("DBGridEh_JYJG")->rowCount(), results);
}

void TestDeskWindow::hostileTextIsBound_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Quote injection, a trailing comment, bare dashes, a 10000-digit number, and control
    // characters with a tab.
    const QString texts[] = {QStringLiteral("100000000101' or '1'='1"),
                             QStringLiteral("M000001'--"), QStringLiteral("--"),
                             QString(10000, QLatin1Char('9')),
                             QStringLiteral("1000\x01\x02\x1b[0m0000101\t")};
    const char* names[] = {"quote", "comment", "dashes", "10000 characters", "control"};
    for (const char* box : {"Edit_TXM", "edtGHH"}) {
        for (int i = 0; i < 5; ++i)
            QTest::addRow("%s %s", box, names[i]) << QString::fromLatin1(box) << texts[i];
    }
}

void TestDeskWindow::hostileTextIsBound() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    // With choice 2 the statement is the unfiltered one, which the check on entries[0] expects
    // with an empty filter argument.
    d.setStatusChoice(2);
    // A fingerprint of JY_YW0000 is taken before and after the search: its row count, the sum of
    // print counts and all statuses joined. Equal fingerprints show the text changed no data.
    const QString before = fx->site
                               .column("select count(*) || '/' || sum(ifnull(DYCS00,0)) || '/' "
                                       "|| group_concat(JGZT00, '') from JY_YW0000")
                               .join(QString());
    fx->enter(d.findChild<QLineEdit*>(box), text);
    QCOMPARE(d.listRowCount(), 0);
    QCOMPARE(fx->boxTexts(), QStringList());
    const auto entries = StatementLog::instance().entries();
    // Exactly one statement was sent, and it returned a result set.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].sql, box == QLatin1String("Edit_TXM")
                                 ? desk_statements::deskByBarcode(QString())
                                 : desk_statements::deskByRegistration(QString()));
    QVERIFY(entries[0].withResult);
    const QString after = fx->site
                              .column("select count(*) || '/' || sum(ifnull(DYCS00,0)) || '/' "
                                      "|| group_concat(JGZT00, '') from JY_YW0000")
                              .join(QString());
    QCOMPARE(after, before);
    // The desk stays usable.
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000101"));
    QVERIFY(d.listRowCount() > 0);
}

void TestDeskWindow::cardSearch_data() {
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<QString>("number"); // card on the reader; empty: none
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("patient");   // CardPatientId afterwards
    QTest::addColumn<QStringList>("names"); // names in the list

    // The card list: every sample with a run date that is not printed, requested, returned or
    // cancelled (张伟: five ready and one in the laboratory; 李娜: three in the laboratory).
    const QStringList zhangWei(6, QStringLiteral("张伟"));
    QTest::newRow("IC card") << QString() << QStringLiteral("110000100000001") << QStringList()
                             << QStringLiteral("20000001") << zhangWei;
    // With JYJK empty, a card without a patient, a card not in the register and a paused card each
    // give their own message and no patient id.
    QTest::newRow("card issued without a patient")
        << QString() << QStringLiteral("110000100000099") << QStringList{"没有检验申请记录!"}
        << QString() << QStringList();
    QTest::newRow("card not in the register")
        << QString() << QStringLiteral("110000100000077")
        << QStringList{"在数据库中不存在此IC卡,请入库登记！"} << QString() << QStringList();
    QTest::newRow("paused card") << QString() << QStringLiteral("110000100000181")
                                 << QStringList{"此卡为暂停使用卡"} << QString() << QStringList();
    // With JYJK "TOHIS" the card is resolved through the hospital system; a card of no request
    // leaves patient id "0", and a missing card gives the read error.
    QTest::newRow("hospital system: card of a request")
        << QStringLiteral("TOHIS") << QStringLiteral("110000100000002") << QStringList()
        << QStringLiteral("20000002") << QStringList(3, QStringLiteral("李娜"));
    QTest::newRow("hospital system: card of no request")
        << QStringLiteral("TOHIS") << QStringLiteral("110000100000001") << QStringList{"无效卡"}
        << QStringLiteral("0") << QStringList();
    QTest::newRow("hospital system: no card")
        << QStringLiteral("TOHIS") << QString() << QStringList{"读卡出错！"} << QString()
        << QStringList();
    QTest::newRow("no card") << QString() << QString() << QStringList() << QString()
                             << QStringList();
}

void TestDeskWindow::cardSearch() {
    QFETCH(QString, JYJK);
    QFETCH(QString, number);
    QFETCH(QStringList, boxes);
    QFETCH(QString, patient);
    QFETCH(QStringList, names);
    fx->station().kiosk.JYJK = JYJK;
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    // An earlier barcode search fills the list; its kind stays the last key search.
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000001201"));
    QVERIFY(d.listRowCount() > 0);
    fx->clearBoxes();

    // The fixture's card takes two numbers; the inner one here is the card number with its first
    // digit replaced by 8.
    QString inner = number;
    if (!inner.isEmpty())
        inner[0] = QLatin1Char('8');
    fx->putCard(number, inner);
    QTest::mouseClick(fx->button("btnReadK"), Qt::LeftButton);
    // The card button leaves lastSearchKind at "1", from the barcode search.
    QCOMPARE(d.lastSearchKind(), QStringLiteral("1"));
    // No wait cursor may remain after the read, whatever its outcome.
    QVERIFY(!QApplication::overrideCursor());
    // When JYJK is set and no card is present, cardPatientId is not checked.
    if (!number.isEmpty() || JYJK.isEmpty())
        QCOMPARE(d.cardPatientId(), patient);

    // Without a card the card part gives its own message first.
    QStringList texts = fx->boxTexts();
    if (number.isEmpty()) {
        QCOMPARE(texts.size(), boxes.size() + 1);
        texts.removeFirst();
    }
    QCOMPARE(texts, boxes);
    QStringList listNames;
    for (int r = 0; r < d.listRowCount(); ++r)
        listNames.append(d.listText(r, QStringLiteral("BRXM00")));
    if (!names.isEmpty()) {
        QCOMPARE(listNames, names);
        // Enter in the card box reads the card again and makes the card the last search.
        fx->enter(fx->edit("EditICKh"), QStringLiteral("ignored"));
        QCOMPARE(d.lastSearchKind(), QStringLiteral("0"));
        QCOMPARE(d.listRowCount(), names.size());
    } else if (texts == QStringList{"没有检验申请记录!"}) {
        QCOMPARE(d.listRowCount(), 0); // the list is closed
    } else {
        QCOMPARE(listNames.value(0), QStringLiteral("孙丽")); // left as it was
    }
    // The card's values reach the database bound.
    for (const auto& entry : StatementLog::instance().entries())
        QVERIFY2(number.isEmpty() || !entry.sql.contains(number), qPrintable(entry.sql));
}

void TestDeskWindow::confidentialSamples_data() {
    QTest::addColumn<int>("staffNo");
    // Granting staff 0 the viewing right on MY01 shows that staff number 0 is checked against the
    // rights table like any other number.
    QTest::addColumn<bool>("grantStaffZero");
    QTest::addColumn<bool>("mayView");
    QTest::newRow("staff with the right") << 1001 << false << true;
    QTest::newRow("staff without it") << 1002 << false << false;
    QTest::newRow("staff number 0") << 0 << false << false;
    QTest::newRow("staff number 0 granted") << 0 << true << true;
}

void TestDeskWindow::confidentialSamples() {
    QFETCH(int, staffNo);
    QFETCH(bool, grantStaffZero);
    QFETCH(bool, mayView);
    if (grantStaffZero)
        fx->site.sql(QStringLiteral("insert into XT_YGQX00 (YGBH00, QXLX00, QXGNDH, YQDH00) values "
                                    "(0,'JGCL','CKJM','MY01')"));
    fx->open(staffNo);
    TFrmJY_SKQD& d = *fx->desk;
    // First an ordinary sample with results, then the confidential one (HIV, 0061).
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000001101"));
    QCOMPARE(fx->list().size(), 2);
    QCOMPARE(d.listText(0, QStringLiteral("YBH000")), QStringLiteral("0061"));
    // YXDY00 is "Y" where the signed-in staff may view the sample and "N" otherwise; the ordinary
    // sample 0062 is "Y" for every staff number.
    QCOMPARE(d.listText(0, QStringLiteral("YXDY00")),
             mayView ? QStringLiteral("Y") : QStringLiteral("N"));
    QCOMPARE(d.listText(1, QStringLiteral("YXDY00")), QStringLiteral("Y"));
    // The ordinary sample is shown first so its results fill the grid; the refused case below then
    // proves they are cleared.
    fx->clickRow(fx->grid("DBGridEh2"), 1);
    QCOMPARE(fx->label("txtYBH000"), QStringLiteral("0062"));
    QVERIFY(fx->model("DBGridEh_JYJG")->rowCount() > 0);
    fx->clearBoxes();
    // With the log emptied, sent(kResultsLine1) counts only the statements sent for row 0.
    StatementLog::instance().clear();

    fx->clickRow(fx->grid("DBGridEh2"), 0);
    QCOMPARE(fx->label("txtYBH000"), QStringLiteral("0061"));
    QCOMPARE(fx->label("txtZLXMJC"), QStringLiteral("HIV抗体"));
    if (mayView) {
        QCOMPARE(fx->boxTexts(), QStringList());
        QCOMPARE(fx->column(fx->model("DBGridEh_JYJG"), QStringLiteral("BGXMMC")),
                 QStringList{"HIV抗体"});
    } else {
        QCOMPARE(fx->boxTexts(), QStringList{"您没有查看机密标本的权限，请联系系统管理员！"});
        // The refusal box carries the desk's caption.
        QCOMPARE(fx->station().recordedDialogs()->boxes[0].caption, QStringLiteral("检验自动取单"));
        // No result of the earlier sample stands beside this header.
        QCOMPARE(fx->model("DBGridEh_JYJG")->rowCount(), 0);
        // No results query is sent for the refused sample.
        QCOMPARE(fx->sent(desk_statements::kResultsLine1), 0);
    }
}

void TestDeskWindow::ordinaryResults() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
    // Today's 0001: the blood count.
    fx->clickRow(fx->grid("DBGridEh2"), 3);
    QCOMPARE(fx->label("txtYBH000"), QStringLiteral("0001"));
    QCOMPARE(fx->label("txtZLXMJC"), QStringLiteral("血常规"));
    QCOMPARE(fx->label("txtBRXM00"), QStringLiteral("张伟"));
    QCOMPARE(fx->label("txtXB0000"), QStringLiteral("男"));
    QCOMPARE(fx->label("txtZYHGHH"), QStringLiteral("M000001"));
    QCOMPARE(fx->label("lblZYHGHH"), QStringLiteral("挂 号 号:"));
    QCOMPARE(fx->label("txtSQKSMC"), QStringLiteral("内科门诊"));
    QCOMPARE(fx->label("txtZDMC00"), QStringLiteral("上呼吸道感染"));
    const QString today = testToday().toString(QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(fx->label("txtSQ0000"), today);
    QCOMPARE(fx->label("txtPY0000"), today);
    QCOMPARE(fx->label("txtBGRXM0"), QStringLiteral("张丽"));
    QCOMPARE(fx->control<QStackedWidget>("pnlResults")->currentWidget(), fx->control("pnlJYJG"));
    QCOMPARE(fx->column(fx->model("DBGridEh_JYJG"), QStringLiteral("BZBM00")),
             (QStringList{"WBC", "NEUT%", "RBC", "HGB", "PLT"}));
    // RN numbers the result lines from 1 to 5.
    QCOMPARE(fx->column(fx->model("DBGridEh_JYJG"), QStringLiteral("RN")),
             (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(fx->model("DBGridEh_JYJG")->text(0, QStringLiteral("CKFW00")),
             QStringLiteral("3.5-9.5"));
    // A sample with ordinary results never opens the microbiology queries.
    QCOMPARE(fx->sent(desk_statements::kOrganismsLine1), 0);
    QCOMPARE(fx->sent(desk_statements::kSensitivities), 0);
    // The auditor's caption and name stay hidden.
    QVERIFY(!d.findChild<QLabel*>(QStringLiteral("lblSHR"))->isVisible());
    QVERIFY(!d.findChild<QLabel*>(QStringLiteral("txtJYRXM0"))->isVisible());
}

void TestDeskWindow::microbiology() {
    fx->open();
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000901"));
    QCOMPARE(fx->list().size(), 2); // the urine and the sputum culture; the blood culture runs
    QCOMPARE(fx->label("txtYBH000"), QStringLiteral("0051"));
    // The microbiology page pnlXJJG is shown, and the ordinary results grid is empty.
    QCOMPARE(fx->control<QStackedWidget>("pnlResults")->currentWidget(), fx->control("pnlXJJG"));
    QCOMPARE(fx->model("DBGridEh_JYJG")->rowCount(), 0);
    QCOMPARE(fx->column(fx->model("DBGridEh_BBJD"), QStringLiteral("ZWMC00")),
             (QStringList{"大肠埃希菌", "肺炎克雷伯菌"}));
    QCOMPARE(
        fx->column(fx->model("DBGridEh_YMJG"), QStringLiteral("KSSMC0")),
        (QStringList{"氨苄西林", "氨苄西林/舒巴坦", "哌拉西林/他唑巴坦", "头孢呋辛", "头孢曲松",
                     "头孢他啶", "亚胺培南", "庆大霉素", "左氧氟沙星", "复方新诺明"}));
    QCOMPARE(fx->model("DBGridEh_YMJG")->text(0, QStringLiteral("YMSM00")), QStringLiteral("耐药"));
    QCOMPARE(fx->memo("Memo_BBPY")->toPlainText(),
             QStringLiteral("中段尿标本，送检及时，符合培养要求。"));
    QVERIFY(fx->memo("Memo_ZJPY")->toPlainText().startsWith(QStringLiteral("大肠埃希菌产ESBLs")));

    // The second organism: its own sensitivities; the comments are loaded again.
    const int commentQueries = fx->sent(desk_statements::kComments);
    fx->clickRow(fx->grid("DBGridEh_BBJD"), 1);
    QCOMPARE(fx->column(fx->model("DBGridEh_YMJG"), QStringLiteral("KSSMC0")),
             (QStringList{"氨苄西林", "哌拉西林/他唑巴坦", "头孢曲松", "亚胺培南", "左氧氟沙星"}));
    QCOMPARE(fx->column(fx->model("DBGridEh_YMJG"), QStringLiteral("YMJG00")),
             (QStringList{">=32", "<=4", "<=1", "<=0.25", "<=0.12"}));
    QCOMPARE(fx->sent(desk_statements::kComments), commentQueries + 1);
    QCOMPARE(fx->memo("Memo_BBPY")->toPlainText(),
             QStringLiteral("中段尿标本，送检及时，符合培养要求。"));
    // Back to the first.
    fx->clickRow(fx->grid("DBGridEh_BBJD"), 0);
    // Back on the first organism, its ten sensitivities return.
    QCOMPARE(fx->model("DBGridEh_YMJG")->rowCount(), 10);
    // Every value of the organism and the sample went in bound.
    const auto last = StatementLog::instance().matching(desk_statements::kSensitivities).last();
    QVERIFY(!last.sql.contains(QStringLiteral("ECO")));
    // The sensitivity query has three bound values and no organism code in its text.
    QCOMPARE(last.values.size(), 3);
}

void TestDeskWindow::sampleWithoutFindingsEmptiesResults() {
    fx->open();
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000901"));
    QCOMPARE(fx->model("DBGridEh_BBJD")->rowCount(), 2);
    fx->clickRow(fx->grid("DBGridEh2"), 1); // the sputum culture: no results, no organisms
    QCOMPARE(fx->label("txtYBH000"), QStringLiteral("0052"));
    QCOMPARE(fx->label("txtZLXMJC"), QStringLiteral("痰培养"));
    // Neither panel is brought forward, and nothing of the urine culture stays beside it.
    QCOMPARE(fx->control<QStackedWidget>("pnlResults")->currentWidget(), fx->control("pnlXJJG"));
    QCOMPARE(fx->model("DBGridEh_BBJD")->rowCount(), 0);
    QCOMPARE(fx->model("DBGridEh_YMJG")->rowCount(), 0);
    QCOMPARE(fx->memo("Memo_BBPY")->toPlainText(), QString());
    QCOMPARE(fx->memo("Memo_ZJPY")->toPlainText(), QString());
    QCOMPARE(fx->boxTexts(), QStringList());
}

void TestDeskWindow::listColours() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    // Choice 2 lists all five samples, the printed and archived ones included.
    d.setStatusChoice(2);
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000001201"));
    // 孙丽: 0071 (6, "255,200,200"), 0072 (7, "0, 128 ,255"), 0073 (8, "300,0,0"),
    // 0074 (6, "abc"), 0075 (9, no colour).
    QCOMPARE(fx->column(fx->model("DBGridEh2"), QStringLiteral("YBH000")),
             (QStringList{"0071", "0072", "0073", "0074", "0075"}));
    // An invalid QColor stands for no colour, so the grid default shows.
    const QColor none;
    const QList<QColor> rowColours{QColor(255, 128, 192), none, QColor(0, 255, 0),
                                   QColor(255, 128, 192), QColor(0, 255, 0)};
    const QList<QColor> nameColours{QColor(255, 200, 200), QColor(0, 128, 255), QColor(44, 0, 0),
                                    QColor(255, 255, 255), none};
    // Select nothing so that the cells show their own colours.
    fx->grid("DBGridEh2")->clearSelection();
    fx->grid("DBGridEh2")->setCurrentIndex(QModelIndex());
    // The grid is resized so that all five rows and the name column are on screen for the grab.
    fx->grid("DBGridEh2")->resize(600, 300);
    const QImage image = fx->grid("DBGridEh2")->viewport()->grab().toImage();
    for (int r = 0; r < 5; ++r) {
        const QVariant background =
            fx->model("DBGridEh2")->data(fx->model("DBGridEh2")->index(r, 3), Qt::BackgroundRole);
        // An absent BackgroundRole compares as an invalid colour; the colour follows the status,
        // so both status-6 rows get pink.
        QCOMPARE(background.isValid() ? background.value<QColor>() : QColor(), rowColours[r]);
        // The name cell is filled with its own colour where one is set (its bottom right corner
        // holds no text).
        const QRect cell = fx->grid("DBGridEh2")->visualRect(fx->model("DBGridEh2")->index(r, 1));
        const QColor painted = image.pixelColor(cell.right() - 2, cell.bottom() - 2);
        // Where no name colour is set, the name cell shows the row colour: row 1 paints
        // (0,128,255) over no row colour, and row 4 paints the status-9 lime.
        const QColor expected = nameColours[r].isValid() ? nameColours[r] : rowColours[r];
        QCOMPARE(painted, expected);
    }
}

void TestDeskWindow::printButtonDisabledForArchived() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    d.setStatusChoice(1);
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000001201"));
    // Choice 1 lists statuses 8 and 9; the print button is disabled only while the status-9 row is
    // current.
    QCOMPARE(fx->column(fx->model("DBGridEh2"), QStringLiteral("JGZT00")), (QStringList{"8", "9"}));
    QVERIFY(fx->button("btnPrint")->isEnabled());
    fx->clickRow(fx->grid("DBGridEh2"), 1);
    QVERIFY(!fx->button("btnPrint")->isEnabled());
    fx->clickRow(fx->grid("DBGridEh2"), 0);
    QVERIFY(fx->button("btnPrint")->isEnabled());
}

void TestDeskWindow::printsTickedRowsInOrder() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
    // The listed rows, read as run date/specimen/status, give the call order the library must see.
    const QStringList ticked = fx->list();
    QCOMPARE(ticked.size(), 5);
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    QStringList printed;
    for (const PrintCall& c : fx->library->calls) {
        printed.append(c.runDate + "/" + c.specimenNo + "/" + c.status);
        // Each call repeats the specimen number, carries staff 1001, kind "M" and flag 0, and
        // names the HIS_DB connection in any letter case.
        QCOMPARE(c.specimenNo2, c.specimenNo);
        QCOMPARE(c.staffNo, QStringLiteral("1001"));
        QCOMPARE(c.kind, QStringLiteral("M"));
        QCOMPARE(c.flag, 0);
        QCOMPARE(c.connectionAlias.toUpper(), QStringLiteral("HIS_DB"));
    }
    QCOMPARE(printed, ticked);
    QCOMPARE(fx->boxTexts(), QStringList());
    // The registration search ran again: nothing is left unprinted, and "全　部" shows the
    // raised counts.
    QCOMPARE(d.listRowCount(), 0);
    fx->clickStatus(2);
    for (int r = 0; r < d.listRowCount(); ++r) {
        // Only the rows that were ticked are checked: each now has status 8 and a print count of
        // 1.
        if (ticked.contains(d.listText(r, QStringLiteral("PYRQ00")) + "/" +
                            d.listText(r, QStringLiteral("YBH000")) + "/6")) {
            QCOMPARE(d.listText(r, QStringLiteral("JGZT00")), QStringLiteral("8"));
            QCOMPARE(d.listText(r, QStringLiteral("DYCS00")), QStringLiteral("1"));
        }
    }
    // Nothing ticked: no call, the list is still rebuilt.
    fx->library->calls.clear();
    fx->clickStatus(1);
    // Under choice 1 a status-8 row is made current so the button is enabled; nothing there is
    // ticked, so no call is made, but the printed-list search is sent once.
    const int printedRow =
        fx->column(fx->model("DBGridEh2"), QStringLiteral("JGZT00")).indexOf("8");
    fx->clickRow(fx->grid("DBGridEh2"), printedRow);
    QVERIFY(fx->button("btnPrint")->isEnabled());
    StatementLog::instance().clear();
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    QCOMPARE(fx->library->calls.size(), 0);
    QCOMPARE(fx->sent(desk_statements::deskByRegistration(desk_statements::kPrinted)), 1);
}

void TestDeskWindow::printLeavesOutWhatMayNotBeViewed_data() {
    QTest::addColumn<int>("staffNo");
    QTest::newRow("staff without the right") << 1002;
    QTest::newRow("nobody signed in") << 0;
}

void TestDeskWindow::printLeavesOutWhatMayNotBeViewed() {
    QFETCH(int, staffNo);
    fx->open(staffNo);
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000001101"));
    // Both rows are ticked for printing, the confidential one included.
    QCOMPARE(fx->column(fx->model("DBGridEh2"), QStringLiteral("DY0000")), (QStringList{"Y", "Y"}));
    fx->clearBoxes();
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    // Only 0062 reaches the library, under the signed-in staff number, and the message counts one
    // report left out for lack of the right.
    QCOMPARE(fx->library->calls.size(), 1);
    QCOMPARE(fx->library->calls[0].specimenNo, QStringLiteral("0062"));
    QCOMPARE(fx->library->calls[0].staffNo, QString::number(staffNo));
    const QStringList texts = fx->boxTexts();
    QVERIFY2(texts.size() >= 1 && texts[0].contains(QStringLiteral("有 1 份")) &&
                 texts[0].contains(QStringLiteral("没有查看权限")),
             qPrintable(texts.join(" | ")));
    // The query on this barcode must return one row, still in status 6.
    QCOMPARE(fx->site.column("select JGZT00 from JY_YW0000 where TXM000 = '100000001101'"),
             QStringList{"6"});
}

void TestDeskWindow::printFailingMidwayReattachesList() {
    fx->open();
    // The failure is set before the search, so the second print call fails and its message is
    // shown.
    fx->library->failAtCall = 2;
    fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    QCOMPARE(fx->library->calls.size(), 2);
    QCOMPARE(fx->boxTexts(), QStringList{"打印机脱机"});
    // The list reacts to its current row again.
    fx->clickRow(fx->grid("DBGridEh2"), 0);
    // Row 0 shows day -8 and row 2 shows day -1, so the details follow the clicked row again after
    // the failure.
    QCOMPARE(fx->label("txtPY0000"),
             testToday().addDays(-8).toString(QStringLiteral("yyyy.MM.dd")));
    fx->clickRow(fx->grid("DBGridEh2"), 2);
    QCOMPARE(fx->label("txtPY0000"),
             testToday().addDays(-1).toString(QStringLiteral("yyyy.MM.dd")));
}

// The whole road through the site's report library stand-in: one PDF per ticked report in the
// PDF folder of Login.INI, each print recorded by the library on the lent connection.
void TestDeskWindow::printsThroughReportLibrary() {
    // PDFDIR=printed makes the library write its PDFs into the printed folder of the program
    // folder.
    openWithReportLibrary(QStringLiteral("PDFDIR=printed\n"));
    TFrmJY_SKQD& d = *fx->desk;
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    QCOMPARE(fx->boxTexts(), QStringList());
    const QDir printed(fx->station().programFile(QStringLiteral("printed")));
    QCOMPARE(printed.entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 5);
    // The rebuilt list holds nothing unprinted any more; the library counted every print.
    QCOMPARE(d.listRowCount(), 0);
    QCOMPARE(fx->site.column("select count(*) from JY_YW0000 where BRID00 = '20000001' and "
                             "JGZT00 = '6'"),
             QStringList{"0"});
    // Today's specimen 0002 has two items; both move to status 8 with a print count of 1.
    QCOMPARE(fx->site.column(qPrintable("select JGZT00 || '/' || DYCS00 from JY_YW0000 where "
                                        "BRID00 = '20000001' and YBH000 = '0002' and PYRQ00 = '" +
                                        DeskFixture::day(0) + "'")),
             (QStringList{"8/1", "8/1"})); // one report of two items
}

void TestDeskWindow::printsThroughTheSpooler_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("finished");    // jobs the printer finished
    QTest::addColumn<QString>("printer"); // what the box says of the printer
    QTest::newRow("queue stopped") << "stopped" << 0 << "打印机desk：打印机已停止";
    // With the scripted failure, four jobs finish and one report goes unprinted; with the stopped
    // queue, none finish.
    QTest::newRow("second report fails") << "fail" << 4 << "打印机desk没有打印完";
}

// Printing through the spooler: the box names the printer and why, lists what did not print,
// and the rebuilt list still holds it; the fault is recorded.
void TestDeskWindow::printsThroughTheSpooler() {
    QFETCH(QString, fault);
    QFETCH(int, finished);
    QFETCH(QString, printer);
    TestSpooler spooler;
    // The spooler and its "desk" queue must start; if not, the spooler's last error is reported.
    QVERIFY2(spooler.start(), qPrintable(spooler.lastError()));
    QVERIFY2(spooler.addTestQueue(QStringLiteral("desk")), qPrintable(spooler.lastError()));
    // "stopped" disables the queue, so no job finishes.
    if (fault == QLatin1String("stopped"))
        QVERIFY(spooler.disable(QStringLiteral("desk")));
    else
        spooler.script(QStringLiteral("desk"), {QStringLiteral("finish"), QStringLiteral("fail")});
    // The site's settings say PDFDIR nowhere; the station's own are set to the same.
    fx->station().site.PRINT.PDFDIR.clear();
    fx->station().site.PRINT.PRINTER = QStringLiteral("desk");
    // JOBWAITMS=3000 is part of the [PRINT] section written to Login.INI.
    openWithReportLibrary(QStringLiteral("PRINTER=desk\nJOBWAITMS=3000\n"));
    TFrmJY_SKQD& d = *fx->desk;
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);

    const QStringList boxes = fx->boxTexts();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(printer), qPrintable(boxes.first()));
    // The box counts 5 - finished unprinted reports: 5 when the queue is stopped, and 1 with the
    // failing script.
    QVERIFY2(boxes.first().contains(QStringLiteral("有 %1 份报告未能打印").arg(5 - finished)),
             qPrintable(boxes.first()));
    QCOMPARE(int(spooler.finishedJobs(QStringLiteral("desk")).size()), finished);
    // The unprinted reports stay in the rebuilt list.
    QCOMPARE(d.listRowCount(), 5 - finished);
    // Exactly one error record names the printer.
    QCOMPARE(fx->site.column("select count(*) from XT_ERROR0 where E_MSG0 like '%打印机desk%'"),
             QStringList{"1"});
    spooler.stop();
    // Stopping the spooler leaves no process id.
    QCOMPARE(spooler.processId(), 0);
}

void TestDeskWindow::repeatedSearchAfterPrint_data() {
    QTest::addColumn<QString>("lastKind");  // the key search before the card button
    QTest::addColumn<int>("cardReads");     // card reads by the print run
    QTest::addColumn<QString>("listAfter"); // whose list stands after the print run
    // Without a key search the list is left as the card button made it; the barcode and
    // registration boxes are searched again, and a card search reads the card once more.
    QTest::newRow("no key search: list unchanged") << QString() << 0 << QStringLiteral("张伟");
    QTest::newRow("barcode: its box again") << QStringLiteral("1") << 0 << QStringLiteral("孙丽");
    QTest::newRow("registration: its box again")
        << QStringLiteral("2") << 0 << QStringLiteral("周杰");
    QTest::newRow("card: read again") << QStringLiteral("0") << 1 << QStringLiteral("张伟");
}

void TestDeskWindow::repeatedSearchAfterPrint() {
    QFETCH(QString, lastKind);
    QFETCH(int, cardReads);
    QFETCH(QString, listAfter);
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    d.setStatusChoice(2);
    // Both boxes hold text and a card is on the reader before any key is pressed, so the re-run
    // after printing can use whichever search was last.
    fx->edit("Edit_TXM")->setText(QStringLiteral("100000001201"));
    fx->edit("edtGHH")->setText(QStringLiteral("M000009"));
    fx->putCard(QStringLiteral("110000100000001"), QStringLiteral("810000100000001"));
    if (lastKind == QLatin1String("1"))
        QTest::keyClick(fx->edit("Edit_TXM"), Qt::Key_Return);
    else if (lastKind == QLatin1String("2"))
        QTest::keyClick(fx->edit("edtGHH"), Qt::Key_Return);
    else if (lastKind == QLatin1String("0"))
        QTest::keyClick(fx->edit("EditICKh"), Qt::Key_Return);
    QCOMPARE(d.lastSearchKind(), lastKind);
    // The card button fills the list with 张伟's samples and leaves the kind alone.
    QTest::mouseClick(fx->button("btnReadK"), Qt::LeftButton);
    QCOMPARE(d.listText(0, QStringLiteral("BRXM00")), QStringLiteral("张伟"));
    // Row 1 is made current rather than the archived first row, so the print button is enabled.
    fx->clickRow(fx->grid("DBGridEh2"),
                 1); // not the archived first row: the button is enabled there
    // With the log emptied, sent() counts only the statements of the print run.
    StatementLog::instance().clear();
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton);
    QCOMPARE(fx->boxTexts(), QStringList());
    // After printing, the list belongs to the search recorded by lastSearchKind, or stays the card
    // button's list when there was none.
    QCOMPARE(d.listText(0, QStringLiteral("BRXM00")), listAfter);
    // Each card read sends a statement reading from IC_YHXX00.
    QCOMPARE(fx->sent(QStringLiteral("from IC_YHXX00")), cardReads);
    QCOMPARE(fx->library->calls.size(), 5);
}

void TestDeskWindow::clearEmptiesValuesKeepsCaptions() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000901"));
    // These boxes are filled after the search, to show that Clear empties them as well.
    fx->edit("edtGHH")->setText(QStringLiteral("M000009"));
    fx->edit("EditICKh")->setText(QStringLiteral("123"));
    QCOMPARE(fx->label("txtBRXM00"), QStringLiteral("周杰"));
    QTest::mouseClick(fx->button("btnClear"), Qt::LeftButton);
    QCOMPARE(fx->edit("edtGHH")->text(), QString());
    QCOMPARE(fx->edit("EditICKh")->text(), QString());
    QCOMPARE(fx->edit("Edit_TXM")->text(), QString());
    QCOMPARE(fx->label("txtBRXM00"), QString());
    QCOMPARE(fx->label("txtPY0000"), QString());
    // The clear empties the value labels but leaves their captions.
    QCOMPARE(fx->label("lblXM"), QStringLiteral("姓   名:"));
    QCOMPARE(fx->label("lblJYRQ"), QStringLiteral("检验日期:"));
    QCOMPARE(d.listRowCount(), 0);
    QCOMPARE(fx->model("DBGridEh_JYJG")->rowCount(), 0);
    // The microbiology panel and the comments stay as they were.
    QCOMPARE(fx->model("DBGridEh_BBJD")->rowCount(), 2);
    QVERIFY(!fx->memo("Memo_BBPY")->toPlainText().isEmpty());
}

void TestDeskWindow::databaseGoneDuringSearch() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    fx->enter(fx->edit("Edit_TXM"), QStringLiteral("100000000101"));
    QVERIFY(d.listRowCount() > 0);
    // The server goes away: the connection is lost and cannot be opened again.
    const QString password = fx->db->DBHis.param(QStringLiteral("PASSWORD"));
    fx->db->DBHis.close();
    // The closed connection cannot reopen with the wrong password, so the next search fails.
    fx->db->DBHis.setParam(QStringLiteral("PASSWORD"), QStringLiteral("wrong"));
    fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
    QCOMPARE(fx->boxTexts().size(), 1);
    // The failed search shows exactly one error box.
    QCOMPARE(fx->station().recordedDialogs()->boxes[0].kind, int(BoxError));
    QCOMPARE(d.listRowCount(), 0);
    QTest::mouseClick(fx->button("btnPrint"), Qt::LeftButton); // nothing listed: nothing printed
    QCOMPARE(fx->library->calls.size(), 0);
    // Back again: the desk goes on.
    fx->db->DBHis.setParam(QStringLiteral("PASSWORD"), password);
    fx->clearBoxes();
    fx->enter(fx->edit("edtGHH"), QStringLiteral("M000001"));
    QCOMPARE(fx->boxTexts(), QStringList());
    // With the password restored, the same search lists all five rows again with no message.
    QCOMPARE(d.listRowCount(), 5);
}

void TestDeskWindow::opensInDeskMode() {
    fx->connect();
    Station& station = fx->station();
    // SFRGQD "Y" makes the main window open the desk after sign-in.
    station.kiosk.SFRGQD = QStringLiteral("Y");
    // Each outcome gets a new main window, once with a successful sign-in and once with a refused
    // one.
    for (const bool signInOk : {true, false}) {
        TfrmMain main(station, StationWindows(station, *fx->db));
        int signIns = 0;
        // The handler counts the requests and returns the sign-in outcome through the pointer.
        QObject::connect(&main, &TfrmMain::signInRequested, [&](bool* signedIn) {
            ++signIns;
            *signedIn = signInOk;
        });
        main.show();
        main.FormShow();
        // FormShow asks for sign-in exactly once.
        QCOMPARE(signIns, 1);
        auto* desk = main.findChild<TFrmJY_SKQD*>(QStringLiteral("FrmJY_SKQD"));
        // The desk exists only after a successful sign-in, and FindChildWindow must agree with
        // findChild.
        QCOMPARE(desk != nullptr, signInOk);
        QCOMPARE(main.FindChildWindow(QStringLiteral("frmJY_SKQD")), signInOk);
        if (desk) {
            // Closing the desk closes the main window, which ends the program.
            QTest::mouseClick(desk->findChild<QPushButton*>(QStringLiteral("TBtnExit")),
                              Qt::LeftButton);
            // QTRY_VERIFY polls until the main window is hidden, because that may only happen
            // after events are processed.
            QTRY_VERIFY(!main.isVisible());
        }
    }
}

void TestDeskWindow::scalesToScreen() {
    fx->open();
    TFrmJY_SKQD& d = *fx->desk;
    // At its design size the desk's scale is exactly 1.0.
    QCOMPARE(d.designScale(), 1.0);
    const int designList = fx->grid("DBGridEh2")->width();
    // At 1920 by 1000 the scale passes 1.5: the list more than doubles its width, the results grid
    // grows past 1100 pixels, and the barcode font grows past 22.5 pixels (15 × 1.5).
    d.resize(1920, 1000);
    QVERIFY(d.designScale() > 1.5);
    QVERIFY(fx->grid("DBGridEh2")->width() > designList * 2);
    QVERIFY(fx->grid("DBGridEh_JYJG")->width() > 1100);
    QVERIFY(fx->edit("Edit_TXM")->font().pixelSize() > 15 * 1.5);
}

QTEST_MAIN(TestDeskWindow)
#include "tst_desk_window.moc"
