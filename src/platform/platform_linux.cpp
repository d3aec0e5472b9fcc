#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QStandardPaths>

#include <ctime>

namespace {

// argv[0] of a process: the program name it was started under. Only the first argument is
// needed, so at most a page of the command line is read.
QString programNameOf(const QString& pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = cmdline.read(4096);
    const qsizetype end = head.indexOf('\0');
    return QFile::decodeName(end < 0 ? head : head.left(end));
}

// The resolved executable of a process; empty for kernel threads and for processes of other
// users when this one lacks the right to look.
QString executableOf(const QString& pid) {
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program whose file was replaced or removed while it runs still runs.
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

// Where a shell "open" finds a file: a bare name in the working folder first, then on the
// search path; a relative path against the working folder.
QString resolveForOpen(const QString& file, const QString& workingFolder) {
    if (file.isEmpty())
        return {};
    const QString base = workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
    const QFileInfo local(QDir(base), file);
    if (local.exists())
        return local.absoluteFilePath();
    if (!file.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(file);
    return {};
}

class LinuxPlatform : public Platform {
public:
    QString localIPv4() override {
        const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
        if (info.error() != QHostInfo::NoError)
            return {};
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
        }
        return {};
    }

    QStringList runningProcesses() override {
        QStringList result;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : entries) {
            bool numeric = false;
            pid.toLongLong(&numeric);
            if (!numeric)
                continue;
            // A process may end while it is looked at; whatever could be read counts.
            const QString executable = executableOf(pid);
            const QString program = programNameOf(pid);
            if (!executable.isEmpty())
                result.append(executable);
            if (!program.isEmpty() && program != executable)
                result.append(program);
        }
        return result;
    }

    bool topLevelWindowExists(const QString&) override { return false; }

    bool setLocalTime(const QDateTime& localTime) override {
        // Needs the right to set the clock (CAP_SYS_TIME); a refusal is not an error for the
        // station.
        if (!localTime.isValid())
            return false;
        const qint64 ms = localTime.toMSecsSinceEpoch();
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        return clock_settime(CLOCK_REALTIME, &ts) == 0;
    }

    bool shellOpen(const QString& file, const QString& parameters,
                   const QString& workingFolder) override {
        const QString path = resolveForOpen(file, workingFolder);
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return QProcess::startDetached(path, QProcess::splitCommand(parameters), workingFolder);
        // A document opens in the program the desktop associates with it.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return false;
        return QProcess::startDetached(opener, {path}, workingFolder);
    }
};

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform() {
    return std::make_unique<LinuxPlatform>();
}
