// Every statement the station sends, in the Oracle text it writes (outside input bound as
// :name parameters), run through Query and Connection on the demo hospital database: what
// comes back, what the writes leave behind, and the statement log's record of the text. The
// reads are one table, each statement with the rows the demo data holds for it; each write has
// a test of what it leaves behind.
#include "cards/card_statements.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "desk/desk_statements.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "messages/error_row.h"
#include "printing/printing_statements.h"
#include "signin/password_forms.h"
#include "signin/signin_statements.h"
#include "signin/simple_login.h"
#include "sqlite_db.h"
#include "startup/startup_statements.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace card_statements;
using namespace desk_statements;
using namespace item_status_statements;
using namespace kiosk_statements;
using namespace printing_statements;
using namespace signin_statements;
using namespace startup_statements;

// Builds a demo hospital database in a temporary folder with a fixed clock, then runs the
// station's statement constants through small helpers that reset a Query, add its lines and bind
// its values. The read test is data-driven: each row gives statement lines, binds, the expected
// row count and the expected first-row fields. After the query opens, the test checks that the
// statement log holds exactly one matching entry. All read rows share one site built in
// initTestCase. Each write test builds its own DemoSite, so its commits never reach the shared
// one. kToday is the day every demo date counts from.
const QDate kToday(2024, 3, 15);
const QString kTodayText = QStringLiteral("20240315");

// Formats kToday moved by offset days as yyyyMMdd, the same form as kTodayText; day(-7) gives
// "20240308" and day(-1) gives "20240314".
QString day(int offset) {
    return kToday.addDays(offset).toString(u"yyyyMMdd");
}

// A demo database in a temporary folder and the main connection on it under the schema
// account, with sysdate on the day the demo's dates count from.
struct DemoSite {
    // Members are destroyed in reverse order, so his closes before dir removes the folder and the
    // database file inside it.
    QTemporaryDir dir;
    StationKeys keys;
    QString path;
    // The alias "His_DB" is what reads() expects the statement log to record for every entry.
    Connection his{QStringLiteral("His_DB")};

    DemoSite() {
        // Random keys are written to a Keys.INI in the folder and loaded back, so the build and
        // the main connection use the same keys.
        QRandomGenerator rng(testSeed("Keys.INI", 1234));
        keys = StationKeys::load(writeRandomKeysIni(dir.path(), rng));
        path = dir.filePath(QStringLiteral("his.db"));
        DemoDatabaseOptions options;
        options.keys = keys;
        options.today = kToday;
        BuildDemoDatabase(path, options);
        // Set before the connection opens; every write test ends its writes with an explicit
        // Commit, COMMIT or RollBack statement.
        his.setParam(QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT"));
        // The fixed clock is what sysdate returns: the "server time" row expects "2024-03-15
        // 10:15:30", and sessionRowOfTheStation looks for LJSJ00 '10:15:30'.
        his.setClock([] { return QDateTime(kToday, QTime(10, 15, 30)); });
        // Opened last, once the database file exists and the parameters and clock are in place.
        OpenDemoMainConnection(his, path, keys);
    }
};

using Binds = QVariantMap;
using Fields = QVariantMap; // field name -> expected text of the first row

// Closes the query and gives it the statement lines and their bound values.
void prepare(Query& q, const QStringList& lines, const Binds& binds) {
    // Closing and clearing first lets one Query object be reused for several open and exec calls,
    // as receiptCounting and the loops below do.
    q.close();
    q.clear();
    // Each entry becomes one line; reads() expects the log text to be these lines joined by
    // newlines.
    for (const QString& line : lines)
        q.add(line);
    // Values are bound by name in the map's key order; an empty map binds nothing, and reads()
    // checks that the logged value count equals the map's size.
    for (auto it = binds.begin(); it != binds.end(); ++it)
        q.bindValue(it.key(), it.value());
}

void open(Query& q, const QStringList& lines, const Binds& binds = {}) {
    prepare(q, lines, binds);
    // Used for statements that return rows; reads() expects such entries to be logged with
    // withResult set.
    q.open();
}

void exec(Query& q, const QStringList& lines, const Binds& binds = {}) {
    prepare(q, lines, binds);
    // Used for writes and for the Commit and RollBack statements.
    q.exec();
}

// Reads back what a write left: runs one statement on connection c and returns the first column of
// the first row as text, so a count(*) over two rows gives "2".
QString one(Connection& c, const QString& sql, const Binds& binds = {}) {
    Query q(c);
    open(q, {sql}, binds);
    // The "<no row>" text tells an empty result apart from an empty field; cardLibraryVersion
    // checks for it after deleting the row.
    return q.isEmpty() ? QStringLiteral("<no row>") : q.field(0).asText();
}

} // namespace

// Read rows use m_site, built once. Every write test builds a local DemoSite, and the log is reset
// before each test through init.
class TestDemoStatements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init before every test function and before every data row, so each reads() row
    // starts with an empty log that is recording.
    void init() {
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }

    void reads_data();
    void reads();
    void deskPermission_data();
    void deskPermission();

    void sessionRegistration();
    void errorRow();
    void cardLibraryVersion();
    void signInUpgrade();
    void receiptCounting();
    void printedReportLeavesTheKiosk();
    void printLimitCountsPrints();
    void sessionRowOfTheStation();
    void errorRowWithQuotesAndComment();

