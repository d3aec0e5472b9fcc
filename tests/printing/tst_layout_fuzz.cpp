/*
 * Feeds ReadReceiptLayout damaged copies of the shipped layout file and generated layouts, some of
 * them damaged as well. A layout that reads must have at least one page and is printed with random
 * data onto ImageTarget, which paints small in-memory images instead of files. A refusal must be a
 * StationError carrying a message. Rounds draw from one QRandomGenerator seeded through testSeed,
 * and each failure message names the seed and round. Read and refused layouts must each make up
 * more than a twentieth of the rounds.
 */
#include "core/station_error.h"
#include "printing/page_target.h"
#include "printing/receipt_layout.h"
#include "printing/receipt_report.h"
#include "test_support.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

// The layout reader and printer against damaged and made-up layout files: every input either
// reads (and then prints without fault) or is refused with a reason. Meant to run under
// AddressSanitizer as well (see the README). LAYOUT_FUZZ_SEED and LAYOUT_FUZZ_ROUNDS choose
// the run; a failure prints the seed and round to repeat it.
namespace {

// Pages painted on a small image, so that every drawing call runs without writing files.
class ImageTarget : public PageTarget {
public:
    QPainter* begin(const QString&, const QSizeF& pageMm, QString*) override {
        // The file name is ignored; painting starts on a fresh image.
        startPage(pageMm);
        return &m_painter;
    }
    bool newPage(const QSizeF& pageMm, QString*) override {
        // The painter is ended on the previous image before it begins on the next one.
        m_painter.end();
        startPage(pageMm);
        return true;
    }
    // Reports whether the painter ended cleanly.
    bool finish(QString*) override { return m_painter.end(); }
    // A low resolution of 24 dpi keeps the images small.
    int resolution() const override { return 24; }

private:
    void startPage(const QSizeF& mm) {
        // Millimetres to pixels at 24 dpi, e.g. 210 mm gives int(210 / 25.4 * 24) = 198 px; the
        // bounds keep zero, negative or huge paper sizes to an image between 1 and 4000 px.
        const QSize size(qBound(1, int(mm.width() / 25.4 * 24), 4000),
                         qBound(1, int(mm.height() / 25.4 * 24), 4000));
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
    }
    QImage m_image;
    QPainter m_painter;
};

// Layout markup fragments, odd attribute values, entities, encoding bytes and a self-referencing
// entity that mutate() inserts.
const QList<QByteArray>& tokens() {
    static const QList<QByteArray> list{
        "<TfrxMasterData DataSet=\"frxDB_yw_S\" Height=\"100\">",
        "</TfrxMasterData>",
        "<TfrxMemoView Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]\"/>",
        "<TfrxLineView/>",
        "<TfrxReportPage>",
        "</TfrxReportPage>",
        "Left=\"NaN\"",
        "Width=\"-1e308\"",
        "Height=\"1,5,5\"",
        "Font.Height=\"-0\"",
        "HAlign=\"haBlock\"",
        "&#0;",
        "&#13;&#10;",
        "<![CDATA[",
        "]]>",
        "<!DOCTYPE a [<!ENTITY e \"&e;\">]>",
        "&e;",
        "\xff\xfe",
        "\x81\x30",
        "[frxDB_yw_S.\"",
        "\"]",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>",
        "Font.Style=\"7\"",
        "<",
        ">",
        "\"",
        "=",
        "/",
        "PaperHeight=\"0.0001\"",
        "TopMargin=\"9999\"",
    };
    return list;
}

QByteArray mutate(QRandomGenerator& rng, QByteArray bytes) {
    // One to three edits per call.
    const int edits = 1 + rng.bounded(3);
    for (int i = 0; i < edits; ++i) {
        // A position from 0 to size-1, or 0 for empty input.
        const int at = bytes.isEmpty() ? 0 : rng.bounded(int(bytes.size()));
        // Of the 12 choices, four insert a token, two repeat a run, three insert random bytes, and
        // flip, cut and remove take one each.
        switch (rng.bounded(12)) {
        case 0: // flip a byte
            if (!bytes.isEmpty())
                bytes[at] = char(rng.bounded(256));
            break;
        case 1: // cut
            bytes.truncate(at);
            break;
        case 2: // remove a run
            // Removal of up to 63 bytes; QByteArray::remove stops at the end.
            bytes.remove(at, rng.bounded(64));
            break;
        case 3: // insert a known token
        case 6:
        case 7:
        case 8:
            bytes.insert(at, tokens().at(rng.bounded(int(tokens().size()))));
            break;
        case 4: // repeat a run
        case 9:
            // Repeats a slice of up to 199 bytes from 1 to 20 times, which can grow the file
            // sharply.
            bytes.insert(at, bytes.mid(at, rng.bounded(200)).repeated(1 + rng.bounded(20)));
            break;
        default: // random bytes
            bytes.insert(
                at, randomText(rng, rng.bounded(16), QByteArray("<>\"=/&;#[]. \x01\xe4\xb8\xad")));
            break;
        }
    }
    return bytes;
}

// A well-formed layout file of random pages, bands and objects with odd attribute values.
QByteArray randomLayout(QRandomGenerator& rng) {
    static const QList<QByteArray> numbers{"0",    "1",     "-1",     "12,5", "3.77953",   "1e5",
                                           "-1e5", "1e308", "NaN",    "inf",  "",          "abc",
                                           "0x10", "7.5.5", "100000", "-0",   "2147483648"};
    static const QList<QByteArray> names{"Left",        "Top",        "Width",       "Height",
                                         "Font.Height", "Font.Style", "PaperWidth",  "PaperHeight",
                                         "LeftMargin",  "TopMargin",  "RightMargin", "BottomMargin",
                                         "HAlign",      "DataSet",    "DataSetName"};
    static const QList<QByteArray> elements{"TfrxReportPage", "TfrxMasterData", "TfrxMemoView",
                                            "TfrxLineView",   "TfrxPageHeader", "TfrxShapeView"};
    auto attributes = [&] {
        QByteArray text;
        // The limit is drawn anew at each check of the condition, so the attribute count varies
        // from none to five.
        for (int i = 0; i < rng.bounded(6); ++i)
            text += " " + names.at(rng.bounded(int(names.size()))) + "=\"" +
                    numbers.at(rng.bounded(int(numbers.size()))) + "\"";
        return text;
    };
    QByteArray xml = "<TfrxReport>";
    // The first check compares against at least 1, so every layout has at least one page.
    for (int p = 0; p < 1 + rng.bounded(3); ++p) {
        xml += "<TfrxReportPage" + attributes() + ">";
        for (int b = 0; b < rng.bounded(4); ++b) {
            xml += "<TfrxMasterData DataSet=\"frxDB_yw_S\"" + attributes() + ">";
            for (int o = 0; o < rng.bounded(12); ++o) {
                xml += "<" + elements.at(rng.bounded(int(elements.size()))) + attributes() +
                       " Text=\"[frxDB_yw_S.&#34;BRXM00&#34;]&#13;&#10;x\"/>";
            }
            xml += "</TfrxMasterData>";
        }
        xml += "</TfrxReportPage>";
    }
    return xml + "</TfrxReport>";
}

LayoutDataSet sampleData(QRandomGenerator& rng) {
    LayoutDataSet data;
    data.name = QStringLiteral("frxDB_yw_S");
    // Three columns, with up to three rows of random text that holds line breaks, tabs, brackets
    // and quotes.
    data.columns = QStringList{"BRXM00", "TXM000", "THYY00"};
    for (int r = 0; r < rng.bounded(4); ++r) {
        QStringList row;
        for (int c = 0; c < data.columns.size(); ++c)
            row.append(QString::fromUtf8(randomText(rng, rng.bounded(40), "ab \r\n\t\x01[]\"")));
        data.rows.append(row);
    }
    return data;
}

} // namespace

