// The kiosk's card cycle for a patient with five printable reports, from the card on the reader
// (a polling tick of the window) to the last job completed, with every pause at zero, in two
// configurations run alternately on the same demo site:
//
//   pdf      Login.INI [PRINT] PDFDIR set: each report is written as a PDF file;
//   spooler  no PDFDIR, [PRINT] PRINTER naming a queue of the bench's own CUPS scheduler on the
//            test backend, which writes each finished job as a PDF file: each report is a job,
//            counted once the scheduler reports it completed.
//
// The report library is the site's stand-in (site/QueryResult), which lays out and prints each
// report itself. Between cycles the five reports' print counts and statuses are set back, so
// each cycle prints all five again; a cycle that did not print five aborts the bench. The
// return receipts are turned off (LIS.INI [ZZQD] SFDYTHD = "N"): every job of a cycle is a
// report.
//
// Reported per configuration: the median and the minimum of the cycle's wall time; then the
// spooler's cost per job, (median spooler - median pdf) / 5, against the target of 20 ms.
// After the cycles, the same report PDF is printed through the queue alone, outside the kiosk,
// with the time of each step (queue state, submission, submission to completed), to show where
// a job's time goes.
//
//   bench_spooler [--reps N] [--jobs M]
//
// Needs the Debian packages cups-daemon and cups-client (the bench starts its own scheduler in
// a temporary folder and stops it by its process id). It runs offscreen unless QT_QPA_PLATFORM
// names another platform.
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "printing/print_spooler.h"
#include "printing/query_result_library.h"
#include "support/demo_folder.h"
#include "support/pdf_reading.h"
#include "support/recording_report_library.h"
#include "support/simulated_card_reader.h"
#include "support/test_spooler.h"
#include "test_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);

constexpr int kReports = 5;
constexpr double kTargetMsPerJob = 20.0;
const QString kQueue = QStringLiteral("bench");
// The demo patient 张伟's hospital IC card (inner number: 8 in place of the leading 1).
const QString kCard = QStringLiteral("110000100000001");
const QString kCardInner = QStringLiteral("810000100000001");

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

QString ms(double value) {
    return QString::number(value, 'f', 1);
}

enum class Config { pdf, spooler };

// The demo site with the kiosk window, the stand-in report library and the bench's scheduler.
class SpoolerBench final {
public:
    SpoolerBench() {
        if (!m_spooler.start())
            throw StationError(QStringLiteral("the scheduler: ") + m_spooler.lastError());
        if (!m_spooler.addTestQueue(kQueue))
            throw StationError(QStringLiteral("the queue: ") + m_spooler.lastError());

        TestStation& station = m_site.station;
        station.SystemCode = QStringLiteral("A");
        station.OperatorName = QStringLiteral("GUEST");
        station.clock = std::make_unique<FixedClock>(QDateTime(testToday(), QTime(8, 0, 0)));
        if (!writeGbk(station.programFile(QStringLiteral("Login.INI")),
                      QStringLiteral("[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx_Hospital\n")))
            throw StationError(QStringLiteral("cannot write the station's Login.INI"));
        QDir::setCurrent(m_site.dir.path());

        // Five printable reports of today for the demo patient: his specimens 103, 106 and 107
        // made unprinted reports of today beside 101 and 102. His rows as they are then are
        // what every cycle starts from.
        m_site.sql(QStringLiteral(
            "UPDATE JY_YW0000 SET JGZT00 = '6', DYCS00 = 0, CBGRQ0 = (SELECT CBGRQ0 FROM "
            "JY_YW0000 WHERE TXM000 = '100000000101') "
            "WHERE TXM000 IN ('100000000103', '100000000106', '100000000107');"
            "CREATE TABLE BENCH_SAVED AS SELECT rowid AS RID, DYCS00, JGZT00 FROM JY_YW0000 "
            "WHERE BRID00 = (SELECT BRID00 FROM JY_YW0000 WHERE TXM000 = '100000000101');"));

        // The site's libraries in their own folder: the card reader with the card on reader 1,
        // the report library with its Login.INI.
        putSimulatedCard(m_libraries.path(), kCard, kCardInner);
        station.cardReader = loadSimulatedCardReader(m_libraries.path());
        if (!QFile::copy(QStringLiteral(QUERYRESULT_PATH),
                         m_libraries.filePath(QueryResultLibrary::fileName())))
            throw StationError(QStringLiteral("cannot copy the report library"));
        auto reportLibrary = std::make_shared<QueryResultLibrary>();
        reportLibrary->load(m_libraries.path());

        m_db = m_site.dataModule();
        configureOneSimulatedReader(station, *m_db);
        m_library = std::make_shared<RecordingReportLibrary>(reportLibrary, &m_db->DBHis);
        station.reportLibrary = m_library;

        // The demo site's kiosk settings, reports of today only, no return receipts.
        KioskSettings& k = station.kiosk;
        k.SFYTMQD = QStringLiteral("Y");
        k.SFQYNJP = QStringLiteral("Y");
        k.SFZDDK = QStringLiteral("Y");
        k.BLXXSJ = QStringLiteral("3");
        k.SFDYTHD = QStringLiteral("N");
        k.BGQJTYX = QStringLiteral("0");
        k.JYXMCJYXTS = QStringLiteral("7");

        m_kiosk = std::make_unique<TfrmJY_ZZQD>(station, *m_db, KioskServices{});
        m_kiosk->setAttribute(Qt::WA_DeleteOnClose, false);
        m_kiosk->resize(TfrmJY_ZZQD::DesignWidth, TfrmJY_ZZQD::DesignHeight);
        m_kiosk->show();
        QApplication::processEvents();
    }

