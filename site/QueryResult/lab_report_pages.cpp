/*
 * Lays a LabReport out on fixed-size pages and paints any one of them with a QPainter. Coordinates
 * are tenths of a millimetre: paint scales by resolution / 254, so 254 units make an inch. The
 * constructor turns the patient block into header lines and the results or organisms into body
 * lines, measuring each line's height with font metrics, and paginate splits the body into pages.
 * paint then draws the header, that page's stored lines and a footer with the page count, so all
 * layout is done once, before any painting.
 */
#include "lab_report_pages.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace queryresult {

namespace {

// A left margin of 15 mm; the content width leaves the same margin on the right.
constexpr double Left = 150;
constexpr double Top = 120;
constexpr double ContentWidth = LabReportPages::PageWidth - 2 * Left;
constexpr double FooterHeight = 110;
// The footer and a bottom margin equal to Top lie below the body area.
constexpr double BodyBottom = LabReportPages::PageHeight - Top - FooterHeight;
constexpr double CellGap = 12;    // space kept free at the right of a cell
constexpr double RowPadding = 14; // space under a row
constexpr double TextSize = 36;   // 3.6 mm characters
constexpr double HospitalSize = 64;
constexpr double TitleSize = 52;

// The pixel size is given in page units, and the painter's scale turns it into device pixels;
// turning hinting off keeps measured widths from snapping to a screen pixel grid that the scaled
// printer painter does not share.
QFont reportFont(double size, bool bold) {
    QFont font(QStringLiteral("SimSun"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(size));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Empty text still reserves one line, so an empty cell never makes its row shorter than the font.
double wrappedHeight(const QString& text, double width, const QFont& font) {
    const QFontMetricsF metrics(font);
    if (text.isEmpty())
        return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text)
        .height();
}

// An eight-character value such as "12345678" becomes "1234.56.78"; values of any other length are
// shown as stored.
QString dateText(const QString& yyyymmdd) {
    if (yyyymmdd.size() == 8)
        return yyyymmdd.left(4) + QLatin1Char('.') + yyyymmdd.mid(4, 2) + QLatin1Char('.') +
               yyyymmdd.mid(6, 2);
    return yyyymmdd;
}

QString labelled(const char* label, const QString& value) {
    return QString::fromUtf8(label) + value;
}

} // namespace

// The height is that of the tallest cell, wrapped within its width less CellGap, plus RowPadding;
// cells beyond the widths list are neither measured nor drawn.
LabReportPages::Line LabReportPages::cells(const QStringList& texts, const QList<double>& widths,
                                           bool bold) const {
    Line line;
    line.kind = Line::Cells;
    line.cells = texts;
    line.widths = widths;
    line.bold = bold;
    const QFont font = reportFont(TextSize, bold);
    for (int i = 0; i < texts.size() && i < widths.size(); ++i)
        line.height =
            std::max(line.height, wrappedHeight(texts.at(i), widths.at(i) - CellGap, font));
    line.height += RowPadding;
    return line;
}

LabReportPages::Line LabReportPages::text(const QString& value, bool bold) const {
    Line line;
    line.kind = Line::Text;
    line.cells = QStringList{value};
    line.bold = bold;
    line.height = wrappedHeight(value, ContentWidth, reportFont(TextSize, bold)) + RowPadding;
    return line;
}

LabReportPages::LabReportPages(const LabReport& report) : m_report(report) {
    // The header rows span 1800 units: four columns of 450, or 450 + 450 + 900.
    const QList<double> quarter{450, 450, 450, 450};
    m_header.append(
        cells({labelled("姓名：", report.name), labelled("性别：", report.sex),
               labelled("年龄：", report.age), labelled("登记号：", report.registrationNo)},
              quarter, false));
    m_header.append(cells({labelled("科室：", report.department), labelled("床号：", report.bed),
                           labelled("标本种类：", report.specimenKind),
                           labelled("标本号：", report.specimenNo)},
                          quarter, false));
    m_header.append(
        cells({labelled("检验日期：", dateText(report.runDate)),
               labelled("送检医生：", report.doctor), labelled("检验项目：", report.items)},
              {450, 450, 900}, false));
    // Must match what drawHeader advances: 64 × 1.5 + 52 × 1.5 + 30 = 204 before the lines and 30
    // after them, so 234 plus the line heights. Changing one side alone shifts the body against
    // the header.
    m_headerHeight = HospitalSize * 1.5 + TitleSize * 1.5 + 30;
    for (const Line& line : m_header)
        m_headerHeight += line.height;
    m_headerHeight += 30;

    QList<Line> body;
    if (!report.microbiology) {
        const QList<double> widths{700, 300, 120, 300, 380};
        Line head = cells({QStringLiteral("项目"), QStringLiteral("结果"), QStringLiteral("标志"),
                           QStringLiteral("单位"), QStringLiteral("参考范围")},
                          widths, true);
        // A non-negative table number lets paginate repeat this table's head after a page break;
        // text lines do not set it, and paginate treats a negative number as outside any table.
        head.table = 0;
        head.isHead = true;
        body.append(head);
        for (const ResultLine& r : report.results) {
            Line row = cells({r.item, r.result, r.mark, r.unit, r.range}, widths, false);
            row.table = 0;
            body.append(row);
        }
        // An empty result list still prints the column heads, followed by the placeholder line.
        if (report.results.isEmpty())
            body.append(text(QStringLiteral("（无检验结果）"), false));
    } else {
        const QList<double> widths{600, 300, 200, 350, 350};
        for (int o = 0; o < report.organisms.size(); ++o) {
            const Organism& organism = report.organisms.at(o);
            if (o > 0) {
                Line gap;
                gap.kind = Line::Gap;
                gap.height = 30;
                body.append(gap);
            }
            body.append(text(labelled("细菌：", organism.name) + QStringLiteral("    ") +
                                 labelled("结果：", organism.finding),
                             true));
            if (!organism.description.isEmpty())
                body.append(text(labelled("说明：", organism.description), false));
            if (organism.sensitivities.isEmpty())
                continue;
            Line head =
                cells({QStringLiteral("抗生素"), QStringLiteral("敏感性"), QStringLiteral("结果"),
                       QStringLiteral("MIC(mg/L)"), QStringLiteral("抑菌圈(mm)")},
                      widths, true);
            // The organism's index numbers its table, so a page break repeats the head of that
            // organism's own table.
            head.table = o;
            head.isHead = true;
            body.append(head);
            for (const Sensitivity& s : organism.sensitivities) {
                Line row =
                    cells({s.antibiotic, s.interpretation, s.mark, s.mic, s.zone}, widths, false);
                row.table = o;
                body.append(row);
            }
        }
        if (report.organisms.isEmpty())
            body.append(text(QStringLiteral("培养结果：无细菌生长"), true));
        Line gap;
        gap.kind = Line::Gap;
        gap.height = 30;
        body.append(gap);
        if (!report.specimenComment.isEmpty())
            body.append(text(labelled("标本评价：", report.specimenComment), false));
        if (!report.expertComment.isEmpty())
            body.append(text(labelled("专家评语：", report.expertComment), false));
    }
    paginate(body);
}

// Walks the body while tracking y from the top of the body area. A line that does not fit starts a
// new page, and the current table head is repeated when the line belongs to that table.
void LabReportPages::paginate(const QList<Line>& body) {
    const double bodyTop = Top + m_headerHeight;
    QList<Line> page;
    double y = bodyTop;
    const Line* currentHead = nullptr;
    for (const Line& line : body) {
        if (line.isHead)
            currentHead = &line;
        else if (line.table < 0)
            currentHead = nullptr;
        // A table's column heads are kept with the table's first row.
        double needed = line.height;
        // A head reserves room for itself and about one row, guessed as the head's own height, so
        // that it does not end a page with no row under it.
        if (line.isHead)
            needed += line.height;
        // The emptiness test places a line taller than the whole body area on its own page, where
        // it runs past BodyBottom, instead of leaving an empty page before it.
        if (y + needed > BodyBottom && !page.isEmpty()) {
            m_pages.append(page);
            page.clear();
            y = bodyTop;
            if (currentHead && !line.isHead) {
                page.append(*currentHead);
                y += currentHead->height;
            }
        }
        // A gap at the top of a page is dropped, and y stays where it was.
        if (line.kind == Line::Gap && page.isEmpty())
            continue;
        page.append(line);
        y += line.height;
    }
    // An empty body still yields one page, so there is always a page to paint and count.
    if (!page.isEmpty() || m_pages.isEmpty())
        m_pages.append(page);
}

double LabReportPages::drawLine(QPainter& painter, const Line& line, double y) const {
    switch (line.kind) {
    case Line::Gap:
        break;
    case Line::Rule:
        painter.drawLine(QPointF(Left, y), QPointF(Left + ContentWidth, y));
        break;
    case Line::Text:
        painter.setFont(reportFont(TextSize, line.bold));
        painter.drawText(QRectF(Left, y, ContentWidth, line.height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.cells.value(0));
        break;
    case Line::Cells: {
        painter.setFont(reportFont(TextSize, line.bold));
        double x = Left;
        // x advances by the full column width while the text box is CellGap narrower, which leaves
        // that strip blank.
        for (int i = 0; i < line.cells.size() && i < line.widths.size(); ++i) {
            painter.drawText(QRectF(x, y, line.widths.at(i) - CellGap, line.height),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.cells.at(i));
            x += line.widths.at(i);
        }
        if (line.isHead) {
            // The rule under a head sits in the middle of its RowPadding, below the text.
            const double under = y + line.height - RowPadding / 2;
            painter.drawLine(QPointF(Left, under), QPointF(Left + ContentWidth, under));
        }
        break;
    }
    }
    return y + line.height;
}

// The y returned must equal Top + m_headerHeight, the point where paginate started the body.
double LabReportPages::drawHeader(QPainter& painter) const {
    double y = Top;
    painter.setFont(reportFont(HospitalSize, true));
    painter.drawText(QRectF(Left, y, ContentWidth, HospitalSize * 1.5),
                     Qt::AlignHCenter | Qt::AlignTop, m_report.hospital);
    y += HospitalSize * 1.5;
    painter.setFont(reportFont(TitleSize, true));
    painter.drawText(QRectF(Left, y, ContentWidth, TitleSize * 1.5),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("检验报告单"));
    y += TitleSize * 1.5;
    painter.drawLine(QPointF(Left, y + 10), QPointF(Left + ContentWidth, y + 10));
    y += 30;
    for (const Line& line : m_header)
        y = drawLine(painter, line, y);
    painter.drawLine(QPointF(Left, y + 10), QPointF(Left + ContentWidth, y + 10));
    return y + 30;
}

void LabReportPages::drawFooter(QPainter& painter, int page) const {
    const double y = BodyBottom + 20;
    painter.drawLine(QPointF(Left, y), QPointF(Left + ContentWidth, y));
    painter.setFont(reportFont(TextSize, false));
    QString time = dateText(m_report.reportDate);
    if (!m_report.reportTime.isEmpty())
        time += QLatin1Char(' ') + m_report.reportTime;
    const QRectF area(Left, y + 15, ContentWidth, FooterHeight - 15);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                     labelled("检验者：", m_report.tester) + QStringLiteral("    ") +
                         labelled("审核者：", m_report.checker) + QStringLiteral("    ") +
                         labelled("报告时间：", time));
    // Uses the same box as the left-aligned text; page is zero-based, so the first page shows 1.
    painter.drawText(area, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("第%1页 共%2页").arg(page + 1).arg(pageCount()));
}

// At 600 dpi the scale is 600 / 254 ≈ 2.36, so a 36-unit character is about 85 device pixels, or
// 3.6 mm. Pages out of range draw nothing.
void LabReportPages::paint(QPainter& painter, int page, int resolution) const {
    if (page < 0 || page >= m_pages.size())
        return;
    // save and restore leave the caller's transform, pen and font as they were.
    painter.save();
    const double scale = resolution / 254.0;
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, 3));
    double y = drawHeader(painter);
    for (const Line& line : m_pages.at(page))
        y = drawLine(painter, line, y);
    drawFooter(painter, page);
    painter.restore();
}

} // namespace queryresult
