#pragma once

#include "platform/gbk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Writes bytes to a file, creating its folder; fails the calling test on error.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

inline bool writeGbk(const QString& path, const QString& text)
{
    return writeBytes(path, toGbk(text));
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
