// The kiosk through its window on the demo site: the simulated card reader, the demo database,
// a report library that records prints at the database, and the pauses and boxes recorded.
#include "kiosk_fixture.h"

#include "database/sql_helpers.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/report_print_run.h"
#include "kiosk/speak_report_count.h"
#include "platform/gbk.h"

using namespace kiosk_text;

namespace {

// Card number that most tests put on the simulated reader; they expect its patient to have three
// printable reports of the test day, one returned specimen whose receipt prints first, and one
// item whose report is still pending.
const QString kZhangWeiCard = QStringLiteral("110000100000001");

// Gives the fixture's test day as eight digits, year then month then day with no separators, the
// same form the library calls carry as their run date and that the report PDF names contain.
QString today() {
    return testToday().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Each test slot gets a new KioskSite from init and loses it in cleanup, so no database change,
// card, setting or recorded call carries from one test into the next.
class TestKioskWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KioskSite> fx;

    // Dereferences the fixture's window pointer, so it may only be called while fx->kiosk is set;
    // tests that delete the window call fx->open() again before using it.
    TfrmJY_ZZQD& kiosk() { return *fx->kiosk; }
    // Calls the polling timer's handler directly, so one call runs one whole card cycle
    // synchronously, with no wait for the 2000 ms interval of tmrReadICK.
    void tick() { kiosk().tmrReadICKTimer(); }
    void keyIn(const QString& digits) {
        for (const QChar c : digits) {
            // The keypad names its digit keys btn1 to btn10, with '0' on btn10; for example "120"
            // clicks btn1, btn2, then btn10. Only digits are meant to be passed here.
            const int index = c == QLatin1Char('0') ? 10 : c.digitValue();
            QTest::mouseClick(
                fx->kiosk->findChild<QPushButton*>(QStringLiteral("btn%1").arg(index)),
                Qt::LeftButton);
        }
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<KioskSite>(); }
    void cleanup() { fx.reset(); }

    // Each _data slot fills the rows for the test slot of the same name, and QtTest runs that slot
    // once per row, with init and cleanup around each run.
    void namedControls();
    void keypadSettings_data();
    void keypadSettings();
    void showingPausesAndChoosesTheCardField_data();
    void showingPausesAndChoosesTheCardField();
    void icCardPickupPrintsEveryReport();
    void pollingTimerRunsTheCycle();
    void sameCardAgainThenForgotten();
    void outcomeOfEachPatient_data();
    void outcomeOfEachPatient();
    void failedCyclePauses_data();
    void failedCyclePauses();
    void swipeRoutes_data();
    void swipeRoutes();
    void barcodeKeypad();
    void barcodeOutcomes_data();
    void barcodeOutcomes();
    void shortcutNeverPrintsAnotherPatient();
    void barcodeDuringACardCycleWaitsForIt();
    void errorLogsDeletedAtCreation();
    void dayWindowsAndPrintLimit_data();
    void dayWindowsAndPrintLimit();
    void unsafeSettingsAreRefused_data();
    void unsafeSettingsAreRefused();
    void databaseGoesAwayMidCycle();
    void printerRefusesTheJob();
    void missingSpeechProgram();
    void clearInfoTimerEmptiesOnSecondTick();
    void img3ClosesTheWindow();
    void scalesToTheScreen_data();
    void scalesToTheScreen();
};

void TestKioskWindow::namedControls() {
    fx->open();
    // Object names the other tests look up; QVERIFY2 reports the name, so a missing or renamed
    // control is named in the failure.
    for (const char* name : {"img1", "img2", "img3", "img4", "img5", "shp1", "lblTXM", "btn1",
                             "btn10", "btn11", "btn12", "btnTXM", "dbgrdh1"})
        QVERIFY2(fx->child<QWidget>(name), name);
    for (const char* name : {"lblInfo", "lblDY"})
        QVERIFY2(fx->child<QLabel>(name), name);
    for (const char* name : {"edtICKH", "edtTXM", "edtName", "edtSex", "edtAge"})
        QVERIFY2(fx->child<QLineEdit>(name), name);
    // The card number typed or swiped into edtICKH is masked.
    QCOMPARE(fx->child<QLineEdit>("edtICKH")->echoMode(), QLineEdit::Password);
    QVERIFY(fx->child<QWidget>("pnlPrintInfo")->isHidden());
    QVERIFY(fx->child<QLabel>("lblDY")->isHidden());
    QCOMPARE(kiosk().windowTitle(), QStringLiteral("自助取单"));
    QVERIFY(kiosk().windowFlags() & Qt::FramelessWindowHint);
    // Polling runs every 2000 ms and the message-clearing timer every 3000 ms;
    // clearInfoTimerEmptiesOnSecondTick relies on the second one.
    QCOMPARE(fx->child<QTimer>("tmrReadICK")->interval(), 2000);
    QCOMPARE(fx->child<QTimer>("tmrClearInfo")->interval(), 3000);
    // With default settings polling runs as soon as the window is open. failedCyclePauses sets
    // SFZDDK to N to keep it off.
    QVERIFY(fx->pollingActive());
}

// SFYTMQD decides whether the barcode panel is shown at all, and SFQYNJP whether its keypad is
// shown. The rows show that "y " counts as Y for SFYTMQD, that a lowercase "n" in SFQYNJP still
// leaves the keys, that only "N" cuts the panel down to the line, and that an empty SFYTMQD hides
// the panel whatever SFQYNJP holds.
void TestKioskWindow::keypadSettings_data() {
    QTest::addColumn<QString>("SFYTMQD");
    QTest::addColumn<QString>("SFQYNJP");
    // "hidden" means the panel is not visible. "keys" means both the field and the keypad lie
    // within the panel's height. "line" means only the field does, and the keys fall below the
    // panel's bottom edge.
    QTest::addColumn<QString>("expected"); // hidden, keys, line

    QTest::newRow("keypad") << "Y"
                            << "Y"
                            << "keys";
    QTest::newRow("trimmed and upper-cased") << "y "
                                             << "n"
                                             << "keys";
    QTest::newRow("barcode line only") << "Y"
                                       << "N"
                                       << "line";
    QTest::newRow("off") << "N"
                         << "N"
                         << "hidden";
    QTest::newRow("default") << ""
                             << "Y"
                             << "hidden";
}

void TestKioskWindow::keypadSettings() {
    QFETCH(QString, SFYTMQD);
    QFETCH(QString, SFQYNJP);
    QFETCH(QString, expected);
    fx->station.kiosk.SFYTMQD = SFYTMQD;
    fx->station.kiosk.SFQYNJP = SFQYNJP;
    fx->open();
    auto* panel = fx->child<QWidget>("pnlTXMQD");
    auto* firstKey = fx->child<QWidget>("btn1");
    auto* okKey = fx->child<QWidget>("btnTXM");
    auto* field = fx->child<QWidget>("edtTXM");
    QCOMPARE(panel->isVisible(), expected != QLatin1String("hidden"));
    if (expected == QLatin1String("hidden"))
        return;
    // The barcode field lies inside the panel; the keys only when it is not cut down.
    QVERIFY(field->geometry().bottom() < panel->height());
    // Child geometry is in panel coordinates, so a key whose top is at or below the panel height
    // is cut off. The OK key's bottom edge is checked as well, so a keypad that is only partly cut
    // off also fails the "keys" case.
    QCOMPARE(firstKey->geometry().top() < panel->height(), expected == QLatin1String("keys"));
    QCOMPARE(okKey->geometry().bottom() < panel->height(), expected == QLatin1String("keys"));
    // The barcode field takes the focus whenever the panel shows, so keystrokes arrive there
    // without a click first.
    QVERIFY(field->hasFocus());
}

// JYJK chooses the card source. Empty means the IC reader with the card field hidden; "TOHIS" and
// "TO_ZHIYHIS" show the typed card field. The last row shows the match is case-sensitive: "tohis"
// behaves like empty.
void TestKioskWindow::showingPausesAndChoosesTheCardField_data() {
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<bool>("cardField");
    QTest::newRow("IC card") << "" << false;
    QTest::newRow("magnetic") << "TOHIS" << true;
    QTest::newRow("external register") << "TO_ZHIYHIS" << true;
    QTest::newRow("other value") << "tohis" << false;
}

void TestKioskWindow::showingPausesAndChoosesTheCardField() {
    QFETCH(QString, JYJK);
    QFETCH(bool, cardField);
    fx->station.kiosk.JYJK = JYJK;
    fx->station.kiosk.BLXXSJ = QStringLiteral("5");
    fx->open();
    // Message 0 as the window is shown: one pause of BLXXSJ seconds with an empty line.
    QCOMPARE(fx->pauseLengths(), QList<int>{5000});
    // BLXXSJ of "5" gives one 5000 ms pause, seconds times 1000, and message 0 is an empty line.
    QCOMPARE(fx->pauses.first().text, QString());
    auto* field = fx->child<QLineEdit>("edtICKH");
    QCOMPARE(field->isVisible(), cardField);
    if (cardField)
        QVERIFY(field->hasFocus());
}

void TestKioskWindow::icCardPickupPrintsEveryReport() {
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();

    // Three printable reports of today: one library call each, in run date and specimen order,
    // on the station's own connection.
    QCOMPARE(fx->library->calls.size(), 3);
    // The expected order is that of the library calls: run date first, then specimen number. The
    // same number is passed as both specimen arguments.
    const QStringList specimens = {"0001", "0002", "0003"};
    for (int i = 0; i < 3; ++i) {
        const RecordingReportLibrary::Call& call = fx->library->calls[i];
        QCOMPARE(call.runDate, today());
        QCOMPARE(call.specimenNo, specimens[i]);
        QCOMPARE(call.specimenNo2, specimens[i]);
        QCOMPARE(call.staffNo, QStringLiteral("0"));
        QCOMPARE(call.kind, QStringLiteral("M"));
        // The third report is the one carrying status 8; the first two carry 6.
        QCOMPARE(call.status, i == 2 ? QStringLiteral("8") : QStringLiteral("6"));
        QCOMPARE(call.flag, 1);
        // Each print is made on the station's own connection rather than on a separate one.
        QVERIFY(call.viaStationConnection);
    }
    // The returned specimen went to the receipts first; reports and receipt are on paper.
    QCOMPARE(fx->receiptBarcodes, QStringList{QStringLiteral("100000000105")});
    // The file names begin with the time of printing; what follows names the job.
    QStringList jobs;
    // The time prefix itself contains three '-', so section from field 3 onward keeps the rest of
    // the name. For example, "a-b-c-report-D-0001.pdf" becomes "report-D-0001.pdf".
    for (const QString& file : KioskSite::printedFiles())
        jobs.append(file.section(QLatin1Char('-'), 3));
    // Sorting makes the check independent of printing order; "receipt_" sorts before "report-"
    // because 'c' comes before 'p'.
    jobs.sort();
    QCOMPARE(jobs, (QStringList{QStringLiteral("receipt_100000000105.pdf"),
                                QStringLiteral("report-%1-0001.pdf").arg(today()),
                                QStringLiteral("report-%1-0002.pdf").arg(today()),
                                QStringLiteral("report-%1-0003.pdf").arg(today())}));
    // A result of 0 means the library reports the print as done; printerRefusesTheJob expects
    // non-zero results when no PDF can be written.
    for (const RecordingReportLibrary::Call& call : fx->library->calls)
        QCOMPARE(call.result, 0);

    // The notice with both counts stays through 3 x 5 s, then message 9 for BLXXSJ seconds.
    QCOMPARE(fx->pauseLengths(), (QList<int>{15000, 3000}));
    // The first pause is 3 reports times 5000 ms, the same per-report rule that
    // dayWindowsAndPrintLimit checks with reports * 5000. Its text gives both the printing count
    // and the count still pending.
    QCOMPARE(fx->pauses[0].text, QStringLiteral(" 你有3份报告正在打印\r\n 还有1个项目报告未出 \r\n"
                                                " 打印后请核对,请稍候......"));
    QCOMPARE(fx->pauses[1].text, printed);

    // The spoken count: the request file and the speech program's command line.
    FakePlatform* platform = fx->station.fakePlatform();
    // Exactly one program is started for the announcement, with the request and output file names
    // and -s on its command line.
    QCOMPARE(platform->shellCalls.size(), 1);
    QCOMPARE(platform->shellCalls[0].file, QStringLiteral("Speak.exe"));
    QCOMPARE(platform->shellCalls[0].parameters,
             QStringLiteral(" -f InPutFile.txt -o OutPutFile.txt -s "));
    // The request file is written in GBK, so raw bytes are compared with the GBK encoding of the
    // expected line, including its spacing and CRLF ending.
    QCOMPARE(readBytes(fx->station.programFile(QStringLiteral("InPutFile.txt"))),
             ToGbk(QStringLiteral("您 有 3张 化 验 报 告 单 正 在 打 印     请  注  意  查  收  "
                                  "\r\n")));

    // The patient panel is filled but stays hidden; the kiosk is back to waiting.
    QCOMPARE(fx->child<QLineEdit>("edtName")->text(), QStringLiteral("张伟"));
    QVERIFY(fx->child<QWidget>("pnlPrintInfo")->isHidden());
    QVERIFY(fx->child<QWidget>("img5")->isVisible());
    QVERIFY(fx->pollingActive());
    QCOMPARE(fx->child<QLabel>("lblInfo")->text(), QString());
    // The patient id is remembered after a card cycle; sameCardAgainThenForgotten relies on it to
    // skip the details statement on the next read of the same card.
    QCOMPARE(kiosk().cycle().LastPatientId, QStringLiteral("20000001"));

    // The database: each printed report counted once and marked printed.
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("18"));
    // dycs returns one value per row of the specimen, separated by spaces; 100000000102 has two
    // rows, and both end at the same value.
    QCOMPARE(fx->dycs(QStringLiteral("100000000102")), QStringLiteral("18 18"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000103")), QStringLiteral("28"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000104")), QStringLiteral("-2"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("13"));
}

