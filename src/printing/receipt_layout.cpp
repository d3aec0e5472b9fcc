#include "printing/receipt_layout.h"

#include "core/station_error.h"
#include "platform/gbk.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

// Paper larger than this (a 10 m roll) is a fault of the file, not a receipt.
constexpr double MaxPaperMm = 10000;
// Object positions and sizes beyond this many pixels (about 26 m) are faults of the file.
constexpr double MaxObjectPixels = 100000;
// Deepest element nesting read; a layout needs four levels.
constexpr int MaxDepth = 256;
constexpr double MinFontPixels = 1;
constexpr double MaxFontPixels = 500;

// The encoding a byte-order mark names (UTF-32 before UTF-16, whose mark begins the same
// way), or a UTF-16 file without a mark that opens with "<": none for other files.
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)))
        return QStringConverter::Utf32LE;
    if (bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return QStringConverter::Utf32BE;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArray("<\0", 2)))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0<", 2)))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The file's text: UTF-16 or UTF-32 as its start says, else UTF-8 when it is valid UTF-8, GBK
// otherwise. The XML declaration is dropped because its encoding name no longer applies to the
// decoded text.
QString decodeLayoutText(const QByteArray& bytes) {
    QString text;
    if (const auto wide = wideEncoding(bytes)) {
        const bool utf32 = *wide == QStringConverter::Utf32LE || *wide == QStringConverter::Utf32BE;
        QStringDecoder decoder(*wide, QStringConverter::Flag::Stateless);
        text = decoder(bytes);
        // The decoder passes over a character cut off at the end without a word.
        if (decoder.hasError() || bytes.size() % (utf32 ? 4 : 2) != 0) {
            throw StationError(
                QStringLiteral("布局文件按%1编码读取时出错（文件不完整，或不是这种编码）")
                    .arg(QString::fromLatin1(QStringConverter::nameForEncoding(*wide))));
        }
        if (text.startsWith(QChar(QChar::ByteOrderMark)))
            text.remove(0, 1);
    } else {
        QByteArray body = bytes;
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(body);
        if (utf8.hasError())
            text = FromGbk(body);
    }
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    text.remove(declaration);
    return text;
}

// What a report element the receipts do not print is, for the list of what was left out.
QString describeElement(const QString& element) {
    static const QHash<QString, QString> kinds{
        {QStringLiteral("TfrxPageHeader"), QStringLiteral("页眉带")},
        {QStringLiteral("TfrxPageFooter"), QStringLiteral("页脚带")},
        {QStringLiteral("TfrxReportTitle"), QStringLiteral("报表标题带")},
        {QStringLiteral("TfrxReportSummary"), QStringLiteral("报表汇总带")},
        {QStringLiteral("TfrxHeader"), QStringLiteral("表头带")},
        {QStringLiteral("TfrxFooter"), QStringLiteral("表尾带")},
        {QStringLiteral("TfrxGroupHeader"), QStringLiteral("分组头带")},
        {QStringLiteral("TfrxGroupFooter"), QStringLiteral("分组尾带")},
        {QStringLiteral("TfrxChild"), QStringLiteral("子带")},
        {QStringLiteral("TfrxDetailData"), QStringLiteral("明细数据带")},
        {QStringLiteral("TfrxSubdetailData"), QStringLiteral("子明细数据带")},
        {QStringLiteral("TfrxColumnHeader"), QStringLiteral("栏头带")},
        {QStringLiteral("TfrxColumnFooter"), QStringLiteral("栏尾带")},
        {QStringLiteral("TfrxOverlay"), QStringLiteral("覆盖带")},
        {QStringLiteral("TfrxPictureView"), QStringLiteral("图片")},
        {QStringLiteral("TfrxShapeView"), QStringLiteral("图形")},
        {QStringLiteral("TfrxBarCodeView"), QStringLiteral("条形码")},
        {QStringLiteral("TfrxRichView"), QStringLiteral("富文本")},
        {QStringLiteral("TfrxSubreport"), QStringLiteral("子报表")},
        {QStringLiteral("TfrxCheckBoxView"), QStringLiteral("复选框")},
        {QStringLiteral("TfrxChartView"), QStringLiteral("图表")},
        {QStringLiteral("TfrxCrossView"), QStringLiteral("交叉表")},
        {QStringLiteral("TfrxDialogPage"), QStringLiteral("对话框页")},
    };
    return kinds.value(element, QStringLiteral("不支持的元素")) + QStringLiteral("（") +
           element.left(40) + QStringLiteral("）");
}

// A number as layout files write it: a dot or a comma as the decimal mark. Empty text, other
// text, NaN and infinities give no value.
bool parseNumber(const QString& text, double* value) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

