/*
 * Reads and writes the files of the simulated card readers: a lenient parser for the library's
 * ICK_DLL.ini and a strict parser for the per-port card files. checkCard, formatCard and
 * writeFileAtomically produce card files that the strict parser accepts. Both parsers share the
 * same line splitting, blank trimming, upper-casing of keys and digits-only number parsing, and
 * both drop a leading UTF-8 byte-order mark. Problems in the settings file fall back to defaults,
 * while any problem in a card file gives a ParsedCard with an error text and no card.
 */
#include "card_files.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace ickdemo {

namespace {

// Only spaces and tabs are trimmed, so " a b\t" gives "a b" and an all-blank line gives an empty
// string.
std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The cast to unsigned char keeps bytes above 0x7F, as found in GBK text, from reaching toupper as
// negative values.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Decimal number without sign, blanks or other characters, within [0, limit].
bool parseDecimal(const std::string& text, long limit, long& value) {
    // Nine digits at most keep result below 10^9, so it cannot overflow before the limit test.
    // "0042" gives 42, while "", "+5" and " 5" are rejected.
    if (text.empty() || text.size() > 9)
        return false;
    long result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    if (result > limit)
        return false;
    value = result;
    return true;
}

// Splits text into lines at CR LF, LF or CR.
template <typename F> void forEachLine(const std::string& text, F f) {
    std::size_t start = 0;
    int lineNumber = 1;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (!f(lineNumber, text.substr(start, end - start)))
            return;
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
        ++lineNumber;
    }
}

bool hasControlCharacter(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is allowed, and every other byte below 0x20, NUL included, and DEL count as control
        // characters. Bytes from 0x80 upward pass, so GBK text is accepted.
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

} // namespace

// The file is read in 1 KiB chunks, and reading stops as soon as the total would pass limit. In
// that case the result is true with tooLarge set and bytes left untouched. With a limit of 4096, a
// 4096-byte file is read and a 4097-byte one is not.
bool readFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& bytes,
              bool& tooLarge) {
    tooLarge = false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string result;
    char buffer[1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (result.size() + got > limit) {
            tooLarge = true;
            return true;
        }
        result.append(buffer, got);
    }
    // bad() separates a real read error from the normal end of file.
    if (in.bad())
        return false;
    bytes = std::move(result);
    return true;
}

Settings readSettings(const std::filesystem::path& libraryFolder) {
    Settings settings;
    settings.cardFolder = libraryFolder / "cards";
    std::string bytes;
    bool tooLarge = false;
    // A missing, unreadable or over-64 KiB settings file leaves every default: the cards folder
    // beside the library, version 1 and no messages.
    if (!readFile(libraryFolder / "ICK_DLL.ini", 64 * 1024, bytes, tooLarge) || tooLarge)
        return settings;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);

    std::string section;
    bool versionSeen = false;
    bool folderSeen = false;
    // Section names and keys are upper-cased, so "[ick_dll]" and "cardfolder" match. Lines before
    // the first section are ignored, because they match no section.
    forEachLine(bytes, [&](int, const std::string& rawLine) {
        const std::string line = trimBlanks(rawLine);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            return true;
        if (line.front() == '[' && line.back() == ']') {
            section = upper(trimBlanks(line.substr(1, line.size() - 2)));
            return true;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            return true;
        const std::string key = upper(trimBlanks(line.substr(0, eq)));
        const std::string value = trimBlanks(line.substr(eq + 1));
        // Only the first CardFolder in [ICK_DLL] counts, even when it is empty, in which case the
        // default stays. A relative value such as "cards2" becomes libraryFolder/cards2.
        if (section == "ICK_DLL" && key == "CARDFOLDER" && !folderSeen) {
            folderSeen = true;
            if (!value.empty()) {
                const std::filesystem::path folder(value);
                settings.cardFolder = folder.is_absolute() ? folder : libraryFolder / folder;
            }
        } else if (section == "ICK_DLL" && key == "VERSION" && !versionSeen) {
            versionSeen = true;
            long version = 0;
            // Text that is not a number, such as "abc" or "-1", sets the version to 0, not back to
            // the default 1.
            settings.version =
                parseDecimal(value, 999999999L, version) ? static_cast<int>(version) : 0;
        } else if (section == "MESSAGES") {
            long code = 0;
            // A code such as "005" means 5. The first line for a code wins, and texts are cut to
            // 1023 bytes.
            if (parseDecimal(key, 255, code) && !settings.messages.count(static_cast<int>(code)))
                settings.messages[static_cast<int>(code)] = value.substr(0, 1023);
        }
        return true;
    });
    return settings;
}

// Port 3 gives <cardFolder>/COM3.txt; the port is not range-checked here.
std::filesystem::path cardFilePath(const Settings& settings, int port) {
    return settings.cardFolder / ("COM" + std::to_string(port) + ".txt");
}

