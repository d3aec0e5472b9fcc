/*
 * Exercises VerifyStaffSignIn against a fixture database of nine staff rows and three cards,
 * covering sign-in modes "0", "Z", "1" and "2", an unknown mode and a missing system row. Before
 * every test, init builds a fresh Fixture, seeds the staff and card rows and starts recording the
 * StatementLog. cleanup then releases the query, connection, station and fixture in the reverse of
 * the order they were created. Each test adds its own system row through addSystem with a mode and
 * a flag, calls verify, and then checks the returned code, the rows written, the recorded dialog
 * boxes and the logged statements. passwordFor turns a keyword from a data row into the typed
 * text, so the data tables hold no passwords themselves.
 */
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/statement_log.h"
#include "signin/signin_statements.h"
#include "signin/staff_sign_in.h"
#include "signin_fixture.h"

#include <QtTest>
#include <memory>

using namespace signin_fixture;

// The staff of every test:
//   101 ABC    old form of its password
//   102 EMPTY  the empty old password mark
//   103 SENT   old form that reads as the empty-password sentinel
//   104 DIG    staff digest of its password; DLMM00 holds the old form of another password
//   105 GONE   old form, not active
//   106 CARD   valid card with its own card password; DLMM00 the old form of the staff password
//   107 VOID   only a void card
//   108 CARDD  valid card; staff digest of the staff password
//   109 SAME   old form of a password that equals the user code
class TestStaffSignIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void resultCodes_data();
    void resultCodes();
    void settingsStatementKeepsItsShape();
    void upgradeWritesDigestAndTellsUser_data();
    void upgradeWritesDigestAndTellsUser();
    void afterUpgradeTheDigestDecides();
    void flagMinusOneWritesNothing();
    void missingFlagColumnFallsBackToMinusOne();
    void failingUpdateEscapes();
    void digestAlreadySetIsNotOverwritten();
    void automaticSignIn_data();
    void automaticSignIn();
    void missingEmptyOldMarkIsReported();

private:
    // caption defaults to an empty QString. Only automaticSignIn passes one, because whether the
    // automatic path is taken depends on it.
    int verify(const QString& system, const QString& user, const QString& password,
               const QString& caption = QString());
    QString passwordFor(const QString& user, const QString& kind) const;

    // These are held through unique_ptr so cleanup can release them one by one in reverse order.
    // The query goes before its connection, and both go before the fixture that configured them.
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Query> query;
    QHash<QString, QString> plain; // user code -> the right password
    QString cardPlain;             // card password of CARD and CARDD
    QString digOldPlain;           // what DIG's old form holds
};

