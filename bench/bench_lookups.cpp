// Lookup speed on a large hospital's year: the kiosk's four queries of a card lookup, the
// desk's three list queries and its display of a sample (header, results, organisms), for
// sample patients, through Query/Connection and through the
// sqlite3 C API directly on the same adapted text, on a connection of its own to the same file
// with the same SQL functions.
//
//   bench_lookups [--db FILE] [--rows N] [--rebuild] [--samples K] [--reps R]
//
// The database is built (schema, seed and volume) when FILE is missing, holds fewer than N
// request rows, or --rebuild is given; otherwise it is reused. Keys come from demo/ini/Keys.INI.
#include "core/station_error.h"
#include "database/connection.h"
#include "database/oracle_functions.h"
#include "database/oracle_sql_adapter.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "demo_database.h"
#include "desk/desk_statements.h"
#include "hospital_functions.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "sqlite_db.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {

QTextStream out(stdout);

struct Statement {
    QString name;
    QString sql;
    // Which sample values it binds: brid00, txm000, zyhghh, ygbh00, ybh000, pyrq00.
    QStringList keys;
};

QList<Statement> statements(const QString& days) {
    using namespace kiosk_statements;
    using namespace desk_statements;
    const QString none = QStringLiteral("0"); // BTSWCXMZLXM: no item excluded
    const QString lf = QStringLiteral("\n");
    const QStringList brid{QStringLiteral("brid00")};
    return {
        {QStringLiteral("kiosk printable reports"), kioskReportsByCard(days), brid},
        {QStringLiteral("kiosk returned specimens"), returnedSpecimens(days).join(lf), brid},
        {QStringLiteral("kiosk reports not yet out"), pendingByCard(days, none).join(lf), brid},
        {QStringLiteral("kiosk not yet collected"), uncollectedByCard(days, none).join(lf), brid},
        {QStringLiteral("item-status printable reports"), itemStatusReports(days), brid},
        {QStringLiteral("item-status reports not yet out"),
         item_status_statements::pendingItems(days).join(lf), brid},
        {QStringLiteral("item-status item list"), item_status_statements::itemList(days), brid},
        {QStringLiteral("desk list by barcode"),
         deskByBarcode(kUnprinted),
         {QStringLiteral("ygbh00"), QStringLiteral("txm000")}},
        {QStringLiteral("desk list by registration no."),
         deskByRegistration(kUnprinted),
         {QStringLiteral("ygbh00"), QStringLiteral("zyhghh")}},
        {QStringLiteral("desk list by card"),
         deskByCard(kCardUnprinted),
         {QStringLiteral("ygbh00"), QStringLiteral("brid00")}},
        {QStringLiteral("desk sample header"),
         kSampleHeader,
         {QStringLiteral("ybh000"), QStringLiteral("pyrq00")}},
        {QStringLiteral("desk ordinary results"),
         kResultsLine1 + lf + kResultsLine2,
         {QStringLiteral("ybh000"), QStringLiteral("pyrq00")}},
        {QStringLiteral("desk organisms"),
         kOrganismsLine1 + lf + kOrganismsLine2,
         {QStringLiteral("ybh000"), QStringLiteral("pyrq00")}},
    };
}

// A sample patient and the values the statements bind for them.
struct Sample {
    QVariantMap values;
};

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The direct path's connection: the database file opened read-only through the C API, with the
// SQL functions an embedded connection has (Oracle's and the hospital's stand-ins) on the same
// clock.
class DirectConnection {
public:
    DirectConnection(const QString& path, std::function<QDateTime()> clock) {
        m_session.clock = clock;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK ||
            !RegisterOracleFunctions(m_db, &m_session))
            throw StationError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        RegisterHospitalFunctions(m_db, clock);
    }
    ~DirectConnection() { sqlite3_close(m_db); }
    DirectConnection(const DirectConnection&) = delete;
    DirectConnection& operator=(const DirectConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    // sysdate is one value per statement, as on the engine's own connection.
    void startStatement() { m_session.statementTime.clear(); }

private:
    EmbeddedSession m_session;
    sqlite3* m_db = nullptr;
};

