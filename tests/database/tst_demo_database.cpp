// The demo hospital database: the builder, the seed's coverage of the station's routes, the
// hospital's SQL functions and the volume generator.
#include "core/station_error.h"
#include "core/station_keys.h"
#include "demo_database.h"
#include "hospital_functions.h"
#include "platform/gbk.h"
#include "signin/password_forms.h"
#include "sqlite_db.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Lower-case hex SHA-256 of the salt's UTF-8 bytes followed by the password's GBK bytes; accounts
// compares DB_ACCOUNTS.PASSWORD_HASH against it, so a hash made in another order or over other
// bytes fails.
QString sha256Hex(const QString& salt, const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(salt.toUtf8() + ToGbk(password), QCryptographicHash::Sha256)
            .toHex());
}

// The first column of the first row of a statement with text parameters ?1, ?2, ...
QVariant scalar(sqlite3* db, const char* sql, const QStringList& args = {}) {
    // Failures come back as a text value beginning 'ERROR: ' rather than as a test failure, so a
    // test can expect an error. An integer result is returned as qlonglong, SQL NULL or no row as
    // an invalid QVariant, and any other type as its text, so a real such as 3.5 reads as '3.5'.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
    for (int i = 0; i < args.size(); ++i) {
        // A null QString binds SQL NULL while an empty one binds '', which is how ageFromBirthDate
        // tells its 'null' row from its 'empty' one.
        if (args[i].isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else {
            const QByteArray utf8 = args[i].toUtf8();
            // SQLITE_TRANSIENT has SQLite copy the bytes, because utf8 is destroyed at the end of
            // the iteration, before the statement runs.
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    QVariant value;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            value = qlonglong(sqlite3_column_int64(stmt, 0));
            break;
        default:
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
    } else if (rc != SQLITE_DONE) {
        value = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return value;
}

// Any result that is not an integer, an 'ERROR: ' text above all, is printed with its SQL, since
// toLongLong turns such text into 0 and the comparison alone could not tell an error from a real
// zero.
qlonglong count(sqlite3* db, const QByteArray& sql) {
    const QVariant v = scalar(db, sql.constData());
    if (v.typeId() != QMetaType::LongLong)
        qWarning() << sql << v;
    return v.toLongLong();
}

// Every seed date, age and clock in these tests derives from this day, so expected values such as
// '44岁' for 19800312 hold whatever the real date is.
const QDate kToday(2024, 3, 15);

} // namespace

// One demo database is built per run in initTestCase and opened as m_db for the tests that only
// read it; tests that write open their own connection and roll back, and volume and tool build
// separate files in their own folders.
class TestDemoDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stationObjects_data();
    void stationObjects();
    void accounts();
    void staffPasswordForms_data();
    void staffPasswordForms();
    void sequences();
    void seedCoversRoutes_data();
    void seedCoversRoutes();
    void seedDatesFollowToday();

    void ageFromBirthDate_data();
    void ageFromBirthDate();
    void judgeResults_data();
    void judgeResults();
    void judgeResultsNeedTheirTables();
    void unionOfItemNames();

    void volume();
    void tool();

private:
    QTemporaryDir m_dir;
    QString m_keysPath;
    StationKeys m_keys;
    QString m_dbPath;
    sqlite3* m_db = nullptr;
};

// Keys.INI is written from a seeded generator and loaded into m_keys, and the same keys and kToday
// build the shared database. The build leaves no '.building' file beside the target. The file is
// opened without SQLITE_OPEN_CREATE, so a missing database fails here rather than being created
// empty.
void TestDemoDatabase::initTestCase() {
    QVERIFY(m_dir.isValid());
    QRandomGenerator rng(testSeed("keys", 4711));
    m_keysPath = writeRandomKeysIni(m_dir.path(), rng);
    m_keys = StationKeys::load(m_keysPath);
    m_dbPath = m_dir.filePath(QStringLiteral("demo.db"));
    DemoDatabaseOptions options;
    options.keys = m_keys;
    options.today = kToday;
    const DemoDatabaseSummary summary = BuildDemoDatabase(m_dbPath, options);
    QCOMPARE(summary.schemaUser, QStringLiteral("KX_HOSPITAL"));
    QCOMPARE(summary.firstUser, m_keys.FirstName.toUpper());
    QVERIFY(!QFile::exists(m_dbPath + QStringLiteral(".building")));
    QCOMPARE(sqlite3_open_v2(m_dbPath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // The hospital functions read their clock from this lambda, pinned to 09:30 on kToday, so ages
    // and today's dates do not depend on when the tests run.
    RegisterHospitalFunctions(m_db, [] { return QDateTime(kToday, QTime(9, 30)); });
}

void TestDemoDatabase::cleanupTestCase() {
    // sqlite3_close_v2 is a no-op on a null handle, so this also holds when m_db was never opened.
    sqlite3_close_v2(m_db);
}

// One row per table or view the station's statements use, with the columns they name. The closing
// QCOMPARE against DemoStationObjects makes both lists the same size, so an object added to one
// but not the other fails.
void TestDemoDatabase::stationObjects_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("columns");
    // The columns the station's statements name, per table or view.
    const QList<QPair<QString, QString>> objects = {
        {"JY_YW0000", "BRID00,TXM000,MZZYBZ,JGZT00,DYCS00,CBGRQ0,SQRQ00,BBSDRQ,PYRQ00,YBH000,"
                      "zlxmid,MZKID0,ZYHGHH,SFTJ00,SQKSMC,brxm00"},
        {"VW_JY_YW0000",
         "brid00,brxm00,xb0000,csrq00,nl0000,sqksmc,brlx00,ch0000,yqdh00,ybh000,pyrq00,jgzt00,"
         "sftj00,SFJM00,SFYB00,BGYSZ0,DYCS00,CBGRQ0,MZZYBZ,TXM000,BBSDRQ,sqrq00,zlxmid,ZLXMJC,"
         "ZYHGHH,BBMC00,CYRQ00,ZDMC00,BBBZ00,BGRXM0,JYRXM0"},
        {"BM_BRXXB0", "BRID00,BRBLH0,BRXM00,BRXB00,BRCSRQ,YBID00"},
        {"BM_YGBM00", "XKH000,YGBH00,YHKL00,DLMM00,CZBZ00"},
        {"BM_ZLZD00", "zlxmid,zlxmjc"},
        {"IC_YHXX00", "ICKH00,ICKNBH,YGBH00,BRID00,KMH000,ZT0000,ICKMM0"},
        {"IC_KLDM00", "KLDH00,KLLB00,KHQZBH,SYBZ00"},
        {"IC_YYID00", "YYID00"},
        {"XT_XTCS00", "NAME00,VALUE0"},
        {"XT_YYXT00", "XTDM00,DLFS00,MMXSF0"},
        {"XT_XTLJ00", "IP0000,XTDM00,PROGRAM,SID000,serial,LJRQ00,LJSJ00,BZ0000"},
        {"XT_ERROR0", "E_ID00,E_YGBH,E_NAME,E_JSJ0,E_XTDM,E_MSG0"},
        {"XT_DBMS00", "SJKMM0,SJKKL0,SYZT00,SJKYH0"},
        {"XT_YYXX00", "YYID00"},
        {"VW_JY_BBTHDY", "TXM000,BQMC00,CH0000,ZYHGHH,BRXM00,XB0000,NL0000,THYY00,BBSDRQ,"
                         "BBSDSJ,THRXM0"},
        {"VW_JY_JYJG00", "ybh000,pyrq00,DYSX00,BZBM00,BGXMMC,JYJG00,JGZCBZ,JGDW00,CKFW00,JYFF00"},
        {"VW_JY_XJJG00", "PYRQ00,YBH000,XJID00,XJYWMC,ZWMC00,XJJG00,BBBZ00,JGZT00,XJMS00"},
        {"JY_XJBGJG", "YMJG00,YMJGKB,YMSM00,JGBZ00,bgjgid,KSSID0,XJJG00,XJID00,YBH000,PYRQ00"},
        {"JY_KSSZD0", "XH0000,ZWMC00,MCSX00,KSSID0"},
        {"JY_XJJGPY", "LCPY00,ZJPY00,BZ0000,YBH000,PYRQ00"},
        {"VW_JY_YGQXZD", "YGBH00,QXLX00,QXGNDH,YQDH00"},
        {"sick_basic_info", "ic_card_id,CASE_NO,sick_id"},
        {"ORA_SEQUENCES", "NAME,NEXT_VALUE,INCREMENT_BY"},
        {"DB_ACCOUNTS", "USER_NAME,SALT,PASSWORD_HASH"},
    };
    for (const auto& [object, columns] : objects)
        QTest::newRow(qPrintable(object)) << object << columns;
    QCOMPARE(objects.size(), DemoStationObjects().size());
}

// Preparing a SELECT of every listed column checks that each exists without reading rows, since
// prepare fails on any unknown name. Every object must then hold a row, except XT_XTLJ00 and
// XT_ERROR0, which may be empty.
void TestDemoDatabase::stationObjects() {
    QFETCH(QString, object);
    QFETCH(QString, columns);
    QVERIFY(DemoStationObjects().contains(object));
    const QByteArray sql = "SELECT " + columns.toUtf8() + " FROM " + object.toUtf8() + " LIMIT 1";
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
    // Read before finalizing, so the text is the prepare's own message.
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    QVERIFY2(rc == SQLITE_OK, qPrintable(error));
    QVERIFY(count(m_db, "SELECT count(*) FROM " + object.toUtf8()) > 0 ||
            object == QLatin1String("XT_XTLJ00") || object == QLatin1String("XT_ERROR0"));
}

void TestDemoDatabase::accounts() {
    const PasswordKeys keys = PasswordKeys::fromStationKeys(m_keys);
    // Gives an account's (salt, hash), or an empty pair for a user with no row.
    auto account = [&](const QString& user) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT SALT, PASSWORD_HASH FROM DB_ACCOUNTS WHERE USER_NAME=?1",
                           -1, &stmt, nullptr);
        const QByteArray u = user.toUtf8();
        sqlite3_bind_text(stmt, 1, u.constData(), -1, SQLITE_TRANSIENT);
        QPair<QString, QString> row;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            row = {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))};
        sqlite3_finalize(stmt);
        return row;
    };

    // The first account of Keys.INI, under its upper-case name.
    const auto first = account(m_keys.FirstName.toUpper());
    QVERIFY(!first.first.isEmpty());
    // The hash matches the Keys.INI password, and the same password with a letter appended does
    // not.
    QCOMPARE(first.second, sha256Hex(first.first, m_keys.FirstPass));
    QVERIFY(first.second != sha256Hex(first.first, m_keys.FirstPass + QLatin1Char('x')));

    // The schema account: its password is the Second of the pair form in XT_DBMS00, whose
    // First is a hospital of XT_YYXX00; the old form in SJKMM0 reads as the same password.
    const QString pair =
        scalar(m_db,
               "SELECT SJKKL0 FROM XT_DBMS00 WHERE SYZT00='1' AND Upper(SJKYH0)='KX_HOSPITAL'")
            .toString();
    // The pair is unscrambled with the station's keys; its Second, in GBK, is the schema password,
    // which must be at least 8 characters, and its First must name exactly one hospital of
    // XT_YYXX00.
    const PairValues values = UnscramblePair(pair.toLatin1(), keys);
    const QString password = FromGbk(values.second);
    QVERIFY(password.size() >= 8);
    QCOMPARE(count(m_db, "SELECT count(*) FROM XT_YYXX00 WHERE YYID00='" + values.first + "'"), 1);
    const QString old =
        scalar(m_db, "SELECT SJKMM0 FROM XT_DBMS00 WHERE SJKYH0='KX_HOSPITAL'").toString();
    QCOMPARE(FromGbk(UnscrambleOldPassword(old.toLatin1(), keys)), password);
    const auto schema = account(QStringLiteral("KX_HOSPITAL"));
    QCOMPARE(schema.second, sha256Hex(schema.first, password));
    // The two accounts have different salts.
    QVERIFY(schema.first != first.first);

    // Each build makes its own schema password.
    QTemporaryDir other;
    DemoDatabaseOptions options;
    options.keys = m_keys;
    options.today = kToday;
    BuildDemoDatabase(other.filePath(QStringLiteral("other.db")), options);
    SqliteDb otherDb(other.filePath(QStringLiteral("other.db")));
    const QString otherPair =
        otherDb.scalar("SELECT SJKKL0 FROM XT_DBMS00 WHERE SJKYH0='KX_HOSPITAL'");
    // A second build from the same keys and today must give a different schema password, so it
    // cannot be a constant of the builder.
    QVERIFY(UnscramblePair(otherPair.toLatin1(), keys).second != values.second);
}

