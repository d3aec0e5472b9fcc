#pragma once

class StatementCatalogue;

// Every statement the station can send, gathered from the folders that own them.
StatementCatalogue StationStatements();

// The start-up's own statements (the two-stage connection), for the statement catalogue.
void AddStartupStatements(StatementCatalogue& catalogue);
