#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>

namespace {

class LinuxPlatform : public Platform {
public:
    QString localIPv4() override
    {
        const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
        if (info.error() != QHostInfo::NoError)
            return {};
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
        }
        return {};
    }

    QStringList runningProcesses() override
    {
        // Each process as its executable file name; the command line is appended after a
        // blank so that a program started through an interpreter is found by its script name.
        QStringList result;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids) {
            bool numeric = false;
            pid.toInt(&numeric);
            if (!numeric)
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            QStringList names;
            for (const QByteArray& arg : args) {
                if (!arg.isEmpty())
                    names.append(QFileInfo(QString::fromLocal8Bit(arg)).fileName());
            }
            if (!names.isEmpty())
                result.append(names.join(QLatin1Char(' ')));
        }
        return result;
    }

    bool topLevelWindowExists(const QString&) override { return false; }

    bool setLocalTime(const QDateTime& localTime) override
    {
        // Needs the right to set the clock; a refusal is not an error for the station.
        return QProcess::execute(QStringLiteral("date"),
                                 {QStringLiteral("-s"),
                                  localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}) == 0;
    }

    bool shellOpen(const QString& file, const QString& workingFolder) override
    {
        QString program = file;
        const QFileInfo local(QDir(workingFolder), file);
        if (!file.contains(QLatin1Char('/')) && local.exists())
            program = local.absoluteFilePath();
        return QProcess::startDetached(program, {}, workingFolder);
    }
};

} // namespace

std::unique_ptr<Platform> createSystemPlatform()
{
    return std::make_unique<LinuxPlatform>();
}
