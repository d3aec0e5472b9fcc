/*
 * Runs the preview tool as a separate process for each case and judges it only from outside: its
 * exit code, what it writes to its error output, and the files it leaves. Layouts come from the
 * shipped demo receipt or are written into one temporary folder shared by every test, and
 * sample-value files and outputs go there too. The offscreen platform is set for each run unless a
 * test passes its own environment. PDF output is checked through its extracted text and PNG output
 * through its pixel size. Printer output is checked through a test spooler queue, and a site run
 * through digests of every file in the site folder, taken before and after.
 */
#include "printing_fixture.h"
#include "support/demo_folder.h"
#include "support/test_spooler.h"

#include <QCryptographicHash>
#include <QtTest>

// The administrators' preview tool: on a layout file with its made-up row (no database), what
// it writes and what it tells about a layout; on a site folder, that it leaves the hospital
// database and the folder as they were.
namespace {

QString shippedLayoutPath() {
    return QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3");
}

// The caller's environment with the Qt platform forced to offscreen, so runs need no display
// unless a test removes it.
QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Every file below `folder` with the digest of its bytes.
QMap<QString, QByteArray> folderContents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    // Lists files only, hidden ones included, through every subfolder; empty folders are not
    // listed. Keys are paths relative to folder, so any file added, removed or changed makes two
    // results differ.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(QDir(folder).relativeFilePath(path),
                        QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256));
    }
    return contents;
}

} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object. Every test writes its layouts, sample files and
    // outputs here, and names such as sample.pdf are reused from row to row.
    QTemporaryDir m_dir;

    // Runs the tool; its exit code (-1 when it did not end normally) and its error output.
    int run(const QStringList& arguments, QString* errors,
            const QProcessEnvironment& environment = offscreen()) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(PRINT_PREVIEW_PATH), arguments);
        // After 60 seconds the run counts as failed with -1, and errors is left as it was.
        if (!tool.waitForFinished(60000))
            return -1;
        *errors = QString::fromUtf8(tool.readAllStandardError());
        // A crash also gives -1, so only a tool that exited on its own can match an expected 0 or
        // 1.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    QString writeLayout(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        // Gives an empty path when the bytes could not be written; also used for sample-value
        // files.
        return writeBytes(path, bytes) ? path : QString();
    }

