#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The operating-system services the station uses. One implementation per operating system
// (platform_linux.cpp, platform_windows.cpp), chosen by CreateSystemPlatform(); tests use a fake.
class Platform {
public:
    virtual ~Platform() = default;

    // The first IPv4 address of this PC's own host name, dotted; empty when it cannot be found.
    virtual QString localIPv4() = 0;

    // The executable of every running process, as the system names it: a bare file name
    // ("YYSFJK.EXE") or a full path. A process may be listed under more than one text (Linux
    // lists the resolved executable and the program name it was started under). An empty list
    // when the processes cannot be walked.
    virtual QStringList runningProcesses() = 0;

    // True when a top-level window of this class name exists (only Windows has such a lookup;
    // elsewhere none is ever found).
    virtual bool topLevelWindowExists(const QString& className) = 0;

    // Sets the PC's local clock; false when the system refused (the station does not check).
    virtual bool setLocalTime(const QDateTime& localTime) = 0;

    // Starts a program or opens a document the way the shell's "open" verb does, with a
    // command-line parameter text, shown without taking the focus. A bare file name resolves
    // against workingFolder first (the process's current folder when workingFolder is empty),
    // then against the search path. The started program runs in workingFolder, or inherits the
    // current folder when it is empty. False when nothing could be started.
    virtual bool shellOpen(const QString& file, const QString& parameters,
                           const QString& workingFolder) = 0;

    bool shellOpen(const QString& file, const QString& workingFolder) {
        return shellOpen(file, QString(), workingFolder);
    }
};

std::unique_ptr<Platform> CreateSystemPlatform();
