#pragma once

// The small settings files of the site stand-ins (INI files in GBK, as the site's programs
// write them), read the way the Windows profile functions read them.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringDecoder>

namespace site_ini {

inline QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

// The key=value lines of the file's first `maxBytes` bytes, blanks trimmed. Keys are
// upper-cased and, under a section, named "SECTION/KEY"; the value is the text after the first
// "="; a key given twice in a section keeps its first value; lines starting with ";" are
// comments. Empty when the file cannot be read.
inline QHash<QString, QString> readKeyValues(const QString& path, qint64 maxBytes = 64 * 1024) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QString section;
    for (QString line : fromGbk(file.read(maxBytes)).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            section = end > 0 ? line.mid(1, end - 1).trimmed().toUpper() : QString();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed().toUpper();
        if (!section.isEmpty())
            key = section + QLatin1Char('/') + key;
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

} // namespace site_ini
