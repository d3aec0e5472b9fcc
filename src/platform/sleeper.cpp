#include "platform/sleeper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

void BlockingSleeper::sleep(int milliseconds) {
    // Let the windows repaint what was just set (a message, a caption) before blocking.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    milliseconds = static_cast<int>(qint64(milliseconds) * m_scalePercent / 100);
    if (milliseconds <= 0)
        return;
    // The end is fixed up front, so time spent in the hooks does not lengthen the pause.
    const QDeadlineTimer end(milliseconds, Qt::PreciseTimer);
    while (!end.hasExpired()) {
        if (m_stopWanted && m_stopWanted())
            return;
        // Rounded up to whole milliseconds, so the last slice does not spin on a remainder.
        const qint64 left = (end.remainingTimeNSecs() + 999999) / 1000000;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kSliceMs)));
        if (m_sliceHook)
            m_sliceHook();
    }
}

void BlockingSleeper::setSliceHook(std::function<void()> hook) {
    m_sliceHook = std::move(hook);
}

void BlockingSleeper::setStopCheck(std::function<bool()> stopWanted) {
    m_stopWanted = std::move(stopWanted);
}

void BlockingSleeper::setScalePercent(int percent) {
    m_scalePercent = std::clamp(percent, 0, 100);
}
