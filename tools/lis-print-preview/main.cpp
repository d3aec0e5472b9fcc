// lis-print-preview: renders what the station would print, without recording any print.
//
//   lis-print-preview [--site FOLDER] report RUNDATE SPECIMEN OUT.pdf|OUT.png
//   lis-print-preview [--site FOLDER] receipt BARCODE [LAYOUT.fr3] OUT.pdf|OUT.png
//   lis-print-preview --sample receipt LAYOUT.fr3 OUT.pdf|OUT.png
//
// FOLDER is the station's folder (Login.INI, FirstLogin.INI, Keys.INI; default: the tool's
// own folder); the tool connects to the hospital database the way the station does. A report
// is laid out by the stand-in report library; a receipt is printed from the layout file (by
// default FOLDER/JY_BBTHHZD.fr3) with the receipt query of the barcode, or with a made-up
// row (--sample, no database). PNG output writes one file per page: OUT.png, OUT-2.png, ...
// Layout findings (fields the query lacks, objects left out) are listed on stderr.
#include "core/dialogs.h"
#include "core/settings_readers.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/station_keys.h"
#include "database/tfrm_db.h"
#include "lab_report.h"
#include "lab_report_pages.h"
#include "printing/builtin_receipt_layout.h"
#include "printing/pdf_target.h"
#include "printing/receipt_holder.h"
#include "printing/report_connection.h"
#include "printing/return_receipts.h"
#include "report_output.h"
#include "startup/connect_database.h"
#include "startup/start_station.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

constexpr int PngResolution = 150;

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Boxes of the connection are written to stderr instead of shown.
class ConsoleDialogs : public Dialogs {
public:
    void showBox(const QString& caption, const QString& text, int) override {
        err() << caption << ": " << text << "\n";
    }
    void showErrorDialog(const QString& title, const QString& text, const QString&) override {
        err() << title << ": " << text << "\n";
    }
};

bool isPng(const QString& path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

QString pngPage(const QString& path, int page) {
    if (page == 0)
        return path;
    const QFileInfo info(path);
    return QDir(info.path())
        .filePath(info.completeBaseName() + QStringLiteral("-%1.png").arg(page + 1));
}

// Pages as PNG images: OUT.png, OUT-2.png, ...
class PngPagesTarget : public PageTarget {
public:
    explicit PngPagesTarget(QString path) : m_path(std::move(path)) {}

    QPainter* begin(const QString&, const QSizeF& pageMm, QString* error) override {
        return startPage(pageMm, error) ? &m_painter : nullptr;
    }
    bool newPage(const QSizeF& pageMm, QString* error) override {
        return endPage(error) && startPage(pageMm, error);
    }
    bool finish(QString* error) override { return endPage(error); }
    int resolution() const override { return PngResolution; }

private:
    bool startPage(const QSizeF& mm, QString* error) {
        const QSize size(int(mm.width() / 25.4 * PngResolution + 0.5),
                         int(mm.height() / 25.4 * PngResolution + 0.5));
        if (size.width() > 20000 || size.height() > 20000) {
            if (error)
                *error = QStringLiteral("page too large for an image");
            return false;
        }
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.setDotsPerMeterX(int(PngResolution / 0.0254));
        m_image.setDotsPerMeterY(int(PngResolution / 0.0254));
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        return true;
    }
    bool endPage(QString* error) {
        m_painter.end();
        const QString file = pngPage(m_path, m_page++);
        if (!m_image.save(file)) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
        return true;
    }
    QString m_path;
    QImage m_image;
    QPainter m_painter;
    int m_page = 0;
};

std::unique_ptr<PageTarget> targetFor(const QString& out) {
    if (isPng(out))
        return std::make_unique<PngPagesTarget>(out);
    return std::make_unique<PdfFileTarget>(out);
}

// A station connected to the hospital database of the site folder, as the station connects.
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
        return ConnectAndRegisterSession(station, *db, station.SystemCode,
                                         QStringLiteral("lis-print-preview"));
    }
};

