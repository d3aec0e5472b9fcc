#include "messages/error_row.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"

void SaveErrorRow(TfrmDB& db, const Station& station, const QString& message) {
    Query query(db.DBHis);
    query.add(kErrorRowInsert);
    query.bindValue(QStringLiteral("E_YGBH"), station.CurrentStaffNo);
    query.bindValue(QStringLiteral("E_NAME"), station.OperatorName);
    query.bindValue(QStringLiteral("E_JSJ0"), QString());
    query.bindValue(QStringLiteral("E_XTDM"), station.SystemCode);
    query.bindValue(QStringLiteral("E_MSG0"), message);
    try {
        query.exec();
        ExecSql(db, QStringLiteral("Commit"));
    } catch (const StationError&) {
        try {
            ExecSql(db, QStringLiteral("RollBack"));
        } catch (const StationError&) {
            // The connection is gone; nothing was committed either way.
        }
        throw;
    }
}
