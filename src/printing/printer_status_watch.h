#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QThread;

// Asks the print spooler, at most every intervalMs and never on the caller's thread, whether
// the queue can print, and tells when the answer changes: statusChanged with what keeps it
// from printing ("缺纸", "打印机已停止", ...), or an empty text when it is ready again. A
// spooler that does not answer holds up only the watch's own thread, never the window's timers
// (the card polling).
class PrinterStatusWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterStatusWatch)
public:
    static constexpr int kDefaultIntervalMs = 10000;

    // queue: empty for the spooler's default destination.
    explicit PrinterStatusWatch(QString queue, QObject* parent = nullptr,
                                int intervalMs = kDefaultIntervalMs);
    // Waits for a question still on its way (bounded by the spooler's request timeout).
    ~PrinterStatusWatch() override;

    // Starts asking: once at once, then every interval.
    void start();
    void stop();
    // Asks now, unless a question is already on its way.
    void checkNow();

    // The last answer: empty while the printer can print (or before the first answer).
    const QString& blockingReason() const { return m_reason; }

signals:
    void statusChanged(const QString& blockingReason);

private:
    void answered();

    QString m_queue;
    QTimer m_timer;
    QThread* m_worker = nullptr;
    QString m_answer; // written by the worker, read once it finished
    QString m_reason;
    bool m_answeredOnce = false;
};
