/*
 * Checks how receipt layout files are read and printed: the shipped file, designer-written
 * variants, and broken or hostile input. Readers take raw bytes (ReadReceiptLayout) or a path
 * (LoadReceiptLayout) and either return a ReceiptLayout with warnings and a list of what was left
 * out, or raise an error whose text the tests match through errorOf. Printing goes through
 * PrintLayout into a PDF target, and positions are checked by reading the PDF's words back in
 * millimetres. A refused job must leave no PDF behind, which is checked by counting the files in
 * the temporary directory before and after the job.
 */
#include "platform/gbk.h"
#include "printing/builtin_receipt_layout.h"
#include "printing/pdf_target.h"
#include "printing/receipt_layout.h"
#include "printing/receipt_report.h"
#include "printing_fixture.h"

#include <QtTest>

// The receipt layout files: reading them (the shipped one, the variants a hospital's designer
// writes, and broken ones) and printing them, read back from the PDF with the position of
// every word.
namespace {

// The shipped file is found from the source tree at build time, so every test that uses it reads
// the same bytes.
QString shippedLayoutPath() {
    return QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3");
}

// A layout file around one page element.
QByteArray layoutFile(const QByteArray& page) {
    // The declaration and version attribute are fixed, so tests built on this wrapper vary only in
    // the page they pass in.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"4.6.8\">" + page +
           "</TfrxReport>";
}

// A page of 100 x 60 mm with 10 mm margins holding the given band elements.
QByteArray smallPage(const QByteArray& bands) {
    // After the margins, the printable area is 80 x 40 mm. Tests that count pages or blocks depend
    // on this 40 mm height.
    return "<TfrxReportPage PaperWidth=\"100\" PaperHeight=\"60\" LeftMargin=\"10\" "
           "TopMargin=\"10\" RightMargin=\"10\" BottomMargin=\"10\">" +
           bands + "</TfrxReportPage>";
}

// `count` master-data bands of 40 mm, each filling the printable height of smallPage().
QByteArray fullPageBands(int count) {
    // 151 px divided by 3.77953 px/mm is about 39.95 mm, just inside the 40 mm printable height.
    // Each band therefore takes a page of its own, and `count` bands print `count` pages per row.
    QByteArray bands;
    for (int i = 0; i < count; ++i)
        bands +=
            "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"151\">"
            "<TfrxMemoView Width=\"200\" Height=\"20\" Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]\"/>"
            "</TfrxMasterData>";
    return bands;
}

// The columns follow the receipt query's names, which are kept as they are. Row i gets barcode
// 10000000090 followed by i+1, so row 0 reads 100000000901. The first row's BRXM00 value differs
// from the later rows, so a test can tell which block is which row. The first column is left
// empty.
LayoutDataSet returnedSpecimens(int rows) {
    LayoutDataSet data;
    data.name = QStringLiteral("frxDB_yw_S");
    data.columns = QStringList{"YYMC00", "TXM000", "BRXM00", "XB0000", "NL0000", "ZYHGHH",
                               "BQMC00", "CH0000", "THYY00", "BBSDRQ", "BBSDSJ", "THRXM0"};
    for (int i = 0; i < rows; ++i) {
        data.rows.append(QStringList{
            QString(), QStringLiteral("10000000090%1").arg(i + 1),
            i == 0 ? QStringLiteral("赵丽") : QStringLiteral("钱伟"), QStringLiteral("女"),
            QStringLiteral("30岁"), QStringLiteral("MZ0002"), QStringLiteral("妇科"),
            QStringLiteral("3"), QStringLiteral("标本溶血，请重新采集"), QStringLiteral("20261210"),
            QStringLiteral("09:30:00"), QStringLiteral("李检验")});
    }
    return data;
}

} // namespace

class TestReceiptLayout : public QObject {
    Q_OBJECT

private:
    // Every PDF a test writes goes here, and the file-count checks look only at this directory.
    QTemporaryDir m_dir;

    // Prints the layout with the data to a fresh PDF; returns its path (empty when the job
    // did not reach the file).
    QString printToPdf(const ReceiptLayout& layout, const LayoutDataSet& data,
                       LayoutPrintResult* result = nullptr) {
        // The static counter gives each call its own file name, so one call never overwrites
        // another's PDF. A refused job therefore shows up as no new file.
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("receipt-%1.pdf").arg(++n));
        PdfFileTarget target(path);
        const LayoutPrintResult r = PrintLayout(layout, data, target, QStringLiteral("receipt"));
        // The caller's result is filled even when nothing was printed, so tests can read the error
        // of a refused job.
        if (result)
            *result = r;
        return r.printed ? path : QString();
    }

