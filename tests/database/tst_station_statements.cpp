/*
 * Runs the station's SQL statements, as the station's statement modules build them, against a demo
 * hospital database that is built in a temporary folder and opened through the embedded engine.
 * initTestCase builds that database once, with random keys and a fresh account password, and then
 * reads sample values from it into m_sample. The data-driven statements test binds those samples,
 * or literal texts, into each statement by name. It then either executes the statement or opens it
 * and checks a minimum row count. Two further tests trace the print limit and the session-row
 * insert step by step, and all three statement tests send RollBack at their end.
 */
#include "cards/card_statements.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/embedded_accounts.h"
#include "database/query.h"
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "desk/desk_statements.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "messages/error_row.h"
#include "printing/printing_statements.h"
#include "signin/signin_statements.h"
#include "startup/startup_statements.h"
#include "test_support.h"

#include <QUuid>
#include <QtTest>

// The station's statements, in the Oracle dialect and with outside values bound, run on the
// demo hospital database through the embedded engine: each must adapt, run, and give the rows
// the demo data holds for it.
namespace {

using namespace card_statements;
using namespace desk_statements;
using namespace item_status_statements;
using namespace kiosk_statements;
using namespace printing_statements;
using namespace signin_statements;
using namespace startup_statements;

// Given to the demo builder as its today and used by open() as the clock's date, so the demo data
// and the statements agree on the current day.
const QDate kToday(2024, 3, 15);

// Draws length characters from the 52 ASCII letters using the shared test random source; the text
// is Latin-1, so each letter is exactly one character.
QString randomLetters(int length) {
    return QString::fromLatin1(
        randomText(testRandom(), length, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

} // namespace

// QtTest runs initTestCase first and then the other slots in declaration order; statements runs
// once for every row that statements_data adds.
class TestStationStatements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void printLimitCountsPrints();
    void sessionRowsAndCleanup();

private:
    QVariant sample(const QString& sql);
    void open(Connection& c);

    // Holds demo.db; QTemporaryDir removes the folder when the test object is destroyed, so the
    // database lasts only for the run.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_password;
    QVariantMap m_sample; // values taken from the demo data
};

// The connection logs in with the embedded account that initTestCase adds, so it can only open
// after that account exists; the sqlite: prefix selects the embedded engine for the file.
void TestStationStatements::open(Connection& c) {
    c.setParam("SERVER NAME", "sqlite:" + m_path);
    c.setParam("USER NAME", "station_test");
    c.setParam("PASSWORD", m_password);
    // Fixes the connection clock at 09:30 on kToday; sessionRowsAndCleanup finds its inserted row
    // by exactly that date and time.
    c.setClock([] { return QDateTime(kToday, QTime(9, 30)); });
    c.open();
}

// Opens a fresh connection, runs sql and returns the first column of the first row. qFatal ends
// the whole program, so demo data lacking a needed row stops the run before any test uses a
// missing sample.
QVariant TestStationStatements::sample(const QString& sql) {
    Connection c("His_DB");
    open(c);
    Query q(c);
    q.add(sql);
    q.open();
    if (q.recordCount() == 0)
        qFatal("the demo data has no row for %s", qPrintable(sql));
    return q.value(0);
}

void TestStationStatements::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath("demo.db");
    DemoDatabaseOptions options;
    // Random keys keep the demo database from depending on any fixed key text; FirstName and
    // FirstPass are lowercased, while the others keep mixed case.
    options.keys.ShiftKey = randomLetters(8);
    options.keys.PairKey = randomLetters(14);
    // The only key given a fixed value rather than random letters.
    options.keys.EmptySentinel = QStringLiteral("3141592653");
    options.keys.EmptyOldMark = randomLetters(14);
    options.keys.FirstName = randomLetters(5).toLower();
    options.keys.FirstPass = randomLetters(5).toLower();
    options.keys.NameFirst = randomLetters(7);
    options.keys.PassFirst = randomLetters(7);
    options.today = kToday;
    buildDemoDatabase(m_path, options);
    // A new password for each run, stored for open() and registered for station_test on the next
    // line.
    m_password = QUuid::createUuid().toString();
    addEmbeddedAccount(m_path, "station_test", m_password);

    // Order matters here: later samples put earlier ones into their SQL. For example, barcode is
    // looked up for the patient found as printable, and xjpyrq needs both xjid and xjybh.
    m_sample["printable"] = sample("select BRID00 from JY_YW0000 where MZZYBZ='0' and JGZT00='6' "
                                   "and SFTJ00='N' and nvl(DYCS00,0)=0 order by YWID00");
    m_sample["barcode"] = sample("select TXM000 from JY_YW0000 where BRID00='" +
                                 m_sample["printable"].toString() + "' and JGZT00='6'");
    m_sample["returned"] = sample("select TXM000 from JY_BBTHJL");
    m_sample["card"] = sample("select MZKID0 from JY_YW0000 where MZKID0 is not null and "
                              "ZYHGHH is not null");
    m_sample["registration"] = sample("select ZYHGHH from JY_YW0000 where MZZYBZ='0' and "
                                      "SFTJ00='N' and JGZT00='6'");
    m_sample["ybh"] = sample("select YBH000 from JY_JYJG00");
    m_sample["pyrq"] =
        sample("select PYRQ00 from JY_JYJG00 where YBH000='" + m_sample["ybh"].toString() + "'");
    m_sample["xjid"] = sample("select XJID00 from JY_XJBGJG");
    m_sample["xjybh"] =
        sample("select YBH000 from JY_XJBGJG where XJID00='" + m_sample["xjid"].toString() + "'");
    m_sample["xjpyrq"] =
        sample("select PYRQ00 from JY_XJBGJG where XJID00='" + m_sample["xjid"].toString() +
               "' and YBH000='" + m_sample["xjybh"].toString() + "'");
    m_sample["staff"] = sample("select XKH000 from BM_YGBM00 where CZBZ00='1'");
    m_sample["cardstaff"] = sample("select a.XKH000 from BM_YGBM00 a, IC_YHXX00 b where "
                                   "a.YGBH00=b.YGBH00 and b.ZT0000='1' and a.CZBZ00='1'");
    m_sample["ickh"] = sample("select ICKH00 from IC_YHXX00 where BRID00 is not null");
    m_sample["icknbh"] =
        sample("select ICKNBH from IC_YHXX00 where ICKH00='" + m_sample["ickh"].toString() + "'");
    m_sample["hospital"] = sample("select YYID00 from XT_YYXX00");
    m_sample["birth"] = sample("select BRCSRQ from BM_BRXXB0 where BRCSRQ is not null");
}

// "YYID00=hospital" binds the m_sample entry hospital to YYID00, while "SJKYH0:=KX_HOSPITAL" binds
// the text KX_HOSPITAL itself. A minRows of 0 only requires the statement to open without error.
void TestStationStatements::statements_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("values"); // name=sample key or name:=literal
    QTest::addColumn<int>("minRows");        // -1: executed, no result

