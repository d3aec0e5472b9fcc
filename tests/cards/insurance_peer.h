#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A running insurance interface program (the stand-in in site/insurance), answering in its
// exchange folder. start() returns once the program says it is watching.
class InsurancePeer {
public:
    ~InsurancePeer() { stop(); }

    // Without a folder the program takes everything from its own settings file.
    bool start(const QString& program, const QString& dir, const QStringList& scenario) {
        m_process.setProgram(program);
        m_process.setArguments(dir.isEmpty()
                                   ? scenario
                                   : QStringList{QStringLiteral("--dir"), dir,
                                                 QStringLiteral("--poll"), QStringLiteral("10")} +
                                         scenario);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        return m_process.readLine().startsWith("ready");
    }

    // Waits, at most `ms` of real time, until the program has taken the request lying at
    // `requestPath` (if any) and answered every request it took, as it tells on its output
    // ("request ...", then "reply ..."). A test calls it from the station's pauses, so that a
    // busy machine cannot make the station give up on a program that answers at once.
    void settle(const QString& requestPath, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (m_process.state() == QProcess::Running && timer.elapsed() < ms) {
            readOutput();
            if (m_taken == m_answered && !QFile::exists(requestPath))
                return;
            m_process.waitForReadyRead(20);
        }
    }

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    void readOutput() {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            if (line.startsWith("request "))
                ++m_taken;
            else if (line.startsWith("reply "))
                ++m_answered;
        }
    }

    QProcess m_process;
    int m_taken = 0;
    int m_answered = 0;
};