// Each row names a staff number, the form its password is stored in and the plain password.
// 'digest' rows hold StaffPasswordDigest in YHKL00 and the old form in DLMM00; 'old' rows hold
// only DLMM00; 'emptymark' rows hold Keys.INI's EmptyOldMark there; 'sentinel' rows hold an old
// form that is not the mark yet unscrambles to an empty password.
void TestDemoDatabase::staffPasswordForms_data() {
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("password");
    QTest::newRow("digest") << 1001 << "digest"
                            << "zl1001";
    QTest::newRow("old form, no digest yet") << 1002 << "old"
                                             << "wf2002";
    QTest::newRow("empty old password mark") << 1003 << "emptymark"
                                             << "";
    QTest::newRow("old form of the empty-password sentinel") << 1004 << "sentinel"
                                                             << "";
    // 1006 is inactive yet keeps a digest; its CZBZ00 is checked at the end of the test.
    QTest::newRow("inactive member") << 1006 << "digest"
                                     << "sw6006";
    QTest::newRow("member with a card and card password") << 1007 << "old"
                                                          << "zy7007";
}

void TestDemoDatabase::staffPasswordForms() {
    QFETCH(int, staffNo);
    QFETCH(QString, form);
    QFETCH(QString, password);
    const PasswordKeys keys = PasswordKeys::fromStationKeys(m_keys);
    const QString no = QString::number(staffNo);
    const QVariant digest = scalar(m_db, "SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00=?1", {no});
    const QByteArray old =
        scalar(m_db, "SELECT DLMM00 FROM BM_YGBM00 WHERE YGBH00=?1", {no}).toString().toLatin1();
    if (form == QLatin1String("digest")) {
        // A digest row also holds the old form, and both must come from the same plain password.
        QCOMPARE(digest.toString().toLatin1(), StaffPasswordDigest(staffNo, ToGbk(password), keys));
        QCOMPARE(UnscrambleOldPassword(old, keys), ToGbk(password));
    } else {
        QVERIFY(digest.isNull()); // an old form is upgraded only where YHKL00 is null
        if (form == QLatin1String("emptymark")) {
            QCOMPARE(QString::fromLatin1(old), m_keys.EmptyOldMark);
        } else {
            // Ruling out the mark keeps 'sentinel' apart from 'emptymark': both stand for an empty
            // password, but only the sentinel is scrambled.
            QVERIFY(old != m_keys.EmptyOldMark.toLatin1());
            QCOMPARE(UnscrambleOldPassword(old, keys), ToGbk(password));
        }
    }
    // 1007 also has an active card (ZT0000=1) whose ICKMM0 is in the same old form.
    if (staffNo == 1007) {
        const QByteArray card =
            scalar(m_db, "SELECT ICKMM0 FROM IC_YHXX00 WHERE YGBH00=1007 AND ZT0000=1")
                .toString()
                .toLatin1();
        QCOMPARE(UnscrambleOldPassword(card, keys), QByteArray("ck7007"));
    }
    if (staffNo == 1006)
        QCOMPARE(scalar(m_db, "SELECT CZBZ00 FROM BM_YGBM00 WHERE YGBH00=1006").toString(),
                 QStringLiteral("0"));
}

