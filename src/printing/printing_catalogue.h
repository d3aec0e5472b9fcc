#pragma once

class StatementCatalogue;

// The return receipts' statements, for the statement catalogue.
void AddPrintingStatements(StatementCatalogue& catalogue);
