#pragma once

#include "platform/service_notify.h"

class Station;

// While it lives, the service manager hears that the station is up and alive: READY=1 at once,
// then WATCHDOG=1 from the GUI thread, both from its event loop and from between the slices of
// the blocking pauses (a kiosk printing five reports pauses 25 s and is still alive). A GUI
// thread that is truly stuck stops the signal and the service manager restarts the station.
// Ends with STOPPING=1. Without a service manager nothing is sent.
class ServiceNotice final {
public:
    Q_DISABLE_COPY_MOVE(ServiceNotice)
    explicit ServiceNotice(Station& station);
    ~ServiceNotice();

private:
    Station& m_station;
    ServiceNotifier m_notifier;
};