// The error-id sequence starts at 1 with a step of 1; the second lookup, with the name in lower
// case, finds the same row, so NAME matching ignores letter case.
void TestDemoDatabase::sequences() {
    SqliteDb db(m_dbPath);
    QCOMPARE(db.scalar("SELECT NEXT_VALUE FROM ORA_SEQUENCES WHERE NAME='SQ_XT_ERROR0_E_ID00'"),
             QStringLiteral("1"));
    QCOMPARE(db.scalar("SELECT INCREMENT_BY FROM ORA_SEQUENCES WHERE NAME='sq_xt_error0_e_id00'"),
             QStringLiteral("1"));
}

// Each row is a count the seed must produce for one of the station's routes; the message numbers
// in the names refer to the station's messages. today is the quoted literal '20240315', and limit
// reads the print limit from XT_XTCS00 inside the statement, so the rows follow the seed's value.
void TestDemoDatabase::seedCoversRoutes_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<qlonglong>("expected");
    const QByteArray today = "'" + kToday.toString(u"yyyyMMdd").toLatin1() + "'";
    const QByteArray limit = "(SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00='JY_BGDZDDYCS')";
    // Reports the kiosk may print today: outpatient, status 6 or 8, under the print limit.
    auto p = [&](const char* brid) {
        return "SELECT count(DISTINCT PYRQ00||YBH000) FROM JY_YW0000 WHERE MZZYBZ='0' AND "
               "JGZT00 IN ('6','8') AND CBGRQ0=" +
               today + " AND coalesce(DYCS00,0) < " + limit + " AND BRID00='" + brid + "'";
    };
    // Counts a patient's outpatient rows whose status is in the given quoted list.
    auto statuses = [](const char* brid, const char* list) {
        return "SELECT count(*) FROM JY_YW0000 WHERE MZZYBZ='0' AND BRID00='" + QByteArray(brid) +
               "' AND JGZT00 IN (" + list + ")";
    };
    QTest::newRow("every status 0-9 among outpatient rows")
        << QByteArray("SELECT count(DISTINCT JGZT00) FROM JY_YW0000 WHERE MZZYBZ='0'") << 10LL;
    // Compared through count, so both the text '2' and the integer 2 give 2, though text draws a
    // warning.
    QTest::newRow("print limit is the number 2")
        << QByteArray("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00='JY_BGDZDDYCS'") << 2LL;
    QTest::newRow("张伟: three printable reports today (message 9)") << p("20000001") << 3LL;
    QTest::newRow("张伟: one printed once, under the limit")
        << QByteArray("SELECT count(*) FROM JY_YW0000 WHERE BRID00='20000001' AND JGZT00='8' "
                      "AND DYCS00=1")
        << 1LL;
    QTest::newRow("张伟: one pending") << statuses("20000001", "'1','2','4','5'") << 1LL;
    QTest::newRow("张伟: magnetic card 61000001 on his requests")
        << QByteArray("SELECT count(DISTINCT BRID00) FROM JY_YW0000 WHERE MZKID0='000061000001'")
        << 1LL;
    QTest::newRow("李娜: nothing printable (message 5)") << p("20000002") << 0LL;
    QTest::newRow("李娜: five items pending") << statuses("20000002", "'1','2','4','5'") << 5LL;
    QTest::newRow("王芳: only uncollected items (message 10)")
        << statuses("20000003", "'1','2','3','4','5','6','7','8','9'") << 0LL;
    QTest::newRow("王芳: two uncollected") << statuses("20000003", "'0'") << 2LL;
    // One row of VW_JY_BBTHDY joined to a status-3 request of 刘洋 printed fewer than twice.
    QTest::newRow("刘洋: one receipt under the limit (message 2)")
        << QByteArray("SELECT count(*) FROM VW_JY_BBTHDY t JOIN JY_YW0000 y ON y.TXM000=t.TXM000 "
                      "WHERE y.BRID00='20000004' AND y.JGZT00='3' AND coalesce(y.DYCS00,0) < 2")
        << 1LL;
    QTest::newRow("陈静: printed up to the limit (message 3)") << p("20000005") << 0LL;
    QTest::newRow("陈静: has reports") << statuses("20000005", "'6','8'") << 2LL;
    QTest::newRow("杨磊: no outpatient items (message 8)")
        << QByteArray("SELECT count(*) FROM JY_YW0000 WHERE BRID00='20000006' AND MZZYBZ='0'")
        << 0LL;
    // 吴芳's returned specimen has no row in the view under barcode 100000001001.
    QTest::newRow("吴芳: returned specimen without a receipt row")
        << QByteArray("SELECT count(*) FROM VW_JY_BBTHDY WHERE TXM000='100000001001'") << 0LL;
    QTest::newRow("马超: only health-check rows")
        << QByteArray("SELECT count(*) FROM JY_YW0000 WHERE BRID00='20000013' AND SFTJ00='N'")
        << 0LL;
    QTest::newRow("confidential sample on the immunology analyser")
        << QByteArray("SELECT count(*) FROM JY_YW0000 WHERE SFJM00='Y' AND YQDH00='MY01'") << 1LL;
    QTest::newRow("rights for it: 1001 and 1003")
        << QByteArray("SELECT count(*) FROM VW_JY_YGQXZD WHERE QXLX00='JGCL' AND QXGNDH='CKJM' "
                      "AND YQDH00='MY01'")
        << 2LL;
    QTest::newRow("organisms with sensitivities")
        << QByteArray("SELECT count(*) FROM JY_XJBGJG b JOIN JY_KSSZD0 k ON k.KSSID0=b.KSSID0")
        << 15LL;
    QTest::newRow("comments of the culture")
        << QByteArray("SELECT count(*) FROM JY_XJJGPY WHERE LCPY00 IS NOT NULL AND ZJPY00 IS NOT "
                      "NULL")
        << 1LL;
    // Six distinct card statuses on one patient: 0 to 4 and one more.
    QTest::newRow("card in each status 0-4 and another")
        << QByteArray("SELECT count(DISTINCT ZT0000) FROM IC_YHXX00 WHERE BRID00='20000018'")
        << 6LL;
    QTest::newRow("a valid card without a patient")
        << QByteArray("SELECT count(*) FROM IC_YHXX00 WHERE ZT0000=1 AND BRID00 IS NULL AND "
                      "YGBH00 IS NULL")
        << 1LL;
    // The query takes six characters from the second on as the card's hospital part; exactly one
    // SLE4442 card carries a part missing from IC_YYID00.
    QTest::newRow("cards of a hospital that is not accepted")
        << QByteArray(
               "SELECT count(*) FROM IC_YHXX00 WHERE KLDH00='SLE4442' AND substr(ICKH00,2,6) "
               "NOT IN (SELECT YYID00 FROM IC_YYID00)")
        << 1LL;
    // A card of a kind with KLLB00 '1' must begin with that kind's KHQZBH; four cards do.
    QTest::newRow("insurance cards carry their kind's prefix")
        << QByteArray("SELECT count(*) FROM IC_YHXX00 c JOIN IC_KLDM00 k ON k.KLDH00=c.KLDH00 "
                      "WHERE k.KLLB00='1' AND c.ICKH00 LIKE k.KHQZBH||'%'")
        << 4LL;
    QTest::newRow("registration card found by the insurance id")
        << QByteArray("SELECT count(*) FROM IC_YHXX00 WHERE BRID00 IN (SELECT BRID00 FROM "
                      "BM_BRXXB0 WHERE YBID00='350102198503150014') AND ZT0000 IN (0,1)")
        << 1LL;
    // A card known to sick_basic_info whose CASE_NO, or sick_id where that is NULL, matches no
    // BRBLH0, both sides trimmed.
    QTest::newRow("register: card known, no laboratory patient")
        << QByteArray("SELECT count(*) FROM sick_basic_info s WHERE trim(ic_card_id)='88000009' "
                      "AND NOT EXISTS (SELECT 1 FROM BM_BRXXB0 b WHERE "
                      "trim(b.BRBLH0)=trim(coalesce(s.CASE_NO,s.sick_id)))")
        << 1LL;
    // Each system code joined with its sign-in mode must be one of four pairs, and all four are
    // present.
    QTest::newRow("sign-in systems A J 8 Z with modes 0 Z 1 2")
        << QByteArray("SELECT count(*) FROM XT_YYXT00 WHERE XTDM00||DLFS00 IN "
                      "('A0','JZ','81','Z2')")
        << 4LL;
    // Two counts in one number: ten times the rows whose list contains '1001' plus the rows whose
    // list contains '1005'; 10 means 1 and 0, so 1001 is listed and 1005 is not.
    QTest::newRow("desk permission lists 1001 but not 1005")
        << QByteArray("SELECT (SELECT count(1) FROM XT_XTCS00 WHERE NAME00='JY_SGZZQDYGBH' AND "
                      "instr(VALUE0,'1001')>0) * 10 + (SELECT count(1) FROM XT_XTCS00 WHERE "
                      "NAME00='JY_SGZZQDYGBH' AND instr(VALUE0,'1005')>0)")
        << 10LL;
}

