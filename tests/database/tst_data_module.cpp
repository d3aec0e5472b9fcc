/*
 * Exercises the TfrmDB data module against throwaway SQLite files: its declared connections,
 * queries and timer, the QueryValue, ExecSql and ExecSqlOn helpers, and the Timer1 keep-alive that
 * probes and reconnects the main connection. Most tests build a TestDatabase from kParams, a
 * TestStation that records dialog boxes, and a TfrmDB over the database's folder, then point DBHis
 * at the file with configure. The shared StatementLog is cleared and set recording before each
 * test, so each test sees only its own statements. Keep-alive tests mostly call Timer1Timer
 * directly, after SqliteEngine::checkFilesAtNextStatement, so a moved or swapped file is noticed
 * on the very next statement.
 */
#include "core/station_error.h"
#include "core/station_health.h"
#include "database/sql_helpers.h"
#include "database/sqlite_engine.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "support/obey_file_permissions.h"
#include "support/test_database.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QtTest>

namespace {

// Three parameter rows, so count(*) over them is 3, which later tests use to see whether the
// connection still reads the table. The ZERO row holds a real '0' for the case where a value
// cannot be told from no row, and the comma list is what the INSTR case searches.
const QStringList kParams = {
    "CREATE TABLE XT_XTCS00(NAME00 TEXT, VALUE0 TEXT)",
    "INSERT INTO XT_XTCS00 VALUES('JY_BGDZDDYCS','3'),('JY_SGZZQDYGBH','1,12,120'),"
    "('ZERO','0')",
};

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function; without the clear, statements of earlier tests
    // would be counted by the log checks.
    void init() {
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }

    void objectsAsDeclared();
    void queryValue_data();
    void queryValue();
    void queryValueStaysOpen();
    void queryValueOnAnUnreachableDatabase();
    void execSqlRaisesAndBinds();
    void execSqlOnUsesTheGivenQuery();
    void keepAliveProbe();
    void keepAliveBeforeConnecting();
    void keepAliveReconnects();
    void keepAliveReportsAndRecovers();
    void keepAliveNeverNestsBoxes();
    void keepAliveReopensAReadOnlyConnection();
};

// No database is configured here, so only what the constructor sets up is checked. Alias lookup
// ignores letter case and gives nullptr for an unknown alias; qryGeneral and QryCmd run on DBHis,
// Query1 on Database1; only DBHis keeps its connection; nothing is open yet, while Timer1 already
// runs every 10000 ms.
void TestDataModule::objectsAsDeclared() {
    TestStation station;
    TfrmDB db(station, QDir::tempPath());
    QCOMPARE(db.DBHis.alias(), QStringLiteral("His_DB"));
    QCOMPARE(db.Database1.alias(), QStringLiteral("Login"));
    QCOMPARE(db.connectionByAlias("HIS_DB"), &db.DBHis);
    QCOMPARE(db.connectionByAlias("his_db"), &db.DBHis);
    QCOMPARE(db.connectionByAlias("LOGIN"), &db.Database1);
    QCOMPARE(db.connectionByAlias("other"), nullptr);
    QCOMPARE(&db.qryGeneral.connection(), &db.DBHis);
    QCOMPARE(&db.QryCmd.connection(), &db.DBHis);
    QCOMPARE(&db.Query1.connection(), &db.Database1);
    QCOMPARE(db.QryCmd.sql(), kCommandQueryDeclared);
    // Asked for in lower case, the user name parameter is still found.
    QCOMPARE(db.DBHis.param("user name"), QStringLiteral("kx_hospital"));
    QCOMPARE(db.DBHis.param("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT"));
    QCOMPARE(db.Database1.param("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT"));
    QVERIFY(db.DBHis.keepConnection());
    QVERIFY(!db.Database1.keepConnection());
    QVERIFY(!db.DBHis.isOpen());
    QVERIFY(!db.Database1.isOpen());
    QVERIFY(db.Timer1.isActive());
    QCOMPARE(db.Timer1.interval(), 10000);
    // Replacing a parameter in another letter case keeps one entry.
    const int count = int(db.DBHis.params().size());
    db.DBHis.setParam("PassWord", "x");
    QCOMPARE(int(db.DBHis.params().size()), count);
}