// Drives the cycle through the real QTimer instead of tick(). QTRY_VERIFY spins the event loop
// until three calls arrive or it times out. The check is ">=" because more timeouts may fire
// before the timer is stopped, and it is stopped so no later cycle runs during the final
// comparison.
void TestKioskWindow::pollingTimerRunsTheCycle() {
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    auto* timer = fx->child<QTimer>("tmrReadICK");
    timer->setInterval(1);
    QTRY_VERIFY(fx->library->calls.size() >= 3);
    timer->stop();
    QCOMPARE(fx->library->calls[0].specimenNo, QStringLiteral("0001"));
}

// Three reads of one card: the first prints three reports, the second two, and the third none,
// because by then each printable report has reached the limit of 2 set in XT_XTCS00 and only the
// pending item is left to announce.
void TestKioskWindow::sameCardAgainThenForgotten() {
    fx->open();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), 3);

    // The same card again: no new preparation, the queries re-opened; two reports are still
    // under the limit of 2 prints.
    fx->clearRecords();
    tick();
    // sent counts how often a statement was sent; zero shows that the remembered patient id let
    // the cycle skip the details lookup.
    QCOMPARE(fx->sent(kiosk_statements::kPatientDetails), 0);
    QCOMPARE(fx->library->calls.size(), 2);
    // The request file of the first announcement is removed first, after a pause of 10 ms.
    QCOMPARE(fx->pauseLengths(), (QList<int>{10, 10000, 3000}));

    // A third time nothing is printable: the pending report is told.
    fx->clearRecords();
    tick();
    QCOMPARE(fx->library->calls.size(), 0);
    QCOMPARE(fx->messages(), QStringList{pending(1)});

    // img2 forgets the patient: the next read looks the patient up in full.
    QTest::mouseClick(fx->child<QWidget>("img2"), Qt::LeftButton);
    // Clicking img2 clears LastPatientId, which is why the next cycle sends the details statement
    // again.
    QCOMPARE(kiosk().cycle().LastPatientId, QString());
    fx->clearRecords();
    tick();
    QCOMPARE(fx->sent(kiosk_statements::kPatientDetails), 1);
    QCOMPARE(fx->messages(), QStringList{pending(1)});
}

