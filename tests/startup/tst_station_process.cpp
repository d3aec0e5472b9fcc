// The built lis-station as the service manager runs it: a real process on a demo site folder,
// in kiosk mode, nobody at the screen. A failed start must end with exit code 1 after its box
// has closed by itself, a stop signal must end a running station with 0, and the health file
// must tell a watcher how it is.

#include "support/demo_site.h"
#include "support/obey_file_permissions.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Seconds the kiosk's boxes stay: short, so a failed start ends soon.
constexpr int kBoxSeconds = 1;
// How long a start may take to fail or come up on a busy machine (box time included).
constexpr int kStartMs = 60000;

// A site folder with the station's program, the stand-in libraries, the settings and the demo
// database, laid out as scripts/make-demo-site.sh lays it out.
struct ProcessSite : DemoSite {
    ProcessSite() {
        const QString folder = station.programFolder;
        QVERIFY(QFile::copy(QStringLiteral(LIS_STATION_PATH), folder + "/lis-station"));
        QFile::setPermissions(folder + "/lis-station",
                              QFile::permissions(folder + "/lis-station") | QFile::ExeOwner);
        QVERIFY(QFile::copy(QStringLiteral(ICK_DLL_PATH), folder + "/ICK_DLL.so"));
        QVERIFY(QFile::copy(QStringLiteral(QUERYRESULT_PATH), folder + "/QueryResult.so"));
        QVERIFY(QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"),
                            folder + "/Keys.INI"));
        QVERIFY(writeGbk(folder + "/LIS.INI",
                         QStringLiteral("[ZZQD]\r\nSFRGQD=N\r\nSFZDDK=N\r\nBLXXSJ=1\r\n"
                                        "CWKXSSJ=%1\r\n")
                             .arg(kBoxSeconds)));
        // The database as a running site has it: in WAL mode, with its -wal and -shm files.
        sql(QStringLiteral("PRAGMA journal_mode=WAL;"));
    }

    // The last session row so far; a start may also remove old rows, never newer ones.
    qlonglong lastSessionRow() const {
        return column("select coalesce(max(rowid), 0) from XT_XTLJ00").value(0).toLongLong();
    }
    int sessionRowsAfter(qlonglong row) const {
        const QByteArray query =
            "select count(*) from XT_XTLJ00 where rowid > " + QByteArray::number(row);
        return column(query.constData()).value(0).toInt();
    }

    QString file(const QString& name) const { return station.programFile(name); }

    QJsonObject health() const {
        return QJsonDocument::fromJson(readBytes(file(QStringLiteral("health.json")))).object();
    }
};

// One lis-station process, stopped by its process id when the test is done with it. It runs
// with its own temporary folder, so its single-instance marker meets no other station on this
// machine. Started by root, it runs without root's power over file permissions, as a kiosk
// account does.
class StationProcess {
public:
    explicit StationProcess(const QString& folder) {
        QDir(folder).mkpath(QStringLiteral("tmp"));
        // The health file a station before it left is not this one's.
        QFile::remove(folder + QStringLiteral("/health.json"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        const QString program = folder + QStringLiteral("/lis-station");
        if (::geteuid() == 0) {
            const QString caps = QStringLiteral("-dac_override,-dac_read_search,-fowner");
            m_process.setProgram(QStringLiteral("setpriv"));
            m_process.setArguments({QStringLiteral("--inh-caps=") + caps,
                                    QStringLiteral("--bounding-set=") + caps, QStringLiteral("--"),
                                    program});
        } else {
            m_process.setProgram(program);
        }
        m_process.start();
    }
    ~StationProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(10000); }
    bool finished(int ms) { return m_process.waitForFinished(ms); }
    void terminate() { m_process.terminate(); } // SIGTERM to its process id
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    // What it wrote to its error output (the kiosk's boxes go there too).
    QString errorOutput() {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

private:
    QProcess m_process;
    QString m_errors;
};

// A writer that holds the database: the station's writes wait for it and then give up.
class HeldDatabase {
public:
    explicit HeldDatabase(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabase() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// Waits until the station runs idle: its health file, written as it starts, is written again
// once the keep-alive has probed the database from the event loop. False when it ended first.
bool waitUntilIdle(const ProcessSite& site, StationProcess& station) {
    QDeadlineTimer deadline(kStartMs);
    QString firstWrite;
    while (!deadline.hasExpired() && station.running()) {
        const QString written = site.health().value(QStringLiteral("writtenAt")).toString();
        if (firstWrite.isEmpty())
            firstWrite = written;
        else if (written != firstWrite)
            return true;
        QTest::qWait(100);
    }
    return false;
}

QStringList emptyFiles(const QString& folder) {
    QStringList empty;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.size() == 0 && !info.fileName().startsWith(QLatin1String("demo.db")))
            empty.append(info.fileName());
    }
    return empty;
}

} // namespace

class TestStationProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedStartEndsWithOne_data();
    void failedStartEndsWithOne();
    void readOnlyStartLeavesNoLastingHarm();
    void stopSignalEndsARunningStationWithZero();
};