// The rows fix QueryValue's result as text: the first column of the first row, '0' when there is
// no row, and '-1' for any failure, whether syntax, a missing table or a parameter left unbound. A
// stored '0' therefore reads the same as no row.
void TestDataModule::queryValue_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a value") << "select VALUE0 from XT_XTCS00 where NAME00='JY_BGDZDDYCS'"
                             << QVariantMap{} << "3";
    QTest::newRow("a bound value") << "select VALUE0 from XT_XTCS00 where NAME00=:n"
                                   << QVariantMap{{"n", "JY_BGDZDDYCS"}} << "3";
    QTest::newRow("no row") << "select VALUE0 from XT_XTCS00 where NAME00='NONE'" << QVariantMap{}
                            << "0";
    QTest::newRow("a count matching nothing")
        << "select count(*) from XT_XTCS00 where NAME00='NONE'" << QVariantMap{} << "0";
    QTest::newRow("a real 0 looks like no row")
        << "select VALUE0 from XT_XTCS00 where NAME00='ZERO'" << QVariantMap{} << "0";
    QTest::newRow("syntax error") << "selec VALUE0 XT_XTCS00" << QVariantMap{} << "-1";
    QTest::newRow("missing table") << "select 1 from NO_TABLE" << QVariantMap{} << "-1";
    QTest::newRow("unbound parameter")
        << "select VALUE0 from XT_XTCS00 where NAME00=:n" << QVariantMap{} << "-1";
    // INSTR('1,12,120', '12') is 3, which is greater than 0, so the one JY_SGZZQDYGBH row matches
    // and the count is 1.
    QTest::newRow("count with a bound value in INSTR")
        << "SELECT COUNT(1) FROM XT_XTCS00 WHERE NAME00 = 'JY_SGZZQDYGBH' AND "
           "INSTR(VALUE0, :staff) > 0"
        << QVariantMap{{"staff", "12"}} << "1";
    // Bound, the text with quotes is compared as a plain value: no NAME00 equals it, so the count
    // is 0, not the 3 it would be if it were spliced into the statement.
    QTest::newRow("value with a quote, bound") << "select count(*) from XT_XTCS00 where NAME00=:n"
                                               << QVariantMap{{"n", "x' or '1'='1"}} << "0";
}

void TestDataModule::queryValue() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, values);
    QFETCH(QString, expected);
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    // The overload with values is used only when the row has any, so the plain form is covered as
    // well.
    QCOMPARE(values.isEmpty() ? QueryValue(db, sql) : QueryValue(db, sql, values), expected);
    QVERIFY(station.recordedDialogs()->boxes.isEmpty()); // never shows anything
}

// QueryValue leaves qryGeneral open on its result, so other columns of the row can still be read;
// it returns the first column, here NAME00. A failing statement leaves the query closed.
void TestDataModule::queryValueStaysOpen() {
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    QCOMPARE(QueryValue(db, "select NAME00, VALUE0 from XT_XTCS00 where NAME00 = :n",
                        {{"n", "JY_SGZZQDYGBH"}}),
             QStringLiteral("JY_SGZZQDYGBH"));
    QVERIFY(db.qryGeneral.isOpen());
    QCOMPARE(db.qryGeneral.asText("VALUE0"), QStringLiteral("1,12,120"));
    QCOMPARE(QueryValue(db, "bad sql"), QStringLiteral("-1"));
    QVERIFY(!db.qryGeneral.isOpen());
}

// The file named does not exist in the folder, so the open fails: QueryValue reports '-1' and, as
// in the other QueryValue cases, shows no box.
void TestDataModule::queryValueOnAnUnreachableDatabase() {
    QTemporaryDir dir;
    TestStation station;
    TfrmDB db(station, dir.path());
    db.DBHis.setParam("SERVER NAME", "sqlite:missing.db");
    QCOMPARE(QueryValue(db, "select * from dual"), QStringLiteral("-1"));
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
}

