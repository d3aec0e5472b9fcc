/*
 * Exercises the embedded database engine through the same Connection and Query classes the program
 * uses, checking that it behaves like the server on its dialect: logins, NULL for empty text, the
 * built-in functions, SYSDATE, sequences, ROWNUM, transactions, bound values and error codes. Each
 * read-only test uses the one connection opened in initTestCase over the shared items table. Each
 * test that writes builds its own TestDatabase, configures one or two Connection objects on it and
 * checks what each connection sees. Errors surface as exceptions that errorOf turns into their
 * message text, so an empty string means the call succeeded.
 */
#include "core/station_error.h"
#include "database/connection.h"
#include "database/query.h"
#include "database/sqlite_engine.h"
#include "database/statement_log.h"
#include "startup/startup_statements.h"
#include "support/test_database.h"
#include "test_support.h"

#include <QtTest>
#include <limits>

namespace {

// Runs a one-value select and gives the value (null QVariant for SQL NULL).
QVariant scalar(Connection& c, const QString& sql, const QVariantMap& values = {}) {
    // The query is built, bound and opened in that order; bindValue comes after add because the
    // text must hold the placeholders first.
    Query q(c);
    q.add(sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bindValue(it.key(), it.value());
    // With no row the text marker is returned rather than a null QVariant, so a test can tell "no
    // row" apart from a row whose value is SQL NULL.
    q.open();
    if (q.recordCount() == 0)
        return QVariant(QStringLiteral("<no row>"));
    return q.value(0);
}

// Five rows in three groups (a: IDs 1–2, b: 3–4, c: 5), inserted in ID order; the ROWNUM cases
// that have no ORDER BY rely on that order.
const QStringList kItems = {
    "CREATE TABLE T(ID INTEGER, GRP TEXT, NAME TEXT)",
    "INSERT INTO T VALUES(1,'a','one'),(2,'a','two'),(3,'b','three'),(4,'b','four'),"
    "(5,'c','five')",
};

} // namespace

// Qt Test runs the private slots in declaration order; slots ending in _data feed rows to the slot
// of the same name, and init runs before each test.
class TestEmbeddedEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Each test starts with an empty, recording statement log, so a test that reads the log sees
    // only its own statements.
    void init() {
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }

    void opensWithTheRightAccount();
    void refusesWrongAccounts_data();
    void refusesWrongAccounts();
    void relativePathAgainstProgramFolder();
    void missingFileIsNotCreated();
    void parametersCompareWithoutCase();

    void functions_data();
    void functions();
    void refusedFormatsFailTheStatement_data();
    void refusedFormatsFailTheStatement();
    void sysdateFollowsTheClock();
    void sysdateArithmetic();
    void sessionView();
    void sequences();

    void rownumLimitsTheRightLevel_data();
    void rownumLimitsTheRightLevel();
    void rownumColumnNumbersInnerOrder();
    void deleteWithRownumRemovesAtMostN();
    void ownerPrefixRuns();

    void writeWithoutCommitIsInvisibleAndLostOnClose();
    void rollbackUndoes();
    void commitMakesVisible();
    void commitWithNothingPendingIsHarmless();
    void failedFirstWriteLeavesNoLock();
    void lockedDatabaseReportsAnError();

    void boundValuesArriveAsData_data();
    void boundValuesArriveAsData();
    void emptyBoundTextIsNull();
    void missingBindingIsAnError();
    void fieldsByNameAndPosition();
    void valueKinds();
    void cachedStatementSeesSchemaChanges();
    void syntaxErrorRaises();
    void onlyOneStatementRuns();
    void hostileStatementsFailCleanly_data();
    void hostileStatementsFailCleanly();
    void oddBoundValues_data();
    void oddBoundValues();
    void numbersOutsideTheWholeNumberRange();
    void statementLog();
    void closingTheConnectionClosesQueries();
    void lostDatabaseFileIsReported();

private:
    // A database with the items table for the tests that only read.
    std::unique_ptr<TestDatabase> m_items;
    // Shared by every test that only reads kItems; tests that change data or connection settings
    // use their own database so they cannot disturb it.
    std::unique_ptr<Connection> m_reader;
};

// Opened once here and kept for the whole run; the tests that use m_reader assume it is already
// open.
void TestEmbeddedEngine::initTestCase() {
    m_items = std::make_unique<TestDatabase>(kItems);
    m_reader = std::make_unique<Connection>(QStringLiteral("His_DB"));
    m_items->configure(*m_reader);
    m_reader->open();
}

// Only the user name is changed to lower case; opening must still succeed and the DUAL table must
// give its single DUMMY value 'X'.
void TestEmbeddedEngine::opensWithTheRightAccount() {
    TestDatabase tdb;
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    // Overrides the user name that configure set, which tests that parameter keys and user names
    // both compare without case.
    c.setParam(QStringLiteral("USER NAME"), tdb.user.toLower()); // user names ignore case
    c.open();
    QVERIFY(c.isOpen());
    QVERIFY(c.isEmbedded());
    QCOMPARE(scalar(c, "select DUMMY from dual").toString(), QStringLiteral("X"));
    c.close();
    QVERIFY(!c.isOpen());
}

// The password column uses two markers that the test swaps: "*" for the database's real password
// and "^" for the real password with its case flipped.
void TestEmbeddedEngine::refusesWrongAccounts_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); // "*" = the right one
    QTest::newRow("wrong password") << "KX_HOSPITAL"
                                    << "not-it";
    QTest::newRow("password of another case") << "KX_HOSPITAL"
                                              << "^";
    QTest::newRow("empty password") << "KX_HOSPITAL"
                                    << "";
    QTest::newRow("unknown user") << "SOMEONE"
                                  << "*";
    QTest::newRow("empty user") << ""
                                << "*";
}

void TestEmbeddedEngine::refusesWrongAccounts() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    TestDatabase tdb;
    // For "^" the whole password is flipped to the other case; if it is already all upper case
    // (toUpper gives the same text) it is lowered instead, so the result always differs from the
    // real one, e.g. "Secret1" becomes "SECRET1".
    if (password == QLatin1String("*"))
        password = tdb.password;
    else if (password == QLatin1String("^"))
        password = tdb.password.toUpper() == tdb.password ? tdb.password.toLower()
                                                          : tdb.password.toUpper();
    Connection c(QStringLiteral("Login"));
    tdb.configure(c);
    // The parameter keys are written in mixed case on purpose; they must reach the same settings
    // as configure's.
    c.setParam(QStringLiteral("user name"), user);
    c.setParam(QStringLiteral("PassWord"), password);
    // Every refused row, including an empty user and an empty password, must give exactly the same
    // message, so a caller cannot tell a wrong password from an unknown user.
    const QString error = errorOf([&] { c.open(); });
    QCOMPARE(error, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    QVERIFY(!c.isOpen());
    // The message must never carry the real password, even though the row may have sent it.
    QVERIFY(!error.contains(tdb.password));
}

