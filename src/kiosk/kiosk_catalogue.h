#pragma once

class StatementCatalogue;

// The kiosks' statements (both kiosk windows), for the statement catalogue.
void AddKioskStatements(StatementCatalogue& catalogue);
