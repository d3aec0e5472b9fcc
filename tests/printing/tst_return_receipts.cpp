/*
 * Tests for the kiosk's specimen-return receipts. Each test starts from a fresh hospital database
 * set up by init, with qry2 already opened by the kiosk's returned-specimens statement for patient
 * 9002. The test then calls PrintReturnReceipts with qry2, qry3 and a print destination. Results
 * are judged three ways: the PDF files written, the DYCS00 print counts read back on the fixture's
 * own connection, and the statement log filtered to the station's connection. Recording starts
 * only after qry2 is open, so the log holds just what the test body caused.
 */
#include "database/statement_log.h"
#include "kiosk/kiosk_statements.h"
#include "printing/printing_statements.h"
#include "printing/return_receipts.h"
#include "printing/station_print_destination.h"
#include "printing_fixture.h"

#include <QPrinterInfo>
#include <QtTest>

// Specimen-return receipts as the kiosk prints them: the kiosk's own query of returned
// specimens (qry2) on a small hospital, the layout file in the program folder, receipts to PDF
// files, counts read back on a connection of their own.
class TestReturnReceipts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HospitalDatabase> m_fx;
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<TfrmDB> m_db;
    std::unique_ptr<Query> m_qry2;
    // Created empty on the station's connection and only handed to PrintReturnReceipts; no test
    // opens it.
    std::unique_ptr<Query> m_qry3;

    QString printed() const { return m_fx->dir.filePath(QStringLiteral("printed")); }
    QString layoutFile() const { return m_fx->dir.filePath(QStringLiteral("JY_BBTHHZD.fr3")); }

    // Receipts go where the station sends them: Login.INI [PRINT] PDFDIR, here "printed".
    bool printReceipts() {
        // The destination is built anew on each call, so a test that changes
        // m_station->site.PRINT.PDFDIR first (as the no-printer case does) is honoured.
        StationPrintDestination destination(*m_station);
        return PrintReturnReceipts(*m_station, *m_qry2, *m_qry3, destination);
    }

    QString count(const QString& barcode) const {
        // Gives 'null' for a specimen never counted; reading on the fixture's connection means
        // only committed counts are seen.
        return m_fx->read("select coalesce(DYCS00, 'null') from JY_YW0000 where TXM000 = :P1",
                          {barcode});
    }

    // Statements sent on the station's connection whose text contains the fragment.
    QList<StatementLog::Entry> sent(const QString& fragment) const {
        QList<StatementLog::Entry> found;
        for (const StatementLog::Entry& e : StatementLog::instance().matching(fragment)) {
            // Entries from any other connection are left out, so only what the station itself sent
            // is counted.
            if (e.alias == m_db->DBHis.alias())
                found.append(e);
        }
        return found;
    }

    void addReturnRecord(const QString& barcode) {
        // A return record gives the barcode a row in the receipt view; without one the specimen is
        // listed in qry2 but gets no receipt.
        m_fx->write("insert into JY_BBTHJL (TXM000, THYY00, THRYGB) values "
                    "(:P1, '抗凝管使用错误', 3002)",
                    {barcode});
    }

