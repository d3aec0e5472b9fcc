#pragma once

// Print jobs through the system's print spooler (CUPS on Linux). One document per job, handed
// over as PDF; the job is followed until the printer finished it, and a job that did not
// finish within its bound is cancelled. The station (receipts, test pages) and the report
// library stand-in (reports) both print through this class.
//
// The scheduler is the one CUPS_SERVER or the client configuration names (a test points
// CUPS_SERVER at its own scheduler's socket). Every request is bounded: a scheduler that does
// not answer is a failure, never a wait without end.
//
// Only QtCore is used here: the report library stand-in builds this into itself.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The state of one printer queue as the scheduler reports it.
struct SpoolerQueueState {
    bool reachable = false; // the scheduler answered
    bool exists = false;    // it knows the queue
    bool accepting = false; // printer-is-accepting-jobs
    bool stopped = false;   // printer-state is stopped (disabled, or stopped by its backend)
    QStringList reasons;    // printer-state-reasons, without "none"
    QString message;        // printer-state-message

    // True when a job sent now could come out: a known, accepting queue that is not stopped
    // and reports no paper, jam, door or offline condition.
    bool canPrint() const;
    // What keeps the queue from printing, in the station's words ("缺纸", "打印机已停止", ...);
    // empty when it can print.
    QString blockingReason() const;
};

// How a followed job ended.
struct SpoolerJobResult {
    enum class End {
        completed,   // the printer finished the job
        failed,      // the spooler aborted, cancelled or refused it, or lost it
        notFinished, // still pending, held, stopped or printing at the bound: cancelled
    };
    End end = End::failed;
    int jobId = 0;
    int waitedMs = 0; // from submission to the end (or the bound)
    QString reason;   // why it did not complete, in the station's words

    bool completed() const { return end == End::completed; }
};

class PrintSpooler {
public:
    // How often a job's state is asked while it is followed: every kPollMs at first (a job on
    // an idle printer ends within milliseconds, and each millisecond of the wait is the
    // patient's), then at a twentieth of the time already waited, at most every kMaxPollMs,
    // so that a job that takes seconds does not flood the scheduler with requests.
    static constexpr int kPollMs = 2;
    static constexpr int kMaxPollMs = 50;
    // Bound of one request to the scheduler.
    static constexpr int kRequestTimeoutMs = 3000;

    // destination: a queue name; empty for the scheduler's default destination.
    explicit PrintSpooler(QString destination);
    ~PrintSpooler();
    PrintSpooler(const PrintSpooler&) = delete;
    PrintSpooler& operator=(const PrintSpooler&) = delete;

    // The queue jobs go to: the one given, else the scheduler's default; empty when neither
    // exists (or the scheduler does not answer).
    QString queueName();
    SpoolerQueueState queueState();

    // Hands `pdf` to the queue as one document named `title`. The job id, or 0 with the
    // reason in *error.
    int submit(const QString& title, const QByteArray& pdf, QString* error);
    // Follows a submitted job until it completed, ended otherwise, or boundMs passed; a job
    // that did not complete is cancelled.
    SpoolerJobResult follow(int jobId, int boundMs);
    bool cancel(int jobId);

    // submit and follow.
    SpoolerJobResult print(const QString& title, const QByteArray& pdf, int boundMs);

private:
    struct Connection;
    Connection& connection();

    QString m_destination;
    QString m_queue;
    std::unique_ptr<Connection> m_connection;
};

// The station's words for printer-state-reasons and a stopped queue: "缺纸", "卡纸", "机盖打开",
// "打印机脱机", "打印机已停止". Reasons it has no words for are left out; empty when none
// applies.
QString SpoolerReasonText(const QStringList& reasons, bool stopped);
