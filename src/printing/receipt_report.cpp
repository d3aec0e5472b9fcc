#include "printing/receipt_report.h"

#include "printing/page_target.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Inner gaps of a text box, in pixels, as the report designer leaves them.
constexpr double TextGapX = 2;
constexpr double TextGapY = 1;

// Removes control characters a printer would act on; line breaks (CR LF, CR, LF) become one
// line feed and tabs a space.
QString cleanText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out.append(c);
        } else if (c == QLatin1Char('\t')) {
            out.append(QLatin1Char(' '));
        } else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            continue;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Where the blocks of one page go.
struct PlacedBlock {
    const LayoutBand* band;
    int row;
    double topPx; // from the paper's top edge
};
struct PlacedPage {
    const LayoutPage* page;
    QList<PlacedBlock> blocks;
};

// The pages the blocks take; placing stops once there are more than MaxReceiptPages.
QList<PlacedPage> placeBlocks(const ReceiptLayout& layout, const LayoutDataSet& data,
                              QStringList* warnings) {
    QList<PlacedPage> pages;
    for (const LayoutPage& page : layout.pages) {
        const double top = page.topMargin * LayoutUnits::PixelsPerMm;
        const double bottom = (page.paperHeight - page.bottomMargin) * LayoutUnits::PixelsPerMm;
        PlacedPage current{&page, {}};
        double y = top;
        for (const LayoutBand& band : page.bands) {
            if (band.dataSet.compare(data.name, Qt::CaseInsensitive) != 0) {
                warnings->append(
                    QStringLiteral("数据带的数据集“%1”不存在，未打印").arg(band.dataSet.left(40)));
                continue;
            }
            for (int row = 0; row < data.rows.size(); ++row) {
                // A block that does not fit goes to the next page, unless the page is still
                // empty (a block taller than the page is printed as far as it goes).
                if (y + band.height > bottom && !current.blocks.isEmpty()) {
                    pages.append(current);
                    if (pages.size() > MaxReceiptPages)
                        return pages;
                    current.blocks.clear();
                    y = top;
                }
                current.blocks.append({&band, row, y});
                y += band.height;
            }
        }
        if (!current.blocks.isEmpty())
            pages.append(current);
        if (pages.size() > MaxReceiptPages)
            return pages;
    }
    return pages;
}

// Whether any block draws a mark: a line, or a text that is not blank for its row.
bool drawsSomething(const QList<PlacedPage>& pages, const LayoutDataSet& data) {
    for (const PlacedPage& page : pages) {
        for (const PlacedBlock& block : page.blocks) {
            for (const LayoutObject& object : block.band->objects) {
                if (object.kind == LayoutObject::Line
                        ? object.line.from != object.line.to
                        : !FillLayoutText(object.text.text, data, block.row, nullptr)
                               .trimmed()
                               .isEmpty())
                    return true;
            }
        }
    }
    return false;
}

// Notes a text that runs past its box, once per object and amount.
void noteOverflow(const LayoutText& t, const QString& text, double excessDevicePx, int resolution,
                  bool wide, QStringList* overflows) {
    const double mm = excessDevicePx / resolution * 25.4;
    if (mm < 0.1 || overflows->size() >= 100)
        return;
    QString shown = text.simplified();
    if (shown.size() > 30)
        shown = shown.left(30) + QStringLiteral("…");
    const QString note = QStringLiteral("%1的文字%2出框%3毫米：“%4”")
                             .arg(t.name.isEmpty() ? QStringLiteral("文字对象") : t.name,
                                  wide ? QStringLiteral("宽") : QStringLiteral("高"))
                             .arg(mm, 0, 'f', 1)
                             .arg(shown);
    if (!overflows->contains(note))
        overflows->append(note);
}

QFont layoutFont(const LayoutText& t, double scale) {
    QFont font(t.fontName);
    font.setPixelSize(std::max(1, int(t.fontPixels * scale + 0.5)));
    font.setBold(t.bold);
    font.setItalic(t.italic);
    font.setUnderline(t.underline);
    return font;
}

int alignmentFlags(LayoutText::Align align) {
    switch (align) {
    case LayoutText::Right:
        return Qt::AlignRight;
    case LayoutText::Center:
        return Qt::AlignHCenter;
    case LayoutText::Block:
        return Qt::AlignJustify;
    case LayoutText::Left:
        break;
    }
    return Qt::AlignLeft;
}

