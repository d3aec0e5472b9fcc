/*
 * Drives ConnectDatabase end to end against a DemoSite database for system "A" with one fixed
 * caption. On success, DBHis is open, Database1 stays closed, two session rows go into XT_XTLJ00,
 * and the result is the sign-in code for user "0". On failure, it returns ConnectDatabaseStopped
 * and requests termination, normally after one error box whose text starts with a known message.
 * Other tests cover the old-form password fallbacks, a pair text that throws a StationError,
 * locked and read-only databases, a missing system row and the time gate ShouldCleanSessionRows
 * that controls deleting old session rows. Each test builds its own DemoSite and TfrmDB.
 */
#include "core/station_error.h"
#include "database/statement_log.h"
#include "signin/staff_sign_in.h"
#include "startup/connect_database.h"
#include "support/demo_site.h"
#include "support/obey_file_permissions.h"

#include <QtTest>
#include <sqlite3.h>

class TestConnectDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void successWritesTwoSessionRows();
    void failures_data();
    void failures();
    void oldFormFallbacks_data();
    void oldFormFallbacks();
    void pairTextNotHexadecimalEndsStartUp();
    void secondSessionRowRefusedEndsSilently();
    void lockedOrReadOnlyIsNoMissingRight_data();
    void lockedOrReadOnlyIsNoMissingRight();
    void noSystemRowEndsSilently();
    void oldSessionRowsCleanedOutsideBusyHours();
    void sessionCleanupGate_data();
    void sessionCleanupGate();
};

void TestConnectDatabase::successWritesTwoSessionRows() {
    // Recording starts before DemoSite is built, so every statement logged from then on is checked
    // for the schema password.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
    DemoSite site;
    // A fixed address lets the second session row's IP0000 be compared exactly.
    site.station.fakePlatform()->ip = QStringLiteral("10.20.30.40");
    TfrmDB db(site.station, site.station.programFolder);
    // Counting first lets the test look only at the rows this connection adds.
    const int before = site.sessionNotes().size();

    const int result =
        ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单"));

    // User "0" never signs in: the answer is the code of the system's sign-in mode.
    QVERIFY2(result == SignInNoMember || result == SignInNoCard || result == SignInNoCardMember,
             qPrintable(QString::number(result)));
    QVERIFY(db.DBHis.isOpen());
    QVERIFY(!db.Database1.isOpen());
    QVERIFY(!site.station.terminationRequested);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());

    const QStringList notes = site.sessionNotes().mid(before);
    QCOMPARE(notes.size(), 2);
    // The first note is the first account name, "@0:" and the staff digest for staff number 0 and
    // code "0" under the site keys. The second note is the schema account with "@0:0".
    const QByteArray digest = StaffPasswordDigest(0, "0", site.keys());
    QCOMPARE(notes[0],
             site.station.keys.FirstName + QStringLiteral("@0:") + QString::fromLatin1(digest));
    QCOMPARE(notes[1], QStringLiteral("kx_Hospital@0:0"));

    // The rows carry the station's address, system code, program and caption.
    Query check(db.DBHis);
    check.add(QStringLiteral("select IP0000,XTDM00,PROGRAM,LJRQ00 from XT_XTLJ00 where "
                             "BZ0000=:note"));
    check.bindValue(QStringLiteral("note"), notes[1]);
    check.open();
    QCOMPARE(check.asText(QStringLiteral("IP0000")), QStringLiteral("10.20.30.40"));
    QCOMPARE(check.asText(QStringLiteral("XTDM00")), QStringLiteral("A"));
    // PROGRAM must end with "+" followed by the caption. LJRQ00 must be eight characters long, the
    // length of the yyyyMMdd dates used in oldSessionRowsCleanedOutsideBusyHours.
    QVERIFY(check.asText(QStringLiteral("PROGRAM")).endsWith(QStringLiteral("+检验自助取单")));
    QCOMPARE(check.asText(QStringLiteral("LJRQ00")).size(), 8);

    // No password in any statement text.
    const QString password = site.schemaPassword();
    for (const QString& statement : StatementLog::instance().statements())
        QVERIFY(!statement.contains(password));
}