    ~SpoolerBench() {
        m_kiosk.reset();
        removeSimulatedCard(m_libraries.path());
        QDir::setCurrent(QDir::tempPath());
    }

    Q_DISABLE_COPY_MOVE(SpoolerBench)

    QString printedFolder() const { return m_libraries.filePath(QStringLiteral("printed")); }

    // One card cycle in the configuration: its wall time in ms. Throws unless all five reports
    // were printed and counted.
    double cycle(Config config) {
        use(config);
        giveBackPrints();
        QDir(printedFolder()).removeRecursively();
        const qsizetype jobsBefore = m_spooler.finishedJobs(kQueue).size();
        m_library->calls.clear();
        // Each cycle is a full lookup: the patient is not remembered.
        m_kiosk->cycle().LastPatientId.clear();
        // Between two ticks the event loop repaints what the last cycle changed.
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        m_kiosk->tmrReadICKTimer();
        const double wall = clock.nsecsElapsed() / 1e6;

        const QString name = config == Config::pdf ? QStringLiteral("pdf") : kQueue;
        const int files = int(pdfFileNames(printedFolder()).size());
        const int jobs = int(m_spooler.finishedJobs(kQueue).size() - jobsBefore);
        int counted = 0;
        for (const RecordingReportLibrary::Call& call : std::as_const(m_library->calls))
            counted += call.result == 0;
        const int expectedFiles = config == Config::pdf ? kReports : 0;
        const int expectedJobs = config == Config::spooler ? kReports : 0;
        if (counted != kReports || files != expectedFiles || jobs != expectedJobs)
            throw StationError(
                QStringLiteral("a %1 cycle printed %2 of %3 reports (%4 library calls, %5 PDF "
                               "files, %6 finished jobs); expected %3 reports, %7 files, %8 jobs")
                    .arg(name)
                    .arg(counted)
                    .arg(kReports)
                    .arg(m_library->calls.size())
                    .arg(files)
                    .arg(jobs)
                    .arg(expectedFiles)
                    .arg(expectedJobs));
        if (config == Config::pdf)
            m_samplePdf =
                readBytes(QDir(printedFolder()).filePath(pdfFileNames(printedFolder()).first()));
        return wall;
    }

    // One report's PDF as the library laid it out (in the last pdf cycle).
    const QByteArray& samplePdf() const { return m_samplePdf; }

private:
    // Where the report library and the station print: PDF files, or the bench's queue.
    void use(Config config) {
        TestStation& station = m_site.station;
        const QString login = m_libraries.filePath(QStringLiteral("Login.INI"));
        bool written = false;
        if (config == Config::pdf) {
            station.site.PRINT.PDFDIR = printedFolder();
            station.site.PRINT.PRINTER.clear();
            written = writeGbk(login, QStringLiteral("[PRINT]\r\nPDFDIR=printed\r\n"));
        } else {
            station.site.PRINT.PDFDIR.clear();
            station.site.PRINT.PRINTER = kQueue;
            written = writeGbk(login, QStringLiteral("[PRINT]\r\nPRINTER=%1\r\n").arg(kQueue));
        }
        if (!written)
            throw StationError(QStringLiteral("cannot write ") + login);
    }

    // The patient's rows back as they were before the first cycle: counts and statuses.
    void giveBackPrints() {
        m_site.sql(QStringLiteral(
            "UPDATE JY_YW0000 SET DYCS00 = (SELECT s.DYCS00 FROM BENCH_SAVED s WHERE s.RID = "
            "JY_YW0000.rowid), JGZT00 = (SELECT s.JGZT00 FROM BENCH_SAVED s WHERE s.RID = "
            "JY_YW0000.rowid) WHERE rowid IN (SELECT RID FROM BENCH_SAVED);"));
    }