void TestStationProcess::failedStartEndsWithOne_data() {
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("notReported");
    QTest::newRow("database missing") << "missing"
                                      << "第一次连接数据库失败！"
                                      << "";
    QTest::newRow("database locked by another writer")
        << "locked"
        << "数据库被其他程序锁定，无法写入连接记录，请稍后重新启动！database is locked"
        << "没有Insert权限";
    QTest::newRow("database read-only") << "readonly"
                                        << "数据库只读，无法写入连接记录"
                                        << "没有Insert权限";
    QTest::newRow("no insert right") << "right"
                                     << "XT_XTLJ00 没有Insert权限，请系统管理员赋权！"
                                     << "锁定";
}

void TestStationProcess::failedStartEndsWithOne() {
    QFETCH(QString, breakage);
    QFETCH(QString, reported);
    QFETCH(QString, notReported);
    ProcessSite site;
    const QString db = site.file(QStringLiteral("demo.db"));
    std::unique_ptr<HeldDatabase> holder;
    if (breakage == QLatin1String("missing"))
        QVERIFY(QFile::remove(db));
    if (breakage == QLatin1String("locked")) {
        holder = std::make_unique<HeldDatabase>(db);
        QVERIFY(holder->held());
    }
    if (breakage == QLatin1String("readonly"))
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (breakage == QLatin1String("right"))
        site.sql(QStringLiteral("create trigger no_right before insert on XT_XTLJ00 "
                                "begin select raise(abort, 'insufficient privileges'); end;"));

    StationProcess station(site.station.programFolder);
    QVERIFY(station.started());
    // Nobody answers its box: it closes by itself and the process ends with 1.
    QVERIFY2(station.finished(kStartMs), "the failed start waits on its box");
    QVERIFY(station.exitedNormally());
    QCOMPARE(station.exitCode(), 1);
    const QString errors = station.errorOutput();
    QVERIFY2(errors.contains(reported), qPrintable(errors));
    // A watcher of the health file sees the failure too.
    QCOMPARE(site.health().value(QStringLiteral("state")).toString(), QStringLiteral("error"));
    if (!notReported.isEmpty())
        QVERIFY2(!errors.contains(notReported), qPrintable(errors));
}

// A start while the database file could only be read leaves SQLite's -wal and -shm files
// read-only behind it; a later start, once the file is writable, must work all the same. (The
// test reads the database only when no station runs: its own connection, closing last, would
// remove the side files and hide the fault.)
void TestStationProcess::readOnlyStartLeavesNoLastingHarm() {
    ProcessSite site;
    const QString db = site.file(QStringLiteral("demo.db"));
    const qlonglong before = site.lastSessionRow();
    const QFileDevice::Permissions writable = QFile::permissions(db);
    QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        StationProcess first(site.station.programFolder);
        QVERIFY(first.started());
        QVERIFY(first.finished(kStartMs));
        QCOMPARE(first.exitCode(), 1);
    }
    // What the first start left: a -shm file nobody but root may write.
    QVERIFY(QFile::exists(db + "-shm"));
    QVERIFY(!(QFile::permissions(db + "-shm") & QFile::WriteOwner));

    QVERIFY(QFile::setPermissions(db, writable));
    StationProcess second(site.station.programFolder);
    QVERIFY(second.started());
    QVERIFY2(waitUntilIdle(site, second), qPrintable(second.errorOutput()));
    second.terminate();
    QVERIFY(second.finished(kStartMs));
    QCOMPARE(second.exitCode(), 0);
    // Both session rows went in: the station was connected for writing.
    QCOMPARE(site.sessionRowsAfter(before), 2);
}

void TestStationProcess::stopSignalEndsARunningStationWithZero() {
    ProcessSite site;
    StationProcess station(site.station.programFolder);
    QVERIFY(station.started());
    QVERIFY2(waitUntilIdle(site, station), qPrintable(station.errorOutput()));
    const QJsonObject health = site.health();
    QCOMPARE(health.value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
    QCOMPARE(health.value(QStringLiteral("databaseReachable")).toBool(), true);
    QCOMPARE(health.value(QStringLiteral("databaseWritable")).toBool(), true);
    QCOMPARE(health.value(QStringLiteral("prints")).toInt(-1), 0);
    QCOMPARE(health.value(QStringLiteral("failures")).toInt(-1), 0);
    QVERIFY(!health.value(QStringLiteral("version")).toString().isEmpty());

    station.terminate();
    QVERIFY2(station.finished(kStartMs), "the station did not stop on SIGTERM");
    QVERIFY(station.exitedNormally());
    QCOMPARE(station.exitCode(), 0);
    QCOMPARE(emptyFiles(site.station.programFolder), QStringList());
    QVERIFY(!site.health().isEmpty());
}

QTEST_GUILESS_MAIN(TestStationProcess)
#include "tst_station_process.moc"
