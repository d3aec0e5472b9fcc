#pragma once

#include "core/station_error.h"
#include "platform/gbk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <optional>

// Writes bytes to a file, creating its folder; fails the calling test on error.
inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

inline bool writeGbk(const QString& path, const QString& text) {
    return writeBytes(path, ToGbk(text));
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The seed of a test's random input. STATION_TEST_SEED in the environment, when it holds a
// number, replays a run; otherwise the test's own fixed seed, or a fresh one where it gives
// none. The seed used is printed so that a failure can be replayed.
inline quint32 testSeed(const char* what, std::optional<quint32> fixed = std::nullopt) {
    bool fromEnvironment = false;
    const quint32 replayed =
        qEnvironmentVariable("STATION_TEST_SEED").trimmed().toUInt(&fromEnvironment, 0);
    const quint32 seed = fromEnvironment ? replayed
                         : fixed         ? *fixed
                                         : QRandomGenerator::system()->generate();
    qInfo("%s: seed %u (replay with STATION_TEST_SEED=%u)", what, seed, seed);
    return seed;
}

// Random values of a test program's helpers (passwords, keys, names), seeded once by testSeed.
inline QRandomGenerator& testRandom() {
    static QRandomGenerator random(testSeed("test values"));
    return random;
}

// A text of random characters of the alphabet (test keys, passwords and values are made at run
// time; the site's keys live only in Keys.INI).
inline QByteArray randomText(QRandomGenerator& rng, int length, const QByteArray& alphabet) {
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(rng.bounded(int(alphabet.size()))));
    return text;
}

// A Keys.INI of random keys in the folder (the demo database is built on whatever keys the site
// has); returns its path.
inline QString writeRandomKeysIni(const QString& folder, QRandomGenerator& rng) {
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyz";
    const QByteArray printable = letters + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%&*+-";
    const QByteArray ini = "[KEYS]\r\nShiftKey=" + randomText(rng, 8, printable) +
                           "\r\nPairKey=" + randomText(rng, 14, printable) +
                           "\r\nEmptySentinel=" + randomText(rng, 10, "0123456789") +
                           "\r\nEmptyOldMark=" + randomText(rng, 14, letters + "0123456789") +
                           "\r\n[FIRSTLOGIN]\r\nName=" + randomText(rng, 5, letters) +
                           "\r\nPass=" + randomText(rng, 5, letters) +
                           "\r\nNameFirst=" + randomText(rng, 7, printable) +
                           "\r\nPassFirst=" + randomText(rng, 7, printable) + "\r\n";
    const QString path = folder + QStringLiteral("/Keys.INI");
    if (!writeBytes(path, ini))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The message of the StationError the call raises; empty when it raises none.
inline QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const StationError& e) {
        return e.message();
    }
    return QString();
}
