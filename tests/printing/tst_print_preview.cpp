#include "printing_fixture.h"

#include <QtTest>

// The administrators' preview tool on a layout file with its made-up row (no database): what it
// writes, and what it tells about a layout it cannot use.
class TestPrintPreview : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    int run(const QStringList& arguments, QString* errors) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(PRINT_PREVIEW_PATH), arguments);
        if (!tool.waitForFinished(60000))
            return -1;
        *errors = QString::fromLocal8Bit(tool.readAllStandardError());
        return tool.exitCode();
    }

private slots:
    void sampleReceiptFromTheShippedLayout_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("PDF") << "receipt.pdf";
        QTest::newRow("PNG") << "receipt.png";
    }

    void sampleReceiptFromTheShippedLayout() {
        QFETCH(QString, output);
        const QString path = m_dir.filePath(QStringLiteral("out/") + output);
        QString errors;
        QCOMPARE(run({QStringLiteral("--sample"), QStringLiteral("receipt"),
                      QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3"), path},
                     &errors),
                 0);
        QVERIFY2(errors.contains(QStringLiteral("1 block(s) on 1 page(s)")), qPrintable(errors));
        QVERIFY(!errors.contains(QStringLiteral("warning")));
        if (output.endsWith(QStringLiteral(".pdf"))) {
            const QString text = pdfText(path, true);
            QVERIFY(text.contains(QStringLiteral("标本退还回执单")));
            QVERIFY(text.contains(QStringLiteral("标本溶血，请重新采集")));
        } else {
            const QImage image(path);
            // 210 x 90 mm at 150 dpi.
            QCOMPARE(image.size(), QSize(1240, 531));
        }
    }

    void layoutProblemsAreTold() {
        const QString layout = m_dir.filePath(QStringLiteral("odd.fr3"));
        QVERIFY(writeBytes(layout, "<TfrxReport><TfrxReportPage>"
                                   "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"50\">"
                                   "<TfrxMemoView Width=\"100\" Height=\"20\" "
                                   "Text=\"[frxDB_yw_S.&#34;CWMC00&#34;]\"/>"
                                   "<TfrxMemoView Name=\"Wide\" Width=\"NaN\"/>"
                                   "</TfrxMasterData></TfrxReportPage></TfrxReport>"));
        QString errors;
        QCOMPARE(run({QStringLiteral("--sample"), QStringLiteral("receipt"), layout,
                      m_dir.filePath(QStringLiteral("odd.pdf"))},
                     &errors),
                 0);
        QVERIFY2(errors.contains(QStringLiteral("CWMC00")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("Wide的Width无效")), qPrintable(errors));

        QVERIFY(writeBytes(layout, "<TfrxReport><TfrxReportPage"));
        QCOMPARE(run({QStringLiteral("--sample"), QStringLiteral("receipt"), layout,
                      m_dir.filePath(QStringLiteral("broken.pdf"))},
                     &errors),
                 1);
        QVERIFY2(errors.contains(QStringLiteral("不是完整的XML")), qPrintable(errors));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("broken.pdf"))));
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
