#include "cards/card_statements.h"
#include "core/station_error.h"
#include "database/connection.h"
#include "database/embedded_accounts.h"
#include "database/query.h"
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "desk/desk_statements.h"
#include "kiosk/kiosk_statements.h"
#include "messages/error_row.h"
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
using namespace kiosk_statements;
using namespace signin_statements;
using namespace startup_statements;

const QDate kToday(2024, 3, 15);

QString randomText(int length) {
    QString text;
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(testRandom().bounded(int(alphabet.size()))));
    return text;
}

} // namespace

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

    QTemporaryDir m_dir;
    QString m_path;
    QString m_password;
    QVariantMap m_sample; // values taken from the demo data
};

void TestStationStatements::open(Connection& c) {
    c.setParam("SERVER NAME", "sqlite:" + m_path);
    c.setParam("USER NAME", "station_test");
    c.setParam("PASSWORD", m_password);
    c.setClock([] { return QDateTime(kToday, QTime(9, 30)); });
    c.open();
}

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
    options.keys.ShiftKey = randomText(8);
    options.keys.PairKey = randomText(14);
    options.keys.EmptySentinel = QStringLiteral("3141592653");
    options.keys.EmptyOldMark = randomText(14);
    options.keys.FirstName = randomText(5).toLower();
    options.keys.FirstPass = randomText(5).toLower();
    options.keys.NameFirst = randomText(7);
    options.keys.PassFirst = randomText(7);
    options.today = kToday;
    buildDemoDatabase(m_path, options);
    m_password = QUuid::createUuid().toString();
    addEmbeddedAccount(m_path, "station_test", m_password);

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

