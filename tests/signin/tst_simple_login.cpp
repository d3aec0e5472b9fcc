/*
 * Qt Test suite for the simple sign-in dialog TfrmSimpleLogin, its StaffNumberListed helper and
 * RunSimpleLogin. Before each test, init builds a new fixture database with system "J" and four
 * staff rows, a TestStation pointed at the fixture folder, and a TfrmDB over it, then turns on
 * statement recording. After each test, cleanup tears these down. The tests fill the fields or
 * type keys, press a button or Enter, and then check the recorded message boxes, the accepted
 * signal, visibility, focus and the station's CurrentStaffNo. The permission list is a XT_XTCS00
 * row named JY_SGZZQDYGBH, which a test inserts only when it gives a value.
 */
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "platform/text_utils.h"
#include "signin/simple_login.h"
#include "signin_fixture.h"
#include "support/window_watch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace signin_fixture;

// Staff of every test (system "J" signs in with passwords, the staff digest in force):
//   5   ABC    staff digest of its password
//   7   EMPTY  the empty old password mark
//   12  S12    old form of its password
//   112 S112   old form of its password
class TestSimpleLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so inserted permission rows and dropped
    // tables never carry over to the next test.
    void init();
    // Runs after every test and releases the dialog's database before the station and fixture it
    // was built on.
    void cleanup();

    void layout();
    void signIn_data();
    void signIn();
    void staffNumberListed_data();
    void staffNumberListed();
    void failingPermissionQueryRefuses();
    void failingLookupShowsErrorAndStays();
    void enterMovesOnAndSignsIn();
    void runSimpleLogin_data();
    void runSimpleLogin();

private:
    // Inserts the permission row, unless the value is null, which stands for a missing row.
    void setPermission(const QVariant& value);
    // Texts of the message boxes the station recorded since init, in the order they appeared.
    QStringList boxTexts() const;

    // Owns the temporary database folder and the helpers that write into it.
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<TfrmDB> db;
    // Plain password for each staff code; EMPTY maps to a null string, because its stored mark is
    // the empty old password.
    QHash<QString, QString> plain;
};

void TestSimpleLogin::init() {
    fx = std::make_unique<Fixture>();
    // create reports failure as error text, so an empty string means the fixture is ready.
    const QString error = fx->create();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    plain.clear();
    // The passwords come from freshPassword, so no test can rely on a fixed value and must read
    // them from this map.
    for (const char* code : {"ABC", "S12", "S112"})
        plain.insert(QString::fromLatin1(code), freshPassword());
    plain.insert(QStringLiteral("EMPTY"), QString());

    fx->addSystem(QStringLiteral("J"), QStringLiteral("0"), QStringLiteral("1"));
    // Staff 5 stores only the digest, which is computed from its number and password; 12 and 112
    // store only the old form, so their first sign-in upgrades them.
    fx->addStaff(5, QStringLiteral("ABC"), fx->digest(5, plain["ABC"]), QVariant());
    fx->addStaff(7, QStringLiteral("EMPTY"), QVariant(), fx->keys.EmptyOldMark);
    fx->addStaff(12, QStringLiteral("S12"), QVariant(), fx->oldForm(plain["S12"]));
    fx->addStaff(112, QStringLiteral("S112"), QVariant(), fx->oldForm(plain["S112"]));

    station = std::make_unique<TestStation>();
    station->programFolder = fx->dir.path();
    station->keys = fx->keys;
    // The station's folder and keys are set first, because the database is built on that station
    // and the fixture folder.
    db = std::make_unique<TfrmDB>(*station, fx->dir.path());
    fx->configure(db->DBHis);
    // Cleared after configure, so the lookup count in signIn sees only the statements made by the
    // dialog.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
}

void TestSimpleLogin::cleanup() {
    // db was built from *station, so it is released first.
    db.reset();
    station.reset();
    fx.reset();
}