    QTest::newRow("server session") << QStringList{kServerSession} << QStringList{} << 1;
    // The table name carries the schema prefix, so the insert is also checked when the statement
    // names its table that way.
    QTest::newRow("first session row")
        << sessionRowInsert("kx_Hospital.XT_XTLJ00")
        << QStringList{"IP0000:=10.0.0.1",      "XTDM00:=A",  "PROGRAM:=lis-station",
                       "CAPTION:=检验自助取单", "SID000:=12", "SERIAL:=345",
                       "BZ0000:=x@0:0"}
        << -1;
    QTest::newRow("schema password")
        << QStringList{kSchemaPassword} << QStringList{"SJKYH0:=KX_HOSPITAL"} << 1;
    QTest::newRow("schema password, old form under the new name")
        << QStringList{kSchemaPasswordOldTable} << QStringList{"SJKYH0:=KX_HOSPITAL"} << 1;
    QTest::newRow("hospital check")
        << QStringList{kHospitalListed} << QStringList{"YYID00=hospital"} << 1;
    QTest::newRow("old session rows") << QStringList{kOldSessionRowsCleanup} << QStringList{} << -1;
    // The message holds a quote, a semicolon and "--", which must reach the insert as a bound
    // value without ending or cutting the statement.
    QTest::newRow("error row") << kErrorRowInsert
                               << QStringList{"E_YGBH:=0", "E_NAME:=GUEST", "E_JSJ0:=10.0.0.1",
                                              "E_XTDM:=A", "E_MSG0:=it's a test; -- really"}
                               << -1;
    QTest::newRow("keep-alive probe") << QStringList{kKeepAliveProbe} << QStringList{} << 1;
    QTest::newRow("card kinds") << groupKinds("YY-ALL") << QStringList{} << 1;
    QTest::newRow("one card kind") << kindNamed() << QStringList{"KLDH00:=SLE4442"} << 1;
    QTest::newRow("card kind while reading")
        << kindForReading("0") << QStringList{"KLDH00:=SLE4442"} << 1;
    QTest::newRow("insurance window class") << kInsuranceWindowClass << QStringList{} << 1;
    QTest::newRow("insurance window class, kiosk")
        << QStringList{kInsuranceWindowClassKiosk} << QStringList{} << 1;
    QTest::newRow("card by inner number")
        << QStringList{kIssuedCardByCardNumber} << QStringList{"ickh=ickh"} << 1;
    QTest::newRow("card by identity number")
        << QStringList{kIssuedCardByIdNumber} << QStringList{"ickh=ickh"} << 1;
    // The literal none is expected to match no patient, so only a clean run with zero or more rows
    // is required.
    QTest::newRow("insurance card patient")
        << QStringList{kCardByInsuranceId} << QStringList{"ybid:=none"} << 0;
    QTest::newRow("accepted hospital") << kAcceptedHospital << QStringList{"YYID00:=100002"} << 1;
    QTest::newRow("issued card") << kCardHolder << QStringList{"ICKH00=ickh", "ICKNBH=icknbh"} << 1;
    QTest::newRow("server time") << QStringList{kServerTime} << QStringList{} << 1;
    QTest::newRow("library version") << QStringList{kLibraryVersion} << QStringList{} << 0;
    QTest::newRow("library version raised")
        << QStringList{kRaiseLibraryVersion} << QStringList{"VALUE0:=3"} << -1;
    QTest::newRow("sign-in settings")
        << QStringList{kSignInSettings} << QStringList{"XTDM00:=A"} << 1;
    QTest::newRow("sign-in settings, old table")
        << QStringList{kSignInSettingsWithoutFlag} << QStringList{"XTDM00:=A"} << 1;
    QTest::newRow("staff by code")
        << QStringList{kMemberWithoutDigest} << QStringList{"XKH000=staff"} << 1;
    QTest::newRow("staff by code, with digest")
        << QStringList{kMember} << QStringList{"XKH000=staff"} << 1;
    QTest::newRow("staff by card") << kMemberByCard << QStringList{"XKH000=cardstaff"} << 1;
    QTest::newRow("digest in force")
        << QStringList{kDigestInForce} << QStringList{"XTDM00:=A"} << -1;
    QTest::newRow("staff password digest")
        << QStringList{kSetStaffDigest}
        << QStringList{"YHKL00:=0123456789abcdef0123456789abcdef", "YGBH00:=1001"} << -1;
    QTest::newRow("desk sign-in lookup")
        << QStringList{kStaffByCode} << QStringList{"XKH000=staff"} << 1;
    QTest::newRow("desk permission")
        << QStringList{kDeskPermissionList} << QStringList{"NAME00:=JY_SGZZQDYGBH"} << 1;
    QTest::newRow("patient by outpatient card")
        << QStringList{kPatientByMagneticCard} << QStringList{"key=card"} << 1;
    QTest::newRow("patient by external register")
        << QStringList{kPatientByRegisterCard} << QStringList{"key:=none"} << 0;
    QTest::newRow("age") << QStringList{kPatientAge} << QStringList{"brcsrq=birth"} << 1;
    QTest::newRow("printable reports")
        << QStringList{kioskReportsByCard("30")} << QStringList{"brid00=printable"} << 1;
    QTest::newRow("returned specimens")
        << returnedSpecimens("30") << QStringList{"brid00=printable"} << 0;
    QTest::newRow("reports not yet out")
        << pendingByCard("30", "0") << QStringList{"brid00=printable"} << 0;
    QTest::newRow("patient by barcode")
        << QStringList{kPatientByBarcode} << QStringList{"txm000=barcode"} << 1;
    QTest::newRow("return receipt")
        << QStringList{kReturnReceipt} << QStringList{"TXM000=returned"} << 1;
    QTest::newRow("receipt print count") << QStringList{kReceiptPrintCount}
                                         << QStringList{"BRID00=printable", "TXM000=barcode"} << -1;
    QTest::newRow("item list") << QStringList{itemList("30")} << QStringList{"brid00=printable"}
                               << 1;
    QTest::newRow("desk by barcode") << QStringList{deskByBarcode(kUnprinted)}
                                     << QStringList{"ygbh00:=0", "txm000=barcode"} << 1;
    QTest::newRow("desk by registration number")
        << QStringList{deskByRegistration(kUnprinted)}
        << QStringList{"ygbh00:=0", "zyhghh=registration"} << 1;
    QTest::newRow("desk by card") << QStringList{deskByCard(kCardUnprinted)}
                                  << QStringList{"ygbh00:=0", "brid00=printable"} << 1;
    QTest::newRow("result header")
        << QStringList{kSampleHeader} << QStringList{"ybh000=ybh", "pyrq00=pyrq"} << 1;
    QTest::newRow("ordinary results") << QStringList{kResultsLine1, kResultsLine2}
                                      << QStringList{"ybh000=ybh", "pyrq00=pyrq"} << 1;
    QTest::newRow("microbiology") << QStringList{kOrganismsLine1, kOrganismsLine2}
                                  << QStringList{"YBH000=xjybh", "PYRQ00=xjpyrq"} << 1;
    QTest::newRow("antibiotics") << QStringList{kSensitivities}
                                 << QStringList{"xjid00=xjid", "ybh000=xjybh", "pyrq00=xjpyrq"}
                                 << 1;
    QTest::newRow("microbiology comments")
        << QStringList{kComments} << QStringList{"ybh000=xjybh", "pyrq00=xjpyrq"} << 0;
}