// QtTest calls this before every test function and before each data row, so every row starts on a
// fresh database with no system row left over from another row.
void TestStaffSignIn::init() {
    fx = std::make_unique<Fixture>();
    // create returns an error text that is empty on success, and QVERIFY2 stops the test with that
    // text otherwise.
    const QString error = fx->create();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    plain.clear();
    // Each of these six codes gets a freshPassword value, so no test depends on a fixed password
    // text.
    for (const char* code : {"ABC", "DIG", "GONE", "CARD", "CARDD", "VOID"})
        plain.insert(QString::fromLatin1(code), freshPassword());
    // EMPTY and SENT sign in with nothing typed. SAME's right password is its own code, which lets
    // the upgrade rows tell a typed code apart from an empty password that is turned into the
    // code.
    plain.insert(QStringLiteral("EMPTY"), QString());
    plain.insert(QStringLiteral("SENT"), QString());
    plain.insert(QStringLiteral("SAME"), QStringLiteral("SAME"));
    cardPlain = freshPassword();
    digOldPlain = freshPassword();

    // The third argument is the staff digest, given as a null QVariant where the member has none.
    // The fourth is the old form stored for the member.
    fx->addStaff(101, QStringLiteral("ABC"), QVariant(), fx->oldForm(plain["ABC"]));
    // EMPTY stores the key file's EmptyOldMark itself, while SENT stores the old form of an empty
    // string. The two empty-password cases therefore reach the sign-in code through different
    // stored texts.
    fx->addStaff(102, QStringLiteral("EMPTY"), QVariant(), fx->keys.EmptyOldMark);
    fx->addStaff(103, QStringLiteral("SENT"), QVariant(), fx->oldForm(QString()));
    // DIG's old form holds digOldPlain rather than DIG's own password. Which of the two passwords
    // succeeds shows which column decided: the digest accepts plain["DIG"] and the old form
    // accepts digOldPlain.
    fx->addStaff(104, QStringLiteral("DIG"), fx->digest(104, plain["DIG"]),
                 fx->oldForm(digOldPlain));
    // The fifth argument "0" marks GONE as not active. resultCodes expects that to give
    // SignInNoMember, the same as an unknown code.
    fx->addStaff(105, QStringLiteral("GONE"), QVariant(), fx->oldForm(plain["GONE"]),
                 QStringLiteral("0"));
    fx->addStaff(106, QStringLiteral("CARD"), QVariant(), fx->oldForm(plain["CARD"]));
    // The last argument of addCard is the card state: 1 on the valid cards of CARD and CARDD, and
    // 3 on VOID's card. All three cards store the old form of the same cardPlain.
    fx->addCard(106, QStringLiteral("C106"), fx->oldForm(cardPlain), 1);
    fx->addStaff(107, QStringLiteral("VOID"), QVariant(), fx->oldForm(plain["VOID"]));
    fx->addCard(107, QStringLiteral("C107"), fx->oldForm(cardPlain), 3);
    fx->addStaff(108, QStringLiteral("CARDD"), fx->digest(108, plain["CARDD"]),
                 fx->oldForm(plain["CARDD"]));
    fx->addCard(108, QStringLiteral("C108"), fx->oldForm(cardPlain), 1);
    fx->addStaff(109, QStringLiteral("SAME"), QVariant(), fx->oldForm(QStringLiteral("SAME")));

    // The station takes the fixture's folder as its program folder and a copy of the fixture's
    // keys. missingEmptyOldMarkIsReported relies on this, because it edits station->keys without
    // touching fx.
    station = std::make_unique<TestStation>();
    station->programFolder = fx->dir.path();
    station->keys = fx->keys;
    connection = std::make_unique<Connection>(QStringLiteral("His_DB"));
    fx->configure(*connection);
    query = std::make_unique<Query>(*connection);
    // Recording starts with an empty log for every test. resultCodes and
    // settingsStatementKeepsItsShape clear the log again after addSystem, because they count the
    // entries.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
}

// The reverse order matters: the query is built on the connection, and the connection was
// configured by the fixture.
void TestStaffSignIn::cleanup() {
    query.reset();
    connection.reset();
    station.reset();
    fx.reset();
}

// On success the result is a staff number such as 101. Otherwise it is one of the SignIn result
// codes. automaticSignIn treats any value above zero as a success.
int TestStaffSignIn::verify(const QString& system, const QString& user, const QString& password,
                            const QString& caption) {
    return VerifyStaffSignIn(*station, *query, system, user, password, caption);
}

// "right": the member's password (the card password in the card modes is asked for
// separately), "wrong": a fresh one, "card": the card password, "old": DIG's old form password,
// "empty": nothing.
QString TestStaffSignIn::passwordFor(const QString& user, const QString& kind) const {
    // Upper-casing lets rows type "abc" or "aBc" and still get ABC's password. For codes with no
    // entry, such as NOBODY or "0", value returns an empty QString.
    if (kind == QLatin1String("right"))
        return plain.value(user.toUpper());
    if (kind == QLatin1String("card"))
        return cardPlain;
    if (kind == QLatin1String("old"))
        return digOldPlain;
    // Every call draws a new freshPassword, so two "wrong" lookups never share a text.
    if (kind == QLatin1String("wrong"))
        return freshPassword();
    // "empty" and any unknown keyword give an empty QString. "right" gives the same for EMPTY,
    // SENT and unknown codes.
    return QString();
}

