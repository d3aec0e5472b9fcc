// The pickup cycle without a window: the demo hospital, the stand-in card reader, a report
// library that counts its prints in the database as the site's does, and a screen that records
// what the cycle asks of it. Which message ends which outcome, which reports print, the rules
// that skip or defer a lookup, and what the item-status policy does differently.
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/sqlite_engine.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "kiosk/item_status_policy.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/pickup_cycle.h"
#include "kiosk/pickup_screen.h"
#include "kiosk/report_policy.h"
#include "support/claiming_report_library.h"
#include "support/counting_report_library.h"
#include "support/demo_site.h"
#include "support/simulated_card_reader.h"

#include <QtTest>
#include <memory>
#include <new>

namespace {

const QString kZhangWeiCard = QStringLiteral("110000100000001"); // 3 printable, 1 pending
const QString kZhangWei = QStringLiteral("20000001");

// Hands every call on to a library that prints, except one call that raises: a refusal of the
// library or the database (a StationError), or memory running out.
class RaisingReportLibrary : public ReportLibrary {
public:
    RaisingReportLibrary(std::shared_ptr<ReportLibrary> library, int raisingCall, bool outOfMemory)
        : m_library(std::move(library)), m_raisingCall(raisingCall), m_outOfMemory(outOfMemory) {}

    int PrintResult(quintptr window, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override {
        if (++m_calls == m_raisingCall) {
            if (m_outOfMemory)
                throw std::bad_alloc();
            throw StationError(QStringLiteral("打印机脱机"));
        }
        return m_library->PrintResult(window, connection, runDate, specimenNo, specimenNo2, staffNo,
                                      kind, status, flag);
    }

private:
    std::shared_ptr<ReportLibrary> m_library;
    int m_raisingCall;
    bool m_outOfMemory;
    int m_calls = 0;
};

// Records what the cycle shows, each kind in its own list and everything in order in `log`.
class RecordingScreen : public PickupScreen {
public:
    QStringList log;
    QStringList messages;
    QStringList prompts;
    QList<PatientDetails> patients;
    QList<QPair<int, int>> notices;  // reports, pending
    QList<QPair<int, int>> failures; // reports, receipts
    QString standingText;
    QString cardField;
    QString barcode;
    bool barcodeEditable = true;
    bool polling = false;
    bool listShown = false;
    int listFills = 0;
    int barcodeLookupsAsked = 0;
    int cardFieldClears = 0;

    // Forgets what was recorded; the screen's own state (the fields, polling) stays.
    void clearRecords() {
        log.clear();
        messages.clear();
        prompts.clear();
        patients.clear();
        notices.clear();
        failures.clear();
        standingText.clear();
        listFills = 0;
        barcodeLookupsAsked = 0;
        cardFieldClears = 0;
    }

    void showMessage(const QString& number) override {
        messages.append(number);
        log.append(QStringLiteral("message ") + number);
    }
    void showPrompt(const QString& number) override {
        prompts.append(number);
        log.append(QStringLiteral("prompt ") + number);
    }
    void clearMessage() override { log.append(QStringLiteral("clear")); }
    void showStandingText(const QString& text) override {
        standingText = text;
        log.append(QStringLiteral("standing text"));
    }
    void showCardStatus(const QString& text) override {
        log.append(QStringLiteral("card status ") + text);
    }
    void startInfoClearing() override {}
    void showPatient(const PatientDetails& patient) override { patients.append(patient); }
    void showPrintingNotice(int reports, int pending) override {
        notices.append({reports, pending});
        log.append(QStringLiteral("notice"));
    }
    void showPrintFailure(int reports, int receipts) override {
        failures.append({reports, receipts});
        log.append(QStringLiteral("failure"));
    }
    void showPrinterFault() override { log.append(QStringLiteral("printer fault")); }
    void setItemListShown(bool shown) override { listShown = shown; }
    void showItemList(Query&) override { ++listFills; }
    void repaintNow() override {}
    QString cardFieldText() const override { return cardField; }
    void clearCardField() override {
        cardField.clear();
        ++cardFieldClears;
    }
    QString barcodeText() const override { return barcode; }
    void setBarcodeEditable(bool editable) override { barcodeEditable = editable; }
    void clearBarcode() override { barcode.clear(); }
    void lookUpBarcodeSoon() override { ++barcodeLookupsAsked; }
    void setPolling(bool on) override {
        polling = on;
        log.append(on ? QStringLiteral("polling on") : QStringLiteral("polling off"));
    }
    void setReadingCard(bool) override {}
    void setBusy(bool) override {}
    quintptr nativeHandle() const override { return 0; }
};

enum class Kiosk { report, itemStatus };

// What did not print: reports and receipts, one pair per failure shown.
using Failures = QList<QPair<int, int>>;

// A pickup cycle on the demo site, with a card on the stand-in reader when the test puts one.
class CycleSite {
public:
    // The card-reader library stays loaded for the whole test program, in its own folder.
    static QTemporaryDir& libraryFolder() {
        static QTemporaryDir folder;
        return folder;
    }
    static std::shared_ptr<CardReaderLibrary> cardLibrary() {
        static std::shared_ptr<CardReaderLibrary> library =
            loadSimulatedCardReader(libraryFolder().path());
        return library;
    }
    static void putIcCard(const QString& number) {
        QString inner = number;
        inner[0] = QLatin1Char('8');
        putSimulatedCard(libraryFolder().path(), number, inner);
    }
    static void removeCard() { removeSimulatedCard(libraryFolder().path()); }

