// lis-demo-card: puts a demo card on a simulated reader of the stand-in card-reader library,
// takes it off again, or lists the cards on the readers.
//
//   lis-demo-card [--dir FOLDER] put PORT KIND NUMBER INNER [CODE [MESSAGE]]
//   lis-demo-card [--dir FOLDER] remove PORT
//   lis-demo-card [--dir FOLDER] list
//
// FOLDER holds ICK_DLL.ini (the library's folder); it defaults to the tool's own folder.

#include "card_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage() {
    err() << "usage: lis-demo-card [--dir FOLDER] put PORT KIND NUMBER INNER [CODE [MESSAGE]]\n"
             "       lis-demo-card [--dir FOLDER] remove PORT\n"
             "       lis-demo-card [--dir FOLDER] list\n";
    err().flush();
    return 2;
}

std::string gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    return bytes.toStdString();
}

QString fromGbk(const std::string& bytes) {
    QStringDecoder decoder("GBK");
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return decoder.isValid() ? QString(decoder.decode(raw)) : QString::fromUtf8(raw);
}

std::filesystem::path toPath(const QString& text) {
    return std::filesystem::path(QDir::toNativeSeparators(text).toStdWString());
}

QString fromPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdWString(path.wstring()));
}

bool parsePort(const QString& text, int& port) {
    bool ok = false;
    port = text.toInt(&ok);
    if (!ok || port < 1 || port > ickdemo::MaxPort) {
        err() << "PORT must be a number from 1 to " << ickdemo::MaxPort << ": " << text << "\n";
        return false;
    }
    return true;
}

int put(const ickdemo::Settings& settings, const QStringList& args) {
    if (args.size() < 5 || args.size() > 7)
        return usage();
    int port = 0;
    if (!parsePort(args[1], port))
        return 2;
    ickdemo::Card card;
    card.hasKind = true;
    card.kind = gbk(args[2]);
    card.hasNumber = true;
    card.number = gbk(args[3]);
    card.hasInner = true;
    card.inner = gbk(args[4]);
    if (args.size() >= 6) {
        bool ok = false;
        card.code = args[5].toInt(&ok);
        card.hasCode = true;
        if (!ok) {
            err() << "CODE must be a number from 0 to 255: " << args[5] << "\n";
            return 2;
        }
    }
    if (args.size() == 7) {
        card.hasMessage = true;
        card.message = gbk(args[6]);
    }
    const std::string problem = ickdemo::checkCard(card);
    if (!problem.empty()) {
        err() << QString::fromStdString(problem) << "\n";
        return 2;
    }
    const std::filesystem::path file = ickdemo::cardFilePath(settings, port);
    const std::string failure = ickdemo::writeFileAtomically(file, ickdemo::formatCard(card));
    if (!failure.empty()) {
        err() << QString::fromStdString(failure) << "\n";
        return 1;
    }
    out() << "COM" << port << ": " << args[2] << " card put on (" << fromPath(file) << ")\n";
    return 0;
}

int remove(const ickdemo::Settings& settings, const QStringList& args) {
    if (args.size() != 2)
        return usage();
    int port = 0;
    if (!parsePort(args[1], port))
        return 2;
    const std::filesystem::path file = ickdemo::cardFilePath(settings, port);
    std::error_code ec;
    const bool removed = std::filesystem::remove(file, ec);
    if (ec) {
        err() << "cannot remove " << fromPath(file) << ": " << QString::fromStdString(ec.message())
              << "\n";
        return 1;
    }
    out() << "COM" << port << (removed ? ": card taken off\n" : ": no card was on it\n");
    return 0;
}

int list(const ickdemo::Settings& settings) {
    std::vector<int> ports;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(settings.cardFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 8 || name.compare(0, 3, "COM") != 0 ||
            name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        const std::string digits = name.substr(3, name.size() - 7);
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int port = std::stoi(digits);
        if (port >= 1 && port <= ickdemo::MaxPort && name == "COM" + std::to_string(port) + ".txt")
            ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end());
    out() << "card folder " << fromPath(settings.cardFolder) << ", library version "
          << settings.version << "\n";
    if (ports.empty())
        out() << "no card on any reader\n";
    for (const int port : ports) {
        std::string bytes;
        bool tooLarge = false;
        out() << "COM" << port << ": ";
        if (!ickdemo::readFile(ickdemo::cardFilePath(settings, port), ickdemo::MaxCardFileSize,
                               bytes, tooLarge)) {
            out() << "cannot be read\n";
            continue;
        }
        const ickdemo::ParsedCard parsed =
            tooLarge ? ickdemo::ParsedCard{false, {}, "file too large"} : ickdemo::parseCard(bytes);
        if (!parsed.ok) {
            out() << "unreadable card file (" << QString::fromStdString(parsed.error)
                  << "), reads as code " << ickdemo::CodeBadCardFile << "\n";
            continue;
        }
        const ickdemo::Card& card = parsed.card;
        out() << "kind " << (card.hasKind ? fromGbk(card.kind) : QStringLiteral("(any)"));
        if (card.hasNumber)
            out() << ", number " << fromGbk(card.number);
        if (card.hasInner)
            out() << ", inner " << fromGbk(card.inner);
        if (card.hasCode)
            out() << ", code " << card.code;
        if (card.hasMessage)
            out() << ", message " << fromGbk(card.message);
        out() << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder = QCoreApplication::applicationDirPath();
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        folder = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const ickdemo::Settings settings = ickdemo::readSettings(toPath(QDir(folder).absolutePath()));
    int result = 2;
    if (args[0] == QLatin1String("put"))
        result = put(settings, args);
    else if (args[0] == QLatin1String("remove"))
        result = remove(settings, args);
    else if (args[0] == QLatin1String("list"))
        result = list(settings);
    else
        result = usage();
    out().flush();
    err().flush();
    return result;
}
