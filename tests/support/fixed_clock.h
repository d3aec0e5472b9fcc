#pragma once

#include "platform/clock.h"

// A clock that shows the time a test sets.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at = {}) : time(std::move(at)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};