    DemoSite site;
    TestStation& station = site.station;
    std::unique_ptr<TfrmDB> db;
    std::shared_ptr<ClaimingReportLibrary> library = std::make_shared<ClaimingReportLibrary>();
    RecordingScreen screen;
    QStringList receiptBarcodes;   // TXM000 of every returned specimen handed to the receipts
    QSet<QString> receiptsPrinted; // the receipts that came out
    int failingReceipts = 0;       // receipts the service reports as not printed
    std::unique_ptr<PickupCycle> cycle;
    ItemStatusPolicy* itemStatus = nullptr;

    explicit CycleSite(Kiosk kiosk = Kiosk::report) {
        removeCard();
        QDir::setCurrent(site.dir.path());
        station.cardReader = cardLibrary();
        db = site.dataModule();
        configureOneSimulatedReader(station, *db);
        station.reportLibrary = library;
        // The demo site's kiosk settings, reports of today only.
        KioskSettings& k = station.kiosk;
        k.SFZDDK = QStringLiteral("Y");
        k.BLXXSJ = QStringLiteral("3");
        k.SFDYTHD = QStringLiteral("Y");
        k.BGQJTYX = QStringLiteral("0");
        k.JYXMCJYXTS = QStringLiteral("7");
        KioskServices services;
        // Receipts are printed once each, as their claims make sure: a returned specimen whose
        // receipt came out is not due again.
        services.printReturnReceipts = [this](Query& qry2, Query&, int& failed) {
            bool printedOne = false;
            for (qry2.first(); !qry2.eof(); qry2.next()) {
                const QString barcode = qry2.asText(QStringLiteral("TXM000"));
                receiptBarcodes.append(barcode);
                if (failingReceipts == 0 && !receiptsPrinted.contains(barcode)) {
                    receiptsPrinted.insert(barcode);
                    printedOne = true;
                }
            }
            failed = failingReceipts;
            return printedOne;
        };
        std::unique_ptr<PickupPolicy> policy;
        if (kiosk == Kiosk::itemStatus) {
            auto owned = std::make_unique<ItemStatusPolicy>(db->DBHis);
            itemStatus = owned.get();
            policy = std::move(owned);
        } else {
            policy = std::make_unique<ReportPolicy>();
        }
        cycle = std::make_unique<PickupCycle>(station, *db, screen, services, std::move(policy));
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }
    ~CycleSite() {
        cycle.reset();
        removeCard();
        QDir::setCurrent(QDir::tempPath());
    }

