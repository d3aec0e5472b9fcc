#pragma once

// Every blocking pause of the station (message display, print pauses, exchange waits) goes
// through a sleeper. The production one repaints and then blocks the GUI thread; the recording
// one used by tests notes the duration and returns at once (or runs a hook).
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
};

class BlockingSleeper : public Sleeper {
public:
    void sleep(int milliseconds) override;
};
