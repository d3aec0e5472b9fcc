#pragma once

#include <QElapsedTimer>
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

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};