private:
    // Created in initTestCase and kept until the test object is destroyed, so every read row and
    // deskPermission use the same database.
    std::unique_ptr<DemoSite> m_site;
};

void TestDemoStatements::initTestCase() {
    m_site = std::make_unique<DemoSite>();
    // If this check fails, initTestCase fails and Qt Test runs no other test function.
    QVERIFY(m_site->his.isOpen());
}

void TestDemoStatements::reads_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Binds>("binds");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Fields>("first");

    // The first-row fields default to empty, so a row can check only the row count.
    auto add = [](const char* name, const QStringList& lines, const Binds& binds, int rows,
                  const Fields& first = {}) {
        QTest::newRow(name) << lines << binds << rows << first;
    };
    // The schema owner name, bound as SJKYH0 in both password rows.
    const QString kx = QStringLiteral("KX_HOSPITAL");

    // Connection and session registration.
    add("server session", {kServerSession}, {}, 1, {{"PROGRAM", "tst_demo_statements"}});
    // This row and the next check the pair form and the old-column form of the schema password;
    // each must give one row.
    add("schema password, pair form", {kSchemaPassword}, {{"SJKYH0", kx}}, 1);
    add("schema password, old column under the new name", {kSchemaPasswordOldTable},
        {{"SJKYH0", kx}}, 1);
    add("hospital check", {kHospitalListed}, {{"YYID00", "100001"}}, 1, {{"YYID00", "100001"}});
    // A hospital id not in the list gives no row rather than an error.
    add("hospital check, unknown", {kHospitalListed}, {{"YYID00", "999999"}}, 0);
    add("keep-alive probe", {kKeepAliveProbe}, {}, 1, {{"DUMMY", "X"}});

    // Reader configuration.
    add("group ALL", groupKinds("ALL"), {}, 7, {{"KLDH00", "SLE4442"}});
    // The two groups split the seven kinds of ALL: 1 kind here and 6 kinds under YB-ALL.
    add("group YY-ALL", groupKinds("YY-ALL"), {}, 1, {{"KLDH00", "SLE4442"}});
    add("group YB-ALL", groupKinds("YB-ALL"), {}, 6, {{"KLDH00", "YB-CPUK"}, {"KHQZBH", "CPUK"}});
    add("one kind", kindNamed(), {{"KLDH00", "YB-FZYB"}}, 1, {{"KLLB00", "1"}, {"KHQZBH", "FZYB"}});
    // A kind that is not in use and a kind never offered both give no row.
    add("one kind not in use", kindNamed(), {{"KLDH00", "YB-LYYB"}}, 0);
    add("one kind never offered", kindNamed(), {{"KLDH00", "CK"}}, 0);

    // Card reading.
    add("kind for hospital cards only", kindForReading("0"), {{"KLDH00", "SLE4442"}}, 1);
    // With the same "0" argument, the hospital card kind passes and the insurance kind does not.
    add("insurance kind refused for hospital cards only", kindForReading("0"),
        {{"KLDH00", "YB-FZYB"}}, 0);
    add("insurance window class", kInsuranceWindowClass, {}, 1, {{"VALUE0", "TfrmYBJK"}});
    add("insurance window class, kiosk", {kInsuranceWindowClassKiosk}, {}, 1,
        {{"VALUE0", "TfrmYBJK"}});
    add("registration card by card number", {kIssuedCardByCardNumber},
        {{"ickh", "SFZH350102198503150014"}}, 1);
    // The shorter value finds nothing; the next row finds the card by the full card number.
    add("registration card by id number", {kIssuedCardByIdNumber},
        {{"ickh", "SFZH350102850315001"}}, 0);
    add("registration card by id number, found", {kIssuedCardByIdNumber},
        {{"ickh", "SFZH350102198503150014"}}, 1, {{"ICKNBH", "SFZH350102198503150014"}});
    add("registration card by insurance id", {kCardByInsuranceId}, {{"ybid", "350102198503150014"}},
        1, {{"ICKH00", "SFZH350102198503150014"}});
    add("accepted hospital", kAcceptedHospital, {{"YYID00", "100002"}}, 1);
    add("foreign hospital", kAcceptedHospital, {{"YYID00", "100009"}}, 0);
    const QStringList holder = kCardHolder;
    // The card number and the inner number are bound together; the "wrong inner number" row below
    // shows both must match.
    add("card holder", holder, {{"ickh00", "110000100000001"}, {"icknbh", "810000100000001"}}, 1,
        {{"BRID00", "20000001"}, {"ZT0000", "1"}, {"KMH000", "A0000001"}});
    add("card holder, void card", holder,
        {{"ickh00", "110000100000182"}, {"icknbh", "810000100000182"}}, 1, {{"ZT0000", "3"}});
    // The card row comes back even without a patient, with BRID00 read as empty text.
    add("card holder, card without patient", holder,
        {{"ickh00", "110000100000099"}, {"icknbh", "810000100000099"}}, 1, {{"BRID00", ""}});
    add("card holder, staff card", holder,
        {{"ickh00", "110000190001007"}, {"icknbh", "810000190001007"}}, 1, {{"YGBH00", "1007"}});
    // A correct card number with another card's inner number gives no row.
    add("card holder, wrong inner number", holder,
        {{"ickh00", "110000100000001"}, {"icknbh", "810000100000002"}}, 0);
    add("server time", {kServerTime}, {}, 1, {{"SYSDATE", "2024-03-15 10:15:30"}});
    add("library version", {kLibraryVersion}, {}, 1, {{"VALUE0", "1"}});

    // Staff sign-in.
    add("sign-in mode", {kSignInSettings}, {{"XTDM00", "J"}}, 1,
        {{"DLFS00", "Z"}, {"MMXSF0", "0"}});
    add("sign-in mode of the station", {kSignInSettings}, {{"XTDM00", "A"}}, 1,
        {{"DLFS00", "0"}, {"MMXSF0", "1"}});
    // The fallback statement is checked on system "8" and gives "-1" for MMXSF0.
    add("sign-in mode, fallback", {kSignInSettingsWithoutFlag}, {{"XTDM00", "8"}}, 1,
        {{"DLFS00", "1"}, {"MMXSF0", "-1"}});
    add("sign-in mode, unknown system", {kSignInSettings}, {{"XTDM00", "Q"}}, 0);
    add("member by password, any case", {kMember}, {{"XKH000", "ZHANGL"}}, 1, {{"YGBH00", "1001"}});
    // YHKL00 is expected to be exactly one space; the comparison is on the exact text.
    add("member, fallback form", {kMemberWithoutDigest}, {{"XKH000", "WANGF"}}, 1,
        {{"YGBH00", "1002"}, {"YHKL00", " "}});
    add("inactive member", {kMember}, {{"XKH000", "SUNW"}}, 0);
    add("member by card", kMemberByCard, {{"XKH000", "ZHOUY"}}, 1,
        {{"YGBH00", "1007"}, {"YHKL00", ""}});
    add("member without card", kMemberByCard, {{"XKH000", "ZHANGL"}}, 0);
    add("sign-in window lookup", {kStaffByCode}, {{"XKH000", "ZHANGL"}}, 1, {{"YGXM00", "张丽"}});
    // kStaffByCode gives no row for the lower-case form of the code that finds ZHANGL above.
    add("sign-in window lookup is exact", {kStaffByCode}, {{"XKH000", "zhangl"}}, 0);
    // This comma-separated list is the one deskPermission searches for staff numbers.
    add("desk permission list", {kDeskPermissionList}, {{"NAME00", kDeskPermissionName}}, 1,
        {{"VALUE0", "1001,1002,1003,1004,1006,1007,1008"}});

    // Kiosk: finding the patient.
    add("magnetic card", {kPatientByMagneticCard}, {{"key", "000061000001"}}, 1,
        {{"BRID00", "20000001"}});
    // A hospital card number also finds its patient through the magnetic-card statement.
    add("hospital card as outpatient card id", {kPatientByMagneticCard},
        {{"key", "110000100000002"}}, 1, {{"BRID00", "20000002"}});
    add("external register, card id on the requests", {kPatientByOutpatientCard},
        {{"key", "88000007"}}, 1, {{"BRID00", "20000007"}});
    add("external register, patient by case number", {kPatientByRegisterCard},
        {{"key", "88000008"}}, 1, {{"BRID00", "20000008"}});
    add("external register, case without patient", {kPatientByRegisterCard}, {{"key", "88000009"}},
        0);
    add("external register, case number", {kRegisterCaseOfCard}, {{"key", "88000009"}}, 1,
        {{"CASE_NO", "S0000009"}});
    add("external register, unknown card", {kRegisterCaseOfCard}, {{"key", "12345678"}}, 0);
    // A "#n" key compares the column at position n, here the unnamed count column.
    add("outpatient items", {kOutpatientItemCount}, {{"brid00", "20000001"}}, 1, {{"#0", "10"}});
    add("no outpatient items", {kOutpatientItemCount}, {{"brid00", "20000006"}}, 1, {{"#0", "0"}});
    add("patient details", {kPatientDetails}, {{"brid00", "20000001"}}, 1,
        {{"BRXM00", "张伟"}, {"BRXB00", "男"}, {"BRCSRQ", "19800512"}});
    // Born 19800512 and checked on 20240315, the May birthday has not come yet, so the age is 43
    // full years.
    add("age", {kPatientAge}, {{"brcsrq", "19800512"}}, 1, {{"#0", "43岁"}});
    // A birth date 20 days before kToday is shown in days rather than years.
    add("age of an infant", {kPatientAge}, {{"brcsrq", day(-20)}}, 1, {{"#0", "20天"}});

    // Kiosk: the four queries.
    const Binds p1{{"brid00", "20000001"}};
    // With window "0" only today counts and patient 20000001 has 3 reports; window "7" in the next
    // row gives 5, the first one dated day(-7).
    add("printable reports, today", {kioskReportsByCard("0")}, p1, 3,
        {{"PYRQ00", kTodayText},
         {"YBH000", "0001"},
         {"dy0000", "Y"},
         {"LX0000", "1"},
         {"SFJJ00", "0"},
         {"BRXM00", "张伟"}});
    add("printable reports, a week", {kioskReportsByCard("7")}, p1, 5,
        {{"PYRQ00", day(-7)}, {"CBGRQ0", day(-7)}});
    // Patient 20000005's reports are at the print limit, so none is offered;
    // printLimitCountsPrints builds the same state by hand.
    add("printable reports, at the limit", {kioskReportsByCard("0")}, {{"brid00", "20000005"}}, 0);
    add("printable reports, inpatient only", {kioskReportsByCard("0")}, {{"brid00", "20000006"}},
        0);
    add("printable reports, critical value", {kioskReportsByCard("0")}, {{"brid00", "20000008"}}, 1,
        {{"SFJJ00", "1"}, {"LX0000", "1"}});
    add("returned specimens", returnedSpecimens("0"), p1, 1, {{"TXM000", "100000000105"}});
    add("returned specimens, one at the limit", returnedSpecimens("0"), {{"brid00", "20000004"}}, 1,
        {{"TXM000", "100000000401"}});
    add("reports not yet out", pendingByCard("0", "0"), {{"brid00", "20000002"}}, 5);
    // Passing "900" as the second argument drops one item, taking 5 rows down to 4.
    add("reports not yet out, item left out", pendingByCard("0", "900"), {{"brid00", "20000002"}},
        4);
    add("reports not yet out, none", pendingByCard("0", "0"), {{"brid00", "20000005"}}, 0);
    // Widening the window from "0" to "3" days raises patient 20000003's uncollected rows from 1
    // to 2.
    add("not yet collected, today", uncollectedByCard("0", "0"), {{"brid00", "20000003"}}, 1);
    add("not yet collected, three days", uncollectedByCard("3", "0"), {{"brid00", "20000003"}}, 2);
    add("barcode", {kPatientByBarcode}, {{"txm000", "100000000102"}}, 1, {{"BRID00", "20000001"}});
    add("unknown barcode", {kPatientByBarcode}, {{"txm000", "199999999999"}}, 0);
    add("printable reports by barcode", {kioskReportsByBarcode("0")}, p1, 3, {{"YBH000", "0001"}});
    // The head and requestWindow are two separate lines; the log check in reads() expects them
    // joined by a newline.
    add("reports not yet out by barcode, uncollected count",
        {kPendingByBarcodeHead, requestWindow("0", "0")}, {{"brid00", "20000003"}}, 1);
    add("not yet collected by barcode", {kUncollectedHead, requestWindow("0", "0")},
        {{"brid00", "20000003"}}, 1);
    // The receipt is keyed by the returned specimen's barcode; YYMC00 is expected to be empty.
    add("receipt", {kReturnReceipt}, {{"TXM000", "100000000105"}}, 1,
        {{"YYMC00", ""},
         {"BRXM00", "张伟"},
         {"THYY00", "标本溶血，请重新采集"},
         {"THRXM0", "王凤"},
         {"BBSDRQ", kTodayText},
         {"BQMC00", "内科门诊"}});
    add("receipt without return record", {kReturnReceipt}, {{"TXM000", "100000001001"}}, 0);

    // Item-status kiosk.
    add("item-status: printable reports", {itemStatusReports("0")}, p1, 3);
    // The health-check patient 20000013 gets no rows from any of the item-status statements.
    add("item-status: health-check rows left out", {itemStatusReports("0")},
        {{"brid00", "20000013"}}, 0);
    add("item-status: reports not yet out", pendingItems("0"), {{"brid00", "20000002"}}, 5);
    add("item-status: reports not yet out, health check", pendingItems("0"),
        {{"brid00", "20000013"}}, 0);
    // The item list gives 4 rows for patient 20000001; the first has PX "1" and the printable
    // status text.
    add("item-status: item list", {itemList("0")}, p1, 4,
        {{"JYXMZT", "可打印"}, {"PX", "1"}, {"BRXM00", "张伟"}});
    add("item-status: item list with joined names", {itemList("0")}, {{"brid00", "20000011"}}, 2,
        {{"JYXMZT", "可打印"}});
    add("item-status: item list, health check", {itemList("0")}, {{"brid00", "20000013"}}, 0);
    // The true argument picks the item-status form of the returned-specimens statement, with the
    // same single row as the kiosk form.
    add("item-status: returned specimens", returnedSpecimens("0", true), p1, 1);

    // Desk.
    add("desk by barcode, unprinted", {deskByBarcode(kUnprinted)},
        {{"ygbh00", "1001"}, {"txm000", "100000000101"}}, 5,
        {{"RN", "1"}, {"PYRQ00", day(-8)}, {"DY0000", "Y"}, {"YXDY00", "Y"}});
    // The same barcode gives 5 unprinted rows and 2 printed rows; the first printed row is
    // day(-30) with DY0000 "N".
    add("desk by barcode, printed", {deskByBarcode(kPrinted)},
        {{"ygbh00", "1001"}, {"txm000", "100000000101"}}, 2,
        {{"PYRQ00", day(-30)}, {"JGZT00", "9"}, {"DY0000", "N"}});
    add("desk by barcode, nothing", {deskByBarcode(kUnprinted)},
        {{"ygbh00", "1001"}, {"txm000", "199999999999"}}, 0);
    add("desk by registration number", {deskByRegistration(kUnprinted)},
        {{"ygbh00", "1001"}, {"zyhghh", "M000001"}}, 5, {{"RN", "1"}});
    add("desk: patient of a card", {kPatientOfCard}, {{"mzkid0", "000061000001"}}, 1,
        {{"BRID00", "20000001"}});
    // Patient 20000013 has a card but no requests, so the count is "0".
    add("desk: card patient has requests", {kRequestCount}, {{"brid00", "20000013"}}, 1,
        {{"#0", "0"}});
    add("desk by card", {deskByCard(kCardUnprinted)}, {{"ygbh00", "1001"}, {"brid00", "20000001"}},
        6, {{"PYRQ00", day(-8)}, {"DYCS00", ""}});
    // Both staff numbers see the same 2 rows of confidential patient 20000011; only YXDY00
    // differs, "N" for 1002 and "Y" for 1001.
    add("desk by card, confidential without right", {deskByCard(kCardUnprinted)},
        {{"ygbh00", "1002"}, {"brid00", "20000011"}}, 2, {{"YBH000", "0061"}, {"YXDY00", "N"}});
    add("desk by card, confidential with right", {deskByCard(kCardUnprinted)},
        {{"ygbh00", "1001"}, {"brid00", "20000011"}}, 2, {{"YBH000", "0061"}, {"YXDY00", "Y"}});
    // Staff number 0 is enough here; the row checks only the colour field.
    add("desk by card, name colour", {deskByCard(kCardUnprinted)},
        {{"ygbh00", "0"}, {"brid00", "20000012"}}, 2, {{"BGYSZ0", "255,200,200"}});
    add("sample header", {kSampleHeader}, {{"ybh000", "0001"}, {"pyrq00", kTodayText}}, 1,
        {{"BRLXMC", "门 诊 号:"},
         {"SQ0000", "2024.03.15"},
         {"PY0000", "2024.03.15"},
         {"ZLXMJC", "血常规"},
         {"BGRXM0", "张丽"},
         {"JYRXM0", "王凤"},
         {"MZZYBZ", "0"},
         {"ZYHGHH", "M000001"},
         {"BBMC00", "全血"},
         {"ZDMC00", "上呼吸道感染"}});
    // The results statement spans two lines, joined by a newline in the log.
    const QStringList results = {kResultsLine1, kResultsLine2};
    add("ordinary results", results, {{"ybh000", "0001"}, {"pyrq00", kTodayText}}, 5,
        {{"RN", "1"},
         {"BZBM00", "WBC"},
         {"BGXMMC", "白细胞计数"},
         {"JYJG00", "11.2"},
         {"JGZCBZ", "↑"},
         {"JGDW00", "10^9/L"},
         {"CKFW00", "3.5-9.5"},
         {"JYFF00", "电阻抗法"}});
    // Culture sample 0051 has no ordinary results; its rows come from the organisms and
    // sensitivities statements below.
    add("ordinary results of a culture", results, {{"ybh000", "0051"}, {"pyrq00", kTodayText}}, 0);
    const QStringList organisms = {kOrganismsLine1, kOrganismsLine2};
    add("organisms", organisms, {{"YBH000", "0051"}, {"PYRQ00", kTodayText}}, 2,
        {{"BBBZ00", "中段尿"}, {"JGZT00", "6"}});
    // Sample 0052 has no organism rows.
    add("organisms of a culture without findings", organisms,
        {{"YBH000", "0052"}, {"PYRQ00", kTodayText}}, 0);
    // Ten sensitivity rows for one organism of sample 0051; ROWNUM "1" marks the first.
    add("sensitivities", {kSensitivities},
        {{"xjid00", "ECO"}, {"ybh000", "0051"}, {"pyrq00", kTodayText}}, 10,
        {{"ROWNUM", "1"},
         {"KSSMC0", "氨苄西林"},
         {"YMJG00", ">=32"},
         {"YMSM00", "耐药"},
         {"KSSID0", "AMP"}});
    add("comments", {kComments}, {{"ybh000", "0051"}, {"pyrq00", kTodayText}}, 1,
        {{"LCPY00", "中段尿标本，送检及时，符合培养要求。"}});
}

