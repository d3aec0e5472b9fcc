#include "database/tfrm_db.h"

#include "core/station.h"
#include "core/station_error.h"
#include "core/station_health.h"
#include "database/sqlite_side_files.h"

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
    // A box is open (perhaps this tick's own from last time): its loop dispatches the timer, and
    // a failing probe would open another box over it. The tick comes again when it is closed.
    if (m_station.dialogs && m_station.dialogs->isShowingBox())
        return;
    bool reachable = false;
    try {
        qryGeneral.close();
        qryGeneral.clear();
        qryGeneral.add(kKeepAliveProbe);
        qryGeneral.open();
        reachable = true;
    } catch (const StationError&) {
    }
    try {
        if (!reachable) {
            // The probe failed: reconnect with the parameters the connection holds.
            DBHis.close();
            DBHis.open();
            reachable = true;
        } else if (DBHis.isReadOnly() && DatabaseFileWritable(DBHis.embeddedPath())) {
            // Connected to a file it could not write when it opened; it can now, so it opens
            // again for writing rather than go on counting nothing.
            DBHis.close();
            DBHis.open();
        }
    } catch (const StationError& e) {
        reachable = false;
        if (m_station.health)
            m_station.health->setDatabase(false, false);
        Q_EMIT reconnectFailed(e.message());
        return;
    }
    if (m_station.health)
        m_station.health->setDatabase(reachable, reachable && !DBHis.isReadOnly());
}
