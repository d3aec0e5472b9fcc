/*
 * Checks the operating system's platform against real processes. Copies of the sleep program, each
 * under a name no other process has, are started with QProcess and looked up in
 * runningProcesses(), by full path and by file name; one copy is started through a link.
 * topLevelWindowExists() must answer false for every class name in its table. shellOpen() is
 * checked by running a shell script that records its working folder and arguments, once with a
 * working folder given and once relying on the current folder. The last test checks how the fake
 * platform records shellOpen calls and matches window classes.
 */
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The operating system's own implementation of the platform seam (Linux here).
class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runningProcessFoundByExecutable();
    void runningProcessFoundByStartName();
    void noWindowsOnThisSystem_data();
    void noWindowsOnThisSystem();
    void shellOpenStartsProgramWithParameters_data();
    void shellOpenStartsProgramWithParameters();
    void shellOpenUnknownProgramFails();
    void fakeRecordsShellCalls();
};

namespace {

// A copy of a small system program under a name no other process has.
QString copyOfSleep(const QTemporaryDir& dir, const QString& name) {
    // Empty when no sleep is on the path or the copy fails; the caller then fails on the empty
    // result.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString copy = dir.filePath(name);
    if (sleep.isEmpty() || !QFile::copy(sleep, copy))
        return {};
    // Owner execute is added so that QProcess can start the copy whatever permissions it was
    // given.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    return copy;
}

QString uniqueName(const QString& stem) {
    // The static counter makes every name in one run differ, e.g. Probe_4321_1.Exe and then
    // Alias_4321_2.Exe; the process id keeps test runs that overlap apart.
    static int counter = 0;
    return QStringLiteral("%1_%2_%3.Exe")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// Exact match against a whole entry, which for these tests is a full path.
bool listed(const QStringList& processes, const QString& text) {
    return processes.contains(text);
}

// Compares only the last path component, so an entry holding a full path or a bare name both
// match.
bool listedByFileName(const QStringList& processes, const QString& name) {
    for (const QString& process : processes) {
        if (QFileInfo(process).fileName() == name)
            return true;
    }
    return false;
}

} // namespace

void TestPlatform::runningProcessFoundByExecutable() {
    QTemporaryDir dir;
    const QString name = uniqueName(QStringLiteral("Probe"));
    const QString program = copyOfSleep(dir, name);
    QVERIFY(!program.isEmpty());
    const auto platform = CreateSystemPlatform();
    // The name must be absent before the child starts, or the later checks would prove nothing.
    QVERIFY(!listedByFileName(platform->runningProcesses(), name));

    QProcess child;
    // Thirty seconds outlasts the test; the child is killed explicitly below.
    child.start(program, {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    // The executable is listed with its full path, which holds the file name.
    const QStringList running = platform->runningProcesses();
    QVERIFY(listed(running, program));
    QVERIFY(listedByFileName(running, name));

    child.kill();
    QVERIFY(child.waitForFinished());
    // Once the child is killed and reaped, its name must drop out of the list.
    QVERIFY(!listedByFileName(platform->runningProcesses(), name));
}

void TestPlatform::runningProcessFoundByStartName() {
    // A program started through a link runs the link's target; it is listed under the name it
    // was started with as well.
    QTemporaryDir dir;
    const QString program = copyOfSleep(dir, uniqueName(QStringLiteral("Target")));
    QVERIFY(!program.isEmpty());
    const QString linkName = uniqueName(QStringLiteral("Alias"));
    const QString link = dir.filePath(linkName);
    QVERIFY(QFile::link(program, link));

    QProcess child;
    child.start(link, {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    // The list is taken while the child runs, and the child is killed before any check so that a
    // failing QVERIFY cannot return and leave it running.
    const QStringList running = CreateSystemPlatform()->runningProcesses();
    child.kill();
    child.waitForFinished();
    // The running program is the link's target, listed by its full path.
    QVERIFY(listed(running, program));
    // The link's own name also shows up as the file name of some entry.
    QVERIFY(listedByFileName(running, linkName));
}

void TestPlatform::noWindowsOnThisSystem_data() {
    QTest::addColumn<QString>("className");
    // None of these classes, the empty name included, may be reported on this system.
    QTest::newRow("interface program's class") << "FNWND360";
    QTest::newRow("empty") << "";
    QTest::newRow("Qt's own window class") << "Qt640QWindowIcon";
}

void TestPlatform::noWindowsOnThisSystem() {
    QFETCH(QString, className);
    QVERIFY(!CreateSystemPlatform()->topLevelWindowExists(className));
}

void TestPlatform::shellOpenStartsProgramWithParameters_data() {
    QTest::addColumn<bool>("workingFolderGiven");
    QTest::newRow("bare name in the working folder") << true;
    QTest::newRow("bare name in the current folder") << false;
}

void TestPlatform::shellOpenStartsProgramWithParameters() {
    QFETCH(bool, workingFolderGiven);
    QTemporaryDir dir;
    // A program that notes its folder and its arguments, one a line.
    const QString script = dir.filePath(QStringLiteral("Speak.exe"));
    // The script writes to a .tmp file and renames it at the end, so started.txt only appears once
    // complete; the test polls for its existence and would otherwise read a partial file.
    QVERIFY(writeBytes(script, "#!/bin/sh\n"
                               "out=\"$(pwd)/started.txt\"\n"
                               "pwd > \"$out.tmp\"\n"
                               "for a in \"$@\"; do echo \"[$a]\" >> \"$out.tmp\"; done\n"
                               "mv \"$out.tmp\" \"$out\"\n"));
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

    const QString before = QDir::currentPath();
    // With no working folder given, the bare program name must be found in the current folder, so
    // the current folder is switched to the temporary one.
    if (!workingFolderGiven)
        QDir::setCurrent(dir.path());
    const bool started = CreateSystemPlatform()->shellOpen(
        QStringLiteral("Speak.exe"), QStringLiteral(" -f InPutFile.txt -o OutPutFile.txt -s "),
        workingFolderGiven ? dir.path() : QString());
    // The current folder is restored before checking the result, so a failure cannot leave the
    // process in the temporary folder.
    QDir::setCurrent(before);
    QVERIFY(started);

    const QString out = dir.filePath(QStringLiteral("started.txt"));
    // The program runs apart from this process; wait up to five seconds for its record.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
    const QStringList lines =
        QString::fromLocal8Bit(readBytes(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is the script's pwd, compared against the canonical path; then each argument
    // in brackets, so an empty or merged argument would show.
    QCOMPARE(lines, QStringList({QFileInfo(dir.path()).canonicalFilePath(), "[-f]",
                                 "[InPutFile.txt]", "[-o]", "[OutPutFile.txt]", "[-s]"}));
}

void TestPlatform::shellOpenUnknownProgramFails() {
    QTemporaryDir dir;
    // A unique name that names no program, and then an empty program name, must both fail.
    QVERIFY(!CreateSystemPlatform()->shellOpen(uniqueName(QStringLiteral("Missing")),
                                               QStringLiteral("-s"), dir.path()));
    QVERIFY(!CreateSystemPlatform()->shellOpen(QString(), QString(), dir.path()));
}

void TestPlatform::fakeRecordsShellCalls() {
    FakePlatform fake;
    Platform& platform = fake;
    QVERIFY(platform.shellOpen(QStringLiteral("Speak.exe"), QStringLiteral(" -s "), QString()));
    // Called without the working folder, which is then recorded as empty.
    QVERIFY(platform.shellOpen(QStringLiteral("a.exe"), QStringLiteral("C:\\w")));
    // From here the fake answers false, yet the call is still recorded, giving three calls.
    fake.shellOpenResult = false;
    QVERIFY(!platform.shellOpen(QStringLiteral("b.exe"), QString()));
    QCOMPARE(fake.shellCalls.size(), 3);
    QCOMPARE(fake.shellCalls[0].parameters, QStringLiteral(" -s "));
    QCOMPARE(fake.shellCalls[1].workingFolder, QStringLiteral("C:\\w"));
    // Each entry is program and working folder joined by a bar, the folder empty when none was
    // given.
    QCOMPARE(fake.opened, QStringList({"Speak.exe|", "a.exe|C:\\w", "b.exe|"}));
    // Windows compares window class names without regard to case.
    fake.windowClasses << QStringLiteral("FNWND360");
    // A lower-case lookup finds the class added in upper case.
    QVERIFY(platform.topLevelWindowExists(QStringLiteral("fnwnd360")));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
