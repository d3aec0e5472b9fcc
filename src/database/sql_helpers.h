#pragma once

#include "database/query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

class TfrmDB;

// Values for a statement's named parameters: name (with or without the colon, any case) and
// value. A map or a list of pairs.
using SqlParams = std::initializer_list<std::pair<QString, QVariant>>;

// Runs a statement without a result on qryGeneral: close, clear, add the statement, execute.
// Errors are not caught: StationError reaches the caller.
void ExecSql(TfrmDB& db, const QString& sql);
void ExecSql(TfrmDB& db, const QString& sql, const QVariantMap& params);
void ExecSql(TfrmDB& db, const QString& sql, SqlParams params);

// The same on the given query.
void ExecSqlOn(Query& query, const QString& sql);
void ExecSqlOn(Query& query, const QString& sql, const QVariantMap& params);
void ExecSqlOn(Query& query, const QString& sql, SqlParams params);
// Executes one writing statement and commits it; the rows it changed (-1 when the engine cannot
// tell). A failure rolls back what is open on the connection (quietly) and raises.
int ExecCommittedOn(Query& query, const QString& sql, SqlParams params);
// Rolls back what is open on the query's connection ("RollBack" as the station has always sent
// it, or the statement given). A connection that is gone took its open work with it, so its
// StationError is dropped; nothing else is.
void RollBackQuietly(Query& query, const QString& statement = QStringLiteral("RollBack"));

// First column of the first row of the statement, run on qryGeneral, as text; "0" when the
// statement gives no row; "-1" when any step fails with a StationError (anything else, such as
// running out of memory, is not a database answer and goes on to the caller). The query stays
// open after a successful call.
QString QueryValue(TfrmDB& db, const QString& sql);
QString QueryValue(TfrmDB& db, const QString& sql, const QVariantMap& params);
QString QueryValue(TfrmDB& db, const QString& sql, SqlParams params);

// Closes, clears, adds the statement and binds the values (the common first steps of the
// helpers, for callers that open or execute themselves).
void PrepareQuery(Query& query, const QString& sql, const QVariantMap& params = {});
void PrepareQuery(Query& query, const QString& sql, SqlParams params);
// Every row of an open query as texts (null values empty), field by field; the query's current
// row stays where it was.
QList<QStringList> RowsAsText(Query& query);

// The same for a statement given as lines, added one by one as the statement log shows them.
void PrepareQuery(Query& query, const QStringList& lines, SqlParams params = {});
