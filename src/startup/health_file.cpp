/*
 * Keeps the health file in step with the StationHealth values while limiting disk writes.
 * changed() writes at once on a state change, on the first change, or once the interval has passed
 * since the last attempt; otherwise it arms a single-shot timer for the rest of the interval.
 * write() stops that timer and restarts the clock, so any write takes in a waiting change, and the
 * destructor writes one still waiting.
 */
#include "startup/health_file.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonValue timeOrNull(const QDateTime& at) {
    return at.isValid() ? QJsonValue(at.toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

HealthFile::HealthFile(QString path, QString version, int intervalMs)
    : m_path(std::move(path)), m_version(std::move(version)), m_intervalMs(intervalMs),
      m_startedAt(QDateTime::currentDateTime()) {
    m_pendingTimer.setSingleShot(true);
    QObject::connect(&m_pendingTimer, &QTimer::timeout, &m_pendingTimer, [this] { write(); });
}

HealthFile::~HealthFile() {
    if (pending())
        write();
}

QByteArray HealthFile::contents(const QDateTime& writtenAt) const {
    QJsonObject object;
    object.insert(QStringLiteral("state"), stateName(state()));
    object.insert(QStringLiteral("readerAnswering"), readerAnswering());
    object.insert(QStringLiteral("databaseReachable"), databaseReachable());
    object.insert(QStringLiteral("databaseWritable"), databaseWritable());
    object.insert(QStringLiteral("lastPickupAt"), timeOrNull(lastPickupAt()));
    object.insert(QStringLiteral("lastPickupOutcome"), lastPickupOutcome());
    object.insert(QStringLiteral("prints"), prints());
    object.insert(QStringLiteral("failures"), failures());
    object.insert(QStringLiteral("version"), m_version);
    object.insert(QStringLiteral("startedAt"), timeOrNull(m_startedAt));
    object.insert(QStringLiteral("writtenAt"), timeOrNull(writtenAt));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool HealthFile::write() {
    m_pendingTimer.stop();
    // The clock restarts before the attempt, so a failing disk is retried at most once per
    // interval unless the state changes.
    m_sinceWrite.start();
    QSaveFile file(m_path);
    const QByteArray bytes = contents(QDateTime::currentDateTime());
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        m_failureLogged = false;
        return true;
    }
    // Said once until it works again: a watcher sees the file grow old, the log says why.
    if (!m_failureLogged)
        qWarning().noquote()
            << QStringLiteral("health file %1 not written: %2").arg(m_path, file.errorString());
    m_failureLogged = true;
    return false;
}

void HealthFile::changed(bool stateChanged) {
    // With the default 10000 ms and the last write 4000 ms ago, a change that keeps the state arms
    // the timer for 6000 ms.
    if (stateChanged || !m_sinceWrite.isValid() || m_sinceWrite.elapsed() >= m_intervalMs) {
        write();
        return;
    }
    // A timer already running is left alone, so a stream of changes does not push the write
    // further out.
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start(int(qMax<qint64>(0, m_intervalMs - m_sinceWrite.elapsed())));
}
