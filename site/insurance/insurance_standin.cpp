// Stand-in for the site's medical-insurance interface programs (YYSFJK.EXE, MTYYJK.EXE).
//
// It watches its exchange folder for "Request.txt", takes the request away, and answers with
// "reply.txt" the way the real programs do:
//
//   line 1  the request's section, e.g. "[mzghsk]"
//   line 2  "reply=TRUE" (the request was understood) or "reply=FALSE"
//   line 3  "success=TRUE" or "success=FALSE"
//   line 4  "cardno=..." (insurance card), "cpudata=..." (CPU card), "valid0=FALSE" (a card
//           the insurance declared invalid) or "message=..." (what went wrong)
//   line 5  "id0000=..." (insurance card: the holder's identity number)
//
// The answer comes from a scenario: the card on the reader (a card file) or a canned reply
// file, with an optional delay, a program that never answers, or a reply that is left
// half-written. Options come from the command line or from the program's own settings file
// (the executable's name with ".INI", section [JK]); the command line wins.
//
// Card file (GBK, key=value, ";" starts a comment; a missing file means no card on the reader):
//   CARDNO=   card number
//   ID0000=   the holder's identity number
//   CPUDATA=  data of an insurance CPU card (its number is inside, see the station's reader)
//   VALID=N   the insurance declares the card invalid
//
// Both files are read anew for every request, so a test can change the card between requests.

#include "common/site_ini.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

const char* const kRequestFile = "Request.txt";
const char* const kReplyFile = "reply.txt";

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? encoder.encode(text) : text.toLatin1();
}

QByteArray readFile(const QString& path, qint64 limit, bool* ok = nullptr) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.read(limit) : QByteArray();
    if (ok)
        *ok = opened && file.error() == QFileDevice::NoError;
    return bytes;
}

struct Scenario {
    QString dir;
    QString cardFile;
    QString replyFile;
    int delayMs = 0;
    bool neverAnswer = false;
    bool halfWritten = false;
    QString keepDir;
    int pollMs = 50;
};

class InterfaceProgram : public QObject {
public:
    explicit InterfaceProgram(Scenario scenario) : m_scenario(std::move(scenario)) {
        m_poll.setInterval(m_scenario.pollMs);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
    }

    void start() { m_poll.start(); }

private:
    QString exchangeFile(const char* name) const {
        return QDir(m_scenario.dir).filePath(QLatin1String(name));
    }