void TestStaffSignIn::resultCodes_data() {
    // flag is the digest flag written with the system row: unset, "1" or "-1". mode also takes "3"
    // as a mode the sign-in code does not know.
    QTest::addColumn<QString>("mode"); // "none": no row for the system
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");

    const QVariant unset;
    const QVariant one = QStringLiteral("1");
    const QVariant minusOne = QStringLiteral("-1");
    // A code made of quotes is expected to find nobody. The log check in resultCodes also proves
    // that this code never appears inside any statement text.
    const QString injection = QStringLiteral("' or '1'='1");

    // Mode "0" checks the staff password. It uses the digest when one is stored and the flag is
    // not "-1", and the old form otherwise.
    QTest::newRow("0: old form, right") << "0" << unset << "ABC"
                                        << "right" << 101;
    QTest::newRow("0: old form, wrong") << "0" << unset << "ABC"
                                        << "wrong" << int(SignInWrongPassword);
    QTest::newRow("0: old form, empty") << "0" << unset << "ABC"
                                        << "empty" << int(SignInWrongPassword);
    // The user code is matched regardless of case. The flag "1" makes no difference here because
    // ABC has no digest.
    QTest::newRow("0: lower-case code") << "0" << one << "abc"
                                        << "right" << 101;
    QTest::newRow("0: mixed-case code") << "0" << unset << "aBc"
                                        << "right" << 101;
    QTest::newRow("0: unknown") << "0" << unset << "NOBODY"
                                << "right" << int(SignInNoMember);
    QTest::newRow("0: inactive") << "0" << unset << "GONE"
                                 << "right" << int(SignInNoMember);
    // User code "0" gives SignInNoMember in mode "0". resultCodes also checks that only the
    // settings statement ran.
    QTest::newRow("0: user code 0") << "0" << unset << "0"
                                    << "empty" << int(SignInNoMember);
    QTest::newRow("0: injection finds nobody")
        << "0" << unset << injection << "empty" << int(SignInNoMember);
    // Both empty-password forms accept only empty input. Any typed text is a wrong password.
    QTest::newRow("0: empty mark, empty") << "0" << unset << "EMPTY"
                                          << "empty" << 102;
    QTest::newRow("0: empty mark, typed") << "0" << unset << "EMPTY"
                                          << "wrong" << int(SignInWrongPassword);
    QTest::newRow("0: sentinel, empty") << "0" << unset << "SENT"
                                        << "empty" << 103;
    QTest::newRow("0: sentinel, typed") << "0" << unset << "SENT"
                                        << "wrong" << int(SignInWrongPassword);
    QTest::newRow("0: digest, right") << "0" << one << "DIG"
                                      << "right" << 104;
    // For DIG, an unset flag behaves like "1": the digest decides.
    QTest::newRow("0: digest, flag unset") << "0" << unset << "DIG"
                                           << "right" << 104;
    QTest::newRow("0: digest ignores DLMM00") << "0" << one << "DIG"
                                              << "old" << int(SignInWrongPassword);
    // With flag "-1" the digest is ignored. DIG's right password fails, and the text held in
    // DLMM00 signs DIG in.
    QTest::newRow("0: flag -1 ignores digest") << "0" << minusOne << "DIG"
                                               << "right" << int(SignInWrongPassword);
    QTest::newRow("0: flag -1 reads DLMM00") << "0" << minusOne << "DIG"
                                             << "old" << 104;

    // Mode "Z" with no automatic sign-in configured checks the password the way mode "0" does.
    QTest::newRow("Z: no automatic, right") << "Z" << unset << "ABC"
                                            << "right" << 101;
    QTest::newRow("Z: no automatic, wrong") << "Z" << unset << "ABC"
                                            << "wrong" << int(SignInWrongPassword);
    QTest::newRow("Z: unknown") << "Z" << unset << "NOBODY"
                                << "right" << int(SignInNoMember);
    QTest::newRow("Z: user code 0") << "Z" << unset << "0"
                                    << "empty" << int(SignInNoMember);

    // Mode "1" checks the card password against the member's valid card. A staff password that is
    // not the card password counts as a wrong card password.
    QTest::newRow("1: card password") << "1" << unset << "CARD"
                                      << "card" << 106;
    QTest::newRow("1: staff password") << "1" << unset << "CARD"
                                       << "right" << int(SignInWrongCardPassword);
    QTest::newRow("1: wrong") << "1" << unset << "CARD"
                              << "wrong" << int(SignInWrongCardPassword);
    QTest::newRow("1: lower-case code") << "1" << unset << "card"
                                        << "card" << 106;
    // A void card, no card, an unknown code and "0" all give SignInNoCard. Mode "1" does not tell
    // an unknown member apart from a member without a valid card.
    QTest::newRow("1: void card") << "1" << unset << "VOID"
                                  << "card" << int(SignInNoCard);
    QTest::newRow("1: no card") << "1" << unset << "ABC"
                                << "right" << int(SignInNoCard);
    QTest::newRow("1: unknown") << "1" << unset << "NOBODY"
                                << "card" << int(SignInNoCard);
    QTest::newRow("1: user code 0") << "1" << unset << "0"
                                    << "card" << int(SignInNoCard);
    QTest::newRow("1: injection") << "1" << unset << injection << "card" << int(SignInNoCard);
    // With flag "1", CARDD's staff digest decides and its card password is refused. With flag
    // "-1", the card password decides again.
    QTest::newRow("1: flag 1, digest") << "1" << one << "CARDD"
                                       << "right" << 108;
    QTest::newRow("1: flag 1, card password") << "1" << one << "CARDD"
                                              << "card" << int(SignInWrongCardPassword);
    QTest::newRow("1: flag -1, card password") << "1" << minusOne << "CARDD"
                                               << "card" << 108;

    // Mode "2" needs only a valid card, so any typed text signs CARD in. A void card, an unknown
    // code and "0" give SignInNoCardMember.
    QTest::newRow("2: any password") << "2" << unset << "CARD"
                                     << "wrong" << 106;
    QTest::newRow("2: void card") << "2" << unset << "VOID"
                                  << "wrong" << int(SignInNoCardMember);
    QTest::newRow("2: unknown") << "2" << unset << "NOBODY"
                                << "empty" << int(SignInNoCardMember);
    QTest::newRow("2: user code 0") << "2" << unset << "0"
                                    << "empty" << int(SignInNoCardMember);

    // Any mode text outside these, such as "3", answers SignInNoMember even for a known member
    // with the right password.
    QTest::newRow("unknown mode") << "3" << unset << "ABC"
                                  << "right" << int(SignInNoMember);
    QTest::newRow("unknown mode, user 0") << "3" << unset << "0"
                                          << "empty" << int(SignInNoMember);
    // With no row for "T", the result is SignInNoSystem whatever the user code is.
    QTest::newRow("no system row") << "none" << unset << "ABC"
                                   << "right" << int(SignInNoSystem);
    QTest::newRow("no system row, user 0") << "none" << unset << "0"
                                           << "empty" << int(SignInNoSystem);
}

