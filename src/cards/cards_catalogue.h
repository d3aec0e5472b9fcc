#pragma once

class StatementCatalogue;

// The statements of card reading and of the reader configuration, for the statement catalogue.
void AddCardStatements(StatementCatalogue& catalogue);
