#include "messages/unattended_boxes.h"

#include "core/station.h"
#include "messages/songti_font.h"

#include <QDialog>
#include <QTimer>
#include <QtGlobal>

int UnattendedBoxTimeoutMs(const Station& station) {
    if (station.kiosk.SFRGQD == QLatin1String("Y"))
        return 0;
    // A day at most keeps the milliseconds inside an int whatever the setting says.
    const int seconds = qBound(1, station.kiosk.CWKXSSJ, 24 * 60 * 60);
    return seconds * 1000;
}

void CloseByItselfAtKiosk(const Station& station, QDialog& dialog, const QString& caption,
                          const QString& text) {
    const int timeoutMs = UnattendedBoxTimeoutMs(station);
    if (timeoutMs <= 0)
        return;
    qWarning().noquote() << QStringLiteral("[%1] %2").arg(caption, text);
    // The timer belongs to the dialog, so it goes with it when someone closes it first.
    auto* timer = new QTimer(&dialog);
    timer->setObjectName(QStringLiteral("tmrCloseBox"));
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, &dialog, &QDialog::accept);
    timer->start();
}

QFont MessageBoxFont() {
    return SongtiFont(24);
}