void TestStaffSignIn::resultCodes() {
    QFETCH(QString, mode);
    QFETCH(QVariant, flag);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, expected);

    // Rows marked "none" skip addSystem, so the settings statement finds no row for "T".
    if (mode != QLatin1String("none"))
        fx->addSystem(QStringLiteral("T"), mode, flag);
    const QString typed = passwordFor(user, password);
    // The log is cleared after addSystem so that the entries hold only the statements verify runs.
    // The count check at the end depends on this.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);

    QCOMPARE(verify(QStringLiteral("T"), user, typed), expected);

    // Typed values travel as bound values, never inside the statement text, and the password
    // never reaches the statement log at all.
    const QList<StatementLog::Entry> entries = StatementLog::instance().entries();
    QVERIFY(!entries.isEmpty());
    for (const StatementLog::Entry& e : entries) {
        // A one-character code such as "0" could turn up in almost any statement text, so only
        // longer codes are searched for.
        if (user.size() > 1)
            QVERIFY2(!e.sql.contains(user, Qt::CaseInsensitive), qPrintable(e.sql));
        // The system code must never appear as a quoted literal. It may only reach the database as
        // a bound value.
        QVERIFY(!e.sql.contains(QStringLiteral("'T'")));
        for (const auto& v : e.values) {
            // Empty typed text is skipped because every string contains the empty string.
            if (!typed.isEmpty())
                QVERIFY(!v.second.toString().contains(typed));
        }
    }
    // User code "0" and a missing system row stop after the settings row.
    if (user == QLatin1String("0") || mode == QLatin1String("none"))
        QCOMPARE(entries.size(), 1);
}