void TestDemoDatabase::seedCoversRoutes() {
    QFETCH(QByteArray, sql);
    QFETCH(qlonglong, expected);
    // count warns on any non-integer result before the comparison is made.
    QCOMPARE(count(m_db, sql), expected);
}

void TestDemoDatabase::seedDatesFollowToday() {
    // Moves kToday by an offset and formats it as yyyyMMdd, so 张伟's reports fall on 20240315,
    // 20240314, 20240308 and 20240307.
    auto day = [](int offset) { return kToday.addDays(offset).toString(u"yyyyMMdd"); };
    // 张伟's reports of today, yesterday, a week and eight days ago.
    for (int offset : {0, -1, -7, -8})
        QVERIFY2(count(m_db, "SELECT count(*) FROM JY_YW0000 WHERE BRID00='20000001' AND "
                             "JGZT00='6' AND CBGRQ0='" +
                                 day(offset).toLatin1() + "'") > 0,
                 qPrintable(day(offset)));
    // The infant's age is written in days, as the hospital's function gives it.
    QCOMPARE(scalar(m_db, "SELECT NL0000 FROM JY_YW0000 WHERE BRID00='20000017'").toString(),
             QStringLiteral("20天"));
    // Twenty days back from kToday is 20240224, the birth date behind the '20天' above.
    QCOMPARE(scalar(m_db, "SELECT BRCSRQ FROM BM_BRXXB0 WHERE BRID00='20000017'").toString(),
             day(-20));
    // Specimens not yet run have no run date; run ones are unique per run date and number.
    QCOMPARE(count(m_db, "SELECT count(*) FROM JY_YW0000 WHERE JGZT00 IN ('0','1','3') AND "
                         "(PYRQ00 IS NOT NULL OR YBH000 IS NOT NULL)"),
             0LL);
    QCOMPARE(count(m_db, "SELECT count(*) FROM (SELECT PYRQ00, YBH000 FROM JY_YW0000 WHERE "
                         "YBH000 IS NOT NULL GROUP BY 1, 2 HAVING count(DISTINCT TXM000) > 1)"),
             0LL);
    // No empty texts: a missing value is NULL, as on the server.
    QCOMPARE(count(m_db, "SELECT count(*) FROM JY_YW0000 WHERE MZKID0='' OR BGYSZ0='' OR "
                         "PYRQ00=''"),
             0LL);
}