ParsedCard parseCard(const std::string& bytes) {
    ParsedCard parsed;
    if (bytes.find('\0') != std::string::npos) {
        parsed.error = "NUL byte in the file";
        return parsed;
    }
    std::string text = bytes;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    Card card;
    std::string error;
    // The first bad line stops parsing and rejects the whole file with a "line N: " prefix.
    // Comment lines are skipped before the control-character test, so they may contain such bytes.
    forEachLine(text, [&](int lineNumber, const std::string& line) {
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const std::string trimmed = trimBlanks(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
            return true;
        if (hasControlCharacter(line)) {
            error = where + "control character";
            return false;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = where + "no '='";
            return false;
        }
        const std::string key = upper(trimBlanks(line.substr(0, eq)));
        // The value is kept as it is, blanks included, so "NUMBER= 12 " stores " 12 ". Length
        // limits apply to these raw bytes.
        const std::string value = line.substr(eq + 1);
        auto take = [&](bool& has, std::string& field, std::size_t limit) {
            if (has) {
                error = where + "repeated key " + key;
                return false;
            }
            if (value.size() > limit) {
                error = where + key + " too long";
                return false;
            }
            has = true;
            field = value;
            return true;
        };
        if (key == "KIND")
            return take(card.hasKind, card.kind, MaxNumberLength);
        if (key == "NUMBER")
            return take(card.hasNumber, card.number, MaxNumberLength);
        if (key == "INNER")
            return take(card.hasInner, card.inner, MaxNumberLength);
        if (key == "MESSAGE")
            return take(card.hasMessage, card.message, 1023);
        if (key == "CODE") {
            long code = 0;
            if (card.hasCode) {
                error = where + "repeated key CODE";
                return false;
            }
            // Only CODE's value is trimmed before parsing, so "CODE = 5 " gives 5.
            if (!parseDecimal(trimBlanks(value), 255, code)) {
                error = where + "CODE is no number from 0 to 255";
                return false;
            }
            card.hasCode = true;
            card.code = static_cast<int>(code);
            return true;
        }
        error = where + "unknown key";
        return false;
    });
    // A file that is empty or holds only comments has no error at this point and is rejected here,
    // as is one with only NUMBER or INNER.
    if (error.empty() && !card.hasKind && !card.hasCode)
        error = "neither KIND nor CODE";
    if (!error.empty()) {
        parsed.error = error;
        return parsed;
    }
    parsed.ok = true;
    parsed.card = card;
    return parsed;
}

// The same limits as parseCard are applied, so formatCard's output parses back to the same card. A
// CR or LF in a value would split its line. The first problem found is returned, in the order
// KIND, NUMBER, INNER, MESSAGE, then CODE range, then a missing KIND or CODE.
std::string checkCard(const Card& card) {
    auto check = [](bool has, const std::string& value, std::size_t limit,
                    const char* name) -> std::string {
        if (!has)
            return {};
        if (hasControlCharacter(value))
            return std::string(name) + " holds a line break or control character";
        if (value.size() > limit)
            return std::string(name) + " is longer than " + std::to_string(limit) + " bytes";
        return {};
    };
    for (const std::string& e : {check(card.hasKind, card.kind, MaxNumberLength, "KIND"),
                                 check(card.hasNumber, card.number, MaxNumberLength, "NUMBER"),
                                 check(card.hasInner, card.inner, MaxNumberLength, "INNER"),
                                 check(card.hasMessage, card.message, 1023, "MESSAGE")}) {
        if (!e.empty())
            return e;
    }
    if (card.hasCode && (card.code < 0 || card.code > 255))
        return "CODE must be a number from 0 to 255";
    if (!card.hasKind && !card.hasCode)
        return "a card needs KIND or CODE";
    return {};
}

// Fields are written in a fixed order with CRLF line ends and no byte-order mark.
std::string formatCard(const Card& card) {
    std::string text;
    if (card.hasKind)
        text += "KIND=" + card.kind + "\r\n";
    if (card.hasNumber)
        text += "NUMBER=" + card.number + "\r\n";
    if (card.hasInner)
        text += "INNER=" + card.inner + "\r\n";
    if (card.hasCode)
        text += "CODE=" + std::to_string(card.code) + "\r\n";
    if (card.hasMessage)
        text += "MESSAGE=" + card.message + "\r\n";
    return text;
}

// The temporary file "<path>.tmp" sits in the target's own folder, so the rename stays on one
// filesystem. Checking the stream after close catches failures when the data is flushed, and a
// failed rename removes the temporary file.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return "cannot create " + path.parent_path().string() + ": " + ec.message();
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot write " + temporary.string();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return "cannot write " + temporary.string();
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return "cannot replace " + path.string();
    }
    return {};
}

} // namespace ickdemo
