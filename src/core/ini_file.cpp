/*
 * Parses a settings file into ordered sections of key–value pairs and answers lookups from them.
 * parse decodes the bytes, splits lines at CRLF, CR or LF, and starts a new section at each line
 * beginning with "["; entries before the first section and lines starting with ";" are dropped.
 * Lookups take the first section whose name matches, then the first matching key in it, both
 * without regard to case, so later duplicates are never seen.
 */
#include "core/ini_file.h"

#include "platform/gbk.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString trimBlanks(const QString& text) {
    // The profile functions trim spaces and tabs only.
    int begin = 0;
    int end = text.size();
    while (begin < end && (text[begin] == QLatin1Char(' ') || text[begin] == QLatin1Char('\t')))
        ++begin;
    while (end > begin && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    const QString text =
        bytes.startsWith(utf8Bom) ? QString::fromUtf8(bytes.mid(3)) : FromGbk(bytes);

    Section* current = nullptr;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (const QString& rawLine : lines) {
        const QString line = trimBlanks(rawLine);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // Without "]" the rest of the line is the name, so "[ICK" names section ICK; with it,
            // "[ICK] x" also gives ICK and the tail is dropped.
            const QString name = trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            ini.m_sections.append({name, {}});
            // current points into m_sections and stays usable only because nothing else is
            // appended before the next header resets it.
            current = &ini.m_sections.last();
            continue;
        }
        if (!current || line.startsWith(QLatin1Char(';')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // equals == 0 is an empty key ("=x"), skipped like a line with no "=".
        if (equals <= 0)
            continue;
        current->entries.append({trimBlanks(line.left(equals)), trimBlanks(line.mid(equals + 1))});
    }
    return ini;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    // The first section of that name answers, as with the profile functions.
    for (const Section& section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    if (const Section* s = findSection(section)) {
        for (const auto& entry : s->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
    }
    return defaultValue;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section)) {
        for (const auto& entry : s->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}
