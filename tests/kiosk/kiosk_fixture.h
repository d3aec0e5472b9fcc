#pragma once

// The kiosk on a demo site: the demo hospital database, the stand-in card-reader library with
// its card files, the report library, and the window itself. Every pause of the window is
// recorded together with the text the message line showed at that moment.

#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "kiosk/tfrm_jy_zzqd.h"
#include "printing/query_result_library.h"
#include "printing/return_receipts.h"
#include "printing/station_print_destination.h"
#include "support/demo_site.h"
#include "support/pdf_reading.h"
#include "support/recording_report_library.h"
#include "support/simulated_card_reader.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

// One pause of the window and what the message line showed during it.
struct Pause {
    int ms;
    QString text;
};

class KioskSite {
public:
    // The site's libraries live in their own folder for the whole test program (a library
    // stays loaded once loaded): the card-reader library, whose card files are the simulated
    // readers, and the report library, which prints to PDF files in printed/ there.
    static QTemporaryDir& libraryFolder() {
        static QTemporaryDir folder;
        return folder;
    }
    static QString printedFolder() { return libraryFolder().filePath(QStringLiteral("printed")); }
    // Where the report library prints: the PDF folder, or a folder that cannot be made.
    static void setReportPdfFolder(const QString& folder) {
        writeGbk(libraryFolder().filePath(QStringLiteral("Login.INI")),
                 QStringLiteral("[PRINT]\r\nPDFDIR=%1\r\n").arg(folder));
    }
    static std::shared_ptr<QueryResultLibrary> reportLibrary() {
        static std::shared_ptr<QueryResultLibrary> library = [] {
            QTemporaryDir& dir = libraryFolder();
            QFile::copy(QStringLiteral(QUERYRESULT_PATH),
                        dir.filePath(QueryResultLibrary::fileName()));
            auto lib = std::make_shared<QueryResultLibrary>();
            lib->load(dir.path());
            return lib;
        }();
        return library;
    }
    // The PDF files printed so far, by name.
    static QStringList printedFiles() { return pdfFileNames(printedFolder()); }
    static std::shared_ptr<CardReaderLibrary> cardLibrary() {
        static std::shared_ptr<CardReaderLibrary> library =
            loadSimulatedCardReader(libraryFolder().path());
        return library;
    }

    DemoSite site;
    TestStation& station = site.station;
    std::unique_ptr<TfrmDB> db;
    std::shared_ptr<RecordingReportLibrary> library;
    StationPrintDestination destination{station};
    QStringList receiptBarcodes; // TXM000 of every returned specimen handed to the receipts
    QList<Pause> pauses;
    KioskServices services;
    TfrmJY_ZZQD* kiosk = nullptr;

