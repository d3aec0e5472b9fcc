#include "database/tfrm_db.h"

#include "core/station.h"
#include "core/station_error.h"

namespace {

// The parameters both connections are declared with; server, account and password are
// replaced when the station connects. The sessions run without autocommit, as the pass-through
// mode says: every write is committed or rolled back by the station.
void setDesignTimeParams(Connection& c, bool main) {
    c.setParam(QStringLiteral("SERVER NAME"), QString());
    c.setParam(QStringLiteral("USER NAME"), main ? QStringLiteral("kx_hospital") : QString());
    c.setParam(QStringLiteral("PASSWORD"), QString());
    c.setParam(QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT"));
}

} // namespace

TfrmDB::TfrmDB(Station& station, const QString& programFolder, QObject* parent)
    : QObject(parent), DBHis(QStringLiteral("His_DB"), programFolder),
      Database1(QStringLiteral("Login"), programFolder), qryGeneral(DBHis), Query1(Database1),
      QryCmd(DBHis), m_station(station) {
    setObjectName(QStringLiteral("frmDB"));
    setDesignTimeParams(DBHis, true);
    setDesignTimeParams(Database1, false);
    DBHis.setKeepConnection(true);
    Database1.setKeepConnection(false);
    auto clock = [this]() { return m_station.clock ? m_station.clock->now() : QDateTime(); };
    DBHis.setClock(clock);
    Database1.setClock(clock);
    QryCmd.add(kCommandQueryDeclared);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(10000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmDB::Timer1Timer);
    Timer1.start();
}

TfrmDB::~TfrmDB() {
    Timer1.stop();
    qryGeneral.close();
    Query1.close();
    QryCmd.close();
    DBHis.close();
    Database1.close();
}

Connection* TfrmDB::connectionByAlias(const QString& alias) {
    if (DBHis.hasAlias(alias))
        return &DBHis;
    if (Database1.hasAlias(alias))
        return &Database1;
    return nullptr;
}

void TfrmDB::Timer1Timer() {
    try {
        qryGeneral.close();
        qryGeneral.clear();
        qryGeneral.add(kKeepAliveProbe);
        qryGeneral.open();
        return;
    } catch (const StationError&) {
    }
    // The probe failed: reconnect with the parameters the connection holds.
    try {
        DBHis.close();
        DBHis.open();
    } catch (const StationError& e) {
        if (onReconnectFailed)
            onReconnectFailed(e.message());
    }
}
