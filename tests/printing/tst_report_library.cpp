#include "database/statement_log.h"
#include "printing/print_journal.h"
#include "printing/query_result_library.h"
#include "printing/whole_file.h"
#include "printing_fixture.h"
#include "support/test_spooler.h"

#include <QPrinterInfo>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif
#include <QtTest>

// The report-printing library as the station calls it: the stand-in QueryResult.so copied into
// a program folder with its Login.INI, called through QueryResultLibrary on the station's open
// connection to a small hospital database. What reached the PDF is read back with pdftotext;
// what was recorded is read on a connection of its own, so only committed work counts.
class TestReportLibrary : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HospitalDatabase> m_fx;
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<TfrmDB> m_db;
    QueryResultLibrary m_library;
    std::unique_ptr<TestSpooler> m_spooler; // started by the first test that prints through it

    QString printed() const { return m_fx->dir.filePath(QStringLiteral("printed")); }

    int print(const QString& runDate, const QString& specimen,
              const QString& status = QStringLiteral("6")) {
        return m_library.PrintResult(0, m_db->DBHis, runDate, specimen, specimen,
                                     QStringLiteral("0"), QStringLiteral("M"), status, 1);
    }

    // Print count and status of every request row of the ordinary specimen, in row order.
    QString ordinaryRows() const {
        return m_fx->read("select group_concat(coalesce(DYCS00, 'null') || '/' || JGZT00, ' ') "
                          "from (select DYCS00, JGZT00 from JY_YW0000 where YBH000 = :P1 "
                          "order by YWID00)",
                          {kOrdinarySpecimen});
    }

