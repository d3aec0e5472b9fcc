// lis-demo-card: puts a demo card on a simulated reader of the stand-in card-reader library,
// takes it off again, or lists the cards on the readers; "window" opens a small window that
// does the same.
//
//   lis-demo-card [--dir FOLDER] put PORT KIND NUMBER INNER [CODE [MESSAGE]]
//   lis-demo-card [--dir FOLDER] remove PORT
//   lis-demo-card [--dir FOLDER] list
//   lis-demo-card [--dir FOLDER] window
//
// FOLDER holds ICK_DLL.ini (the library's folder); it defaults to the tool's own folder.

#include "card_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Printed by usage() for anything main does not accept, including a known command with the wrong
// number of arguments.
const char* const kUsage =
    "usage: lis-demo-card [--dir FOLDER] put PORT KIND NUMBER INNER [CODE [MESSAGE]]\n"
    "       lis-demo-card [--dir FOLDER] remove PORT\n"
    "       lis-demo-card [--dir FOLDER] list\n"
    "       lis-demo-card [--dir FOLDER] window\n";

// The outcome of one action: a text for the user, and whether it was done. The command line
// exits with 0 when it was, 2 when not.
struct Outcome {
    bool ok = false;
    QString text;
};

// Card files hold GBK bytes, the same 8-bit text ICK_DKH compares with its caller's kind and hands
// back as numbers. Without a GBK codec the text is stored as UTF-8, which differs only for
// non-ASCII characters.
std::string gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    return bytes.toStdString();
}

// Uses the same UTF-8 fallback as gbk when no GBK codec exists.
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

// The range matches ICK_DKH's own check; "0" and "COM3" both give no port.
std::optional<int> parsePort(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > ickdemo::MaxPort)
        return std::nullopt;
    return port;
}

QString badPort(const QString& text) {
    return QStringLiteral("PORT must be a number from 1 to %1: %2").arg(ickdemo::MaxPort).arg(text);
}

// Kind, number and inner are always written; code and message lines are written only when their
// text is non-empty, so an empty CODE reads as CodeRead in ICK_DKH. The card is checked before the
// file is touched, so a rejected card leaves the port's existing file as it was.
Outcome putCard(const ickdemo::Settings& settings, int port, const QString& kind,
                const QString& number, const QString& inner, const QString& code,
                const QString& message) {
    ickdemo::Card card;
    card.hasKind = true;
    card.kind = gbk(kind);
    card.hasNumber = true;
    card.number = gbk(number);
    card.hasInner = true;
    card.inner = gbk(inner);
    if (!code.isEmpty()) {
        bool ok = false;
        card.hasCode = true;
        // Only the number format is tested here; any range rule is left to checkCard.
        card.code = code.toInt(&ok);
        if (!ok)
            return {false, QStringLiteral("CODE must be a number from 0 to 255: %1").arg(code)};
    }
    if (!message.isEmpty()) {
        card.hasMessage = true;
        card.message = gbk(message);
    }
    const std::string problem = ickdemo::checkCard(card);
    if (!problem.empty())
        return {false, QString::fromStdString(problem)};
    const std::filesystem::path file = ickdemo::cardFilePath(settings, port);
    // As with checkCard, an empty returned text means success; otherwise the text becomes the
    // outcome.
    const std::string failure = ickdemo::writeFileAtomically(file, ickdemo::formatCard(card));
    if (!failure.empty())
        return {false, QString::fromStdString(failure)};
    // arg(port) fills %1, then the two-argument arg fills %2 and %3, giving for example "COM3:
    // SLE4442 card put on (path)".
    return {true, QStringLiteral("COM%1: %2 card put on (%3)").arg(port).arg(kind, fromPath(file))};
}

