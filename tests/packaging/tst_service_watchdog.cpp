#include "support/notify_socket.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

// systemd's side of the station's service notifications, played against the real lis-station
// on a demo site: READY=1 when it is up, WATCHDOG=1 every half watchdog time from its GUI thread
// while it idles and while it prints five reports with their real 25 s pause, none while the
// process is stopped, and the same under the kiosk compositor cage.
class TestServiceWatchdog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void withoutNotifySocketNothingIsSent();
    void readyThenWatchdogWhileIdlePrintingAndNotWhileStopped();
    void underKioskCompositor();

private:
    void startStation(const QStringList& command, const QProcessEnvironment& extra = {});
    void putDemoCard();
    void takeDemoCard();
    int pdfCount() const;
    QProcessEnvironment stationEnvironment() const;

    QTemporaryDir m_dir;
    QString m_site;
    QString m_socketPath;
    QProcess m_station;
};

namespace {

// The watchdog time the tests give the station: pets are due every 3 s. It leaves room for the
// rendering of five reports on a busy machine, which blocks the GUI thread outside the pauses.
constexpr qint64 kWatchdogMs = 6000;

QStringList texts(const QList<Notice>& notices) {
    QStringList list;
    for (const Notice& n : notices)
        list.append(QString::fromLatin1(n.text));
    return list;
}

QList<qint64> watchdogTimes(const QList<Notice>& notices) {
    QList<qint64> times;
    for (const Notice& n : notices) {
        if (n.text == "WATCHDOG=1")
            times.append(n.atMs);
    }
    return times;
}

// The watchdog was petted in time over [from, to]: no gap, the edges included, as long as the
// watchdog time (systemd would have restarted the station), and not flooded either (the sleeper
// calls its hook every 250 ms; pets come only when half the watchdog time has passed).
void verifyPettedInTime(const QList<Notice>& notices, qint64 from, qint64 to) {
    const QList<qint64> times = watchdogTimes(notices);
    QVERIFY2(!times.isEmpty(), "no WATCHDOG=1 at all");
    qint64 previous = from;
    for (qint64 t : times) {
        QVERIFY2(t - previous < kWatchdogMs,
                 qPrintable(QStringLiteral("%1 ms without WATCHDOG=1").arg(t - previous)));
        previous = t;
    }
    QVERIFY2(to - previous < kWatchdogMs,
             qPrintable(QStringLiteral("%1 ms without WATCHDOG=1 at the end").arg(to - previous)));
    const qint64 most = 2 * (to - from) / (kWatchdogMs / 2) + 2;
    QVERIFY2(times.size() <= most,
             qPrintable(QStringLiteral("%1 pets in %2 ms").arg(times.size()).arg(to - from)));
}

QList<pid_t> childrenOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<pid_t> children;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& id : file.readAll().split(' ')) {
            if (id.trimmed().toInt() > 0)
                children.append(static_cast<pid_t>(id.trimmed().toInt()));
        }
    }
    return children;
}