// Expected ages from SF_BQ_CSRQTONL on 2024-03-15: whole years with 岁 from one year up, whole
// months with 月 below that, whole days with 天 below a month, and NULL for a future, impossible,
// empty or null date. 19800316 has its birthday tomorrow, so 43岁; 20230416 is one day short of
// eleven months, so 10月; 20240229 does not reach 29 March, so 15天.
void TestDemoDatabase::ageFromBirthDate_data() {
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QVariant>("age");
    QTest::newRow("adult, birthday passed") << "19800312" << QVariant(QStringLiteral("44岁"));
    QTest::newRow("adult, birthday tomorrow") << "19800316" << QVariant(QStringLiteral("43岁"));
    QTest::newRow("adult, birthday today") << "19800315" << QVariant(QStringLiteral("44岁"));
    QTest::newRow("with separators") << "1980-03-12" << QVariant(QStringLiteral("44岁"));
    QTest::newRow("eleven months") << "20230416" << QVariant(QStringLiteral("10月"));
    QTest::newRow("just a year") << "20230315" << QVariant(QStringLiteral("1岁"));
    QTest::newRow("twelve days") << "20240302" << QVariant(QStringLiteral("13天"));
    QTest::newRow("born today") << "20240315" << QVariant(QStringLiteral("0天"));
    QTest::newRow("leap day, not yet a month") << "20240229" << QVariant(QStringLiteral("15天"));
    QTest::newRow("in the future") << "20240316" << QVariant();
    QTest::newRow("not a date") << "19801332" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("null") << QString() << QVariant();
}

