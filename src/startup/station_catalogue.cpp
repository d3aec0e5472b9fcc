/*
 * Gathers every statement the station can send into one catalogue, the start-up's own first and
 * then each folder's. It registers the start-up's statements with their descriptions, the
 * connections they run on and, for one of them, the index it should use.
 */
#include "startup/station_catalogue.h"

#include "cards/cards_catalogue.h"
#include "database/statement_catalogue.h"
#include "desk/desk_catalogue.h"
#include "kiosk/kiosk_catalogue.h"
#include "messages/messages_catalogue.h"
#include "printing/printing_catalogue.h"
#include "signin/signin_catalogue.h"
#include "startup/startup_statements.h"

StatementCatalogue StationStatements() {
    StatementCatalogue c;
    AddStartupStatements(c);
    AddDatabaseStatements(c);
    AddMessageStatements(c);
    AddSignInStatements(c);
    AddCardStatements(c);
    AddPrintingStatements(c);
    AddKioskStatements(c);
    AddDeskStatements(c);
    return c;
}

void AddStartupStatements(StatementCatalogue& c) {
    using namespace startup_statements;
    // The setting key under which Login.INI [MAIN] USERNAME reaches the builder; the lambda
    // captures it by value, so the builder keeps its own copy.
    const QString schema = QStringLiteral("USERNAME");
    c.add("startup.serverSession",
          "start-up, on each connection: the server's own row for the session (SID, serial#, "
          "PROGRAM)",
          kServerSession)
        .onBothConnections();
    // The table name comes from the settings when the text is built: with USERNAME kx_Hospital the
    // builder's first text reads " Insert into kx_Hospital.XT_XTLJ00(IP0000,...".
    c.add("startup.firstSessionRow",
          "start-up, first connection: the station's session row in the schema owner's table",
          {{schema,
            QStringLiteral("Login.INI [MAIN] USERNAME: the schema account, owner of the session "
                           "table; checked to be a plain name before use"),
            {{QStringLiteral("kx_Hospital"), QStringLiteral("kx_Hospital")}},
            QStringLiteral("{USERNAME}")}},
          [schema](const SettingValues& s) {
              return sessionRowInsert(s[schema] + QStringLiteral(".XT_XTLJ00"));
          })
        .onFirstConnection();
    c.add("startup.schemaPassword",
          "start-up, first connection: the stored password of the schema account", kSchemaPassword)
        .onFirstConnection();
    c.add("startup.schemaPasswordOldTable",
          "start-up, first connection: the same on a table without SJKKL0", kSchemaPasswordOldTable)
        .onFirstConnection();
    // These two carry no connection mark, unlike the four above; their descriptions place them on
    // the main connection.
    c.add("startup.hospitalListed",
          "start-up, main connection: the hospital named with the schema password is listed",
          kHospitalListed);
    c.add("startup.mainSessionRow", "start-up, main connection: the station's session row",
          sessionRowInsert(QStringLiteral("XT_XTLJ00")));
    // Apart from rownum, the cleanup's only condition is LJRQ00 <= a date, which is what the
    // declared XT_XTLJ00_LJRQ00 index covers.
    c.add("startup.oldSessionRowsCleanup",
          "start-up, main connection, outside the busy hours: session rows three days old and "
          "older, at most 500",
          kOldSessionRowsCleanup)
        .usesIndex("XT_XTLJ00", "LJRQ00", "XT_XTLJ00_LJRQ00", "LJRQ00 <= a date");
}
