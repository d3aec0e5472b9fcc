/*
 * Drives DeskLookup without a window, on a fresh demo site for each test: init builds the site and
 * its database and starts StatementLog recording, and cleanup drops both and stops recording.
 * listStatementByKind checks which statement each search kind and status choice selects.
 * listOfEachKind opens a list, checks its rows and checks that the searched value and the staff
 * number went out bound. printRun walks printTickedReports against a configurable fake report
 * library and checks the calls made, the rows left out or not printed, the error raised and the
 * rows the walk reached.
 */
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "support/demo_site.h"
#include "desk/desk_lookup.h"
#include "desk/desk_statements.h"
#include "desk_report_library_fake.h"
#include "support/test_date.h"

#include <QtTest>
#include <memory>

// The desk's lookups and its print run without the window, on the demo hospital database
// (patients as in tst_desk_window: 张伟 M000001 with five reports ready; 孙丽 100000001201 with
// samples in statuses 6, 7, 8, 6, 9; 徐明 100000001101 with a confidential sample 0061 that staff
// 1001 may view and 1002 may not).
class TestDeskLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listStatementByKind_data();
    void listStatementByKind();
    void listOfEachKind_data();
    void listOfEachKind();
    void printRun_data();
    void printRun();

private:
    // Gives run dates as yyyyMMdd text counted from testToday, so the expected rows follow the
    // seeded dates; for example, day(-1) is the day before testToday.
    static QString day(int offset) {
        return testToday().addDays(offset).toString(QStringLiteral("yyyyMMdd"));
    }

    // cleanup resets m_db first and then the site it was taken from in init.
    std::unique_ptr<DemoSite> m_site;
    std::unique_ptr<TfrmDB> m_db;
};

void TestDeskLookup::init() {
    m_site = std::make_unique<DemoSite>();
    m_db = m_site->dataModule();
    // Recording starts with an empty log for every test, so entries() in listOfEachKind holds only
    // the statements that test sent.
    StatementLog::instance().setRecording(true);
    StatementLog::instance().clear();
}

void TestDeskLookup::cleanup() {
    m_db.reset();
    m_site.reset();
    StatementLog::instance().setRecording(false);
    StatementLog::instance().clear();
}

void TestDeskLookup::listStatementByKind_data() {
    using namespace desk_statements;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("statement");
    // The card list filters "未打印" its own way; "已打印" and "全　部" are the same everywhere,
    // and no choice at all filters like "已打印".
    QTest::newRow("card, unprinted") << kCardSearch << 0 << deskByCard(kCardUnprinted);
    QTest::newRow("card, printed") << kCardSearch << 1 << deskByCard(kPrinted);
    QTest::newRow("card, all") << kCardSearch << 2 << deskByCard(QString());
    QTest::newRow("barcode, unprinted") << kBarcodeSearch << 0 << deskByBarcode(kUnprinted);
    QTest::newRow("barcode, none chosen") << kBarcodeSearch << -1 << deskByBarcode(kPrinted);
    QTest::newRow("registration, unprinted")
        << kRegistrationSearch << 0 << deskByRegistration(kUnprinted);
    QTest::newRow("registration, all") << kRegistrationSearch << 2 << deskByRegistration(QString());
    // An empty kind or an unknown kind gives an empty statement, not a default search.
    QTest::newRow("no search yet") << QString() << 0 << QString();
    QTest::newRow("unknown kind") << QStringLiteral("3") << 0 << QString();
}

void TestDeskLookup::listStatementByKind() {
    QFETCH(QString, kind);
    QFETCH(int, choice);
    QFETCH(QString, statement);
    QCOMPARE(DeskLookup::listStatement(kind, choice), statement);
}