private slots:
    void sampleReceiptFromTheShippedLayout_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("PDF") << "receipt.pdf";
        QTest::newRow("PNG") << "receipt.png";
    }

    void sampleReceiptFromTheShippedLayout() {
        QFETCH(QString, output);
        // The out folder does not exist in the fresh temporary folder, so the tool has to create
        // it before writing.
        const QString path = m_dir.filePath(QStringLiteral("out/") + output);
        QString errors;
        QCOMPARE(
            run({QStringLiteral("--sample"), QStringLiteral("receipt"), shippedLayoutPath(), path},
                &errors),
            0);
        // For the shipped layout the tool reports one data block on one page, with neither
        // warnings nor unprinted parts.
        QVERIFY2(errors.contains(QStringLiteral("已打印1个数据块，共1页")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("警告")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("未打印的部分")), qPrintable(errors));
        if (output.endsWith(QStringLiteral(".pdf"))) {
            const QString text = pdfText(path, true);
            QVERIFY(text.contains(QStringLiteral("标本退还回执单")));
            QVERIFY(text.contains(QStringLiteral("标本溶血，请重新采集")));
        } else {
            // Pixel size is the millimetres times 150 / 25.4 with the fraction dropped: 210 gives
            // 1240.2, so 1240, and 90 gives 531.5, so 531.
            const QImage image(path);
            // 210 x 90 mm at 150 dpi.
            QCOMPARE(image.size(), QSize(1240, 531));
        }
    }

    // --printer: the sample receipt goes to a spooler queue as one job and the tool waits for
    // the printer; a printer that cannot print it is named with the reason.
    void testPageOnAPrinterQueue() {
        // The test runs its own scheduler with a queue named receipts; both steps give the
        // spooler's last error when they fail.
        TestSpooler spooler;
        QVERIFY2(spooler.start(), qPrintable(spooler.lastError()));
        QVERIFY2(spooler.addTestQueue(QStringLiteral("receipts")), qPrintable(spooler.lastError()));
        const QStringList arguments{QStringLiteral("--sample"), QStringLiteral("--printer"),
                                    QStringLiteral("receipts"), QStringLiteral("receipt"),
                                    shippedLayoutPath()};
        QString errors;
        QCOMPARE(run(arguments, &errors), 0);
        QVERIFY2(errors.contains(QStringLiteral("打印机已打印完")), qPrintable(errors));
        const QStringList jobs = spooler.finishedJobs(QStringLiteral("receipts"));
        // One finished job, whose file in the queue folder holds the receipt title as PDF text.
        QCOMPARE(jobs.size(), 1);
        const QString printed =
            spooler.queueFolder(QStringLiteral("receipts")) + '/' + jobs.first();
        QVERIFY(pdfText(printed, true).contains(QStringLiteral("标本退还回执单")));

        // The queue's next job is scripted to stop the printer. The tool then exits 1 and names
        // both the queue and the reason, and the finished count stays at 1.
        spooler.script(QStringLiteral("receipts"), {QStringLiteral("stop")});
        QCOMPARE(run(arguments, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("打印机receipts没有打印")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("打印机已停止")), qPrintable(errors));
        QCOMPARE(spooler.finishedJobs(QStringLiteral("receipts")).size(), 1);
        spooler.stop();
        QCOMPARE(spooler.processId(), 0);
    }

    void runsWithoutADisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these three variables, the tool must still pick on its own a platform that needs
        // no display.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        const QString path = m_dir.filePath(QStringLiteral("headless.png"));
        QString errors;
        QCOMPARE(
            run({QStringLiteral("--sample"), QStringLiteral("receipt"), shippedLayoutPath(), path},
                &errors, environment),
            0);
        QVERIFY2(QImage(path).width() == 1240, qPrintable(errors));
    }

    void layoutProblemsAreTold() {
        // One memo shows CWMC00 and one has a width of NaN. A plain text memo still prints, so the
        // run ends with 0 and only warns about the other two, by field name and by object name.
        const QString layout = writeLayout(
            QStringLiteral("odd.fr3"), "<TfrxReport><TfrxReportPage>"
                                       "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"50\">"
                                       "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"回执\"/>"
                                       "<TfrxMemoView Width=\"100\" Height=\"20\" "
                                       "Text=\"[frxDB_yw_S.&#34;CWMC00&#34;]\"/>"
                                       "<TfrxMemoView Name=\"Wide\" Width=\"NaN\"/>"
                                       "</TfrxMasterData></TfrxReportPage></TfrxReport>");
        QString errors;
        QCOMPARE(run({QStringLiteral("--sample"), QStringLiteral("receipt"), layout,
                      m_dir.filePath(QStringLiteral("odd.pdf"))},
                     &errors),
                 0);
        QVERIFY2(errors.contains(QStringLiteral("CWMC00")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("Wide的Width无效")), qPrintable(errors));
    }

    void refusedLayoutsFailWithTheReason_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("reason");
        // Cut off inside the page element, so the file is not whole XML.
        QTest::newRow("broken XML") << QByteArray("<TfrxReport><TfrxReportPage") << "不是完整的XML";
        // Each of the three objects has a size or position that cannot be placed (NaN wide, 1e308
        // to the left, -1e308 wide). The count in the reason is therefore 3, and nothing is left
        // to print.
        QTest::newRow("every object left out")
            << QByteArray("<TfrxReport><TfrxReportPage>"
                          "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"50\">"
                          "<TfrxMemoView Name=\"Wide\" Width=\"NaN\" Text=\"x\"/>"
                          "<TfrxMemoView Left=\"1e308\" Text=\"y\"/>"
                          "<TfrxLineView Width=\"-1e308\"/>"
                          "</TfrxMasterData></TfrxReportPage></TfrxReport>")
            << "没有可打印的内容：3个对象无法放置";
        // Its only object shows CWMC00, and the reason expected is a blank page.
        QTest::newRow("blank for the row")
            << QByteArray("<TfrxReport><TfrxReportPage>"
                          "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"50\">"
                          "<TfrxMemoView Width=\"100\" Height=\"20\" "
                          "Text=\"[frxDB_yw_S.&#34;CWMC00&#34;]\"/>"
                          "</TfrxMasterData></TfrxReportPage></TfrxReport>")
            << "空白页";
    }

    void refusedLayoutsFailWithTheReason() {
        QFETCH(QByteArray, layout);
        QFETCH(QString, reason);
        const QString path = writeLayout(QStringLiteral("refused.fr3"), layout);
        const QString output = m_dir.filePath(QStringLiteral("refused.pdf"));
        QString errors;
        QCOMPARE(
            run({QStringLiteral("--sample"), QStringLiteral("receipt"), path, output}, &errors), 1);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
        // No page-count message and no output file: a refused layout leaves nothing behind.
        QVERIFY(!errors.contains(QStringLiteral("已打印")));
        QVERIFY(!QFile::exists(output));
    }

    void listsWhatTheLayoutLeavesOut() {
        QByteArray layout = readBytes(shippedLayoutPath());
        // Adds a page header band before the data band, and a picture and a shape inside the data
        // band.
        layout.replace("<TfrxMasterData",
                       "<TfrxPageHeader Name=\"PageHeader1\" Height=\"30\"/><TfrxMasterData");
        layout.replace("</TfrxMasterData>", "<TfrxPictureView Name=\"Logo\" Width=\"40\"/>"
                                            "<TfrxShapeView Name=\"Box\" Width=\"40\"/>"
                                            "</TfrxMasterData>");
        // Also adds a script with content and a date display format on Memo20. Each replace
        // changes nothing unless the shipped file holds the text it looks for.
        layout.replace("ScriptText.Text=\"\"", "ScriptText.Text=\"begin end.\"");
        layout.replace("Name=\"Memo20\"", "Name=\"Memo20\" DisplayFormat.FormatStr=\"yyyy-mm-dd\" "
                                          "DisplayFormat.Kind=\"fkDateTime\"");
        const QString path = writeLayout(QStringLiteral("extras.fr3"), layout);
        QString errors;
        QCOMPARE(run({QStringLiteral("--sample"), QStringLiteral("receipt"), path,
                      m_dir.filePath(QStringLiteral("extras.pdf"))},
                     &errors),
                 0);
        for (const char* expected :
             {"布局中未打印的部分：", "页眉带（TfrxPageHeader）：PageHeader1",
              "图片（TfrxPictureView）：Logo", "图形（TfrxShapeView）：Box",
              "脚本（ScriptText.Text）", "显示格式：Memo20"}) {
            // The tool still exits 0 and lists each of these under the heading for parts of the
            // layout it did not print.
            QVERIFY2(errors.contains(QString::fromUtf8(expected)), qPrintable(errors));
        }
    }

    void sampleValuesFromAFile_data() {
        QTest::addColumn<QByteArray>("sample");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("notReported");
        // In the shipped layout the name is Memo12 (21 mm wide) and the reason Memo18 (one line).
        QTest::newRow("long name")
            << QByteArray("# a patient with a long name\nBRXM00=欧阳娜娜娜娜娜娜娜娜娜娜\n")
            << QStringList{QStringLiteral("欧阳娜娜娜娜娜娜娜娜娜娜")} << "Memo12的文字宽出框"
            << "Memo18";
        // Checks the sample-file reader: a leading UTF-8 BOM, CRLF line ends, spaces around the
        // equals sign and a lower-case name are all accepted. The two characters backslash and n
        // in a value become a line break, so the reason prints as two pieces.
        QTest::newRow("reason over two lines, names in any case")
            << QByteArray("\xEF\xBB\xBFthyy00=标本溶血\\n请重新采集\r\nTHRXM0 = 王检验\r\n")
            << QStringList{QStringLiteral("标本溶血"), QStringLiteral("请重新采集"),
                           QStringLiteral("王检验")}
            << "Memo18的文字高出框"
            << "Memo12";
        // A name that fits draws no overflow report: reported is empty, so only the check against
        // Memo12 runs.
        QTest::newRow("short name fits")
            << QByteArray("BRXM00=李四\n") << QStringList{QStringLiteral("李四")} << QString()
            << "Memo12";
    }

    void sampleValuesFromAFile() {
        QFETCH(QByteArray, sample);
        QFETCH(QStringList, printed);
        QFETCH(QString, reported);
        QFETCH(QString, notReported);
        const QString sampleFile = writeLayout(QStringLiteral("sample.txt"), sample);
        const QString output = m_dir.filePath(QStringLiteral("sample.pdf"));
        QString errors;
        // The sample file path comes right after --sample, before the kind.
        QCOMPARE(run({QStringLiteral("--sample"), sampleFile, QStringLiteral("receipt"),
                      shippedLayoutPath(), output},
                     &errors),
                 0);
        const QString text = pdfText(output, true);
        for (const QString& value : printed)
            QVERIFY2(text.contains(value), qPrintable(value + QStringLiteral(" in ") + text));
        if (!reported.isEmpty()) {
            // An overflow report carries its heading, the memo with its direction, and a size in
            // millimetres.
            QVERIFY2(errors.contains(QStringLiteral("文字超出框：")) && errors.contains(reported) &&
                         errors.contains(QStringLiteral("毫米")),
                     qPrintable(errors));
        }
        // The memo in notReported must have no overflow line, which would begin with its name
        // followed by 的文字.
        QVERIFY2(!errors.contains(notReported + QStringLiteral("的文字")), qPrintable(errors));
    }

    void unusableSampleFileIsRefused_data() {
        QTest::addColumn<QByteArray>("sample");
        QTest::addColumn<QString>("reason");
        QTest::newRow("line without equals") << QByteArray("BRXM00=张三\n张三\n") << "第2行";
        // Bytes that are not valid UTF-8 are refused rather than guessed at.
        QTest::newRow("GBK") << QByteArray("BRXM00=\xd5\xc5\xc8\xfd\n") << "不是UTF-8编码";
    }

    void unusableSampleFileIsRefused() {
        QFETCH(QByteArray, sample);
        QFETCH(QString, reason);
        const QString sampleFile = writeLayout(QStringLiteral("bad-sample.txt"), sample);
        QString errors;
        QCOMPARE(run({QStringLiteral("--sample"), sampleFile, QStringLiteral("receipt"),
                      shippedLayoutPath(), m_dir.filePath(QStringLiteral("bad.pdf"))},
                     &errors),
                 1);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.pdf"))));
    }

    void siteRunRecordsNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("receipt") << "receipt";
        QTest::newRow("report") << "report";
    }

    void siteRunRecordsNothing() {
        QFETCH(QString, kind);
        DemoFolder site;
        const QString folder = site.station.programFolder;
        // Login.INI is written in GBK and points the tool at sqlite:demo.db.
        QVERIFY(
            writeGbk(folder + "/Login.INI", QStringLiteral("[MAIN]\r\nSERVERNAME=sqlite:demo.db\r\n"
                                                           "USERNAME=kx_Hospital\r\n")));
        QVERIFY(QFile::copy(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI"),
                            folder + "/Keys.INI"));
        QVERIFY(QFile::copy(shippedLayoutPath(), folder + "/JY_BBTHHZD.fr3"));
        QStringList arguments{QStringLiteral("--site"), folder, kind};
        // A receipt is asked for by its bar code. A report is asked for by the PYRQ00 and YBH000
        // of a row with JGZT00 of 6 or 8, split at the space into two arguments.
        if (kind == QLatin1String("receipt")) {
            arguments << QStringLiteral("100000000105");
        } else {
            const QStringList report = site.column(
                "select PYRQ00 || ' ' || YBH000 from JY_YW0000 where JGZT00 in ('6', '8') "
                "and PYRQ00 is not null and YBH000 is not null limit 1");
            QCOMPARE(report.size(), 1);
            arguments << report.first().split(QLatin1Char(' '));
        }
        // The PDF goes to the temporary folder, outside the site folder, so writing it does not
        // change the digests compared below.
        const QString output = m_dir.filePath(QStringLiteral("site/") + kind + ".pdf");
        arguments << output;
        // Session notes and file digests are taken last, once every file the run needs is in
        // place.
        const QStringList sessionRows = site.sessionNotes();
        const QMap<QString, QByteArray> before = folderContents(folder);

        QString errors;
        QCOMPARE(run(arguments, &errors), 0);

        QVERIFY2(pdfPages(output) >= 1, qPrintable(errors));
        // No session row, no error row, no count: the database file and the folder are
        // byte for byte as they were.
        QCOMPARE(site.sessionNotes(), sessionRows);
        QCOMPARE(folderContents(folder), before);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
