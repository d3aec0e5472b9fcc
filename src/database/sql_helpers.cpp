#include "database/sql_helpers.h"

#include "database/tfrm_db.h"

void PrepareQuery(Query& query, const QString& sql, const QVariantMap& params) {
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
    try {
        ExecSqlOn(query, sql, params);
        const int changed = query.rowsAffected();
        ExecSqlOn(query, QStringLiteral("commit"));
        return changed;
    } catch (const std::exception&) {
        try {
            ExecSqlOn(query, QStringLiteral("rollback"));
        } catch (const std::exception&) {
            // The connection is gone, and its open work with it.
        }
        throw;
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
        if (query.recordCount() == 0 || query.fieldCount() == 0)
            return QStringLiteral("0");
        query.first();
        return query.field(0).asText();
    } catch (...) {
        return QStringLiteral("-1");
    }
}

} // namespace

QString QueryValue(TfrmDB& db, const QString& sql) {
    try {
        PrepareQuery(db.qryGeneral, sql);
    } catch (...) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QString QueryValue(TfrmDB& db, const QString& sql, const QVariantMap& params) {
    try {
        PrepareQuery(db.qryGeneral, sql, params);
    } catch (...) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QString QueryValue(TfrmDB& db, const QString& sql, SqlParams params) {
    try {
        PrepareQuery(db.qryGeneral, sql, params);
    } catch (...) {
        return QStringLiteral("-1");
    }
    return firstValue(db.qryGeneral);
}

QList<QStringList> RowsAsText(Query& query) {
    QList<QStringList> rows;
    const int fields = query.fieldCount();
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