private slots:
    void init() {
        m_fx = std::make_unique<HospitalDatabase>();
        QCOMPARE(m_fx->create(), QString());
        fillHospital(*m_fx);
        // A print limit of 3: 100000000902 starts at 2, so one more receipt brings it to the
        // limit.
        m_fx->write("insert into XT_XTCS00 (NAME00, VALUE0) values ('JY_BGDZDDYCS', 3)");
        QVERIFY(QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3"),
                            layoutFile()));
        m_station = std::make_unique<TestStation>();
        m_station->programFolder = m_fx->dir.path();
        m_station->site.PRINT.PDFDIR = QStringLiteral("printed");
        m_db = m_fx->dataModule(*m_station);
        // A fixed clock, so every run sees the same moment for anything the statements date.
        m_db->DBHis.setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(9, 0)); });
        m_qry2 = std::make_unique<Query>(m_db->DBHis);
        for (const QString& line : kiosk_statements::returnedSpecimens(QStringLiteral("7")))
            m_qry2->add(line);
        // Patient 9002 owns both test specimens, 100000000901 and 100000000902.
        m_qry2->bindValue(QStringLiteral("brid00"), QStringLiteral("9002"));
        m_qry2->open();
        m_qry3 = std::make_unique<Query>(m_db->DBHis);
        // Cleared after qry2 is opened, so a later reopen appears in the log exactly once.
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }

    void cleanup() {
        StatementLog::instance().setRecording(false);
        // Queries are released before the data module whose connection they use.
        m_qry3.reset();
        m_qry2.reset();
        m_db.reset();
        m_station.reset();
        m_fx.reset();
    }

    void twoSpecimensGiveTwoReceiptsAndTwoCounts() {
        addReturnRecord(QStringLiteral("100000000902"));
        QCOMPARE(m_qry2->recordCount(), 2);

        QVERIFY(printReceipts());

        const QStringList files = pdfFiles(printed());
        QCOMPARE(files.size(), 2);
        QStringList barcodes;
        for (const QString& file : files) {
            const QString text = pdfText(file, true);
            QVERIFY(text.contains(QStringLiteral("标本退还回执单")));
            QVERIFY(text.contains(QStringLiteral("赵丽")));
            // Each PDF carries one barcode; sorting the labels makes the check independent of file
            // order.
            barcodes.append(text.contains(QStringLiteral("100000000901")) ? QStringLiteral("901")
                                                                          : QStringLiteral("902"));
        }
        barcodes.sort();
        QCOMPARE(barcodes, (QStringList{QStringLiteral("901"), QStringLiteral("902")}));

        // Each specimen counted by its own update, each followed by its own commit.
        QStringList statements;
        for (const StatementLog::Entry& e : StatementLog::instance().entries()) {
            // withResult excludes selects such as qry2's reopen, leaving only writes; 14
            // characters are enough to tell the count update from a commit.
            if (e.alias == m_db->DBHis.alias() && !e.withResult)
                statements.append(e.sql.left(14));
        }
        const QString update = printing_statements::kReceiptPrintCount.left(14);
        // One transaction per specimen: each count is committed before the next specimen is
        // touched.
        QCOMPARE(statements, (QStringList{update, "commit", update, "commit"}));
        const QList<StatementLog::Entry> updates = sent(printing_statements::kReceiptPrintCount);
        QCOMPARE(updates.size(), 2);
        for (const StatementLog::Entry& e : updates) {
            QVERIFY(!e.sql.contains(QStringLiteral("9002")));
            QVERIFY(!e.sql.contains(QStringLiteral("10000000090")));
            // Neither the patient id nor a barcode appears in the SQL text; both travel as the two
            // bound values.
            QCOMPARE(e.values.size(), 2);
        }
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("1"));
        // Counts move from null to 1 and from 2 to 3.
        QCOMPARE(count(QStringLiteral("100000000902")), QStringLiteral("3"));
        QVERIFY(!m_db->DBHis.inTransaction());
        // qry2 was opened again: the second specimen has reached the print limit of 3.
        QVERIFY(m_qry2->isOpen());
        QCOMPARE(m_qry2->recordCount(), 1);
        QCOMPARE(m_qry2->asText(QStringLiteral("TXM000")), QStringLiteral("100000000901"));
    }

    void specimenWithoutReceiptRowIsNotCounted() {
        // 100000000902 has no return record, so the receipt view has no row for it.
        QCOMPARE(m_qry2->recordCount(), 2);
        QVERIFY(printReceipts());
        QCOMPARE(pdfFiles(printed()).size(), 1);
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("1"));
        // Only 100000000901 has a return record here, so one receipt is printed and 100000000902
        // keeps its count of 2.
        QCOMPARE(count(QStringLiteral("100000000902")), QStringLiteral("2"));
        QCOMPARE(sent(printing_statements::kReceiptPrintCount).size(), 1);
    }

    void nothingOnPaperIsFalse_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("reopened");
        // With the layout file missing, qry2 is not reopened; every other breakage still reopens
        // it.
        QTest::newRow("layout file missing") << "missing" << false;
        QTest::newRow("layout file no layout") << "garbage" << true;
        QTest::newRow("layout with nothing printable") << "blank" << true;
        QTest::newRow("PDF folder refuses") << "folder" << true;
        QTest::newRow("no printer") << "no printer" << true;
        QTest::newRow("only a specimen without receipt row") << "view" << true;
    }

    void nothingOnPaperIsFalse() {
        QFETCH(QString, breakage);
        QFETCH(bool, reopened);
        if (breakage == QLatin1String("missing"))
            QVERIFY(QFile::remove(layoutFile()));
        if (breakage == QLatin1String("garbage"))
            QVERIFY(writeBytes(layoutFile(), "<TfrxReport><TfrxReportPage>"));
        // Each object has an unusable size or position, so the layout yields only a blank page.
        if (breakage == QLatin1String("blank")) {
            // Every object of the receipt left out for an unusable size: a blank page.
            QVERIFY(writeBytes(
                layoutFile(),
                "<TfrxReport><TfrxReportPage><TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"200\">"
                "<TfrxMemoView Width=\"NaN\" Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]\"/>"
                "<TfrxMemoView Left=\"1e308\" Text=\"标本退还回执单\"/>"
                "<TfrxLineView Width=\"-1e308\"/></TfrxMasterData></TfrxReportPage></TfrxReport>"));
        }
        // A plain file at the folder's path cannot hold PDFs; the file-count check is skipped for
        // this case because printed() is not a folder.
        if (breakage == QLatin1String("folder"))
            QVERIFY(writeBytes(printed(), "a file where the PDF folder should be"));
        if (breakage == QLatin1String("no printer")) {
            if (!QPrinterInfo::defaultPrinter().isNull())
                QSKIP("this computer has a default printer; the test would print on it");
            // With no PDF folder the receipts would go to the default printer, which is why the
            // case is skipped when one exists.
            m_station->site.PRINT.PDFDIR.clear();
        }
        if (breakage == QLatin1String("view"))
            m_fx->write("delete from JY_BBTHJL");

        // Printing nothing at all counts as failure.
        QVERIFY(!printReceipts());

        if (breakage != QLatin1String("folder"))
            QCOMPARE(pdfFiles(printed()).size(), 0);
        QCOMPARE(sent(printing_statements::kReceiptPrintCount).size(), 0);
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("null"));
        // Neither count moved; 100000000901 is still null because nothing was claimed.
        QCOMPARE(count(QStringLiteral("100000000902")), QStringLiteral("2"));
        // qry2 is opened again after the last row, unless the layout file was missing.
        QCOMPARE(sent(kiosk_statements::returnedSpecimens(QStringLiteral("7")).constFirst()).size(),
                 reopened ? 1 : 0);
    }

    void pageRefusedPartWayCountsNothing() {
        // A layout of two receipt-paper pages per specimen, on a printer that refuses the second.
        QByteArray layout = readBytes(layoutFile());
        // The first TfrxMasterData band, from its opening tag to the end of its closing tag, is
        // copied right after itself, so every specimen lays out on two pages. Both tags must be
        // present in the layout file.
        const qsizetype from = layout.indexOf("<TfrxMasterData");
        const qsizetype to =
            layout.indexOf("</TfrxMasterData>") + qsizetype(strlen("</TfrxMasterData>"));
        layout.insert(to, layout.mid(from, to - from));
        QVERIFY(writeBytes(layoutFile(), layout));
        struct PaperOutPrinter : PrintDestination {
            QString folder;
            // Each job gets a PaperOutTarget writing into the printed folder; it refuses the
            // second page, so no receipt completes.
            std::unique_ptr<PageTarget> newJob(const QString& jobName) override {
                QDir().mkpath(folder);
                return std::make_unique<PaperOutTarget>(folder + "/" + jobName + ".pdf");
            }
        } printer;
        printer.folder = printed();

        int failed = 0;
        // failed reports how many specimens could not be printed.
        QVERIFY(!PrintReturnReceipts(*m_station, *m_qry2, *m_qry3, printer, &failed));

        QCOMPARE(failed, 1); // 100000000902 has no receipt row and is not claimed
        QCOMPARE(pdfFiles(printed()).size(), 0);
        // Claimed, then given back: the count is where it was before the claim.
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("0"));
        // 100000000901 ends at 0, not null: the claim raised it from null to 1, and giving the
        // claim back subtracted one.
        QCOMPARE(count(QStringLiteral("100000000902")), QStringLiteral("2"));
        QVERIFY(!m_db->DBHis.inTransaction());
    }

    void noReturnedSpecimensIsFalse() {
        m_qry2->close();
        // Patient 9001 has no returned specimens, so qry2 is empty.
        m_qry2->bindValue(QStringLiteral("brid00"), QStringLiteral("9001"));
        m_qry2->open();
        QVERIFY(m_qry2->isEmpty());
        // Cleared after the reopen, so an empty log proves PrintReturnReceipts sent nothing, not
        // even a reopen of qry2.
        StatementLog::instance().clear();
        QVERIFY(!printReceipts());
        QVERIFY(StatementLog::instance().entries().isEmpty());
    }

    void failurePartWayLeavesNoUncommittedCount() {
        addReturnRecord(QStringLiteral("100000000902"));
        // The database refuses the second specimen's count.
        QString error;
        // The trigger aborts only 100000000902's update; 100000000901 is handled and committed
        // first.
        QVERIFY2(m_fx->runScript("CREATE TRIGGER refuse_count BEFORE UPDATE ON JY_YW0000 "
                                 "WHEN NEW.TXM000 = '100000000902' "
                                 "BEGIN SELECT RAISE(ABORT, 'count refused'); END;",
                                 &error),
                 qPrintable(error));

        QVERIFY(!printReceipts());

        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("1")); // committed before
        QCOMPARE(count(QStringLiteral("100000000902")), QStringLiteral("2"));
        QVERIFY(!m_db->DBHis.inTransaction());
        // The failed specimen's transaction is rolled back exactly once.
        QCOMPARE(sent(QStringLiteral("rollback")).size(), 1);
        // Nothing holds the database: another connection writes at once.
        m_fx->write("update JY_YW0000 set DYCS00 = 0 where TXM000 = '100000000901'");
        // The write from the fixture's connection succeeds at once, so no lock was left open.
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("0"));
    }

    void hostileBarcodeReachesTheDatabaseOnlyBound() {
        const QString barcode = QStringLiteral("1' or '1'='1");
        // The quote-laden barcode replaces the stored barcode of row YWID00 = 5, so it passes
        // through qry2 like any other specimen.
        m_fx->write("update JY_YW0000 set TXM000 = :P1 where YWID00 = 5", {barcode});
        addReturnRecord(barcode);
        // qry2 is reopened so it lists the new barcode.
        m_qry2->close();
        m_qry2->open();
        QCOMPARE(m_qry2->recordCount(), 2);
        QVERIFY(printReceipts());
        QCOMPARE(pdfFiles(printed()).size(), 2);
        QCOMPARE(count(barcode), QStringLiteral("3"));
        QCOMPARE(count(QStringLiteral("100000000901")), QStringLiteral("1"));
        // Every connection's statements are checked, not only the station's.
        for (const StatementLog::Entry& e : StatementLog::instance().entries())
            QVERIFY2(!e.sql.contains(barcode), qPrintable(e.sql));
    }
};

QTEST_MAIN(TestReturnReceipts)
#include "tst_return_receipts.moc"