// The server name "sqlite:" followed by a relative path is resolved against the folder passed as
// the Connection's second argument, not the working directory.
void TestEmbeddedEngine::relativePathAgainstProgramFolder() {
    TestDatabase tdb({}, QStringLiteral("data/his.db"));
    Connection c(QStringLiteral("His_DB"), tdb.dir.path());
    tdb.configure(c);
    c.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:data/his.db"));
    QCOMPARE(c.embeddedPath(), QDir(tdb.dir.path()).filePath("data/his.db"));
    c.open();
    QVERIFY(c.isOpen());
}

// Opening a file that does not exist fails with the ORA-12154 prefix and must leave no new empty
// database file behind.
void TestEmbeddedEngine::missingFileIsNotCreated() {
    QTemporaryDir dir;
    Connection c(QStringLiteral("His_DB"), dir.path());
    c.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:nothing.db"));
    const QString error = errorOf([&] { c.open(); });
    QVERIFY2(error.startsWith("ORA-12154"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.filePath("nothing.db")));
    QVERIFY(!c.isOpen());
}

// Parameter keys are one key regardless of case, so the second setParam replaces the first: the
// map keeps one entry and reads back "b" under any spelling; aliases also compare without case.
void TestEmbeddedEngine::parametersCompareWithoutCase() {
    Connection c(QStringLiteral("His_DB"));
    c.setParam(QStringLiteral("PASSWORD"), QStringLiteral("a"));
    c.setParam(QStringLiteral("PassWord"), QStringLiteral("b"));
    QCOMPARE(c.params().size(), 1);
    QCOMPARE(c.param(QStringLiteral("password")), QStringLiteral("b"));
    QVERIFY(c.hasAlias(QStringLiteral("HIS_DB")));
    QVERIFY(!c.hasAlias(QStringLiteral("Login")));
}