void TestDemoDatabase::ageFromBirthDate() {
    QFETCH(QString, birth);
    QFETCH(QVariant, age);
    // An invalid QVariant from scalar compares equal to the invalid expected value, and text to
    // text.
    QCOMPARE(scalar(m_db, "SELECT SF_BQ_CSRQTONL(?1)", {birth}), age);
}

// Each row lists item=result pairs of one report and the expected results of SF_JUDGE_RESULT_ZY
// (zy) and SF_JUDGE_RESULT_JZ (jz). As the rows show, zy is '1' for any abnormal result and jz
// only for a critical one; a value on a limit is normal, as is text on a numeric item, and no
// results give '0'.
void TestDemoDatabase::judgeResults_data() {
    // Results of one report on a fixture: (item, result) pairs; items of the demo dictionary.
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("zy");
    QTest::addColumn<QString>("jz");
    QTest::newRow("all within range") << QStringList{"10101=5.0", "10104=140"} << "0"
                                      << "0";
    QTest::newRow("on the limits") << QStringList{"10101=3.5", "10101b=9.5"} << "0"
                                   << "0";
    QTest::newRow("high, not critical") << QStringList{"10101=11.2", "10104=140"} << "1"
                                        << "0";
    QTest::newRow("low, not critical") << QStringList{"10104=120"} << "1"
                                       << "0";
    QTest::newRow("critically low") << QStringList{"10101=0.8"} << "1"
                                    << "1";
    QTest::newRow("critically high") << QStringList{"10501=27.5"} << "1"
                                     << "1";
    QTest::newRow("open upper range") << QStringList{"10603=3.0"} << "0"
                                      << "0";
    QTest::newRow("open lower range, high") << QStringList{"10601=6.5"} << "1"
                                            << "0";
    QTest::newRow("qualitative normal") << QStringList{"11001=阴性"} << "0"
                                        << "0";
    QTest::newRow("qualitative positive") << QStringList{"11001=阳性"} << "1"
                                          << "0";
    QTest::newRow("text result on a numeric item") << QStringList{"10101=溶血"} << "0"
                                                   << "0";
    QTest::newRow("no results") << QStringList{} << "0"
                                << "0";
}