class LayoutReader {
public:
    explicit LayoutReader(const QString& text) : m_xml(text.toUtf8()) {}

    ReceiptLayout read() {
        if (!nextStartElement())
            fail(QStringLiteral("布局文件中没有内容"));
        if (m_xml.name() != QLatin1String("TfrxReport"))
            fail(QStringLiteral("布局文件不是报表布局（根元素为%1，应为TfrxReport）")
                     .arg(m_xml.name().toString()));
        noteScripts(objectName());
        readChildren(1, [this](int depth) {
            if (m_xml.name() == QLatin1String("TfrxReportPage"))
                readPage(depth);
            else
                skipReportPart(depth);
        });
        // Anything after the root element must still be well-formed.
        while (!m_xml.atEnd())
            m_xml.readNext();
        checkError();
        if (m_layout.pages.isEmpty())
            fail(QStringLiteral("布局文件中没有报表页（TfrxReportPage）"));
        requirePrintableObject();
        for (const LeftOut& l : m_leftOut) {
            QString where = l.places.join(QStringLiteral("、"));
            if (l.count > MaxPlacesNamed)
                where += QStringLiteral("等%1处").arg(l.count);
            m_layout.leftOut.append(l.kind + QStringLiteral("：") + where);
        }
        return std::move(m_layout);
    }

private:
    // Places named per kind of what was left out; the rest are counted.
    static constexpr int MaxPlacesNamed = 5;

    struct LeftOut {
        QString kind;
        QStringList places; // the first MaxPlacesNamed
        int count = 0;
    };

    [[noreturn]] void fail(const QString& reason) const { throw StationError(reason); }

    void noteLeftOut(const QString& kind, const QString& place) {
        for (LeftOut& l : m_leftOut) {
            if (l.kind == kind) {
                if (l.places.size() < MaxPlacesNamed)
                    l.places.append(place);
                ++l.count;
                return;
            }
        }
        // A hostile file could name thousands of kinds; the first hundred tell enough.
        if (m_leftOut.size() < 100)
            m_leftOut.append({kind, {place}, 1});
    }