// The expected column doubles as a marker: an invalid QVariant means SQL NULL and the text
// "<error>" means the statement must fail.
void TestEmbeddedEngine::functions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected"); // invalid QVariant: SQL NULL

    const QVariant null;
    QTest::newRow("nvl of null") << "nvl(null, 'x')" << QVariant("x");
    // '' is NULL in this dialect, so nvl replaces it with the default 0, read back as a whole
    // number.
    QTest::newRow("nvl of empty text") << "nvl('', 0)" << QVariant(0LL);
    QTest::newRow("nvl with a numeric default reads a number") << "nvl('7', 0)" << QVariant(7LL);
    // Both sides become numbers because the defaults are numeric, so 10 < 3 is false and the
    // result is 'not lower'; compared as text, '10' < '3' would have been true.
    QTest::newRow("nvl compares numbers like the server")
        << "case when nvl(10, 0) < nvl('3', 0) then 'lower' else 'not lower' end"
        << QVariant("not lower");
    // The text is read as a number only when all of it is a plain number; '7a' and '007' come back
    // unchanged as text.
    QTest::newRow("nvl keeps other text") << "nvl('7a', 0)" << QVariant("7a");
    QTest::newRow("nvl keeps leading zeros") << "nvl('007', 0)" << QVariant("007");
    QTest::newRow("nvl with a text default keeps text") << "nvl('7', 'x')" << QVariant("7");
    QTest::newRow("nvl2") << "nvl2('a', 'set', 'unset')" << QVariant("set");
    QTest::newRow("nvl2 of null") << "nvl2(null, 'set', 'unset')" << QVariant("unset");
    QTest::newRow("decode first match")
        << "decode('8','8','已打印','9','已打印','6','可打印')" << QVariant("已打印");
    QTest::newRow("decode later match") << "decode('6','8','a','6','b')" << QVariant("b");
    QTest::newRow("decode no match no default") << "decode('7','8','a','6','b')" << null;
    QTest::newRow("decode default") << "decode('N','N','Y','X')" << QVariant("Y");
    QTest::newRow("decode default taken") << "decode('Q','N','Y','X')" << QVariant("X");
    QTest::newRow("decode null matches null") << "decode(null,null,'n','v')" << QVariant("n");
    QTest::newRow("decode null is not a value") << "decode(null,'a','v','d')" << QVariant("d");
    QTest::newRow("decode number against number") << "decode(0,0,'N','Y')" << QVariant("N");
    QTest::newRow("decode count") << "decode((select count(*) from dual where 1=0),0,'N','Y')"
                                  << QVariant("N");
    // Number 3 matches the text '3', so decode compares a number with numeric text by value.
    QTest::newRow("decode number and numeric text")
        << "decode(3,'3','yes','no')" << QVariant("yes");
    QTest::newRow("to_char YYYYMMDD")
        << "to_char('2024-03-05 07:08:09','YYYYMMDD')" << QVariant("20240305");
    QTest::newRow("to_char HH24:MI:SS")
        << "to_char('2024-03-05 17:08:09','HH24:MI:SS')" << QVariant("17:08:09");
    QTest::newRow("to_char YYYY.MM.DD")
        << "to_char('2024-03-05 17:08:09','YYYY.MM.DD')" << QVariant("2024.03.05");
    QTest::newRow("to_char full") << "to_char('2024-03-05 17:08:09','YYYY-MM-DD HH24:MI:SS')"
                                  << QVariant("2024-03-05 17:08:09");
    QTest::newRow("to_char 12 hour")
        << "to_char('2024-03-05 17:08:09','HH:MI PM')" << QVariant("05:08 PM");
    QTest::newRow("to_char quoted text")
        << "to_char('2024-03-05 00:00:00','YYYY\"年\"MM\"月\"')" << QVariant("2024年03月");
    QTest::newRow("to_char month name")
        << "to_char('2024-03-05 00:00:00','DD-MON-YY')" << QVariant("05-MAR-24");
    QTest::newRow("to_char of null") << "to_char(null,'YYYYMMDD')" << null;
    QTest::newRow("to_char integer") << "to_char(42)" << QVariant("42");
    // No zero before the decimal point, as the expected ".5" shows.
    QTest::newRow("to_char fraction") << "to_char(0.5)" << QVariant(".5");
    QTest::newRow("to_char number mask") << "to_char(3.14159,'FM990.00')" << QVariant("3.14");
    // Without FM the output keeps a leading position for the sign, so a 3-digit mask gives four
    // characters, here three spaces and 5.
    QTest::newRow("to_char number mask padded") << "to_char(5,'999')" << QVariant("   5");
    QTest::newRow("to_char leading zeros") << "to_char(7,'FM000')" << QVariant("007");
    // A value too wide for its mask comes back filled with '#' instead of being cut.
    QTest::newRow("to_char too narrow") << "to_char(12345,'99')" << QVariant("####");
    QTest::newRow("to_char text without mask") << "to_char('abc')" << QVariant("abc");
    QTest::newRow("to_date") << "to_date('20240305','YYYYMMDD')" << QVariant("2024-03-05 00:00:00");
    QTest::newRow("to_date with time")
        << "to_date('2024.03.05 17:08','YYYY.MM.DD HH24:MI')" << QVariant("2024-03-05 17:08:00");
    QTest::newRow("trunc date") << "trunc('2024-03-05 17:08:09')"
                                << QVariant("2024-03-05 00:00:00");
    // Types are compared in functions(), so trunc(3.7) must give the whole number 3 rather than
    // the double 3.0, while trunc with places gives a double.
    QTest::newRow("trunc number") << "trunc(3.7)" << QVariant(3LL);
    QTest::newRow("trunc number places") << "trunc(3.789, 2)" << QVariant(3.78);
    QTest::newRow("substr") << "substr('abcdef', 2, 3)" << QVariant("bcd");
    // A start of 0 counts as 1 and a negative start counts back from the end, so -2 on 'abcdef'
    // starts at 'e'.
    QTest::newRow("substr from 0 is from 1") << "substr('abcdef', 0, 2)" << QVariant("ab");
    QTest::newRow("substr negative start") << "substr('abcdef', -2)" << QVariant("ef");
    // Positions and lengths count characters, not bytes, so position 3 of the six-character text
    // starts its third character.
    QTest::newRow("substr chinese") << "substr('检验自助取单', 3, 2)" << QVariant("自助");
    QTest::newRow("substr past the end is null") << "substr('abc', 5)" << null;
    QTest::newRow("substr length 0 is null") << "substr('abc', 1, 0)" << null;
    QTest::newRow("instr") << "instr('1,12,120', '12')" << QVariant(3LL);
    QTest::newRow("instr missing") << "instr('1,2', '9')" << QVariant(0LL);
    QTest::newRow("instr second occurrence") << "instr('abcabc', 'b', 1, 2)" << QVariant(5LL);
    // A negative start searches backwards from the end, finding the last 'b' of 'abcabc' at
    // position 5.
    QTest::newRow("instr backwards") << "instr('abcabc', 'b', -1)" << QVariant(5LL);
    QTest::newRow("instr of null") << "instr(null, 'a')" << null;
    // Lengths and starts far past any string size are clamped instead of overflowing: a huge
    // length runs to the end, a huge start gives NULL and the largest int position finds nothing.
    QTest::newRow("substr with a huge length") << "substr('abc', 2, 1e20)" << QVariant("bc");
    QTest::newRow("substr from a huge start") << "substr('abc', 1e20)" << null;
    QTest::newRow("instr from the largest position")
        << "instr('abc', 'bc', 2147483647)" << QVariant(0LL);
    // The date overflow fails the whole statement, so nvl never sees a NULL to replace and the row
    // expects "<error>".
    QTest::newRow("date plus a huge day count is refused")
        << "nvl(to_char(trunc(sysdate) + 1e300, 'YYYYMMDD'), 'refused')" << QVariant("<error>");
    // 8.9e18 + 8.9e18 exceeds the largest 64-bit whole number (about 9.22e18), so the sum must
    // come back as the double 1.78e19 rather than wrap around.
    QTest::newRow("whole-number sum past the integer range")
        << "trunc(8900000000000000000) + 8900000000000000000" << QVariant(1.78e19);
    QTest::newRow("length chinese") << "length('检验')" << QVariant(2LL);
    QTest::newRow("length of empty is null") << "length('')" << null;
    QTest::newRow("trim") << "trim('  a b  ')" << QVariant("a b");
    QTest::newRow("trim to nothing is null") << "trim('   ')" << null;
    QTest::newRow("trim of nvl") << "trim(nvl(null, ' 12 '))" << QVariant("12");
    QTest::newRow("upper") << "upper('abc')" << QVariant("ABC");
    QTest::newRow("concat ignores null") << "'a' || null || 'b'" << QVariant("ab");
    QTest::newRow("concat of nulls is null") << "null || ''" << null;
    QTest::newRow("concat number") << "'n' || 12" << QVariant("n12");
    QTest::newRow("userenv of another kind") << "userenv('ISDBA')" << null;
    // Division of two whole numbers is not whole-number division: 7/2 gives 3.5.
    QTest::newRow("division is exact") << "7/2" << QVariant(3.5);
    QTest::newRow("text plus zero") << "'123'+0" << QVariant(123LL);
    QTest::newRow("empty text literal is null") << "''" << null;
}

void TestEmbeddedEngine::functions() {
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // The "<error>" marker is checked first because it is itself a valid QVariant and would
    // otherwise be compared as text.
    if (expected == QVariant("<error>")) {
        const QString error = errorOf(
            [&] { scalar(*m_reader, QStringLiteral("select %1 from dual").arg(expression)); });
        QVERIFY2(!error.isEmpty(), "no error");
        return;
    }
    const QVariant got = scalar(*m_reader, QStringLiteral("select %1 from dual").arg(expression));
    // An invalid expected value stands for SQL NULL, so only nullness is checked, with the value
    // printed when it fails.
    if (!expected.isValid()) {
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
        return;
    }
    // The type is compared before the value because QVariant's equality converts between types,
    // and 3 would otherwise equal 3.0 or "3".
    QCOMPARE(got.typeId(), expected.typeId());
    QCOMPARE(got, expected);
}

void TestEmbeddedEngine::refusedFormatsFailTheStatement_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("oracleError");
    QTest::newRow("date mask") << "to_char(sysdate, 'YYYYZZ')"
                               << "ORA-01821";
    QTest::newRow("number mask") << "to_char(5, '9X9')"
                                 << "ORA-01481";
    QTest::newRow("two decimal points") << "to_char(5, '9.9.9')"
                                        << "ORA-01481";
}

