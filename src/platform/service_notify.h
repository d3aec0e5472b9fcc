#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The station's side of the service manager's notification protocol (systemd's sd_notify):
// READY=1 once the station is up, WATCHDOG=1 while its GUI thread is alive. Without a notify
// socket in the environment (NOTIFY_SOCKET: not started as a notify service) and on systems
// without libsystemd every call does nothing.
//
// The station runs as the child of the kiosk compositor, so the watchdog's WATCHDOG_PID names
// the compositor; the watchdog is taken as meant for the station when WATCHDOG_PID is its own
// process or its parent.
class ServiceNotifier final : public QObject {
    Q_OBJECT

public:
    explicit ServiceNotifier(QObject* parent = nullptr);

    // A notify socket was given.
    bool active() const { return m_active; }
    // The watchdog time the service manager set; 0 when it wants no watchdog.
    qint64 watchdogMs() const { return m_watchdogMs; }

    // READY=1, then WATCHDOG=1 from a timer of the calling (GUI) thread every half of the
    // watchdog time, for as long as its event loop runs.
    void notifyReady();
    // STOPPING=1, and no more WATCHDOG=1.
    void notifyStopping();
    // WATCHDOG=1 when half the watchdog time has passed since the last one. Cheap otherwise:
    // the sleeper calls it between its slices.
    void petWatchdogIfDue();

private:
    void petWatchdog();
    bool send(const char* state);

    bool m_active = false;
    qint64 m_watchdogMs = 0;
    QTimer m_timer;
    QElapsedTimer m_sinceLastPet;
};
