#include "startup/start_station.h"

#include "cards/card_kind_table.h"
#include "cards/card_reader_library.h"
#include "cards/reader_configuration.h"
#include "core/settings_readers.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "messages/station_printer.h"
#include "messages/widget_dialogs.h"
#include "platform/single_instance.h"
#include "printing/print_reconcile.h"
#include "printing/query_result_library.h"
#include "signin/simple_login.h"
#include "startup/connect_database.h"
#include "startup/main_window.h"
#include "startup/service_notice.h"
#include "startup/station_windows.h"

#include <QApplication>
#include <QLocale>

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

} // namespace

bool StartStation(Station& station) {
    auto* dialogs = dynamic_cast<WidgetDialogs*>(station.dialogs.get());
    // The printer and the data module outlive the error guard: the start-up error dialog saves
    // and prints through them, so they must not be gone by the time it opens.
    std::unique_ptr<StationPrinter> printer;
    std::unique_ptr<TfrmDB> db;
    // However start-up ends, the dialogs let go of the data module and the printer before
    // those are freed (after the error dialog below has used them).
    struct DetachDialogs {
        WidgetDialogs* dialogs;
        ~DetachDialogs() {
            if (dialogs)
                dialogs->attach(nullptr, nullptr);
        }
    } detach{dialogs};
    // The single-instance marker is held until the process ends, error dialog included.
    SingleInstance instance(StationCaption());
    bool ran = false;
    try {
        setDisplayConventions();
        ReadSiteSettings(station);

        if (!instance.acquire()) {
            CaptionBox(station, QStringLiteral("注意"), QStringLiteral("应用程序正在运行!"),
                       BoxInformation);
            return false;
        }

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
        db->onReconnectFailed = [&station](const QString& text) { ErrorBox(station, text); };

        if (ConnectDatabase(station, *db, station.SystemCode, StationCaption()) ==
            ConnectDatabaseStopped)
            return false;

        BuildReaderConfiguration(station, *db);
        // Claims that a station ended in the middle of a print left behind are given back.
        ReconcilePrintJournal(station, db->DBHis);

        TfrmMain main(station, StationWindows(station, *db));
        main.signIn = [&station, &db, &main] { return RunSimpleLogin(station, *db, &main); };
        QObject::connect(&instance, &SingleInstance::raiseRequested, &main, [&main] {
            if (main.isMinimized())
                main.showNormal();
            main.raise();
            main.activateWindow();
        });
        main.show();
        const ServiceNotice notice(station);
        QApplication::exec();
        ran = true;
    } catch (const StationError& e) {
        station.dialogs->showErrorDialog(QStringLiteral("错误"),
                                         QStringLiteral("初始化失败！") + e.message(), QString());
        station.terminationRequested = true;
    } catch (const std::exception& e) {
        station.dialogs->showErrorDialog(
            QStringLiteral("错误"),
            QStringLiteral("初始化失败！") + QString::fromLocal8Bit(e.what()), QString());
        station.terminationRequested = true;
    }
    return ran;
}

int RunStation(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());

    Station station([](Station& s) { return std::make_unique<WidgetDialogs>(s); });
    station.programFolder = QCoreApplication::applicationDirPath();
    station.keys = StationKeys::load(station.programFile(QStringLiteral("Keys.INI")));

    InitStationDefaults(station);
    // A station that could not start (a failure reported at start-up, a second instance, a
    // refused connection) ends with a non-zero exit code for whoever started it.
    return StartStation(station) ? 0 : 1;
}