void TestSimpleLogin::setPermission(const QVariant& value) {
    if (value.isNull())
        return;
    // Both name and value are bound, so an integer QVariant such as 5 is stored the same way as a
    // text list.
    fx->write(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values (:P1, :P2)"),
              {QStringLiteral("JY_SGZZQDYGBH"), value});
}

QStringList TestSimpleLogin::boxTexts() const {
    return station->recordedDialogs()->texts();
}

// Checks geometry, texts, fonts, images, button defaults and initial focus of a fixed-size window,
// where minimum equals maximum.
void TestSimpleLogin::layout() {
    TfrmSimpleLogin w(*station, *db);
    QCOMPARE(w.windowTitle(), QStringLiteral("检验门诊取单登录"));
    QCOMPARE(w.size(), QSize(400, 301));
    QCOMPARE(w.minimumSize(), w.maximumSize());

    // Each child is looked up by object name, so renaming a widget fails its QVERIFY2 with that
    // name.
    const QList<QPair<const char*, QRect>> places = {
        {"img1", QRect(0, 0, 400, 301)},       {"img2", QRect(10, 164, 71, 76)},
        {"lbl3", QRect(104, 112, 186, 29)},    {"edtUser", QRect(147, 173, 136, 21)},
        {"edtPwd", QRect(147, 205, 136, 21)},  {"btnOk", QRect(287, 172, 85, 27)},
        {"btnCancel", QRect(287, 200, 85, 27)}};
    for (const auto& place : places) {
        auto* widget = w.findChild<QWidget*>(QString::fromLatin1(place.first));
        QVERIFY2(widget, place.first);
        QCOMPARE(widget->geometry(), place.second);
    }
    // Only the position of lbl1 and lbl2 is fixed, not their size.
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lbl1"))->pos(), QPoint(91, 176));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lbl2"))->pos(), QPoint(91, 208));

    QCOMPARE(w.lbl3->text(), QStringLiteral("检验门诊取单"));
    QCOMPARE(w.lbl1->text(), QStringLiteral("用户名"));
    QCOMPARE(w.lbl2->text(), QStringLiteral("密  码"));
    QCOMPARE(w.btnOk->text(), QStringLiteral("确定"));
    QCOMPARE(w.btnCancel->text(), QStringLiteral("取消"));
    QCOMPARE(w.lbl3->font().family(), QStringLiteral("隶书"));
    QCOMPARE(w.lbl3->font().pixelSize(), 29);
    QVERIFY(w.lbl3->font().bold());
    for (QLabel* label : {w.lbl1, w.lbl2}) {
        QCOMPARE(label->font().family(), QStringLiteral("宋体"));
        QCOMPARE(label->font().pixelSize(), 14);
        QVERIFY(label->font().bold());
    }
    QCOMPARE(w.edtPwd->echoMode(), QLineEdit::Password);
    QVERIFY(w.edtUser->hasFrame());
    // Enter never presses a button by itself.
    QVERIFY(!w.btnOk->autoDefault() && !w.btnOk->isDefault());
    QVERIFY(!w.btnCancel->autoDefault() && !w.btnCancel->isDefault());

    // The background is opaque; the emblem is transparent around its badge.
    const QImage background = w.img1->pixmap().toImage();
    QCOMPARE(background.size(), QSize(400, 301));
    QCOMPARE(qAlpha(background.pixel(0, 0)), 255);
    const QImage emblem = w.img2->pixmap().toImage();
    QCOMPARE(emblem.size(), QSize(71, 76));
    // The corner pixel must be transparent and the centre pixel (35, 38) opaque.
    QCOMPARE(qAlpha(emblem.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(emblem.pixel(35, 38)), 255);
    QVERIFY(w.img2->hasScaledContents());

    // Focus only exists once the window is shown, so the check on edtUser comes after show.
    w.show();
    QCOMPARE(w.focusWidget(), w.edtUser);
}

