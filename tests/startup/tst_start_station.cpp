/*
 * Drives the station's start-up in the test process on a demo site folder and checks how it ends.
 * Each test builds a SiteFolder, may break one part of it, then runs InitStationDefaults and
 * StartStation. StartStation returns only once the main window closes, so a WindowWatch closes any
 * main window that appears; on a good start it is closed only after its first child window has
 * opened. Afterwards each test checks StartStation's result, the boxes the station recorded, the
 * session rows in XT_XTLJ00 and whether a main window is still visible.
 */
#include "messages/error_dialog.h"
#include "messages/message_helpers.h"
#include "messages/widget_dialogs.h"
#include "platform/single_instance.h"
#include "startup/main_window.h"
#include "startup/start_station.h"
#include "support/demo_site.h"
#include "support/test_station.h"
#include "support/window_watch.h"
#include "test_support.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// A demo site folder as the set-up lays it out: settings files, Keys.INI, the stand-in
// card-reader library and the demo database.
struct SiteFolder : DemoSite {
    SiteFolder() {
        // The start-up sets the station's identity itself.
        station.SystemCode.clear();
        station.OperatorName.clear();
        QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"),
                    station.programFile(QStringLiteral("Keys.INI")));
        QFile::copy(QStringLiteral(ICK_DLL_PATH),
                    station.programFile(QStringLiteral("ICK_DLL.so")));
        QFile::copy(QStringLiteral(QUERYRESULT_PATH),
                    station.programFile(QStringLiteral("QueryResult.so")));
    }

    // Counts the rows sessionNotes reads from XT_XTLJ00, so a test can compare the count before
    // and after a start.
    int sessionRows() const { return int(sessionNotes().size()); }
};

// The production error dialog, saved from once it is open; other boxes are only recorded.
class SavingDialogs : public WidgetDialogs {
public:
    explicit SavingDialogs(Station& station) : WidgetDialogs(station) {}
    QStringList boxes;
    QStringList errorDialogs;

    void showBox(const QString&, const QString& text, int) override { boxes << text; }
    void showErrorDialog(const QString& title, const QString& text,
                         const QString& details) override {
        errorDialogs << text;
        // The watch is set up before the base call, so it is already waiting when the modal
        // TfrmMessage opens; it clicks Button1 and then btnOK on that dialog.
        WindowWatch save(WindowWatch::modal<TfrmMessage>(), [](QWidget* w) {
            auto* dialog = static_cast<TfrmMessage*>(w);
            dialog->Button1->click();
            dialog->btnOK->click();
        });
        WidgetDialogs::showErrorDialog(title, text, details);
        // True only when the watch reached the dialog and did not have to force it shut, which
        // means the buttons' work ran.
        savedFromDialog = save.acted() && !save.forcedClose();
    }
    bool savedFromDialog = false;
};

// Returns the first visible top-level TfrmMain, or nullptr when there is none. The tests use it
// both as a watch condition and to check that no main window is left.
TfrmMain* openMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TfrmMain*>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

} // namespace

class TestStartStation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsToTheKioskWindow();
    void failuresEndWithoutMainWindow_data();
    void failuresEndWithoutMainWindow();
    void secondInstanceEndsAtOnce();
    void startUpErrorDialogSavesThroughTheDataModule();
};

void TestStartStation::startsToTheKioskWindow() {
    SiteFolder site;
    const int before = site.sessionRows();
    QStringList children;
    bool frameless = false;
    // The main window once its first child window is open.
    const auto mainWithChild = []() -> QWidget* {
        TfrmMain* main = openMainWindow();
        return main && !main->mdiArea()->subWindowList().isEmpty() ? main : nullptr;
    };
    // Records the window flags and the child windows' object names before closing the main window.
    // Closing it is what lets StartStation return.
    WindowWatch watch(mainWithChild, [&](QWidget* w) {
        auto* main = static_cast<TfrmMain*>(w);
        frameless = main->windowFlags() & Qt::FramelessWindowHint;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            children.append(sub->widget()->objectName());
        main->close();
    });
    // Every test sets the station's defaults right before StartStation, after the site folder has
    // been laid out or broken.
    InitStationDefaults(site.station);
    QVERIFY(StartStation(site.station));
    QVERIFY(watch.acted());
    QVERIFY(!watch.forcedClose());

    QCOMPARE(children, QStringList{QStringLiteral("frmJY_ZZQD")});
    QVERIFY(frameless);
    QCOMPARE(site.station.SystemCode, QStringLiteral("A"));
    QCOMPARE(site.station.OperatorName, QStringLiteral("GUEST"));
    QVERIFY(site.station.cardReader);
    QVERIFY(site.station.reportLibrary);
    QCOMPARE(site.station.readers.ReaderCount, 1);
    // A good start that ends when the window closes adds exactly two session rows, for example 5
    // before and 7 after.
    QCOMPARE(site.sessionRows(), before + 2);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
}

