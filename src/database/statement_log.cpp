/*
 * Keeps the process-wide statement record as a ring buffer guarded by one mutex. append fills the
 * list up to the capacity, then overwrites the oldest slot at m_first and moves m_first on.
 * entries() copies the ring out oldest first, so statements() and matching() filter a snapshot
 * without holding the lock.
 */
#include "database/statement_log.h"

#include <QMutex>

namespace {
QMutex& logMutex() {
    static QMutex mutex;
    return mutex;
}
} // namespace

StatementLog& StatementLog::instance() {
    static StatementLog log;
    return log;
}

void StatementLog::append(Entry entry) {
    // The flag is read before the lock, so a log that is not recording takes no lock.
    if (!m_recording)
        return;
    QMutexLocker lock(&logMutex());
    if (m_entries.size() < m_capacity) {
        m_entries.append(std::move(entry));
        return;
    }
    // Reached only when the list is full; with capacity 0 the list is empty and the modulo below
    // would divide by zero.
    if (m_capacity <= 0)
        return;
    m_entries[m_first] = std::move(entry);
    // Example: capacity 3, full, m_first 2: slot 2 is overwritten and m_first becomes 0.
    m_first = (m_first + 1) % int(m_entries.size());
}

QList<StatementLog::Entry> StatementLog::entries() const {
    QMutexLocker lock(&logMutex());
    QList<Entry> out;
    out.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        out.append(m_entries[(m_first + i) % int(m_entries.size())]);
    return out;
}

QStringList StatementLog::statements() const {
    QStringList out;
    for (const Entry& e : entries())
        out.append(e.sql);
    return out;
}

QList<StatementLog::Entry> StatementLog::matching(const QString& fragment) const {
    QList<Entry> out;
    for (const Entry& e : entries()) {
        if (e.sql.contains(fragment, Qt::CaseInsensitive))
            out.append(e);
    }
    return out;
}

int StatementLog::size() const {
    QMutexLocker lock(&logMutex());
    return int(m_entries.size());
}

void StatementLog::clear() {
    QMutexLocker lock(&logMutex());
    m_entries.clear();
    m_first = 0;
}

void StatementLog::setCapacity(int capacity) {
    // Copied before locking, because entries() takes the same mutex.
    const QList<Entry> kept = entries();
    QMutexLocker lock(&logMutex());
    m_capacity = qMax(0, capacity);
    m_entries.clear();
    m_first = 0;
    // Keeps the newest: 5 kept with capacity 3 starts at 2 and keeps the last three.
    for (int i = qMax(0, int(kept.size()) - m_capacity); i < kept.size(); ++i)
        m_entries.append(kept[i]);
}
