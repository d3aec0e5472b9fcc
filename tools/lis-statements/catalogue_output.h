#pragma once

#include <QByteArray>
#include <QString>

class StatementCatalogue;

// The catalogue as plain text, one statement after the other.
QString CatalogueText(const StatementCatalogue& catalogue);
// The catalogue as docs/STATEMENTS.md: for the hospital's database administrator.
QString CatalogueMarkdown(const StatementCatalogue& catalogue);
// The catalogue as JSON, every text of every statement with what it reads, writes and calls:
// what the grammar test parses.
QByteArray CatalogueJson(const StatementCatalogue& catalogue);
// docs/oracle-grants.sql: the least rights of the station's two accounts.
QString OracleGrants(const StatementCatalogue& catalogue);