void drawBlock(QPainter& painter, const LayoutPage& page, const PlacedBlock& block,
               const LayoutDataSet& data, int resolution, LayoutPrintResult* result) {
    const double scale = resolution / 96.0;
    const QPointF origin(page.leftMargin * LayoutUnits::PixelsPerMm, block.topPx);
    for (const LayoutObject& object : block.band->objects) {
        if (object.kind == LayoutObject::Line) {
            painter.setPen(QPen(Qt::black, std::max(1.0, scale), Qt::SolidLine, Qt::SquareCap));
            painter.drawLine((origin + object.line.from) * scale,
                             (origin + object.line.to) * scale);
            continue;
        }
        const LayoutText& t = object.text;
        const QString text = FillLayoutText(t.text, data, block.row, &result->warnings);
        if (text.isEmpty())
            continue;
        const QRectF box(QPointF((origin + t.rect.topLeft()) * scale), t.rect.size() * scale);
        const QRectF inner =
            box.adjusted(TextGapX * scale, TextGapY * scale, -TextGapX * scale, -TextGapY * scale);
        const QFont font = layoutFont(t, scale);
        // A box one line high keeps its text on that line, even where the text is a little
        // wider than the box (a label such as "申请病区：" is not broken in two); a taller box
        // wraps its text at words. Nothing is clipped, so no part of a value is lost.
        const QFontMetricsF metrics(font, painter.device());
        const bool oneLine = inner.height() < 2 * metrics.lineSpacing();
        if (oneLine) {
            // Lines past the first run below the box; each may also run past its right edge.
            const QStringList lines = text.split(QLatin1Char('\n'));
            double widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            noteOverflow(t, text, widest - inner.width(), resolution, true, &result->overflows);
            noteOverflow(t, text, double(lines.size() - 1) * metrics.lineSpacing(), resolution,
                         false, &result->overflows);
        } else {
            const QRectF needed = metrics.boundingRect(
                QRectF(0, 0, std::max(1.0, inner.width()), 1e9),
                alignmentFlags(t.align) | Qt::AlignTop | Qt::TextWordWrap, text);
            noteOverflow(t, text, needed.height() - inner.height(), resolution, false,
                         &result->overflows);
        }
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(inner,
                         alignmentFlags(t.align) | Qt::AlignTop | Qt::TextDontClip |
                             (oneLine ? 0 : Qt::TextWordWrap),
                         text);
        painter.restore();
    }
}

} // namespace

int LayoutDataSet::columnIndex(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString FillLayoutText(const QString& text, const LayoutDataSet& data, int row,
                       QStringList* warnings) {
    static const QRegularExpression expression(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression field(
        QStringLiteral("^\\s*([^\".]+?)\\s*\\.\\s*\"([^\"]*)\"\\s*$"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append(text.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        const QRegularExpressionMatch f = field.match(m.captured(1));
        int column = -1;
        if (f.hasMatch() && f.captured(1).compare(data.name, Qt::CaseInsensitive) == 0)
            column = data.columnIndex(f.captured(2));
        if (column < 0) {
            if (warnings && !warnings->contains(m.captured(0).left(80)) && warnings->size() < 100)
                warnings->append(
                    QStringLiteral("无法取值的表达式：%1").arg(m.captured(0).left(80)));
            continue;
        }
        if (row >= 0 && row < data.rows.size() && column < data.rows.at(row).size())
            out.append(data.rows.at(row).at(column));
    }
    out.append(text.mid(last));
    return cleanText(out);
}

LayoutPrintResult PrintLayout(const ReceiptLayout& layout, const LayoutDataSet& data,
                              PageTarget& target, const QString& jobName) {
    LayoutPrintResult result;
    result.warnings = layout.warnings;
    const QList<PlacedPage> pages = placeBlocks(layout, data, &result.warnings);
    if (pages.isEmpty()) {
        result.error = data.rows.isEmpty()
                           ? QStringLiteral("没有要打印的数据")
                           : QStringLiteral("布局中没有数据集为“%1”的主数据带").arg(data.name);
        return result;
    }
    if (pages.size() > MaxReceiptPages) {
        result.error =
            QStringLiteral("按此布局一张回执要打印超过%1页（上限），未打印").arg(MaxReceiptPages);
        return result;
    }
    if (!drawsSomething(pages, data)) {
        result.error =
            QStringLiteral("按此布局打印出的是空白页（文字都没有内容，也没有线条），未打印");
        return result;
    }
    auto pageSize = [](const LayoutPage& p) { return QSizeF(p.paperWidth, p.paperHeight); };
    QPainter* painter = target.begin(jobName, pageSize(*pages.first().page), &result.error);
    if (!painter)
        return result;
    for (int i = 0; i < pages.size(); ++i) {
        const PlacedPage& page = pages.at(i);
        if (i > 0 && !target.newPage(pageSize(*page.page), &result.error)) {
            // A job without all its pages must not reach paper as if it were whole.
            target.abort();
            result.pages = 0;
            result.blocks = 0;
            return result;
        }
        for (const PlacedBlock& block : page.blocks) {
            drawBlock(*painter, *page.page, block, data, target.resolution(), &result);
            ++result.blocks;
        }
        ++result.pages;
    }
    result.printed = target.finish(&result.error);
    return result;
}