    TestSpooler m_spooler;
    DemoFolder m_site;
    QTemporaryDir m_libraries;
    std::unique_ptr<TfrmDB> m_db;
    std::shared_ptr<RecordingReportLibrary> m_library;
    std::unique_ptr<TfrmJY_ZZQD> m_kiosk;
    QByteArray m_samplePdf;
};

// The report printed through the queue alone, `jobs` times, each step timed as the library
// takes it: the queue's state, the submission, then following the job to completed.
void timeJobsAlone(const QByteArray& pdf, int jobs) {
    std::vector<double> state, submit, follow, whole;
    for (int i = 0; i < jobs; ++i) {
        QElapsedTimer clock;
        clock.start();
        PrintSpooler spooler(kQueue);
        if (!spooler.queueState().canPrint())
            throw StationError(QStringLiteral("the queue cannot print"));
        const double t1 = clock.nsecsElapsed() / 1e6;
        QString error;
        const int job = spooler.submit(QStringLiteral("bench"), pdf, &error);
        if (job == 0)
            throw StationError(QStringLiteral("submission refused: ") + error);
        const double t2 = clock.nsecsElapsed() / 1e6;
        if (!spooler.follow(job, 5000).completed())
            throw StationError(QStringLiteral("a job alone did not complete"));
        const double t3 = clock.nsecsElapsed() / 1e6;
        state.push_back(t1);
        submit.push_back(t2 - t1);
        follow.push_back(t3 - t2);
        whole.push_back(t3);
    }
    out << "one job alone (" << pdf.size() << " bytes, " << jobs << " jobs, median/min ms): "
        << "queue state " << ms(median(state)) << "/" << ms(minimum(state)) << ", submit "
        << ms(median(submit)) << "/" << ms(minimum(submit)) << ", submit to completed "
        << ms(median(follow)) << "/" << ms(minimum(follow)) << ", whole " << ms(median(whole))
        << "/" << ms(minimum(whole)) << " (polled every " << PrintSpooler::kPollMs
        << " ms at first)\n";
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption repsOption(QStringLiteral("reps"),
                                        QStringLiteral("Cycles per configuration."),
                                        QStringLiteral("n"), QStringLiteral("21"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                        QStringLiteral("Jobs printed alone after the cycles."),
                                        QStringLiteral("m"), QStringLiteral("21"));
    parser.addOptions({repsOption, jobsOption});
    parser.process(app);
    const int reps = qMax(3, parser.value(repsOption).toInt());
    const int jobs = qMax(0, parser.value(jobsOption).toInt());

    try {
        SpoolerBench bench;
        // One cycle of each first: the caches, the fonts, the scheduler's first job.
        bench.cycle(Config::pdf);
        bench.cycle(Config::spooler);

        std::vector<double> pdfMs, spoolerMs;
        for (int rep = 0; rep < reps; ++rep) {
            // Alternately, and each first every other time, so that a slow spell of the
            // machine falls on both.
            const bool pdfFirst = rep % 2 == 0;
            for (const Config config : {pdfFirst ? Config::pdf : Config::spooler,
                                        pdfFirst ? Config::spooler : Config::pdf})
                (config == Config::pdf ? pdfMs : spoolerMs).push_back(bench.cycle(config));
        }
        const QByteArray pdf = bench.samplePdf();

        const double pdfMedian = median(pdfMs);
        const double spoolerMedian = median(spoolerMs);
        const double perJob = (spoolerMedian - pdfMedian) / kReports;
        out << "kiosk card cycle, " << kReports << " reports, pauses at zero, " << reps
            << " cycles per configuration (receipts off)\n"
            << "pdf (PDFDIR):            median " << ms(pdfMedian) << " ms, min "
            << ms(minimum(pdfMs)) << " ms\n"
            << "spooler (CUPS, " << kQueue << "):   median " << ms(spoolerMedian) << " ms, min "
            << ms(minimum(spoolerMs)) << " ms\n"
            << "spooler cost per job: " << ms(perJob) << " ms (target under " << ms(kTargetMsPerJob)
            << " ms)\n";
        out.flush();
        if (jobs > 0 && !pdf.isEmpty())
            timeJobsAlone(pdf, jobs);
        const bool met = perJob < kTargetMsPerJob;
        out << (met ? "target met: the spooler costs under 20 ms more per job than PDFDIR\n"
                    : "TARGET MISSED: the spooler costs 20 ms or more per job over PDFDIR\n");
        out.flush();
        return met ? 0 : 1;
    } catch (const StationError& e) {
        QTextStream(stderr) << "bench_spooler: " << e.message() << "\n";
        return 2;
    }
}