// Mode "0" with flag "1" and a digest sign-in runs exactly two statements: the settings read, then
// the member read. No update runs. Each statement must match its constant exactly, with the system
// and user codes bound as the first value.
void TestStaffSignIn::settingsStatementKeepsItsShape() {
    fx->addSystem(QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("1"));
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
    QCOMPARE(verify(QStringLiteral("T"), QStringLiteral("DIG"), plain["DIG"]), 104);
    const QList<StatementLog::Entry> entries = StatementLog::instance().entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].sql, signin_statements::kSignInSettings);
    QCOMPARE(entries[0].values.value(0).second.toString(), QStringLiteral("T"));
    QCOMPARE(entries[1].sql, signin_statements::kMember);
    QCOMPARE(entries[1].values.value(0).second.toString(), QStringLiteral("DIG"));
}

// Every row uses mode "0" and flag "0", which makes a successful sign-in write the digest. The
// system code decides what an empty password becomes: on "J" it becomes the user code, while on
// "8" and "Z" it stays empty.
void TestStaffSignIn::upgradeWritesDigestAndTellsUser_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<QString>("newPlain"); // "<user>", "<typed>" or ""
    QTest::addColumn<QString>("note");

    // This note ends the box text whenever the password stays as it was typed.
    const QString unchanged = QStringLiteral("密码不变。");
    QTest::newRow("J: empty becomes the user code")
        << "J"
        << "EMPTY"
        << "empty" << 102 << "<user>" << QStringLiteral("原密码为空，新密码为EMPTY。");
    QTest::newRow("J: sentinel becomes the user code")
        << "J"
        << "SENT"
        << "empty" << 103 << "<user>" << QStringLiteral("原密码为空，新密码为SENT。");
    QTest::newRow("8: empty stays empty") << "8"
                                          << "EMPTY"
                                          << "empty" << 102 << "" << unchanged;
    QTest::newRow("Z: empty stays empty") << "Z"
                                          << "EMPTY"
                                          << "empty" << 102 << "" << unchanged;
    QTest::newRow("J: typed password kept") << "J"
                                            << "ABC"
                                            << "right" << 101 << "<typed>" << unchanged;
    QTest::newRow("8: typed password kept") << "8"
                                            << "ABC"
                                            << "right" << 101 << "<typed>" << unchanged;
    // A typed password that equals the user code was not empty and does not change.
    QTest::newRow("J: password equal to the code") << "J"
                                                   << "SAME"
                                                   << "right" << 109 << "<typed>" << unchanged;
}

