#pragma once

#include "core/station_keys.h"
#include "demo_volume.h"

class Connection;

#include <QDate>
#include <QString>
#include <QStringList>

// The demo hospital database: schema (demo/schema.sql) and seed data (demo/seed/), built into
// a file the embedded engine opens. The schema and the seed files are compiled into the
// program as resources under ":/demo/".

inline VolumeOptions NoVolume() {
    VolumeOptions none;
    none.requestRows = 0;
    return none;
}

struct DemoDatabaseOptions {
    // The site's keys: the password forms of staff, cards and schema account, and the first
    // account, all come from them.
    StationKeys keys;
    // The day the seed's relative dates count from (invalid: the computer's date).
    QDate today;
    // Volume data added on top of the seed (requestRows 0: none); its today is the above.
    VolumeOptions volume = NoVolume();
};

// What a build wrote, for the tool's report.
struct DemoDatabaseSummary {
    QString schemaUser; // the schema account (Login.INI [MAIN] USERNAME)
    QString hospitalId; // the hospital id in its pair-form password
    QString firstUser;  // the first account
    int staff = 0;
    qint64 patients = 0;
    qint64 requestRows = 0;
    VolumeReport volume;
    double analyzeSeconds = 0; // statistics of the finished database
};

// Builds the demo database into path, replacing a file there only when the build succeeded
// (it is built beside it under another name first). Raises StationError naming the step.
DemoDatabaseSummary BuildDemoDatabase(const QString& path, const DemoDatabaseOptions& options);

// The schema account's password as the station reads it: the Second of the pair form in
// XT_DBMS00.SJKKL0 of the row in use for user (the old form in SJKMM0 when that is empty).
// Raises StationError.
QString DemoSchemaPassword(const QString& path, const StationKeys& keys,
                           const QString& user = QStringLiteral("KX_HOSPITAL"));

// Opens connection (the data module's DBHis, as the start-up leaves it) on the demo database
// at path under the schema account. Settings made on the connection before (its clock, the
// pass-through mode) stay. Raises StationError.
void OpenDemoMainConnection(Connection& connection, const QString& path, const StationKeys& keys);

// The seed scripts, in the order they run.
QStringList DemoSeedScripts();

// The text of a resource file of the demo (":/demo/" + name), or StationError.
QByteArray DemoResource(const QString& name);

// Tables and views the station's statements use, as created by demo/schema.sql.
QStringList DemoStationObjects();
