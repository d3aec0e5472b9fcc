// lis-desk-screens: renders the staff desk on the demo hospital database to PNG files for
// review, at the size of the screen it runs on: one with a sample's ordinary results and one
// with microbiology findings.
//   xvfb-run -s "-screen 0 1360x768x24" lis-desk-screens FOLDER
#include "core/station_keys.h"
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "startup/main_window.h"
#include "startup/station_windows.h"
#include "support/test_station.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

namespace {

void settle() {
    for (int i = 0; i < 25; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(QWidget& window, const QString& file) {
    settle();
    return window.grab().save(file);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: lis-desk-screens FOLDER\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    QTemporaryDir site;
    TestStation station;
    station.programFolder = site.path();
    station.currentFolder = site.path();
    station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
    station.kiosk.SFRGQD = QStringLiteral("Y");
    station.kiosk.RGQDDL = QStringLiteral("N");
    station.CurrentStaffNo = 1001;
    const QString dbPath = station.programFile(QStringLiteral("demo.db"));
    DemoDatabaseOptions options;
    options.keys = station.keys;
    buildDemoDatabase(dbPath, options);

    TfrmDB db(station, station.programFolder);
    db.Timer1.stop();
    openDemoMainConnection(db.DBHis, dbPath, station.keys);

    TfrmMain main(station, StationWindows(station, db));
    main.show();
    settle();
    auto* desk = main.findChild<TFrmJY_SKQD*>(QStringLiteral("FrmJY_SKQD"));
    if (!desk) {
        QTextStream(stderr) << "lis-desk-screens: the desk did not open\n";
        return 1;
    }
    bool ok = true;
    desk->edtGHH->setText(QStringLiteral("M000001"));
    QTest::keyClick(desk->edtGHH, Qt::Key_Return);
    desk->DBGridEh2->setCurrentIndex(desk->listModel()->index(3, 1));
    ok &= save(main, out.filePath(QStringLiteral("desk-results-%1.png").arg(size)));

    desk->btnClear->click();
    desk->Edit_TXM->setText(QStringLiteral("100000000901"));
    QTest::keyClick(desk->Edit_TXM, Qt::Key_Return);
    ok &= save(main, out.filePath(QStringLiteral("desk-microbiology-%1.png").arg(size)));

    QTextStream(stdout) << (ok ? "saved in " : "could not save in ") << out.absolutePath() << "\n";
    return ok ? 0 : 1;
}