void TestDemoStatements::reads() {
    QFETCH(QStringList, lines);
    QFETCH(Binds, binds);
    QFETCH(int, rows);
    QFETCH(Fields, first);

    Query q(m_site->his);
    // Turns a StationError into a test failure that carries its message, instead of letting the
    // exception end the run.
    try {
        open(q, lines, binds);
    } catch (const StationError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // The row count is checked first; the field checks then read the first row.
    QCOMPARE(q.recordCount(), rows);
    // Fields by name, or by position for "#n".
    for (auto it = first.begin(); it != first.end(); ++it) {
        // A key starting with "#" is a column position, so "#0" reads column 0.
        if (it.key().startsWith(QLatin1Char('#'))) {
            QCOMPARE(q.field(it.key().mid(1).toInt()).asText(), it.value().toString());
            continue;
        }
        // Names the missing field in the failure message before its text is compared.
        QVERIFY2(q.hasField(it.key()), qPrintable(it.key()));
        QCOMPARE(q.asText(it.key()), it.value().toString());
    }

    // The log holds the statement as written, with the values bound to it.
    const auto entries = StatementLog::instance().entries();
    // Exactly one entry, because init emptied the log and each row runs one statement.
    QCOMPARE(entries.size(), 1);
    // The logged text is the statement as written, its lines joined by newlines with the
    // parameters left in place.
    QCOMPARE(entries.constLast().sql, lines.join(QLatin1Char('\n')));
    QVERIFY(entries.constLast().withResult);
    QCOMPARE(entries.constLast().alias, QStringLiteral("His_DB"));
    // One logged value for each bound value.
    QCOMPARE(entries.constLast().values.size(), binds.size());
}

void TestDemoStatements::deskPermission_data() {
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<bool>("listed");
    QTest::newRow("listed") << 1001 << true;
    QTest::newRow("not listed") << 1005 << false;
    // The list is read as whole numbers: 100 is only part of 1001.
    QTest::newRow("part of a listed number") << 100 << false;
}

// The desk's permission as the sign-in window decides it: the list read by its statement,
// searched for the staff number.
void TestDemoStatements::deskPermission() {
    QFETCH(int, staffNo);
    QFETCH(bool, listed);
    Query q(m_site->his);
    open(q, {kDeskPermissionList}, {{"NAME00", kDeskPermissionName}});
    QCOMPARE(q.recordCount(), 1);
    // The list is searched for whole numbers, so 100 is not found even though "1001" begins with
    // "100".
    QCOMPARE(TfrmSimpleLogin::StaffNumberListed(q.asText(QStringLiteral("VALUE0")), staffNo),
             listed);
}

void TestDemoStatements::sessionRegistration() {
    // Uses its own site, because this test commits rows.
    DemoSite site;
    // The first connection, under the first account of Keys.INI, writes into the schema's
    // table through the owner prefix; the main connection writes without it.
    Connection login(QStringLiteral("Login"));
    // The login connection reaches the same database file through the "sqlite:" server name,
    // signed in with the first account from the keys.
    login.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + site.path);
    login.setParam(QStringLiteral("USER NAME"), site.keys.FirstName);
    login.setParam(QStringLiteral("PassWord"), site.keys.FirstPass);
    // A clock at 07:59:01 makes the login connection's row sort first by LJSJ00, ahead of the main
    // connection's 10:15:30 row.
    login.setClock([] { return QDateTime(kToday, QTime(7, 59, 1)); });
    login.open();

    // The login connection writes and commits first, then the main connection.
    for (Connection* c : {&login, &site.his}) {
        Query q(*c);
        open(q, {kServerSession});
        // PROGRAM, SID000 and SERIAL are copied from the server-session row just read on the same
        // connection.
        const Binds row{{"IP0000", "192.168.10.30"},
                        {"XTDM00", "A"},
                        {"PROGRAM", q.asText(QStringLiteral("PROGRAM")).trimmed()},
                        {"CAPTION", "检验自助取单"},
                        {"SID000", q.asText(QStringLiteral("SID")).trimmed()},
                        {"SERIAL", q.asText(QStringLiteral("serial#")).trimmed()},
                        {"BZ0000", c == &login ? site.keys.FirstName + "@0:X" : "KX_HOSPITAL@0:0"}};
        q.close();
        // The login connection names the table with its owner prefix; the main connection names it
        // alone.
        exec(q,
             sessionRowInsert(c == &login ? QStringLiteral("KX_HOSPITAL.XT_XTLJ00")
                                          : QStringLiteral("XT_XTLJ00")),
             row);
        // Not visible to the other connection before Commit.
        Connection* other = c == &login ? &site.his : &login;
        // First pass: the main connection sees 0 rows before the login commits. Second pass: login
        // sees 1, its own committed row, because the main row is not yet committed.
        QCOMPARE(one(*other, "select count(*) from XT_XTLJ00 where IP0000='192.168.10.30'"),
                 QString::number(c == &login ? 0 : 1));
        exec(q, {QStringLiteral("Commit")});
    }
    Query rows(site.his);
    open(rows, {"select * from XT_XTLJ00 where IP0000=:ip order by LJSJ00"},
         {{"ip", "192.168.10.30"}});
    // Two rows in LJSJ00 order: the login row at 07:59:01 is read first.
    QCOMPARE(rows.recordCount(), 2);
    QCOMPARE(rows.asText(QStringLiteral("LJRQ00")), kTodayText);
    QCOMPARE(rows.asText(QStringLiteral("LJSJ00")), QStringLiteral("07:59:01"));
    QCOMPARE(rows.asText(QStringLiteral("XTDM00")), QStringLiteral("A"));
    // The stored PROGRAM is the bound program with "+" and the caption added.
    QVERIFY(rows.asText(QStringLiteral("PROGRAM")).endsWith(QStringLiteral("+检验自助取单")));
    rows.next();
    // The second row is the main connection's, with the note it bound.
    QCOMPARE(rows.asText(QStringLiteral("BZ0000")), QStringLiteral("KX_HOSPITAL@0:0"));
    QVERIFY(rows.asText(QStringLiteral("SID000")) != QString());

    // Session rows three days old and older go, at most 500 at a time.
    Query cmd(site.his);
    exec(cmd, {kOldSessionRowsCleanup});
    exec(cmd, {QStringLiteral("Commit")});
    // Three rows remain after the cleanup, the oldest from day(-1), so both rows written today
    // survive.
    QCOMPARE(one(site.his, "select count(*) from XT_XTLJ00"), QStringLiteral("3"));
    QCOMPARE(one(site.his, "select min(LJRQ00) from XT_XTLJ00"), day(-1));
}