    QList<int> pauses() const { return station.recordedSleeper()->pauses; }
    // The specimen numbers of the reports whose print went through.
    QStringList printed() const {
        QStringList specimens;
        for (const ClaimingReportLibrary::Print& p : library->prints)
            specimens.append(p.specimenNo);
        return specimens;
    }
    int sent(const QString& fragment) const {
        return int(StatementLog::instance().matching(fragment).size());
    }
    void clearRecords() {
        screen.clearRecords();
        library->prints.clear();
        library->calls = 0;
        receiptBarcodes.clear();
        station.recordedSleeper()->pauses.clear();
        station.recordedDialogs()->boxes.clear();
        StatementLog::instance().clear();
    }
    void replaceDatabaseFile() {
        const QString copy = site.dbPath + QStringLiteral(".copy");
        QVERIFY(QFile::copy(site.dbPath, copy));
        QVERIFY(QFile::remove(site.dbPath));
        QVERIFY(QFile::rename(copy, site.dbPath));
        SqliteEngine::checkFilesAtNextStatement();
    }
};

} // namespace

class TestPickupCycle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardOutcomes_data();
    void cardOutcomes();
    void reportsThatDidNotPrint_data();
    void reportsThatDidNotPrint();
    void aReportThatRaises_data();
    void aReportThatRaises();
    void sameCardAgainUsesTheQueriesAsTheyStand();
    void barcodeInBetweenEndsTheShortcut();
    void noCycleInsideAnother();
    void barcodeDuringACycleIsDeferred();
    void barcodeOutcomes_data();
    void barcodeOutcomes();
    void connectionLost_data();
    void connectionLost();
    void refusedSettings_data();
    void refusedSettings();
    void pollingAfterACycle_data();
    void pollingAfterACycle();
    void printerTimePerReport_data();
    void printerTimePerReport();
    void itemStatusInsertion();
    void itemStatusOutcomes_data();
    void itemStatusOutcomes();
};

void TestPickupCycle::cardOutcomes_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("remembered");

    const QStringList none;
    QTest::newRow("reports printed")
        << kZhangWeiCard << QStringList{"9"} << QStringList{"0001", "0002", "0003"}
        << QStringList{"100000000105"} << kZhangWei;
    QTest::newRow("reports in the laboratory")
        << "110000100000002" << QStringList{"5"} << none << none << "20000002";
    QTest::newRow("items not collected")
        << "110000100000003" << QStringList{"10"} << none << none << "20000003";
    QTest::newRow("receipts only") << "110000100000004" << QStringList{"2"} << none
                                   << QStringList{"100000000401"} << "20000004";
    QTest::newRow("printed up to the limit")
        << "110000100000005" << QStringList{"3"} << none << none << "20000005";
    // A failed tick: the failure message, then message 0 empties the screen.
    QTest::newRow("inpatient only")
        << "110000100000006" << QStringList{"8", "0"} << none << none << "20000006";
    QTest::newRow("card without patient")
        << "110000100000099" << QStringList{"7", "0"} << none << none << "";
    QTest::newRow("no card") << "" << QStringList{"6", "0"} << none << none << "";
}

void TestPickupCycle::cardOutcomes() {
    QFETCH(QString, card);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, receipts);
    QFETCH(QString, remembered);
    CycleSite fx;
    if (!card.isEmpty())
        CycleSite::putIcCard(card);
    fx.cycle->RunCardCycle(CycleTrigger::tick);

    QCOMPARE(fx.screen.messages, messages);
    QCOMPARE(fx.printed(), printed);
    QCOMPARE(fx.receiptBarcodes, receipts);
    QCOMPARE(fx.cycle->LastPatientId, remembered);
    QVERIFY(fx.station.recordedDialogs()->boxes.isEmpty());
    // Polling stopped for the cycle and resumed after it.
    QCOMPARE(fx.screen.log.first(), QStringLiteral("polling off"));
    QCOMPARE(fx.screen.log.last(), QStringLiteral("polling on"));
    QVERIFY(!fx.cycle->cycleRunning());
    if (!printed.isEmpty()) {
        // The notice counts the reports and the items still in the laboratory; the patient
        // was shown; the printer was given 5 s for each report.
        QCOMPARE(fx.screen.notices, (QList<QPair<int, int>>{{3, 1}}));
        QCOMPARE(fx.screen.patients.size(), 1);
        QCOMPARE(fx.screen.patients[0].name, QStringLiteral("张伟"));
        QVERIFY(fx.pauses().contains(15000));
    }
}

void TestPickupCycle::reportsThatDidNotPrint_data() {
    QTest::addColumn<bool>("reportsPrint");
    QTest::addColumn<int>("failingReceipts");
    QTest::addColumn<Failures>("failures");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("everything printed") << true << 0 << Failures{} << QStringList{"9"};
    QTest::newRow("reports did not print") << false << 0 << Failures{{3, 0}} << QStringList();
    QTest::newRow("a receipt did not print") << true << 1 << Failures{{0, 1}} << QStringList();
    QTest::newRow("neither printed") << false << 1 << Failures{{3, 1}} << QStringList();
}