// One row per outcome of pressing OK: unknown staff, refused permission, wrong password, plain
// sign-in and upgrade.
void TestSimpleLogin::signIn_data() {
    QTest::addColumn<QString>("user");
    // A kind, not a password; signIn turns it into the stored password, a fresh wrong one, or
    // empty.
    QTest::addColumn<QString>("password"); // "right", "wrong", "empty"
    QTest::addColumn<QVariant>("permission");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("accepted");
    // Expected CurrentStaffNo after the click. It is set as soon as the staff row is found, so
    // refused permission (12) and a wrong password (5) still leave it set.
    QTest::addColumn<int>("staffNo");
    // Field that must hold focus after a refusal: edtUser for staff or permission problems, edtPwd
    // for a wrong password. It is unused for accepted rows.
    QTest::addColumn<QString>("focus");

    const QString nobody = QStringLiteral("查无此人请检查用户名是否正确");
    const QString notPermitted = QStringLiteral("您无权限使用该取单打印模块");
    const QString wrong = QStringLiteral("登录信息不正确，请检查密码");
    // Lists all four staff numbers, so rows using it test everything except permission.
    const QVariant all = QStringLiteral("5,7,12,112");
    const QVariant none;

    QTest::newRow("unknown user") << "NOBODY"
                                  << "right" << all << QStringList{nobody} << false << 0
                                  << "edtUser";
    // The code match is case-sensitive: "abc" does not find ABC.
    QTest::newRow("letter case differs")
        << "abc"
        << "right" << all << QStringList{nobody} << false << 0 << "edtUser";
    QTest::newRow("quote in the code")
        << "' or '1'='1"
        << "empty" << all << QStringList{nobody} << false << 0 << "edtUser";
    QTest::newRow("empty code") << ""
                                << "empty" << all << QStringList{nobody} << false << 0 << "edtUser";
    // 12 must not count as listed when it only appears inside 112 or 120.
    QTest::newRow("12 where 112 and 120 are listed")
        << "S12"
        << "right" << QVariant(QStringLiteral("112,120")) << QStringList{notPermitted} << false
        << 12 << "edtUser";
    QTest::newRow("12 where 5120 is listed")
        << "S12"
        << "right" << QVariant(QStringLiteral("5120")) << QStringList{notPermitted} << false << 12
        << "edtUser";
    QTest::newRow("no permission row")
        << "S12"
        << "right" << none << QStringList{notPermitted} << false << 12 << "edtUser";
    // S12 and S112 sign in with the old form, so the first sign-in upgrades them.
    const QString upgraded12 = QStringLiteral("用户S12 已经启用新密码算法，密码不变。");
    QTest::newRow("112 listed") << "S112"
                                << "right" << QVariant(QStringLiteral("112,120"))
                                << QStringList{QStringLiteral(
                                       "用户S112 已经启用新密码算法，密码不变。")}
                                << true << 112 << "";
    // Semicolons separate numbers as well as commas.
    QTest::newRow("12 listed between others") << "S12"
                                              << "right" << QVariant(QStringLiteral("112;12;120"))
                                              << QStringList{upgraded12} << true << 12 << "";
    QTest::newRow("12 listed last") << "S12"
                                    << "right" << QVariant(QStringLiteral("112,12"))
                                    << QStringList{upgraded12} << true << 12 << "";
    QTest::newRow("wrong password")
        << "ABC"
        << "wrong" << all << QStringList{wrong} << false << 5 << "edtPwd";
    QTest::newRow("empty password")
        << "ABC"
        << "empty" << all << QStringList{wrong} << false << 5 << "edtPwd";
    QTest::newRow("right password") << "ABC"
                                    << "right" << all << QStringList{} << true << 5 << "";
    // Blanks around the code are ignored; signIn trims the code the same way to find the right
    // password.
    QTest::newRow("blanks around the code") << "  ABC "
                                            << "right" << all << QStringList{} << true << 5 << "";
    // An integer permission value works like a one-number list.
    QTest::newRow("only number listed")
        << "ABC"
        << "right" << QVariant(5) << QStringList{} << true << 5 << "";
    // With an empty old password, the upgrade message says the new password is the staff code
    // itself.
    QTest::newRow("empty password upgraded")
        << "EMPTY"
        << "empty" << all
        << QStringList{QStringLiteral("用户EMPTY 已经启用新密码算法，原密码为空，新密码为EMPTY。")}
        << true << 7 << "";
}

