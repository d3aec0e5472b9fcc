// lis-keys: makes and reads the stored password forms of the hospital database with the keys
// of the site's Keys.INI, for the administrators who set up accounts and staff passwords.

#include "core/station_error.h"
#include "core/station_keys.h"
#include "signin/password_forms.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit codes that runTool hands back to main as the process status. kDescription spells out the
// same numbers, so changing one here means changing that text too.
enum ExitCode {
    ExitDone = 0,
    ExitUsage = 1,    // unknown command, wrong number of values, bad staff number
    ExitKeys = 2,     // Keys.INI missing, or without a value the command needs
    ExitValue = 3,    // a value or stored text that cannot be processed
    ExitMismatch = 4, // check-digest: the digest does not match
};

// Becomes the description in the --help text. runTool decodes it as Latin-1, so anything beyond
// ASCII would come out garbled.
const char kDescription[] =
    "Makes and reads the stored password forms of the hospital database with the keys of\n"
    "Keys.INI. Values are taken as GBK texts, as the station stores them.\n"
    "\n"
    "Commands:\n"
    "  pair FIRST SECOND        pair form of two values: XT_DBMS00.SJKKL0 (FIRST = hospital\n"
    "                           identifier, SECOND = schema password), or a FirstLogin.INI\n"
    "                           FirstName/FirstPass value (SECOND = user name or password).\n"
    "                           FIRST may have at most 8 characters.\n"
    "  firstlogin USER PASSWORD the [MAIN] lines of FirstLogin.INI for the first database\n"
    "                           account, with the First values of Keys.INI [FIRSTLOGIN]\n"
    "  read-pair TEXT           reads a pair form back: prints First and Second\n"
    "  old PASSWORD             old form: BM_YGBM00.DLMM00, IC_YHXX00.ICKMM0, XT_DBMS00.SJKMM0\n"
    "                           (an empty PASSWORD writes the empty password's form)\n"
    "  read-old TEXT            reads an old form back\n"
    "  digest STAFFNO PASSWORD  staff digest: BM_YGBM00.YHKL00\n"
    "  check-digest STAFFNO PASSWORD DIGEST\n"
    "                           exit code 0 when DIGEST is the staff digest, 4 when not\n"
    "\n"
    "A value given as \"-\" is read as one line from standard input, which keeps passwords\n"
    "out of the process list and the shell history.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong use, 2 Keys.INI missing or without a needed value,\n"
    "3 a value or stored text that cannot be processed, 4 digest does not match.";

// One stream on stdout is shared by every caller. Its encoding is reset to the system's on each
// call. main flushes it explicitly once runTool has returned.
QTextStream& out() {
    static QTextStream stream(stdout);
    stream.setEncoding(QStringConverter::System);
    return stream;
}

// Same arrangement as out(), for stderr. All failures and notes go here, so stdout carries only
// the values a command produces.
QTextStream& err() {
    static QTextStream stream(stderr);
    stream.setEncoding(QStringConverter::System);
    return stream;
}

// Raised for a value the command cannot use; carries the exit code.
struct ToolError {
    // One of the ExitCode values, returned unchanged by runTool.
    int code;
    QString message;
};

