#pragma once

#include "core/dialogs.h"
#include "core/reader_records.h"
#include "core/station_keys.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sleeper.h"

#include <QString>
#include <functional>
#include <memory>

class CardReader;
class ReportLibrary;
class StationHealth;

// Section ZZQD of LIS.INI: how the station behaves towards its users. Flags compare exactly.
struct KioskSettings {
    QString SFRGQD = QStringLiteral("N");      // "Y": staff desk
    QString SFYTMQD = QStringLiteral("N");     // barcode entry panel
    QString RGQDDL = QStringLiteral("Y");      // desk: "N" skips the sign-in window
    int MRDYZT = 0;                            // desk: status filter at opening
    QString RGQDYCGB = QStringLiteral("N");    // desk: "Y" hides the close button
    QString BLXXSJ = QStringLiteral("3");      // seconds a kiosk message stays
    QString SFZDDK = QStringLiteral("N");      // kiosk: poll the card reader
    QString BGQJTYX = QStringLiteral("0");     // days back for report searches
    QString JYXMCJYXTS = QStringLiteral("0");  // days back for items not yet collected
    QString SFDYTHD = QStringLiteral("N");     // print specimen-return receipts
    QString JYJK;                              // identification route
    QString SFQYNJP = QStringLiteral("N");     // on-screen keypad with the barcode panel
    QString ZZQDSFNPFS = QStringLiteral("N");  // item-status kiosk layout
    QString BTSWCXMZLXM = QStringLiteral("0"); // excluded treatment item ids
    QString KXBXSCW = QStringLiteral("N");     // kiosk: "Y" shows nothing while no card is there
    int CWKXSSJ = 30; // kiosk modes: seconds until a box or the error dialog closes itself
};

// Login.INI sections read at start: card readers, insurance interface programs, other.
struct SiteSettings {
    struct Ick {
        QString COM = QStringLiteral("1;");
        QString ICKJ = QStringLiteral("MW-RD-SD;");
        QString BRKL = QStringLiteral("SLE4442;");
        QString YGKL = QStringLiteral("SLE4442");
        QString YGKL2;
        QString COMIN = QStringLiteral("0"); // changed by card reading at run time
        QString AUTOC = QStringLiteral("0");
        QString AUTOO = QStringLiteral("0");
        QString CWXSFS = QStringLiteral("0");
    };
    struct InsuranceInterface {
        QString DIR;
        QString EXE;
        QString COMIN = QStringLiteral("0"); // changed by card reading at run time
    };
    struct Other {
        QString CSBB = QStringLiteral("N");
    };
    // [PRINT] PDFDIR: when set, every print job goes to a PDF file in that folder instead of
    // a printer (demo sites and machines without a printer). PRINTER: the print spooler's
    // queue for the jobs (empty: the spooler's default destination). JOBWAITMS: how long a
    // spooler job may take to finish before it is cancelled and counted as not printed (0: the
    // pause the kiosk makes for that print).
    struct Print {
        QString PDFDIR;
        QString PRINTER;
        int JOBWAITMS = 0;
    };
    // [HEALTH] FILE: the health file for whoever watches the kiosks (relative to the program
    // folder, or absolute).
    struct Health {
        QString FILE = QStringLiteral("health.json");
    };
    // [TEST] PAUSEPERCENT: every blocking pause is scaled to this percentage (0-100, default
    // 100), so tests and benchmarks can run whole card cycles quickly. Not for a real kiosk.
    struct Test {
        int PAUSEPERCENT = 100;
    };

    Ick ICK;
    InsuranceInterface YBJK{QString(), QStringLiteral("YYSFJK.EXE"), QStringLiteral("0")};
    InsuranceInterface TLJK{QString(), QStringLiteral("MTYYJK.EXE"), QStringLiteral("0")};
    Other OTHER;
    Print PRINT;
    Health HEALTH;
    Test TEST;
};

// Every program-wide value of the station, and the seams through which it reaches the user,
// the clock and the operating system. The program builds one; a test builds a fresh one.
class Station {
public:
    // Dialogs need the station they report for, and the station cannot build the windowed ones
    // itself (they live above it), so whoever builds a station says how its dialogs are made.
    using DialogsFactory = std::function<std::unique_ptr<Dialogs>(Station&)>;

    // The other seams start as the real ones: the blocking sleeper, the system clock and this
    // operating system's platform.
    explicit Station(const DialogsFactory& makeDialogs);
    ~Station();
    Q_DISABLE_COPY_MOVE(Station)

    // Folder of the executable (settings files, site libraries) and the process's current
    // folder (error log files, csbb.ini). Both end without a separator.
    QString programFolder;
    QString currentFolder;

    KioskSettings kiosk;
    SiteSettings site;
    StationKeys keys;

    QString SystemCode;   // "A" once InitStationDefaults ran
    QString OperatorName; // "GUEST" once InitStationDefaults ran
    int CurrentStaffNo = 0;

    // Set when an operation asked the application to end (a failed connection, a cancelled
    // sign-in); start-up stops and the event loop ends.
    bool terminationRequested = false;

    // Set when the station was asked to stop (SIGTERM, SIGINT): the current job ends, the
    // remaining ones are left for the next visit, no new one starts, and the main window
    // closes, so the process exits with 0.
    bool stopRequested = false;

    // Results of the last card read.
    QString CardNo;
    QString CardInnerNo;
    QString CardMessage;
    int CardReadCount = 0;

    // The card readers and their card kinds (BuildReaderConfiguration).
    ReaderConfiguration readers;

    // "Y" while the insurance interface program of [YBJK] / [TLJK] runs, else "N"; set by
    // DetectInsuranceInterface at every card read.
    QString YBJKRunning = QStringLiteral("N");
    QString TLJKRunning = QStringLiteral("N");

    // The site's libraries, loaded at start: the card reader (cards/) and the report printer
    // (printing/). Shared pointers, so this bottom layer holds them without knowing them.
    std::shared_ptr<CardReader> cardReader;
    std::shared_ptr<ReportLibrary> reportLibrary;

    // Where the kiosk reports its health (the health file's writer in the program; a plain
    // recorder in tests that look at it). Never null.
    std::shared_ptr<StationHealth> health;

    // Seams to the user, to time and to the operating system.
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Sleeper> sleeper;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Platform> platform;

    // Full path of a file in the program folder or the current folder.
    QString programFile(const QString& name) const;
    QString currentFile(const QString& name) const;
};
