/*
 * Checks the JSON health file that HealthFile keeps for an outside watcher. The first test checks
 * the fields of the first write and how the setters change them. Later tests show that a change of
 * state is written at once, while counts and database reports wait as pending until the interval
 * timer fires or the object is destroyed. Each write creates a new file that then takes the name,
 * so a reader that already has the file open keeps the old bytes. When the folder cannot be
 * written, the old file stays as it was and no extra file is left.
 */
#include "startup/health_file.h"
#include "support/obey_file_permissions.h"
#include "test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Parses the whole file as a JSON object. Content that is not valid JSON, or not an object, gives
// an empty object, so every later value() lookup falls back to its default and the comparison
// fails.
QJsonObject readHealth(const QString& path) {
    return QJsonDocument::fromJson(readBytes(path)).object();
}

// Gives the file's inode number, or 0 when stat fails. Comparing two calls shows whether the name
// now points at a different file rather than the same file changed in place.
quint64 inodeOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace

class TestHealthFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsWhatAWatcherNeeds();
    void stateChangesAtOnceOtherChangesWithinTheInterval();
    void replacedWholeNeverHalfWritten();
    void unwritableFolderKeepsTheOldFile();
    void waitingChangeWrittenAtTheEnd();
};

// No setter runs before the first write, yet the file already holds a full record: state waiting,
// all three health flags true, a null last pickup, zero counts, the version passed in and
// parseable ISO start and write times.
void TestHealthFile::holdsWhatAWatcherNeeds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.json"));
    HealthFile health(path, QStringLiteral("1.2.3"));
    QVERIFY(health.write());
    QJsonObject file = readHealth(path);
    QCOMPARE(file.value("state").toString(), QStringLiteral("waiting"));
    // The defaults given to toBool and toInt are the opposite of the expected value, so a missing
    // key fails the comparison instead of passing by chance.
    QCOMPARE(file.value("readerAnswering").toBool(false), true);
    QCOMPARE(file.value("databaseReachable").toBool(false), true);
    QCOMPARE(file.value("databaseWritable").toBool(false), true);
    QVERIFY(file.value("lastPickupAt").isNull());
    QCOMPARE(file.value("lastPickupOutcome").toString(), QString());
    QCOMPARE(file.value("prints").toInt(-1), 0);
    QCOMPARE(file.value("failures").toInt(-1), 0);
    QCOMPARE(file.value("version").toString(), QStringLiteral("1.2.3"));
    QVERIFY(QDateTime::fromString(file.value("startedAt").toString(), Qt::ISODate).isValid());
    QVERIFY(QDateTime::fromString(file.value("writtenAt").toString(), Qt::ISODate).isValid());

    // ISODate keeps no milliseconds, so the pickup time uses whole seconds to survive the round
    // trip and compare equal later.
    const QDateTime pickup(QDate(2026, 12, 13), QTime(9, 30, 5));
    // Only the last setState counts, so the state written is error, not printing. Two countPrint
    // calls and one countFailure give prints 2 and failures 1. setDatabase(true, false) gives
    // reachable true and writable false.
    health.setState(StationHealth::State::printing);
    health.setReaderAnswering(false);
    health.setDatabase(true, false);
    health.countPrint();
    health.countPrint();
    health.countFailure();
    health.recordPickup(pickup, QStringLiteral("print failed"));
    health.setState(StationHealth::State::error);
    QVERIFY(health.write());
    file = readHealth(path);
    QCOMPARE(file.value("state").toString(), QStringLiteral("error"));
    QCOMPARE(file.value("readerAnswering").toBool(true), false);
    QCOMPARE(file.value("databaseReachable").toBool(false), true);
    QCOMPARE(file.value("databaseWritable").toBool(true), false);
    QCOMPARE(QDateTime::fromString(file.value("lastPickupAt").toString(), Qt::ISODate), pickup);
    QCOMPARE(file.value("lastPickupOutcome").toString(), QStringLiteral("print failed"));
    QCOMPARE(file.value("prints").toInt(-1), 2);
    QCOMPARE(file.value("failures").toInt(-1), 1);
}

void TestHealthFile::stateChangesAtOnceOtherChangesWithinTheInterval() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.json"));
    // An interval far longer than the steps below take, so "not yet written" is certain.
    HealthFile health(path, QStringLiteral("1"), 60000);
    QVERIFY(health.write());
    // A counted print changes no state: it waits for the interval.
    health.countPrint();
    QVERIFY(health.pending());
    QCOMPARE(readHealth(path).value("prints").toInt(-1), 0);
    // A change of state is written at once, the waiting count with it.
    health.setState(StationHealth::State::reading);
    QVERIFY(!health.pending());
    QCOMPARE(readHealth(path).value("state").toString(), QStringLiteral("reading"));
    QCOMPARE(readHealth(path).value("prints").toInt(-1), 1);
    // The keep-alive's report of an unchanged database waits too (and so keeps the file fresh).
    health.setDatabase(true, true);
    QVERIFY(health.pending());

    // With nothing else happening, the timer writes a waiting change once the interval is up.
    HealthFile quick(path, QStringLiteral("1"), 200);
    QVERIFY(quick.write());
    quick.countPrint();
    quick.countPrint();
    QVERIFY(quick.pending());
    QTRY_COMPARE(readHealth(path).value("prints").toInt(-1), 2);
    QVERIFY(!quick.pending());
}

// A reader that opened the file before the rewrite still reads the old bytes. The inode also
// changes. Together these show the new content went into a separate file that then took the name.
void TestHealthFile::replacedWholeNeverHalfWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.json"));
    HealthFile health(path, QStringLiteral("1"));
    QVERIFY(health.write());
    const QByteArray first = readBytes(path);
    // A watcher that opened the file before the rewrite reads the whole old file.
    QFile watcher(path);
    QVERIFY(watcher.open(QIODevice::ReadOnly));
    const quint64 before = inodeOf(path);
    health.setState(StationHealth::State::printing);
    QCOMPARE(watcher.readAll(), first);
    QVERIFY(inodeOf(path) != before); // a new file took the name
    QCOMPARE(readHealth(path).value("state").toString(), QStringLiteral("printing"));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("health.json")});
}

// When obey.effective() is false the test is skipped, because a folder made read-only would not
// stop the write.
void TestHealthFile::unwritableFolderKeepsTheOldFile() {
    ObeyFilePermissions obey;
    if (!obey.effective())
        QSKIP("running as root without a way to meet file permissions");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/health.json");
    HealthFile health(path, QStringLiteral("1"));
    QVERIFY(health.write());
    const QByteArray old = readBytes(path);
    // Read and execute only: the existing file can still be read, but no new entry can be created
    // in the folder, so a write made through a new file must fail.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    health.setState(StationHealth::State::error);
    // The result and the listing are taken before the permissions are restored, and the checks
    // come after the restore. A failing QVERIFY therefore cannot leave behind a folder that
    // QTemporaryDir is unable to delete.
    const bool written = health.write();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(files, QStringList{QStringLiteral("health.json")});
}

// Leaving the block destroys the HealthFile with a count still pending. The 60 s interval cannot
// have run out by then, so the 1 on disk shows that destruction writes the waiting change.
void TestHealthFile::waitingChangeWrittenAtTheEnd() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.json"));
    {
        HealthFile health(path, QStringLiteral("1"), 60000);
        QVERIFY(health.write());
        health.countPrint();
        QVERIFY(health.pending());
    }
    QCOMPARE(readHealth(path).value("prints").toInt(-1), 1);
}

QTEST_GUILESS_MAIN(TestHealthFile)
#include "tst_health_file.moc"