// The stream is static, so each "-" argument takes the next line of standard input. For
// check-digest with "- - -", the password comes from line two and the digest from line three, in
// argument order. A trailing carriage return is cut off so a CRLF line does not add it to the
// value. At end of input the value is empty.
QString readStdinLine() {
    static QTextStream in(stdin);
    in.setEncoding(QStringConverter::System);
    QString line = in.readLine();
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// The value as GBK bytes; "-" reads it from standard input.
QByteArray gbkValue(const QString& argument, const QString& what) {
    const QString text = argument == QLatin1String("-") ? readStdinLine() : argument;
    // isValid is false when this Qt build has no GBK codec. hasError catches characters with no
    // GBK form. Either way the tool stops with ExitValue rather than write a form of altered
    // bytes.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        throw ToolError{ExitValue, QStringLiteral("GBK is not available on this system.")};
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        throw ToolError{ExitValue,
                        QStringLiteral("%1 has characters that GBK cannot hold.").arg(what)};
    return bytes;
}

// A stored text: base64 or hexadecimal characters, taken as they are.
QByteArray storedValue(const QString& argument) {
    const QString text = argument == QLatin1String("-") ? readStdinLine() : argument;
    // Stored forms are base64 or hexadecimal, so Latin-1 bytes are taken as they stand, with no
    // GBK step.
    return text.toLatin1();
}

QString shown(const QByteArray& bytes, bool hex) {
    // With --hex, bytes 0xC4 0xE3 print as "C4E3".
    if (hex)
        return QString::fromLatin1(bytes.toHex().toUpper());
    // Bytes that are not valid GBK only produce a note on stderr. The decoded text is still
    // printed and the exit code stays 0.
    QStringDecoder decoder("GBK");
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        err() << "note: the value holds bytes that are not GBK; --hex shows them exactly\n";
    return text;
}

qint32 staffNumber(const QString& argument) {
    bool ok = false;
    // Trimming lets " 1001 " parse as 1001. Text that is not an integer, or does not fit in 32
    // bits, fails toInt and gives ExitUsage.
    const qint32 n = argument.trimmed().toInt(&ok);
    if (!ok)
        throw ToolError{ExitUsage,
                        QStringLiteral("The staff number \"%1\" is not an integer.").arg(argument)};
    return n;
}

QByteArray gbkKey(const StationKeys& keys, const char* section, const char* key) {
    // runTool has already required every key that neededKeys lists for the command, so this lookup
    // finds a value.
    const QString& value = keys.require(QLatin1String(section), QLatin1String(key));
    QStringEncoder encoder("GBK");
    return encoder.encode(value);
}

PasswordKeys pairKeys(const StationKeys& keys) {
    // Only pairKey is set here; the other PasswordKeys members keep their defaults. A form that
    // used them would need its keys added both here and in neededKeys.
    PasswordKeys k;
    k.pairKey = gbkKey(keys, "KEYS", "PairKey");
    return k;
}

// The old form takes its two values from [KEYS]: ShiftKey and EmptySentinel.
PasswordKeys oldKeys(const StationKeys& keys) {
    PasswordKeys k;
    k.shiftKey = gbkKey(keys, "KEYS", "ShiftKey");
    k.emptySentinel = gbkKey(keys, "KEYS", "EmptySentinel");
    return k;
}

QByteArray pairText(const QByteArray& first, const QByteArray& second, const PasswordKeys& k) {
    const QByteArray text = ScramblePair(first, second, k);
    // ScramblePair signals a FIRST longer than 8 GBK bytes after trimming by returning empty text.
    // Here that becomes ExitValue with the rule in the message.
    if (text.isEmpty())
        throw ToolError{ExitValue, QStringLiteral("FIRST may have at most 8 characters (GBK "
                                                  "bytes) after trimming.")};
    return text;
}

// runTool has already checked that values has exactly valueCount(command) entries, so values[0] to
// values[2] are in range. Only check-digest returns anything but ExitDone without throwing.
// ToolError and StationError propagate out to runTool.
int run(const QString& command, const QStringList& values, const StationKeys& keys, bool hex) {
    if (command == QLatin1String("pair")) {
        const PasswordKeys k = pairKeys(keys);
        out() << pairText(gbkValue(values[0], QStringLiteral("FIRST")),
                          gbkValue(values[1], QStringLiteral("SECOND")), k)
              << '\n';
    } else if (command == QLatin1String("firstlogin")) {
        const PasswordKeys k = pairKeys(keys);
        // The FIRST halves come from Keys.INI [FIRSTLOGIN], and the user name and password are the
        // SECOND halves. The output is ready to paste into FirstLogin.INI.
        const QByteArray nameFirst = gbkKey(keys, "FIRSTLOGIN", "NameFirst");
        const QByteArray passFirst = gbkKey(keys, "FIRSTLOGIN", "PassFirst");
        const QByteArray user = gbkValue(values[0], QStringLiteral("USER"));
        const QByteArray pass = gbkValue(values[1], QStringLiteral("PASSWORD"));
        out() << "[MAIN]\n"
              << "FirstName=" << pairText(nameFirst, user, k) << '\n'
              << "FirstPass=" << pairText(passFirst, pass, k) << '\n';
    } else if (command == QLatin1String("read-pair")) {
        // Reading back goes through the same PairKey, so a form made with another Keys.INI fails
        // or reads as different values.
        const PairValues read = UnscramblePair(storedValue(values[0]), pairKeys(keys));
        out() << "First: " << shown(read.first, hex) << '\n'
              << "Second: " << shown(read.second, hex) << '\n';
    } else if (command == QLatin1String("old")) {
        out() << ScrambleOldPassword(gbkValue(values[0], QStringLiteral("PASSWORD")), oldKeys(keys))
              << '\n';
    } else if (command == QLatin1String("read-old")) {
        out() << shown(UnscrambleOldPassword(storedValue(values[0]), oldKeys(keys)), hex) << '\n';
    } else if (command == QLatin1String("digest")) {
        const qint32 n = staffNumber(values[0]);
        out() << StaffPasswordDigest(n, gbkValue(values[1], QStringLiteral("PASSWORD")),
                                     pairKeys(keys))
              << '\n';
    } else if (command == QLatin1String("check-digest")) {
        const qint32 n = staffNumber(values[0]);
        const QByteArray digest =
            StaffPasswordDigest(n, gbkValue(values[1], QStringLiteral("PASSWORD")), pairKeys(keys));
        // The digest given is trimmed and then compared byte for byte with the one computed. The
        // comparison is case-sensitive, so a digest retyped in a different letter case counts as
        // no match.
        const bool match = values[2].trimmed().toLatin1() == digest;
        out() << (match ? "match" : "no match") << '\n';
        return match ? ExitDone : ExitMismatch;
    }
    return ExitDone;
}

// A return of -1 marks an unknown command. This list, neededKeys and the branches of run must name
// the same commands.
int valueCount(const QString& command) {
    if (command == QLatin1String("pair") || command == QLatin1String("firstlogin") ||
        command == QLatin1String("digest"))
        return 2;
    if (command == QLatin1String("read-pair") || command == QLatin1String("old") ||
        command == QLatin1String("read-old"))
        return 1;
    if (command == QLatin1String("check-digest"))
        return 3;
    return -1;
}

// The Keys.INI values a command uses, checked before anything is done so that a missing one is
// reported as such (with the file and key, never a value).
QList<QPair<const char*, const char*>> neededKeys(const QString& command) {
    // Any other command (pair, read-pair, digest, check-digest) falls to the last line and needs
    // only PairKey.
    if (command == QLatin1String("old") || command == QLatin1String("read-old"))
        return {{"KEYS", "ShiftKey"}, {"KEYS", "EmptySentinel"}};
    if (command == QLatin1String("firstlogin"))
        return {{"KEYS", "PairKey"}, {"FIRSTLOGIN", "NameFirst"}, {"FIRSTLOGIN", "PassFirst"}};
    return {{"KEYS", "PairKey"}};
}

// The checks run in a fixed order: options, command name, value count, Keys.INI file, needed keys,
// and then the command. Any usage or key failure returns before run reads anything, including
// standard input for a "-" value.
int runTool() {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption keysOption(
        {QStringLiteral("k"), QStringLiteral("keys")},
        QStringLiteral("Keys.INI to use (default: Keys.INI beside this program)."),
        QStringLiteral("file"));
    const QCommandLineOption hexOption(QStringLiteral("hex"),
                                       QStringLiteral("Print values read back as hexadecimal "
                                                      "bytes instead of text."));
    parser.addOption(keysOption);
    parser.addOption(hexOption);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("pair, firstlogin, read-pair, old, read-old, "
                                                "digest or check-digest (see above)."));
    parser.addPositionalArgument(QStringLiteral("values"), QStringLiteral("The command's values."),
                                 QStringLiteral("[values...]"));

    // An unknown option or a missing option value lands here. The parser's message is printed with
    // the full help.
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << parser.errorText() << "\n\n" << parser.helpText();
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        out() << parser.helpText();
        return ExitDone;
    }

    QStringList values = parser.positionalArguments();
    if (values.isEmpty()) {
        err() << parser.helpText();
        return ExitUsage;
    }
    // The first positional argument is the command. What remains are its values, counted against
    // valueCount.
    const QString command = values.takeFirst();
    const int needed = valueCount(command);
    if (needed < 0) {
        err() << "Unknown command \"" << command << "\".\n\n" << parser.helpText();
        return ExitUsage;
    }
    if (values.size() != needed) {
        err() << "The command " << command << " takes " << needed << " value(s), " << values.size()
              << " given. See lis-keys --help.\n";
        return ExitUsage;
    }

    // The default is looked up beside the executable, not in the working directory, so the result
    // does not depend on where lis-keys is started.
    const QString keysPath =
        parser.isSet(keysOption)
            ? parser.value(keysOption)
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Keys.INI"));
    if (!QFileInfo(keysPath).isFile()) {
        err() << "Keys.INI not found: " << QDir::toNativeSeparators(keysPath)
              << "\nGive its path with --keys.\n";
        return ExitKeys;
    }
    // Each needed key is required up front. A missing one is reported by file and key with
    // ExitKeys, before any value is processed.
    const StationKeys keys = StationKeys::load(keysPath);
    try {
        for (const auto& [section, key] : neededKeys(command))
            keys.require(QLatin1String(section), QLatin1String(key));
    } catch (const StationError& e) {
        err() << e.message() << '\n';
        return ExitKeys;
    }

    // A ToolError carries its own exit code. A StationError raised while a form is made or read
    // becomes ExitValue.
    try {
        return run(command, values, keys, parser.isSet(hexOption));
    } catch (const ToolError& e) {
        err() << e.message << '\n';
        return e.code;
    } catch (const StationError& e) {
        // A stored text that is not of its form ("Error: not a Hex String"), or a value the
        // forms refuse.
        err() << e.message() << '\n';
        return ExitValue;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object must exist before runTool reads the arguments and the program's
    // folder.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lis-keys"));
    const int code = runTool();
    out().flush();
    err().flush();
    return code;
}