Outcome removeCard(const ickdemo::Settings& settings, int port) {
    const std::filesystem::path file = ickdemo::cardFilePath(settings, port);
    std::error_code ec;
    // A missing file is not an error: remove returns false without setting ec, so taking a card
    // off an empty reader still succeeds, with a different message.
    const bool removed = std::filesystem::remove(file, ec);
    if (ec)
        return {false, QStringLiteral("cannot remove %1: %2")
                           .arg(fromPath(file), QString::fromStdString(ec.message()))};
    return {true, QStringLiteral("COM%1: %2")
                      .arg(port)
                      .arg(removed ? QStringLiteral("card taken off")
                                   : QStringLiteral("no card was on it"))};
}

// Finds the ports from the file names in the card folder, then reads each file as ICK_DKH would
// and reports what that read gives.
QString listCards(const ickdemo::Settings& settings) {
    std::vector<int> ports;
    std::error_code ec;
    // The error_code forms never throw: a missing folder or a failing step ends the loop, and the
    // listing shows the ports found so far.
    for (std::filesystem::directory_iterator it(settings.cardFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Eight characters is the shortest name that holds "COM", one digit and ".txt"; the digits
        // lie between them.
        if (name.size() < 8 || name.compare(0, 3, "COM") != 0 ||
            name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        const std::string digits = name.substr(3, name.size() - 7);
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int port = std::stoi(digits);
        // The round trip keeps only canonical names: "COM007.txt" parses to 7 but is not
        // "COM7.txt", so it is skipped.
        if (port >= 1 && port <= ickdemo::MaxPort && name == "COM" + std::to_string(port) + ".txt")
            ports.push_back(port);
    }
    // Directory order is unspecified; sorting the numbers puts COM9 before COM10.
    std::sort(ports.begin(), ports.end());
    QString text = QStringLiteral("card folder %1, library version %2\n")
                       .arg(fromPath(settings.cardFolder))
                       .arg(settings.version);
    if (ports.empty())
        text += QStringLiteral("no card on any reader\n");
    for (const int port : ports) {
        text += QStringLiteral("COM%1: ").arg(port);
        std::string bytes;
        bool tooLarge = false;
        if (!ickdemo::readFile(ickdemo::cardFilePath(settings, port), ickdemo::MaxCardFileSize,
                               bytes, tooLarge)) {
            text += QStringLiteral("cannot be read\n");
            continue;
        }
        // An oversized file is reported like a malformed one, because ICK_DKH answers
        // CodeBadCardFile for both.
        const ickdemo::ParsedCard parsed =
            tooLarge ? ickdemo::ParsedCard{false, {}, "file too large"} : ickdemo::parseCard(bytes);
        if (!parsed.ok) {
            text += QStringLiteral("unreadable card file (%1), reads as code %2\n")
                        .arg(QString::fromStdString(parsed.error))
                        .arg(int(ickdemo::CodeBadCardFile));
            continue;
        }
        const ickdemo::Card& card = parsed.card;
        text +=
            QStringLiteral("kind ") + (card.hasKind ? fromGbk(card.kind) : QStringLiteral("(any)"));
        if (card.hasNumber)
            text += QStringLiteral(", number ") + fromGbk(card.number);
        if (card.hasInner)
            text += QStringLiteral(", inner ") + fromGbk(card.inner);
        if (card.hasCode)
            text += QStringLiteral(", code %1").arg(card.code);
        if (card.hasMessage)
            text += QStringLiteral(", message ") + fromGbk(card.message);
        text += QLatin1Char('\n');
    }
    return text;
}

// The small window: the fields of a card, "放卡" and "取卡", and the cards on the readers.
int runWindow(const ickdemo::Settings& settings) {
    // The window and the timer live here until exec returns, which keeps the lambdas' reference
    // captures valid; the layout set on the window makes it the owner of every child widget.
    QWidget window;
    window.setWindowTitle(QStringLiteral("演示读卡器"));
    auto* port = new QSpinBox;
    port->setRange(1, ickdemo::MaxPort);
    auto* kind = new QComboBox;
    // Editable, so any kind can be typed; the list only offers presets.
    kind->setEditable(true);
    kind->addItems(
        {"SLE4442", "YB-CPUK", "YB-FZYB", "YB-FJYB", "YB-MTYB", "YB-LYYB", "YB-SFZH", "YB-NPYB"});
    auto* number = new QLineEdit;
    auto* inner = new QLineEdit;
    auto* code = new QLineEdit;
    // An empty field writes no code line; the placeholder is only a hint.
    code->setPlaceholderText(QStringLiteral("0"));
    auto* message = new QLineEdit;
    auto* put = new QPushButton(QStringLiteral("放卡"));
    auto* remove = new QPushButton(QStringLiteral("取卡"));
    auto* cards = new QPlainTextEdit;
    cards->setReadOnly(true);
    auto* status = new QLineEdit;
    status->setReadOnly(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("端口"), port);
    form->addRow(QStringLiteral("卡类型"), kind);
    form->addRow(QStringLiteral("卡号"), number);
    form->addRow(QStringLiteral("内部号"), inner);
    form->addRow(QStringLiteral("结果码"), code);
    form->addRow(QStringLiteral("提示信息"), message);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(put);
    buttons->addWidget(remove);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->addWidget(cards);

    // Uses the settings read once in main, so a changed settings file is seen only after a
    // restart.
    auto refresh = [&] { cards->setPlainText(listCards(settings)); };
    QObject::connect(put, &QPushButton::clicked, &window, [&] {
        status->setText(putCard(settings, port->value(), kind->currentText(), number->text(),
                                inner->text(), code->text(), message->text())
                            .text);
        refresh();
    });
    QObject::connect(remove, &QPushButton::clicked, &window, [&] {
        status->setText(removeCard(settings, port->value()).text);
        refresh();
    });
    QTimer timer;
    // Polling each second shows cards that were put on or taken off from the command line or by
    // any other process.
    QObject::connect(&timer, &QTimer::timeout, &window, refresh);
    timer.start(1000);
    refresh();
    window.resize(420, 420);
    window.show();
    return QApplication::exec();
}

// Outcomes that were done go to standard output with exit 0; refused ones go to standard error
// with exit 2.
int report(const Outcome& outcome) {
    QTextStream(outcome.ok ? stdout : stderr) << outcome.text << '\n';
    return outcome.ok ? 0 : 2;
}

int usage() {
    QTextStream(stderr) << kUsage;
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // Only the window needs a display.
    bool window = false;
    // Any argument equal to "window", wherever it stands, selects QApplication; the other commands
    // need no display.
    for (int i = 1; i < argc; ++i)
        window = window || QByteArray(argv[i]) == "window";
    // The application object must exist before arguments() and applicationDirPath() are called
    // below.
    std::unique_ptr<QCoreApplication> app = window ? std::make_unique<QApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder = QCoreApplication::applicationDirPath();
    // --dir counts only when it is the very first argument.
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        folder = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const ickdemo::Settings settings = ickdemo::readSettings(toPath(QDir(folder).absolutePath()));
    const QString command = args[0];

    // The words are put, PORT, KIND, NUMBER and INNER, then an optional CODE and MESSAGE; value()
    // yields an empty string for a missing one, which putCard treats as absent.
    if (command == QLatin1String("put") && args.size() >= 5 && args.size() <= 7) {
        const std::optional<int> port = parsePort(args[1]);
        if (!port)
            return report({false, badPort(args[1])});
        return report(
            putCard(settings, *port, args[2], args[3], args[4], args.value(5), args.value(6)));
    }
    if (command == QLatin1String("remove") && args.size() == 2) {
        const std::optional<int> port = parsePort(args[1]);
        if (!port)
            return report({false, badPort(args[1])});
        return report(removeCard(settings, *port));
    }
    if (command == QLatin1String("list") && args.size() == 1) {
        // Exits 0 even when some card files cannot be read; the listing reports those files.
        QTextStream(stdout) << listCards(settings);
        return 0;
    }
    if (command == QLatin1String("window") && args.size() == 1)
        return runWindow(settings);
    return usage();
}