    // Scripts of the report and event handlers of an object: never run here.
    void noteScripts(const QString& place) {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const bool script = a.name() == QLatin1String("ScriptText.Text") ||
                                (a.name().startsWith(QLatin1String("On")) && a.name().size() > 2 &&
                                 a.name().at(2).isUpper());
            if (script && !a.value().trimmed().isEmpty())
                noteLeftOut(QStringLiteral("脚本（%1）").arg(a.name().toString().left(40)), place);
        }
    }

    // A part of the report beside its pages: the dataset and variable lists and the data page
    // only describe where values come from; anything else is left out.
    void skipReportPart(int depth) {
        static const QStringList quiet{QStringLiteral("Datasets"), QStringLiteral("Variables"),
                                       QStringLiteral("TfrxDataPage")};
        if (!quiet.contains(m_xml.name().toString()))
            noteLeftOut(describeElement(m_xml.name().toString()), objectName());
        skip(depth);
    }

    // The one thing a layout must have: a text or a line on a master-data band.
    void requirePrintableObject() {
        int bands = 0;
        for (const LayoutPage& page : m_layout.pages) {
            for (const LayoutBand& band : page.bands) {
                ++bands;
                for (const LayoutObject& object : band.objects) {
                    if (object.kind == LayoutObject::Line ? object.line.from != object.line.to
                                                          : !object.text.text.trimmed().isEmpty())
                        return;
                }
            }
        }
        if (m_droppedObjects > 0) {
            fail(QStringLiteral("布局中没有可打印的内容：%1个对象无法放置，未打印（%2）")
                     .arg(m_droppedObjects)
                     .arg(m_layout.warnings.value(0)));
        }
        if (bands == 0)
            fail(QStringLiteral("布局中没有可打印的内容：没有主数据带（TfrxMasterData）"));
        fail(QStringLiteral("布局中没有可打印的内容：主数据带上没有文字或线条"));
    }

    void checkError() {
        if (m_xml.hasError()) {
            fail(QStringLiteral("布局文件不是完整的XML（第%1行第%2列：%3）")
                     .arg(m_xml.lineNumber())
                     .arg(m_xml.columnNumber())
                     .arg(m_xml.errorString()));
        }
    }

    bool nextStartElement() {
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                return true;
        }
        checkError();
        return false;
    }

    // Calls `child` for every child element of the current element (at `depth`); each call
    // must consume its element up to its end.
    template <typename Child> void readChildren(int depth, Child child) {
        if (depth > MaxDepth)
            fail(QStringLiteral("布局文件的元素嵌套超过%1层").arg(MaxDepth));
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                child(depth + 1);
            else if (token == QXmlStreamReader::EndElement)
                return;
        }
        checkError();
        fail(QStringLiteral("布局文件不完整"));
    }

    void skip(int depth) {
        readChildren(depth, [this](int d) { skip(d); });
    }

    QString attribute(const char* name) const {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }
    bool hasAttribute(const char* name) const {
        return m_xml.attributes().hasAttribute(QLatin1String(name));
    }

    // A millimetre setting of the page: absent gives the default; present but not a number,
    // negative or too large stops the reading.
    double pageMillimetres(const char* name, double fallback, double minimum) {
        if (!hasAttribute(name))
            return fallback;
        double v = 0;
        if (!parseNumber(attribute(name), &v) || v < minimum || v > MaxPaperMm) {
            fail(QStringLiteral("报表页的%1无效：“%2”")
                     .arg(QString::fromLatin1(name), attribute(name).left(40)));
        }
        return v;
    }

    void readPage(int depth) {
        LayoutPage page;
        page.paperWidth = pageMillimetres("PaperWidth", page.paperWidth, 1);
        page.paperHeight = pageMillimetres("PaperHeight", page.paperHeight, 1);
        page.leftMargin = pageMillimetres("LeftMargin", page.leftMargin, 0);
        page.topMargin = pageMillimetres("TopMargin", page.topMargin, 0);
        page.rightMargin = pageMillimetres("RightMargin", page.rightMargin, 0);
        page.bottomMargin = pageMillimetres("BottomMargin", page.bottomMargin, 0);
        if (page.leftMargin + page.rightMargin >= page.paperWidth ||
            page.topMargin + page.bottomMargin >= page.paperHeight) {
            fail(QStringLiteral("报表页的边距大于纸张（纸张%1×%2毫米）")
                     .arg(page.paperWidth)
                     .arg(page.paperHeight));
        }
        readChildren(depth, [this, &page](int d) {
            if (m_xml.name() == QLatin1String("TfrxMasterData")) {
                readBand(d, page);
            } else {
                noteLeftOut(describeElement(m_xml.name().toString()), objectName());
                skip(d);
            }
        });
        m_layout.pages.append(page);
    }

    void warn(const QString& text) {
        // A hostile file could make thousands of findings; the first hundred tell enough.
        if (m_layout.warnings.size() < 100)
            m_layout.warnings.append(text);
    }

    QString objectName() const {
        const QString name = attribute("Name").left(40);
        return name.isEmpty() ? m_xml.name().toString() : name;
    }

    // Left, Top, Width, Height of an object in pixels; false (with a warning) when one of them
    // is present but unusable. Absent values are 0.
    bool readBox(QRectF* box) {
        double values[4] = {0, 0, 0, 0};
        const char* names[4] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i) {
            if (!hasAttribute(names[i]))
                continue;
            if (!parseNumber(attribute(names[i]), &values[i]) ||
                std::fabs(values[i]) > MaxObjectPixels) {
                warn(QStringLiteral("%1的%2无效（“%3”），未打印")
                         .arg(objectName(), QString::fromLatin1(names[i]),
                              attribute(names[i]).left(40)));
                return false;
            }
        }
        *box = QRectF(values[0], values[1], values[2], values[3]);
        return true;
    }

    // Attributes of a text object that change how it prints but are not followed here.
    void noteTextFeatures(const QString& name) {
        const QString format = attribute("DisplayFormat.FormatStr").trimmed();
        const QString formatKind = attribute("DisplayFormat.Kind").trimmed();
        if (!format.isEmpty() || (!formatKind.isEmpty() && formatKind != QLatin1String("fkText")))
            noteLeftOut(QStringLiteral("显示格式"), name);
        if (!attribute("Highlight.Condition").trimmed().isEmpty())
            noteLeftOut(QStringLiteral("条件高亮"), name);
        const QString rotation = attribute("Rotation").trimmed();
        if (!rotation.isEmpty() && rotation != QLatin1String("0"))
            noteLeftOut(QStringLiteral("文字旋转"), name);
        const QString frame = attribute("Frame.Typ").trimmed();
        if (!frame.isEmpty() && frame != QLatin1String("0") && frame != QLatin1String("[]"))
            noteLeftOut(QStringLiteral("边框"), name);
    }

    void readBand(int depth, LayoutPage& page) {
        LayoutBand band;
        band.dataSet = hasAttribute("DataSet") ? attribute("DataSet") : attribute("DataSetName");
        if (band.dataSet.isEmpty())
            band.dataSet = attribute("DataSetName");
        bool usable = true;
        band.height = DefaultBandHeightPixels;
        if (hasAttribute("Height")) {
            double h = 0;
            if (!parseNumber(attribute("Height"), &h) || h < 0 || h > MaxObjectPixels) {
                warn(QStringLiteral("数据带%1的高度无效（“%2”），未打印")
                         .arg(objectName(), attribute("Height").left(40)));
                usable = false;
            } else {
                band.height = h;
            }
        }
        noteScripts(objectName());
        readChildren(depth, [this, &band](int d) {
            if (m_xml.name() == QLatin1String("TfrxMemoView"))
                readText(band);
            else if (m_xml.name() == QLatin1String("TfrxLineView"))
                readLine(band);
            else
                noteLeftOut(describeElement(m_xml.name().toString()), objectName());
            skip(d);
        });
        if (usable)
            page.bands.append(band);
        else
            m_droppedObjects += int(band.objects.size());
    }

    void readText(LayoutBand& band) {
        LayoutObject object;
        object.kind = LayoutObject::Text;
        LayoutText& t = object.text;
        t.name = objectName();
        if (!readBox(&t.rect)) {
            ++m_droppedObjects;
            return;
        }
        if (t.rect.width() < 0 || t.rect.height() < 0) {
            warn(QStringLiteral("%1的宽度或高度为负，未打印").arg(objectName()));
            ++m_droppedObjects;
            return;
        }
        noteTextFeatures(t.name);
        noteScripts(t.name);
        if (hasAttribute("Font.Name") && !attribute("Font.Name").trimmed().isEmpty())
            t.fontName = attribute("Font.Name").trimmed().left(64);
        if (hasAttribute("Font.Height")) {
            double h = 0;
            if (parseNumber(attribute("Font.Height"), &h) && std::fabs(h) >= MinFontPixels &&
                std::fabs(h) <= MaxFontPixels) {
                t.fontPixels = std::fabs(h);
            } else {
                warn(QStringLiteral("%1的字高无效（“%2”），按%3像素打印")
                         .arg(objectName(), attribute("Font.Height").left(40))
                         .arg(t.fontPixels));
            }
        }
        if (hasAttribute("Font.Style")) {
            bool ok = false;
            const int style = attribute("Font.Style").trimmed().toInt(&ok);
            if (ok) {
                t.bold = style & 1;
                t.italic = style & 2;
                t.underline = style & 4;
            } else {
                warn(QStringLiteral("%1的字体样式无效（“%2”）")
                         .arg(objectName(), attribute("Font.Style").left(40)));
            }
        }
        const QString align = attribute("HAlign").trimmed();
        if (align == QLatin1String("haRight"))
            t.align = LayoutText::Right;
        else if (align == QLatin1String("haCenter"))
            t.align = LayoutText::Center;
        else if (align == QLatin1String("haBlock"))
            t.align = LayoutText::Block;
        else if (!align.isEmpty() && align != QLatin1String("haLeft"))
            warn(QStringLiteral("%1的对齐方式“%2”未知，按左对齐打印")
                     .arg(objectName(), align.left(40)));
        t.text = attribute("Text");
        band.objects.append(object);
    }

    void readLine(LayoutBand& band) {
        LayoutObject object;
        object.kind = LayoutObject::Line;
        QRectF box;
        if (!readBox(&box)) {
            ++m_droppedObjects;
            return;
        }
        object.line.from = box.topLeft();
        object.line.to = QPointF(box.left() + box.width(), box.top() + box.height());
        band.objects.append(object);
    }

    QXmlStreamReader m_xml;
    ReceiptLayout m_layout;
    QList<LeftOut> m_leftOut;
    int m_droppedObjects = 0; // texts and lines not placed for a bad position or size
};

} // namespace

ReceiptLayout ReadReceiptLayout(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty())
        throw StationError(QStringLiteral("布局文件为空"));
    if (bytes.size() > MaxLayoutFileBytes)
        throw StationError(QStringLiteral("布局文件过大（%1字节）").arg(bytes.size()));
    LayoutReader reader(decodeLayoutText(bytes));
    return reader.read();
}

ReceiptLayout LoadReceiptLayout(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(QStringLiteral("无法读取布局文件%1：%2").arg(path, file.errorString()));
    if (file.size() > MaxLayoutFileBytes)
        throw StationError(QStringLiteral("布局文件%1过大（%2字节）").arg(path).arg(file.size()));
    const QByteArray bytes = file.readAll();
    try {
        return ReadReceiptLayout(bytes);
    } catch (const StationError& e) {
        throw StationError(QStringLiteral("%1：%2").arg(path, e.message()));
    }
}