private slots:
    // The shipped file and the built-in layout must match object by object and in the same order.
    // Positions and sizes may differ by up to 0.01 to allow for rounding in the decimals stored in
    // the file.
    void shippedFileIsTheBuiltInReceipt() {
        const ReceiptLayout shipped = LoadReceiptLayout(shippedLayoutPath());
        const ReceiptLayout builtIn = BuiltInReceiptLayout();
        QCOMPARE(shipped.warnings, QStringList());
        QCOMPARE(shipped.pages.size(), 1);
        const LayoutPage& page = shipped.pages.first();
        QCOMPARE(page.paperWidth, 210.0);
        QCOMPARE(page.paperHeight, 90.0);
        // Only the sum of the four margins is pinned here. The print tests below rely on the left
        // and top margins being 10 mm.
        QCOMPARE(page.leftMargin + page.topMargin + page.rightMargin + page.bottomMargin, 40.0);
        QCOMPARE(page.bands.size(), 1);
        const LayoutBand& band = page.bands.first();
        const LayoutBand& expected = builtIn.pages.first().bands.first();
        QCOMPARE(band.dataSet, QStringLiteral("frxDB_yw_S"));
        QVERIFY(qAbs(band.height - expected.height) < 0.01);
        QCOMPARE(band.objects.size(), expected.objects.size());
        // The count is written as 23 + 6 and must match the built-in layout's object count checked
        // just above.
        QCOMPARE(band.objects.size(), 23 + 6);
        for (int i = 0; i < band.objects.size(); ++i) {
            const LayoutObject& a = band.objects.at(i);
            const LayoutObject& b = expected.objects.at(i);
            QCOMPARE(a.kind, b.kind);
            // A line has no text fields, so only its two end points are compared.
            if (a.kind == LayoutObject::Line) {
                QVERIFY((a.line.from - b.line.from).manhattanLength() < 0.01);
                QVERIFY((a.line.to - b.line.to).manhattanLength() < 0.01);
                continue;
            }
            // On a mismatch, the object's text is printed, which shows which box moved.
            QVERIFY2((a.text.rect.topLeft() - b.text.rect.topLeft()).manhattanLength() < 0.01 &&
                         qAbs(a.text.rect.width() - b.text.rect.width()) < 0.01 &&
                         qAbs(a.text.rect.height() - b.text.rect.height()) < 0.01,
                     qPrintable(a.text.text));
            QCOMPARE(a.text.text, b.text.text);
            QCOMPARE(a.text.fontName, b.text.fontName);
            QCOMPARE(a.text.fontPixels, b.text.fontPixels);
            QCOMPARE(a.text.bold, b.text.bold);
            QCOMPARE(int(a.text.align), int(b.text.align));
        }
    }

    void readsWhatDesignersWrite() {
        // Comma decimals, a GB2312-declared file in GBK, attributes left out, unknown bands
        // and objects, a second master-data band.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><TfrxReport>"
            "<TfrxReportPage PaperWidth=\"100,5\" PaperHeight=\"60\">"
            "<TfrxPageHeader Height=\"20\"><TfrxMemoView Text=\"页眉\"/></TfrxPageHeader>"
            "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"37,7953\">"
            "<TfrxMemoView Left=\"7,55906\" Top=\"3.77953\" Width=\"75,5906\" Height=\"18,89765\" "
            "Font.Name=\"宋体\" Font.Height=\"-15\" Font.Style=\"5\" HAlign=\"haCenter\" "
            "Text=\"姓名：[frxDB_yw_S.&#34;BRXM00&#34;]\"/>"
            "<TfrxPictureView Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"/>"
            "<TfrxMemoView Text=\"缺省\"/>"
            "<TfrxLineView Left=\"0\" Top=\"30\" Width=\"100\"/>"
            "</TfrxMasterData>"
            "<TfrxMasterData DataSetName=\"frxDB_yw_S\" Height=\"20\">"
            "<TfrxMemoView Left=\"1\" Width=\"50\" Height=\"18\" Text=\"第二带\"/>"
            "</TfrxMasterData>"
            "<TfrxPageFooter Height=\"20\"/></TfrxReportPage></TfrxReport>");
        // The text is encoded to GBK while the declaration names GB2312, so the reader has to
        // honour the declared family to get the Chinese back.
        const QByteArray gbk = ToGbk(xml);
        QVERIFY(gbk != xml.toUtf8()); // really a file in another encoding
        const ReceiptLayout layout = ReadReceiptLayout(gbk);

        QCOMPARE(layout.pages.size(), 1);
        const LayoutPage& page = layout.pages.first();
        QCOMPARE(page.paperWidth, 100.5);
        QCOMPARE(page.paperHeight, 60.0);
        // PaperWidth reads "100,5" as 100.5. LeftMargin is missing from the page element and still
        // comes out as 10 mm.
        QCOMPARE(page.leftMargin, 10.0); // left out: the designer's default
        QCOMPARE(page.bands.size(), 2);
        const LayoutBand& first = page.bands.at(0);
        QCOMPARE(first.height, 37.7953);
        // Four elements sit in the band, but only three objects result: the two memos and the
        // line, in file order.
        QCOMPARE(first.objects.size(), 3); // the picture is passed over
        const LayoutText& name = first.objects.at(0).text;
        QCOMPARE(name.rect, QRectF(7.55906, 3.77953, 75.5906, 18.89765));
        QCOMPARE(name.fontName, QStringLiteral("宋体"));
        // Font.Height -15 becomes a positive 15 px. Font.Style 5 reads as bold plus underline with
        // italic off, as the next check shows.
        QCOMPARE(name.fontPixels, 15.0);
        QVERIFY(name.bold && !name.italic && name.underline);
        QCOMPARE(int(name.align), int(LayoutText::Center));
        // The &#34; entities come back as plain double quotes in the stored text. The field
        // reference itself is kept to be filled at print time.
        QCOMPARE(name.text, QStringLiteral("姓名：[frxDB_yw_S.\"BRXM00\"]"));
        const LayoutText& bare = first.objects.at(1).text;
        // A memo with no attributes at all gets an empty rectangle, Arial at 13 px and left
        // alignment, and it is still kept.
        QCOMPARE(bare.rect, QRectF());
        QCOMPARE(bare.fontName, QStringLiteral("Arial"));
        QCOMPARE(bare.fontPixels, 13.0);
        QCOMPARE(int(bare.align), int(LayoutText::Left));
        QCOMPARE(first.objects.at(2).kind, LayoutObject::Line);
        // A line with Left 0, Top 30, Width 100 and no Height ends at (100, 30): the height counts
        // as zero.
        QCOMPARE(first.objects.at(2).line.to, QPointF(100, 30));
        // The second band names its data set through DataSetName rather than DataSet and still
        // reads as frxDB_yw_S.
        QCOMPARE(page.bands.at(1).dataSet, QStringLiteral("frxDB_yw_S"));
        QCOMPARE(page.bands.at(1).objects.first().text.text, QStringLiteral("第二带"));
        // Unknown bands and objects, a missing attribute and the picture raise no warnings.
        QCOMPARE(layout.warnings, QStringList());
    }

    void leavesOutWhatCannotBePlaced_data() {
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<int>("objects");
        QTest::addColumn<QString>("warning");
        // Each row puts one faulty object in front of a good memo. The row gives the number of
        // faulty objects expected to survive and a fragment of the one warning.
        QTest::newRow("NaN width")
            << QByteArray("<TfrxMemoView Name=\"M1\" Width=\"NaN\"/>") << 0 << "M1的Width无效";
        QTest::newRow("infinite left")
            << QByteArray("<TfrxMemoView Name=\"M1\" Left=\"inf\"/>") << 0 << "M1的Left无效";
        // 1e300 is a finite double, but it is too large to place and is refused like NaN and inf.
        QTest::newRow("huge top") << QByteArray("<TfrxMemoView Name=\"M1\" Top=\"1e300\"/>") << 0
                                  << "M1的Top无效";
        QTest::newRow("negative width")
            << QByteArray("<TfrxMemoView Name=\"M1\" Width=\"-5\" Height=\"5\"/>") << 0
            << "M1的宽度或高度为负";
        QTest::newRow("word for a height")
            << QByteArray("<TfrxLineView Name=\"L1\" Height=\"tall\"/>") << 0 << "L1的Height无效";
        // A bad font height or an unknown alignment costs only that attribute. The object is kept
        // with a warning.
        QTest::newRow("font height NaN keeps the text")
            << QByteArray("<TfrxMemoView Name=\"M1\" Font.Height=\"NaN\" Text=\"x\"/>") << 1
            << "M1的字高无效";
        QTest::newRow("unknown alignment keeps the text")
            << QByteArray("<TfrxMemoView Name=\"M1\" HAlign=\"haSideways\" Text=\"x\"/>") << 1
            << "M1的对齐方式“haSideways”未知";
        // A line with Left 50 and Width -20 runs back to x = 30. It is kept, and no warning is
        // raised.
        QTest::newRow("negative line is drawn backwards")
            << QByteArray("<TfrxLineView Name=\"L1\" Left=\"50\" Width=\"-20\" Height=\"0\"/>") << 1
            << QString();
    }

    void leavesOutWhatCannotBePlaced() {
        QFETCH(QByteArray, memo);
        QFETCH(int, objects);
        QFETCH(QString, warning);
        const ReceiptLayout layout = ReadReceiptLayout(
            layoutFile(smallPage("<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"40\">" + memo +
                                 "<TfrxMemoView Text=\"kept\"/></TfrxMasterData>")));
        const LayoutBand& band = layout.pages.first().bands.first();
        // The trailing "kept" memo must always survive and come last. This shows that one bad
        // object never drops the objects after it.
        QCOMPARE(band.objects.size(), objects + 1);
        QCOMPARE(band.objects.last().text.text, QStringLiteral("kept"));
        if (warning.isEmpty()) {
            QCOMPARE(layout.warnings, QStringList());
        } else {
            QCOMPARE(layout.warnings.size(), 1);
            QVERIFY2(layout.warnings.first().contains(warning),
                     qPrintable(layout.warnings.first()));
        }
    }

    void refusesFilesThatAreNoLayout_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The truncation rows below are cut from the real shipped file, so it must be large enough
        // for half of it to be a non-trivial prefix.
        const QByteArray shipped = readBytes(shippedLayoutPath());
        QVERIFY(shipped.size() > 1000);
        QTest::newRow("empty") << QByteArray() << "布局文件为空";
        // Whitespace alone counts as empty, not as broken XML.
        QTest::newRow("blanks only") << QByteArray(" \r\n\t ") << "布局文件为空";
        QTest::newRow("cut short") << shipped.left(shipped.size() / 2) << "不是完整的XML";
        // Dropping the last four bytes cuts into the root element's closing tag, so the XML is
        // incomplete even though almost all of it is there.
        QTest::newRow("cut inside the root's end")
            << shipped.left(shipped.size() - 4) << "不是完整的XML";
        QTest::newRow("plain text") << QByteArray("标本退还回执单") << "不是完整的XML";
        // The explicit length 5 keeps the leading zero byte, which a plain C string would end at.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << "不是完整的XML";
        QTest::newRow("other XML") << QByteArray("<html><body/></html>") << "不是报表布局";
        QTest::newRow("report without page") << layoutFile("<TfrxDataPage/>") << "没有报表页";
        QTest::newRow("paper NaN")
            << layoutFile("<TfrxReportPage PaperWidth=\"NaN\"/>") << "PaperWidth无效";
        QTest::newRow("paper negative")
            << layoutFile("<TfrxReportPage PaperHeight=\"-90\"/>") << "PaperHeight无效";
        QTest::newRow("paper huge")
            << layoutFile("<TfrxReportPage PaperWidth=\"1e12\"/>") << "PaperWidth无效";
        QTest::newRow("margin negative")
            << layoutFile("<TfrxReportPage LeftMargin=\"-1\"/>") << "LeftMargin无效";
        // The margins add up to 60 mm on 50 mm paper, so there is no printable width left.
        QTest::newRow("margins wider than paper")
            << layoutFile("<TfrxReportPage PaperWidth=\"50\" LeftMargin=\"30\" "
                          "RightMargin=\"30\"/>")
            << "边距大于纸张";
        // 5000 nested unknown elements inside a band must hit the reader's nesting limit before
        // anything else.
        QByteArray deep = "<TfrxReport><TfrxReportPage><TfrxMasterData>";
        for (int i = 0; i < 5000; ++i)
            deep += "<a>";
        for (int i = 0; i < 5000; ++i)
            deep += "</a>";
        deep += "</TfrxMasterData></TfrxReportPage></TfrxReport>";
        QTest::newRow("deep nesting") << deep << "嵌套超过";
        // MaxLayoutFileBytes spaces plus the wrapper's own bytes go over the size limit. Spaces
        // alone would otherwise be valid XML around the report.
        QTest::newRow("too large")
            << layoutFile(QByteArray(int(MaxLayoutFileBytes), ' ')) << "过大";
    }

    void refusesFilesThatAreNoLayout() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // ReadReceiptLayout is called only for the error it raises, and the test fails with the
        // message when the expected fragment is missing.
        const QString message = errorOf([&] { ReadReceiptLayout(bytes); });
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void missingFileIsNamed() {
        // The folder does not exist, so the load fails, and the error message must contain the
        // full path.
        const QString path = m_dir.filePath(QStringLiteral("nowhere/JY_BBTHHZD.fr3"));
        const QString message = errorOf([&] { LoadReceiptLayout(path); });
        QVERIFY2(message.contains(path), qPrintable(message));
    }

    void fillsFieldsFromTheRow_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("warnings");
        // FillLayoutText below is called with row 0 and a list that collects one entry per
        // reference it could not fill. The last column gives the expected size of that list.
        QTest::newRow("field") << "病人姓名：[frxDB_yw_S.\"BRXM00\"]"
                               << "病人姓名：赵丽" << 0;
        // Data set and column names match in any letter case, and blanks around the dot and inside
        // the brackets are ignored.
        QTest::newRow("field names in any case, blanks inside")
            << "[ FRXDB_YW_S . \"brxm00\" ]/[frxDB_yw_S.\"XB0000\"]"
            << "赵丽/女" << 0;
        // A reference to a column the data set lacks is removed, the text around it stays, and one
        // warning is raised.
        QTest::newRow("field the query lacks") << "床位[frxDB_yw_S.\"NOSUCH\"]!"
                                               << "床位!" << 1;
        QTest::newRow("other dataset") << "[frxDBOther.\"BRXM00\"]"
                                       << "" << 1;
        // Each of the two expressions drops out with a warning of its own. Only the space between
        // them is printed.
        QTest::newRow("expression the holder cannot work out") << "[Date] [Page#]"
                                                               << " " << 2;
        // An opening bracket with no closing bracket is printed as written, with no warning.
        QTest::newRow("bracket without end") << "[frxDB_yw_S.\"BRXM00\""
                                             << "[frxDB_yw_S.\"BRXM00\"" << 0;
        // CRLF, lone CR and lone LF all become a single LF.
        QTest::newRow("line breaks") << "a\r\nb\rc\nd"
                                     << "a\nb\nc\nd" << 0;
        QTest::newRow("control characters")
            << QString::fromUtf8("a\x01\x1b[2Jb\tc\x7f") + QChar(0x200b) << "a[2Jb c" << 0;
    }

    void fillsFieldsFromTheRow() {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QFETCH(int, warnings);
        QStringList found;
        QCOMPARE(FillLayoutText(text, returnedSpecimens(1), 0, &found), printed);
        QCOMPARE(found.size(), warnings);
    }

    void valuesWithControlCharactersPrintClean() {
        LayoutDataSet data = returnedSpecimens(1);
        // The same cleaning applies to values from the data row. BEL and ESC vanish, and CRLF
        // becomes LF.
        data.rows[0][data.columnIndex(QStringLiteral("THYY00"))] =
            QStringLiteral("溶血\x07\x1b\r\n请重采");
        QCOMPARE(FillLayoutText(QStringLiteral("[frxDB_yw_S.\"THYY00\"]"), data, 0, nullptr),
                 QStringLiteral("溶血\n请重采"));
    }

    // This prints the shipped file with one row and checks each word's position against the box it
    // was designed into.
    void shippedReceiptPrintsEveryFieldInItsBox() {
        const QString pdf =
            printToPdf(LoadReceiptLayout(shippedLayoutPath()), returnedSpecimens(1));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pdfPages(pdf), 1);
        const QList<PdfWord> words = pdfWords(pdf);
        // Word, left and top of its box in the band (millimetres); the band starts at the
        // 10 mm margins. Texts start 2 px (0.53 mm) inside their box.
        const struct {
            const char* word;
            double left, top;
        } expected[] = {{"标本退还回执单", 82, 1},
                        {"申请病区：", 2, 10},
                        {"妇科", 23, 10},
                        {"床号:", 67, 11},
                        {"3", 83, 11},
                        {"条码：", 138, 10},
                        {"100000000901", 153, 10},
                        {"住院号：", 2, 18},
                        {"MZ0002", 22, 18},
                        {"病人姓名：", 53, 18},
                        {"性别：", 102, 18},
                        {"女", 117, 18},
                        {"年龄：", 142, 18},
                        {"30岁", 160, 18},
                        {"退回原因:", 2, 27},
                        {"标本溶血，请重新采集", 34, 27},
                        {"退还时间：", 2, 49},
                        {"20261210", 23, 49},
                        {"09:30:00", 46, 49},
                        {"退还人：", 76, 49},
                        {"李检验", 92, 49}};
        for (const auto& e : expected) {
            const PdfWord w = findWord(words, QString::fromUtf8(e.word));
            QVERIFY2(w.page == 1, e.word);
            // With a margin of 10 mm and a text inset of 0.53 mm, "妇科" at box left 23 is expected
            // at 33.53 mm, give or take 1 mm.
            const double left = 10 + e.left + 0.53;
            QVERIFY2(qAbs(w.left - left) < 1.0, qPrintable(QStringLiteral("%1 left %2, expected %3")
                                                               .arg(QString::fromUtf8(e.word))
                                                               .arg(w.left)
                                                               .arg(left)));
            // The glyph box starts a little below the top of the text box.
            QVERIFY2(
                w.top > 10 + e.top && w.top < 10 + e.top + 2.5,
                qPrintable(QStringLiteral("%1 top %2").arg(QString::fromUtf8(e.word)).arg(w.top)));
        }
        // The name follows its label so closely that the two read as one word; it ends two
        // 15 px characters after the start of its box.
        const PdfWord name = findWord(words, QStringLiteral("赵丽"));
        QVERIFY2(name.text.endsWith(QStringLiteral("赵丽")) &&
                     qAbs(name.right - (10 + 73 + 0.53 + 2 * 15 / 3.77953)) < 1.0,
                 qPrintable(QStringLiteral("%1 %2").arg(name.text).arg(name.right)));
        // Nothing printed that the layout does not hold (the empty heading prints nothing).
        QCOMPARE(words.size(), int(std::size(expected)));
    }

    void everyRowGetsItsBlock_data() {
        QTest::addColumn<double>("paperHeight");
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("secondTop");
        // Receipt paper holds one 57 mm block; A4 holds four, one below the other.
        QTest::newRow("receipt paper") << 90.0 << 2 << 10.0 + 18 + 0.26;
        QTest::newRow("A4") << 297.0 << 1 << 10.0 + 57 + 18 + 0.26;
    }

    void everyRowGetsItsBlock() {
        QFETCH(double, paperHeight);
        QFETCH(int, pages);
        QFETCH(double, secondTop);
        ReceiptLayout layout = LoadReceiptLayout(shippedLayoutPath());
        // Only the paper height is changed, so any difference in page count comes from how many 57
        // mm blocks fit.
        layout.pages[0].paperHeight = paperHeight;
        const QString pdf = printToPdf(layout, returnedSpecimens(2));
        QCOMPARE(pdfPages(pdf), pages);
        const QList<PdfWord> words = pdfWords(pdf);
        const PdfWord first = findWord(words, QStringLiteral("赵丽"));
        const PdfWord second = findWord(words, QStringLiteral("钱伟"));
        QCOMPARE(first.page, 1);
        QCOMPARE(second.page, pages);
        QVERIFY2(qAbs(second.top - secondTop) < 1.5, qPrintable(QString::number(second.top)));
    }

    void variantsPrintAtTheirPlaces() {
        // A GBK file with comma decimals, a right-aligned field, a second band and objects
        // the holder does not know.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><TfrxReport>"
            "<TfrxReportPage PaperWidth=\"100\" PaperHeight=\"100\" LeftMargin=\"10\" "
            "TopMargin=\"10\" RightMargin=\"10\" BottomMargin=\"10\">"
            "<TfrxReportTitle Height=\"40\"><TfrxMemoView Text=\"不打印的标题\"/></TfrxReportTitle>"
            "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"75,5906\">"
            "<TfrxMemoView Left=\"37,7953\" Top=\"7,55906\" Width=\"226,7718\" Height=\"22,67718\" "
            "HAlign=\"haRight\" Font.Height=\"-16\" Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]\"/>"
            "<TfrxBarCodeView Left=\"0\" Top=\"0\" Width=\"100\" Height=\"30\" Text=\"123\"/>"
            "</TfrxMasterData>"
            "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"37,7953\">"
            "<TfrxMemoView Left=\"0\" Top=\"0\" Width=\"200\" Height=\"20\" "
            "Text=\"条码[frxDB_yw_S.&#34;TXM000&#34;]\"/></TfrxMasterData>"
            "</TfrxReportPage></TfrxReport>");
        LayoutPrintResult result;
        // The result is captured so that a failed job reports its error.
        const QString pdf =
            printToPdf(ReadReceiptLayout(ToGbk(xml)), returnedSpecimens(1), &result);
        QVERIFY2(!pdf.isEmpty(), qPrintable(result.error));
        // One row printed through two master-data bands makes two blocks.
        QCOMPARE(result.blocks, 2);
        const QList<PdfWord> words = pdfWords(pdf);
        // Only the two memo texts print. The report title's text and the barcode object print
        // nothing.
        QCOMPARE(words.size(), 2);
        // Right-aligned: the name ends 2 px inside the box's right edge (10 + 10 + 60 mm).
        const PdfWord name = findWord(words, QStringLiteral("赵丽"));
        // Left 37.7953 px is 10 mm and Width 226.7718 px is 60 mm, so the box ends at 10 + 10 + 60
        // = 80 mm. Right-aligned text ends 0.53 mm inside that edge.
        QVERIFY2(qAbs(name.right - (80 - 0.53)) < 1.0, qPrintable(QString::number(name.right)));
        // Top 7.55906 px is 2 mm below the top margin.
        QVERIFY(qAbs(name.top - (10 + 2)) < 1.5);
        // The second band's block follows the first one's 20 mm.
        const PdfWord barcode = findWord(words, QStringLiteral("条码100000000901"));
        // The first band's height of 75.5906 px is 20 mm, so the second band's block starts at 10
        // + 20 mm.
        QVERIFY2(qAbs(barcode.top - (10 + 20)) < 1.5, qPrintable(QString::number(barcode.top)));
        QVERIFY(qAbs(barcode.left - (10 + 0.53)) < 1.0);
    }

    void nothingToPrintStartsNoJob_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("error");
        QTest::newRow("no rows") << 0 << "frxDB_yw_S"
                                 << "没有要打印的数据";
        QTest::newRow("band on another dataset") << 1 << "frxDBOther"
                                                 << "没有数据集为";
    }

    void nothingToPrintStartsNoJob() {
        QFETCH(int, rows);
        QFETCH(QString, dataSet);
        QFETCH(QString, error);
        ReceiptLayout layout = BuiltInReceiptLayout();
        // Either there are no rows, or the only band reads a data set the data does not carry.
        // Both must be refused before a file exists.
        layout.pages[0].bands[0].dataSet = dataSet;
        LayoutPrintResult result;
        const int before = pdfFiles(m_dir.path()).size();
        // An empty path means the job did not reach the file. The file count after the job must
        // not have grown.
        QVERIFY(printToPdf(layout, returnedSpecimens(rows), &result).isEmpty());
        QVERIFY(!result.printed);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(pdfFiles(m_dir.path()).size(), before);
    }

    void refusesLayoutsWithNothingPrintable_data() {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("detail");
        const QByteArray open = "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"40\">";
        const QByteArray close = "</TfrxMasterData>";
        // All four objects fail, so the message counts 4 unplaceable objects and also carries the
        // first object's own reason.
        QTest::newRow("every object NaN, huge or negative")
            << open +
                   "<TfrxMemoView Name=\"M1\" Width=\"NaN\" Text=\"x\"/>"
                   "<TfrxMemoView Name=\"M2\" Left=\"1e308\" Text=\"y\"/>"
                   "<TfrxMemoView Name=\"M3\" Width=\"-5\" Height=\"-5\" Text=\"z\"/>"
                   "<TfrxLineView Name=\"L1\" Top=\"1e308\" Width=\"100\"/>" +
                   close
            << "没有可打印的内容：4个对象无法放置"
            << "M1的Width无效";
        // An unusable band height takes the band's one object with it, and the message names the
        // band.
        QTest::newRow("band height unusable")
            << QByteArray("<TfrxMasterData Name=\"B1\" DataSet=\"frxDB_yw_S\" Height=\"NaN\">"
                          "<TfrxMemoView Width=\"50\" Height=\"20\" Text=\"x\"/>") +
                   close
            << "没有可打印的内容：1个对象无法放置"
            << "B1的高度无效";
        QTest::newRow("empty band") << open + close << "主数据带上没有文字或线条" << QString();
        // Texts of blanks and line breaks, a memo with no text, and a line of zero length all
        // count as nothing printable.
        QTest::newRow("blank texts and a line of no length")
            << open +
                   "<TfrxMemoView Width=\"50\" Height=\"20\" Text=\" &#13;&#10; \"/>"
                   "<TfrxMemoView Width=\"50\" Height=\"20\"/>"
                   "<TfrxLineView Left=\"5\" Top=\"5\"/>" +
                   close
            << "主数据带上没有文字或线条" << QString();
        // Text outside a master-data band is never printed, so a layout with no master-data band
        // is refused.
        QTest::newRow("texts only on a page header")
            << QByteArray("<TfrxPageHeader Height=\"40\"><TfrxMemoView Width=\"50\" "
                          "Height=\"20\" Text=\"标题\"/></TfrxPageHeader>")
            << "没有主数据带" << QString();
    }

    void refusesLayoutsWithNothingPrintable() {
        QFETCH(QByteArray, bands);
        QFETCH(QString, reason);
        QFETCH(QString, detail);
        const QString message = errorOf([&] { ReadReceiptLayout(layoutFile(smallPage(bands))); });
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(detail), qPrintable(message));
    }

    void blankReceiptForTheseRowsStartsNoJob() {
        // Every text is a field the receipt query does not have: the page would be blank.
        const ReceiptLayout layout = ReadReceiptLayout(
            layoutFile(smallPage("<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"40\">"
                                 "<TfrxMemoView Width=\"100\" Height=\"20\" "
                                 "Text=\"[frxDB_yw_S.&#34;CWMC00&#34;] \"/></TfrxMasterData>")));
        LayoutPrintResult result;
        const int before = pdfFiles(m_dir.path()).size();
        QVERIFY(printToPdf(layout, returnedSpecimens(1), &result).isEmpty());
        QVERIFY(!result.printed);
        QVERIFY2(result.error.contains(QStringLiteral("空白页")), qPrintable(result.error));
        QCOMPARE(pdfFiles(m_dir.path()).size(), before);
    }

    void refusesMorePagesThanAReceiptNeeds_data() {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("printed");
        // With one 40 mm band per page, bands times rows gives the page count. MaxReceiptPages
        // bands print exactly that many pages, and any more is refused.
        QTest::newRow("as many pages as allowed") << MaxReceiptPages << 1 << true;
        QTest::newRow("one page more") << MaxReceiptPages + 1 << 1 << false;
        QTest::newRow("5000 bands") << 5000 << 1 << false;
        // Many rows through one band reach the same page limit as many bands with one row.
        QTest::newRow("one band, many rows") << 1 << MaxReceiptPages + 1 << false;
    }

    void refusesMorePagesThanAReceiptNeeds() {
        QFETCH(int, bands);
        QFETCH(int, rows);
        QFETCH(bool, printed);
        // The page-count limit is enforced when printing, not when reading: 5000 bands still read
        // as a layout.
        const ReceiptLayout layout = ReadReceiptLayout(layoutFile(smallPage(fullPageBands(bands))));
        LayoutPrintResult result;
        const int before = pdfFiles(m_dir.path()).size();
        const QString pdf = printToPdf(layout, returnedSpecimens(rows), &result);
        QCOMPARE(result.printed, printed);
        if (printed) {
            QCOMPARE(pdfPages(pdf), MaxReceiptPages);
        } else {
            // A refused job names the limit in its error and writes no file.
            QVERIFY2(result.error.contains(QStringLiteral("超过%1页").arg(MaxReceiptPages)),
                     qPrintable(result.error));
            QCOMPARE(pdfFiles(m_dir.path()).size(), before);
        }
    }

    void bandWithoutHeightGetsTheDefault() {
        const ReceiptLayout layout = ReadReceiptLayout(
            layoutFile(smallPage("<TfrxMasterData DataSet=\"frxDB_yw_S\">"
                                 "<TfrxMemoView Width=\"200\" Height=\"18\" "
                                 "Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]\"/></TfrxMasterData>")));
        // A master-data band with no Height attribute gets DefaultBandHeightPixels.
        QCOMPARE(layout.pages.first().bands.first().height, DefaultBandHeightPixels);
        const QString pdf = printToPdf(layout, returnedSpecimens(2));
        QVERIFY(!pdf.isEmpty());
        const QList<PdfWord> words = pdfWords(pdf);
        // The second row's block starts one default band height below the first.
        const double step = findWord(words, QStringLiteral("钱伟")).top -
                            findWord(words, QStringLiteral("赵丽")).top;
        // The second row's block starts one default band height lower, converted from pixels to
        // millimetres, with a tolerance of 0.5 mm.
        QVERIFY2(qAbs(step - DefaultBandHeightPixels / LayoutUnits::PixelsPerMm) < 0.5,
                 qPrintable(QString::number(step)));
    }

    void readsWideEncodings_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::newRow("UTF-16LE with mark") << int(QStringConverter::Utf16LE) << true;
        QTest::newRow("UTF-16BE with mark") << int(QStringConverter::Utf16BE) << true;
        QTest::newRow("UTF-16LE without mark") << int(QStringConverter::Utf16LE) << false;
        QTest::newRow("UTF-32LE with mark") << int(QStringConverter::Utf32LE) << true;
    }

    void readsWideEncodings() {
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        // The declaration says UTF-16 even when the bytes are UTF-32. The reader has to go by the
        // bytes, including when UTF-16LE comes without a byte-order mark.
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><TfrxReport><TfrxReportPage>"
                           "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"40\">"
                           "<TfrxMemoView Width=\"100\" Height=\"20\" "
                           "Text=\"退还人：[frxDB_yw_S.&#34;THRXM0&#34;]\"/>"
                           "</TfrxMasterData></TfrxReportPage></TfrxReport>");
        QStringEncoder encoder(QStringConverter::Encoding(encoding),
                               mark ? QStringConverter::Flag::WriteBom
                                    : QStringConverter::Flag::Default);
        const QByteArray bytes = encoder(xml);
        const ReceiptLayout layout = ReadReceiptLayout(bytes);
        QCOMPARE(layout.pages.first().bands.first().objects.first().text.text,
                 QStringLiteral("退还人：[frxDB_yw_S.\"THRXM0\"]"));

        // The same file cut in the middle of a character is refused as what it is.
        const QString message = errorOf([&] { ReadReceiptLayout(bytes.left(bytes.size() - 1)); });
        QVERIFY2(message.contains(QStringLiteral("编码读取时出错")) &&
                     message.contains(QStringLiteral("UTF-")),
                 qPrintable(message));
    }

    void pageRefusedPartWayAbortsTheJob() {
        // Receipt paper holds one block: the second row needs a second page, which is refused.
        const QString path = m_dir.filePath(QStringLiteral("paper-out.pdf"));
        // The target refuses the second page. Its path must still not exist afterwards.
        PaperOutTarget target(path);
        const LayoutPrintResult result =
            PrintLayout(LoadReceiptLayout(shippedLayoutPath()), returnedSpecimens(2), target,
                        QStringLiteral("receipt"));
        QVERIFY(!result.printed);
        // The result's error must equal this text exactly.
        QCOMPARE(result.error, QStringLiteral("打印机缺纸"));
        // The job is aborted, not finished, so no partial PDF is kept.
        QVERIFY(target.aborted);
        QVERIFY(!target.finished);
        QVERIFY(!QFile::exists(path));
    }

    void listsWhatItLeavesOut() {
        const ReceiptLayout layout = ReadReceiptLayout(
            layoutFile("<TfrxReportPage><TfrxPageHeader Name=\"PageHeader1\" Height=\"20\"/>"
                       "<TfrxMasterData Name=\"MasterData1\" DataSet=\"frxDB_yw_S\" Height=\"40\" "
                       "OnBeforePrint=\"MasterData1OnBeforePrint\">"
                       "<TfrxMemoView Name=\"Memo1\" Width=\"100\" Height=\"20\" "
                       "DisplayFormat.FormatStr=\"yyyy-mm-dd\" DisplayFormat.Kind=\"fkDateTime\" "
                       "Text=\"[frxDB_yw_S.&#34;BBSDRQ&#34;]\"/>"
                       "<TfrxPictureView Name=\"Picture1\"/><TfrxShapeView Name=\"Shape1\"/>"
                       "<TfrxShapeView Name=\"Shape2\"/></TfrxMasterData></TfrxReportPage>"));
        // The order follows the file: the page header, the band's script, the memo's display
        // format, then pictures and shapes. Objects of one kind are joined on one line with "、".
        const QStringList expected{
            QStringLiteral("页眉带（TfrxPageHeader）：PageHeader1"),
            QStringLiteral("脚本（OnBeforePrint）：MasterData1"),
            QStringLiteral("显示格式：Memo1"),
            QStringLiteral("图片（TfrxPictureView）：Picture1"),
            QStringLiteral("图形（TfrxShapeView）：Shape1、Shape2"),
        };
        QCOMPARE(layout.leftOut, expected);
        // The report's own script is named as well; the shipped file holds nothing left out.
        QVERIFY(ReadReceiptLayout(
                    layoutFile(smallPage(fullPageBands(1)))
                        .replace("<TfrxReport ", "<TfrxReport ScriptText.Text=\"begin end.\" "))
                    .leftOut.contains(QStringLiteral("脚本（ScriptText.Text）：TfrxReport")));
        QCOMPARE(LoadReceiptLayout(shippedLayoutPath()).leftOut, QStringList());
    }

    void refusedFileIsReportedAndLeavesNothing() {
        const QString path = m_dir.filePath(QStringLiteral("blocked/receipt.pdf"));
        // A plain file takes the name of the folder the PDF needs, so the write has to fail.
        QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("blocked")), "a file, not a folder"));
        PdfFileTarget target(path);
        const LayoutPrintResult result = PrintLayout(BuiltInReceiptLayout(), returnedSpecimens(1),
                                                     target, QStringLiteral("receipt"));
        QVERIFY(!result.printed);
        // The PDF is made in memory and then written whole: the refusal comes from the write.
        QVERIFY2(
            result.error.contains(QStringLiteral("无法写入文件") + QDir::toNativeSeparators(path)),
            qPrintable(result.error));
        // After the failed write, nothing exists at the target path.
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestReceiptLayout)
#include "tst_receipt_layout.moc"
