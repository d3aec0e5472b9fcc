/*
 * Reads the site's keys and built-in account from an INI file into StationKeys, and looks one up
 * by section and key name, raising StationError when it is not set.
 */
#include "core/station_keys.h"

#include "core/ini_file.h"
#include "core/station_error.h"

#include <QFileInfo>

// path is stored with the values so that require can name the file in its message.
StationKeys StationKeys::load(const QString& iniPath) {
    const IniFile ini = IniFile::load(iniPath);
    StationKeys keys;
    keys.path = iniPath;
    keys.ShiftKey = ini.value(QStringLiteral("KEYS"), QStringLiteral("ShiftKey"));
    keys.PairKey = ini.value(QStringLiteral("KEYS"), QStringLiteral("PairKey"));
    keys.EmptySentinel = ini.value(QStringLiteral("KEYS"), QStringLiteral("EmptySentinel"));
    keys.EmptyOldMark = ini.value(QStringLiteral("KEYS"), QStringLiteral("EmptyOldMark"));
    keys.FirstName = ini.value(QStringLiteral("FIRSTLOGIN"), QStringLiteral("Name"));
    keys.FirstPass = ini.value(QStringLiteral("FIRSTLOGIN"), QStringLiteral("Pass"));
    keys.NameFirst = ini.value(QStringLiteral("FIRSTLOGIN"), QStringLiteral("NameFirst"));
    keys.PassFirst = ini.value(QStringLiteral("FIRSTLOGIN"), QStringLiteral("PassFirst"));
    return keys;
}

const QString& StationKeys::require(const QString& section, const QString& key) const {
    // The section is upper-cased and the key lower-cased before matching, so "keys"/"ShiftKey" and
    // "KEYS"/"shiftkey" both find ShiftKey; an unknown pair leaves value null.
    const QString s = section.toUpper();
    const QString k = key.toLower();
    const QString* value = nullptr;
    if (s == QLatin1String("KEYS")) {
        if (k == QLatin1String("shiftkey"))
            value = &ShiftKey;
        else if (k == QLatin1String("pairkey"))
            value = &PairKey;
        else if (k == QLatin1String("emptysentinel"))
            value = &EmptySentinel;
        else if (k == QLatin1String("emptyoldmark"))
            value = &EmptyOldMark;
    } else if (s == QLatin1String("FIRSTLOGIN")) {
        if (k == QLatin1String("name"))
            value = &FirstName;
        else if (k == QLatin1String("pass"))
            value = &FirstPass;
        else if (k == QLatin1String("namefirst"))
            value = &NameFirst;
        else if (k == QLatin1String("passfirst"))
            value = &PassFirst;
    }
    // An unknown key and a key that read as empty both raise; the message shows section and key as
    // the caller spelled them, and "Keys.INI" when no path was loaded.
    if (!value || value->isEmpty()) {
        const QString file = path.isEmpty() ? QStringLiteral("Keys.INI") : path;
        throw StationError(
            QStringLiteral("%1 中缺少设置 [%2] %3，请系统管理员配置！").arg(file, section, key));
    }
    // The reference points into this object, so it stays valid only as long as the StationKeys
    // does.
    return *value;
}
