/*
 * Builds a station with the real sleeper, clock and platform and gives full paths in its two
 * folders.
 */
#include "core/station.h"

#include "core/station_health.h"

#include <QDir>

Station::Station(const DialogsFactory& makeDialogs)
    : currentFolder(QDir::currentPath()), health(std::make_shared<StationHealth>()),
      sleeper(std::make_unique<BlockingSleeper>()), clock(std::make_unique<SystemClock>()),
      platform(CreateSystemPlatform()) {
    // dialogs is made in the body, after every other member, so the factory receives a station
    // already built.
    dialogs = makeDialogs(*this);
}

Station::~Station() = default;

QString Station::programFile(const QString& name) const {
    return QDir(programFolder).filePath(name);
}

QString Station::currentFile(const QString& name) const {
    return QDir(currentFolder).filePath(name);
}
