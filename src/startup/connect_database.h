#pragma once

#include <QString>

class Station;
class TfrmDB;

// Connects the station to the hospital database in two stages and registers both sessions:
// the first account (FirstLogin.INI, pair form) opens Database1, writes the first session row
// and reads the schema password from XT_DBMS00; the schema account opens DBHis, the hospital
// identifier is checked, and the second session row is written. True when DBHis is open and
// both rows are committed; false after the failure message (if any) with termination
// requested. A stored pair text that is not hexadecimal, or an unreadable server session on
// the main connection, raises StationError for the start-up guard.
bool ConnectAndRegisterSession(Station& station, TfrmDB& db, const QString& systemCode,
                               const QString& caption);

// The same two-stage connection for a tool that only reads (the print preview): the first
// account, the schema password, the main connection and the hospital check, without writing a
// session row or removing old ones, so the hospital database is left exactly as it was. True
// when DBHis is open; false after the failure message (if any).
bool ConnectWithoutSessionRows(Station& station, TfrmDB& db, const QString& caption);

// What ConnectDatabase returns when the start-up must stop: connecting failed, or the system
// code has no sign-in row. The sign-in check's own code for the second case is the same number,
// so the two meanings share it by design, and the start-up needs only this one test.
constexpr int ConnectDatabaseStopped = -2;

// ConnectAndRegisterSession, then the sign-in check of the system code for user "0":
// ConnectDatabaseStopped when connecting failed, else VerifyStaffSignIn's result (which is
// ConnectDatabaseStopped too when the system code has no sign-in row).
int ConnectDatabase(Station& station, TfrmDB& db, const QString& systemCode,
                    const QString& caption);

// Whether the start-up removes session rows older than three days, for a time of day
// "HH:MM:SS": never from "07" to "09" or from "13" to "15" (busy hours, compared as text);
// otherwise when the eighth character is "0", "3" or "6".
bool ShouldCleanSessionRows(const QString& timeOfDay);
