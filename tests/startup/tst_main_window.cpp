/*
 * Checks how TfrmMain picks its start-up child window from three kiosk settings and a sign-in
 * answer, and whether it runs frameless. It also checks that child windows are found by class name
 * without regard to case and are opened only once, that an unknown class records an error box, and
 * that SingleInstance refuses a second holder of the same name. The real child windows are
 * replaced by labels built from placeholder factories. TestStation records dialogs instead of
 * showing them, so the tests read the boxes afterwards.
 */
#include "platform/single_instance.h"
#include "startup/main_window.h"
#include "support/test_station.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

// Builds a plain label to take the place of a real child window. The caption is also used as the
// window title.
QWidget* makeWindow(const QString& caption) {
    auto* window = new QLabel(caption);
    window->setWindowTitle(caption);
    return window;
}

// Three factories in the order that ChildWindows takes them. makeWindow sets no objectName, so the
// names that openChildren compares come from the main window's side.
TfrmMain::ChildWindows placeholderWindows() {
    return {[] { return makeWindow(QStringLiteral("自助取单")); },
            [] { return makeWindow(QStringLiteral("刷卡取单")); },
            [] { return makeWindow(QStringLiteral("自助取单NP")); }};
}

// Gives the objectName of each MDI sub-window's widget, in the area's list order. The list is
// empty when nothing has opened.
QStringList openChildren(const TfrmMain& main) {
    QStringList names;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        names.append(sub->widget()->objectName());
    return names;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modeTable_data();
    void modeTable();
    void openingTwiceShowsTheSameWindow();
    void unregisteredClassShowsErrorDialog();
    void secondInstanceIsRefused();
};

// The rows show that only an exact "Y" in SFRGQD picks the desk child frmJY_SKQD; any other value,
// even "y", gives the kiosk. On the kiosk path, ZZQDSFNPFS "Y" picks the NP variant. Only the desk
// path looks at RGQDDL, and only an exact "N" skips sign-in, so "n" still asks. Kiosk rows are
// frameless and desk rows are not. A refused sign-in opens no child.
void TestMainWindow::modeTable_data() {
    QTest::addColumn<QString>("SFRGQD");
    QTest::addColumn<QString>("RGQDDL");
    QTest::addColumn<QString>("ZZQDSFNPFS");
    QTest::addColumn<bool>("signInAccepts");
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("signInShown");
    QTest::addColumn<bool>("frameless");

    QTest::newRow("kiosk") << "N"
                           << "Y"
                           << "N" << false << "frmJY_ZZQD" << false << true;
    QTest::newRow("lower-case y is a kiosk") << "y"
                                             << "N"
                                             << "N" << false << "frmJY_ZZQD" << false << true;
    QTest::newRow("item-status kiosk") << "N"
                                       << "Y"
                                       << "Y" << false << "frmJY_ZZQDNP" << false << true;
    QTest::newRow("desk without sign-in") << "Y"
                                          << "N"
                                          << "N" << false << "frmJY_SKQD" << false << false;
    QTest::newRow("desk ignores ZZQDSFNPFS") << "Y"
                                             << "N"
                                             << "Y" << false << "frmJY_SKQD" << false << false;
    QTest::newRow("desk after sign-in") << "Y"
                                        << "Y"
                                        << "N" << true << "frmJY_SKQD" << true << false;
    QTest::newRow("lower-case n still signs in") << "Y"
                                                 << "n"
                                                 << "N" << true << "frmJY_SKQD" << true << false;
    QTest::newRow("sign-in cancelled") << "Y"
                                       << "Y"
                                       << "N" << false << "" << true << false;
}

void TestMainWindow::modeTable() {
    QFETCH(QString, SFRGQD);
    QFETCH(QString, RGQDDL);
    QFETCH(QString, ZZQDSFNPFS);
    QFETCH(bool, signInAccepts);
    QFETCH(QString, child);

    TestStation station;
    station.kiosk.SFRGQD = SFRGQD;
    station.kiosk.RGQDDL = RGQDDL;
    station.kiosk.ZZQDSFNPFS = ZZQDSFNPFS;
    TfrmMain main(station, placeholderWindows());
    bool signInShown = false;
    // The slot answers through the pointer. Sender and receiver share one thread, so the
    // connection is direct and TfrmMain reads the answer as soon as the emit returns.
    QObject::connect(&main, &TfrmMain::signInRequested, [&](bool* signedIn) {
        signInShown = true;
        *signedIn = signInAccepts;
    });
    main.show();
    // Registration is awaited with QTRY because it follows show() rather than the constructor. The
    // lower-case name also shows that registry lookups ignore case.
    QTRY_VERIFY(main.registry().isRegistered(QStringLiteral("tfrmjy_skqd")));

    QTRY_COMPARE(openChildren(main), child.isEmpty() ? QStringList() : QStringList{child});
    QTEST(signInShown, "signInShown");
    QTEST(bool(main.windowFlags() & Qt::FramelessWindowHint), "frameless");
    QVERIFY(main.windowState() & Qt::WindowMaximized);
    // A maximised child adds its caption in brackets, as multiple-document frames do.
    QVERIFY(main.windowTitle().startsWith(QStringLiteral("检验取单")));
    // No message box is recorded on any row, including the one where sign-in is cancelled.
    QVERIFY(station.recordedDialogs()->boxes.isEmpty());
}

// With default settings, the kiosk child opens by itself. Opening frmjy_zzqd again matches it
// without regard to case and adds no second window, while a different class adds one.
void TestMainWindow::openingTwiceShowsTheSameWindow() {
    TestStation station;
    TfrmMain main(station, placeholderWindows());
    main.show();
    QTRY_COMPARE(openChildren(main).size(), 1);
    QVERIFY(main.FindChildWindow(QStringLiteral("FRMJY_ZZQD")));
    QVERIFY(!main.FindChildWindow(QStringLiteral("frmJY_SKQD")));
    main.OpenChildWindow(QStringLiteral("frmjy_zzqd"));
    QCOMPARE(openChildren(main).size(), 1);
    // Class names compare without case: "frmJY_SKQD" finds TFrmJY_SKQD.
    main.OpenChildWindow(QStringLiteral("frmJY_SKQD"));
    QCOMPARE(openChildren(main).size(), 2);
}

// RegisterWindowClasses is called without show(), so no child opens by itself. An unknown name
// records exactly one error box, whose details carry the name with a T prefix, and no sub-window
// is added.
void TestMainWindow::unregisteredClassShowsErrorDialog() {
    TestStation station;
    TfrmMain main(station, placeholderWindows());
    main.RegisterWindowClasses();
    main.OpenChildWindow(QStringLiteral("frmNoSuchWindow"));
    const auto& boxes = station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].errorDialog);
    QCOMPARE(boxes[0].caption, QStringLiteral("错误"));
    QCOMPARE(boxes[0].text, QStringLiteral("没有注册,请在TfrmMain.FormShow中注册!"));
    QVERIFY(boxes[0].details.contains(QStringLiteral("TfrmNoSuchWindow")));
    QVERIFY(openChildren(main).isEmpty());
}

// A fresh UUID suffix keeps the name apart from any other process or earlier run. The refused
// acquire leads to raiseRequested on the holder, which may come later, hence QTRY_COMPARE.
void TestMainWindow::secondInstanceIsRefused() {
    const QString name =
        QStringLiteral("检验自助取单-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    QVERIFY(first.acquire());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(name);
    QVERIFY(!second.acquire());
    QTRY_COMPARE(raised.size(), 1);

    // Once the first has ended, a new station may start.
    QVERIFY(first.acquire());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
