/*
 * Registers the error row insert under a key with a description, for the statement catalogue.
 */
#include "messages/messages_catalogue.h"

#include "database/statement_catalogue.h"
#include "messages/error_row.h"

void AddMessageStatements(StatementCatalogue& c) {
    c.add("messages.errorRow", "error dialog, \"save\": an error row with the message",
          kErrorRowInsert);
}
