// Stand-in for the site's speech program Speak.exe.
//
//   Speak.exe -f REQUEST -o OUTPUT -s
//
// Reads the first line of the request file (GBK text, as the station writes it; a name without
// a folder is taken from the working folder) and speaks it with espeak-ng's Mandarin voice. With
// a sound device it speaks aloud; without one it writes the speech to the WAV file named in its
// own settings (the demo). The output file named by -o is left alone, and so is the request:
// the station removes both before its next announcement. -s (speak at once) is accepted.
//
// Settings: "Speak.ini" beside the program (GBK):
//   [Speak]
//   Voice=cmn          espeak-ng voice (default cmn)
//   WavFile=spoken.wav WAV file for a PC without a sound device; relative to the program's
//                      folder; empty: such a PC cannot speak
//   Device=auto        auto (a sound device if there is one), wav (always the file), or sound
//
// Exit codes: 0 spoken, 2 bad command line, 3 request unreadable, 4 nowhere to speak to,
// 5 espeak-ng failed or is missing.

#include "common/site_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTextStream>

namespace {

struct Settings {
    QString voice = QStringLiteral("cmn");
    QString wavFile;
    QString device = QStringLiteral("auto");
};

// Speak.ini [Speak]: Voice, WavFile and Device; an empty voice or device keeps the default.
Settings readSettings(const QString& path) {
    Settings s;
    const QHash<QString, QString> values = site_ini::readKeyValues(path);
    const QString voice = values.value(QStringLiteral("SPEAK/VOICE"));
    if (!voice.isEmpty())
        s.voice = voice;
    s.wavFile = values.value(QStringLiteral("SPEAK/WAVFILE"));
    const QString device = values.value(QStringLiteral("SPEAK/DEVICE"));
    if (!device.isEmpty())
        s.device = device.toLower();
    return s;
}

bool hasSoundDevice() {
    const QStringList devices =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*p")}, QDir::System);
    return !devices.isEmpty();
}

int fail(int code, const QString& text) {
    QTextStream(stderr) << "Speak.exe: " << text << '\n';
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString request;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("-f") || a == QLatin1String("-o")) && i + 1 < args.size()) {
            if (a == QLatin1String("-f"))
                request = args[i + 1];
            ++i;
        } else if (a != QLatin1String("-s")) {
            return fail(2, QStringLiteral("unknown option ") + a);
        }
    }
    if (request.isEmpty())
        return fail(2, QStringLiteral("usage: Speak.exe -f REQUEST -o OUTPUT -s"));

    const QDir programFolder(QCoreApplication::applicationDirPath());
    const Settings settings = readSettings(programFolder.filePath(QStringLiteral("Speak.ini")));

    QFile file(request);
    if (!file.open(QIODevice::ReadOnly))
        return fail(3, QStringLiteral("cannot read ") + request);
    const QByteArray firstLine = file.readLine(64 * 1024);
    const QString text = site_ini::fromGbk(firstLine).trimmed();
    file.close();
    if (text.isEmpty())
        return fail(3, QStringLiteral("nothing to say in ") + request);

    QStringList espeak = {QStringLiteral("-v"), settings.voice};
    const bool toDevice = settings.device == QLatin1String("sound") ||
                          (settings.device == QLatin1String("auto") && hasSoundDevice());
    if (!toDevice) {
        if (settings.wavFile.isEmpty())
            return fail(4, QStringLiteral("no sound device and no [Speak] WavFile set"));
        const QString wav = QFileInfo(settings.wavFile).isAbsolute()
                                ? settings.wavFile
                                : programFolder.filePath(settings.wavFile);
        espeak << QStringLiteral("-w") << wav;
    }
    espeak << QStringLiteral("--") << text;

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("espeak-ng"), espeak);
    if (!process.waitForStarted(10000))
        return fail(5, QStringLiteral("espeak-ng cannot be started"));
    process.waitForFinished(120000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(5, QStringLiteral("espeak-ng failed"));
    return 0;
}