void TestStationStatements::statements_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("values"); // name=sample key or name:=literal
    QTest::addColumn<int>("minRows");        // -1: executed, no result

    const QStringList days = {"days:=30"};

    QTest::newRow("server session") << QStringList{kServerSession} << QStringList{} << 1;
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
        << QStringList{"SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = (SELECT ZYHGHH FROM "
                       "JY_YW0000 WHERE MZKID0=:key AND ROWNUM=1)"}
        << QStringList{"key=card"} << 1;
    QTest::newRow("patient by external register")
        << QStringList{"SELECT BRID00 FROM BM_BRXXB0 WHERE trim(BRBLH0) = (SELECT "
                       "trim(nvl(CASE_NO, sick_id)) case_no FROM sick_basic_info WHERE "
                       "trim(ic_card_id)=:key AND ROWNUM=1)"}
        << QStringList{"key:=none"} << 0;
    QTest::newRow("age") << QStringList{"SELECT SF_BQ_CSRQTONL(:d) FROM DUAL"}
                         << QStringList{"d=birth"} << 1;
    QTest::newRow("printable reports")
        << QStringList{kioskReportsByCard("30")} << QStringList{"brid00=printable"} << 1;
    QTest::newRow("returned specimens")
        << returnedSpecimens("30") << QStringList{"brid00=printable"} << 0;
    QTest::newRow("reports not yet out")
        << pendingByCard("30", "0") << QStringList{"brid00=printable"} << 0;
    QTest::newRow("patient by barcode")
        << QStringList{"select distinct brid00 from jy_yw0000 where TXM000 = :b "}
        << QStringList{"b=barcode"} << 1;
    QTest::newRow("return receipt")
        << QStringList{"select '' YYMC00,A.*     from VW_JY_BBTHDY  A where TXM000=:b "}
        << QStringList{"b=returned"} << 1;
    QTest::newRow("receipt print count")
        << QStringList{"update jy_yw0000 set dycs00=nvl(dycs00,0)+1 where brid00=:p and "
                       "TXM000=:b "}
        << QStringList{"p=printable", "b=barcode"} << -1;
    QTest::newRow("item list")
        << QStringList{"select * from (  select distinct a.brxm00,substr(SF_JY_UNION_XMMC00_YBPRYQ("
                       "a.ybh000,a.pyrq00),1,100) "
                       "zlxmjc,decode(jgzt00,'8','已打印','9','已打印','6',"
                       "'可打印') JYXMZT,  decode(jgzt00,'6','1','8','3','9','3') PX ,a.pyrq00 "
                       "sqrq00,"
                       "a.jgzt00  from jy_yw0000 a, bm_zlzd00 b  where a.zlxmid=b.zlxmid and "
                       "a.brid00=:id and mzzybz='0'  and CBGRQ0 between to_char(sysdate-:days,"
                       "'YYYYMMDD') and to_char(sysdate,'YYYYMMDD')  and SFTJ00='N' and jgzt00 in "
                       "('6','8','9')  union all  select a.brxm00,b.zlxmjc,'检验中' JYXMZT,  '2' "
                       "PX ,"
                       "a.sqrq00,a.jgzt00  from jy_yw0000 a, bm_zlzd00 b  where a.zlxmid=b.zlxmid "
                       "and "
                       "a.brid00=:id and mzzybz='0'  and sqrq00 between to_char(sysdate-:days,"
                       "'YYYYMMDD') and to_char(sysdate,'YYYYMMDD')  and SFTJ00='N' and jgzt00 in "
                       "('1','2','4','5') ) order by PX ,sqrq00 desc"}
        << (QStringList{"id=printable"} + days) << 1;
    QTest::newRow("desk by barcode") << QStringList{deskByBarcode(kUnprinted)}
                                     << QStringList{"ygbh00:=0", "txm000=barcode"} << 1;
    QTest::newRow("desk by registration number")
        << QStringList{deskByRegistration(kUnprinted)}
        << QStringList{"ygbh00:=0", "zyhghh=registration"} << 1;
    QTest::newRow("desk by card") << QStringList{deskByCard(kCardUnprinted)}
                                  << QStringList{"ygbh00:=0", "brid00=printable"} << 1;
    QTest::newRow("result header")
        << QStringList{"select a.*,SUBSTR(a.BRLX00,1,1)||' '||SUBSTR(a.brlx00,2,1)||' 号:' "
                       "BRLXMC,SUBSTR(a.sqrq00,1,4)||'.'||SUBSTR(a.sqrq00,5,2)||'.'||"
                       "SUBSTR(a.sqrq00,7,2) SQ0000,SUBSTR(a.PYRQ00,1,4)||'.'||SUBSTR(a.PYRQ00,5,"
                       "2)||'.'||SUBSTR(a.PYRQ00,7,2) PY0000,SUBSTR(a.CBGRQ0,1,4)||'.'||SUBSTR("
                       "a.CBGRQ0,5,2)||'.'||SUBSTR(a.CBGRQ0,7,2) BG0000  from vw_jy_yw0000 a  "
                       "WHERE ybh000=:y and pyrq00=:p AND SFTJ00 = 'N' AND rownum=1"}
        << QStringList{"y=ybh", "p=pyrq"} << 1;
    QTest::newRow("ordinary results")
        << QStringList{"SELECT ROWNUM RN, A.* FROM (SELECT * FROM VW_JY_JYJG00  WHERE "
                       "ybh000=:y and pyrq00=:p",
                       " ORDER BY DYSX00) A"}
        << QStringList{"y=ybh", "p=pyrq"} << 1;
    QTest::newRow("microbiology")
        << QStringList{"SELECT distinct  PYRQ00,YBH000,XJID00,XJYWMC,ZWMC00,XJJG00,BBBZ00,"
                       "JGZT00,XJMS00",
                       " FROM VW_JY_XJJG00 WHERE YBH000=:YBH000 AND PYRQ00=:PYRQ00"}
        << QStringList{"YBH000=xjybh", "PYRQ00=xjpyrq"} << 1;
    QTest::newRow("antibiotics")
        << QStringList{" select rownum,JG.* from (select B.XH0000,B.ZWMC00,B.MCSX00,a.YMJG00,"
                       "a.YMJGKB,a.YMSM00,a.JGBZ00,a.bgjgid,A.KSSID0,A.XJJG00,B.ZWMC00 as "
                       "KSSMC0 from JY_XJBGJG a,JY_KSSZD0 B where B.KSSID0=A.KSSID0  AND "
                       "XJID00=:x AND YBH000=:y  AND PYRQ00=:p ORDER BY XH0000) JG "}
        << QStringList{"x=xjid", "y=xjybh", "p=xjpyrq"} << 1;
    QTest::newRow("microbiology comments")
        << QStringList{"SELECT DISTINCT LCPY00,ZJPY00,BZ0000 FROM JY_XJJGPY  WHERE YBH000=:y ",
                       " AND PYRQ00=:p"}
        << QStringList{"y=xjybh", "p=xjpyrq"} << 0;
}