void TestDemoStatements::errorRow() {
    DemoSite site;
    const QStringList insert = kErrorRowInsert;
    Query q(site.his);
    // Two committed inserts take ids 1 and 2 from the sequence, which leaves its next value at 3.
    for (int i = 0; i < 2; ++i) {
        exec(q, insert,
             {{"E_YGBH", 0},
              {"E_NAME", "GUEST"},
              {"E_JSJ0", QString()},
              {"E_XTDM", "A"},
              {"E_MSG0", QStringLiteral("建议：\n\r数据库连接失败！")}});
        exec(q, {QStringLiteral("Commit")});
    }
    Query rows(site.his);
    open(rows, {"select * from XT_ERROR0 order by E_ID00"});
    QCOMPARE(rows.recordCount(), 2);
    QCOMPARE(rows.asText(QStringLiteral("E_ID00")), QStringLiteral("1"));
    QCOMPARE(rows.asText(QStringLiteral("E_YGBH")), QStringLiteral("0"));
    // The empty QString bound to E_JSJ0 is stored as null.
    QVERIFY(rows.isNull(QStringLiteral("E_JSJ0")));
    // The message keeps its "\n\r" pair exactly as bound.
    QCOMPARE(rows.asText(QStringLiteral("E_MSG0")), QStringLiteral("建议：\n\r数据库连接失败！"));
    rows.next();
    QCOMPARE(rows.asText(QStringLiteral("E_ID00")), QStringLiteral("2"));
    QCOMPARE(one(site.his, "select NEXT_VALUE from ORA_SEQUENCES where NAME='SQ_XT_ERROR0_E_ID00'"),
             QStringLiteral("3"));
    // The insert is found in the log by its "NextVal" text and is logged as written.
    QCOMPARE(StatementLog::instance().matching(QStringLiteral("NextVal")).constFirst().sql,
             insert.join(QLatin1Char('\n')));

    // A rolled-back insert leaves no row.
    exec(q, insert,
         {{"E_YGBH", 1001},
          {"E_NAME", "GUEST"},
          {"E_JSJ0", QString()},
          {"E_XTDM", "A"},
          {"E_MSG0", "x"}});
    // After RollBack the third insert leaves nothing, so the count stays at 2.
    exec(q, {QStringLiteral("RollBack")});
    QCOMPARE(one(site.his, "select count(*) from XT_ERROR0"), QStringLiteral("2"));
}