bool runIn(const QString& folder, const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

void TestServiceWatchdog::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Others (the compositor runs as an unprivileged user when the test runs as root) must reach
    // the site and the socket.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    m_site = m_dir.filePath(QStringLiteral("site"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STATION_BUILD_DIR"), QStringLiteral(STATION_BUILD_DIR));
    QVERIFY(runIn(m_dir.path(), QStringLiteral("bash"),
                  {QStringLiteral(STATION_SOURCE_DIR "/scripts/make-demo-site.sh"), m_site},
                  environment));
    // Five printable reports for 张伟: three more of his specimens reported today.
    QVERIFY(
        runIn(m_site, QStringLiteral("sqlite3"), {QStringLiteral("demo.db"), QStringLiteral(R"SQL(
        UPDATE JY_YW0000 SET JGZT00 = '6', DYCS00 = 0,
            CBGRQ0 = (SELECT CBGRQ0 FROM JY_YW0000 WHERE TXM000 = '100000000101')
        WHERE TXM000 IN ('100000000103', '100000000106', '100000000107');
        )SQL")}));
    m_socketPath = m_dir.filePath(QStringLiteral("notify.sock"));
}

void TestServiceWatchdog::cleanup() {
    if (m_station.state() != QProcess::NotRunning) {
        const pid_t pid = static_cast<pid_t>(m_station.processId());
        // Under the compositor the station is its child; it is stopped by its own id too.
        const QList<pid_t> children = childrenOf(pid);
        ::kill(pid, SIGCONT);
        m_station.terminate();
        if (!m_station.waitForFinished(10000)) {
            m_station.kill();
            m_station.waitForFinished(5000);
        }
        for (pid_t child : children) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "lis-station")
                ::kill(child, SIGKILL);
        }
    }
    takeDemoCard();
}

QProcessEnvironment TestServiceWatchdog::stationEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The station's single-instance marker goes to its temporary folder: one of its own, so
    // that no other station on this machine (nor one left over) counts as already running.
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    QFile::setPermissions(temporary, QFileDevice::Permissions(0x7777));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    return environment;
}

void TestServiceWatchdog::startStation(const QStringList& command,
                                       const QProcessEnvironment& extra) {
    QProcessEnvironment environment = stationEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), m_socketPath);
    environment.insert(QStringLiteral("WATCHDOG_USEC"), QString::number(kWatchdogMs * 1000));
    environment.insert(extra);
    // A runtime folder of the station's own user (the compositor's socket goes there).
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QDir(runtime).removeRecursively();
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::Permissions(0x7700));
    if (::geteuid() == 0 && environment.value(QStringLiteral("QT_QPA_PLATFORM")) == "wayland")
        QVERIFY(runIn(m_dir.path(), QStringLiteral("chown"),
                      {QStringLiteral("nobody:nogroup"), runtime}));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_station.setProcessEnvironment(environment);
    m_station.setWorkingDirectory(m_site);
    m_station.setProcessChannelMode(QProcess::ForwardedChannels);
    m_station.start(command.first(), command.mid(1));
    QVERIFY(m_station.waitForStarted());
}

void TestServiceWatchdog::putDemoCard() {
    QVERIFY(runIn(m_site, QDir(m_site).filePath(QStringLiteral("lis-demo-card")),
                  {QStringLiteral("put"), QStringLiteral("1"), QStringLiteral("SLE4442"),
                   QStringLiteral("110000100000001"), QStringLiteral("810000100000001")}));
}

void TestServiceWatchdog::takeDemoCard() {
    runIn(m_site, QDir(m_site).filePath(QStringLiteral("lis-demo-card")),
          {QStringLiteral("remove"), QStringLiteral("1")});
}

int TestServiceWatchdog::pdfCount() const {
    return QDir(QDir(m_site).filePath(QStringLiteral("printed"))).entryList({"*.pdf"}).size();
}

void TestServiceWatchdog::withoutNotifySocketNothingIsSent() {
    NotifySocket socket(m_socketPath);
    QVERIFY(socket.isOpen());
    m_station.setProcessEnvironment(stationEnvironment());
    m_station.setWorkingDirectory(m_site);
    m_station.start(QDir(m_site).filePath(QStringLiteral("lis-station")), {});
    QVERIFY(m_station.waitForStarted());
    // The station neither finds the socket nor fails for the want of it.
    const QList<Notice> notices = socket.collect(8000);
    QVERIFY2(notices.isEmpty(), qPrintable(texts(notices).join(',')));
    QCOMPARE(m_station.state(), QProcess::Running);
}

