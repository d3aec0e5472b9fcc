// Printing speed on the demo hospital: one laboratory report (the stand-in report library's
// layout) and one specimen-return receipt (the shipped layout file), each rendered to a PDF
// file, with the database part and the layout part timed apart. Nothing is recorded.
//
//   bench_printing [--reps R] [--rows N] [--run-date D --specimen S] [--barcode B]
//
// The demo database is built afresh in a temporary folder (keys from demo/ini/Keys.INI), with
// N request rows of volume data on top of the seed (default 0); the report defaults to the
// ordinary specimen with the most results, the receipt to the first returned specimen.
#include "core/station_keys.h"
#include "database/connection.h"
#include "database/query.h"
#include "demo_database.h"
#include "lab_report.h"
#include "lab_report_pages.h"
#include "printing/pdf_target.h"
#include "printing/receipt_holder.h"
#include "printing/report_connection.h"
#include "printing/return_receipts.h"
#include "report_output.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);

// Sorts a copy and returns the middle value, or the mean of the two middle values for an even
// count: {1, 2, 3, 9} gives (2 + 3) / 2 = 2.5. An empty vector gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Keeps the sub-millisecond part: 1 234 567 ns gives 1.234567 ms.
double elapsedMs(QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The name is left-aligned in 38 columns, so the medians of all six lines line up.
void line(const QString& what, const std::vector<double>& ms) {
    out << QStringLiteral("%1  median %2 ms  (min %3, max %4, %5 runs)\n")
               .arg(what, -38)
               .arg(median(ms), 8, 'f', 2)
               .arg(*std::min_element(ms.begin(), ms.end()), 0, 'f', 2)
               .arg(*std::max_element(ms.begin(), ms.end()), 0, 'f', 2)
               .arg(ms.size());
}

} // namespace

int main(int argc, char* argv[]) {
    // A platform the caller already set is kept; offscreen only fills in when it is unset, so no
    // display is needed for the PDF rendering.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"reps", "Repetitions (default 30).", "R", "30"});
    parser.addOption({"run-date", "Run date of the report (default: the demo's).", "D"});
    parser.addOption({"specimen", "Specimen number of the report.", "S"});
    parser.addOption({"barcode", "Barcode of the returned specimen.", "B"});
    parser.addOption({"rows", "Request rows of volume data (default 0).", "N", "0"});
    parser.process(app);
    // A missing or non-numeric --reps gives 0 and is raised to 1, so every vector that line()
    // reads holds at least one value; line() dereferences min_element and max_element and would
    // fail on an empty vector.
    const int reps = std::max(1, parser.value("reps").toInt());

    // The temporary folder holds the fresh database and every PDF, and is removed when main
    // returns.
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("demo.db"));
    DemoDatabaseOptions options;
    options.keys = StationKeys::load(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"));
    options.volume.requestRows = parser.value("rows").toLongLong();
    BuildDemoDatabase(dbPath, options);
    Connection his(QStringLiteral("His_DB"), dir.path());
    OpenDemoMainConnection(his, dbPath, options.keys);

    QString runDate = parser.value("run-date");
    QString specimen = parser.value("specimen");
    // If either the run date or the specimen is missing, both are replaced by the pair with the
    // most result rows. Ties go to the earlier run date, then the lower specimen number, and the
    // top row of the open query is read.
    if (runDate.isEmpty() || specimen.isEmpty()) {
        Query q(his);
        q.add(QStringLiteral("select PYRQ00, YBH000, count(*) N from JY_JYJG00 "
                             "group by PYRQ00, YBH000 order by N desc, PYRQ00, YBH000"));
        q.open();
        runDate = q.asText(QStringLiteral("PYRQ00"));
        specimen = q.asText(QStringLiteral("YBH000"));
    }
    QString barcode = parser.value("barcode");
    // The default receipt is the returned specimen with the lowest barcode.
    if (barcode.isEmpty()) {
        Query q(his);
        q.add(QStringLiteral("select TXM000 from VW_JY_BBTHDY order by TXM000"));
        q.open();
        barcode = q.asText(QStringLiteral("TXM000"));
    }
    const QString layoutFile =
        QStringLiteral(STATION_SOURCE_DIR "/demo/ini/") + kReturnReceiptLayoutFile;
    {
        Query q(his);
        q.add(QStringLiteral("select count(*) from JY_YW0000"));
        q.open();
        out << q.field(0).asText() << " request rows; ";
    }
    out << "report " << runDate << "/" << specimen << ", receipt " << barcode << ", " << reps
        << " runs\n";

    // Each rep adds one value to every vector. The layout figure is the total minus the database
    // part, both read from the same running timer.
    std::vector<double> reportDb, reportLayout, reportTotal;
    std::vector<double> receiptDb, receiptLayout, receiptTotal;
    PdfFolderDestination pdfs(dir.filePath(QStringLiteral("pdf")));
    QDir().mkpath(pdfs.folder());
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The lent connection is made anew on each rep, so setting it up counts in the database
        // time.
        ReportConnection lent(his);
        const queryresult::ReportDatabase database(lent.handle());
        const queryresult::LabReport report =
            queryresult::LoadLabReport(database, runDate, specimen);
        const double db = elapsedMs(timer);
        const queryresult::LabReportPages pages(report);
        QString error;
        // Any failure prints the error and ends with exit code 1. The same report.pdf is
        // overwritten on each rep.
        if (!queryresult::WriteReportPdf(pages, dir.filePath(QStringLiteral("report.pdf")),
                                         QStringLiteral("report"), &error)) {
            out << "report failed: " << error << "\n";
            return 1;
        }
        const double total = elapsedMs(timer);
        reportDb.push_back(db);
        reportLayout.push_back(total - db);
        reportTotal.push_back(total);

        // The receipt is timed from zero on the same timer. The holder is built inside the timed
        // span, so its construction counts in the receipt's database time.
        timer.restart();
        TFrmJY_TXMDY0 holder(his);
        holder.openReceipt(barcode);
        const double receiptDbMs = elapsedMs(timer);
        // The layout file is loaded again on every rep, so reading it counts in the layout part,
        // as the "layout file, layout and PDF" label says.
        holder.frxReport.loadFromFile(layoutFile);
        const LayoutPrintResult printed = holder.frxReport.print(pdfs, QStringLiteral("receipt"));
        if (!printed.printed) {
            out << "receipt failed: " << printed.error << "\n";
            return 1;
        }
        const double receiptMs = elapsedMs(timer);
        receiptDb.push_back(receiptDbMs);
        receiptLayout.push_back(receiptMs - receiptDbMs);
        receiptTotal.push_back(receiptMs);
    }
    // The report lines come first, then the receipt lines, each as database, layout and total.
    line(QStringLiteral("report: database"), reportDb);
    line(QStringLiteral("report: layout and PDF"), reportLayout);
    line(QStringLiteral("report: total"), reportTotal);
    line(QStringLiteral("receipt: database"), receiptDb);
    line(QStringLiteral("receipt: layout file, layout and PDF"), receiptLayout);
    line(QStringLiteral("receipt: total"), receiptTotal);
    return 0;
}