// excluded goes into BTSWCXMZLXM, the list of items left out of the pending count. No row leads to
// a library call, and each row ends with polling on, img5 shown and no box.
void TestKioskWindow::outcomeOfEachPatient_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("receipts");

    QTest::newRow("reports in the laboratory") << "110000100000002"
                                               << "0" << QStringList{pending(5)} << QStringList();
    // Excluding 900 drops the pending count from 5 to 4, so exactly one of this patient's pending
    // items matches 900.
    QTest::newRow("excluded item not counted") << "110000100000002"
                                               << "900" << QStringList{pending(4)} << QStringList();
    QTest::newRow("items not collected") << "110000100000003"
                                         << "0" << QStringList{notCollected} << QStringList();
    // A patient whose only work is returned specimens gets the receipt for 100000000401 and the
    // receiptsDone message, without any report call.
    QTest::newRow("receipts only")
        << "110000100000004"
        << "0" << QStringList{receiptsDone} << QStringList{QStringLiteral("100000000401")};
    QTest::newRow("printed up to the limit") << "110000100000005"
                                             << "0" << QStringList{nothingToPrint} << QStringList();
    // A failed tick: the failure message, then message 0.
    QTest::newRow("inpatient only") << "110000100000006"
                                    << "0" << QStringList{noLabItems, QString()} << QStringList();
    // An unknown card number and an empty reader each end like a failed tick: the failure text,
    // then the empty message 0.
    QTest::newRow("card without patient")
        << "110000100000099"
        << "0" << QStringList{invalidCard, QString()} << QStringList();
    QTest::newRow("no card") << ""
                             << "0" << QStringList{cardError, QString()} << QStringList();
}