void TestStationStatements::statements() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, values);
    QFETCH(int, minRows);
    Connection c("His_DB");
    open(c);
    Query q(c);
    // Lines are added in the order given, so two-line entries such as kResultsLine1 and
    // kResultsLine2 are added as one query.
    for (const QString& line : lines)
        q.add(line);
    for (const QString& v : values) {
        // ":=" is tested first because a literal binding also contains '='. section(":=", 1)
        // returns everything after the first ":=", so a literal that itself holds "=" or ":="
        // stays whole.
        if (v.contains(":=")) {
            q.bindValue(v.section(":=", 0, 0), v.section(":=", 1));
        } else {
            // For "XKH000=staff", the key is staff and the bound name is XKH000; a key missing
            // from m_sample fails the row instead of binding an empty value.
            const QString key = v.section('=', 1);
            QVERIFY2(m_sample.contains(key), qPrintable(key));
            q.bindValue(v.section('=', 0, 0), m_sample[key]);
        }
    }
    // A StationError from adapting or running the statement becomes a test failure that carries
    // its message, rather than escaping the test function.
    try {
        if (minRows < 0) {
            q.exec();
        } else {
            q.open();
            // The actual row count goes into the failure text, so a short result shows how many
            // rows came back.
            QVERIFY2(q.recordCount() >= minRows, qPrintable(QString::number(q.recordCount())));
        }
    } catch (const StationError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // Rolls back writes such as the session and error rows, so the next row runs against the demo
    // data as built.
    Query rollback(c);
    rollback.add("RollBack");
    rollback.exec();
}