void TestDemoStatements::cardLibraryVersion() {
    DemoSite site;
    Query q(site.his);
    const QString read = kLibraryVersion;
    // Writes version 7 over the demo's version 1 and commits; the read then returns "7".
    exec(q, {kRaiseLibraryVersion}, {{"VALUE0", "7"}});
    exec(q, {QStringLiteral("Commit")});
    QCOMPARE(one(site.his, read), QStringLiteral("7"));
    // A site without the row: the first read records the library's version.
    exec(q, {"delete XT_XTCS00 where NAME00='IC_BBH'"});
    exec(q, {QStringLiteral("Commit")});
    QCOMPARE(one(site.his, read), QStringLiteral("<no row>"));
    // The record statement writes the version back, so the next read returns "5".
    exec(q, {kRecordLibraryVersion}, {{"VALUE0", "5"}});
    exec(q, {QStringLiteral("Commit")});
    QCOMPARE(one(site.his, read), QStringLiteral("5"));
}

void TestDemoStatements::signInUpgrade() {
    DemoSite site;
    const PasswordKeys keys = PasswordKeys::fromStationKeys(site.keys);
    Query q(site.his);
    // Turns the digest on for system J; the sign-in read later gives MMXSF0 "1", where the shared
    // demo row gives "0".
    exec(q, {kDigestInForce}, {{"XTDM00", "J"}});
    exec(q, {QStringLiteral("COMMIT")});
    // The digest computed for staff 1002 from their password with the site's keys.
    const QString digest = QString::fromLatin1(StaffPasswordDigest(1002, "wf2002", keys));
    const QString update = kSetStaffDigest;
    exec(q, {update}, {{"YHKL00", digest}, {"YGBH00", "1002"}});
    exec(q, {QStringLiteral("commit")});
    // Only where no digest was set.
    exec(q, {update}, {{"YHKL00", QStringLiteral("0").repeated(32)}, {"YGBH00", 1001}});
    exec(q, {QStringLiteral("commit")});
    // Turning the digest on leaves the sign-in mode DLFS00 at "Z".
    QCOMPARE(one(site.his, kSignInSettings, {{"XTDM00", "J"}}), QStringLiteral("Z"));
    Query check(site.his);
    open(check, {kSignInSettings}, {{"XTDM00", "J"}});
    QCOMPARE(check.asText(QStringLiteral("MMXSF0")), QStringLiteral("1"));
    QCOMPARE(one(site.his, "select YHKL00 from BM_YGBM00 where YGBH00=1002"), digest);
    QCOMPARE(one(site.his, "select YHKL00 from BM_YGBM00 where YGBH00=1001"),
             QString::fromLatin1(StaffPasswordDigest(1001, "zl1001", keys)));
}