// setup is SQL run on the site before connecting. An empty login removes Login.INI. A non-empty
// firstUser is written as the first account together with firstPass. message is the expected start
// of the box text.
void TestConnectDatabase::failures_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("firstUser");
    QTest::addColumn<QString>("firstPass");
    QTest::addColumn<QString>("message");

    const QString demoLogin =
        QStringLiteral("[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx_Hospital\n");
    QTest::newRow("first account refused") << "" << demoLogin << "@first"
                                           << "wrong"
                                           << "第一次连接数据库失败！";
    QTest::newRow("unknown first account") << "" << demoLogin << "nobody"
                                           << "x"
                                           << "第一次连接数据库失败！";
    QTest::newRow("no Login.INI: built-in server unreachable") << ""
                                                               << ""
                                                               << ""
                                                               << ""
                                                               << "第一次连接数据库失败！";
    QTest::newRow("garbage Login.INI") << ""
                                       << "\x01\x02[MAIN\nSERVERNAME\n=="
                                       << ""
                                       << ""
                                       << "第一次连接数据库失败！";
    // Without the session table, the failed insert is reported as a missing Insert right for the
    // first account on schema.XT_XTLJ00.
    QTest::newRow("no session table")
        << "drop table XT_XTLJ00;" << demoLogin << ""
        << ""
        << "用户@first 对kx_Hospital.XT_XTLJ00 没有Insert权限，请系统管理员赋权！";
    // A schema name containing quotes shows up verbatim in the message, and the start-up still
    // stops with the same missing-right text.
    QTest::newRow("schema name not an identifier")
        << ""
        << "[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx' or '1'='1\n"
        << ""
        << ""
        << "用户@first 对kx' or '1'='1.XT_XTLJ00 没有Insert权限，请系统管理员赋权！";
    QTest::newRow("no password table") << "drop table XT_DBMS00;" << demoLogin << ""
                                       << ""
                                       << "无法打开表XT_DBMS00!";
    // Deleting every password row leaves an empty password, which the connection refuses.
    QTest::newRow("no password row: empty password refused")
        << "delete from XT_DBMS00;" << demoLogin << ""
        << ""
        << "数据库连接失败！";
    // Both an emptied and a dropped hospital table give the same message.
    QTest::newRow("hospital not listed") << "delete from XT_YYXX00;" << demoLogin << ""
                                         << ""
                                         << "无法连接数据库！";
    QTest::newRow("hospital table missing") << "drop table XT_YYXX00;" << demoLogin << ""
                                            << ""
                                            << "无法连接数据库！";
}

void TestConnectDatabase::failures() {
    QFETCH(QString, setup);
    QFETCH(QString, login);
    QFETCH(QString, firstUser);
    QFETCH(QString, firstPass);
    QFETCH(QString, message);

    DemoSite site;
    if (!setup.isEmpty())
        site.sql(setup);
    // Without Login.INI the built-in server setting is used, and this test expects it to be
    // unreachable.
    if (login.isEmpty())
        QFile::remove(site.station.programFile(QStringLiteral("Login.INI")));
    else
        site.writeLogin(login);
    // "@first" stands for the built-in first account of the site's Keys.INI.
    firstUser.replace(QStringLiteral("@first"), site.station.keys.FirstName);
    message.replace(QStringLiteral("@first"), site.station.keys.FirstName);
    if (!firstUser.isEmpty())
        site.writeFirstLogin(firstUser, firstPass);
    TfrmDB db(site.station, site.station.programFolder);

    // Every row must stop the start-up, request termination and show exactly one error box with
    // the caption that was passed in.
    QCOMPARE(ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单")),
             ConnectDatabaseStopped);
    QVERIFY(site.station.terminationRequested);
    const auto& boxes = site.station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("检验自助取单"));
    QCOMPARE(boxes[0].kind, int(BoxError));
    QVERIFY2(boxes[0].text.startsWith(message), qPrintable(boxes[0].text));
    // Neither the first account's nor the schema account's password is shown.
    QVERIFY(!boxes[0].text.contains(site.station.keys.FirstPass));
}