int renderReport(SiteConnection& site, const QString& runDate, const QString& specimen,
                 const QString& out) {
    ReportConnection lent(site.db->DBHis);
    const queryresult::ReportDatabase database(lent.handle());
    const queryresult::LabReport report = queryresult::LoadLabReport(database, runDate, specimen);
    if (report.specimenNo.isEmpty()) {
        err() << "no report for run date " << runDate << " and specimen " << specimen << "\n";
        return 1;
    }
    const queryresult::LabReportPages pages(report);
    if (!isPng(out)) {
        QString error;
        if (!queryresult::WriteReportPdf(pages, out, QStringLiteral("检验报告单"), &error)) {
            err() << error << "\n";
            return 1;
        }
        return 0;
    }
    PngPagesTarget target(out);
    QString error;
    QPainter* painter = target.begin(QString(), queryresult::LabReportPages::pageMm(), &error);
    for (int page = 0; painter && page < pages.pageCount(); ++page) {
        if (page > 0 && !target.newPage(queryresult::LabReportPages::pageMm(), &error))
            break;
        pages.paint(*painter, page, target.resolution());
    }
    if (!painter || !target.finish(&error)) {
        err() << error << "\n";
        return 1;
    }
    return 0;
}

int printLayout(const ReceiptLayout& layout, const LayoutDataSet& data, const QString& out) {
    std::unique_ptr<PageTarget> target = targetFor(out);
    const LayoutPrintResult result = PrintLayout(layout, data, *target, QStringLiteral("receipt"));
    for (const QString& warning : result.warnings)
        err() << "warning: " << warning << "\n";
    if (!result.printed) {
        err() << result.error << "\n";
        return 1;
    }
    err() << result.blocks << " block(s) on " << result.pages << " page(s)\n";
    return 0;
}

LayoutDataSet sampleReceipt() {
    LayoutDataSet data;
    data.name = QStringLiteral("frxDB_yw_S");
    data.columns =
        QStringList{"YYMC00", "TXM000", "BRID00", "BRXM00", "XB0000", "NL0000", "ZYHGHH",
                    "BQMC00", "CH0000", "SQKSMC", "THYY00", "BBSDRQ", "BBSDSJ", "THRXM0"};
    data.rows.append(QStringList{
        QString(), QStringLiteral("100000000105"), QStringLiteral("1000001"),
        QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("45岁"),
        QStringLiteral("MZ20260001"), QStringLiteral("内科门诊"), QStringLiteral("12"),
        QStringLiteral("内科门诊"), QStringLiteral("标本溶血，请重新采集"),
        QStringLiteral("20261213"), QStringLiteral("09:05:00"), QStringLiteral("李检验")});
    return data;
}

int usage() {
    err() << "usage: lis-print-preview [--site FOLDER] report RUNDATE SPECIMEN OUT.pdf|OUT.png\n"
             "       lis-print-preview [--site FOLDER] receipt BARCODE [LAYOUT.fr3] OUT\n"
             "       lis-print-preview --sample receipt LAYOUT.fr3 OUT\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder = QCoreApplication::applicationDirPath();
    bool sample = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--site") && !args.isEmpty())
            folder = args.takeFirst();
        else if (option == QLatin1String("--sample"))
            sample = true;
        else
            return usage();
    }
    if (!args.isEmpty())
        QDir().mkpath(QFileInfo(args.last()).absolutePath());
    try {
        if (sample) {
            if (args.size() != 3 || args.at(0) != QLatin1String("receipt"))
                return usage();
            return printLayout(LoadReceiptLayout(args.at(1)), sampleReceipt(), args.at(2));
        }
        if (args.size() == 4 && args.at(0) == QLatin1String("report")) {
            SiteConnection site;
            if (!site.open(folder))
                return 1;
            return renderReport(site, args.at(1), args.at(2), args.at(3));
        }
        if ((args.size() == 3 || args.size() == 4) && args.at(0) == QLatin1String("receipt")) {
            const QString layoutFile =
                args.size() == 4 ? args.at(2) : QDir(folder).filePath(kReturnReceiptLayoutFile);
            const ReceiptLayout layout = LoadReceiptLayout(layoutFile);
            SiteConnection site;
            if (!site.open(folder))
                return 1;
            TFrmJY_TXMDY0 holder(site.db->DBHis);
            if (!holder.openReceipt(args.at(1).trimmed())) {
                err() << "no returned specimen with barcode " << args.at(1) << "\n";
                return 1;
            }
            return printLayout(layout, holder.frxDB_yw_S.rows(), args.last());
        }
    } catch (const StationError& e) {
        err() << e.message() << "\n";
        return 1;
    } catch (const queryresult::DatabaseError& e) {
        err() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return usage();
}