class TestLayoutFuzz : public QObject {
    Q_OBJECT

private slots:
    void damagedFilesReadOrAreRefused() {
        const QByteArray shipped =
            readBytes(QStringLiteral(STATION_SOURCE_DIR "/demo/ini/JY_BBTHHZD.fr3"));
        QVERIFY(!shipped.isEmpty());
        // STATION_TEST_SEED replays a run as in every test; LAYOUT_FUZZ_SEED still picks this
        // test's own seed.
        const quint32 seed = testSeed(
            "damaged layouts", qEnvironmentVariableIsSet("LAYOUT_FUZZ_SEED")
                                   ? quint32(qEnvironmentVariableIntValue("LAYOUT_FUZZ_SEED"))
                                   : 20261213u);
        // Defaults to 1500 rounds unless LAYOUT_FUZZ_ROUNDS is set.
        const int rounds = qEnvironmentVariableIsSet("LAYOUT_FUZZ_ROUNDS")
                               ? qEnvironmentVariableIntValue("LAYOUT_FUZZ_ROUNDS")
                               : 1500;
        QRandomGenerator rng(seed);
        int read = 0;
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            // Odd rounds damage the shipped file; even ones make up a layout, now and then
            // damaged too.
            QByteArray bytes;
            // Odd rounds damage the shipped file; even rounds damage a generated layout one time
            // in four.
            if (round % 2)
                bytes = mutate(rng, shipped);
            else if (rng.bounded(4) == 0)
                bytes = mutate(rng, randomLayout(rng));
            else
                bytes = randomLayout(rng);
            // The data is drawn before reading, so it is drawn whether the layout is then read or
            // refused.
            const LayoutDataSet data = sampleData(rng);
            try {
                const ReceiptLayout layout = ReadReceiptLayout(bytes);
                ++read;
                QVERIFY2(!layout.pages.isEmpty(),
                         qPrintable(QStringLiteral("seed %1 round %2").arg(seed).arg(round)));
                ImageTarget target;
                // Printing must finish without crashing; a StationError thrown here is also
                // counted as refused.
                PrintLayout(layout, data, target, QStringLiteral("fuzz"));
            } catch (const StationError& e) {
                ++refused;
                QVERIFY2(!e.message().isEmpty(),
                         qPrintable(QStringLiteral("seed %1 round %2").arg(seed).arg(round)));
            }
        }
        // Both outcomes occur, so the mutations reach past the first check.
        qInfo("%d read, %d refused", read, refused);
        // With 1500 rounds, each outcome needs more than 75 cases.
        QVERIFY(read > rounds / 20);
        QVERIFY(refused > rounds / 20);
    }
};

QTEST_MAIN(TestLayoutFuzz)
#include "tst_layout_fuzz.moc"