// Works on its own connection inside BEGIN and ROLLBACK, so the results and dictionary row added
// here never reach the shared data; the functions are registered without a clock.
void TestDemoDatabase::judgeResults() {
    QFETCH(QStringList, results);
    QFETCH(QString, zy);
    QFETCH(QString, jz);
    SqliteDb db(m_dbPath);
    RegisterHospitalFunctions(db.handle());
    db.exec("BEGIN");
    SqliteStatement insert(db, "INSERT INTO JY_JYJG00 (PYRQ00, YBH000, BGXMID, JYJG00) "
                               "VALUES ('20240101', '9999', ?1, ?2)");
    // "10101b" is item 10101 again under another number, so one report holds two results
    // of the same item's range.
    db.exec("INSERT INTO JY_BGXMZD (BGXMID, CKXX00, CKSX00) VALUES (99999, 3.5, 9.5)");
    for (const QString& r : results) {
        const QString item = r.section(QLatin1Char('='), 0, 0);
        // The part before '=' is the item number, '10101b' standing for 99999; the rest is the
        // result text.
        insert.bind(1, item == QLatin1String("10101b") ? qint64(99999) : item.toLongLong());
        insert.bind(2, r.section(QLatin1Char('='), 1));
        insert.run();
    }
    // A result of another report does not count.
    db.exec("INSERT INTO JY_JYJG00 (PYRQ00, YBH000, BGXMID, JYJG00) VALUES ('20240101', '9998', "
            "10101, '0.1')");
    // For report 9998, 0.1 of item 10101 is lower than the critically low 0.8 case, so if the
    // functions read beyond report 9999 every row would give '1' for both.
    QCOMPARE(db.scalar("SELECT SF_JUDGE_RESULT_ZY('20240101', '9999')"), zy);
    QCOMPARE(db.scalar("SELECT SF_JUDGE_RESULT_JZ('20240101', '9999')"), jz);
    db.exec("ROLLBACK");
}