// The direct path: the adapted text prepared once on the direct connection; each run binds by
// name, steps through every row and reads every column, as the layer does.
class DirectStatement {
public:
    DirectStatement(sqlite3* db, const QString& oracleSql) : m_db(db) {
        const QByteArray text = AdaptOracleSql(oracleSql).text.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StationError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~DirectStatement() { sqlite3_finalize(m_stmt); }
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    int run(const QVariantMap& values) {
        for (int i = 1; i <= sqlite3_bind_parameter_count(m_stmt); ++i) {
            const QString name =
                QString::fromUtf8(sqlite3_bind_parameter_name(m_stmt, i)).mid(1).toLower();
            const QByteArray value = values.value(name).toString().toUtf8();
            sqlite3_bind_text(m_stmt, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        int rows = 0;
        int rc;
        volatile qint64 sink = 0;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
                if (sqlite3_column_type(m_stmt, c) == SQLITE_TEXT)
                    sink = sink + sqlite3_column_bytes(m_stmt, c) + *sqlite3_column_text(m_stmt, c);
                else
                    sink = sink + sqlite3_column_int64(m_stmt, c);
            }
            ++rows;
        }
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            throw StationError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return rows;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file."),
                                      QStringLiteral("file"),
                                      QStringLiteral(STATION_BINARY_DIR "/bench/lookups.db"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Request rows at least."),
                                        QStringLiteral("n"), QStringLiteral("2000000"));
    const QCommandLineOption rebuildOption(QStringLiteral("rebuild"),
                                           QStringLiteral("Build the database anew."));
    const QCommandLineOption samplesOption(QStringLiteral("samples"),
                                           QStringLiteral("Sample patients."), QStringLiteral("k"),
                                           QStringLiteral("40"));
    const QCommandLineOption repsOption(QStringLiteral("reps"),
                                        QStringLiteral("Runs per statement and patient."),
                                        QStringLiteral("r"), QStringLiteral("5"));
    parser.addOptions({dbOption, rowsOption, rebuildOption, samplesOption, repsOption});
    parser.process(app);

    const QString path = QFileInfo(parser.value(dbOption)).absoluteFilePath();
    const qint64 wantRows = parser.value(rowsOption).toLongLong();
    const int sampleCount = qMax(1, parser.value(samplesOption).toInt());
    const int reps = qMax(1, parser.value(repsOption).toInt());
    const StationKeys keys =
        StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));

    try {
        // Reuse a database of the right size, else build one.
        qint64 haveRows = 0;
        if (QFileInfo::exists(path) && !parser.isSet(rebuildOption)) {
            SqliteDb db(path);
            haveRows = db.scalar("SELECT count(*) FROM JY_YW0000").toLongLong();
        }
        if (haveRows < wantRows) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            out << "building " << path << " with " << wantRows << " volume rows..." << Qt::endl;
            DemoDatabaseOptions options;
            options.keys = keys;
            options.volume.requestRows = wantRows;
            QElapsedTimer timer;
            timer.start();
            const DemoDatabaseSummary summary = BuildDemoDatabase(path, options);
            const VolumeReport& v = summary.volume;
            out << "built in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
                << " s: " << v.rowsWritten() << " rows in "
                << QString::number(v.insertSeconds, 'f', 1) << " s ("
                << QString::number(v.rowsWritten() / v.insertSeconds, 'f', 0)
                << " rows/s), indexes " << QString::number(v.indexSeconds, 'f', 1)
                << " s, statistics " << QString::number(summary.analyzeSeconds, 'f', 1) << " s"
                << Qt::endl;
        }

        // The database's today is its latest request date; sysdate runs on it. Two groups of
        // patients with reports today, as at a kiosk in the morning, each with one of their
        // barcodes and their registration number: the first patients in id order, and those
        // with the longest history (chronic care).
        QString today;
        QList<QPair<QString, QList<Sample>>> groups;
        {
            SqliteDb db(path);
            haveRows = db.scalar("SELECT count(*) FROM JY_YW0000").toLongLong();
            today = db.scalar("SELECT max(SQRQ00) FROM JY_YW0000");
            const QByteArray pickToday =
                "SELECT y.BRID00, min(y.TXM000), min(y.ZYHGHH), "
                "(SELECT count(*) FROM JY_YW0000 z WHERE z.BRID00 = y.BRID00), "
                "min(y.YBH000), min(y.PYRQ00) FROM JY_YW0000 y "
                "WHERE y.SQRQ00 = ?1 AND y.MZZYBZ = '0' AND y.JGZT00 = '6' GROUP BY y.BRID00 ";
            for (const auto& [name, order] :
                 {QPair<QString, QByteArray>{QStringLiteral("patients of today"), "ORDER BY 1"},
                  {QStringLiteral("patients in chronic care"), "ORDER BY 4 DESC"}}) {
                SqliteStatement pick(db, pickToday + order + " LIMIT ?2");
                pick.bind(1, today);
                pick.bind(2, sampleCount);
                QList<Sample> samples;
                qint64 history = 0;
                while (pick.step()) {
                    samples.append({{{QStringLiteral("brid00"), pick.text(0)},
                                     {QStringLiteral("txm000"), pick.text(1)},
                                     {QStringLiteral("zyhghh"), pick.text(2)},
                                     {QStringLiteral("ybh000"), pick.text(4)},
                                     {QStringLiteral("pyrq00"), pick.text(5)},
                                     {QStringLiteral("ygbh00"), QStringLiteral("1001")}}});
                    history += pick.integer(3);
                }
                if (samples.isEmpty())
                    throw StationError(QStringLiteral("no sample patients"));
                groups.append({QStringLiteral("%1 (%2, %3 request rows each on average)")
                                   .arg(name)
                                   .arg(samples.size())
                                   .arg(double(history) / samples.size(), 0, 'f', 1),
                               samples});
            }
        }
        out << path << ": " << haveRows << " request rows, today " << today << ", " << reps
            << " runs per statement and patient" << Qt::endl;