void TestPickupCycle::reportsThatDidNotPrint() {
    QFETCH(bool, reportsPrint);
    QFETCH(int, failingReceipts);
    QFETCH(Failures, failures);
    QFETCH(QStringList, messages);
    CycleSite fx;
    // A library that answers success but records nothing: the count does not rise.
    auto silent = std::make_shared<CountingReportLibrary>();
    if (!reportsPrint)
        fx.station.reportLibrary = silent;
    fx.failingReceipts = failingReceipts;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);

    QCOMPARE(fx.screen.failures, failures);
    QCOMPARE(fx.screen.messages, messages);
    // What did not print is spoken too (after the spoken count of the reports).
    const auto& shellCalls = fx.station.fakePlatform()->shellCalls;
    QCOMPARE(shellCalls.size(), failures.isEmpty() ? 1 : 2);
    // No printer time for reports that did not come out.
    QCOMPARE(fx.pauses().contains(15000), reportsPrint);
    if (!reportsPrint)
        QCOMPARE(silent->calls, 3);
}

void TestPickupCycle::aReportThatRaises_data() {
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<Failures>("failures");
    QTest::addColumn<QStringList>("boxes");

    // A refused report counts as not printed and the others still print; the patient is told.
    QTest::newRow("the library refuses the second report")
        << false << QStringList{"0001", "0003"} << Failures{{1, 0}} << QStringList();
    // Running out of memory is no refusal: the run ends there and the failure is shown.
    QTest::newRow("memory runs out at the second report")
        << true << QStringList{"0001"} << Failures{}
        << QStringList{QString::fromLocal8Bit(std::bad_alloc().what())};
}

void TestPickupCycle::aReportThatRaises() {
    QFETCH(bool, outOfMemory);
    QFETCH(QStringList, printed);
    QFETCH(Failures, failures);
    QFETCH(QStringList, boxes);
    CycleSite fx;
    fx.station.reportLibrary = std::make_shared<RaisingReportLibrary>(fx.library, 2, outOfMemory);
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);

    QCOMPARE(fx.printed(), printed);
    QCOMPARE(fx.screen.failures, failures);
    QCOMPARE(fx.station.recordedDialogs()->texts(), boxes);
    QVERIFY(!fx.cycle->cycleRunning());
    QCOMPARE(fx.screen.log.last(), QStringLiteral("polling on"));
}

void TestPickupCycle::sameCardAgainUsesTheQueriesAsTheyStand() {
    CycleSite fx;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.printed().size(), 3);

    // The same card again: no lookup of the patient, the queries re-opened; two reports are
    // still under the limit of 2 prints.
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.sent(kiosk_statements::kPatientDetails), 0);
    QCOMPARE(fx.sent(kiosk_statements::kOutpatientItemCount), 0);
    QCOMPARE(fx.printed(), (QStringList{"0001", "0002"}));
    QCOMPARE(fx.screen.messages, QStringList{"9"});

    // Forgotten: the same card is looked up in full.
    fx.cycle->LastPatientId.clear();
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.sent(kiosk_statements::kPatientDetails), 1);
    QCOMPARE(fx.screen.messages, QStringList{"5"});
}

void TestPickupCycle::barcodeInBetweenEndsTheShortcut() {
    CycleSite fx;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);

    // Another patient's barcode replaces the queries with hers.
    fx.clearRecords();
    fx.screen.barcode = QStringLiteral("100000000201");
    fx.cycle->FindReportsByBarcode();
    QCOMPARE(fx.screen.messages, QStringList{"5"});
    QCOMPARE(fx.cycle->LastPatientId, kZhangWei);

    // The remembered card prepares its own queries again and prints only its own reports.
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.sent(kiosk_statements::kPatientDetails), 1);
    QCOMPARE(fx.printed(), (QStringList{"0001", "0002"}));
}

void TestPickupCycle::noCycleInsideAnother() {
    CycleSite fx;
    CycleSite::putIcCard(kZhangWeiCard);
    int nested = 0;
    // A touch and a tick while the cycle pauses (the events a pause lets through).
    fx.station.recordedSleeper()->onSleep = [&](int) {
        QVERIFY(fx.cycle->cycleRunning());
        fx.cycle->RunCardCycle(CycleTrigger::click);
        fx.cycle->RunCardCycle(CycleTrigger::tick);
        ++nested;
    };
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QVERIFY(nested > 0);
    QCOMPARE(fx.screen.log.count(QStringLiteral("polling off")), 1);
    QCOMPARE(fx.printed().size(), 3);
    QCOMPARE(fx.screen.messages, QStringList{"9"});
}

