#include "messages/widget_dialogs.h"
#include "startup/settings_readers.h"
#include "startup/station.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("检验自动取单"));

    Station station;
    station.programFolder = QCoreApplication::applicationDirPath();
    station.dialogs = std::make_unique<WidgetDialogs>();
    station.sleeper = std::make_unique<BlockingSleeper>();
    station.platform = createSystemPlatform();

    ReadKioskSettings(station);
    ReadSiteSettings(station);

    QLabel label(QStringLiteral("检验取单"));
    label.show();
    return app.exec();
}
