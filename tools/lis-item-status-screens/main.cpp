// lis-item-status-screens: renders the item-status kiosk on the demo database to PNG files for
// review: a pickup with the coloured list (printable, in the laboratory, printed) and its
// take-card prompt, a list with nothing printable, and a card without lab items; at 1366 x 768
// and at 1920 x 1080.
//   lis-item-status-screens FOLDER        (run it on a display, e.g. under xvfb-run)
#include "../screens_common.h"
#include "cards/card_reader_library.h"
#include "kiosk/tfrm_jy_zzqdnp.h"
#include "support/claiming_report_library.h"
#include "support/demo_folder.h"
#include "support/simulated_card_reader.h"

namespace {

// The simulated reader: the card on port 1 is a text file in the library's card folder.
class SimulatedReader {
public:
    SimulatedReader() { library = loadSimulatedCardReader(m_dir.path()); }
    // A hospital IC card of the demo: its inner number has "8" in front.
    void put(const QString& number) {
        QString inner = number;
        inner[0] = QLatin1Char('8');
        putSimulatedCard(m_dir.path(), number, inner);
    }
    std::shared_ptr<CardReaderLibrary> library;

private:
    QTemporaryDir m_dir;
};

bool renderAt(const QSize& size, const QDir& out, SimulatedReader& reader) {
    DemoFolder site;
    TestStation& station = site.station;
    QDir::setCurrent(site.dir.path());
    const std::unique_ptr<TfrmDB> db = site.dataModule();

    station.cardReader = reader.library;
    configureOneSimulatedReader(station, *db);
    station.reportLibrary = std::make_shared<ClaimingReportLibrary>();
    station.kiosk.ZZQDSFNPFS = QStringLiteral("Y");
    station.kiosk.SFZDDK = QStringLiteral("N"); // the pictures are taken between the ticks
    station.kiosk.BGQJTYX = QStringLiteral("0");
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());

    TfrmJY_ZZQDNP window(station, *db, KioskServices{});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(size);
    window.show();
    screens::settle();

    // Zhang Wei: two printable reports, one in the laboratory, one printed before. The picture
    // is taken at the pause after the take-card prompt.
    bool ok = true;
    int pause = 0;
    station.recordedSleeper()->onSleep = [&](int) {
        if (++pause == 3)
            ok &=
                screens::save(window, out.filePath(QStringLiteral("item-status-pickup") + suffix));
    };
    reader.put(QStringLiteral("110000100000001"));
    window.tmrReadICKTimer();
    station.recordedSleeper()->onSleep = nullptr;

    // Li Na: items in the laboratory only, nothing printable.
    reader.put(QStringLiteral("110000100000002"));
    window.tmrReadICKTimer();
    screens::settle();
    ok &= screens::save(window,
                        out.filePath(QStringLiteral("item-status-nothing-printable") + suffix));

    // Ma Chao: health-check items only.
    reader.put(QStringLiteral("110000100000013"));
    window.tmrReadICKTimer();
    screens::settle();
    ok &= screens::save(window, out.filePath(QStringLiteral("item-status-no-items") + suffix));

    // The printer's fault in the prompt area, with the status line for staff.
    window.ShowPrinterStatus(QStringLiteral("打印机已停止"));
    static_cast<PickupScreen&>(window).showPrinterFault();
    screens::settle();
    ok &= screens::save(window, out.filePath(QStringLiteral("item-status-printer-fault") + suffix));
    QDir::setCurrent(QDir::tempPath());
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    return screens::run(argc, argv, "lis-item-status-screens", [](const QDir& out) {
        SimulatedReader reader;
        bool ok = true;
        for (const QSize& size : {QSize(1366, 768), QSize(1920, 1080)})
            ok &= renderAt(size, out, reader);
        return ok;
    });
}