void TestKioskWindow::outcomeOfEachPatient() {
    QFETCH(QString, card);
    QFETCH(QString, excluded);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, receipts);
    fx->station.kiosk.BTSWCXMZLXM = excluded;
    fx->open();
    fx->clearRecords();
    if (!card.isEmpty())
        KioskSite::putIcCard(card);
    tick();
    QCOMPARE(fx->messages(), messages);
    QCOMPARE(fx->receiptBarcodes, receipts);
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(fx->pollingActive());
    QVERIFY(fx->child<QWidget>("img5")->isVisible());
}

// trigger is 0 for a tick, 1 for a click on img5, and 2 for Return in edtICKH. With no card
// present, a tick gives 3000 and 3000 ms pauses, a click with the IC reader adds a 500 ms pause
// between them, and the magnetic and external-register routes pause only once.
void TestKioskWindow::failedCyclePauses_data() {
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QList<int>>("pauses");

    const int tickTrigger = 0, click = 1, enter = 2;
    QTest::newRow("tick") << "" << tickTrigger << QList<int>{3000, 3000};
    QTest::newRow("click, IC card") << "" << click << QList<int>{3000, 500, 3000};
    QTest::newRow("click, magnetic") << "TOHIS" << click << QList<int>{3000};
    QTest::newRow("enter, external register") << "TO_ZHIYHIS" << enter << QList<int>{3000};
}

void TestKioskWindow::failedCyclePauses() {
    QFETCH(QString, JYJK);
    QFETCH(int, trigger);
    QFETCH(QList<int>, pauses);
    fx->station.kiosk.JYJK = JYJK;
    // With SFZDDK set to N polling never starts, so the test triggers the one cycle itself and
    // then checks that the cycle did not turn polling on.
    fx->station.kiosk.SFZDDK = QStringLiteral("N");
    fx->open();
    QVERIFY(!fx->pollingActive());
    fx->clearRecords();
    if (trigger == 0)
        tick();
    else if (trigger == 1)
        QTest::mouseClick(fx->child<QWidget>("img5"), Qt::LeftButton);
    else
        QTest::keyClick(fx->child<QLineEdit>("edtICKH"), Qt::Key_Return);
    QCOMPARE(fx->pauseLengths(), pauses);
    // No card was put on the reader, so the first pause of every route shows cardError.
    QCOMPARE(fx->pauses.first().text, cardError);
    // Without SFZDDK polling stays off after the cycle too.
    QVERIFY(!fx->pollingActive());
}

