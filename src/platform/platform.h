#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// The operating-system services the station uses. One implementation per operating system
// (platform_linux.cpp, platform_windows.cpp), chosen by createSystemPlatform(); tests use
// FakePlatform.
class Platform {
public:
    virtual ~Platform() = default;

    // The first IPv4 address of this PC's own host name, dotted; empty when it cannot be found.
    virtual QString localIPv4() = 0;

    // Executable file names (with their full command text where the system gives it) of the
    // running processes.
    virtual QStringList runningProcesses() = 0;

    // True when a top-level window of this class name exists (only Windows has such a lookup).
    virtual bool topLevelWindowExists(const QString& className) = 0;

    // Sets the PC's local clock; the result is not checked by the station.
    virtual bool setLocalTime(const QDateTime& localTime) = 0;

    // Starts a program or opens a document the way the shell's "open" verb does. A bare file
    // name resolves against workingFolder first.
    virtual bool shellOpen(const QString& file, const QString& workingFolder) = 0;
};

std::unique_ptr<Platform> createSystemPlatform();

// A platform whose answers a test sets and whose actions it records.
class FakePlatform : public Platform {
public:
    QString localIPv4() override { return ip; }
    QStringList runningProcesses() override { return processes; }
    bool topLevelWindowExists(const QString& className) override {
        return windowClasses.contains(className);
    }
    bool setLocalTime(const QDateTime& localTime) override {
        clockSetTo.append(localTime);
        return true;
    }
    bool shellOpen(const QString& file, const QString& workingFolder) override {
        opened.append(file + QLatin1Char('|') + workingFolder);
        return true;
    }

    QString ip = QStringLiteral("192.168.10.21");
    QStringList processes;
    QStringList windowClasses;
    QList<QDateTime> clockSetTo;
    QStringList opened;
};
