/*
 * Saves one error row with a bound insert and an explicit commit on the main connection.
 */
#include "messages/error_row.h"

#include "core/station.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"

#include <QScopeGuard>

void SaveErrorRow(TfrmDB& db, const Station& station, const QString& message) {
    Query query(db.DBHis);
    query.add(kErrorRowInsert);
    query.bindValue(QStringLiteral("E_YGBH"), station.CurrentStaffNo);
    query.bindValue(QStringLiteral("E_NAME"), station.OperatorName);
    query.bindValue(QStringLiteral("E_JSJ0"), QString());
    query.bindValue(QStringLiteral("E_XTDM"), station.SystemCode);
    query.bindValue(QStringLiteral("E_MSG0"), message);
    // If exec or the commit throws, the guard rolls back on the general query while the exception
    // passes on; dismissing it after the commit skips the rollback.
    auto rollBack = qScopeGuard([&db] { RollBackQuietly(db.qryGeneral); });
    query.exec();
    ExecSql(db, QStringLiteral("Commit"));
    rollBack.dismiss();
}
