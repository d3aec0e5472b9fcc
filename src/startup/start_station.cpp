#include "startup/start_station.h"

#include "cards/card_kind_table.h"
#include "cards/card_reader_library.h"
#include "cards/reader_configuration.h"
#include "core/error_text.h"
#include "core/settings_readers.h"
#include "core/station.h"
#include "core/station_health.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "messages/qt_translations.h"
#include "messages/run_reported.h"
#include "messages/station_printer.h"
#include "messages/widget_dialogs.h"
#include "platform/single_instance.h"
#include "platform/stop_signal.h"
#include "printing/print_reconcile.h"
#include "printing/query_result_library.h"
#include "signin/simple_login.h"
#include "startup/connect_database.h"
#include "startup/health_file.h"
#include "startup/main_window.h"
#include "startup/service_notice.h"
#include "startup/station_windows.h"

#include <QApplication>
#include <QLocale>
#include <QScopeGuard>

#include <memory>

void InitStationDefaults(Station& station) {
    ReadKioskSettings(station);
    station.SystemCode = QStringLiteral("A");
    station.OperatorName = QStringLiteral("GUEST");
}

namespace {

void setDisplayConventions() {
    // The texts the windows show use DisplayDateFormat and "HH:mm:ss" explicitly; the locale
    // makes the remaining platform formatting Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

// The health file of Login.INI [HEALTH] FILE becomes where the station reports its health; it
// is written at once, so a watcher finds it as soon as the station runs.
void InstallHealthFile(Station& station) {
    auto file = std::make_shared<HealthFile>(station.programFile(station.site.HEALTH.FILE),
                                             StationVersion());
    file->write();
    station.health = std::move(file);
}

// A stop request (SIGTERM, SIGINT): boxes still open close as if answered, and the main window
// closes, which ends the event loop once the current job has returned to it; the kiosk looks
// at stopRequested between its jobs.
void RequestStop(Station& station, QWidget* main) {
    station.stopRequested = true;
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        modal->close();
    }
    if (main)
        main->close();
}

// A start that failed: the health file says so, the error dialog shows why after
// "初始化失败！", and the program is to end.
void reportFailedStart(Station& station, const QString& text) {
    station.health->setState(StationHealth::State::error);
    station.dialogs->showErrorDialog(QStringLiteral("错误"), QStringLiteral("初始化失败！") + text,
                                     QString());
    station.terminationRequested = true;
}

} // namespace

bool StartStation(Station& station) {
    auto* dialogs = dynamic_cast<WidgetDialogs*>(station.dialogs.get());
    // The printer and the data module outlive the error guard: the start-up error dialog saves
    // and prints through them, so they must not be gone by the time it opens.
    std::unique_ptr<StationPrinter> printer;
    std::unique_ptr<TfrmDB> db;
    // However start-up ends, the dialogs let go of the data module and the printer before
    // those are freed (after the error dialog below has used them).
    const auto detach = qScopeGuard([dialogs] {
        if (dialogs)
            dialogs->attach(nullptr, nullptr);
    });
    // The single-instance marker is held until the process ends, error dialog included.
    SingleInstance instance(StationCaption());
    // The main window is freed before the data module its windows work on.
    std::unique_ptr<TfrmMain> main;
    // Ready and alive for the service manager while the window runs.
    std::unique_ptr<ServiceNotice> notice;
    // SIGTERM, SIGINT: the current job ends and the main window closes.
    StopSignal stop;
    QObject::connect(&stop, &StopSignal::received, &stop,
                     [&station, &main] { RequestStop(station, main.get()); });
    // A pause ends early once a stop is requested.
    if (auto* sleeper = dynamic_cast<BlockingSleeper*>(station.sleeper.get()))
        sleeper->setStopCheck(
            [&station] { return station.stopRequested || StopSignal::arrived(); });
    try {
        setDisplayConventions();
        ReadSiteSettings(station);
        if (auto* sleeper = dynamic_cast<BlockingSleeper*>(station.sleeper.get()))
            sleeper->setScalePercent(station.site.TEST.PAUSEPERCENT);

        if (!instance.acquire()) {
            CaptionBox(station, QStringLiteral("注意"), QStringLiteral("应用程序正在运行!"),
                       BoxInformation);
            return false;
        }
        // Only the running instance writes the health file.
        InstallHealthFile(station);

        // The site's card-reader library: the station does not run without it.
        auto library = std::make_unique<CardReaderLibrary>();
        library->load(station.programFolder);
        station.cardReader = std::move(library);
        // The site's report-printing library, likewise.
        auto reports = std::make_unique<QueryResultLibrary>();
        reports->load(station.programFolder);
        station.reportLibrary = std::move(reports);

        printer = std::make_unique<StationPrinter>(station);
        db = std::make_unique<TfrmDB>(station, station.programFolder);
        if (dialogs)
            dialogs->attach(db.get(), printer.get());
        QObject::connect(db.get(), &TfrmDB::reconnectFailed, db.get(),
                         [&station](const QString& text) { ErrorBox(station, text); });

        if (ConnectDatabase(station, *db, station.SystemCode, StationCaption()) ==
            ConnectDatabaseStopped) {
            station.health->setState(StationHealth::State::error);
            return false;
        }

        BuildReaderConfiguration(station, *db);
        // Claims that a station ended in the middle of a print left behind are given back.
        ReconcilePrintJournal(station, db->DBHis);

        // Asked to stop while starting: a clean end, without a main window.
        if (station.stopRequested || StopSignal::arrived())
            return true;

        main = std::make_unique<TfrmMain>(station, StationWindows(station, *db));
        TfrmMain* window = main.get();
        QObject::connect(window, &TfrmMain::signInRequested, window,
                         [&station, &db, window](bool* signedIn) {
                             *signedIn = RunSimpleLogin(station, *db, window);
                         });
        QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
            if (window->isMinimized())
                window->showNormal();
            window->raise();
            window->activateWindow();
        });
        window->show();
        notice = std::make_unique<ServiceNotice>(station);
    } catch (...) {
        reportFailedStart(station, ErrorText(std::current_exception()));
        return false;
    }
    // A stop that came while the window opened (its first message pauses) closed it before the
    // event loop ran, and such a close does not end a loop that starts afterwards.
    if (station.stopRequested || StopSignal::arrived())
        return true;
    // The station has started; what goes wrong in its event loop is no failed start.
    return RunReported([] { QApplication::exec(); },
                       [](const QString& text) {
                           qCritical().noquote()
                               << QStringLiteral("the station's event loop ended with an error: ") +
                                      text;
                       });
}

// CMake defines the version; a compile outside the build (the Windows sources check) has none.
#ifndef STATION_VERSION
#define STATION_VERSION "unknown"
#endif

QString StationVersion() {
    return QStringLiteral(STATION_VERSION);
}

int RunStation(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());
    QApplication::setApplicationVersion(StationVersion());
    LoadQtTranslations(app, QCoreApplication::applicationDirPath());

    Station station([](Station& s) { return std::make_unique<WidgetDialogs>(s); });
    station.programFolder = QCoreApplication::applicationDirPath();
    station.keys = StationKeys::load(station.programFile(QStringLiteral("Keys.INI")));

    InitStationDefaults(station);
    // A station that could not start (a failure reported at start-up, a second instance, a
    // refused connection) ends with a non-zero exit code for whoever started it.
    return StartStation(station) ? 0 : 1;
}
