// lis-screens: renders the station's start-up windows to PNG files for review (kiosk-mode main
// window, staff sign-in window, error dialog with its details open, a kiosk's error box with
// Qt's Chinese texts).
//   lis-screens FOLDER        (run it on a display, e.g. under xvfb-run)
#include "../screens_common.h"
#include "database/tfrm_db.h"
#include "messages/error_dialog.h"
#include "messages/message_helpers.h"
#include "messages/qt_translations.h"
#include "messages/station_printer.h"
#include "messages/widget_dialogs.h"
#include "signin/simple_login.h"
#include "startup/main_window.h"
#include "startup/station_windows.h"
#include "support/test_station.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

bool save(QWidget& widget, const QString& file) {
    widget.show();
    screens::settle(20, 20);
    return screens::save(widget, file);
}

bool render(const QDir& out) {
    TestStation station;
    station.programFolder = QCoreApplication::applicationDirPath();
    TfrmDB db(station, station.programFolder);
    StationPrinter printer(station);
    bool ok = true;

    {
        TfrmMain main(station, StationWindows(station, db));
        ok &= save(main, out.filePath(QStringLiteral("main-window-kiosk.png")));
    }
    {
        TfrmSimpleLogin login(station, db);
        ok &= save(login, out.filePath(QStringLiteral("sign-in.png")));
    }
    {
        TfrmMessage dialog(station, &db, &printer);
        dialog.setWindowTitle(QStringLiteral("错误"));
        const QString text = QStringLiteral("初始化失败！ORA-12541: TNS: 无监听程序");
        dialog.MemoMsg->setPlainText(text);
        dialog.setDetails(text + QStringLiteral("\r\n连接 His_DB 时服务器没有应答。"));
        dialog.show();
        dialog.btnDetails->click();
        dialog.mnoUser->setPlainText(QStringLiteral("建议：请检查网络连接后重新启动。"));
        ok &= save(dialog, out.filePath(QStringLiteral("error-dialog-expanded.png")));
    }
    {
        // An error box as a kiosk shows it, grabbed while it is open and then closed.
        LoadQtTranslations(*qApp, station.programFolder);
        WidgetDialogs dialogs(station);
        bool saved = false;
        QTimer::singleShot(200, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                screens::settle(20, 20);
                saved = screens::save(*box, out.filePath(QStringLiteral("message-box-kiosk.png")));
                box->close();
            }
        });
        dialogs.showBox(StationCaption(), QStringLiteral("ORA-03113: 通信通道的文件结尾"),
                        BoxError);
        ok &= saved;
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    return screens::run(argc, argv, "lis-screens", render);
}