private slots:
    void init() {
        m_fx = std::make_unique<HospitalDatabase>();
        QCOMPARE(m_fx->create(), QString());
        fillHospital(*m_fx);
        // A print limit high enough for the tests that print one report again and again.
        m_fx->write("insert into XT_XTCS00 (NAME00, VALUE0) values ('JY_BGDZDDYCS', '9')");
        QVERIFY(QFile::copy(QStringLiteral(QUERYRESULT_PATH),
                            m_fx->dir.filePath(QueryResultLibrary::fileName())));
        QVERIFY(writeGbk(m_fx->dir.filePath(QStringLiteral("Login.INI")),
                         QStringLiteral("[MAIN]\r\nSERVERNAME=sqlite:hospital.db\r\n"
                                        "[PRINT]\r\nPDFDIR=printed\r\n")));
        m_station = std::make_unique<TestStation>();
        m_station->programFolder = m_fx->dir.path();
        m_db = m_fx->dataModule(*m_station);
        m_library.load(m_fx->dir.path());
        StatementLog::instance().clear();
        StatementLog::instance().setRecording(true);
    }

    void cleanup() {
        StatementLog::instance().setRecording(false);
        m_db.reset();
        m_station.reset();
        m_fx.reset();
    }

    void ordinaryReportIsPrintedAndRecorded() {
        QCOMPARE(print(kRunDate, kOrdinarySpecimen), 0);

        const QStringList files = pdfFiles(printed());
        QCOMPARE(files.size(), 1);
        QVERIFY(QFileInfo(files.first()).fileName().contains(kOrdinarySpecimen));
        const QString text = pdfText(files.first(), true);
        for (const char* expected : {"测试市第一人民医院", "检验报告单", "王小明", "男", "46岁",
                                     "消化内科", "12", "MZ0001", "血清", "0107", "2026.12.10",
                                     "陈医生", "李检验", "张审核", "10:30:00", "第1页 共1页"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Every result on one line, its columns in order.
        for (const FixtureResult& r : fixtureResults()) {
            QStringList parts{QRegularExpression::escape(QString::fromUtf8(r.item)),
                              QRegularExpression::escape(QString::fromUtf8(r.result))};
            if (*r.mark)
                parts.append(QRegularExpression::escape(QString::fromUtf8(r.mark)));
            parts.append(QRegularExpression::escape(QString::fromUtf8(r.unit)));
            parts.append(QRegularExpression::escape(QString::fromUtf8(r.range)));
            const QRegularExpression line(QStringLiteral("(?m)^\\s*") +
                                          parts.join(QStringLiteral("\\s+")) +
                                          QStringLiteral("\\s*$"));
            QVERIFY2(line.match(text).hasMatch(), r.item);
        }

        // Both request rows counted once more and marked printed, and committed.
        QCOMPARE(ordinaryRows(), QStringLiteral("2/8 1/8"));
        QVERIFY(!m_db->DBHis.inTransaction());
        // The culture specimen of the same patient is untouched.
        QCOMPARE(m_fx->read("select coalesce(DYCS00, 'null') || '/' || JGZT00 from JY_YW0000 "
                            "where YWID00 = 3"),
                 QStringLiteral("null/6"));
        // The recording statements came last on the station's connection.
        QStringList statements;
        for (const StatementLog::Entry& e : StatementLog::instance().entries()) {
            if (e.alias == m_db->DBHis.alias())
                statements.append(e.sql);
        }
        QVERIFY(statements.size() >= 2);
        QVERIFY(
            statements.at(statements.size() - 2).startsWith(QStringLiteral("update JY_YW0000")));
        QCOMPARE(statements.last(), QStringLiteral("commit"));
    }

    void printingAgainCountsAgainAndKeepsPrintedStatus() {
        QCOMPARE(print(kRunDate, kOrdinarySpecimen), 0);
        QCOMPARE(print(kRunDate, kOrdinarySpecimen, QStringLiteral("8")), 0);
        QCOMPARE(ordinaryRows(), QStringLiteral("3/8 2/8"));
        QCOMPARE(pdfFiles(printed()).size(), 2);
    }

    void microbiologyReportShowsOrganismsAndSensitivities() {
        QCOMPARE(print(kRunDate, kCultureSpecimen), 0);
        const QStringList files = pdfFiles(printed());
        QCOMPARE(files.size(), 1);
        const QString text = pdfText(files.first(), true);
        for (const char* expected :
             {"王小明", "0208", "中段尿", "泌尿外科", "周医生", "大肠埃希菌", "Escherichia coli",
              "10^5 CFU/mL", "肺炎克雷伯菌", "10^4 CFU/mL", "中段尿标本合格", "建议选用亚胺培南",
              "第1页 共1页"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Each antibiotic on one line with its interpretation, mark and MIC.
        for (const char* row : {"氨苄西林\\s+耐药\\s+R\\s+>=32",
                                "亚胺培南\\s+敏感\\s+S\\s+<=0\\.25", "亚胺培南\\s+中介\\s+I\\s+2"})
            QVERIFY2(QRegularExpression(QString::fromUtf8(row)).match(text).hasMatch(), row);
        // Klebsiella's one antibiotic comes after its own heading, not under E. coli.
        QVERIFY(text.indexOf(QStringLiteral("肺炎克雷伯菌")) <
                text.indexOf(QRegularExpression(QStringLiteral("亚胺培南\\s+中介"))));
        // No ordinary results table on a culture report.
        QVERIFY(!text.contains(QStringLiteral("参考范围")));
        QCOMPARE(m_fx->read("select DYCS00 || '/' || JGZT00 from JY_YW0000 where YWID00 = 3"),
                 QStringLiteral("1/8"));
    }

    void longReportRunsOverPagesWithPatientOnEach() {
        for (int i = 0; i < 90; ++i) {
            const int id = 100 + i;
            m_fx->write("insert into JY_BGXMZD (BGXMID, ZLXMID, BGXMMC, JGDW00, CKFW00, DYSX00) "
                        "values (:P1, 501, :P2, 'mmol/L', '1-2', :P1)",
                        {id, QStringLiteral("附加项目%1").arg(i)});
            m_fx->write("insert into JY_JYJG00 (PYRQ00, YBH000, BGXMID, JYJG00) values "
                        "(:P1, :P2, :P3, '1.5')",
                        {kRunDate, kOrdinarySpecimen, id});
        }
        QCOMPARE(print(kRunDate, kOrdinarySpecimen), 0);
        const QString file = pdfFiles(printed()).value(0);
        const int pages = pdfPages(file);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const QList<PdfWord> words = pdfWords(file);
        for (int page = 1; page <= pages; ++page) {
            QStringList onPage;
            for (const PdfWord& w : words) {
                if (w.page == page)
                    onPage.append(w.text);
            }
            const QString text = onPage.join(QLatin1Char(' '));
            QVERIFY2(text.contains(QStringLiteral("王小明")), qPrintable(QString::number(page)));
            QVERIFY(text.contains(QStringLiteral("0107")));
            QVERIFY2(text.contains(QStringLiteral("第%1页").arg(page)) &&
                         text.contains(QStringLiteral("共%1页").arg(pages)),
                     qPrintable(text.right(200)));
            // The table's column heads stand on every page it runs over.
            QVERIFY(text.contains(QStringLiteral("参考范围")));
        }
        // Every result line made it onto paper, each once.
        const QString all = pdfText(file, true);
        for (int i = 0; i < 90; ++i)
            QCOMPARE(all.count(QStringLiteral("附加项目%1 ").arg(i)), 1);
    }

    void claimIsRefusedAtTheLimit_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("files");
        // The first row is at the limit of 1, the second has never been printed.
        QTest::newRow("kiosk: only the row below the limit") << 1 << 0 << "1/8 1/8" << 1;
        // (The first row's status becomes "8" with the report printed, as every row's does.)
        QTest::newRow("desk: not limited") << 0 << 0 << "2/8 1/8" << 1;
    }

    // A kiosk's print is claimed on the rows still below the hospital's limit, and only when
    // there is such a row; the desk's is not limited.
    void claimIsRefusedAtTheLimit() {
        QFETCH(int, flag);
        QFETCH(int, code);
        QFETCH(QString, rows);
        QFETCH(int, files);
        m_fx->write("update XT_XTCS00 set VALUE0='1' where NAME00='JY_BGDZDDYCS'");
        QCOMPARE(m_library.PrintResult(0, m_db->DBHis, kRunDate, kOrdinarySpecimen,
                                       kOrdinarySpecimen, QStringLiteral("0"), QStringLiteral("M"),
                                       QStringLiteral("6"), flag),
                 code);
        QCOMPARE(ordinaryRows(), rows);
        QCOMPARE(pdfFiles(printed()).size(), files);
        // Every row at the limit now: a kiosk's next print is refused, prints nothing, counts
        // nothing, and leaves nothing open.
        m_fx->write("update JY_YW0000 set DYCS00=1 where YBH000=:P1", {kOrdinarySpecimen});
        QCOMPARE(print(kRunDate, kOrdinarySpecimen, QStringLiteral("8")), 6);
        QCOMPARE(ordinaryRows(), QStringLiteral("1/8 1/8"));
        QCOMPARE(pdfFiles(printed()).size(), files);
        QVERIFY(!m_db->DBHis.inTransaction());
        // The journal shows the one claim, printed.
        const QList<PrintJournal::Entry> journal =
            PrintJournal(m_fx->dir.filePath(PrintJournal::fileName())).read();
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0].step, PrintJournal::Step::claimed);
        QCOMPARE(journal[0].kind,
                 flag ? PrintJournal::Kind::report : PrintJournal::Kind::staffReport);
        QCOMPARE(journal[0].second, kOrdinarySpecimen);
        QCOMPARE(journal[1].step, PrintJournal::Step::printed);
        QCOMPARE(journal[1].job, journal[0].job);
    }

    // A disk that fills up under the PDF folder: the report is not printed (no file, not even
    // a cut-off one), and its claim is given back. A small file system of its own is mounted
    // on the folder in a mount namespace private to this test process.
    void fullDiskGivesTheClaimBack() {
#if defined(Q_OS_LINUX)
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("a private mount namespace needs root");
        QVERIFY(QDir().mkpath(printed()));
        const QByteArray folder = QFile::encodeName(printed());
        QVERIFY(::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=24k") == 0);
        const auto unmount = qScopeGuard([&] { ::umount2(folder.constData(), MNT_DETACH); });

        // The whole-file writer on its own: a file that does not fit leaves nothing behind.
        QString error;
        const QString big = QDir(printed()).filePath(QStringLiteral("big.pdf"));
        QVERIFY(!WriteWholeFile(big, QByteArray(200 * 1024, 'x'), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir(printed()).entryList(QDir::Files).isEmpty());
        const QString small = QDir(printed()).filePath(QStringLiteral("small.pdf"));
        QVERIFY(WriteWholeFile(small, QByteArray(1000, 'y'), &error));
        QCOMPARE(readBytes(small), QByteArray(1000, 'y'));
        QVERIFY(QFile::remove(small));

        QCOMPARE(print(kRunDate, kOrdinarySpecimen), 4);
        // The claim raised both rows (1 -> 2, none -> 1) and gave them back; no status moved.
        QCOMPARE(ordinaryRows(), QStringLiteral("1/6 0/6"));
        QVERIFY(QDir(printed()).entryList(QDir::Files).isEmpty());
        QVERIFY(!m_db->DBHis.inTransaction());
        const QList<PrintJournal::Entry> journal =
            PrintJournal(m_fx->dir.filePath(PrintJournal::fileName())).read();
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0].step, PrintJournal::Step::claimed);
        QCOMPARE(journal[1].step, PrintJournal::Step::givenBack);
#else
        QSKIP("mount namespaces are Linux's");
#endif
    }

    void refusedJobRecordsNothing_data() {
        QTest::addColumn<QString>("runDate");
        QTest::addColumn<QString>("specimen");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("code");
        QTest::newRow("PDF folder cannot be written")
            << kRunDate << kOrdinarySpecimen << "blocked folder" << 4;
        QTest::newRow("no PDF folder and no printer")
            << kRunDate << kOrdinarySpecimen << "no printer" << 4;
        QTest::newRow("no such specimen") << kRunDate << QStringLiteral("9999") << "" << 2;
        QTest::newRow("no specimen number") << kRunDate << QString() << "" << 1;
        QTest::newRow("quotes in the specimen number")
            << kRunDate << QStringLiteral("0107' or '1'='1") << "" << 2;
        QTest::newRow("quotes in the run date")
            << QStringLiteral("x' or YBH000='0107") << kOrdinarySpecimen << "" << 2;
        QTest::newRow("10 000 characters")
            << kRunDate << QString(10000, QLatin1Char('7')) << "" << 2;
    }

    void refusedJobRecordsNothing() {
        QFETCH(QString, runDate);
        QFETCH(QString, specimen);
        QFETCH(QString, output);
        QFETCH(int, code);
        if (output == QLatin1String("blocked folder")) // a file where the folder should be
            QVERIFY(writeBytes(printed(), "not a folder"));
        if (output == QLatin1String("no printer")) {
            if (!QPrinterInfo::defaultPrinter().isNull())
                QSKIP("this computer has a default printer; the test would print on it");
            QVERIFY(writeGbk(m_fx->dir.filePath(QStringLiteral("Login.INI")),
                             QStringLiteral("[MAIN]\r\nSERVERNAME=sqlite:hospital.db\r\n")));
        }

        QCOMPARE(print(runDate, specimen), code);

        QCOMPARE(ordinaryRows(), QStringLiteral("1/6 null/6"));
        QVERIFY(!m_db->DBHis.inTransaction());
        QVERIFY(!StatementLog::instance()
                     .statements()
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("update"), Qt::CaseInsensitive));
        if (output != QLatin1String("blocked folder"))
            QCOMPARE(pdfFiles(printed()).size(), 0);
        // Outside values reached the database only as bound values.
        for (const StatementLog::Entry& e : StatementLog::instance().entries()) {
            if (!specimen.isEmpty())
                QVERIFY2(!e.sql.contains(specimen), qPrintable(e.sql));
            QVERIFY(!e.sql.contains(runDate));
        }
    }

    void spoolerCountsOnlyWhatThePrinterFinished_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("finished") << "finish" << 0 << "2/8 1/8"
                                  << QStringList{"claimed", "printed"};
        // The claim raised both rows (1 -> 2, none -> 1) and gave them back.
        QTest::newRow("backend fails")
            << "fail" << 4 << "1/6 0/6" << QStringList{"claimed", "given-back"};
        QTest::newRow("hangs past JOBWAITMS")
            << "hang" << 4 << "1/6 0/6" << QStringList{"claimed", "given-back"};
        QTest::newRow("paper out")
            << "media-empty" << 4 << "1/6 0/6" << QStringList{"claimed", "given-back"};
        // Nothing is claimed for a queue that cannot print.
        QTest::newRow("queue stopped before") << "disabled" << 4 << "1/6 null/6" << QStringList{};
        QTest::newRow("no such queue") << "missing" << 4 << "1/6 null/6" << QStringList{};
    }

    // Without a PDF folder the report goes to the print spooler's queue [PRINT] PRINTER and is
    // counted only when the printer finished it; a job that did not finish within JOBWAITMS is
    // cancelled and its claim given back.
    void spoolerCountsOnlyWhatThePrinterFinished() {
        QFETCH(QString, mode);
        QFETCH(int, code);
        QFETCH(QString, rows);
        QFETCH(QStringList, journal);
        if (!m_spooler) {
            m_spooler = std::make_unique<TestSpooler>();
            QVERIFY2(m_spooler->start(), qPrintable(m_spooler->lastError()));
            QVERIFY2(m_spooler->addTestQueue(QStringLiteral("reports")),
                     qPrintable(m_spooler->lastError()));
        }
        const QString queue = QStringLiteral("reports");
        // (A paper-out an earlier row left goes too.)
        QVERIFY2(m_spooler->makeReady(queue), qPrintable(m_spooler->lastError()));
        const int before = int(m_spooler->finishedJobs(queue).size());
        if (mode == QLatin1String("disabled"))
            QVERIFY(m_spooler->disable(queue));
        else if (mode != QLatin1String("missing"))
            m_spooler->script(queue, {mode});
        QVERIFY(writeGbk(
            m_fx->dir.filePath(QStringLiteral("Login.INI")),
            QStringLiteral("[MAIN]\r\nSERVERNAME=sqlite:hospital.db\r\n[PRINT]\r\n"
                           "PRINTER=%1\r\nJOBWAITMS=800\r\n")
                .arg(mode == QLatin1String("missing") ? QStringLiteral("nowhere") : queue)));

        QCOMPARE(print(kRunDate, kOrdinarySpecimen), code);

        QCOMPARE(ordinaryRows(), rows);
        QVERIFY(!m_db->DBHis.inTransaction());
        const QStringList finished = m_spooler->finishedJobs(queue);
        QCOMPARE(int(finished.size()), before + (code == 0 ? 1 : 0));
        if (code == 0) {
            const QString text =
                pdfText(m_spooler->queueFolder(queue) + '/' + finished.last(), true);
            QVERIFY(text.contains(QStringLiteral("王小明")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_spooler->activeJobs(queue).isEmpty(), 5000);
        QStringList steps;
        for (const PrintJournal::Entry& entry :
             PrintJournal(m_fx->dir.filePath(PrintJournal::fileName())).read())
            steps.append(PrintJournal::stepName(entry.step));
        QCOMPARE(steps, journal);
        QVERIFY(pdfFiles(printed()).isEmpty());
    }

    void argumentsReachTheLibraryAsGbkAndNullForEmpty() {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QStringLiteral(QUERYRESULT_RECORDER_PATH),
                            folder.filePath(QueryResultLibrary::fileName())));
        QueryResultLibrary recorder;
        recorder.load(folder.path());

        QCOMPARE(recorder.PrintResult(4660, m_db->DBHis, kRunDate, QStringLiteral("标本7"),
                                      QString(), QStringLiteral("0"), QStringLiteral("M"),
                                      QString(), 0),
                 7);

        const QString calls = QString::fromLatin1(readBytes(folder.filePath("calls.txt")));
        const QString expected =
            QStringLiteral("window=4660\ntext=%1\ntext=%2\ntext=NULL\ntext=%3\ntext=%4\n"
                           "text=NULL\nflag=0\n")
                .arg(QString::fromLatin1(ToGbk(kRunDate).toHex()),
                     QString::fromLatin1(ToGbk(QStringLiteral("标本7")).toHex()),
                     QString::fromLatin1(QByteArray("0").toHex()),
                     QString::fromLatin1(QByteArray("M").toHex()));
        QVERIFY2(calls.startsWith(expected), qPrintable(calls));
        // The lent connection answers with the station's data (UTF-8), and a failing
        // statement comes back as a code with the database's message, not as a crash.
        QVERIFY2(calls.contains(QStringLiteral("rows=1 columns=2 name=%1 column=YYMC00\n")
                                    .arg(QString::fromLatin1(
                                        QStringLiteral("测试市第一人民医院").toUtf8().toHex()))),
                 qPrintable(calls));
        QVERIFY(calls.contains(QStringLiteral("outside=NULL\n")));
        QVERIFY2(calls.contains(QStringLiteral("failed=1 rows=null error=")) &&
                     calls.contains(QStringLiteral("NO_SUCH_TABLE")),
                 qPrintable(calls));
        QVERIFY(!m_db->DBHis.inTransaction());
    }

    void stationWithoutTheLibraryNamesTheFile() {
        QTemporaryDir empty;
        QueryResultLibrary library;
        const QString message = errorOf([&] { library.load(empty.path()); });
        QVERIFY2(message.contains(QStringLiteral("QueryResult.so")), qPrintable(message));
        QVERIFY(!library.isLoaded());

        // A library of that name without PrintResult is refused as well.
        QVERIFY(QFile::copy(QStringLiteral(ICK_DLL_PATH),
                            empty.filePath(QueryResultLibrary::fileName())));
        const QString missing = errorOf([&] { library.load(empty.path()); });
        QVERIFY2(missing.contains(QStringLiteral("PrintResult")), qPrintable(missing));
        QVERIFY(!library.isLoaded());
    }
};

QTEST_MAIN(TestReportLibrary)
#include "tst_report_library.moc"
