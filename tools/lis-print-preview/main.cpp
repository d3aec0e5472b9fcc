// lis-print-preview: renders what the station would print, without recording anything.
//
//   lis-print-preview [--site FOLDER] report RUNDATE SPECIMEN OUT.pdf|OUT.png
//   lis-print-preview [--site FOLDER] receipt BARCODE [LAYOUT.fr3] OUT.pdf|OUT.png
//   lis-print-preview --sample [FILE] receipt LAYOUT.fr3 OUT.pdf|OUT.png
//   any of these with --printer QUEUE in place of OUT: one job to that print spooler queue
//
// FOLDER is the station's folder (Login.INI, FirstLogin.INI, Keys.INI; default: the tool's
// own folder); the tool connects to the hospital database as the station does but writes no
// session row. A report is laid out by the stand-in report library; a receipt is printed from
// the layout file (by default FOLDER/JY_BBTHHZD.fr3) with the receipt query of the barcode, or
// with a made-up row (--sample, no database), whose values FILE may change (NAME=VALUE lines,
// UTF-8). PNG output writes one file per page: OUT.png, OUT-2.png, ...
//
// On stderr it tells what the layout holds that receipts do not print, the layout findings
// (fields the query lacks, objects that cannot be placed) and texts wider than their box. The
// tool only renders, so it runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// With --printer the job goes to the print spooler's queue QUEUE (Linux) and is followed until
// the printer finished it (at most kPrinterWaitMs), so paper size and margins can be checked on
// the real receipt printer; what the queue reports (paper out, stopped, ...) is told.
// Exit status: 0 when the output was written (printed) whole, 1 when not, 2 for wrong arguments.
#include "core/dialogs.h"
#include "core/settings_readers.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/station_keys.h"
#include "database/tfrm_db.h"
#include "hospital_functions.h"
#include "lab_report.h"
#include "lab_report_pages.h"
#include "png_pages_target.h"
#include "printing/pdf_target.h"
#include "printing/receipt_holder.h"
#ifndef Q_OS_WIN
#include "printing/spooler_target.h"
#endif
#include "printing/report_connection.h"
#include "printing/return_receipts.h"
#include "report_output.h"
#include "sample_row.h"
#include "startup/connect_database.h"
#include "startup/start_station.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>

namespace {

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Boxes of the connection are written to stderr instead of shown.
class ConsoleDialogs : public Dialogs {
public:
    void showBox(const QString& caption, const QString& text, int) override {
        err() << caption << QStringLiteral("：") << text << "\n";
    }
    void showErrorDialog(const QString& title, const QString& text, const QString&) override {
        err() << title << QStringLiteral("：") << text << "\n";
    }
};

bool isPng(const QString& path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

// How long a test page may take to come out of the printer.
constexpr int kPrinterWaitMs = 30000;

// The spooler queue named by --printer; empty for output to files.
QString g_printer;

std::unique_ptr<PageTarget> fileTargetFor(const QString& out) {
#ifndef Q_OS_WIN
    if (!g_printer.isEmpty())
        return std::make_unique<SpoolerTarget>(g_printer, kPrinterWaitMs);
#endif
    if (isPng(out))
        return std::make_unique<PngPagesTarget>(out);
    return std::make_unique<PdfFileTarget>(out);
}

// A station connected to the hospital database of the site folder, as the station connects
// but without its session rows: the preview leaves the database as it found it.
struct SiteConnection {
    Station station{[](Station&) { return std::make_unique<ConsoleDialogs>(); }};
    std::unique_ptr<TfrmDB> db;

    bool open(const QString& folder) {
        station.programFolder = QDir(folder).absolutePath();
        station.currentFolder = station.programFolder;
        station.keys = StationKeys::load(station.programFile(QStringLiteral("Keys.INI")));
        InitStationDefaults(station);
        ReadSiteSettings(station);
        db = std::make_unique<TfrmDB>(station, station.programFolder);
        db->Timer1.stop();
        return ConnectWithoutSessionRows(station, *db, QStringLiteral("lis-print-preview"));
    }
};

int renderReport(SiteConnection& site, const QString& runDate, const QString& specimen,
                 const QString& out) {
    ReportConnection lent(site.db->DBHis);
    const queryresult::ReportDatabase database(lent.handle());
    const queryresult::LabReport report = queryresult::LoadLabReport(database, runDate, specimen);
    if (report.specimenNo.isEmpty()) {
        err() << QStringLiteral("没有运行日期为") << runDate << QStringLiteral("、标本号为")
              << specimen << QStringLiteral("的报告\n");
        return 1;
    }
    const queryresult::LabReportPages pages(report);
    QString error;
#ifndef Q_OS_WIN
    if (!g_printer.isEmpty()) {
        const SpoolerJobResult job = PrintSpooler(g_printer).print(
            QStringLiteral("检验报告单"),
            queryresult::RenderReportPdf(pages, QStringLiteral("检验报告单")), kPrinterWaitMs);
        if (!job.completed()) {
            err() << SpoolerPrinterLabel(g_printer) << QStringLiteral("没有打印：") << job.reason
                  << "\n";
            return 1;
        }
        err() << SpoolerPrinterLabel(g_printer) << QStringLiteral("已打印完\n");
        return 0;
    }
#endif
    if (!isPng(out)) {
        if (!queryresult::WriteReportPdf(pages, out, QStringLiteral("检验报告单"), &error)) {
            err() << error << "\n";
            return 1;
        }
        return 0;
    }
    PngPagesTarget target(out);
    QPainter* painter = target.begin(QString(), queryresult::LabReportPages::pageMm(), &error);
    for (int page = 0; painter && page < pages.pageCount(); ++page) {
        if (page > 0 && !target.newPage(queryresult::LabReportPages::pageMm(), &error)) {
            target.abort();
            painter = nullptr;
            break;
        }
        pages.paint(*painter, page, target.resolution());
    }
    if (!painter || !target.finish(&error)) {
        err() << error << "\n";
        return 1;
    }
    return 0;
}

void list(const QString& heading, const QStringList& lines) {
    if (lines.isEmpty())
        return;
    err() << heading << "\n";
    for (const QString& line : lines)
        err() << "  " << line << "\n";
}

// Prints the receipt layout with the row(s) as one job on `target` (a file here; any printer's
// page target serves the same way) and tells what came of it. The exit status of the tool.
int renderReceipt(const ReceiptLayout& layout, const LayoutDataSet& data, PageTarget& target) {
    const LayoutPrintResult result = PrintLayout(layout, data, target, QStringLiteral("receipt"));
    list(QStringLiteral("布局中未打印的部分："), layout.leftOut);
    list(QStringLiteral("警告："), result.warnings);
    list(QStringLiteral("文字超出框："), result.overflows);
    if (!result.printed) {
        err() << QStringLiteral("未打印：") << result.error << "\n";
        return 1;
    }
    err() << QStringLiteral("已打印") << result.blocks << QStringLiteral("个数据块，共")
          << result.pages << QStringLiteral("页\n");
    if (!g_printer.isEmpty())
        err() << QStringLiteral("打印机已打印完\n");
    return 0;
}

int usage() {
    err() << QStringLiteral(
        "用法：lis-print-preview [--site 文件夹] report 运行日期 标本号 输出.pdf|输出.png\n"
        "      lis-print-preview [--site 文件夹] receipt 条码 [布局.fr3] 输出.pdf|输出.png\n"
        "      lis-print-preview --sample [样例文件] receipt 布局.fr3 输出.pdf|输出.png\n"
        "      以上任一种加 --printer 打印队列 代替输出文件：送到打印队列打印\n");
    return 2;
}

struct Options {
    QString folder = QCoreApplication::applicationDirPath();
    bool sample = false;
    QString sampleFile; // empty: the built-in sample row
    QStringList args;
};

// False for arguments the tool does not take.
bool parseOptions(QStringList args, Options* options) {
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--site") && !args.isEmpty()) {
            options->folder = args.takeFirst();
        } else if (option == QLatin1String("--printer") && !args.isEmpty()) {
            g_printer = args.takeFirst();
        } else if (option == QLatin1String("--sample")) {
            options->sample = true;
            // A file follows unless the command does.
            if (!args.isEmpty() && args.first() != QLatin1String("receipt") &&
                !args.first().startsWith(QStringLiteral("--")))
                options->sampleFile = args.takeFirst();
        } else {
            return false;
        }
    }
    // The printer stands where the output file would.
    if (!g_printer.isEmpty())
        args.append(QString());
    options->args = args;
    return true;
}

