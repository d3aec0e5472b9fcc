/*
 * Builds, runs and reads statements on a Query object, including the shared qryGeneral of a
 * TfrmDB. Every helper starts with PrepareQuery, which closes and clears the query before adding
 * the text and binding values, so whatever statement the query last held is dropped. ExecSqlOn and
 * ExecSql execute the statement and let StationError pass on. QueryValue prepares and opens, then
 * turns any StationError into the text "-1". ExecCommittedOn wraps execution and commit in a scope
 * guard that rolls back on any exception.
 */
#include "database/sql_helpers.h"

#include "core/station_error.h"
#include "database/tfrm_db.h"

#include <QScopeGuard>

void PrepareQuery(Query& query, const QString& sql, const QVariantMap& params) {
    // Closing first ends any open result of the previous statement before its text is replaced.
    query.close();
    query.clear();
    query.add(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        query.bindValue(it.key(), it.value());
}

void PrepareQuery(Query& query, const QString& sql, SqlParams params) {
    PrepareQuery(query, QStringList{sql}, params);
}

void PrepareQuery(Query& query, const QStringList& lines, SqlParams params) {
    query.close();
    query.clear();
    query.add(lines);
    for (const auto& p : params)
        query.bindValue(p.first, p.second);
}

void ExecSqlOn(Query& query, const QString& sql) {
    PrepareQuery(query, sql);
    query.exec();
}

void ExecSqlOn(Query& query, const QString& sql, const QVariantMap& params) {
    PrepareQuery(query, sql, params);
    query.exec();
}

void ExecSqlOn(Query& query, const QString& sql, SqlParams params) {
    PrepareQuery(query, sql, params);
    query.exec();
}

int ExecCommittedOn(Query& query, const QString& sql, SqlParams params) {
    // The guard fires on any exception from the statement or from the commit, not only
    // StationError. It is dismissed only once the commit has run.
    auto rollBack = qScopeGuard([&query] { RollBackQuietly(query, QStringLiteral("rollback")); });
    ExecSqlOn(query, sql, params);
    // The count is read before the commit, which runs on the same query object.
    const int changed = query.rowsAffected();
    ExecSqlOn(query, QStringLiteral("commit"));
    rollBack.dismiss();
    return changed;
}

void RollBackQuietly(Query& query, const QString& statement) {
    try {
        ExecSqlOn(query, statement);
    } catch (const StationError&) {
        // The connection is gone, and its open work with it.
    }
}

void ExecSql(TfrmDB& db, const QString& sql) {
    ExecSqlOn(db.qryGeneral, sql);
}

void ExecSql(TfrmDB& db, const QString& sql, const QVariantMap& params) {
    ExecSqlOn(db.qryGeneral, sql, params);
}

void ExecSql(TfrmDB& db, const QString& sql, SqlParams params) {
    ExecSqlOn(db.qryGeneral, sql, params);
}

namespace {

QString firstValue(Query& query) {
    try {
        query.open();
        // With no row or no column the answer is "0", the same as a real zero value.
        if (query.recordCount() == 0 || query.fieldCount() == 0)
            return QStringLiteral("0");
        query.first();
        return query.field(0).asText();
    } catch (const StationError&) {
        return QStringLiteral("-1");
    }
}

} // namespace

QString QueryValue(TfrmDB& db, const QString& sql) {
    try {
        // Only the preparation is guarded here; firstValue catches failures of the open itself.
        PrepareQuery(db.qryGeneral, sql);
    } catch (const StationError&) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QString QueryValue(TfrmDB& db, const QString& sql, const QVariantMap& params) {
    try {
        PrepareQuery(db.qryGeneral, sql, params);
    } catch (const StationError&) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QString QueryValue(TfrmDB& db, const QString& sql, SqlParams params) {
    try {
        PrepareQuery(db.qryGeneral, sql, params);
    } catch (const StationError&) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QList<QStringList> RowsAsText(Query& query) {
    QList<QStringList> rows;
    const int fields = query.fieldCount();
    // first() and next() move the cursor, so the position is saved and restored. For example, a
    // query on record 3 ends the loop at eof and moveTo(3) puts it back.
    const int current = query.recNo();
    rows.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        QStringList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row.append(query.field(i).asText());
        rows.append(row);
    }
    query.moveTo(current);
    return rows;
}
