#pragma once

#include <QtGlobal>
#include <functional>

// Every blocking pause of the station (message display, print pauses, exchange waits) goes
// through a sleeper. The production one repaints and then blocks the GUI thread; the recording
// one used by tests notes the duration and returns at once (or runs a hook).
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
    // A pause that was already partly spent waiting (on print jobs to finish): `waitedMs` of
    // it are over, the rest is slept. The recording sleeper notes both parts.
    virtual void sleepRest(int milliseconds, int waitedMs) {
        sleep(qMax(0, milliseconds - qMax(0, waitedMs)));
    }
};

// Blocks in slices of at most kSliceMs. Between slices it calls the slice hook (the service
// watchdog is petted from there, so a long pause is not taken for a stuck station) and asks the
// stop check, which ends the pause early when it answers true (the station is being stopped).
class BlockingSleeper final : public Sleeper {
public:
    static constexpr int kSliceMs = 250;

    void sleep(int milliseconds) override;

    // Called on the sleeping thread between two slices, and once after the last one.
    void setSliceHook(std::function<void()> hook);
    // Asked before each slice; true ends the pause at once.
    void setStopCheck(std::function<bool()> stopWanted);
    // Every pause lasts this percentage of what was asked (0-100; values outside are clamped).
    // Tests and benchmarks run whole cycles quickly with it; a kiosk keeps 100.
    void setScalePercent(int percent);
    int scalePercent() const { return m_scalePercent; }

private:
    int m_scalePercent = 100;
    std::function<void()> m_sliceHook;
    std::function<bool()> m_stopWanted;
};
