#pragma once

#include "database/connection.h"
#include "database/query.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Station;

// The keep-alive probe, and the text QryCmd is declared with (every user replaces it).
inline const QString kKeepAliveProbe = QStringLiteral("select * from dual");
inline const QString kCommandQueryDeclared = QStringLiteral("select * from xt_xtcs00");

// The data module: the station's two connections, its shared queries and the keep-alive.
// One instance lives from start-up to the end of the process.
//
//  DBHis      alias "His_DB": the main connection under the schema account
//  Database1  alias "Login": the first connection, used only while connecting
//  qryGeneral on DBHis: shared by ExecSql, QueryValue, the keep-alive and many windows
//  QryCmd     on DBHis: connection checks, second session row, staff sign-in
//  Query1     on Database1: session registration on the first connection
//  Timer1     10 s keep-alive, running from construction
class TfrmDB final : public QObject {
    Q_OBJECT
public:
    // programFolder resolves "sqlite:PATH" server names; the station's clock is the embedded
    // engine's sysdate, and its dialogs report a failing reconnect.
    TfrmDB(Station& station, const QString& programFolder, QObject* parent = nullptr);
    ~TfrmDB() override;

    // The connection with this alias (any case), or nullptr.
    Connection* connectionByAlias(const QString& alias);

    Station& station() const { return m_station; }

    // Declaration order matters: the connections come first, so the queries that run on them
    // are destroyed before them.
    Connection DBHis;
    Connection Database1;
    Query qryGeneral;
    Query Query1;
    Query QryCmd;
    QTimer Timer1;

public slots:
    // Keep-alive: probes DBHis with kKeepAliveProbe on qryGeneral; when that fails,
    // closes DBHis and opens it again with the parameters it holds. A failing reopen is told
    // by reconnectFailed with the error's text (the start-up shows it in an error box) and
    // tried again at the next tick. A connection that could only read its database file opens
    // again once the file and its folder are writable. The outcome goes to station.health
    // (reachable, writable). While a box is open the tick does nothing, so the keep-alive never
    // opens a box over another.
    void Timer1Timer();

Q_SIGNALS:
    // The keep-alive could not open DBHis again; errorText is the database's message.
    void reconnectFailed(const QString& errorText);

private:
    Station& m_station;
};