void TestPickupCycle::barcodeDuringACycleIsDeferred() {
    CycleSite fx;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.screen.barcode = QStringLiteral("100000000201");
    bool deferred = false;
    fx.station.recordedSleeper()->onSleep = [&](int) {
        if (deferred)
            return;
        fx.cycle->FindReportsByBarcode();
        deferred = fx.cycle->barcodeDeferred();
    };
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QVERIFY(deferred);
    // The card's patient got his reports; the barcode was not looked up inside the cycle but
    // handed back to be looked up once it ended.
    QCOMPARE(fx.printed().size(), 3);
    QCOMPARE(fx.sent(kiosk_statements::kPatientByBarcode), 0);
    QCOMPARE(fx.screen.barcodeLookupsAsked, 1);
    QVERIFY(!fx.cycle->barcodeDeferred());
    QCOMPARE(fx.screen.barcode, QStringLiteral("100000000201"));
}

void TestPickupCycle::barcodeOutcomes_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("printed");
    QTest::addColumn<QString>("left"); // what stays in the barcode line

    QTest::newRow("printable reports") << "100000000104" << QStringList{"9"} << 3 << "";
    QTest::newRow("unknown") << "199999999999" << QStringList{"4"} << 0 << "199999999999";
    QTest::newRow("pending counts uncollected items too")
        << "100000000301" << QStringList{"5"} << 0 << "";
    QTest::newRow("nothing printable") << "100000000501" << QStringList{"3"} << 0 << "";
    QTest::newRow("quotes") << "1' or '1'='1" << QStringList{"4"} << 0 << "1' or '1'='1";
}

void TestPickupCycle::barcodeOutcomes() {
    QFETCH(QString, barcode);
    QFETCH(QStringList, messages);
    QFETCH(int, printed);
    QFETCH(QString, left);
    CycleSite fx;
    fx.screen.barcode = barcode;
    fx.cycle->FindReportsByBarcode();
    QCOMPARE(fx.screen.messages, messages);
    QCOMPARE(fx.printed().size(), printed);
    QCOMPARE(fx.screen.barcode, left);
    QVERIFY(fx.screen.barcodeEditable);
    QVERIFY(fx.station.recordedDialogs()->boxes.isEmpty());
    // The barcode lookup never touches the card patient.
    QCOMPARE(fx.cycle->LastPatientId, QString());
    QVERIFY(fx.screen.patients.isEmpty());
}

void TestPickupCycle::connectionLost_data() {
    QTest::addColumn<bool>("whilePrinting");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("printed");

    // Before anything printed the connection is opened again once and the card served.
    QTest::newRow("before the lookup") << false << 0 << 3;
    // Once printing started a retry could print twice: the error is shown instead.
    QTest::newRow("while printing") << true << 1 << 0;
}

void TestPickupCycle::connectionLost() {
    QFETCH(bool, whilePrinting);
    QFETCH(int, boxes);
    QFETCH(int, printed);
    CycleSite fx;
    CycleSite::putIcCard(kZhangWeiCard);
    if (whilePrinting) {
        // The database file is replaced while the receipts print.
        fx.station.kiosk.SFDYTHD = QStringLiteral("Y");
        fx.cycle = nullptr;
        KioskServices services;
        services.printReturnReceipts = [&fx](Query&, Query&, int&) {
            fx.replaceDatabaseFile();
            return false;
        };
        fx.cycle = std::make_unique<PickupCycle>(fx.station, *fx.db, fx.screen, services,
                                                 std::make_unique<ReportPolicy>());
    } else {
        fx.replaceDatabaseFile();
    }
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.station.recordedDialogs()->boxes.size(), boxes);
    QCOMPARE(fx.printed().size(), printed);
    QCOMPARE(fx.screen.log.last(), QStringLiteral("polling on"));
}

