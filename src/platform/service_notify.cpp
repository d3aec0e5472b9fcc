/*
 * Implements the station's side of the service manager's notification protocol. The constructor
 * decides once whether a notify socket exists and how long the watchdog is. notifyReady then pets
 * the watchdog from a repeating timer, and blocking code pets it through petWatchdogIfDue.
 * notifyStopping zeroes the watchdog time, so no later pet goes out.
 */
#include "platform/service_notify.h"

#include <QtGlobal>

#ifdef STATION_SD_NOTIFY
#include <systemd/sd-daemon.h>
#include <unistd.h>
#endif

namespace {

#ifdef STATION_SD_NOTIFY
// WATCHDOG_USEC in milliseconds when the watchdog is meant for this process: WATCHDOG_PID unset,
// ours, or our parent's (the compositor the service starts the station in); else 0.
qint64 watchdogForThisProcess() {
    uint64_t usec = 0;
    // sd_watchdog_enabled answers positive only when the watchdog applies to this process itself,
    // so the parent case below reads the environment by hand.
    if (sd_watchdog_enabled(0, &usec) > 0)
        return static_cast<qint64>(usec / 1000);
    bool pidOk = false;
    const qint64 pid = qEnvironmentVariableIntValue("WATCHDOG_PID", &pidOk);
    if (!pidOk || pid != static_cast<qint64>(getppid()))
        return 0;
    bool usecOk = false;
    const qulonglong given = qEnvironmentVariable("WATCHDOG_USEC").toULongLong(&usecOk);
    // For example, WATCHDOG_USEC=30000000 gives 30000 ms; an unparsable value turns the watchdog
    // off.
    return usecOk ? static_cast<qint64>(given / 1000) : 0;
}
#endif

} // namespace

ServiceNotifier::ServiceNotifier(QObject* parent) : QObject(parent) {
#ifdef STATION_SD_NOTIFY
    m_active = !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
    if (m_active)
        m_watchdogMs = watchdogForThisProcess();
#endif
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ServiceNotifier::petWatchdog);
}

void ServiceNotifier::notifyReady() {
    if (!send("READY=1"))
        return;
    if (m_watchdogMs > 0) {
        petWatchdog();
        // Half the watchdog time, but at least 1 ms: 30000 ms gives a pet every 15000 ms.
        m_timer.start(static_cast<int>(qMax<qint64>(m_watchdogMs / 2, 1)));
    }
}

void ServiceNotifier::notifyStopping() {
    m_timer.stop();
    m_watchdogMs = 0;
    send("STOPPING=1");
}

void ServiceNotifier::petWatchdogIfDue() {
    // The clock stays invalid until the first pet is sent, so nothing goes out before notifyReady.
    if (m_watchdogMs > 0 && m_sinceLastPet.isValid() &&
        m_sinceLastPet.elapsed() >= m_watchdogMs / 2)
        petWatchdog();
}

void ServiceNotifier::petWatchdog() {
    if (m_watchdogMs > 0 && send("WATCHDOG=1"))
        m_sinceLastPet.start();
}

bool ServiceNotifier::send(const char* state) {
#ifdef STATION_SD_NOTIFY
    return m_active && sd_notify(0, state) > 0;
#else
    Q_UNUSED(state);
    return false;
#endif
}