void TestKioskWindow::swipeRoutes_data() {
    QTest::addColumn<QString>("JYJK");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card"); // hospital card on the reader when nothing is typed
    QTest::addColumn<int>("reports");
    QTest::addColumn<QStringList>("messages");

    // Ten thousand '7's, used to check that an overlong swipe only produces invalidCard.
    const QString longText(10000, QLatin1Char('7'));
    // A magnetic swipe is taken from between ';' and '?'. The row without '?' gives cardError,
    // while well-formed but unknown contents give invalidCard, and quotes, semicolons and control
    // characters end the same way as any unknown number.
    QTest::newRow("swipe") << "TOHIS"
                           << ";61000001=99120000?"
                           << "" << 3 << QStringList{printed};
    QTest::newRow("hospital card on the reader")
        << "TOHIS"
        << ""
        << "110000100000002" << 0 << QStringList{pending(5)};
    QTest::newRow("hospital card, external register")
        << "TO_ZHIYHIS"
        << ""
        << "110000100000002" << 0 << QStringList{pending(5)};
    QTest::newRow("swipe without end sign") << "TOHIS"
                                            << ";61000001=9912"
                                            << "" << 0 << QStringList{cardError};
    QTest::newRow("swipe of nobody") << "TOHIS"
                                     << ";69999999=1?"
                                     << "" << 0 << QStringList{invalidCard};
    QTest::newRow("quotes in a swipe") << "TOHIS"
                                       << ";6' or '1'='1?"
                                       << "" << 0 << QStringList{invalidCard};
    QTest::newRow("semicolons and comment") << "TOHIS"
                                            << ";1;--drop?"
                                            << "" << 0 << QStringList{invalidCard};
    QTest::newRow("10 000 characters") << "TOHIS"
                                       << ";" + longText + "?"
                                       << "" << 0 << QStringList{invalidCard};
    QTest::newRow("control characters") << "TOHIS" << QString::fromUtf8(";6\x01\x02\x1b\x7f\t9?")
                                        << "" << 0 << QStringList{invalidCard};
    // TO_ZHIYHIS accepts 16-character external cards, found either through the lab rows or through
    // the register. The 15- and 17-character rows give cardError, and a card the register knows
    // but the laboratory does not gives noLabItems.
    QTest::newRow("external card through the lab rows") << "TO_ZHIYHIS"
                                                        << "88000007ABCDEFGH"
                                                        << "" << 1 << QStringList{printed};
    QTest::newRow("external card through the register") << "TO_ZHIYHIS"
                                                        << "880000081234abcd"
                                                        << "" << 1 << QStringList{printed};
    QTest::newRow("register knows the card, laboratory not") << "TO_ZHIYHIS"
                                                             << "8800000912345678"
                                                             << "" << 0 << QStringList{noLabItems};
    QTest::newRow("unknown external card") << "TO_ZHIYHIS"
                                           << "8' or 1=1 --5678"
                                           << "" << 0 << QStringList{invalidCard};
    QTest::newRow("15 characters") << "TO_ZHIYHIS"
                                   << "880000071234567"
                                   << "" << 0 << QStringList{cardError};
    QTest::newRow("17 characters") << "TO_ZHIYHIS"
                                   << "88000007123456789"
                                   << "" << 0 << QStringList{cardError};
}

void TestKioskWindow::swipeRoutes() {
    QFETCH(QString, JYJK);
    QFETCH(QString, typed);
    QFETCH(QString, card);
    QFETCH(int, reports);
    QFETCH(QStringList, messages);
    fx->station.kiosk.JYJK = JYJK;
    fx->station.kiosk.SFZDDK = QStringLiteral("N");
    fx->open();
    fx->clearRecords();
    if (!card.isEmpty())
        KioskSite::putIcCard(card);
    auto* field = fx->child<QLineEdit>("edtICKH");
    field->setText(typed);
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(fx->messages(), messages);
    QCOMPARE(fx->library->calls.size(), reports);
    // The field is emptied and keeps the focus; nothing typed reached a statement's text.
    QCOMPARE(field->text(), QString());
    QVERIFY(field->hasFocus());
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    // Rows with nothing typed are skipped. The eight characters after the first one are a sample
    // of the typed text; for ";61000001=99120000?" that is "61000001", and for "88000007ABCDEFGH"
    // it is "8000007A". No logged statement may contain the sample.
    if (typed.size() > 2) {
        const QString inner = typed.mid(1, 8);
        for (const QString& sql : StatementLog::instance().statements())
            QVERIFY2(!sql.contains(inner), qPrintable(sql));
    }
    // The swipe routes never remember the patient.
    QCOMPARE(kiosk().cycle().LastPatientId, QString());
}

// btn11 deletes the last character and does nothing on an empty field; btn12 empties the field.
void TestKioskWindow::barcodeKeypad() {
    fx->open();
    auto* field = fx->child<QLineEdit>("edtTXM");
    QTest::mouseClick(fx->child<QWidget>("btn11"), Qt::LeftButton); // Del on an empty field
    QCOMPARE(field->text(), QString());
    keyIn(QStringLiteral("1234567890"));
    QCOMPARE(field->text(), QStringLiteral("1234567890"));
    QTest::mouseClick(fx->child<QWidget>("btn11"), Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("123456789"));
    QTest::mouseClick(fx->child<QWidget>("btn12"), Qt::LeftButton);
    QCOMPARE(field->text(), QString());

    // A barcode keyed in and confirmed prints every printable report of its patient.
    fx->clearRecords();
    // A barcode from the card patient's specimens leads to the same three reports, the same
    // receipt and the same 15000 and 3000 ms pauses as that patient's card.
    keyIn(QStringLiteral("100000000104"));
    QTest::mouseClick(fx->child<QWidget>("btnTXM"), Qt::LeftButton);
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(fx->receiptBarcodes, QStringList{QStringLiteral("100000000105")});
    QCOMPARE(fx->pauseLengths(), (QList<int>{15000, 3000}));
    QCOMPARE(field->text(), QString());
    // After the lookup the field is empty and editable again, and polling keeps running.
    QVERIFY(!field->isReadOnly());
    QVERIFY(fx->pollingActive());
    // The barcode lookup does not touch the card patient.
    QCOMPARE(kiosk().cycle().LastPatientId, QString());
    // The patient panel stays empty on the barcode route.
    QCOMPARE(fx->child<QLineEdit>("edtName")->text(), QString());
}

// left is what the field holds afterwards. An unknown barcode stays in the field; any barcode that
// was found is cleared.
void TestKioskWindow::barcodeOutcomes_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("left"); // what stays in the field

    QTest::newRow("unknown") << "199999999999" << QStringList{unknownBarcode} << "199999999999";
    QTest::newRow("pending counts uncollected items too")
        << "100000000301" << QStringList{pending(1)} << "";
    QTest::newRow("nothing printable") << "100000000501" << QStringList{nothingToPrint} << "";
    // 100000000401 belongs to the receipts-only patient. The card route gave receiptsDone and a
    // receipt for it, but the barcode route prints no receipt and reports nothingToPrint.
    QTest::newRow("receipts are not printed on this path")
        << "100000000401" << QStringList{nothingToPrint} << "";
    QTest::newRow("quotes") << "1' or '1'='1" << QStringList{unknownBarcode} << "1' or '1'='1";
    QTest::newRow("semicolon and comment")
        << "1;delete from JY_YW0000 --" << QStringList{unknownBarcode}
        << "1;delete from JY_YW0000 --";
    QTest::newRow("10 000 digits")
        << QString(10000, QLatin1Char('1')) << QStringList{unknownBarcode}
        << QString(10000, QLatin1Char('1'));
}

