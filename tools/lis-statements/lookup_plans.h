#pragma once

#include <QString>

class StatementCatalogue;

// The embedded engine's query plan of every statement that names the index it relies on, on
// the SQLite file at path (a demo database, e.g. the benchmarks' volume): the statement, the
// index the catalogue names and the plan's steps. Raises StationError when the file cannot be
// opened or a statement cannot be planned.
QString LookupPlans(const StatementCatalogue& catalogue, const QString& path);
