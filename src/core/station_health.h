#pragma once

#include <QDateTime>
#include <QString>

// What whoever watches the kiosks needs to know about this station: what it is doing, whether
// its reader and database answer, and how its pickups went. The kiosk cycle, the keep-alive and
// the printing report here; a writer (startup/) turns it into the health file.
class StationHealth {
public:
    enum class State { waiting, reading, printing, error };

    virtual ~StationHealth() = default;

    void setState(State state);
    void setReaderAnswering(bool answering);
    void setDatabase(bool reachable, bool writable);
    // A pickup ended (a card or barcode was served): when, and a short outcome text
    // ("printed", "nothing printable", "print failed", ...).
    void recordPickup(const QDateTime& at, const QString& outcome);
    // One print job finished (counted) or failed (not counted).
    void countPrint();
    void countFailure();

    State state() const { return m_state; }
    bool readerAnswering() const { return m_readerAnswering; }
    bool databaseReachable() const { return m_databaseReachable; }
    bool databaseWritable() const { return m_databaseWritable; }
    QDateTime lastPickupAt() const { return m_lastPickupAt; }
    QString lastPickupOutcome() const { return m_lastPickupOutcome; }
    int prints() const { return m_prints; }
    int failures() const { return m_failures; }

    static QString stateName(State state);

protected:
    // Called after every change; a writer rewrites its file when the state changed or its
    // interval is up.
    virtual void changed(bool stateChanged) { Q_UNUSED(stateChanged); }

private:
    State m_state = State::waiting;
    bool m_readerAnswering = true;
    bool m_databaseReachable = true;
    bool m_databaseWritable = true;
    QDateTime m_lastPickupAt;
    QString m_lastPickupOutcome;
    int m_prints = 0;
    int m_failures = 0;
};