// A format a function refuses ends the statement with the function's own message, and the
// connection goes on serving statements.
void TestEmbeddedEngine::refusedFormatsFailTheStatement() {
    QFETCH(QString, expression);
    QFETCH(QString, oracleError);
    const QString error =
        errorOf([&] { scalar(*m_reader, QStringLiteral("select %1 from dual").arg(expression)); });
    QVERIFY2(error.contains(oracleError), qPrintable(error));
    // The follow-up select on the same shared connection shows that a refused format leaves the
    // connection usable.
    QCOMPARE(scalar(*m_reader, QStringLiteral("select to_char(7, 'FM000') from dual")),
             QVariant("007"));
}

void TestEmbeddedEngine::sysdateFollowsTheClock() {
    TestDatabase tdb;
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    // A leap day one second before midnight checks that the injected clock is used exactly and
    // that both date and time parts format correctly.
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58));
    c.setClock([at] { return at; });
    Query q(c);
    q.add("Select SYSDATE from Dual");
    q.open();
    // The same field is read as "SYSDATE" and "sysdate", so field names are looked up without
    // case.
    QCOMPARE(q.asDateTime("SYSDATE"), at);
    QCOMPARE(q.asText("sysdate"), QStringLiteral("2024-02-29 23:59:58"));
    QCOMPARE(scalar(c, "select to_char(sysdate,'YYYYMMDD') from dual").toString(),
             QStringLiteral("20240229"));
    QCOMPARE(scalar(c, "select to_char(sysdate,'HH24:MI:SS') from dual").toString(),
             QStringLiteral("23:59:58"));
    // Without a clock: the local time.
    c.setClock({});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    q.open();
    const QDateTime now = q.asDateTime("SYSDATE");
    QVERIFY(now >= before && now <= QDateTime::currentDateTime().addSecs(1));
}

void TestEmbeddedEngine::sysdateArithmetic() {
    TestDatabase tdb;
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    // Fixed at 2024-03-01 10:00, so sysdate-1 crosses into the leap day 2024-02-29.
    c.setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); });
    QCOMPARE(scalar(c, "select to_char(sysdate-1,'YYYYMMDD') from dual").toString(),
             QStringLiteral("20240229"));
    // The bound "7" is text but is used as a number of days: 2024-03-01 minus 7 gives 2024-02-23.
    QCOMPARE(
        scalar(c, "select to_char(sysdate - :d,'YYYYMMDD') from dual", {{"d", "7"}}).toString(),
        QStringLiteral("20240223"));
    // Fractions of a day are hours: 1/24 added to 10:00 gives 11:00.
    QCOMPARE(scalar(c, "select to_char(sysdate+1/24,'HH24:MI') from dual").toString(),
             QStringLiteral("11:00"));
    QCOMPARE(
        scalar(c, "select to_char(trunc(sysdate)-1,'YYYY-MM-DD HH24:MI:SS') from dual").toString(),
        QStringLiteral("2024-02-29 00:00:00"));
    // The difference of two dates is in days: from 2024-02-29 00:00 to 2024-03-01 10:00 is 1 +
    // 10/24.
    QCOMPARE(scalar(c, "select sysdate - to_date('20240229','YYYYMMDD') from dual").toDouble(),
             1.0 + 10.0 / 24);
    // The report window of the kiosk: rows dated within the last N days.
    QVERIFY(tdb.run({"CREATE TABLE R(D TEXT)",
                     "INSERT INTO R VALUES('20240220'),('20240225'),('20240301'),('20240302')"}));
    // With days = 5 the window is '20240225'..'20240301' compared as text, which holds two of the
    // four rows: '20240225' and '20240301'.
    QCOMPARE(scalar(c,
                    "select count(*) from R where D between to_char(sysdate-:days,'YYYYMMDD') "
                    "and to_char(sysdate,'YYYYMMDD')",
                    {{"days", "5"}})
                 .toLongLong(),
             2LL);
}

// The server-session query from startup must give one row on each connection, with filled
// identifiers that differ between the two connections.
void TestEmbeddedEngine::sessionView() {
    TestDatabase tdb;
    Connection a(QStringLiteral("His_DB")), b(QStringLiteral("Login"));
    tdb.configure(a);
    tdb.configure(b);
    const QString sql = startup_statements::kServerSession;
    Query qa(a), qb(b);
    qa.add(sql);
    qb.add(sql);
    qa.open();
    qb.open();
    QCOMPARE(qa.recordCount(), 1);
    QCOMPARE(qb.recordCount(), 1);
    QVERIFY(!qa.asText("SID").trimmed().isEmpty());
    QVERIFY(!qa.asText("serial#").trimmed().isEmpty());
    QVERIFY(!qa.asText("PROGRAM").trimmed().isEmpty());
    QVERIFY(qa.asText("AUDSID") != qb.asText("AUDSID"));
    QVERIFY(qa.asText("SID") != qb.asText("SID"));
}

// Sequence values are shared between connections: this connection draws 10 and 12, the other then
// draws 14.
void TestEmbeddedEngine::sequences() {
    TestDatabase tdb;
    Connection c(QStringLiteral("His_DB")), other(QStringLiteral("Login"));
    tdb.configure(c);
    tdb.configure(other);
    QVERIFY(tdb.run({"CREATE TABLE E(ID INTEGER, MSG TEXT)"}));
    Query q(c);
    // Created and committed before use, so the other connection can see the sequence.
    q.add("create sequence SQ_E start with 10 increment by 2");
    q.exec();
    q.clear();
    q.add("Commit");
    q.exec();
    q.clear();
    // The two add calls form one statement; the same prepared insert is then run twice with a new
    // bound message each time.
    q.add(" Insert into E(ID,MSG) ");
    q.add(" Values(SQ_E.NextVal,:msg)");
    q.bindValue("msg", "first");
    q.exec();
    q.bindValue("msg", "second");
    q.exec();
    // currval gives the last value this connection drew, 12, without drawing another.
    QCOMPARE(scalar(c, "select sq_e.currval from dual").toLongLong(), 12LL);
    q.clear();
    q.add("commit");
    q.exec();
    QCOMPARE(scalar(other, "select count(*) from E where ID in (10, 12)").toLongLong(), 2LL);
    QCOMPARE(scalar(other, "select SQ_E.NEXTVAL from dual").toLongLong(), 14LL);
    // An unknown sequence fails with the ORA-02289 prefix; reading currval on the other connection
    // fails with ORA-08002.
    const QString missing = errorOf([&] { scalar(c, "select SQ_NONE.NextVal from dual"); });
    QVERIFY2(missing.startsWith("ORA-02289"), qPrintable(missing));
    const QString notYet = errorOf([&] { scalar(other, "select SQ_OTHER.currval from dual"); });
    QVERIFY2(notYet.startsWith("ORA-08002"), qPrintable(notYet));
}