// After a successful old-form sign-in, the digest of the new password must be in YHKL00, and the
// system's MMXSF0 must have turned from "0" to "1".
void TestStaffSignIn::upgradeWritesDigestAndTellsUser() {
    QFETCH(QString, system);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, staffNo);
    QFETCH(QString, newPlain);
    QFETCH(QString, note);

    fx->addSystem(system, QStringLiteral("0"), QStringLiteral("0"));
    const QString typed = passwordFor(user, password);
    QCOMPARE(verify(system, user, typed), staffNo);

    // For example, in the row "J: empty becomes the user code", typed is empty and newPlain is
    // "<user>". YHKL00 of staff 102 must therefore equal fx->digest(102, "EMPTY").
    const QString expectedPlain = newPlain == QLatin1String("<user>")    ? user
                                  : newPlain == QLatin1String("<typed>") ? typed
                                                                         : QString();
    QCOMPARE(fx->read(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=:P1"), {staffNo}),
             fx->digest(staffNo, expectedPlain));
    QCOMPARE(fx->read(QStringLiteral("select MMXSF0 from XT_YYXT00 where XTDM00=:P1"), {system}),
             QStringLiteral("1"));

    // Exactly one information box with the fixed caption is expected, and its text names the user
    // and ends with the row's note.
    const QList<RecordingDialogs::Box>& boxes = station->recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("算法升级"));
    QCOMPARE(boxes[0].kind, int(BoxInformation));
    QCOMPARE(boxes[0].text,
             QStringLiteral("用户") + user + QStringLiteral(" 已经启用新密码算法，") + note);
    // The box may show the typed text only when that text equals the user code, as for SAME, where
    // the code is part of the text anyway.
    if (!typed.isEmpty())
        QVERIFY(!boxes[0].text.contains(typed) || typed == user);

    // The digest is bound as a secret: the statement log never shows it.
    const QList<StatementLog::Entry> updates =
        StatementLog::instance().matching(QStringLiteral("UPDATE BM_YGBM00"));
    // The upgrade runs exactly one update of BM_YGBM00, and its text is the kSetStaffDigest
    // constant. The logged value bound as YHKL00 must read "***".
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates[0].sql, signin_statements::kSetStaffDigest);
    for (const auto& v : updates[0].values) {
        if (v.first == QLatin1String("YHKL00"))
            QCOMPARE(v.second.toString(), QStringLiteral("***"));
    }
    // QList::value returns an empty string past the end, so a missing commit fails the compare
    // instead of reading out of range. The staff update must be followed by "commit" and the flag
    // update by "COMMIT", each compared in that exact case.
    const QStringList statements = StatementLog::instance().statements();
    const int update = statements.indexOf(updates[0].sql);
    QCOMPARE(statements.value(update + 1), QStringLiteral("commit"));
    const int flagUpdate = statements.indexOf(signin_statements::kDigestInForce);
    QVERIFY(flagUpdate >= 0);
    QCOMPARE(statements.value(flagUpdate + 1), QStringLiteral("COMMIT"));
}

// With the flag unset and no digest for EMPTY, the first empty sign-in upgrades. The second empty
// attempt then fails because the digest now holds "EMPTY", and typing the code succeeds.
void TestStaffSignIn::afterUpgradeTheDigestDecides() {
    // Mode "0" on system "J": the empty password became the user code.
    fx->addSystem(QStringLiteral("J"), QStringLiteral("0"), QVariant());
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("EMPTY"), QString()), 102);
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("EMPTY"), QString()),
             int(SignInWrongPassword));
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("EMPTY"), QStringLiteral("EMPTY")), 102);
    // Only the first sign-in told the user.
    QCOMPARE(station->recordedDialogs()->boxes.size(), 1);
}

// Flag "-1" still accepts the old forms but writes no digest, leaves the flag at "-1", shows no
// box and runs no UPDATE.
void TestStaffSignIn::flagMinusOneWritesNothing() {
    fx->addSystem(QStringLiteral("J"), QStringLiteral("0"), QStringLiteral("-1"));
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("EMPTY"), QString()), 102);
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("ABC"), plain["ABC"]), 101);
    // Only the two digests seeded in init remain.
    QCOMPARE(fx->read(QStringLiteral("select count(*) from BM_YGBM00 where YHKL00 is not null")),
             QStringLiteral("2")); // DIG and CARDD only
    QCOMPARE(fx->read(QStringLiteral("select MMXSF0 from XT_YYXT00 where XTDM00='J'")),
             QStringLiteral("-1"));
    QVERIFY(station->recordedDialogs()->boxes.isEmpty());
    QVERIFY(StatementLog::instance().matching(QStringLiteral("UPDATE")).isEmpty());
}

// The settings table is rebuilt without MMXSF0, keeping only the system code, a name and the
// DLFS00 mode column. A missing flag column is then treated as flag "-1".
void TestStaffSignIn::missingFlagColumnFallsBackToMinusOne() {
    QString error;
    QVERIFY2(fx->runScript("DROP TABLE XT_YYXT00; CREATE TABLE XT_YYXT00 (XTDM00 TEXT PRIMARY KEY, "
                           "XTMC00 TEXT, DLFS00 TEXT);",
                           &error),
             qPrintable(error));
    fx->write(QStringLiteral("insert into XT_YYXT00 (XTDM00, DLFS00) values ('J', '0')"));

    // The digest is not read (YHKL00 stands in as a blank), so DIG signs in with its old form.
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("DIG"), digOldPlain), 104);
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("DIG"), plain["DIG"]),
             int(SignInWrongPassword));
    // Both fallback statements must have run, with no update and no box, exactly as in
    // flagMinusOneWritesNothing.
    const QStringList statements = StatementLog::instance().statements();
    QVERIFY(statements.contains(signin_statements::kSignInSettingsWithoutFlag));
    QVERIFY(statements.contains(signin_statements::kMemberWithoutDigest));
    QVERIFY(StatementLog::instance().matching(QStringLiteral("UPDATE")).isEmpty());
    QVERIFY(station->recordedDialogs()->boxes.isEmpty());
}