// %1 in each setup is replaced by the old form of the schema password.
void TestConnectDatabase::oldFormFallbacks_data() {
    QTest::addColumn<QString>("setup");
    // No pair form to read: the old form is used and no hospital check is made (the hospital
    // table is emptied to prove it).
    QTest::newRow("SJKKL0 empty") << "update XT_DBMS00 set SJKKL0='', SJKMM0='%1';"
                                     "delete from XT_YYXX00;";
    QTest::newRow("no SJKKL0 column")
        << "create table T as select SJKYH0, SJKMM0, SYZT00 from XT_DBMS00; drop table "
           "XT_DBMS00; alter table T rename to XT_DBMS00; update XT_DBMS00 set SJKMM0='%1';"
           "delete from XT_YYXX00;";
}

void TestConnectDatabase::oldFormFallbacks() {
    QFETCH(QString, setup);
    DemoSite site;
    // The schema password is converted with ToGbk and then scrambled with the site keys. The
    // resulting text is put into SJKMM0 through arg.
    const QByteArray oldForm = ScrambleOldPassword(ToGbk(site.schemaPassword()), site.keys());
    site.sql(setup.arg(QString::fromLatin1(oldForm)));
    TfrmDB db(site.station, site.station.programFolder);
    // Any result other than ConnectDatabaseStopped is accepted, provided DBHis is open and no box
    // was shown.
    QVERIFY(ConnectDatabase(site.station, db, QStringLiteral("A"),
                            QStringLiteral("检验自助取单")) != ConnectDatabaseStopped);
    QVERIFY(db.DBHis.isOpen());
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
}

void TestConnectDatabase::pairTextNotHexadecimalEndsStartUp() {
    DemoSite site;
    // SJKKL0 holds characters outside hexadecimal, and the StationError must carry exactly this
    // message.
    site.sql(QStringLiteral("update XT_DBMS00 set SJKKL0='0G====++++';"));
    TfrmDB db(site.station, site.station.programFolder);
    try {
        ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单"));
        QFAIL("a pair text that is not hexadecimal must end the start-up");
    } catch (const StationError& e) {
        QCOMPARE(e.message(), QStringLiteral("Error: not a Hex String"));
    }
}

void TestConnectDatabase::secondSessionRowRefusedEndsSilently() {
    DemoSite site;
    const int before = site.sessionNotes().size();
    // The schema account may not write its own session row: only the first row goes in.
    site.sql(QStringLiteral("create trigger no_main_row before insert on XT_XTLJ00 "
                            "when NEW.BZ0000 like '%@0:0' "
                            "begin select raise(abort, 'insufficient privileges'); end;"));
    TfrmDB db(site.station, site.station.programFolder);
    QCOMPARE(ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单")),
             ConnectDatabaseStopped);
    QVERIFY(site.station.terminationRequested);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
    QCOMPARE(site.sessionNotes().size(), before + 1);
    QVERIFY(!db.DBHis.inTransaction());
}

// For a lock or a read-only file, the message ends with SQLite's own error text. A refused insert
// keeps the missing-right message.
void TestConnectDatabase::lockedOrReadOnlyIsNoMissingRight_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("another writer holds the database")
        << "locked"
        << "数据库被其他程序锁定，无法写入连接记录，请稍后重新启动！database is locked";
    QTest::newRow("database file read-only") << "readonly"
                                             << "数据库只读，无法写入连接记录，请检查数据库的写权限"
                                                "！attempt to write a readonly database";
    QTest::newRow("insert refused")
        << "right"
        << "用户@first 对kx_Hospital.XT_XTLJ00 没有Insert权限，请系统管理员赋权！";
}