void TestDemoStatements::receiptCounting() {
    DemoSite site;
    const Binds p1{{"brid00", "20000001"}};
    Query returned(site.his);
    open(returned, returnedSpecimens("0"), p1);
    QCOMPARE(returned.recordCount(), 1);
    Query qry3(site.his);
    // Each receipt printed counts on every request row of its specimen; at the limit of 2 the
    // specimen no longer shows.
    for (int printed = 1; printed <= 2; ++printed) {
        // Each receipt print raises DYCS00 on the specimen's request rows: after the first print
        // it is 1 and the specimen still shows; after the second it is 2 and the specimen is gone.
        exec(qry3, {kReceiptPrintCount}, {{"BRID00", "20000001"}, {"TXM000", "100000000105"}});
        exec(qry3, {QStringLiteral("commit")});
        QCOMPARE(one(site.his, "select DYCS00 from JY_YW0000 where TXM000='100000000105'"),
                 QString::number(printed));
        open(returned, returnedSpecimens("0"), p1);
        QCOMPARE(returned.recordCount(), printed < 2 ? 1 : 0);
    }
}

void TestDemoStatements::printedReportLeavesTheKiosk() {
    DemoSite site;
    // What the report-printing library records for a print: the count raised, "6" becomes
    // "8". After the second print the report has reached the limit and is no longer offered.
    const Binds p1{{"brid00", "20000001"}};
    Query reports(site.his);
    Query cmd(site.his);
    for (int print = 1; print <= 2; ++print) {
        // Raises the print count of sample 0001 today and turns result state "6" into "8"; a state
        // that is not "6" is left as it is.
        exec(cmd,
             {"update JY_YW0000 set DYCS00=nvl(DYCS00,0)+1, JGZT00=decode(JGZT00,'6','8',"
              "JGZT00) where PYRQ00=:pyrq00 and YBH000=:ybh000"},
             {{"pyrq00", kTodayText}, {"ybh000", "0001"}});
        exec(cmd, {QStringLiteral("Commit")});
        open(reports, {kioskReportsByCard("0")}, p1);
        // After one print all 3 reports remain, 0001 first; after two, 0001 has reached the limit
        // and 2 remain, 0002 first.
        QCOMPARE(reports.recordCount(), print < 2 ? 3 : 2);
        QCOMPARE(reports.asText(QStringLiteral("YBH000")),
                 print < 2 ? QStringLiteral("0001") : QStringLiteral("0002"));
    }
}