void TestStationStatements::statements() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, values);
    QFETCH(int, minRows);
    Connection c("His_DB");
    open(c);
    Query q(c);
    for (const QString& line : lines)
        q.add(line);
    for (const QString& v : values) {
        if (v.contains(":=")) {
            q.bindValue(v.section(":=", 0, 0), v.section(":=", 1));
        } else {
            const QString key = v.section('=', 1);
            QVERIFY2(m_sample.contains(key), qPrintable(key));
            q.bindValue(v.section('=', 0, 0), m_sample[key]);
        }
    }
    try {
        if (minRows < 0) {
            q.exec();
        } else {
            q.open();
            QVERIFY2(q.recordCount() >= minRows, qPrintable(QString::number(q.recordCount())));
        }
    } catch (const StationError& e) {
        QFAIL(qPrintable(e.message()));
    }
    Query rollback(c);
    rollback.add("RollBack");
    rollback.exec();
}

void TestStationStatements::printLimitCountsPrints() {
    // A report is printable while its print count is below JY_BGDZDDYCS.
    Connection c("His_DB");
    open(c);
    Query q(c);
    q.add("select count(*) from VW_JY_YW0000 where brid00=:id and MZZYBZ='0' and JGZT00 IN "
          "('6','8') AND NVL(DYCS00, 0) < (SELECT NVL(VALUE0,0) FROM XT_XTCS00 WHERE NAME00 = "
          "'JY_BGDZDDYCS')");
    q.bindValue("id", m_sample["printable"]);
    q.open();
    const qlonglong before = q.field(0).asInteger();
    QVERIFY(before >= 1);
    Query limit(c);
    limit.add("select NVL(VALUE0,0) from XT_XTCS00 where NAME00='JY_BGDZDDYCS'");
    limit.open();
    const qlonglong max = limit.field(0).asInteger();
    QVERIFY(max >= 1);
    Query update(c);
    update.add("update jy_yw0000 set dycs00=:n where brid00=:id");
    update.bindValue("n", max);
    update.bindValue("id", m_sample["printable"]);
    update.exec();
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
    q.add("select count(*) from XT_XTLJ00 where LJRQ00=to_char(sysdate,'YYYYMMDD')");
    q.open();
    const qlonglong today = q.field(0).asInteger();
    Query ins(c);
    ins.add(sessionRowInsert("XT_XTLJ00"));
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
    row.add("select PROGRAM, LJSJ00, IP0000 from XT_XTLJ00 where LJRQ00='20240315' and "
            "LJSJ00='09:30:00'");
    row.open();
    QCOMPARE(row.asText("PROGRAM"), QStringLiteral("lis-station+检验自助取单"));
    QVERIFY(row.isNull("IP0000"));
    Query rollback(c);
    rollback.add("RollBack");
    rollback.exec();
}

QTEST_GUILESS_MAIN(TestStationStatements)
#include "tst_station_statements.moc"