void TestDeskLookup::listOfEachKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("rows"); // run date/specimen number/status
    // The five status-6 rows of M000001 in run-date order, one row for each specimen number on
    // each day.
    const QStringList ready{day(-8) + "/0001/6", day(-7) + "/0001/6", day(-1) + "/0001/6",
                            day(0) + "/0001/6", day(0) + "/0002/6"};
    QTest::newRow("barcode") << kBarcodeSearch << QStringLiteral("100000000103") << 0 << ready;
    QTest::newRow("registration") << kRegistrationSearch << QStringLiteral("M000001") << 0 << ready;
    // The card list of 张伟 also holds the sample still in the laboratory.
    QTest::newRow("card's patient")
        << kCardSearch << QStringLiteral("20000001") << 0
        << QStringList{day(-8) + "/0001/6", day(-7) + "/0001/6", day(-1) + "/0001/6",
                       day(0) + "/0001/6",  day(0) + "/0002/6",  day(0) + "/0004/2"};
    QTest::newRow("printed by registration")
        << kRegistrationSearch << QStringLiteral("M000001") << 1
        << QStringList{day(-30) + "/0001/9", day(0) + "/0003/8"};
    // A barcode carrying quotes matches nothing even with choice 2, because the text is bound as a
    // value.
    QTest::newRow("quote in the barcode")
        << kBarcodeSearch << QStringLiteral("100000000101' or '1'='1") << 2 << QStringList();
}

void TestDeskLookup::listOfEachKind() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(int, choice);
    QFETCH(QStringList, rows);
    // The staff number is set before DeskLookup is built; below, it must be found among the bound
    // values.
    m_site->station.CurrentStaffNo = 1001;
    DeskLookup lookup(m_site->station, *m_db);
    lookup.prepareList(kind, value, choice);
    lookup.openList();
    // Rows are read from the open Query by column name and joined as run date/specimen
    // number/status, the form the data rows use.
    Query& list = lookup.list();
    QStringList listed;
    for (list.first(); !list.eof(); list.next())
        listed.append(list.asText(QStringLiteral("PYRQ00")) + "/" +
                      list.asText(QStringLiteral("YBH000")) + "/" +
                      list.asText(QStringLiteral("JGZT00")));
    QCOMPARE(listed, rows);
    // The statement of the kind went out with the searched value and the staff number bound.
    const auto entries = StatementLog::instance().entries();
    // prepareList and openList together send exactly one statement, the list query of the kind.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].sql, DeskLookup::listStatement(kind, choice));
    // The value may not appear in the SQL text; each bound value is taken from the second member
    // of the pairs in values.
    QVERIFY(!entries[0].sql.contains(value));
    QStringList bound;
    for (const auto& v : entries[0].values)
        bound.append(v.second.toString());
    QVERIFY2(bound.contains(value) && bound.contains(QStringLiteral("1001")),
             qPrintable(bound.join(QStringLiteral(", "))));
    // After closeList the list query must report itself as not open.
    lookup.closeList();
    QVERIFY(!lookup.list().isOpen());
}