// The trigger aborts every update of BM_YGBM00, so the digest write after ABC's old-form sign-in
// fails. The error must escape verify as a StationError before any box is shown.
void TestStaffSignIn::failingUpdateEscapes() {
    fx->addSystem(QStringLiteral("J"), QStringLiteral("0"), QStringLiteral("1"));
    QString error;
    QVERIFY2(fx->runScript("CREATE TRIGGER no_digest BEFORE UPDATE ON BM_YGBM00 "
                           "BEGIN SELECT RAISE(ABORT, 'digest refused'); END;",
                           &error),
             qPrintable(error));
    QVERIFY_THROWS_EXCEPTION(StationError,
                             verify(QStringLiteral("J"), QStringLiteral("ABC"), plain["ABC"]));
    QVERIFY(station->recordedDialogs()->boxes.isEmpty());
    // The rollback is issued on the shared query after the failed update, before the second call.
    ExecSqlOn(*query, QStringLiteral("RollBack"));

    // Without the settings table even the fallback statement fails, and that escapes too.
    QVERIFY2(fx->runScript("DROP TABLE XT_YYXT00", &error), qPrintable(error));
    QVERIFY_THROWS_EXCEPTION(StationError,
                             verify(QStringLiteral("J"), QStringLiteral("ABC"), plain["ABC"]));
}

// Flag "0" would normally write a digest. Because CARDD's YHKL00 already holds one, the column
// must read the same as before the sign-in, while MMXSF0 still turns to "1".
void TestStaffSignIn::digestAlreadySetIsNotOverwritten() {
    // Mode "1" signs in with the card password; CARDD already has a digest, which stays.
    fx->addSystem(QStringLiteral("J"), QStringLiteral("1"), QStringLiteral("0"));
    const QString before =
        fx->read(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=108"));
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("CARDD"), cardPlain), 108);
    QCOMPARE(fx->read(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=108")), before);
    QCOMPARE(fx->read(QStringLiteral("select MMXSF0 from XT_YYXT00 where XTDM00='J'")),
             QStringLiteral("1"));
}

// An automatic sign-in succeeds only in mode "Z" when AUTOLOGIN is exactly "Y", the caption is the
// automatic one, the typed code equals AUTOUSER and the typed text matches the stored one. Each
// row breaks one of these conditions.
void TestStaffSignIn::automaticSignIn_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<QString>("autologin");
    QTest::addColumn<QString>("autoUser");
    QTest::addColumn<QString>("autoPass"); // "old": DLMM00, "digest": YHKL00, "other"
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("expected");

    const QString automatic = QStringLiteral("检验自动登录");
    const QString stationCaption = QStringLiteral("检验自助取单");
    const QVariant unset;
    const QVariant one = QStringLiteral("1");

    QTest::newRow("old form stored") << "Z" << unset << "Y"
                                     << "ABC"
                                     << "old"
                                     << "ABC" << automatic << 101;
    QTest::newRow("digest stored, flag 1") << "Z" << one << "Y"
                                           << "DIG"
                                           << "digest"
                                           << "DIG" << automatic << 104;
    // A stored digest with the flag unset gives SignInWrongCardPassword, the same result as a
    // stored text that differs.
    QTest::newRow("digest stored, flag unset")
        << "Z" << unset << "Y"
        << "DIG"
        << "digest"
        << "DIG" << automatic << int(SignInWrongCardPassword);
    QTest::newRow("stored text differs") << "Z" << unset << "Y"
                                         << "ABC"
                                         << "other"
                                         << "ABC" << automatic << int(SignInWrongCardPassword);
    // ABC's stored form typed under the code DIG is refused as a wrong password, because the code
    // is not AUTOUSER.
    QTest::newRow("user code not the automatic one")
        << "Z" << unset << "Y"
        << "ABC"
        << "old"
        << "DIG" << automatic << int(SignInWrongPassword);
    QTest::newRow("caption without the words")
        << "Z" << unset << "Y"
        << "ABC"
        << "old"
        << "ABC" << stationCaption << int(SignInWrongPassword);
    QTest::newRow("AUTOLOGIN lower-case") << "Z" << unset << "y"
                                          << "ABC"
                                          << "old"
                                          << "ABC" << automatic << int(SignInWrongPassword);
    QTest::newRow("mode 0 never signs in automatically")
        << "0" << unset << "Y"
        << "ABC"
        << "old"
        << "ABC" << automatic << int(SignInWrongPassword);
    // An unknown code reports SignInNoMember even when the automatic settings are in place.
    QTest::newRow("automatic, unknown user") << "Z" << unset << "Y"
                                             << "NOBODY"
                                             << "other"
                                             << "NOBODY" << automatic << int(SignInNoMember);
}

