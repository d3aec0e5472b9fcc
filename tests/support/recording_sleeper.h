#pragma once

#include "platform/sleeper.h"

#include <QList>
#include <functional>

// Notes every pause instead of blocking, and returns at once (or runs a hook first).
class RecordingSleeper : public Sleeper {
public:
    void sleep(int milliseconds) override {
        pauses.append(milliseconds);
        if (onSleep)
            onSleep(milliseconds);
    }
    // Notes the part already spent waiting, then the rest as a pause.
    void sleepRest(int milliseconds, int waitedMs) override {
        waited.append(waitedMs);
        Sleeper::sleepRest(milliseconds, waitedMs);
    }
    int total() const {
        int sum = 0;
        for (int p : pauses)
            sum += p;
        return sum;
    }

    QList<int> pauses;
    QList<int> waited; // the waited part of each sleepRest
    std::function<void(int)> onSleep;
};
