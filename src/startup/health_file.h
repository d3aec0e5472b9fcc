#pragma once

#include "core/station_health.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

// The health file for whoever watches the kiosks (Login.INI [HEALTH] FILE, by default
// "health.json" in the program folder): what the station is doing, whether its reader and its
// database answer, its last pickup, its prints and failures since start, and its version, as
// one JSON object. The file is replaced whole (written beside it, then renamed), so a reader
// never sees half of it: at once when the state changes, and otherwise at most once per
// interval, a timer writing a change that waits.
class HealthFile final : public StationHealth {
public:
    static constexpr int kDefaultIntervalMs = 10000;

    HealthFile(QString path, QString version, int intervalMs = kDefaultIntervalMs);
    // Writes a change that still waits.
    ~HealthFile() override;
    HealthFile(const HealthFile&) = delete;
    HealthFile& operator=(const HealthFile&) = delete;

    const QString& path() const { return m_path; }
    // Writes the file now; false when it could not be written (the old file, if any, stays).
    bool write();
    // True while a change waits for the interval to pass.
    bool pending() const { return m_pendingTimer.isActive(); }

    // The file's contents for the present values, written at the given moment.
    QByteArray contents(const QDateTime& writtenAt) const;

protected:
    void changed(bool stateChanged) override;

private:
    QString m_path;
    QString m_version;
    int m_intervalMs;
    QDateTime m_startedAt;
    QElapsedTimer m_sinceWrite;
    QTimer m_pendingTimer;
    bool m_failureLogged = false;
};
