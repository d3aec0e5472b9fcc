#pragma once

#include "core/station.h"
#include "support/fake_platform.h"
#include "support/fixed_clock.h"
#include "support/recording_dialogs.h"
#include "support/recording_sleeper.h"

// A station for tests: boxes are recorded and answered, pauses are recorded and return at
// once, and the operating system is a fake whose answers the test sets. The clock is the
// system clock until a test installs a FixedClock.
class TestStation : public Station {
public:
    TestStation() : Station([](Station&) { return std::make_unique<RecordingDialogs>(); }) {
        sleeper = std::make_unique<RecordingSleeper>();
        platform = std::make_unique<FakePlatform>();
    }

    // The recording seams, or null where a test installed others.
    RecordingDialogs* recordedDialogs() const {
        return dynamic_cast<RecordingDialogs*>(dialogs.get());
    }
    RecordingSleeper* recordedSleeper() const {
        return dynamic_cast<RecordingSleeper*>(sleeper.get());
    }
    FakePlatform* fakePlatform() const { return dynamic_cast<FakePlatform*>(platform.get()); }
};