void TestSimpleLogin::signIn() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QVariant, permission);
    QFETCH(QStringList, boxes);
    QFETCH(bool, accepted);
    QFETCH(int, staffNo);
    QFETCH(QString, focus);

    setPermission(permission);
    TfrmSimpleLogin w(*station, *db);
    QSignalSpy acceptedSpy(&w, &QDialog::accepted);
    w.show();
    w.edtUser->setText(user);
    // For codes missing from plain, such as NOBODY, "right" yields an empty password.
    w.edtPwd->setText(password == QLatin1String("right")   ? plain.value(TrimText(user))
                      : password == QLatin1String("wrong") ? freshPassword()
                                                           : QString());
    QTest::mouseClick(w.btnOk, Qt::LeftButton);

    QCOMPARE(boxTexts(), boxes);
    QCOMPARE(acceptedSpy.size(), accepted ? 1 : 0);
    // Acceptance hides the dialog; every refusal leaves it open.
    QCOMPARE(w.isVisible(), !accepted);
    QCOMPARE(station->CurrentStaffNo, staffNo);
    if (!accepted)
        QCOMPARE(w.focusWidget()->objectName(), focus);

    // The typed code is a bound value of the lookup, never part of its text.
    const QList<StatementLog::Entry> lookups =
        StatementLog::instance().matching(QStringLiteral("FROM BM_YGBM00 WHERE XKH000"));
    // Each click runs the staff lookup exactly once, even for the empty code and the quote row.
    QCOMPARE(lookups.size(), 1);
    QCOMPARE(lookups[0].sql, QStringLiteral("SELECT * FROM BM_YGBM00 WHERE XKH000 = :XKH000"));
}

// Cases for StaffNumberListed: a number counts as listed only as a whole run of ASCII digits.
void TestSimpleLogin::staffNumberListed_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("staffNo");
    QTest::addColumn<bool>("listed");

    QTest::newRow("alone") << "12" << 12 << true;
    QTest::newRow("first") << "12,112" << 12 << true;
    QTest::newRow("last") << "112,12" << 12 << true;
    QTest::newRow("inside a larger number") << "112,120" << 12 << false;
    QTest::newRow("leading zero is another text") << "012" << 12 << false;
    // Letters end a run, so 12 inside A12B counts as listed.
    QTest::newRow("between letters") << "A12B" << 12 << true;
    QTest::newRow("blank separated") << " 7 12 " << 12 << true;
    // A full-width digit is not an ASCII digit, so it does not join the 12 after it.
    QTest::newRow("full-width digits do not join") << "１12" << 12 << true;
    QTest::newRow("empty") << "" << 12 << false;
    QTest::newRow("zero") << "0" << 0 << true;
    // The minus sign is not part of the number, so "-12" does not list -12.
    QTest::newRow("negative") << "-12" << -12 << false;
}

void TestSimpleLogin::staffNumberListed() {
    QFETCH(QString, value);
    QFETCH(int, staffNo);
    QFETCH(bool, listed);
    QCOMPARE(TfrmSimpleLogin::StaffNumberListed(value, staffNo), listed);
}

// Dropping the table makes the permission read fail. Permission is checked before the password, so
// the dialog warns and stays open as rejected.
void TestSimpleLogin::failingPermissionQueryRefuses() {
    QString error;
    QVERIFY2(fx->runScript("DROP TABLE XT_XTCS00", &error), qPrintable(error));
    TfrmSimpleLogin w(*station, *db);
    w.show();
    w.edtUser->setText(QStringLiteral("S112"));
    w.edtPwd->setText(plain["S112"]);
    QTest::mouseClick(w.btnOk, Qt::LeftButton);

    const QList<RecordingDialogs::Box>& boxes = station->recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, int(BoxWarning));
    QCOMPARE(boxes[0].text,
             QStringLiteral("无法读取取单打印模块的使用权限，请稍后重试或联系系统管理员"));
    QVERIFY(w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(w.focusWidget(), w.edtUser);
    // The password was never checked.
    QVERIFY(StatementLog::instance().matching(QStringLiteral("XT_YYXT00")).isEmpty());
}

