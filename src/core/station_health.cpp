/*
 * Holds the kiosk's health values; each setter and counter stores its value and then calls
 * changed, passing whether something differs from before.
 */
#include "core/station_health.h"

void StationHealth::setState(State state) {
    const bool differs = state != m_state;
    m_state = state;
    // Setting an equal state still calls changed, only with false.
    changed(differs);
}

void StationHealth::setReaderAnswering(bool answering) {
    const bool differs = answering != m_readerAnswering;
    m_readerAnswering = answering;
    changed(differs);
}

void StationHealth::setDatabase(bool reachable, bool writable) {
    const bool differs = reachable != m_databaseReachable || writable != m_databaseWritable;
    m_databaseReachable = reachable;
    m_databaseWritable = writable;
    changed(differs);
}

void StationHealth::recordPickup(const QDateTime& at, const QString& outcome) {
    m_lastPickupAt = at;
    m_lastPickupOutcome = outcome;
    // A pickup always reports a difference, even with the same time and outcome; countPrint below
    // reports none.
    changed(true);
}

void StationHealth::countPrint() {
    ++m_prints;
    changed(false);
}

void StationHealth::countFailure() {
    ++m_failures;
    changed(true);
}

QString StationHealth::stateName(State state) {
    switch (state) {
    case State::waiting:
        return QStringLiteral("waiting");
    case State::reading:
        return QStringLiteral("reading");
    case State::printing:
        return QStringLiteral("printing");
    case State::error:
        return QStringLiteral("error");
    }
    // Reached by none of the four states; any other value cast to State gets an empty name.
    return QString();
}
