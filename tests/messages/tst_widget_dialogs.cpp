#include "core/station.h"
#include "messages/error_dialog.h"
#include "messages/message_helpers.h"
#include "messages/qt_translations.h"
#include "messages/songti_font.h"
#include "messages/widget_dialogs.h"
#include "support/window_watch.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A station whose boxes are the production ones, in the mode the test asks for.
struct WidgetStation {
    Station station{[](Station& s) { return std::make_unique<WidgetDialogs>(s); }};

    WidgetStation(const QString& SFRGQD, int CWKXSSJ) {
        station.kiosk.SFRGQD = SFRGQD;
        station.kiosk.CWKXSSJ = CWKXSSJ;
    }

    void show(bool errorDialog) {
        if (errorDialog)
            station.dialogs->showErrorDialog(
                QStringLiteral("错误"), QStringLiteral("ORA-03113: 通信通道的文件结尾"), QString());
        else
            ErrorBox(station, QStringLiteral("ORA-03113: 通信通道的文件结尾"));
    }
};

// About four seconds of polling: far longer than the one second the kiosk rows set.
constexpr int kPollsPastTheTimeout = 400;

} // namespace

class TestWidgetDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kioskBoxesCloseThemselves_data();
    void kioskBoxesCloseThemselves();
    void nestedBoxesAreCounted();
    void boxesSpeakChineseInTheStationsType();
};

void TestWidgetDialogs::kioskBoxesCloseThemselves_data() {
    QTest::addColumn<QString>("SFRGQD");
    QTest::addColumn<bool>("errorDialog");
    QTest::addColumn<bool>("closesItself");
    QTest::newRow("kiosk, message box") << "N" << false << true;
    QTest::newRow("kiosk, error dialog") << "N" << true << true;
    // Only an exact "Y" is the desk; anything else is a kiosk.
    QTest::newRow("lower-case y is a kiosk") << "y" << false << true;
    QTest::newRow("desk, message box") << "Y" << false << false;
    QTest::newRow("desk, error dialog") << "Y" << true << false;
}

void TestWidgetDialogs::kioskBoxesCloseThemselves() {
    QFETCH(QString, SFRGQD);
    QFETCH(bool, errorDialog);
    QFETCH(bool, closesItself);
    WidgetStation s(SFRGQD, 1);
    bool showingWhileOpen = false;
    // The watch only looks; at a kiosk nobody answers the box, and the call must still return.
    WindowWatch watch(
        WindowWatch::activeModal,
        [&](QWidget*) { showingWhileOpen = s.station.dialogs->isShowingBox(); },
        kPollsPastTheTimeout);
    s.show(errorDialog);
    QVERIFY(watch.acted());
    QVERIFY(showingWhileOpen);
    QCOMPARE(!watch.forcedClose(), closesItself);
    QVERIFY(!s.station.dialogs->isShowingBox());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestWidgetDialogs::nestedBoxesAreCounted() {
    // The error dialog's own box (a failed save) opens over it: both count, and closing the
    // inner one leaves the outer one showing.
    WidgetStation s(QStringLiteral("Y"), 30);
    QList<bool> showing;
    bool innerShown = false;
    WindowWatch outer(WindowWatch::modal<TfrmMessage>(), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmMessage*>(w);
        WindowWatch inner(WindowWatch::modal<QMessageBox>(), [&](QWidget* box) {
            showing.append(s.station.dialogs->isShowingBox());
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        dialog->Button1->click(); // no data module: the save fails with a box
        showing.append(s.station.dialogs->isShowingBox());
        innerShown = inner.acted();
        dialog->btnOK->click();
    });
    s.show(true);
    QVERIFY(outer.acted());
    QVERIFY(!outer.forcedClose());
    QVERIFY(innerShown);
    QCOMPARE(showing, (QList<bool>{true, true}));
    QVERIFY(!s.station.dialogs->isShowingBox());
}

void TestWidgetDialogs::boxesSpeakChineseInTheStationsType() {
    QTemporaryDir noProgramFolder;
    QVERIFY2(LoadQtTranslations(*qApp, noProgramFolder.path()),
             "qtbase_zh_CN.qm not found (package qt6-translations-l10n)");
    WidgetStation s(QStringLiteral("N"), 30);
    QString button;
    QFont textFont;
    WindowWatch watch(WindowWatch::modal<QMessageBox>(), [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        button = box->button(QMessageBox::Ok)->text();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("ORA-03113")))
                textFont = label->font();
        }
        box->button(QMessageBox::Ok)->click();
    });
    s.show(false);
    QVERIFY(watch.acted());
    QVERIFY(!watch.forcedClose());
    QCOMPARE(button.remove(QLatin1Char('&')), QStringLiteral("确定"));
    QCOMPARE(textFont.families(), SongtiFamilies());
    // Readable from a step away: well above the 12 px of a desktop dialog.
    QVERIFY2(textFont.pixelSize() >= 20, qPrintable(QString::number(textFont.pixelSize())));
}

QTEST_MAIN(TestWidgetDialogs)
#include "tst_widget_dialogs.moc"