void TestEmbeddedEngine::rownumLimitsTheRightLevel_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // ROWNUM is applied before ORDER BY, to the rows as they come; the expected names follow the
    // insertion order of kItems.
    QTest::newRow("rownum=1 on the outer select")
        << "select NAME from T where GRP='b' and rownum=1 order by ID" << QStringList{"three"};
    QTest::newRow("rownum<=N") << "select NAME from T where rownum<=3 order by ID"
                               << QStringList{"one", "two", "three"};
    QTest::newRow("rownum<N") << "select NAME from T where rownum < 3 order by ID"
                              << QStringList{"one", "two"};
    // ROWNUM=2 can never hold because the first row offered is always number 1 and is dropped, so
    // no row ever reaches 2.
    QTest::newRow("rownum=2 finds nothing") << "select NAME from T where rownum=2" << QStringList{};
    // The ROWNUM limit applies inside the subquery only: its first row with ID>2 is ID 3 in group
    // b, so the outer select returns both group-b names.
    QTest::newRow("limit in the subquery, not the outer select")
        << "select NAME from T where GRP = (select GRP from T where ID>2 and ROWNUM=1 ) "
           "order by ID"
        << QStringList{"three", "four"};
    // The inline view keeps the first two rows, 'one' and 'two', and the outer ORDER BY then
    // reverses them.
    QTest::newRow("limit on an inline view")
        << "select NAME from (select * from T where rownum<=2 order by ID) order by ID desc"
        << QStringList{"two", "one"};
    // The limit cuts only the first select of the union to 'one'; the second select is not
    // limited.
    QTest::newRow("limit on one select of a union")
        << "select NAME from T where GRP='a' and rownum=1 union all select NAME from T where "
           "GRP='c'"
        << QStringList{"one", "five"};
    QTest::newRow("two levels, each its own limit")
        << "select NAME from T where ID in (select ID from T where rownum<=4) and rownum<=2 "
           "order by ID"
        << QStringList{"one", "two"};
    // A ROWNUM condition inside a text literal is plain text, so no row is cut.
    QTest::newRow("rownum in a literal is no condition")
        << "select NAME from T where NAME <> 'rownum=1' order by ID"
        << QStringList{"one", "two", "three", "four", "five"};
}

void TestEmbeddedEngine::rownumLimitsTheRightLevel() {
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    Query q(*m_reader);
    q.add(sql);
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got.append(q.asText("NAME"));
    QCOMPARE(got, names);
}

// ROWNUM numbers rows in the order the inner view delivers them: sorted by name they are five,
// four, one, three, two, numbered 1 to 5.
void TestEmbeddedEngine::rownumColumnNumbersInnerOrder() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select rownum RN, A.* from (select NAME, ID from T order by NAME) A");
    q.open();
    QCOMPARE(q.recordCount(), 5);
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got.append(q.asText("RN") + ":" + q.asText("NAME"));
    QCOMPARE(got, (QStringList{"1:five", "2:four", "3:one", "4:three", "5:two"}));
    // Without an alias the column is called ROWNUM, as on the server.
    q.close();
    q.clear();
    // The inline view gives group b by ID descending, so the first row is 'four' with ROWNUM 1.
    q.add(" select rownum,JG.* from (select NAME from T where GRP='b' order by ID desc) JG ");
    q.open();
    QCOMPARE(q.asText("ROWNUM"), QStringLiteral("1"));
    QCOMPARE(q.asText("NAME"), QStringLiteral("four"));
}

// Seven old rows and one recent; with the clock at 2024-03-02 the cutoff is '20240228', so only
// the seven old rows match.
void TestEmbeddedEngine::deleteWithRownumRemovesAtMostN() {
    TestDatabase tdb({"CREATE TABLE XT_XTLJ00(IP0000 TEXT, LJRQ00 TEXT)"});
    QStringList rows;
    for (int i = 0; i < 7; ++i)
        rows.append(QStringLiteral("INSERT INTO XT_XTLJ00 VALUES('10.0.0.%1','20240101')").arg(i));
    rows.append("INSERT INTO XT_XTLJ00 VALUES('recent','20240301')");
    QVERIFY(tdb.run(rows));
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    c.setClock([] { return QDateTime(QDate(2024, 3, 2), QTime(8, 0)); });
    Query q(c);
    // Each run removes at most five matching rows: the first leaves 2 old plus 'recent' (3), the
    // second removes the last two old rows.
    q.add(" delete XT_XTLJ00 where LJRQ00<=to_char(sysdate-3,'YYYYMMDD') and rownum<=5 ");
    q.exec();
    QCOMPARE(scalar(c, "select count(*) from XT_XTLJ00").toLongLong(), 3LL);
    q.exec();
    QCOMPARE(scalar(c, "select count(*) from XT_XTLJ00").toLongLong(), 1LL);
    QCOMPARE(scalar(c, "select IP0000 from XT_XTLJ00").toString(), QStringLiteral("recent"));
}

// A schema owner prefix before the table name is accepted in any case, on insert and on select,
// and reaches the same table.
void TestEmbeddedEngine::ownerPrefixRuns() {
    TestDatabase tdb({"CREATE TABLE XT_XTLJ00(IP0000 TEXT, PROGRAM TEXT)"});
    Connection c(QStringLiteral("Login"));
    tdb.configure(c);
    Query q(c);
    q.add(" Insert into kx_Hospital.XT_XTLJ00(IP0000,PROGRAM) ");
    // Text bound to three placeholders is joined with || inside an INSERT ... SELECT, including
    // characters outside ASCII.
    q.add(" Select :ip,:program||'+'||:caption from dual");
    q.bindValue("ip", "10.1.1.1");
    q.bindValue("program", "lis-station");
    q.bindValue("caption", "检验自助取单");
    q.exec();
    QCOMPARE(
        scalar(c, "select PROGRAM from KX_HOSPITAL.XT_XTLJ00 where IP0000='10.1.1.1'").toString(),
        QStringLiteral("lis-station+检验自助取单"));
}

