#pragma once

#include <QString>

class Station;
class TfrmDB;

// Inserts an error row into XT_ERROR0 on the main connection (staff number, operator, system
// code, message) and commits. On failure it rolls back and raises StationError with the
// database's message.
void SaveErrorRow(TfrmDB& db, const Station& station, const QString& message);