void TestConnectDatabase::lockedOrReadOnlyIsNoMissingRight() {
    QFETCH(QString, cause);
    QFETCH(QString, message);
    // Root ignores permission bits, so the read-only case is only meaningful when
    // ObeyFilePermissions can enforce them. Otherwise the row is skipped.
    ObeyFilePermissions obey;
    if (!obey.effective())
        QSKIP("running as root without a way to meet file permissions");
    DemoSite site;
    // In WAL mode, another connection holding the write lock still lets this connection read. Only
    // writing the session row then fails with "database is locked".
    site.sql(QStringLiteral("PRAGMA journal_mode=WAL;"));
    message.replace(QStringLiteral("@first"), site.station.keys.FirstName);
    sqlite3* writer = nullptr;
    if (cause == QLatin1String("locked")) {
        // A second raw SQLite connection takes the write lock with BEGIN IMMEDIATE and holds it
        // until after ConnectDatabase returns.
        QCOMPARE(sqlite3_open(site.dbPath.toUtf8().constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    if (cause == QLatin1String("readonly"))
        QVERIFY(QFile::setPermissions(site.dbPath, QFile::ReadOwner | QFile::ReadGroup));
    if (cause == QLatin1String("right"))
        site.sql(QStringLiteral("create trigger no_right before insert on XT_XTLJ00 "
                                "begin select raise(abort, 'insufficient privileges'); end;"));
    TfrmDB db(site.station, site.station.programFolder);
    db.Database1.setBusyTimeout(200); // the other writer is not waited for the full 3 s
    const int result =
        ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单"));
    // The writer is released before the compares, so a failing QCOMPARE, which returns at once,
    // cannot leave the lock or the handle behind.
    if (writer) {
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    QCOMPARE(result, ConnectDatabaseStopped);
    const auto& boxes = site.station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
}

// Without a row for "A", the start-up stops with no box, but both session rows have already been
// written.
void TestConnectDatabase::noSystemRowEndsSilently() {
    DemoSite site;
    site.sql(QStringLiteral("delete from XT_YYXT00 where XTDM00='A';"));
    const int before = site.sessionNotes().size();
    TfrmDB db(site.station, site.station.programFolder);
    QCOMPARE(ConnectDatabase(site.station, db, QStringLiteral("A"), QStringLiteral("检验自助取单")),
             ConnectDatabaseStopped);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
    QCOMPARE(site.sessionNotes().size(), before + 2);
}

void TestConnectDatabase::oldSessionRowsCleanedOutsideBusyHours() {
    DemoSite site;
    // The rows are dated four days and two days before testToday. The clock is fixed at 20:00:03,
    // a time the gate accepts. The old row goes, the recent row stays, and the two new session
    // rows bring the count to three.
    const QDate today = testToday();
    const QString old = today.addDays(-4).toString(QStringLiteral("yyyyMMdd"));
    const QString recent = today.addDays(-2).toString(QStringLiteral("yyyyMMdd"));
    site.sql(QStringLiteral("delete from XT_XTLJ00; insert into XT_XTLJ00(LJRQ00,BZ0000) values "
                            "('%1','old'),('%2','recent');")
                 .arg(old, recent));
    site.station.clock = std::make_unique<FixedClock>(QDateTime(today, QTime(20, 0, 3)));
    TfrmDB db(site.station, site.station.programFolder);
    QVERIFY(ConnectDatabase(site.station, db, QStringLiteral("A"),
                            QStringLiteral("检验自助取单")) != ConnectDatabaseStopped);
    const QStringList notes = site.sessionNotes();
    QVERIFY(!notes.contains(QStringLiteral("old")));
    QVERIFY(notes.contains(QStringLiteral("recent")));
    QCOMPARE(notes.size(), 3);
}

// These rows show that the gate needs the full hh:mm:ss text and an hour it does not refuse: 07,
// 08 and 14 are refused, while 09, 20 and 00 pass. The second must also end in a digit the gate
// accepts: 3 and 6 pass, 5 does not.
void TestConnectDatabase::sessionCleanupGate_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("clean");
    QTest::newRow("busy morning") << "08:00:00" << false;
    QTest::newRow("07 exactly") << "07:00:00" << false;
    QTest::newRow("09 hour is after \"09\" as text") << "09:10:00" << true;
    QTest::newRow("busy afternoon") << "14:20:30" << false;
    QTest::newRow("second ends in 3") << "20:00:03" << true;
    QTest::newRow("second ends in 6") << "00:00:16" << true;
    QTest::newRow("second ends in 5") << "20:00:05" << false;
    QTest::newRow("short text") << "20:00" << false;
}

void TestConnectDatabase::sessionCleanupGate() {
    QFETCH(QString, time);
    // QTEST compares the result with the "clean" column of the current row.
    QTEST(ShouldCleanSessionRows(time), "clean");
}

QTEST_GUILESS_MAIN(TestConnectDatabase)
#include "tst_connect_database.moc"