// An uncommitted write opens a transaction that only its own connection sees; closing the
// connection discards it.
void TestEmbeddedEngine::writeWithoutCommitIsInvisibleAndLostOnClose() {
    TestDatabase tdb(kItems);
    Connection writer(QStringLiteral("His_DB")), reader(QStringLiteral("Login"));
    tdb.configure(writer);
    tdb.configure(reader);
    Query q(writer);
    q.add("update T set NAME='changed' where ID=1");
    q.exec();
    QVERIFY(writer.inTransaction());
    // The writer sees its own change, the other connection does not.
    QCOMPARE(scalar(writer, "select NAME from T where ID=1").toString(), QStringLiteral("changed"));
    QCOMPARE(scalar(reader, "select NAME from T where ID=1").toString(), QStringLiteral("one"));
    writer.close();
    QCOMPARE(scalar(reader, "select NAME from T where ID=1").toString(), QStringLiteral("one"));
    // Reopening starts with no transaction, and the old value shows the update was thrown away
    // rather than kept.
    writer.open();
    QVERIFY(!writer.inTransaction());
    QCOMPARE(scalar(writer, "select NAME from T where ID=1").toString(), QStringLiteral("one"));
}

// ROLLBACK is recognised with mixed case and surrounding spaces, and ends the transaction.
void TestEmbeddedEngine::rollbackUndoes() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("delete T where GRP='a'");
    q.exec();
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 3LL);
    q.clear();
    q.add(" RollBack ");
    q.exec();
    QVERIFY(!c.inTransaction());
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 5LL);
}

// Each spelling of COMMIT is tried in turn; the row's name is the spelling itself, so each pass
// finds exactly its own committed row from the other connection.
void TestEmbeddedEngine::commitMakesVisible() {
    TestDatabase tdb(kItems);
    Connection writer(QStringLiteral("His_DB")), reader(QStringLiteral("Login"));
    tdb.configure(writer);
    tdb.configure(reader);
    for (const QString& commit :
         {QStringLiteral("Commit"), QStringLiteral("COMMIT"), QStringLiteral("  commit  ")}) {
        Query q(writer);
        q.add("insert into T(ID,GRP,NAME) values(:id,'z',:commit)");
        q.bindValue("id", 100);
        q.bindValue("commit", commit);
        q.exec();
        q.clear();
        q.add(commit);
        q.exec();
        QVERIFY(!writer.inTransaction());
        QCOMPARE(
            scalar(reader, "select count(*) from T where NAME=:n", {{"n", commit}}).toLongLong(),
            1LL);
    }
}

// COMMIT twice and then ROLLBACK with nothing pending must neither fail nor change data nor leave
// a transaction open.
void TestEmbeddedEngine::commitWithNothingPendingIsHarmless() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("Commit");
    q.exec();
    q.exec();
    q.clear();
    q.add("RollBack");
    q.exec();
    QVERIFY(!c.inTransaction());
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 5LL);
}

// The insert breaks the primary key; the failure must not leave connection a holding a
// transaction, or b's write below would wait for the busy timeout and fail.
void TestEmbeddedEngine::failedFirstWriteLeavesNoLock() {
    TestDatabase tdb({"CREATE TABLE U(K TEXT PRIMARY KEY)", "INSERT INTO U VALUES('a')"});
    Connection a(QStringLiteral("His_DB")), b(QStringLiteral("Login"));
    tdb.configure(a);
    tdb.configure(b);
    // Short busy timeouts make any leftover lock show up as a quick failure instead of a long
    // wait.
    a.setBusyTimeout(100);
    b.setBusyTimeout(100);
    Query q(a);
    q.add("insert into U values('a')");
    QVERIFY(!errorOf([&] { q.exec(); }).isEmpty());
    QVERIFY(!a.inTransaction());
    Query w(b);
    w.add("insert into U values('b')");
    w.exec(); // not blocked by a
    w.clear();
    w.add("commit");
    w.exec();
    QCOMPARE(scalar(a, "select count(*) from U").toLongLong(), 2LL);
}

// a keeps an uncommitted write open while b tries to read and write.
void TestEmbeddedEngine::lockedDatabaseReportsAnError() {
    TestDatabase tdb(kItems);
    Connection a(QStringLiteral("His_DB")), b(QStringLiteral("Login"));
    tdb.configure(a);
    tdb.configure(b);
    b.setBusyTimeout(50);
    Query qa(a), qb(b);
    qa.add("update T set NAME='a' where ID=1");
    qa.exec();
    // b can still read the committed data while a writes...
    QCOMPARE(scalar(b, "select NAME from T where ID=1").toString(), QStringLiteral("one"));
    // ...but its own write fails with the database's message, and nothing is left open.
    qb.add("update T set NAME='b' where ID=2");
    // b's write waits up to its 50 ms busy timeout and then fails with a message containing
    // "locked".
    const QString error = errorOf([&] { qb.exec(); });
    QVERIFY2(error.contains("locked"), qPrintable(error));
    QVERIFY(!b.inTransaction());
    qa.clear();
    qa.add("Commit");
    qa.exec();
    // Running the same query again after a commits succeeds and leaves b in its own uncommitted
    // transaction.
    qb.exec(); // free again
    QVERIFY(b.inTransaction());
}

// Each value looks like SQL or a placeholder; bound, it must be stored exactly as given.
void TestEmbeddedEngine::boundValuesArriveAsData_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("quote and or") << "x' or '1'='1";
    QTest::newRow("semicolon and statement") << "1'; delete from T; --";
    QTest::newRow("comment") << "abc -- def";
    QTest::newRow("block comment") << "/* x */";
    QTest::newRow("double quotes") << "\"serial#\"";
    QTest::newRow("chinese") << "张三·检验";
    QTest::newRow("colon parameter look-alike") << ":id";
}

void TestEmbeddedEngine::boundValuesArriveAsData() {
    QFETCH(QString, value);
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("insert into T(ID,GRP,NAME) values(9,'q',:Name)");
    // Bound as ":NAME" while the statement says ":Name", so the leading colon and the case of the
    // name do not matter.
    q.bindValue(":NAME", value);
    q.exec();
    QCOMPARE(scalar(c, "select NAME from T where ID=9").toString(), value);
    QCOMPARE(scalar(c, "select count(*) from T where NAME=:n", {{"n", value}}).toLongLong(), 1LL);
    // Six rows means the insert added one and none of the value's text ran as a statement.
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 6LL);
}

void TestEmbeddedEngine::emptyBoundTextIsNull() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("update T set GRP=:g where ID=1");
    // Empty bound text is stored as NULL, so it is found by IS NULL and an equality test with ''
    // matches no row.
    q.bindValue("g", QString(""));
    q.exec();
    QCOMPARE(scalar(c, "select count(*) from T where GRP is null").toLongLong(), 1LL);
    QCOMPARE(scalar(c, "select count(*) from T where GRP=:g", {{"g", ""}}).toLongLong(), 0LL);
}