void TestKioskWindow::barcodeOutcomes() {
    QFETCH(QString, barcode);
    QFETCH(QStringList, messages);
    QFETCH(QString, left);
    fx->open();
    fx->clearRecords();
    // The row count of JY_YW0000 taken before and compared after shows that no typed text deleted
    // or added rows.
    const QString rowsBefore = fx->value(QStringLiteral("select count(*) from JY_YW0000"));
    auto* field = fx->child<QLineEdit>("edtTXM");
    field->setText(barcode);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(fx->messages(), messages);
    QCOMPARE(field->text(), left);
    QVERIFY(!field->isReadOnly());
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(fx->receiptBarcodes.isEmpty());
    QCOMPARE(fx->value(QStringLiteral("select count(*) from JY_YW0000")), rowsBefore);
    // No logged statement may contain the typed barcode.
    for (const QString& sql : StatementLog::instance().statements())
        QVERIFY2(!sql.contains(barcode), qPrintable(sql));
}

// A barcode of another patient between two reads of the same card must not let the card's shortcut
// reuse the queries she left. Her barcode 100000000201 gives pending(5), the same as her card
// 110000100000002.
void TestKioskWindow::shortcutNeverPrintsAnotherPatient() {
    fx->open();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), 3);

    // A barcode of another patient in between replaces the queries with hers.
    fx->clearRecords();
    fx->child<QLineEdit>("edtTXM")->setText(QStringLiteral("100000000201"));
    QTest::keyClick(fx->child<QLineEdit>("edtTXM"), Qt::Key_Return);
    QCOMPARE(fx->messages(), QStringList{pending(5)});

    // The earlier patient's card prepares his own queries again and prints his reports.
    fx->clearRecords();
    tick();
    // The details statement is sent again: the queries left by the barcode lookup are not reused
    // for the card's patient.
    QCOMPARE(fx->sent(kiosk_statements::kPatientDetails), 1);
    // Only 0001 and 0002 are printed; after the first cycle the third report has reached its
    // limit, as in sameCardAgainThenForgotten.
    QCOMPARE(fx->library->calls.size(), 2);
    for (const RecordingReportLibrary::Call& call : fx->library->calls)
        QVERIFY(call.specimenNo == QLatin1String("0001") ||
                call.specimenNo == QLatin1String("0002"));

    // A patient without lab items is remembered too, but a second read of the card does not
    // print over the queries of the patient before.
    fx->clearRecords();
    KioskSite::putIcCard(QStringLiteral("110000100000006"));
    // Two reads of the card of a patient with no lab items both end with noLabItems and no print,
    // even though that patient is remembered after the first read.
    tick();
    tick();
    QCOMPARE(fx->library->calls.size(), 0);
    QCOMPARE(fx->messages(), (QStringList{noLabItems, QString(), noLabItems, QString()}));
}

void TestKioskWindow::barcodeDuringACardCycleWaitsForIt() {
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    // Another patient's barcode is confirmed while the card cycle lets messages run.
    fx->child<QLineEdit>("edtTXM")->setText(QStringLiteral("100000000201"));
    // A queued click is only delivered when the event loop runs, which happens inside the card
    // cycle started by the next tick.
    QMetaObject::invokeMethod(fx->child<QPushButton>("btnTXM"), "click", Qt::QueuedConnection);
    tick();
    // The card's patient got his own three reports; the barcode is looked up after the cycle.
    QCOMPARE(fx->library->calls.size(), 3);
    // Right after the tick only the card's result is recorded, so the cycle did not let the
    // barcode handler run inside it.
    QCOMPARE(fx->messages(), QStringList{printed});
    // QTRY_COMPARE spins the event loop until the queued click has run its lookup and added
    // pending(5) after the card's message.
    QTRY_COMPARE(fx->messages(), (QStringList{printed, pending(5)}));
    QCOMPARE(fx->library->calls.size(), 3);
}

// The files whose names run from "error_" to ".txt" go when the window is created, read-only or
// not; errors.txt and error_1.log stay.
void TestKioskWindow::errorLogsDeletedAtCreation() {
    const QString folder = fx->station.programFolder;
    QVERIFY(writeBytes(folder + QStringLiteral("/error_2024060110i5.txt"), "log"));
    QVERIFY(writeBytes(folder + QStringLiteral("/error_old.txt"), "log"));
    // The file is left readable by its owner only, so its removal shows that a read-only log still
    // goes.
    QFile::setPermissions(folder + QStringLiteral("/error_old.txt"), QFileDevice::ReadOwner);
    QVERIFY(writeBytes(folder + QStringLiteral("/errors.txt"), "kept"));
    QVERIFY(writeBytes(folder + QStringLiteral("/error_1.log"), "kept"));
    fx->open();
    // entryList sorts by name by default, which fixes the order of the two files that stay.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("error*")}, QDir::Files),
             (QStringList{QStringLiteral("error_1.log"), QStringLiteral("errors.txt")}));
}