// An update that matches no row is not an error. The insert binds under ':V', with a colon and
// another letter case than the ':v' it names, and the value still arrives, as the later read
// shows; text with a semicolon is stored unchanged. ExecSql leaves qryGeneral closed, and a
// failing statement raises an error whose text names the table.
void TestDataModule::execSqlRaisesAndBinds() {
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    ExecSql(db, "update XT_XTCS00 set VALUE0=:v where NAME00='IC_BBH'", {{"v", "1"}});
    ExecSql(db, "insert into XT_XTCS00(NAME00,VALUE0) values('IC_BBH',:v)", {{":V", "7; drop"}});
    QVERIFY(!db.qryGeneral.isOpen());
    ExecSql(db, "Commit");
    QCOMPARE(QueryValue(db, "select VALUE0 from XT_XTCS00 where NAME00='IC_BBH'"),
             QStringLiteral("7; drop"));
    const QString error = errorOf([&] { ExecSql(db, "insert into NO_TABLE values(1)"); });
    QVERIFY2(error.contains("NO_TABLE"), qPrintable(error));
    // The statements went to the log with their values, as written.
    const QList<StatementLog::Entry> inserts =
        StatementLog::instance().matching("insert into XT_XTCS00");
    // Exactly one: the update's text does not begin with the insert's.
    QCOMPARE(inserts.size(), 1);
    QCOMPARE(inserts[0].alias, QStringLiteral("His_DB"));
    QCOMPARE(inserts[0].values.value(0).second.toString(), QStringLiteral("7; drop"));
}

// Both connections point at the same file. ExecSqlOn runs on the given query's connection,
// Database1, and opens a transaction there alone; DBHis, a separate connection, still counts 3
// rows, and RollBack through the same query ends the transaction.
void TestDataModule::execSqlOnUsesTheGivenQuery() {
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    tdb.configure(db.Database1);
    ExecSqlOn(db.Query1, "delete XT_XTCS00 where NAME00=:n", {{"n", "ZERO"}});
    QVERIFY(db.Database1.inTransaction());
    QVERIFY(!db.DBHis.inTransaction());
    // Not committed: the main connection still sees the row.
    QCOMPARE(QueryValue(db, "select count(*) from XT_XTCS00"), QStringLiteral("3"));
    ExecSqlOn(db.Query1, "RollBack");
    QVERIFY(!db.Database1.inTransaction());
    QCOMPARE(StatementLog::instance().matching("delete XT_XTCS00").value(0).alias,
             QStringLiteral("Login"));
}

// The keep-alive is left to the real timer: with a 5 ms interval, QTRY_VERIFY keeps processing
// events until the first statement is logged, and that statement must be the probe, run on His_DB,
// with qryGeneral left open and no box shown.
void TestDataModule::keepAliveProbe() {
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    db.DBHis.open();
    // The timer itself runs the probe (made faster here than its 10 s).
    db.Timer1.setInterval(5);
    QTRY_VERIFY(StatementLog::instance().size() >= 1);
    db.Timer1.stop();
    QCOMPARE(StatementLog::instance().statements().value(0), kKeepAliveProbe);
    QCOMPARE(StatementLog::instance().entries().value(0).alias, QStringLiteral("His_DB"));
    QVERIFY(db.qryGeneral.isOpen());
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
}

// TfrmDB keeps the parameters it was built with, so nothing can be reached. Each direct call to
// Timer1Timer emits reconnectFailed once with a non-empty text, DBHis stays closed and the timer
// keeps running for later tries.
void TestDataModule::keepAliveBeforeConnecting() {
    // Design-time parameters: the probe and the reconnect fail, each tick reports once.
    TestStation station;
    TfrmDB db(station, QDir::tempPath());
    QStringList reported;
    QObject::connect(&db, &TfrmDB::reconnectFailed,
                     [&reported](const QString& text) { reported.append(text); });
    db.Timer1Timer();
    db.Timer1Timer();
    QCOMPARE(reported.size(), 2);
    QVERIFY(!reported[0].isEmpty());
    // The data module itself shows nothing: the start-up turns the report into an error box.
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(!db.DBHis.isOpen());
    QVERIFY(db.Timer1.isActive());
}