void TestPickupCycle::refusedSettings_data() {
    QTest::addColumn<int>("kiosk");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("refused");

    const int report = int(Kiosk::report), itemStatus = int(Kiosk::itemStatus);
    QTest::newRow("report window, report kiosk") << report << "BGQJTYX" << true;
    QTest::newRow("collection window, report kiosk") << report << "JYXMCJYXTS" << true;
    QTest::newRow("excluded items, report kiosk") << report << "BTSWCXMZLXM" << true;
    QTest::newRow("report window, item-status kiosk") << itemStatus << "BGQJTYX" << true;
    // The item-status kiosk's statements use no other window: it serves on.
    QTest::newRow("collection window, item-status kiosk") << itemStatus << "JYXMCJYXTS" << false;
}

void TestPickupCycle::refusedSettings() {
    QFETCH(int, kiosk);
    QFETCH(QString, key);
    QFETCH(bool, refused);
    CycleSite fx{Kiosk(kiosk)};
    KioskSettings& k = fx.station.kiosk;
    const QString bad = QStringLiteral("1 or 1=1");
    if (key == QLatin1String("BGQJTYX"))
        k.BGQJTYX = bad;
    else if (key == QLatin1String("JYXMCJYXTS"))
        k.JYXMCJYXTS = bad;
    else
        k.BTSWCXMZLXM = bad;
    fx.cycle->checkLookupSettings();
    QCOMPARE(fx.cycle->lookupsRefused(), refused);
    QCOMPARE(fx.station.recordedDialogs()->boxes.size(), refused ? 1 : 0);
    if (!refused)
        return;
    QCOMPARE(fx.screen.standingText, PickupCycle::SettingsFaultText());

    // A tick leaves the notice as it stands; a touch or Enter is told again, held like a
    // message; no statement reaches the database.
    CycleSite::putIcCard(kZhangWeiCard);
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QVERIFY(fx.screen.log.isEmpty());
    fx.cycle->RunCardCycle(CycleTrigger::enter);
    QCOMPARE(fx.screen.log, QStringList{"standing text"});
    QCOMPARE(fx.pauses(), QList<int>{3000});
    fx.screen.barcode = QStringLiteral("100000000104");
    fx.cycle->FindReportsByBarcode();
    QCOMPARE(fx.screen.barcode, QString());
    QCOMPARE(StatementLog::instance().size(), 0);
    QVERIFY(fx.printed().isEmpty());
}

void TestPickupCycle::pollingAfterACycle_data() {
    QTest::addColumn<int>("kiosk");
    QTest::addColumn<QString>("SFZDDK");
    QTest::addColumn<bool>("resumed");

    QTest::newRow("report kiosk, polling on") << int(Kiosk::report) << "Y" << true;
    QTest::newRow("report kiosk, polling off") << int(Kiosk::report) << "N" << false;
    // The item-status kiosk lives by its polling: it always resumes.
    QTest::newRow("item-status kiosk, polling off") << int(Kiosk::itemStatus) << "N" << true;
}

void TestPickupCycle::pollingAfterACycle() {
    QFETCH(int, kiosk);
    QFETCH(QString, SFZDDK);
    QFETCH(bool, resumed);
    CycleSite fx{Kiosk(kiosk)};
    fx.station.kiosk.SFZDDK = SFZDDK;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::enter);
    QCOMPARE(fx.screen.log.count(QStringLiteral("polling on")), resumed ? 1 : 0);
    QCOMPARE(fx.printed().size(), 3);
}

void TestPickupCycle::printerTimePerReport_data() {
    QTest::addColumn<int>("kiosk");
    QTest::addColumn<int>("printerMs");

    QTest::newRow("report kiosk: 5 s a report") << int(Kiosk::report) << 3 * 5000;
    QTest::newRow("item-status kiosk: 4 s a report") << int(Kiosk::itemStatus) << 3 * 4000;
}

void TestPickupCycle::printerTimePerReport() {
    QFETCH(int, kiosk);
    QFETCH(int, printerMs);
    CycleSite fx{Kiosk(kiosk)};
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.printed().size(), 3);
    // The printer's pause comes first (the message pauses of the report kiosk follow it).
    QCOMPARE(fx.pauses().first(), printerMs);

    // Directly: the time for what came out, nothing for nothing.
    fx.clearRecords();
    fx.cycle->waitForPrinter(0);
    fx.cycle->waitForPrinter(2);
    QCOMPARE(fx.pauses(), (QList<int>{0, printerMs / 3 * 2}));
}

