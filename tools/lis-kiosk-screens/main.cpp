// lis-kiosk-screens: renders the kiosk window on the demo database to PNG files for review: the
// idle screen with its keypad, a barcode being keyed in, a message, the printing notice, the
// notice of reports that did not print, the printer's fault with the status line for staff, and
// that of a broken setting,
// each at 1360 x 768 and at 1920 x 1080.
//   lis-kiosk-screens FOLDER        (run it on a display, e.g. under xvfb-run)
#include "../screens_common.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "support/demo_folder.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

bool renderAt(const QSize& size, const QDir& out) {
    DemoFolder site;
    TestStation& station = site.station;
    const std::unique_ptr<TfrmDB> db = site.dataModule();

    station.kiosk.SFYTMQD = QStringLiteral("Y");
    station.kiosk.SFQYNJP = QStringLiteral("Y");
    station.kiosk.BGQJTYX = QStringLiteral("0");
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());

    TfrmJY_ZZQD kiosk(station, *db, KioskServices{});
    kiosk.setAttribute(Qt::WA_DeleteOnClose, false);
    kiosk.resize(size);
    kiosk.show();
    screens::settle();
    bool ok = screens::save(kiosk, out.filePath(QStringLiteral("kiosk-idle") + suffix));

    for (const char* key : {"btn1", "btn10", "btn10", "btn10", "btn10", "btn10", "btn1"})
        kiosk.findChild<QPushButton*>(QString::fromLatin1(key))->click();
    screens::settle();
    ok &= screens::save(kiosk, out.filePath(QStringLiteral("kiosk-keypad") + suffix));
    kiosk.findChild<QLineEdit*>(QStringLiteral("edtTXM"))->clear();

    // The pauses are where the window shows its texts: take the pictures there.
    QString next;
    station.recordedSleeper()->onSleep = [&](int) {
        if (!next.isEmpty())
            ok &= screens::save(kiosk, out.filePath(next + suffix));
        next.clear();
    };
    next = QStringLiteral("kiosk-message");
    kiosk.ShowKioskMessage(QStringLiteral("10"));
    next = QStringLiteral("kiosk-print-failure");
    kiosk.ShowPrintFailure(2, 1);

    // The printer out of paper: the status line for staff on the idle screen, and the
    // patient's message when a pickup meets it.
    kiosk.ShowPrinterStatus(QStringLiteral("缺纸"));
    screens::settle();
    ok &= screens::save(kiosk, out.filePath(QStringLiteral("kiosk-printer-status") + suffix));
    next = QStringLiteral("kiosk-printer-fault");
    kiosk.ShowPrinterFault();
    kiosk.ShowPrinterStatus(QString());

    // Zhang Wei's barcode: three reports print, one report is still in the laboratory.
    next = QStringLiteral("kiosk-printing");
    kiosk.findChild<QLineEdit*>(QStringLiteral("edtTXM"))->setText(QStringLiteral("100000000101"));
    kiosk.FindReportsByBarcode();

    // A kiosk whose day count is broken serves nobody and says so.
    station.kiosk.BGQJTYX = QStringLiteral("1 or 1=1");
    TfrmJY_ZZQD refusing(station, *db, KioskServices{});
    refusing.setAttribute(Qt::WA_DeleteOnClose, false);
    refusing.resize(size);
    refusing.show();
    screens::settle();
    ok &= screens::save(refusing, out.filePath(QStringLiteral("kiosk-settings-fault") + suffix));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    return screens::run(argc, argv, "lis-kiosk-screens", [](const QDir& out) {
        bool ok = true;
        for (const QSize& size : {QSize(1360, 768), QSize(1920, 1080)})
            ok &= renderAt(size, out);
        return ok;
    });
}