void TestServiceWatchdog::readyThenWatchdogWhileIdlePrintingAndNotWhileStopped() {
    NotifySocket socket(m_socketPath);
    QVERIFY(socket.isOpen());
    startStation({QDir(m_site).filePath(QStringLiteral("lis-station"))});
    const pid_t pid = static_cast<pid_t>(m_station.processId());

    const QList<Notice> start = socket.collectUntil("READY=1", 60000);
    QVERIFY2(!start.isEmpty() && start.last().text == "READY=1",
             qPrintable(texts(start).join(',')));
    QVERIFY2(watchdogTimes(start).isEmpty(), "WATCHDOG=1 before READY=1");

    // Idle: the kiosk shows its first message and polls the empty reader.
    const qint64 idleFrom = start.last().atMs;
    const QList<Notice> idle = socket.collect(9000);
    verifyPettedInTime(idle, idleFrom, socket.now());

    // Printing: five reports are printed, then the kiosk pauses 5 s for each.
    const int before = pdfCount();
    putDemoCard();
    QList<Notice> printing;
    for (int i = 0; i < 600 && pdfCount() < before + 5; ++i)
        printing += socket.collect(100);
    QVERIFY2(pdfCount() >= before + 5, qPrintable(QString::number(pdfCount() - before)));
    takeDemoCard();
    verifyPettedInTime(printing, idle.isEmpty() ? idleFrom : idle.last().atMs, socket.now());
    // Well inside the 25 s pause: the GUI thread blocks in the sleeper all this time.
    const qint64 pauseFrom = socket.now();
    const QList<Notice> pause = socket.collect(20000);
    verifyPettedInTime(pause, pauseFrom, socket.now());

    // Stopped: a stuck process sends nothing.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    socket.collect(200);
    const QList<Notice> stopped = socket.collect(static_cast<int>(kWatchdogMs + 1000));
    QVERIFY2(watchdogTimes(stopped).isEmpty(), qPrintable(texts(stopped).join(',')));
    QCOMPARE(::kill(pid, SIGCONT), 0);
    const QList<Notice> resumed = socket.collectUntil("WATCHDOG=1", static_cast<int>(kWatchdogMs));
    QVERIFY2(!watchdogTimes(resumed).isEmpty(), "no WATCHDOG=1 after SIGCONT");
    QCOMPARE(m_station.state(), QProcess::Running);
}

void TestServiceWatchdog::underKioskCompositor() {
    const QString cage = QStandardPaths::findExecutable(QStringLiteral("cage"));
    if (cage.isEmpty())
        QSKIP("cage is not installed");
    QStringList compositor{cage, QStringLiteral("-d"), QStringLiteral("--"),
                           QDir(m_site).filePath(QStringLiteral("lis-station"))};
    // cage refuses to run as root; the service runs it as the kiosk user.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv to become an unprivileged user");
        compositor =
            QStringList{setpriv, QStringLiteral("--reuid=nobody"),
                        QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")} +
            compositor;
        QVERIFY(runIn(m_dir.path(), QStringLiteral("chown"),
                      {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), m_site}));
    }
    NotifySocket socket(m_socketPath);
    QVERIFY(socket.isOpen());
    QProcessEnvironment headless;
    headless.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    headless.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // As under systemd, the watchdog is addressed to the service's main process: the
    // compositor, which the shell becomes through exec (setpriv executes cage in turn).
    startStation(QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("WATCHDOG_PID=$$; export WATCHDOG_PID; exec \"$@\""),
                             QStringLiteral("sh")} +
                     compositor,
                 headless);
    const QList<Notice> start = socket.collectUntil("READY=1", 60000);
    QVERIFY2(!start.isEmpty() && start.last().text == "READY=1",
             qPrintable(texts(start).join(',')));
    const QList<Notice> idle = socket.collect(8000);
    verifyPettedInTime(idle, start.last().atMs, socket.now());

    // A pickup on the compositor's screen prints as on any other.
    const int before = pdfCount();
    putDemoCard();
    for (int i = 0; i < 600 && pdfCount() < before + 5; ++i)
        socket.collect(100);
    QVERIFY2(pdfCount() >= before + 5, qPrintable(QString::number(pdfCount() - before)));
}

QTEST_GUILESS_MAIN(TestServiceWatchdog)
#include "tst_service_watchdog.moc"
