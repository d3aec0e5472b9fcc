// lis-desk-screens: renders the staff desk on the demo hospital database to PNG files for
// review, at the size of the screen it runs on: one with a sample's ordinary results and one
// with microbiology findings.
//   xvfb-run -s "-screen 0 1360x768x24" lis-desk-screens FOLDER
#include "../screens_common.h"
#include "desk/tfrm_jy_skqd.h"
#include "startup/main_window.h"
#include "startup/station_windows.h"
#include "support/demo_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace {

// The desk's main window is given a longer settle than the kiosk windows before each picture.
bool save(QWidget& window, const QString& file) {
    screens::settle(25, 20);
    return screens::save(window, file);
}

bool render(const QDir& out) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    DemoFolder site;
    TestStation& station = site.station;
    station.kiosk.SFRGQD = QStringLiteral("Y");
    station.kiosk.RGQDDL = QStringLiteral("N");
    station.CurrentStaffNo = 1001;
    const std::unique_ptr<TfrmDB> db = site.dataModule();

    TfrmMain main(station, StationWindows(station, *db));
    main.show();
    screens::settle(25, 20);
    auto* desk = main.findChild<TFrmJY_SKQD*>(QStringLiteral("FrmJY_SKQD"));
    if (!desk) {
        QTextStream(stderr) << "lis-desk-screens: the desk did not open\n";
        return false;
    }
    auto* registration = desk->findChild<QLineEdit*>(QStringLiteral("edtGHH"));
    auto* barcode = desk->findChild<QLineEdit*>(QStringLiteral("Edit_TXM"));
    auto* list = desk->findChild<QTableView*>(QStringLiteral("DBGridEh2"));
    auto* clear = desk->findChild<QPushButton*>(QStringLiteral("btnClear"));
    if (!registration || !barcode || !list || !clear) {
        QTextStream(stderr) << "lis-desk-screens: a control of the desk is missing\n";
        return false;
    }
    bool ok = true;
    registration->setText(QStringLiteral("M000001"));
    QTest::keyClick(registration, Qt::Key_Return);
    list->setCurrentIndex(list->model()->index(3, 1));
    ok &= save(main, out.filePath(QStringLiteral("desk-results-%1.png").arg(size)));

    clear->click();
    barcode->setText(QStringLiteral("100000000901"));
    QTest::keyClick(barcode, Qt::Key_Return);
    ok &= save(main, out.filePath(QStringLiteral("desk-microbiology-%1.png").arg(size)));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    return screens::run(argc, argv, "lis-desk-screens", render);
}
