#pragma once

#include "platform/platform.h"

// A platform whose answers a test sets and whose actions it records.
class FakePlatform : public Platform {
public:
    using Platform::shellOpen;

    struct ShellCall {
        QString file;
        QString parameters;
        QString workingFolder;
    };

    QString localIPv4() override { return ip; }
    QStringList runningProcesses() override { return processes; }
    bool topLevelWindowExists(const QString& className) override {
        return windowClasses.contains(className, Qt::CaseInsensitive);
    }
    bool setLocalTime(const QDateTime& localTime) override {
        clockSetTo.append(localTime);
        return true;
    }
    bool shellOpen(const QString& file, const QString& parameters,
                   const QString& workingFolder) override {
        opened.append(file + QLatin1Char('|') + workingFolder);
        shellCalls.append({file, parameters, workingFolder});
        return shellOpenResult;
    }

    QString ip = QStringLiteral("192.168.10.21");
    QStringList processes;
    QStringList windowClasses; // compared without regard to case, as Windows does
    QList<QDateTime> clockSetTo;
    QStringList opened; // "file|workingFolder" of every shellOpen
    QList<ShellCall> shellCalls;
    bool shellOpenResult = true;
};

// A fake platform that records every call and starts programs through the real one; nothing
// else is real (the PC's clock in particular is never set).
class RealShellPlatform : public FakePlatform {
public:
    using Platform::shellOpen;
    bool shellOpen(const QString& file, const QString& parameters,
                   const QString& workingFolder) override {
        FakePlatform::shellOpen(file, parameters, workingFolder);
        return m_real->shellOpen(file, parameters, workingFolder);
    }

private:
    std::unique_ptr<Platform> m_real = CreateSystemPlatform();
};