void TestStaffSignIn::automaticSignIn() {
    QFETCH(QString, mode);
    QFETCH(QVariant, flag);
    QFETCH(QString, autologin);
    QFETCH(QString, autoUser);
    QFETCH(QString, autoPass);
    QFETCH(QString, user);
    QFETCH(QString, caption);
    QFETCH(int, expected);

    fx->addSystem(QStringLiteral("T"), mode, flag);
    // "other" keeps a freshPassword. "old" and "digest" copy DLMM00 or YHKL00 from the row whose
    // XKH000 equals autoUser. For ABC, whose YHKL00 is null, this is not used.
    QString stored = freshPassword();
    if (autoPass == QLatin1String("old") || autoPass == QLatin1String("digest")) {
        stored = fx->read(QStringLiteral("select %1 from BM_YGBM00 where XKH000=:P1")
                              .arg(autoPass == QLatin1String("old") ? QStringLiteral("DLMM00")
                                                                    : QStringLiteral("YHKL00")),
                          {autoUser});
    }
    // The file uses CRLF line ends, with spaces around the AUTOLOGIN value and before the AUTOPASS
    // value. The success rows show that these spaces and the leading space on the typed password
    // do not stop a match.
    fx->writeLoginIni(QStringLiteral("[MAIN]\r\nSERVERNAME=x\r\n[LOGIN]\r\nAUTOLOGIN = %1 "
                                     "\r\nAUTOUSER=%2\r\nAUTOPASS= %3\r\n")
                          .arg(autologin, autoUser, stored));
    // The caller hands over the stored text as the password.
    QCOMPARE(verify(QStringLiteral("T"), user, QStringLiteral(" ") + stored, caption), expected);
    // An automatic sign-in writes nothing and tells nothing.
    if (mode == QLatin1String("Z") && expected > 0) {
        QVERIFY(StatementLog::instance().matching(QStringLiteral("UPDATE")).isEmpty());
        QVERIFY(station->recordedDialogs()->boxes.isEmpty());
    }
}

// Clearing EmptyOldMark in the station's keys makes ABC's old-form check throw a StationError
// whose message names the key. QFAIL is reached only if nothing was thrown.
void TestStaffSignIn::missingEmptyOldMarkIsReported() {
    fx->addSystem(QStringLiteral("J"), QStringLiteral("0"), QStringLiteral("1"));
    station->keys.EmptyOldMark.clear();
    try {
        verify(QStringLiteral("J"), QStringLiteral("ABC"), plain["ABC"]);
        QFAIL("no error for the missing key");
    } catch (const StationError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("EmptyOldMark")), qPrintable(e.message()));
    }
    // The digest check needs no mark.
    QCOMPARE(verify(QStringLiteral("J"), QStringLiteral("DIG"), plain["DIG"]), 104);
}

// This generates a main that runs the tests on a QCoreApplication. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStaffSignIn)
#include "tst_staff_sign_in.moc"