    void say(const QString& text) {
        std::fputs(text.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void look() {
        if (m_busy || m_scenario.neverAnswer)
            return;
        const QString requestPath = exchangeFile(kRequestFile);
        if (!QFileInfo(requestPath).isFile())
            return;
        bool ok = false;
        const QByteArray request = readFile(requestPath, 4096, &ok);
        if (!ok)
            return; // still being written: next time
        if (!takeAway(requestPath))
            return;
        const QString section = requestSection(request);
        say(QStringLiteral("request %1").arg(section));
        m_busy = true;
        QTimer::singleShot(m_scenario.delayMs, this, [this, section] {
            answer(section);
            m_busy = false;
        });
    }

    bool takeAway(const QString& requestPath) {
        if (m_scenario.keepDir.isEmpty())
            return QFile::remove(requestPath);
        ++m_taken;
        const QString kept =
            QDir(m_scenario.keepDir)
                .filePath(QStringLiteral("request-%1.txt").arg(m_taken, 4, 10, QLatin1Char('0')));
        QFile::remove(kept);
        if (QFile::rename(requestPath, kept))
            return true;
        return QFile::copy(requestPath, kept) && QFile::remove(requestPath);
    }

    // "[control]", "[reset]" or "[mzghsk]" from the request's first line.
    static QString requestSection(const QByteArray& request) {
        const QString text = site_ini::fromGbk(request);
        const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        return first.toLower();
    }

    QByteArray replyFor(const QString& section) const {
        if (!m_scenario.replyFile.isEmpty())
            return readFile(m_scenario.replyFile, 1024 * 1024);

        QStringList lines{section.isEmpty() ? QStringLiteral("[reply]") : section};
        const bool cardPresent =
            !m_scenario.cardFile.isEmpty() && QFileInfo(m_scenario.cardFile).isFile();
        const QHash<QString, QString> card =
            cardPresent ? site_ini::readKeyValues(m_scenario.cardFile) : QHash<QString, QString>();
        const bool invalid = card.value(QStringLiteral("VALID")).toUpper() == QLatin1String("N");

        if (section == QLatin1String("[control]")) {
            lines << QStringLiteral("reply=TRUE") << QStringLiteral("success=TRUE")
                  << QStringLiteral("message=端口已释放");
        } else if (section == QLatin1String("[reset]") || section == QLatin1String("[mzghsk]")) {
            // A read: the CPU card's data, or the insurance card's number and id number.
            const bool cpu = section == QLatin1String("[reset]");
            const QString value =
                card.value(cpu ? QStringLiteral("CPUDATA") : QStringLiteral("CARDNO"));
            lines << QStringLiteral("reply=TRUE");
            if (!cardPresent)
                lines << QStringLiteral("success=FALSE")
                      << QStringLiteral("message=读卡器上没有卡");
            else if (invalid)
                lines << QStringLiteral("success=FALSE") << QStringLiteral("valid0=FALSE");
            else if (value.isEmpty())
                lines << QStringLiteral("success=FALSE")
                      << (cpu ? QStringLiteral("message=不是医保CPU卡")
                              : QStringLiteral("message=不是医保卡"));
            else if (cpu)
                lines << QStringLiteral("success=TRUE") << QStringLiteral("cpudata=") + value;
            else
                lines << QStringLiteral("success=TRUE") << QStringLiteral("cardno=") + value
                      << QStringLiteral("id0000=") + card.value(QStringLiteral("ID0000"));
        } else {
            lines << QStringLiteral("reply=FALSE") << QStringLiteral("success=FALSE")
                  << QStringLiteral("message=无法识别的请求");
        }
        return toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void answer(const QString& section) {
        const QByteArray bytes = replyFor(section);
        const QString replyPath = exchangeFile(kReplyFile);
        if (m_scenario.halfWritten) {
            // A program that died while writing: the first half under the final name.
            QFile file(replyPath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(bytes.left(bytes.size() / 2));
            say(QStringLiteral("reply half-written"));
            return;
        }
        // Written under a temporary name and renamed, so the station never reads half a reply.
        QSaveFile file(replyPath);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            say(QStringLiteral("reply written"));
        else
            say(QStringLiteral("reply failed: ") + file.errorString());
    }

    Scenario m_scenario;
    QTimer m_poll;
    bool m_busy = false;
    int m_taken = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for a medical-insurance interface program: answers the "
                       "station's Request.txt with reply.txt."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Exchange folder."),
                                       QStringLiteral("folder"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Settings file (default: the executable's name with .INI)."),
        QStringLiteral("file"));
    const QCommandLineOption cardOption(QStringLiteral("card"),
                                        QStringLiteral("Card file: the card on the reader."),
                                        QStringLiteral("file"));
    const QCommandLineOption replyOption(
        QStringLiteral("reply"), QStringLiteral("Canned reply file, answered to every request."),
        QStringLiteral("file"));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("Milliseconds between taking a request and replying."),
        QStringLiteral("ms"));
    const QCommandLineOption neverOption(QStringLiteral("never-answer"),
                                         QStringLiteral("Leave requests alone, never reply."));
    const QCommandLineOption brokenOption(
        QStringLiteral("broken"),
        QStringLiteral("\"half\": the reply is left half-written under its final name."),
        QStringLiteral("mode"));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"),
        QStringLiteral("Move each request taken into this folder (request-0001.txt, ...)."),
        QStringLiteral("folder"));
    const QCommandLineOption pollOption(
        QStringLiteral("poll"), QStringLiteral("Milliseconds between looks at the folder (50)."),
        QStringLiteral("ms"));
    parser.addOptions({dirOption, settingsOption, cardOption, replyOption, delayOption, neverOption,
                       brokenOption, keepOption, pollOption});
    parser.process(app);

    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString settingsPath =
        parser.isSet(settingsOption)
            ? parser.value(settingsOption)
            : self.absoluteDir().filePath(self.completeBaseName() + QStringLiteral(".INI"));
    const QHash<QString, QString> settings = site_ini::readKeyValues(settingsPath);
    const auto setting = [&](const QCommandLineOption& option, const char* key) {
        if (parser.isSet(option))
            return parser.value(option);
        return settings.value(QStringLiteral("JK/") + QLatin1String(key));
    };

    Scenario scenario;
    scenario.dir = setting(dirOption, "DIR");
    scenario.cardFile = setting(cardOption, "CARD");
    scenario.replyFile = setting(replyOption, "REPLY");
    scenario.delayMs = std::max(0, setting(delayOption, "DELAY").toInt());
    scenario.neverAnswer =
        parser.isSet(neverOption) ||
        settings.value(QStringLiteral("JK/ANSWER")).toUpper() == QLatin1String("N");
    scenario.halfWritten =
        setting(brokenOption, "BROKEN").compare(QLatin1String("half"), Qt::CaseInsensitive) == 0;
    scenario.keepDir = setting(keepOption, "KEEP");
    const int poll = setting(pollOption, "POLL").toInt();
    if (poll > 0)
        scenario.pollMs = poll;

    if (scenario.dir.isEmpty() || !QFileInfo(scenario.dir).isDir()) {
        std::fprintf(stderr, "%s: exchange folder not found: %s\n", qPrintable(self.fileName()),
                     qPrintable(scenario.dir));
        return 2;
    }
    if (!scenario.keepDir.isEmpty())
        QDir().mkpath(scenario.keepDir);

    InterfaceProgram program(scenario);
    program.start();
    std::printf("ready %s\n", qPrintable(QDir(scenario.dir).absolutePath()));
    std::fflush(stdout);
    return app.exec();
}
