#pragma once

class StatementCatalogue;

// The desk's statements, for the statement catalogue.
void AddDeskStatements(StatementCatalogue& catalogue);