// Without the staff table, the lookup fails with an error box that names the table, and no staff
// number is set.
void TestSimpleLogin::failingLookupShowsErrorAndStays() {
    QString error;
    QVERIFY2(fx->runScript("DROP TABLE BM_YGBM00", &error), qPrintable(error));
    TfrmSimpleLogin w(*station, *db);
    w.show();
    w.edtUser->setText(QStringLiteral("S112"));
    QTest::mouseClick(w.btnOk, Qt::LeftButton);

    const QList<RecordingDialogs::Box>& boxes = station->recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, int(BoxError));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("BM_YGBM00"), Qt::CaseInsensitive),
             qPrintable(boxes[0].text));
    QVERIFY(w.isVisible());
    // Nothing was found, so CurrentStaffNo stays at its initial 0.
    QCOMPARE(station->CurrentStaffNo, 0);
}

// Return in the user field only moves focus to the password field. In the password field, both
// Return and keypad Enter submit.
void TestSimpleLogin::enterMovesOnAndSignsIn() {
    setPermission(QStringLiteral("112"));
    TfrmSimpleLogin w(*station, *db);
    QSignalSpy acceptedSpy(&w, &QDialog::accepted);
    w.show();
    QCOMPARE(w.focusWidget(), w.edtUser);

    QTest::keyClicks(w.edtUser, QStringLiteral("S112"));
    QTest::keyClick(w.edtUser, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.edtPwd);
    QVERIFY(station->recordedDialogs()->boxes.isEmpty()); // Enter there signs nobody in
    QCOMPARE(station->CurrentStaffNo, 0);

    // Escape does not close the window.
    QTest::keyClick(w.edtPwd, Qt::Key_Escape);
    QVERIFY(w.isVisible());

    QTest::keyClicks(w.edtPwd, freshPassword());
    QTest::keyClick(w.edtPwd, Qt::Key_Enter);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("登录信息不正确，请检查密码")});
    QVERIFY(w.isVisible());

    // The wrong password is cleared first, because keyClicks adds to the existing text.
    w.edtPwd->clear();
    QTest::keyClicks(w.edtPwd, plain["S112"]);
    QTest::keyClick(w.edtPwd, Qt::Key_Return);
    QCOMPARE(acceptedSpy.size(), 1);
    QCOMPARE(station->CurrentStaffNo, 112);
}

void TestSimpleLogin::runSimpleLogin_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancel closes the main window") << false;
    QTest::newRow("OK opens the desk") << true;
}

// RunSimpleLogin shows the dialog modally and returns whether the user signed in; the main window
// stays visible only on OK.
void TestSimpleLogin::runSimpleLogin() {
    QFETCH(bool, ok);
    setPermission(QStringLiteral("112"));
    QWidget mainWindow;
    mainWindow.show();

    // Whatever happens in the handler, a window left open must not hang the test.
    WindowWatch watch(WindowWatch::modal<TfrmSimpleLogin>(), [&](QWidget* window) {
        auto* w = static_cast<TfrmSimpleLogin*>(window);
        if (ok) {
            w->edtUser->setText(QStringLiteral("S112"));
            w->edtPwd->setText(plain["S112"]);
            w->btnOk->click();
        } else {
            w->btnCancel->click();
        }
    });

    // The call returns only after the handler has closed the modal dialog.
    QCOMPARE(RunSimpleLogin(*station, *db, &mainWindow), ok);
    QVERIFY(watch.acted());
    QVERIFY(!watch.forcedClose());
    // Cancel hides the window passed in; OK leaves it shown.
    QCOMPARE(mainWindow.isVisible(), ok);
    QCOMPARE(station->CurrentStaffNo, ok ? 112 : 0);
}

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each.
QTEST_MAIN(TestSimpleLogin)
#include "tst_simple_login.moc"
