#pragma once

// A print spooler of the test's own: the system's CUPS scheduler (cupsd) started in the
// foreground with its configuration, spool, logs and programs inside a temporary folder,
// listening only on a unix socket there. CUPS_SERVER points this process (and the programs it
// starts) at that socket, never at the machine's own spooler. Stopped by its process id when
// the object goes.
//
// Queues: addTestQueue makes a queue on the test backend (tests/data/spooler/lis-test-backend),
// which finishes, fails, stops, hangs or runs out of paper as its script says; addFileQueue a
// queue on the scheduler's file: device (a real PDF printer writing one file).
//
// Users define STATION_SOURCE_DIR. Needs the Debian packages cups-daemon and cups-client.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

class TestSpooler {
public:
    TestSpooler() {
        if (m_dir.isValid())
            m_dir.setAutoRemove(true);
    }
    ~TestSpooler() { stop(); }
    TestSpooler(const TestSpooler&) = delete;
    TestSpooler& operator=(const TestSpooler&) = delete;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString folder() const { return m_dir.path(); }
    qint64 processId() const { return m_pid; }
    QString lastError() const { return m_error; }

    // Writes the configuration and starts the scheduler; true once it answers on its socket.
    bool start() {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        if (!writeConfiguration())
            return false;
        qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
        return launch();
    }