// On an empty in-memory database a NULL date returns NULL before any table is read, while the
// other calls fail and scalar hands back the 'no such table' error text.
void TestDemoDatabase::judgeResultsNeedTheirTables() {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    RegisterHospitalFunctions(db);
    QCOMPARE(scalar(db, "SELECT SF_JUDGE_RESULT_ZY(NULL, '1')"), QVariant());
    QVERIFY(scalar(db, "SELECT SF_JUDGE_RESULT_JZ('20240101', '1')")
                .toString()
                .contains(QLatin1String("no such table")));
    QVERIFY(scalar(db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ('1', '20240101')")
                .toString()
                .contains(QLatin1String("no such table")));
    sqlite3_close(db);
}

// SF_JY_UNION_XMMC00_YBPRYQ takes a specimen number and a date and joins that specimen's item
// names with commas; the same number gives other items on another day, and an unknown or NULL
// number gives NULL.
void TestDemoDatabase::unionOfItemNames() {
    const QString day = kToday.toString(u"yyyyMMdd");
    // Two items on one specimen, in item order, each once.
    QCOMPARE(scalar(m_db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ('0002', ?1)", {day}).toString(),
             QStringLiteral("肝功能,肾功能"));
    QCOMPARE(scalar(m_db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ('0001', ?1)", {day}).toString(),
             QStringLiteral("血常规"));
    QCOMPARE(scalar(m_db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ('0001', ?1)",
                    {kToday.addDays(-1).toString(u"yyyyMMdd")})
                 .toString(),
             QStringLiteral("血脂"));
    QCOMPARE(scalar(m_db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ('7777', ?1)", {day}), QVariant());
    QCOMPARE(scalar(m_db, "SELECT SF_JY_UNION_XMMC00_YBPRYQ(NULL, ?1)", {day}), QVariant());
    // The seed's reports judged by the function: 张伟's blood count is high, 杨磊's critical.
    QCOMPARE(scalar(m_db, "SELECT SF_JUDGE_RESULT_ZY(?1, '0001')", {day}).toString(),
             QStringLiteral("1"));
    QCOMPARE(scalar(m_db, "SELECT SF_JUDGE_RESULT_JZ(?1, '0001')", {day}).toString(),
             QStringLiteral("0"));
    QCOMPARE(scalar(m_db, "SELECT SF_JUDGE_RESULT_JZ(?1, '0031')", {day}).toString(),
             QStringLiteral("1"));
    QCOMPARE(scalar(m_db, "SELECT SF_JUDGE_RESULT_ZY(?1, '0002')", {day}).toString(),
             QStringLiteral("0"));
}

// Three volume builds of 6000 request rows: a and b share seed 7 and c uses 8, so equal counts
// from a and b and a difference in c show the generator follows its seed.
void TestDemoDatabase::volume() {
    QTemporaryDir dir;
    auto build = [&](const QString& name, quint32 seed) {
        DemoDatabaseOptions options;
        options.keys = m_keys;
        options.today = kToday;
        options.volume.requestRows = 6000;
        options.volume.seed = seed;
        return BuildDemoDatabase(dir.filePath(name), options);
    };
    const DemoDatabaseSummary a = build(QStringLiteral("a.db"), 7);
    const DemoDatabaseSummary b = build(QStringLiteral("b.db"), 7);
    const DemoDatabaseSummary c = build(QStringLiteral("c.db"), 8);

    // The chosen number of rows (a specimen's last items may go up to two over), on top of
    // the seed, with patients, cards and results in proportion.
    const qlonglong seedRows = count(m_db, "SELECT count(*) FROM JY_YW0000");
    QVERIFY(a.volume.requestRows >= 6000 && a.volume.requestRows <= 6002);
    QCOMPARE(a.requestRows, seedRows + a.volume.requestRows);
    QCOMPARE(a.volume.patients, qint64(1200));
    // At least one card per patient, more results than request rows, and fewer specimens than
    // rows, a specimen carrying several items.
    QVERIFY(a.volume.cards >= a.volume.patients);
    QVERIFY(a.volume.results > a.volume.requestRows);
    QVERIFY(a.volume.specimens < a.volume.requestRows);
    QVERIFY(a.volume.sensitivities > 0 && a.volume.organisms > 0);
    // Reproducible from the seed.
    QCOMPARE(b.volume.results, a.volume.results);
    QCOMPARE(b.volume.specimens, a.volume.specimens);
    QVERIFY(c.volume.results != a.volume.results || c.volume.specimens != a.volume.specimens);

    SqliteDb db(dir.filePath(QStringLiteral("a.db")));
    // Every index of the schema is there again after the load.
    QCOMPARE(db.scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"),
             QString::number(count(m_db, "SELECT count(*) FROM sqlite_master WHERE type='index' "
                                         "AND sql IS NOT NULL")));
    QCOMPARE(db.scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
    // A year of data, today's included, one patient per specimen, results of run specimens.
    QCOMPARE(db.scalar("SELECT min(SQRQ00) FROM JY_YW0000 WHERE BRID00 >= '3'"),
             kToday.addDays(-364).toString(u"yyyyMMdd"));
    QVERIFY(db.scalar("SELECT count(*) FROM JY_YW0000 WHERE SQRQ00='" +
                      kToday.toString(u"yyyyMMdd").toLatin1() + "' AND JGZT00='6'")
                .toInt() > 0);
    // No barcode belongs to two patients, every result row has its request, and every generated
    // card's patient exists.
    QCOMPARE(db.scalar("SELECT count(*) FROM (SELECT TXM000 FROM JY_YW0000 GROUP BY TXM000 "
                       "HAVING count(DISTINCT BRID00) > 1)"),
             QStringLiteral("0"));
    QCOMPARE(db.scalar("SELECT count(*) FROM JY_JYJG00 r WHERE NOT EXISTS (SELECT 1 FROM "
                       "JY_YW0000 y WHERE y.PYRQ00=r.PYRQ00 AND y.YBH000=r.YBH000)"),
             QStringLiteral("0"));
    QCOMPARE(db.scalar("SELECT count(*) FROM IC_YHXX00 c WHERE BRID00 >= '3' AND NOT EXISTS "
                       "(SELECT 1 FROM BM_BRXXB0 p WHERE p.BRID00=c.BRID00)"),
             QStringLiteral("0"));
    // The kiosk's lookup goes through the patient index.
    SqliteStatement plan(db, "EXPLAIN QUERY PLAN SELECT * FROM VW_JY_YW0000 WHERE "
                             "BRID00='30000001' AND MZZYBZ='0' AND JGZT00 IN ('6','8') AND "
                             "CBGRQ0 BETWEEN '20240301' AND '20240315'");
    QString details;
    // Column 3 of each EXPLAIN QUERY PLAN row holds its detail text, collected here to search for
    // the index name.
    while (plan.step())
        details += plan.text(3) + QLatin1Char('\n');
    QVERIFY2(details.contains(QLatin1String("INDEX JY_YW0000_BRID00")), qPrintable(details));
}

// Runs the built demo program, whose path comes from LIS_DEMO_DB, three times: with only a target
// from an empty folder it exits with 2, names Keys.INI on standard error and creates nothing; with
// keys, a today and a volume of 1000 it succeeds, reports rows/s and leaves at least 1000 request
// rows in WAL mode; an impossible --today also exits with 2.
void TestDemoDatabase::tool() {
    const QString program = QStringLiteral(LIS_DEMO_DB);
    QVERIFY(QFile::exists(program));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("site.db"));

    QProcess missingKeys;
    missingKeys.setWorkingDirectory(dir.path());
    missingKeys.start(program, {target});
    QVERIFY(missingKeys.waitForFinished(60000));
    QCOMPARE(missingKeys.exitCode(), 2);
    QVERIFY(
        QString::fromUtf8(missingKeys.readAllStandardError()).contains(QLatin1String("Keys.INI")));
    QVERIFY(!QFile::exists(target));

    QProcess build;
    build.start(program, {QStringLiteral("--keys"), m_keysPath, QStringLiteral("--today"),
                          QStringLiteral("20240315"), QStringLiteral("--volume"),
                          QStringLiteral("1000"), target});
    // Two minutes are allowed for the build with volume, against one for the runs expected to
    // fail.
    QVERIFY(build.waitForFinished(120000));
    const QString out = QString::fromUtf8(build.readAllStandardOutput());
    QVERIFY2(build.exitCode() == 0, qPrintable(QString::fromUtf8(build.readAllStandardError())));
    QVERIFY2(out.contains(QLatin1String("rows/s")), qPrintable(out));
    SqliteDb db(target);
    QVERIFY(db.scalar("SELECT count(*) FROM JY_YW0000").toInt() >= 1000);
    QCOMPARE(db.scalar("PRAGMA journal_mode"), QStringLiteral("wal"));

    QProcess badDate;
    badDate.start(program, {QStringLiteral("--keys"), m_keysPath, QStringLiteral("--today"),
                            QStringLiteral("2024-13-01"), target});
    QVERIFY(badDate.waitForFinished(60000));
    QCOMPARE(badDate.exitCode(), 2);
}

// A QCoreApplication is enough, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestDemoDatabase)
#include "tst_demo_database.moc"
