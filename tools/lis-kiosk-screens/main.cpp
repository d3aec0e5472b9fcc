// lis-kiosk-screens: renders the kiosk window on the demo database to PNG files for review: the
// idle screen with its keypad, a barcode being keyed in, a message, and the printing notice,
// each at 1360 x 768 and at 1920 x 1080.
//   lis-kiosk-screens FOLDER        (run it on a display, e.g. under xvfb-run)
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "support/test_station.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool renderAt(const QSize& size, const QDir& out) {
    QTemporaryDir site;
    TestStation station;
    station.programFolder = site.path();
    station.currentFolder = site.path();
    station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
    const QString dbPath = site.filePath(QStringLiteral("demo.db"));
    DemoDatabaseOptions options;
    options.keys = station.keys;
    buildDemoDatabase(dbPath, options);

    TfrmDB db(station, site.path());
    db.Timer1.stop();
    openDemoMainConnection(db.DBHis, dbPath, station.keys);

    station.kiosk.SFYTMQD = QStringLiteral("Y");
    station.kiosk.SFQYNJP = QStringLiteral("Y");
    station.kiosk.BGQJTYX = QStringLiteral("0");
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());

    TfrmJY_ZZQD kiosk(station, db, KioskServices{});
    kiosk.setAttribute(Qt::WA_DeleteOnClose, false);
    kiosk.resize(size);
    kiosk.show();
    settle();
    bool ok = kiosk.grab().save(out.filePath(QStringLiteral("kiosk-idle") + suffix));

    for (const char* key : {"btn1", "btn10", "btn10", "btn10", "btn10", "btn10", "btn1"})
        kiosk.findChild<QPushButton*>(QString::fromLatin1(key))->click();
    settle();
    ok &= kiosk.grab().save(out.filePath(QStringLiteral("kiosk-keypad") + suffix));
    kiosk.findChild<QLineEdit*>(QStringLiteral("edtTXM"))->clear();

    // The pauses are where the window shows its texts: take the pictures there.
    QString next;
    station.recordedSleeper()->onSleep = [&](int) {
        if (!next.isEmpty())
            ok &= kiosk.grab().save(out.filePath(next + suffix));
        next.clear();
    };
    next = QStringLiteral("kiosk-message");
    kiosk.ShowKioskMessage(QStringLiteral("10"));

    // Zhang Wei's barcode: three reports print, one report is still in the laboratory.
    next = QStringLiteral("kiosk-printing");
    kiosk.findChild<QLineEdit*>(QStringLiteral("edtTXM"))->setText(QStringLiteral("100000000101"));
    kiosk.FindReportsByBarcode();
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: lis-kiosk-screens FOLDER\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    bool ok = true;
    for (const QSize& size : {QSize(1360, 768), QSize(1920, 1080)})
        ok &= renderAt(size, out);
    QTextStream(stdout) << (ok ? "saved in " : "could not save in ") << out.absolutePath() << "\n";
    return ok ? 0 : 1;
}
