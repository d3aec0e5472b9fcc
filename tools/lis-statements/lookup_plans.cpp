/*
 * Opens a SQLite demo file read-only and registers the Oracle and hospital functions the adapted
 * statements call. For each catalogue entry that names lookup indexes, it prints the indexes the
 * entry relies on and the engine's plan of its first variant.
 */
#include "lookup_plans.h"

#include "core/station_error.h"
#include "database/oracle_functions.h"
#include "database/oracle_sql_adapter.h"
#include "database/statement_catalogue.h"
#include "hospital_functions.h"

#include <sqlite3.h>

#include <memory>

QString LookupPlans(const StatementCatalogue& catalogue, const QString& path) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is closed on every path, including the throws below; sqlite3_errmsg still reads
    // the failed open's handle before that happens.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK)
        throw StationError(
            QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(raw))));
    EmbeddedSession session;
    RegisterOracleFunctions(db.get(), &session);
    RegisterHospitalFunctions(db.get());
    QString out;
    for (const CatalogueEntry& e : catalogue.entries()) {
        if (e.indexes.isEmpty())
            continue;
        // Only the first variant is planned, after AdaptOracleSql turns its text into the embedded
        // engine's dialect.
        const QByteArray sql =
            "EXPLAIN QUERY PLAN " + AdaptOracleSql(e.variants().first().text()).text.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw StationError(e.name + QStringLiteral(": ") +
                               QString::fromUtf8(sqlite3_errmsg(db.get())));
        QStringList indexes;
        for (const LookupIndex& i : e.indexes)
            indexes << i.table + " (" + i.columns +
                           "): " + (i.demoIndex.isEmpty() ? QStringLiteral("none") : i.demoIndex);
        out += e.name + QStringLiteral("\n  relies on ") + indexes.join(QStringLiteral("; ")) +
               QLatin1Char('\n');
        // Column 3 of an EXPLAIN QUERY PLAN row is the step's detail text.
        while (sqlite3_step(statement) == SQLITE_ROW)
            out += QStringLiteral("  plan: ") +
                   QString::fromUtf8(
                       reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))) +
                   QLatin1Char('\n');
        sqlite3_finalize(statement);
    }
    return out;
}