int run(const Options& options) {
    const QStringList& args = options.args;
    if (!args.isEmpty() && g_printer.isEmpty())
        QDir().mkpath(QFileInfo(args.last()).absolutePath());
    if (options.sample) {
        if (args.size() != 3 || args.at(0) != QLatin1String("receipt"))
            return usage();
        const LayoutDataSet row = options.sampleFile.isEmpty()
                                      ? SampleReceiptRow()
                                      : SampleReceiptRowFromFile(options.sampleFile);
        const ReceiptLayout layout = LoadReceiptLayout(args.at(1));
        return renderReceipt(layout, row, *fileTargetFor(args.at(2)));
    }
    if (args.size() == 4 && args.at(0) == QLatin1String("report")) {
        SiteConnection site;
        if (!site.open(options.folder))
            return 1;
        return renderReport(site, args.at(1), args.at(2), args.at(3));
    }
    if ((args.size() == 3 || args.size() == 4) && args.at(0) == QLatin1String("receipt")) {
        const QString layoutFile =
            args.size() == 4 ? args.at(2) : QDir(options.folder).filePath(kReturnReceiptLayoutFile);
        const ReceiptLayout layout = LoadReceiptLayout(layoutFile);
        SiteConnection site;
        if (!site.open(options.folder))
            return 1;
        TFrmJY_TXMDY0 holder(site.db->DBHis);
        if (!holder.openReceipt(args.at(1).trimmed())) {
            err() << QStringLiteral("没有条码为") << args.at(1) << QStringLiteral("的退还标本\n");
            return 1;
        }
        return renderReceipt(layout, holder.frxDB_yw_S.rows(), *fileTargetFor(args.last()));
    }
    return usage();
}

} // namespace

int main(int argc, char* argv[]) {
    // The tool only renders: it needs no display, also on a server without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // On the embedded engine the hospital's stored functions are the demo's stand-ins, as in
    // the station.
    UseHospitalFunctionsOnEmbeddedConnections();
    QApplication app(argc, argv);
    Options options;
    if (!parseOptions(QCoreApplication::arguments().mid(1), &options))
        return usage();
    try {
        return run(options);
    } catch (const StationError& e) {
        err() << e.message() << "\n";
        return 1;
    } catch (const queryresult::DatabaseError& e) {
        err() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}