// days goes into BGQJTYX, the number of days back from today, and limit goes into JY_BGDZDDYCS in
// XT_XTCS00. The counts grow by one for each further report that falls inside the window.
void TestKioskWindow::dayWindowsAndPrintLimit_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("reports");
    // Today's three, yesterday's, then those of 7 and 8 days ago.
    QTest::newRow("today only") << "0"
                                << "2" << 3;
    QTest::newRow("1 day back") << "1"
                                << "2" << 4;
    // Seven days back together with today make eight calendar days; the report from 7 days ago is
    // included and the one from 8 days ago is not.
    QTest::newRow("7 days back, eight calendar days") << "7"
                                                      << "2" << 5;
    QTest::newRow("8 days back") << "8"
                                 << "2" << 6;
    QTest::newRow("blanks around the count") << " 7 "
                                             << "2" << 5;
    // With a limit of 1 the report already printed once drops out, leaving 2 of today's 3.
    QTest::newRow("limit 1 leaves out the report printed once") << "0"
                                                                << "1" << 2;
    QTest::newRow("limit 0 prints nothing") << "0"
                                            << "0" << 0;
}

void TestKioskWindow::dayWindowsAndPrintLimit() {
    QFETCH(QString, days);
    QFETCH(QString, limit);
    QFETCH(int, reports);
    // The limit is written into the database before the window opens.
    fx->site.sql(
        QStringLiteral("update XT_XTCS00 set VALUE0='%1' where NAME00='JY_BGDZDDYCS'").arg(limit));
    fx->station.kiosk.BGQJTYX = days;
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), reports);
    if (reports > 0)
        QCOMPARE(fx->pauses.first().ms, reports * 5000);
}

// Each row puts one value that the kiosk must refuse into a single setting: text that would add a
// condition or break out of a list's brackets, a negative count, an empty window, or a list with
// an empty item.
void TestKioskWindow::unsafeSettingsAreRefused_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("day count with a condition") << "BGQJTYX"
                                                << "1 or 1=1";
    QTest::newRow("negative day count") << "BGQJTYX"
                                        << "-1";
    QTest::newRow("empty collection window") << "JYXMCJYXTS"
                                             << "";
    QTest::newRow("list breaking out of its brackets") << "BTSWCXMZLXM"
                                                       << "0) or (1=1";
    QTest::newRow("empty list") << "BTSWCXMZLXM"
                                << "";
    QTest::newRow("list with an empty item") << "BTSWCXMZLXM"
                                             << "101,,102";
}

void TestKioskWindow::unsafeSettingsAreRefused() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The conditional picks a reference to the member named by key and assigns value through it;
    // any key other than the first two means BTSWCXMZLXM.
    KioskSettings& k = fx->station.kiosk;
    (key == QLatin1String("BGQJTYX")      ? k.BGQJTYX
     : key == QLatin1String("JYXMCJYXTS") ? k.JYXMCJYXTS
                                          : k.BTSWCXMZLXM) = value;
    fx->open();
    // The settings are checked once, as the kiosk starts: one error box naming the setting.
    const auto& boxes = fx->station.recordedDialogs()->boxes;
    // The refusal gives exactly one error box, once at start-up, and its text names the refused
    // setting.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(key), qPrintable(boxes[0].text));
    QCOMPARE(fx->child<QLabel>("lblInfo")->text(), TfrmJY_ZZQD::SettingsFaultText());
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    tick();
    // No box per tick: nothing was looked up or printed; the short notice stands; waiting.
    QCOMPARE(boxes.size(), 0);
    QCOMPARE(fx->child<QLabel>("lblInfo")->text(), TfrmJY_ZZQD::SettingsFaultText());
    // Nothing was logged: no statement runs while a setting stands refused.
    QCOMPARE(StatementLog::instance().size(), 0);
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(fx->pollingActive());
    QVERIFY(fx->child<QWidget>("img5")->isVisible());

    // The barcode lookup refuses them the same way, with the notice and its pause, and leaves
    // the field usable.
    fx->clearRecords();
    fx->child<QLineEdit>("edtTXM")->setText(QStringLiteral("100000000101"));
    QTest::keyClick(fx->child<QLineEdit>("edtTXM"), Qt::Key_Return);
    QCOMPARE(boxes.size(), 0);
    // On the barcode route the only message is the fault text, its pause is recorded, and the
    // field stays editable.
    QCOMPARE(fx->messages(), QStringList{TfrmJY_ZZQD::SettingsFaultText()});
    QCOMPARE(StatementLog::instance().size(), 0);
    QVERIFY(!fx->child<QLineEdit>("edtTXM")->isReadOnly());
}

void TestKioskWindow::databaseGoesAwayMidCycle() {
    fx->open();
    fx->clearRecords();
    // The database disappears while the receipts print, before the reports are fetched again.
    fx->services.printReturnReceipts = [this](Query&, Query&, int&) {
        // Stands in for the receipts step: it closes the connection, points it at a path that does
        // not exist, and reports the receipts as printed, so the cycle goes on to its next
        // statement with the database gone.
        fx->db->DBHis.close();
        fx->db->DBHis.setParam(QStringLiteral("SERVER NAME"),
                               QStringLiteral("sqlite:gone/away.db"));
        return true;
    };
    // The window is created again after the service is replaced, as in the busy-writer test of the
    // unattended tests.
    delete fx->kiosk;
    fx->kiosk = nullptr;
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    const auto& boxes = fx->station.recordedDialogs()->boxes;
    // The failed connection gives exactly one box, no report call, and the kiosk goes back to
    // polling with img5 shown.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(fx->library->calls.size(), 0);
    QVERIFY(fx->pollingActive());
    QVERIFY(fx->child<QWidget>("img5")->isVisible());
    // The specimen's value stays as the demo data has it, so nothing was counted.
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6"));
}