void TestDemoStatements::printLimitCountsPrints() {
    // A report is printable while its print count is below JY_BGDZDDYCS.
    DemoSite site;
    const QString id = QStringLiteral("20000001");
    // Counts the patient's outpatient reports in state 6 or 8 that pass the kPrintLimit condition.
    const QString count = "select count(*) from VW_JY_YW0000 where brid00=:id and MZZYBZ='0' and "
                          "JGZT00 IN ('6','8') " +
                          kPrintLimit;
    const qlonglong before = one(site.his, count, {{"id", id}}).toLongLong();
    QVERIFY(before >= 1);
    // The limit is the JY_BGDZDDYCS setting, read as 0 when its value is null.
    const qlonglong max =
        one(site.his, "select NVL(VALUE0,0) from XT_XTCS00 where NAME00='JY_BGDZDDYCS'")
            .toLongLong();
    QVERIFY(max >= 1);
    Query update(site.his);
    // Setting every request of the patient to the limit removes them all from the count. one()
    // sees this before any commit because it runs on the same connection.
    exec(update, {"update jy_yw0000 set dycs00=:n where brid00=:id"}, {{"n", max}, {"id", id}});
    QCOMPARE(one(site.his, count, {{"id", id}}), QStringLiteral("0"));
    // Rolled back so the update never persists.
    exec(update, {QStringLiteral("RollBack")});
}

