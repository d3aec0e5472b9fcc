#include "printing/receipt_layout.h"

#include "core/station_error.h"
#include "platform/gbk.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Paper larger than this (a 10 m roll) is a fault of the file, not a receipt.
constexpr double MaxPaperMm = 10000;
// Object positions and sizes beyond this many pixels (about 26 m) are faults of the file.
constexpr double MaxObjectPixels = 100000;
// Deepest element nesting read; a layout needs four levels.
constexpr int MaxDepth = 256;
constexpr double MinFontPixels = 1;
constexpr double MaxFontPixels = 500;

// The file's text: UTF-8 when it is valid UTF-8, GBK otherwise. The XML declaration is dropped
// because its encoding name no longer applies to the decoded text.
QString decodeLayoutText(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    if (utf8.hasError())
        text = FromGbk(body);
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    text.remove(declaration);
    return text;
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
        readChildren(1, [this](int depth) {
            if (m_xml.name() == QLatin1String("TfrxReportPage"))
                readPage(depth);
            else
                skip(depth);
        });
        // Anything after the root element must still be well-formed.
        while (!m_xml.atEnd())
            m_xml.readNext();
        checkError();
        if (m_layout.pages.isEmpty())
            fail(QStringLiteral("布局文件中没有报表页（TfrxReportPage）"));
        return std::move(m_layout);
    }

private:
    [[noreturn]] void fail(const QString& reason) const { throw StationError(reason); }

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
            if (m_xml.name() == QLatin1String("TfrxMasterData"))
                readBand(d, page);
            else
                skip(d);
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

    void readBand(int depth, LayoutPage& page) {
        LayoutBand band;
        band.dataSet = hasAttribute("DataSet") ? attribute("DataSet") : attribute("DataSetName");
        if (band.dataSet.isEmpty())
            band.dataSet = attribute("DataSetName");
        bool usable = true;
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
        readChildren(depth, [this, &band](int d) {
            if (m_xml.name() == QLatin1String("TfrxMemoView"))
                readText(band);
            else if (m_xml.name() == QLatin1String("TfrxLineView"))
                readLine(band);
            skip(d);
        });
        if (usable)
            page.bands.append(band);
    }

    void readText(LayoutBand& band) {
        LayoutObject object;
        object.kind = LayoutObject::Text;
        LayoutText& t = object.text;
        if (!readBox(&t.rect))
            return;
        if (t.rect.width() < 0 || t.rect.height() < 0) {
            warn(QStringLiteral("%1的宽度或高度为负，未打印").arg(objectName()));
            return;
        }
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
        if (!readBox(&box))
            return;
        object.line.from = box.topLeft();
        object.line.to = QPointF(box.left() + box.width(), box.top() + box.height());
        band.objects.append(object);
    }

    QXmlStreamReader m_xml;
    ReceiptLayout m_layout;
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
