#pragma once

struct sqlite3;

// Registers the hospital's own SQL functions (SF_...) of the demo schema on an embedded
// connection, so that the station's statements that call them run unchanged.
void registerHospitalFunctions(sqlite3* db);
