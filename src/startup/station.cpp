/*
 * Builds a Station whose dialogs and sleeper record, whose clock is the system's and whose
 * platform is fake, and resolves file names under its program and current folders.
 */
#include "startup/station.h"

#include "cards/card_reader_library.h"

#include <QDir>

Station::Station()
    : currentFolder(QDir::currentPath()), dialogs(std::make_unique<RecordingDialogs>()),
      sleeper(std::make_unique<RecordingSleeper>()), clock(std::make_unique<SystemClock>()),
      platform(std::make_unique<FakePlatform>()) {}

Station::~Station() = default;

// Null once dialogs holds any other kind of object; the sleeper and platform accessors behave
// alike.
RecordingDialogs* Station::recordedDialogs() const {
    return dynamic_cast<RecordingDialogs*>(dialogs.get());
}

RecordingSleeper* Station::recordedSleeper() const {
    return dynamic_cast<RecordingSleeper*>(sleeper.get());
}

FakePlatform* Station::fakePlatform() const {
    return dynamic_cast<FakePlatform*>(platform.get());
}

QString Station::programFile(const QString& name) const {
    return QDir(programFolder).filePath(name);
}

QString Station::currentFile(const QString& name) const {
    return QDir(currentFolder).filePath(name);
}
