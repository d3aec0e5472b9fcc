#pragma once

class StatementCatalogue;

// The error row's statement, for the statement catalogue.
void AddMessageStatements(StatementCatalogue& catalogue);
