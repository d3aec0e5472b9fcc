#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A settings file read the way the Windows profile functions read it: section and key names
// compare without regard to case, the value is the text after the first "=" with surrounding
// blanks trimmed, nothing is split at commas or unquoted. The text is GBK (UTF-8 when the file
// starts with a UTF-8 byte-order mark). A missing file, section or key gives the default.
class IniFile {
public:
    static IniFile load(const QString& path);
    static IniFile parse(const QByteArray& bytes);

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    const Section* findSection(const QString& name) const;

    QList<Section> m_sections;
};