void TestEmbeddedEngine::missingBindingIsAnError() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select NAME from T where ID=:id and GRP=:grp");
    q.bindValue("id", 1);
    // The error names the unbound parameter in upper case, and the query stays closed until every
    // parameter is bound.
    const QString error = errorOf([&] { q.open(); });
    QVERIFY2(error.startsWith("ORA-01008") && error.contains("GRP"), qPrintable(error));
    QVERIFY(!q.isOpen());
    q.bindValue("GRP", "a");
    q.open();
    QCOMPARE(q.asText("name"), QStringLiteral("one"));
}

// Fields are found by name without case or by position; a NULL reads as empty text and 0, and text
// in YYYYMMDD form reads as a date.
void TestEmbeddedEngine::fieldsByNameAndPosition() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select ID, NAME, null EMPTY0, '20240305' D from T where ID<=2 order by ID");
    q.open();
    QVERIFY(q.isOpen());
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldCount(), 4);
    QCOMPARE(q.fieldIndex("name"), 1);
    QCOMPARE(q.asInteger("id"), 1);
    QCOMPARE(q.field(1).asText(), QStringLiteral("one"));
    QVERIFY(q.isNull("empty0"));
    QCOMPARE(q.asText("EMPTY0"), QString());
    QCOMPARE(q.asInteger("EMPTY0"), 0);
    QCOMPARE(q.asDateTime("D"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    q.next();
    QCOMPARE(q.asText("NAME"), QStringLiteral("two"));
    q.next();
    QVERIFY(q.eof());
    // At end of file an unknown field name still fails, while a known field reads as null, so
    // asInteger gives 0 without error.
    QVERIFY(!errorOf([&] { q.asText("NOPE"); }).isEmpty());
    QVERIFY(errorOf([&] { q.asInteger("NAME"); }).isEmpty()); // past the end: null, 0
    q.first();
    // Back on the first row the same call fails because 'one' is not a number.
    QVERIFY(!errorOf([&] { q.asInteger("NAME"); }).isEmpty());
    // An empty result still has its fields; they read as empty.
    q.close();
    q.clear();
    q.add("select NAME, ID from T where 1=0");
    q.open();
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    QCOMPARE(q.asText("NAME"), QString());
}

void TestEmbeddedEngine::valueKinds() {
    Query q(*m_reader);
    // One column of each kind: double, blob, text, NULL, whole number and empty text.
    q.add("select 1.5 R, x'00ff41' B, '检验' T, null N, 7 I, '' E from dual");
    q.open();
    QCOMPARE(q.value("R"), QVariant(1.5));
    QCOMPARE(q.value("B"), QVariant(QByteArray("\x00\xff\x41", 3)));
    QCOMPARE(q.value("T"), QVariant(QStringLiteral("检验")));
    QVERIFY(q.value("N").isNull());
    QCOMPARE(q.value("I"), QVariant(7LL));
    QVERIFY(q.value("E").isNull()); // '' is null, as on the server
    QCOMPARE(q.asText("R"), QStringLiteral("1.5"));
    QCOMPARE(q.field(4).asInteger(), 7);
}

// The schema is changed behind the query's back; reopening the same query must see the added
// column rather than keep the old field list.
void TestEmbeddedEngine::cachedStatementSeesSchemaChanges() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select * from T where ID=1");
    q.open();
    QCOMPARE(q.fieldCount(), 3);
    QVERIFY(tdb.run({"ALTER TABLE T ADD COLUMN EXTRA TEXT DEFAULT 'new'"}));
    q.open();
    QCOMPARE(q.fieldCount(), 4);
    QCOMPARE(q.asText("EXTRA"), QStringLiteral("new"));
    QCOMPARE(q.asText("NAME"), QStringLiteral("one"));
}

void TestEmbeddedEngine::syntaxErrorRaises() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("selec NAME form T");
    const QString error = errorOf([&] { q.open(); });
    QVERIFY2(error.contains("syntax error"), qPrintable(error));
    q.clear();
    q.add("select * from NO_SUCH_TABLE");
    QVERIFY(errorOf([&] { q.open(); }).contains("NO_SUCH_TABLE"));
}

// Text after the first statement is not run: the whole call fails and the DELETE never happens, so
// all five rows remain.
void TestEmbeddedEngine::onlyOneStatementRuns() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select NAME from T where ID=1; delete from T");
    QVERIFY(!errorOf([&] { q.open(); }).isEmpty());
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 5LL);
}

void TestEmbeddedEngine::hostileStatementsFailCleanly_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");
    // The NUL rows build their text with QChar(0) because a string literal would end at the NUL.
    QString nul = QStringLiteral("delete from T");
    nul += QChar(0);
    nul += QStringLiteral(" where ID=1");
    QTest::newRow("NUL inside the statement") << nul << false;
    QString nulInLiteral = QStringLiteral("select count(*) from T where NAME='a");
    nulInLiteral += QChar(0);
    nulInLiteral += QStringLiteral("'");
    QTest::newRow("NUL inside a literal") << nulInLiteral << false;
    QTest::newRow("second statement after a comment")
        << "select NAME from T where ID=1; -- note\ndelete from T" << false;
    QTest::newRow("unterminated literal") << "select NAME from T where NAME='one" << false;
    QTest::newRow("unterminated literal with rownum")
        << "select NAME from T where rownum=1 and NAME='one" << false;
    QTest::newRow("unterminated quoted name") << "select \"NAME from T" << false;
    // An unclosed block comment is the one malformed case that runs, taking the rest of the text
    // as comment.
    QTest::newRow("unterminated comment") << "select NAME from T /* where" << true;
    QTest::newRow("open bracket") << "select (NAME from T where rownum<=2" << false;
    QTest::newRow("close bracket") << "select NAME) from T where rownum<=2" << false;
    QTest::newRow("close bracket first") << ")) select NAME from T where rownum=1 ((" << false;
    QTest::newRow("only symbols") << "|| / + ( ) ,'" << false;
    // About 100,000 literals in one NOT IN list, with a ROWNUM limit appended, checks that a very
    // large statement runs.
    QString huge = QStringLiteral("select count(*) from T where NAME not in ('x0'");
    for (int i = 1; i < 100000; ++i)
        huge += QStringLiteral(",'x%1'").arg(i);
    huge += QStringLiteral(") and rownum<=10");
    QTest::newRow("a statement of a megabyte") << huge << true;
}

