#pragma once

class StatementCatalogue;

// The statements of staff sign-in and of the desk's sign-in window, for the statement
// catalogue.
void AddSignInStatements(StatementCatalogue& catalogue);