void TestDataModule::keepAliveReconnects() {
    // The server went away and came back between two ticks: the probe fails, the reconnect
    // works, nothing is reported, and the queries go on.
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    tdb.configure(db.DBHis);
    db.DBHis.setParam("SERVER NAME", "sqlite:his.db"); // relative to the program folder
    db.DBHis.open();
    // Copying the file, removing it and renaming the copy back leaves the same content under the
    // same name but as a different file, as if the server had restarted.
    QVERIFY(QFile::copy(tdb.path, tdb.path + ".copy"));
    QVERIFY(QFile::remove(tdb.path));
    QVERIFY(QFile::rename(tdb.path + ".copy", tdb.path));
    SqliteEngine::checkFilesAtNextStatement(); // rather than waiting for the next look
    db.Timer1Timer();
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(db.DBHis.isOpen());
    QCOMPARE(QueryValue(db, "select count(*) from XT_XTCS00"), QStringLiteral("3"));
}

// Here reconnectFailed only records its text, so no box is involved; the next test wires it to an
// error box.
void TestDataModule::keepAliveReportsAndRecovers() {
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    QStringList reported;
    QObject::connect(&db, &TfrmDB::reconnectFailed,
                     [&reported](const QString& text) { reported.append(text); });
    tdb.configure(db.DBHis);
    db.DBHis.open();
    const QString away = tdb.path + ".away";
    // With the file renamed away the path no longer exists, so each reconnect fails.
    QVERIFY(QFile::rename(tdb.path, away));
    SqliteEngine::checkFilesAtNextStatement(); // rather than waiting for the next look
    // Unreachable: every tick reports the reconnect's error once, without crashing.
    for (int tick = 1; tick <= 3; ++tick) {
        db.Timer1Timer();
        QCOMPARE(reported.size(), tick);
    }
    // The report starts with an Oracle-style code and must not contain the account's password.
    QVERIFY2(reported.last().startsWith("ORA-12154"), qPrintable(reported.last()));
    QVERIFY(!reported.last().contains(tdb.password));
    QCOMPARE(QueryValue(db, "select count(*) from XT_XTCS00"), QStringLiteral("-1"));
    // Back again: the next tick finds the server, reports nothing, and the station goes on.
    QVERIFY(QFile::rename(away, tdb.path));
    db.Timer1Timer();
    // Still 3: the tick that reconnected added no report.
    QCOMPARE(reported.size(), 3);
    QVERIFY(db.DBHis.isOpen());
    QCOMPARE(QueryValue(db, "select count(*) from XT_XTCS00"), QStringLiteral("3"));
}

