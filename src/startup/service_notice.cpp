/*
 * While a service manager is active, pets its watchdog from the blocking sleeper's slices,
 * announcing ready on construction and stopping on destruction.
 */
#include "startup/service_notice.h"

#include "core/station.h"
#include "platform/sleeper.h"

namespace {

BlockingSleeper* blockingSleeper(Station& station) {
    return dynamic_cast<BlockingSleeper*>(station.sleeper.get());
}

} // namespace

ServiceNotice::ServiceNotice(Station& station) : m_station(station) {
    if (!m_notifier.active())
        return;
    if (BlockingSleeper* sleeper = blockingSleeper(m_station))
        sleeper->setSliceHook([this] { m_notifier.petWatchdogIfDue(); });
    m_notifier.notifyReady();
}

ServiceNotice::~ServiceNotice() {
    if (!m_notifier.active())
        return;
    // The hook captures this object, so it is removed before the object goes.
    if (BlockingSleeper* sleeper = blockingSleeper(m_station))
        sleeper->setSliceHook({});
    m_notifier.notifyStopping();
}