void TestStationStatements::printLimitCountsPrints() {
    // A report is printable while its print count is below JY_BGDZDDYCS.
    Connection c("His_DB");
    open(c);
    Query q(c);
    // kPrintLimit is appended to the filter, so the count covers only the sample patient's status
    // 6 or 8 reports that the limit still lets through.
    q.add("select count(*) from VW_JY_YW0000 where brid00=:id and MZZYBZ='0' and JGZT00 IN "
          "('6','8') " +
          kPrintLimit);
    q.bindValue("id", m_sample["printable"]);
    q.open();
    const qlonglong before = q.field(0).asInteger();
    QVERIFY(before >= 1);
    Query limit(c);
    limit.add("select NVL(VALUE0,0) from XT_XTCS00 where NAME00='JY_BGDZDDYCS'");
    limit.open();
    // A null limit reads as 0; the check requires a limit of at least 1.
    const qlonglong max = limit.field(0).asInteger();
    QVERIFY(max >= 1);
    Query update(c);
    // Sets every report of the patient to exactly the limit. With a limit of 3, DYCS00 becomes 3,
    // and 3 is not below 3, so the reopened count falls from before to 0.
    update.add("update jy_yw0000 set dycs00=:n where brid00=:id");
    update.bindValue("n", max);
    update.bindValue("id", m_sample["printable"]);
    update.exec();
    // Reopening q reruns the same count with its bindings unchanged.
    q.open();
    QCOMPARE(q.field(0).asInteger(), 0);
    Query rollback(c);
    rollback.add("RollBack");
    rollback.exec();
}