    // Ends the scheduler (SIGTERM, then SIGKILL) by its process id.
    void stop() {
        if (m_pid <= 0)
            return;
        // Started detached, the scheduler is not this process's child: it is watched by its id.
        ::kill(pid_t(m_pid), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        while (alive()) {
            if (clock.elapsed() > 5000) {
                ::kill(pid_t(m_pid), SIGKILL);
                while (alive() && clock.elapsed() < 10000)
                    QThread::msleep(10);
                break;
            }
            QThread::msleep(10);
        }
        m_pid = 0;
    }

    // Stops and starts the scheduler again on the same folder (its queues and jobs stay).
    bool restart() {
        stop();
        return launch();
    }

    // A queue on the test backend; its folder is queueFolder(name).
    bool addTestQueue(const QString& name) {
        const QString queue = queueFolder(name);
        QDir().mkpath(queue);
        QFile::setPermissions(queue, QFileDevice::Permissions(0x7777));
        return admin({QStringLiteral("-p"), name, QStringLiteral("-v"),
                      QStringLiteral("lis-test:") + queue, QStringLiteral("-m"),
                      QStringLiteral("raw"), QStringLiteral("-o"),
                      QStringLiteral("printer-error-policy=abort-job"), QStringLiteral("-E")});
    }

    // A queue on the file: device with the generic PDF printer's driver (cups-filters): the
    // spooler's own filters turn each job into the printer's PDF (in a PJL wrapper) and write
    // it over `file` (the scheduler writes into an existing file only; it is made here, empty).
    bool addFileQueue(const QString& name, const QString& file) {
        QFile output(file);
        if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot make ") + file);
        output.close();
        return admin({QStringLiteral("-p"), name, QStringLiteral("-v"),
                      QStringLiteral("file://") + file, QStringLiteral("-m"),
                      QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
                      QStringLiteral("-E")});
    }

    bool setDefault(const QString& name) { return admin({QStringLiteral("-d"), name}); }

    // What the test backend does with the next jobs of the queue, one mode per job.
    void script(const QString& name, const QStringList& modes) {
        QFile file(queueFolder(name) + QStringLiteral("/script"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((modes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::Permissions(0x6666));
    }

    // The test queue as a printer that is ready, with paper in it: its jobs cancelled, the
    // queue started, and one test page printed through it, which clears a paper-out the backend
    // reported before (the scheduler keeps that until a job runs again). True when the page
    // came out.
    bool makeReady(const QString& name) {
        cancelAll(name);
        if (!enable(name))
            return false;
        script(name, {QStringLiteral("finish")});
        const qsizetype before = finishedJobs(name).size();
        const QString page = m_dir.filePath(QStringLiteral("test-page.pdf"));
        if (!writeFile(page, QStringLiteral("%PDF-1.4\n")) ||
            !run(QStringLiteral("lp"), {QStringLiteral("-d"), name, page}))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (finishedJobs(name).size() > before && activeJobs(name).isEmpty())
                return true;
            QThread::msleep(20);
        }
        return fail(QStringLiteral("the test page did not come out of ") + name);
    }

    QString queueFolder(const QString& name) const {
        return m_dir.filePath(QStringLiteral("queues/") + name);
    }

    // The documents the test backend finished for the queue, in job order.
    QStringList finishedJobs(const QString& name) const {
        QStringList jobs = QDir(queueFolder(name))
                               .entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
        std::sort(jobs.begin(), jobs.end(), [](const QString& a, const QString& b) {
            return a.mid(4).section(QLatin1Char('.'), 0, 0).toInt() <
                   b.mid(4).section(QLatin1Char('.'), 0, 0).toInt();
        });
        return jobs;
    }

    // Jobs the test backend was started for ("<id> <mode>" lines).
    QStringList backendLog(const QString& name) const {
        QFile file(queueFolder(name) + QStringLiteral("/log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool enable(const QString& name) { return run(QStringLiteral("cupsenable"), {name}); }
    bool disable(const QString& name) { return run(QStringLiteral("cupsdisable"), {name}); }
    bool cancelAll(const QString& name) {
        return run(QStringLiteral("cancel"), {QStringLiteral("-a"), name});
    }

    // Jobs not yet ended on the queue ("lpstat -o" lines).
    QStringList activeJobs(const QString& name) {
        QString out;
        run(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}, &out);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString errorLog() const {
        QFile file(m_dir.filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    bool alive() const { return m_pid > 0 && ::kill(pid_t(m_pid), 0) == 0; }

    bool fail(const QString& why) {
        m_error = why;
        return false;
    }

    bool writeConfiguration() {
        const QDir root(m_dir.path());
        for (const char* sub :
             {"etc", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "queues"})
            root.mkpath(QString::fromLatin1(sub));
        // The scheduler refuses programs in folders others may write to.
        for (const char* sub : {"", "bin", "bin/backend"})
            QFile::setPermissions(root.filePath(QString::fromLatin1(sub)),
                                  QFileDevice::Permissions(0x7755));
        QFile::setPermissions(root.filePath(QStringLiteral("queues")),
                              QFileDevice::Permissions(0x7777));
        // The system's filters and helpers, with the test backend beside the system's.
        const QString system = QStringLiteral("/usr/lib/cups");
        for (const QString& entry : QDir(system).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("backend"))
                QFile::link(system + QLatin1Char('/') + entry,
                            root.filePath(QStringLiteral("bin/") + entry));
        }
        const QString backend = root.filePath(QStringLiteral("bin/backend/lis-test"));
        if (!QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/tests/data/spooler/lis-test-backend"),
                         backend))
            return fail(QStringLiteral("cannot copy the test backend"));
        QFile::setPermissions(backend, QFileDevice::Permissions(0x7755));

        const QString files =
            QStringLiteral("ServerRoot %1/etc\nServerBin %1/bin\nRequestRoot %1/spool\n"
                           "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                           "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                           "PageLog %1/log/page_log\nFileDevice Yes\nSystemGroup root\n")
                .arg(m_dir.path());
        const QString daemon =
            QStringLiteral("Listen %1\nLogLevel debug\nWebInterface No\nBrowsing Off\n"
                           "DefaultAuthType None\nPreserveJobHistory Yes\n"
                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                           "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                           "</Policy>\n")
                .arg(socketPath());
        return writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")), files) &&
               writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")), daemon);
    }

    bool writeFile(const QString& path, const QString& text) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
            return fail(QStringLiteral("cannot write ") + path);
        return true;
    }

    bool launch() {
        QFile::remove(socketPath());
        QProcess daemon;
        daemon.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        daemon.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                             m_dir.filePath(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                             m_dir.filePath(QStringLiteral("etc/cups-files.conf"))});
        daemon.setStandardOutputFile(m_dir.filePath(QStringLiteral("log/stdout")));
        daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("log/stderr")));
        qint64 pid = 0;
        if (!daemon.startDetached(&pid))
            return fail(QStringLiteral("cupsd did not start (package cups-daemon)"));
        m_pid = pid;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            QString out;
            if (QFile::exists(socketPath()) &&
                run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) &&
                out.contains(QLatin1String("is running")))
                return true;
            if (!alive()) {
                m_pid = 0;
                return fail(QStringLiteral("cupsd ended at once: ") + errorLog().right(2000));
            }
            QThread::msleep(50);
        }
        return fail(QStringLiteral("cupsd did not answer on its socket"));
    }

    bool admin(const QStringList& arguments) { return run(QStringLiteral("lpadmin"), arguments); }

    // Runs a spooler command against this scheduler; false (with its output) when it fails.
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), socketPath());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return fail(program + QStringLiteral(" did not finish"));
        }
        const QString out = QString::fromUtf8(process.readAll());
        if (output)
            *output = out;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                        QStringLiteral(": ") + out);
        return true;
    }

    QTemporaryDir m_dir;
    qint64 m_pid = 0;
    QString m_error;
};
