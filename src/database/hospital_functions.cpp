/*
 * Definition of the hook that registers hospital SQL functions on an embedded connection.
 */
#include "database/hospital_functions.h"

#include <sqlite3.h>

void registerHospitalFunctions(sqlite3*)
{
}
