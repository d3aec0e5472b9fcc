/*
 * Sends one rendered PDF to a spooler queue and follows that job until it completes or its time
 * bound runs out. The destination makes a fresh target for each job with the same queue and bound,
 * and the label names the queue or the spooler's default destination.
 */
#include "printing/spooler_target.h"

SpoolerTarget::SpoolerTarget(QString queue, int boundMs)
    : m_queue(std::move(queue)), m_boundMs(boundMs) {}

QString SpoolerTarget::label() const {
    return SpoolerPrinterLabel(m_queue) + QStringLiteral("的打印任务");
}

bool SpoolerTarget::deliver(const QByteArray& pdf, QString* error) {
    PrintSpooler spooler(m_queue);
    // The outcome is kept so that result() can still report it after deliver returns.
    m_result = spooler.print(jobName(), pdf, m_boundMs);
    if (m_result.completed())
        return true;
    if (error)
        *error =
            QStringLiteral("%1没有打印（%2）").arg(SpoolerPrinterLabel(m_queue), m_result.reason);
    return false;
}

SpoolerDestination::SpoolerDestination(QString queue, int boundMs)
    : m_queue(std::move(queue)), m_boundMs(boundMs) {}

std::unique_ptr<PageTarget> SpoolerDestination::newJob(const QString&) {
    return std::make_unique<SpoolerTarget>(m_queue, m_boundMs);
}

bool SpoolerDestination::ready() const {
    return PrintSpooler(m_queue).queueState().canPrint();
}

QString SpoolerPrinterLabel(const QString& queue) {
    // An empty queue asks the spooler for its default destination's name; when that is empty too,
    // the generic label is used.
    const QString name = queue.isEmpty() ? PrintSpooler(QString()).queueName() : queue;
    return name.isEmpty() ? QStringLiteral("默认打印机") : QStringLiteral("打印机") + name;
}
