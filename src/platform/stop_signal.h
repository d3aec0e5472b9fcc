#pragma once

#include <QObject>

class QSocketNotifier;

// A request from outside to stop the station: SIGTERM (the service manager stopping it) and
// SIGINT (Ctrl+C in a terminal), on Linux. The signal handler only sets a flag and writes one
// byte into a pipe, the two things a handler may safely do; the pipe wakes the event loop,
// which emits received() on the GUI thread. Elsewhere nothing is installed.
//
// One object at a time: it installs the handlers when built and puts the previous ones back
// when destroyed.
class StopSignal final : public QObject {
    Q_OBJECT
public:
    explicit StopSignal(QObject* parent = nullptr);
    ~StopSignal() override;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // True once a stop signal arrived, even before the event loop has run since: code that
    // blocks the thread (a pause) can look at it.
    static bool arrived();

Q_SIGNALS:
    // A stop signal arrived; emitted on the thread that built this object, once per wake-up.
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