// A hostile statement raises an error (or runs) and leaves the data as it was.
void TestEmbeddedEngine::hostileStatementsFailCleanly() {
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add(sql);
    const QString error = errorOf([&] { q.open(); });
    if (runs)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY(!error.isEmpty());
    // Whether or not the statement ran, the data must be unchanged and no transaction may be left
    // open.
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 5LL);
    QVERIFY(!c.inTransaction());
}

void TestEmbeddedEngine::oddBoundValues_data() {
    QTest::addColumn<QVariant>("value");
    // An invalid date or date-time binds as NULL; the largest unsigned value must come back as its
    // exact digits rather than a wrapped negative number.
    QTest::addColumn<QString>("expected"); // "<null>" or "<error>" or the text read back
    QTest::newRow("invalid date and time") << QVariant(QDateTime()) << "<null>";
    QTest::newRow("invalid date") << QVariant(QDate()) << "<null>";
    QTest::newRow("largest unsigned")
        << QVariant(std::numeric_limits<quint64>::max()) << "18446744073709551615";
    QTest::newRow("list of texts") << QVariant(QStringList{"a", "b"}) << "<error>";
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << "<error>";
    QTest::newRow("char") << QVariant(QChar(u'x')) << "x";
}

// A value of a kind that has no SQL form is refused, never stored as null or garbage.
void TestEmbeddedEngine::oddBoundValues() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QVariant got;
    const QString error = errorOf([&] {
        // The assignment sits inside the lambda so that got stays invalid when the call throws.
        got = scalar(*m_reader, "select :v from dual", {{"v", value}});
    });
    if (expected == QLatin1String("<error>")) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (expected == QLatin1String("<null>"))
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
    else
        QCOMPARE(Field("V", got).asText(), expected);
}

// Numbers too large for a whole number are refused by asInteger, not converted at random.
void TestEmbeddedEngine::numbersOutsideTheWholeNumberRange() {
    Query q(*m_reader);
    q.add("select 1e300 R, '1e300' T, 9.5 S from dual");
    q.open();
    // Both the number 1e300 and the text '1e300' must fail as whole numbers; 9.5 is in range and
    // reads as 9.
    QVERIFY(!errorOf([&] { q.asInteger("R"); }).isEmpty());
    QVERIFY(!errorOf([&] { q.asInteger("T"); }).isEmpty());
    QCOMPARE(q.asInteger("S"), 9);
}

void TestEmbeddedEngine::statementLog() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("Login"));
    tdb.configure(c);
    // Cleared again after configure so only the query below is in the log.
    StatementLog::instance().clear();
    Query q(c);
    q.add("select NAME from T");
    // The log joins the two added parts with a newline and records that the statement returns
    // rows.
    q.add("where ID=:id and rownum=1");
    q.bindValue("id", 3);
    // A secret binding is logged under its own position with the value replaced by "***".
    q.bindSecret("pw", "hidden-value");
    q.open();
    const QList<StatementLog::Entry> entries = StatementLog::instance().entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].alias, QStringLiteral("Login"));
    QCOMPARE(entries[0].sql, QStringLiteral("select NAME from T\nwhere ID=:id and rownum=1"));
    QVERIFY(entries[0].withResult);
    QCOMPARE(entries[0].values.size(), 2);
    // Bound names are logged in upper case, in binding order: ID first, then the secret.
    QCOMPARE(entries[0].values[0].first, QStringLiteral("ID"));
    QCOMPARE(entries[0].values[0].second.toInt(), 3);
    QCOMPARE(entries[0].values[1].second.toString(), QStringLiteral("***"));
    // Connection parameters are never logged.
    for (const StatementLog::Entry& e : StatementLog::instance().entries()) {
        QVERIFY(!e.sql.contains(tdb.password));
        for (const auto& v : e.values)
            QVERIFY(v.second.toString() != tdb.password);
    }
    // The capacity bounds the log, keeping the newest.
    StatementLog::instance().setCapacity(3);
    for (int i = 0; i < 5; ++i) {
        q.close();
        q.clear();
        q.add(QStringLiteral("select %1 from dual").arg(i));
        q.open();
    }
    QCOMPARE(StatementLog::instance().statements(),
             (QStringList{"select 2 from dual", "select 3 from dual", "select 4 from dual"}));
    // The capacity is raised again so the later part of this test and later tests are not cut
    // short.
    StatementLog::instance().setCapacity(20000);

    // Switched off (as in the program), nothing more is recorded.
    StatementLog::instance().setRecording(false);
    q.close();
    q.clear();
    q.add(QStringLiteral("select 'card 12345' from dual"));
    q.open();
    QVERIFY(!StatementLog::instance().statements().join(QLatin1Char(' ')).contains("12345"));
    StatementLog::instance().setRecording(true);
}

// Closing the connection closes its open queries; opening the query again reopens the connection
// with its stored parameters.
void TestEmbeddedEngine::closingTheConnectionClosesQueries() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    Query q(c);
    q.add("select * from T");
    q.open();
    QVERIFY(q.isOpen());
    c.close();
    QVERIFY(!q.isOpen());
    // A query on a closed connection opens it with the parameters it holds.
    q.open();
    QVERIFY(c.isOpen());
    QCOMPARE(q.recordCount(), 5);
}

// The database file is moved away under an open connection, then moved back.
void TestEmbeddedEngine::lostDatabaseFileIsReported() {
    TestDatabase tdb(kItems);
    Connection c(QStringLiteral("His_DB"));
    tdb.configure(c);
    c.open();
    const QString moved = tdb.path + ".away";
    QVERIFY(QFile::rename(tdb.path, moved));
    // Forces the engine to check for its file before the next statement, so the lost file is
    // reported at once with the ORA-03113 prefix.
    SqliteEngine::checkFilesAtNextStatement(); // rather than waiting for the next look
    const QString error = errorOf([&] { scalar(c, "select * from dual"); });
    QVERIFY2(error.startsWith("ORA-03113"), qPrintable(error));
    c.close();
    // While the file is gone, reopening fails; once it is back, the same connection opens and sees
    // all five rows.
    QVERIFY(!errorOf([&] { c.open(); }).isEmpty());
    QVERIFY(QFile::rename(moved, tdb.path));
    c.open();
    QCOMPARE(scalar(c, "select count(*) from T").toLongLong(), 5LL);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestEmbeddedEngine)
#include "tst_embedded_engine.moc"