void TestDeskLookup::printRun_data() {
    QTest::addColumn<QString>("kind"); // empty: no list opened
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<QString>("library");   // "records", "prints nothing", "fails at 2", "none"
    QTest::addColumn<QStringList>("calls"); // run date/specimen number/status per library call
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QStringList>("notPrinted");
    QTest::addColumn<QString>("error");
    // How many row indices the progress callback should receive, counted from 0.
    QTest::addColumn<int>("rowsReached");
    const QStringList ready{day(-8) + "/0001/6", day(-7) + "/0001/6", day(-1) + "/0001/6",
                            day(0) + "/0001/6", day(0) + "/0002/6"};
    const QString records = QStringLiteral("records");
    // With staff 1001 and choice 0, all five reports go to the library in list order, nothing is
    // left out and the callback reaches rows 0 to 4.
    QTest::newRow("ticked rows in list order")
        << kRegistrationSearch << QStringLiteral("M000001") << 0 << 1001 << records << ready << 0
        << QStringList() << QString() << 5;
    // Only the reports ready to print (status 6) are ticked.
    QTest::newRow("unticked rows skipped")
        << kBarcodeSearch << QStringLiteral("100000001201") << 2 << 1001 << records
        << QStringList{day(0) + "/0071/6", day(0) + "/0074/6"} << 0 << QStringList() << QString()
        << 5;
    QTest::newRow("confidential sample the staff may view")
        << kBarcodeSearch << QStringLiteral("100000001101") << 0 << 1001 << records
        << QStringList{day(0) + "/0061/6", day(0) + "/0062/6"} << 0 << QStringList() << QString()
        << 2;
    // Staff 1002 may not view 0061: only 0062 is printed and leftOut counts the skipped sample,
    // yet both rows are still walked.
    QTest::newRow("confidential sample left out")
        << kBarcodeSearch << QStringLiteral("100000001101") << 0 << 1002 << records
        << QStringList{day(0) + "/0062/6"} << 1 << QStringList() << QString() << 2;
    // The fake is told not to record prints; the calls still reach it, and each specimen number
    // comes back in notPrinted.
    QTest::newRow("library that prints nothing")
        << kRegistrationSearch << QStringLiteral("M000001") << 0 << 1001
        << QStringLiteral("prints nothing") << ready << 0
        << QStringList{"0001", "0001", "0001", "0001", "0002"} << QString() << 5;
    // failAtCall 2 makes the second call raise the error caught below: two calls are recorded and
    // the walk stops after rows 0 and 1.
    QTest::newRow("library failing at the second report")
        << kRegistrationSearch << QStringLiteral("M000001") << 0 << 1001
        << QStringLiteral("fails at 2") << ready.mid(0, 2) << 0 << QStringList()
        << QStringLiteral("打印机脱机") << 2;
    // Without a library the run raises its error once it reaches the first row; in the next row,
    // where nothing is ticked, it walks both rows without error, so the missing library matters
    // only for a ticked row.
    QTest::newRow("no report library")
        << kRegistrationSearch << QStringLiteral("M000001") << 0 << 1001 << QStringLiteral("none")
        << QStringList() << 0 << QStringList() << QStringLiteral("报告打印库未加载，无法打印。")
        << 1;
    QTest::newRow("no report library, nothing ticked")
        << kBarcodeSearch << QStringLiteral("100000001201") << 1 << 1001 << QStringLiteral("none")
        << QStringList() << 0 << QStringList() << QString() << 2;
    // With no list opened, no row is walked and no call is made.
    QTest::newRow("no list") << QString() << QString() << 0 << 1001 << records << QStringList() << 0
                             << QStringList() << QString() << 0;
}

void TestDeskLookup::printRun() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(int, choice);
    QFETCH(int, staffNo);
    QFETCH(QString, library);
    QFETCH(QStringList, calls);
    QFETCH(int, leftOut);
    QFETCH(QStringList, notPrinted);
    QFETCH(QString, error);
    QFETCH(int, rowsReached);
    Station& station = m_site->station;
    station.CurrentStaffNo = staffNo;
    auto fake = std::make_shared<DeskReportLibraryFake>();
    // The text in library picks the fake's behaviour; "none" leaves station.reportLibrary as the
    // fresh site set it.
    fake->recordsPrint = library != QLatin1String("prints nothing");
    fake->failAtCall = library == QLatin1String("fails at 2") ? 2 : 0;
    if (library != QLatin1String("none"))
        station.reportLibrary = fake;
    DeskLookup lookup(station, *m_db);
    if (!kind.isEmpty()) {
        lookup.prepareList(kind, value, choice);
        lookup.openList();
    }

    QList<int> reached;
    // run stays default-constructed when the call throws, which is why the error rows expect
    // leftOut 0 and an empty notPrinted.
    DeskLookup::PrintRun run;
    QString raised;
    try {
        // The callback receives each row index as the walk reaches it.
        run = lookup.printTickedReports(0, [&reached](int row) { reached.append(row); });
    } catch (const StationError& e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QStringList made;
    for (const PrintCall& c : fake->calls) {
        made.append(c.runDate + "/" + c.specimenNo + "/" + c.status);
        // Every call must carry the staff number as text and a flag of 0.
        QCOMPARE(c.staffNo, QString::number(staffNo));
        QCOMPARE(c.flag, 0);
    }
    QCOMPARE(made, calls);
    QCOMPARE(run.leftOut, leftOut);
    QCOMPARE(run.notPrinted, notPrinted);
    // The walk goes row by row from the first and stops where the run ended.
    QList<int> expectedRows;
    // For example, rowsReached 2 expects the rows [0, 1].
    for (int r = 0; r < rowsReached; ++r)
        expectedRows.append(r);
    QCOMPARE(reached, expectedRows);
}

QTEST_MAIN(TestDeskLookup)
#include "tst_desk_lookup.moc"