        Connection his(QStringLiteral("His_DB"));
        const QDate day = QDate::fromString(today, u"yyyyMMdd");
        const auto clock = [day] { return QDateTime(day, QTime(10, 0)); };
        his.setClock(clock);
        OpenDemoMainConnection(his, path, keys);
        DirectConnection directConnection(path, clock);
        StatementLog::instance().setCapacity(1000);

        bool withinTargets = true;
        for (const auto& [groupName, samples] : groups) {
            out << "\n"
                << groupName << "\n"
                << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(QStringLiteral("statement"), -30)
                       .arg(QStringLiteral("rows"), 6)
                       .arg(QStringLiteral("layer ms"), 9)
                       .arg(QStringLiteral("direct ms"), 10)
                       .arg(QStringLiteral("ratio"), 6)
                       .arg(QStringLiteral("max ms"), 7);
            for (const Statement& s : statements(QStringLiteral("0"))) {
                Query query(his);
                DirectStatement direct(directConnection.handle(), s.sql);
                std::vector<double> layerMs;
                std::vector<double> directMs;
                qint64 rowTotal = 0;
                // One warm-up run per patient, then the measured runs. The second of two runs
                // of the same lookup finds its pages warm, so the two paths take turns at
                // going first.
                auto viaLayer = [&](const Sample& sample) {
                    QElapsedTimer t;
                    t.start();
                    query.close();
                    query.clear();
                    query.add(s.sql);
                    for (const QString& key : s.keys)
                        query.bindValue(key, sample.values.value(key));
                    query.open();
                    return t.nsecsElapsed() / 1e6;
                };
                auto viaDirect = [&](const Sample& sample, int* rows) {
                    QElapsedTimer t;
                    t.start();
                    directConnection.startStatement();
                    *rows = direct.run(sample.values);
                    return t.nsecsElapsed() / 1e6;
                };
                for (int rep = -1; rep < reps; ++rep) {
                    for (int i = 0; i < int(samples.size()); ++i) {
                        const Sample& sample = samples[i];
                        int rows = 0;
                        double layer, plain;
                        // Alternate per patient and per round, so each patient's lookup goes
                        // first through each path equally often.
                        if ((rep + i) % 2) {
                            layer = viaLayer(sample);
                            plain = viaDirect(sample, &rows);
                        } else {
                            plain = viaDirect(sample, &rows);
                            layer = viaLayer(sample);
                        }
                        if (rows != query.recordCount())
                            throw StationError(s.name + QStringLiteral(": the paths disagree"));
                        if (rep >= 0) {
                            layerMs.push_back(layer);
                            directMs.push_back(plain);
                            rowTotal += rows;
                        }
                    }
                }
                const double l = median(layerMs);
                const double d = median(directMs);
                const double worst = *std::max_element(layerMs.begin(), layerMs.end());
                withinTargets = withinTargets && l <= 20 && l <= 1.2 * d;
                out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                           .arg(s.name, -30)
                           .arg(double(rowTotal) / layerMs.size(), 6, 'f', 1)
                           .arg(l, 9, 'f', 3)
                           .arg(d, 10, 'f', 3)
                           .arg(d > 0 ? l / d : 0, 6, 'f', 2)
                           .arg(worst, 7, 'f', 2);
            }
        }
        out << (withinTargets ? "targets met: each median under 20 ms, layer within 1.2x of "
                                "direct\n"
                              : "TARGETS MISSED\n");
        out.flush();
        return withinTargets ? 0 : 1;
    } catch (const StationError& e) {
        QTextStream(stderr) << "bench_lookups: " << e.message() << "\n";
        return 2;
    }
}