void TestPickupCycle::itemStatusInsertion() {
    CycleSite fx(Kiosk::itemStatus);
    ItemStatusPolicy& policy = *fx.itemStatus;
    CycleSite::putIcCard(kZhangWeiCard);
    fx.cycle->RunCardCycle(CycleTrigger::tick);

    // The list shown and filled, the prompts of a pickup: printing, printed, take the card;
    // receipts first, then the three reports; 3 x 4 s, 3 s, 2 s.
    QVERIFY(fx.screen.listShown);
    QCOMPARE(fx.screen.listFills, 1);
    QCOMPARE(fx.screen.prompts, (QStringList{"0", "1", "3"}));
    QCOMPARE(policy.reportsShown(), 3);
    QCOMPARE(fx.receiptBarcodes, QStringList{"100000000105"});
    QCOMPARE(fx.printed(), (QStringList{"0001", "0002", "0003"}));
    QCOMPARE(fx.pauses(), (QList<int>{12000, 3000, 2000}));
    QCOMPARE(policy.PrintedFlag, QStringLiteral("1"));
    QCOMPARE(policy.NewPatientFlag, QStringLiteral("1"));
    QVERIFY(fx.station.fakePlatform()->shellCalls.isEmpty()); // nothing spoken

    // Still in the reader: no new lookup, nothing printed again although two reports are under
    // the limit; the card is asked for, without a pause.
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(policy.NewPatientFlag, QStringLiteral("0"));
    QCOMPARE(fx.sent(kiosk_statements::kOutpatientItemCount), 0);
    QVERIFY(fx.printed().isEmpty());
    QCOMPARE(fx.screen.prompts, QStringList{"6"});
    QCOMPARE(policy.PrintedFlag, QStringLiteral("1"));
    QVERIFY(fx.pauses().isEmpty());

    // Enter with the card still in: message 4 (already printed), and the flag back to "0".
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::enter);
    QCOMPARE(fx.screen.messages, QStringList{"4"});
    QCOMPARE(policy.PrintedFlag, QStringLiteral("0"));

    // Taken out: blank, the list hidden, the next insertion may print again.
    CycleSite::removeCard();
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(policy.CardReadFlag, QStringLiteral("0"));
    QVERIFY(!fx.screen.listShown);
    QVERIFY(fx.screen.log.contains(QStringLiteral("clear")));
    QCOMPARE(fx.screen.prompts, QStringList{"4"});

    // Put back: a new insertion; the two reports still under the limit print.
    CycleSite::putIcCard(kZhangWeiCard);
    fx.clearRecords();
    fx.cycle->RunCardCycle(CycleTrigger::tick);
    QCOMPARE(fx.printed(), (QStringList{"0001", "0002"}));
    QCOMPARE(fx.pauses(), (QList<int>{8000, 3000, 2000}));
}

void TestPickupCycle::itemStatusOutcomes_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("listShown");

    QTest::newRow("items in the laboratory, tick")
        << "110000100000002" << false << QStringList{"6"} << QStringList() << true;
    QTest::newRow("items in the laboratory, enter")
        << "110000100000002" << true << QStringList() << QStringList{"4"} << true;
    QTest::newRow("inpatient only, tick")
        << "110000100000006" << false << QStringList{"5"} << QStringList() << false;
    // No card: the card reading empties the screen (message 0); a tick blanks it with prompt
    // 4 as well, Enter leaves it blank.
    QTest::newRow("no card, tick") << "" << false << QStringList{"4"} << QStringList{"0"} << false;
    QTest::newRow("no card, enter") << "" << true << QStringList() << QStringList{"0"} << false;
}

void TestPickupCycle::itemStatusOutcomes() {
    QFETCH(QString, card);
    QFETCH(bool, enter);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, messages);
    QFETCH(bool, listShown);
    CycleSite fx(Kiosk::itemStatus);
    if (!card.isEmpty())
        CycleSite::putIcCard(card);
    fx.cycle->RunCardCycle(enter ? CycleTrigger::enter : CycleTrigger::tick);
    QCOMPARE(fx.screen.prompts, prompts);
    QCOMPARE(fx.screen.messages, messages);
    QCOMPARE(fx.screen.listShown, listShown);
    QVERIFY(fx.printed().isEmpty());
    QVERIFY(fx.station.recordedDialogs()->boxes.isEmpty());
}

QTEST_GUILESS_MAIN(TestPickupCycle)
#include "tst_pickup_cycle.moc"