// Each row gives the part to break, the start of the expected message and whether that message
// comes as an error dialog rather than a plain box.
void TestStartStation::failuresEndWithoutMainWindow_data() {
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("errorDialog");
    QTest::newRow("no card-reader library") << "library"
                                            << "初始化失败！找不到读卡动态连接库" << true;
    QTest::newRow("no report-printing library") << "reports"
                                                << "初始化失败！找不到报告打印动态连接库" << true;
    QTest::newRow("no Keys.INI") << "keys"
                                 << "初始化失败！" << true;
    QTest::newRow("FirstLogin.INI not hexadecimal")
        << "firstlogin"
        << "初始化失败！Error: not a Hex String" << true;
    QTest::newRow("database missing") << "database"
                                      << "第一次连接数据库失败！" << false;
}

void TestStartStation::failuresEndWithoutMainWindow() {
    QFETCH(QString, breakage);
    QFETCH(QString, message);
    QFETCH(bool, errorDialog);
    SiteFolder site;
    if (breakage == QLatin1String("library"))
        QFile::remove(site.station.programFile(QStringLiteral("ICK_DLL.so")));
    if (breakage == QLatin1String("reports"))
        QFile::remove(site.station.programFile(QStringLiteral("QueryResult.so")));
    if (breakage == QLatin1String("keys"))
        site.station.keys = StationKeys();
    if (breakage == QLatin1String("firstlogin"))
        writeGbk(site.station.programFile(QStringLiteral("FirstLogin.INI")),
                 QStringLiteral("[MAIN]\nFirstName=ZZ====ZZ++++\nFirstPass=ZZ====ZZ++++\n"));
    if (breakage == QLatin1String("database"))
        QFile::remove(site.station.programFile(QStringLiteral("demo.db")));

    // A main window that opens after all is noted and closed, which ends the start-up.
    WindowWatch watch(openMainWindow, [](QWidget* main) { main->close(); });
    InitStationDefaults(site.station);
    QVERIFY(!StartStation(site.station));

    QVERIFY(!watch.acted());
    QVERIFY(!openMainWindow());
    const auto& boxes = site.station.recordedDialogs()->boxes;
    // Each failure must produce exactly one box, and no main window may open.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].errorDialog, errorDialog);
    // Only error dialogs carry a caption to check; the database row expects a plain box.
    if (errorDialog)
        QCOMPARE(boxes[0].caption, QStringLiteral("错误"));
    // The message may carry details after the expected start, and on failure QVERIFY2 prints the
    // full text.
    QVERIFY2(boxes[0].text.startsWith(message), qPrintable(boxes[0].text));
    if (breakage == QLatin1String("keys"))
        QVERIFY(boxes[0].text.contains(QStringLiteral("Keys.INI")));
    if (breakage == QLatin1String("reports"))
        QVERIFY(boxes[0].text.contains(QStringLiteral("QueryResult.so")));
}

void TestStartStation::secondInstanceEndsAtOnce() {
    SiteFolder site;
    const int before = site.sessionRows();
    // Holding the single-instance marker under the station's caption makes StartStation find a
    // station already running. If the marker cannot be taken, a real station holds it and the test
    // is skipped.
    SingleInstance running(StationCaption());
    if (!running.acquire())
        QSKIP("a station is running on this machine");
    WindowWatch watch(openMainWindow, [](QWidget* main) { main->close(); });
    InitStationDefaults(site.station);
    QVERIFY(!StartStation(site.station));
    QVERIFY(!watch.acted());
    const auto& boxes = site.station.recordedDialogs()->boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("注意"));
    QCOMPARE(boxes[0].text, QStringLiteral("应用程序正在运行!"));
    QCOMPARE(boxes[0].kind, int(BoxInformation));
    QCOMPARE(site.sessionRows(), before); // nothing was connected
    QVERIFY(!openMainWindow());
}

// A failure after the connection (here the card-kind table is missing) shows the start-up error
// dialog while the data module is still there: saving it writes an error row.
void TestStartStation::startUpErrorDialogSavesThroughTheDataModule() {
    SiteFolder site;
    // The connection still succeeds without this table, so the start fails later, while the data
    // module is open.
    site.sql(QStringLiteral("drop table IC_KLDM00"));
    auto dialogs = std::make_unique<SavingDialogs>(site.station);
    SavingDialogs* seen = dialogs.get();
    // The station now owns the dialogs; seen stays valid for as long as site lives.
    site.station.dialogs = std::move(dialogs);
    const int before = site.column("select count(*) from XT_ERROR0").value(0).toInt();

    WindowWatch watch(openMainWindow, [](QWidget* main) { main->close(); });
    InitStationDefaults(site.station);
    QVERIFY(!StartStation(site.station));
    QVERIFY(!watch.acted());

    QCOMPARE(seen->errorDialogs.size(), 1);
    QVERIFY(seen->savedFromDialog);
    QVERIFY2(seen->errorDialogs[0].startsWith(QStringLiteral("初始化失败！")),
             qPrintable(seen->errorDialogs[0]));
    // No plain box may appear besides the error dialog; on failure, the recorded texts are printed
    // joined by '|'.
    QVERIFY2(seen->boxes.isEmpty(), qPrintable(seen->boxes.join(QLatin1Char('|'))));
    QCOMPARE(site.column("select count(*) from XT_ERROR0").value(0).toInt(), before + 1);
    QVERIFY(!openMainWindow());
}

// QTEST_MAIN creates a QApplication, which these widget tests need for their windows and dialogs.
QTEST_MAIN(TestStartStation)
#include "tst_start_station.moc"