void TestDemoStatements::sessionRowOfTheStation() {
    // The session row as the station writes it: the program and the caption joined, the day
    // and time of sysdate, an empty address stored as null.
    DemoSite site;
    const QString today = "select count(*) from XT_XTLJ00 where LJRQ00=to_char(sysdate,'YYYYMMDD')";
    const qlonglong before = one(site.his, today).toLongLong();
    Query ins(site.his);
    // IP0000 is bound as an empty string.
    exec(ins, sessionRowInsert("XT_XTLJ00"),
         {{"IP0000", ""},
          {"XTDM00", "A"},
          {"PROGRAM", "lis-station"},
          {"CAPTION", "检验自助取单"},
          {"SID000", "1"},
          {"SERIAL", "2"},
          {"BZ0000", "n"}});
    // Counts today's rows using sysdate, which is the fixed kToday clock.
    QCOMPARE(one(site.his, today).toLongLong(), before + 1);
    Query row(site.his);
    open(row,
         {"select PROGRAM, LJSJ00, IP0000 from XT_XTLJ00 where LJRQ00=:day and LJSJ00='10:15:30'"},
         {{"day", kTodayText}});
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.asText("PROGRAM"), QStringLiteral("lis-station+检验自助取单"));
    // The empty address comes back as null.
    QVERIFY(row.isNull("IP0000"));
    exec(ins, {QStringLiteral("RollBack")});
}

void TestDemoStatements::errorRowWithQuotesAndComment() {
    // A message with a quote, a ";" and a comment mark is a bound value like any other.
    DemoSite site;
    Query q(site.his);
    const QString message = QStringLiteral("it's a test; -- really");
    exec(q, kErrorRowInsert,
         {{"E_YGBH", "0"},
          {"E_NAME", "GUEST"},
          {"E_JSJ0", "10.0.0.1"},
          {"E_XTDM", "A"},
          {"E_MSG0", message}});
    // The quote, ";" and "--" come back unchanged because the message travels as a bound value,
    // not as statement text.
    QCOMPARE(one(site.his, "select E_MSG0 from XT_ERROR0 where E_NAME='GUEST'"), message);
    // Rolled back so the row is not kept.
    exec(q, {QStringLiteral("RollBack")});
}

// QTEST_GUILESS_MAIN gives the test a main that runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestDemoStatements)
#include "tst_demo_statements.moc"
