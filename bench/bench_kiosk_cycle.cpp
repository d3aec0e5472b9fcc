// One full card cycle of the kiosk on a large hospital's year, with every pause at zero: the
// IC card on the stand-in reader, the lookup, the four prepared queries, the re-opened queries
// and the printing, through the window. Beside it, the same statements (taken from the
// statement log of each cycle, with their bound values) run alone on the same connection.
//
// The report library puts nothing on paper but records each print by raising the report's
// print count, as the site's library does, so every cycle is a successful pickup (the kiosk
// reads the count before and after each report). The counts are given back between cycles.
//
//   bench_kiosk_cycle [--db FILE] [--rows N] [--reps R] [--item-status]
//
// --item-status runs the item-status kiosk's cycle (its lookup with the item list, printing,
// the take-card prompts) instead of the plain kiosk's.
//
// The database is built (schema, seed and volume) when FILE is missing or holds fewer than N
// request rows; otherwise it is reused. Run it with QT_QPA_PLATFORM=offscreen.
#include "core/station_error.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "demo_database.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "kiosk/tfrm_jy_zzqdnp.h"
#include "sqlite_db.h"
#include "support/claiming_report_library.h"
#include "support/simulated_card_reader.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {

QTextStream out(stdout);

// CPU time of this thread in ms: on a shared machine other processes' load does not count.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the logged statements again, alone, on the connection: the same text, the same values,
// opened or executed as the cycle did.
// Wall time in ms; the CPU time goes to *cpuMs.
double replay(Connection& connection, const QList<StatementLog::Entry>& entries, double* cpuMs) {
    Query query(connection);
    const double cpu0 = threadCpuMs();
    QElapsedTimer t;
    t.start();
    for (const StatementLog::Entry& e : entries) {
        query.close();
        query.clear();
        query.add(e.sql);
        for (const auto& [name, value] : e.values)
            query.bindValue(name, value);
        if (e.withResult)
            query.open();
        else
            query.exec();
    }
    const double wall = t.nsecsElapsed() / 1e6;
    *cpuMs = threadCpuMs() - cpu0;
    return wall;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file."),
                                      QStringLiteral("file"),
                                      QStringLiteral(STATION_BINARY_DIR "/bench/kiosk_cycle.db"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Request rows at least."),
                                        QStringLiteral("n"), QStringLiteral("2000000"));
    const QCommandLineOption repsOption(QStringLiteral("reps"), QStringLiteral("Cycles."),
                                        QStringLiteral("r"), QStringLiteral("21"));
    const QCommandLineOption itemStatusOption(QStringLiteral("item-status"),
                                              QStringLiteral("The item-status kiosk's cycle."));
    parser.addOptions({dbOption, rowsOption, repsOption, itemStatusOption});
    parser.process(app);
    const QString path = QFileInfo(parser.value(dbOption)).absoluteFilePath();
    const int reps = qMax(3, parser.value(repsOption).toInt());

    try {
        TestStation station;
        station.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
        qint64 rows = 0;
        if (QFileInfo::exists(path))
            rows = SqliteDb(path).scalar("SELECT count(*) FROM JY_YW0000").toLongLong();
        if (rows < parser.value(rowsOption).toLongLong()) {
            out << "building " << path << "..." << Qt::endl;
            DemoDatabaseOptions options;
            options.keys = station.keys;
            options.volume.requestRows = parser.value(rowsOption).toLongLong();
            BuildDemoDatabase(path, options);
        }

        // The database's today, and a patient of today with printable reports and a valid
        // hospital IC card: the morning's typical pickup.
        QString today, patient, card, inner;
        {
            SqliteDb db(path);
            rows = db.scalar("SELECT count(*) FROM JY_YW0000").toLongLong();
            today = db.scalar("SELECT max(SQRQ00) FROM JY_YW0000");
            SqliteStatement pick(
                db, "SELECT y.BRID00, c.ICKH00, c.ICKNBH FROM JY_YW0000 y JOIN IC_YHXX00 c ON "
                    "c.BRID00 = y.BRID00 AND c.KLDH00 = 'SLE4442' AND c.ZT0000 = 1 WHERE "
                    "y.CBGRQ0 = ?1 AND y.MZZYBZ = '0' AND y.JGZT00 = '6' AND y.BRID00 > '2001' "
                    "GROUP BY y.BRID00 ORDER BY count(*) DESC LIMIT 1");
            pick.bind(1, today);
            if (!pick.step())
                throw StationError(QStringLiteral("no patient with reports and a card today"));
            patient = pick.text(0);
            card = pick.text(1);
            inner = pick.text(2);
        }

        // The program folder holds the stand-in card-reader library with the card on reader 1.
        QTemporaryDir folder;
        putSimulatedCard(folder.path(), card, inner);
        station.cardReader = loadSimulatedCardReader(folder.path());
        auto library = std::make_shared<ClaimingReportLibrary>();
        station.reportLibrary = library;
        station.programFolder = folder.path();
        QDir::setCurrent(folder.path());
        station.clock = std::make_unique<FixedClock>(
            QDateTime(QDate::fromString(today, u"yyyyMMdd"), QTime(10, 0)));
        station.kiosk.BLXXSJ = QStringLiteral("0");
        station.kiosk.SFZDDK = QStringLiteral("N");
        station.kiosk.BGQJTYX = QStringLiteral("7");
        station.kiosk.JYXMCJYXTS = QStringLiteral("7");

        TfrmDB db(station, folder.path());
        db.Timer1.stop();
        OpenDemoMainConnection(db.DBHis, path, station.keys);
        configureOneSimulatedReader(station, db);

        std::unique_ptr<TfrmJY_ZZQD> window;
        if (parser.isSet(itemStatusOption))
            window = std::make_unique<TfrmJY_ZZQDNP>(station, db, KioskServices{});
        else
            window = std::make_unique<TfrmJY_ZZQD>(station, db, KioskServices{});
        TfrmJY_ZZQD& kiosk = *window;
        kiosk.setAttribute(Qt::WA_DeleteOnClose, false);
        kiosk.resize(1360, 768);
        kiosk.show();
        QApplication::processEvents();

        // The statements of one cycle, from the statement log of a recorded cycle (which also
        // warms the caches). The measured cycles run without the log, as the station does.
        StatementLog& log = StatementLog::instance();
        log.setCapacity(100000);
        log.clear();
        log.setRecording(true);
        kiosk.RunCardCycle(TfrmJY_ZZQD::CycleTrigger::tick);
        log.setRecording(false);
        const QList<StatementLog::Entry> sent = log.entries();
        const int statements = int(sent.size());
        const qsizetype reportsPerCycle = library->prints.size();
        if (reportsPerCycle == 0)
            throw StationError(QStringLiteral("the cycle printed nothing"));
        library->giveBackAll();

        std::vector<double> cycleMs, aloneMs, cycleCpu, aloneCpu;
        for (int rep = 0; rep < reps; ++rep) {
            // Each cycle is a full lookup: the patient is not remembered.
            kiosk.cycle().LastPatientId.clear();
            // Between two ticks the event loop repaints what the last cycle changed.
            QApplication::processEvents();
            const double cpu0 = threadCpuMs();
            QElapsedTimer t;
            t.start();
            kiosk.RunCardCycle(TfrmJY_ZZQD::CycleTrigger::tick);
            cycleMs.push_back(t.nsecsElapsed() / 1e6);
            cycleCpu.push_back(threadCpuMs() - cpu0);
            // Every cycle is to be a whole pickup, not a "did not print".
            if (library->prints.size() != reportsPerCycle)
                throw StationError(QStringLiteral("a cycle printed %1 reports instead of %2")
                                       .arg(library->prints.size())
                                       .arg(reportsPerCycle));
            const QList<ClaimingReportLibrary::Print> printed = library->prints;
            double cpu = 0;
            aloneMs.push_back(replay(db.DBHis, sent, &cpu));
            aloneCpu.push_back(cpu);
            // The replay claimed the same reports again: both claims go back before the next
            // cycle, so each finds the reports as the first did.
            library->prints += printed;
            library->giveBackAll();
        }
        const double c = median(cycleMs);
        const double a = median(aloneMs);
        const double cc = median(cycleCpu);
        const double ac = median(aloneCpu);
        out << kiosk.objectName() << " on " << path << ": " << rows << " request rows, today "
            << today << ", patient " << patient << ", " << reportsPerCycle
            << " reports printed per cycle\n"
            << "cycles: " << reps << ", statements per cycle: " << statements << "\n"
            << "median wall time: cycle " << QString::number(c, 'f', 2)
            << " ms, its statements alone " << QString::number(a, 'f', 2) << " ms, ratio "
            << QString::number(a > 0 ? c / a : 0, 'f', 2) << "\n"
            << "median CPU time:  cycle " << QString::number(cc, 'f', 2)
            << " ms, its statements alone " << QString::number(ac, 'f', 2) << " ms, ratio "
            << QString::number(ac > 0 ? cc / ac : 0, 'f', 2) << "\n";
        // The machine may be shared: the CPU time of the thread is the figure that counts.
        const bool met = cc <= 1.2 * ac;
        out << (met ? "target met: the cycle within 1.2x of its statements\n"
                    : "TARGET MISSED: the cycle takes more than 1.2x of its statements\n");
        out.flush();
        return met ? 0 : 1;
    } catch (const StationError& e) {
        QTextStream(stderr) << "bench_kiosk_cycle: " << e.message() << "\n";
        return 2;
    }
}
