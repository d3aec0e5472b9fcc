/*
 * Polls one spooler queue on a worker thread and emits statusChanged only when the answer changes.
 * checkNow runs from the timer and from start. The worker writes m_answer, and answered moves it
 * into m_reason on the watch's own thread once finished arrives. The destructor waits for a
 * running worker because its lambda writes into this object.
 */
#include "printing/printer_status_watch.h"

#include "printing/print_spooler.h"

#include <QThread>

PrinterStatusWatch::PrinterStatusWatch(QString queue, QObject* parent, int intervalMs)
    : QObject(parent), m_queue(std::move(queue)) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PrinterStatusWatch::checkNow);
}

PrinterStatusWatch::~PrinterStatusWatch() {
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void PrinterStatusWatch::start() {
    m_timer.start();
    checkNow();
}

void PrinterStatusWatch::stop() {
    m_timer.stop();
}

void PrinterStatusWatch::checkNow() {
    // At most one question is out at a time, so a spooler that is slow to answer makes later timer
    // ticks skip instead of piling up threads.
    if (m_worker)
        return;
    const QString queue = m_queue;
    m_worker = QThread::create([this, queue] {
#ifndef Q_OS_WIN
        m_answer = PrintSpooler(queue).queueState().blockingReason();
#else
        Q_UNUSED(queue);
        m_answer.clear(); // Windows prints through QPrinter: there is no queue to ask.
#endif
    });
    connect(m_worker, &QThread::finished, this, &PrinterStatusWatch::answered);
    m_worker->start();
}

void PrinterStatusWatch::answered() {
    m_worker->deleteLater();
    m_worker = nullptr;
    // The first answer is always emitted, even an empty one, so listeners learn the starting
    // state.
    if (m_answeredOnce && m_answer == m_reason)
        return;
    m_answeredOnce = true;
    m_reason = m_answer;
    emit statusChanged(m_reason);
}
