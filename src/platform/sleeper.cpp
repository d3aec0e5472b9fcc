#include "platform/sleeper.h"

#include <QCoreApplication>
#include <QThread>

void BlockingSleeper::sleep(int milliseconds) {
    // Let the windows repaint what was just set (a message, a caption) before blocking.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