// Timer1 is stopped so only the explicit calls tick. reconnectFailed is wired to ErrorBox as the
// start-up does, and onShow runs three more ticks while the first box is up, standing in for the
// box's own event loop. Those nested ticks must not open a second box: one box recorded, never
// more than one open at once, and the station's health marks the database unreachable.
void TestDataModule::keepAliveNeverNestsBoxes() {
    TestDatabase tdb(kParams);
    TestStation station;
    RecordingDialogs* dialogs = station.recordedDialogs();
    TfrmDB db(station, tdb.dir.path());
    db.Timer1.stop();
    // As the start-up connects it: a failing reconnect shows an error box.
    QObject::connect(&db, &TfrmDB::reconnectFailed,
                     [&station](const QString& text) { ErrorBox(station, text); });
    tdb.configure(db.DBHis);
    db.DBHis.open();
    const QString away = tdb.path + ".away";
    QVERIFY(QFile::rename(tdb.path, away));
    SqliteEngine::checkFilesAtNextStatement();
    // While a box is up its loop goes on dispatching the keep-alive's timer.
    int ticksUnderABox = 0;
    dialogs->onShow = [&](const RecordingDialogs::Box&) {
        for (int tick = 0; tick < 3; ++tick, ++ticksUnderABox)
            db.Timer1Timer();
    };
    db.Timer1Timer();
    QCOMPARE(ticksUnderABox, 3);
    QCOMPARE(dialogs->boxes.size(), 1);
    QCOMPARE(dialogs->mostOpenAtOnce, 1);
    QVERIFY(!station.health->databaseReachable());
    // The box was closed: the next tick may show one again, still one at a time.
    db.Timer1Timer();
    QCOMPARE(dialogs->boxes.size(), 2);
    QCOMPARE(dialogs->mostOpenAtOnce, 1);

    // A box that another part opened (a kiosk's) is up: the tick does nothing at all.
    dialogs->onShow = nullptr;
    // showingBox stands for a box of another part being up; the file is back, yet the tick must
    // run no statement, not reconnect and show nothing.
    dialogs->showingBox = true;
    QVERIFY(QFile::rename(away, tdb.path));
    // Cleared so that a size of 0 proves the tick ran nothing.
    StatementLog::instance().clear();
    db.Timer1Timer();
    QCOMPARE(StatementLog::instance().size(), 0);
    QVERIFY(!db.DBHis.isOpen());
    QCOMPARE(dialogs->boxes.size(), 2);
    // Closed: the tick reconnects and says so.
    dialogs->showingBox = false;
    // Once no box is up the tick reconnects, shows no new box and sets health back to reachable
    // and writable.
    db.Timer1Timer();
    QVERIFY(db.DBHis.isOpen());
    QCOMPARE(dialogs->boxes.size(), 2);
    QVERIFY(station.health->databaseReachable());
    QVERIFY(station.health->databaseWritable());
}

// ObeyFilePermissions makes the file's permission bits count; where it cannot, the test is
// skipped. Swapping the file for a copy with only read bits lets the next tick reconnect, but only
// for reading: health is reachable yet not writable, and an insert fails with 'readonly' in its
// text. The connection stays read-only while the file is, and the first tick after write
// permission returns reopens it for writing.
void TestDataModule::keepAliveReopensAReadOnlyConnection() {
    ObeyFilePermissions obey;
    if (!obey.effective())
        QSKIP("running as root without a way to meet file permissions");
    TestDatabase tdb(kParams);
    TestStation station;
    TfrmDB db(station, tdb.dir.path());
    db.Timer1.stop();
    tdb.configure(db.DBHis);
    db.DBHis.open();
    QVERIFY(!db.DBHis.isReadOnly());
    // The database file is swapped for a read-only copy.
    const QString copy = tdb.path + ".copy";
    QVERIFY(QFile::copy(tdb.path, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::remove(tdb.path));
    QVERIFY(QFile::rename(copy, tdb.path));
    SqliteEngine::checkFilesAtNextStatement();
    // The keep-alive reconnects, and all it gets is a connection that can only read.
    db.Timer1Timer();
    QVERIFY(db.DBHis.isOpen());
    QVERIFY(db.DBHis.isReadOnly());
    QVERIFY(station.health->databaseReachable());
    QVERIFY(!station.health->databaseWritable());
    const QString refused =
        errorOf([&] { ExecSql(db, "insert into XT_XTCS00(NAME00,VALUE0) values('A','1')"); });
    QVERIFY2(refused.contains("readonly"), qPrintable(refused));
    ExecSql(db, "RollBack");
    // As long as the file stays read-only, so does the connection.
    db.Timer1Timer();
    QVERIFY(db.DBHis.isReadOnly());

    // The file is writable again: the next tick opens it for writing.
    QVERIFY(QFile::setPermissions(tdb.path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
    db.Timer1Timer();
    QVERIFY(db.DBHis.isOpen());
    QVERIFY(!db.DBHis.isReadOnly());
    QVERIFY(station.health->databaseWritable());
    ExecSql(db, "insert into XT_XTCS00(NAME00,VALUE0) values('A','1')");
    ExecSql(db, "Commit");
    // The three kParams rows plus the committed 'A' row make 4.
    QCOMPARE(QueryValue(db, "select count(*) from XT_XTCS00"), QStringLiteral("4"));
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop is what lets Timer1
// fire in keepAliveProbe.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_data_module.moc"
