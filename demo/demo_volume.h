#pragma once

#include <QDate>
#include <QtGlobal>

class SqliteDb;

// Volume data for benchmarks: a year of a large hospital's laboratory on top of the demo seed.
struct VolumeOptions {
    qint64 requestRows = 2000000; // JY_YW0000 rows to add
    quint32 seed = 20240601;      // the data are a function of the seed
    QDate today;                  // last day of the period (invalid: the computer's date)
    int days = 365;               // length of the period, today included
};

struct VolumeReport {
    qint64 patients = 0;
    qint64 cards = 0;
    qint64 specimens = 0;
    qint64 requestRows = 0;
    qint64 results = 0;
    qint64 organisms = 0;
    qint64 sensitivities = 0;
    qint64 comments = 0;
    double insertSeconds = 0; // rows written in one transaction, indexes dropped
    double indexSeconds = 0;  // the indexes rebuilt

    qint64 rowsWritten() const {
        return patients + cards + requestRows + results + organisms + sensitivities + comments;
    }
};

// Adds the volume to a database holding the demo schema, its dictionaries and its seed (the
// build runs it before the statistics are gathered). Patients, cards and results grow in
// proportion to the request rows: about one patient per five rows, a hospital card for each
// and an insurance card for a quarter, the results of every report item of every run item,
// and organisms with sensitivities for a third of the cultures. A third of the specimens
// belong to the 2% of patients in chronic care, the rest are spread over everybody. The secondary
// indexes of the filled tables are dropped for the load and rebuilt after it. Raises StationError.
VolumeReport AddDemoVolume(SqliteDb& db, const VolumeOptions& options);