    KioskSite() {
        removeCard();
        QDir::setCurrent(site.dir.path());
        station.cardReader = cardLibrary();
        db = site.dataModule();
        configureOneSimulatedReader(station, *db);
        library = std::make_shared<RecordingReportLibrary>(reportLibrary(), &db->DBHis);
        station.reportLibrary = library;
        // Reports and receipts print to PDF files; the receipt layout lies in the program folder.
        QDir(printedFolder()).removeRecursively();
        setReportPdfFolder(QStringLiteral("printed"));
        station.site.PRINT.PDFDIR = printedFolder();
        QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3"),
                    station.programFile(kReturnReceiptLayoutFile));
        services.printReturnReceipts = [this](Query& qry2, Query& qry3, int& failed) {
            for (qry2.first(); !qry2.eof(); qry2.next())
                receiptBarcodes.append(qry2.asText(QStringLiteral("TXM000")));
            return PrintReturnReceipts(station, qry2, qry3, destination, &failed);
        };
        // The demo site's kiosk settings, reports of today only.
        KioskSettings& k = station.kiosk;
        k.SFYTMQD = QStringLiteral("Y");
        k.SFQYNJP = QStringLiteral("Y");
        k.SFZDDK = QStringLiteral("Y");
        k.BLXXSJ = QStringLiteral("3");
        k.SFDYTHD = QStringLiteral("Y");
        k.BGQJTYX = QStringLiteral("0");
        k.JYXMCJYXTS = QStringLiteral("7");
        station.recordedSleeper()->onSleep = [this](int ms) {
            QLabel* info = kiosk ? kiosk->findChild<QLabel*>(QStringLiteral("lblInfo")) : nullptr;
            pauses.append({ms, info ? info->text() : QString()});
        };
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }
    ~KioskSite() {
        delete kiosk;
        removeCard();
        QDir::setCurrent(QDir::tempPath());
    }

    // Opens the window (the kiosk or one derived from it) at its design size and lets its
    // first message pass.
    template <class Window = TfrmJY_ZZQD>
    void open(QSize size = QSize(Window::DesignWidth, Window::DesignHeight)) {
        kiosk = new Window(station, *db, services);
        kiosk->setAttribute(Qt::WA_DeleteOnClose, false);
        kiosk->resize(size);
        kiosk->show();
        QApplication::processEvents();
    }

    template <class T> T* child(const char* name) const {
        return kiosk->findChild<T*>(QString::fromLatin1(name));
    }

    static void putCardFile(const QString& text) {
        writeGbk(simulatedCardFile(libraryFolder().path()), text);
    }
    // A hospital IC card of the demo: number 1100001000000NN, inner number 8100001000000NN.
    static void putIcCard(const QString& number) {
        QString inner = number;
        inner[0] = QLatin1Char('8');
        putSimulatedCard(libraryFolder().path(), number, inner);
    }
    static void removeCard() { removeSimulatedCard(libraryFolder().path()); }

    // Texts of the message line at each pause of BLXXSJ seconds.
    QStringList messages() const {
        QStringList texts;
        for (const Pause& p : pauses) {
            if (p.ms == station.kiosk.BLXXSJ.toInt() * 1000)
                texts.append(p.text);
        }
        return texts;
    }
    QList<int> pauseLengths() const {
        QList<int> ms;
        for (const Pause& p : pauses)
            ms.append(p.ms);
        return ms;
    }
    void clearRecords() {
        pauses.clear();
        library->calls.clear();
        receiptBarcodes.clear();
        station.recordedDialogs()->boxes.clear();
        if (FakePlatform* platform = station.fakePlatform())
            platform->shellCalls.clear();
        StatementLog::instance().clear();
    }

    QString value(const QString& sql) const {
        return site.column(sql.toUtf8().constData()).value(0);
    }
    // Statements sent since the records were cleared whose text contains the fragment.
    int sent(const QString& fragment) const {
        return int(StatementLog::instance().matching(fragment).size());
    }
    // Print count and status of each item of a specimen, in item order ("-" for no count).
    QString dycs(const QString& barcode) const {
        return value(QStringLiteral("select group_concat(ifnull(DYCS00,'-') || JGZT00, ' ') "
                                    "from JY_YW0000 where TXM000='%1' order by ZLXMID")
                         .arg(barcode));
    }
    bool pollingActive() const { return child<QTimer>("tmrReadICK")->isActive(); }
};

// The message texts of the kiosk.
namespace kiosk_text {
inline const QString receiptsDone = QStringLiteral("退还回执单打印完毕,谢谢使用！...");
inline const QString nothingToPrint =
    QStringLiteral("报告已打印或无报告打印，如有疑问请询问前台或检验科...");
inline const QString unknownBarcode = QStringLiteral("不存在该条码号，请核对...");
inline QString pending(int n) {
    return QStringLiteral("你有%1份报告还没有出报告,请稍候再打......").arg(n);
}
inline const QString cardError = QStringLiteral("读卡出错,请重新读卡！");
inline const QString invalidCard = QStringLiteral("无效卡或未开卡！");
inline const QString noLabItems = QStringLiteral("无检验单,谢谢使用！");
inline const QString printed = QStringLiteral("报告单打印完毕,谢谢使用！...");
inline const QString notCollected =
    QStringLiteral("你还有项目还没采集,请到检验科窗口刷卡打印条形码或采集！");
} // namespace kiosk_text