void TestKioskWindow::printerRefusesTheJob() {
    // The PDF folder lies under a file, so no job can be written: the printer refuses.
    QVERIFY(writeBytes(KioskSite::libraryFolder().filePath(QStringLiteral("blocker")), "file"));
    KioskSite::setReportPdfFolder(QStringLiteral("blocker/printed"));
    fx->station.site.PRINT.PDFDIR = KioskSite::libraryFolder().filePath(QStringLiteral("blocker"));
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    // The report PDF folder is a KioskSite setting rather than part of fx, so it is put back for
    // the tests that follow.
    KioskSite::setReportPdfFolder(QStringLiteral("printed"));
    // Each report was sent; the database counts nothing that was not printed, and the kiosk
    // says so: no printer pause, no message 9, but how many did not print, spoken as well.
    QCOMPARE(fx->library->calls.size(), 3);
    for (const RecordingReportLibrary::Call& call : fx->library->calls)
        QVERIFY(call.result != 0);
    QVERIFY(KioskSite::printedFiles().isEmpty());
    // The receipt's specimen also keeps its value, so a failed print counts nothing.
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("-3"));
    // (10 ms: the count's request file, left by the fake platform, is removed first.)
    QCOMPARE(fx->pauseLengths(), (QList<int>{0, 10, 3000}));
    QCOMPARE(fx->pauses.last().text, PrintFailureText(3, 1));
    QVERIFY(!fx->messages().contains(printed));
    const auto& shellCalls = fx->station.fakePlatform()->shellCalls;
    QCOMPARE(shellCalls.size(), 2); // the count, then what did not print
    // The second announcement overwrote the request file; the decoded text now announces the
    // reports that did not print.
    QVERIFY(FromGbk(readBytes(fx->station.programFile(QStringLiteral("InPutFile.txt"))))
                .contains(QStringLiteral("未 能 打 印")));
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000103")), QStringLiteral("18"));
}

void TestKioskWindow::missingSpeechProgram() {
    // Programs start through the real platform, in a folder without Speak.exe; the rest stays
    // fake (the card read would otherwise set this machine's clock).
    fx->station.platform = std::make_unique<RealShellPlatform>();
    // Speech runs through the real shell platform in a folder without Speak.exe; the card cycle
    // and the remaining platform calls stay fake.
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    // When the speech program cannot start, the printing and its 15000 and 3000 ms pauses are
    // unchanged and no box appears.
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(fx->pauseLengths(), (QList<int>{15000, 3000}));
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    QCOMPARE(fx->station.fakePlatform()->shellCalls.size(), 1);
}

// At the 3000 ms interval the info line lasts through one tick and is emptied on the second, after
// which ClearTickCount is back at 0.
void TestKioskWindow::clearInfoTimerEmptiesOnSecondTick() {
    fx->open();
    auto* info = fx->child<QLabel>("lblInfo");
    info->setText(QStringLiteral("此卡为暂停使用卡"));
    kiosk().tmrClearInfoTimer();
    QCOMPARE(info->text(), QStringLiteral("此卡为暂停使用卡"));
    kiosk().tmrClearInfoTimer();
    QCOMPARE(info->text(), QString());
    QCOMPARE(kiosk().ClearTickCount, 0);
}

// Clicking img3 hides the kiosk window.
void TestKioskWindow::img3ClosesTheWindow() {
    fx->open();
    QVERIFY(kiosk().isVisible());
    QTest::mouseClick(fx->child<QWidget>("img3"), Qt::LeftButton);
    QVERIFY(!kiosk().isVisible());
}

// 1360 x 706 is the design size the layout is scaled from; the other rows are larger, taller and
// smaller screens.
void TestKioskWindow::scalesToTheScreen_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << QSize(1360, 706);
    QTest::newRow("1360 x 768") << QSize(1360, 768);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("1024 x 768") << QSize(1024, 768);
}

// The message font is 32 px times the smaller of the width and height ratios, rounded. At 1920 x
// 1080 the ratios are about 1.412 and 1.530, so 32 x 1.412 gives 45; at 1024 x 768 they are about
// 0.753 and 1.088, giving 24; at 1360 x 768 the width ratio of 1 keeps 32.
void TestKioskWindow::scalesToTheScreen() {
    QFETCH(QSize, size);
    fx->open(size);
    const QRect area(QPoint(0, 0), size);
    // Every control lies on the screen; the read-card picture inside its frame.
    for (const char* name : {"img5", "shp1", "pnlTXMQD", "lblInfo", "img2", "img3"})
        QVERIFY2(area.contains(fx->child<QWidget>(name)->geometry()), name);
    // The read-card picture lies inside its frame shp1.
    QVERIFY(
        fx->child<QWidget>("shp1")->geometry().contains(fx->child<QWidget>("img5")->geometry()));
    // The barcode panel must not overlap that frame at any size.
    QVERIFY(!fx->child<QWidget>("pnlTXMQD")
                 ->geometry()
                 .intersects(fx->child<QWidget>("shp1")->geometry()));
    // The message line grows with the screen.
    QCOMPARE(fx->child<QLabel>("lblInfo")->font().pixelSize(),
             qRound(32 * qMin(size.width() / 1360.0, size.height() / 706.0)));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the class is declared in this .cpp file.
QTEST_MAIN(TestKioskWindow)
#include "tst_kiosk_window.moc"