void TestStationStatements::sessionRowsAndCleanup() {
    Connection c("His_DB");
    open(c);
    Query q(c);
    // Counts session rows dated by sysdate in yyyyMMdd form. The insert must raise this count by
    // exactly one, which holds only if the inserted row's LJRQ00 matches that date.
    q.add("select count(*) from XT_XTLJ00 where LJRQ00=to_char(sysdate,'YYYYMMDD')");
    q.open();
    const qlonglong today = q.field(0).asInteger();
    Query ins(c);
    ins.add(sessionRowInsert("XT_XTLJ00"));
    // An empty IP is bound here, and the check below expects IP0000 to be null in the stored row.
    ins.bindValue("IP0000", "");
    ins.bindValue("XTDM00", "A");
    ins.bindValue("PROGRAM", "lis-station");
    ins.bindValue("CAPTION", "检验自助取单");
    ins.bindValue("SID000", "1");
    ins.bindValue("SERIAL", "2");
    ins.bindValue("BZ0000", "n");
    ins.exec();
    q.open();
    QCOMPARE(q.field(0).asInteger(), today + 1);
    Query row(c);
    // The row is found by the date and time of the fixed clock in open(), so this select depends
    // on that clock.
    row.add("select PROGRAM, LJSJ00, IP0000 from XT_XTLJ00 where LJRQ00='20240315' and "
            "LJSJ00='09:30:00'");
    row.open();
    // PROGRAM holds the program and caption bound above, joined with '+'.
    QCOMPARE(row.asText("PROGRAM"), QStringLiteral("lis-station+检验自助取单"));
    QVERIFY(row.isNull("IP0000"));
    Query rollback(c);
    rollback.add("RollBack");
    rollback.exec();
}

// Creates a core application without a GUI and runs the test object's slots.
QTEST_GUILESS_MAIN(TestStationStatements)
#include "tst_station_statements.moc"
