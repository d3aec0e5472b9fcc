#pragma once

#include "lab_report.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QStringList>

class QPainter;

namespace queryresult {

// The printed pages of a laboratory report on A4 paper. Every page carries the hospital, the
// title, the patient header (name and specimen number among it) and the footer with tester,
// checker, report time and "第N页 共M页"; the body holds the ordinary results or the
// microbiology findings, a table's column heads repeated on each page it continues on.
//
// Lengths are tenths of a millimetre; paint() scales them to the device.
class LabReportPages {
public:
    static constexpr double PageWidth = 2100;
    static constexpr double PageHeight = 2970;

    explicit LabReportPages(const LabReport& report);

    static QSizeF pageMm() { return {PageWidth / 10, PageHeight / 10}; }
    int pageCount() const { return int(m_pages.size()); }
    // Draws page `page` (from 0) on a painter whose device has `resolution` dots per inch and
    // its origin at the paper's top left corner.
    void paint(QPainter& painter, int page, int resolution) const;

private:
    struct Line {
        enum Kind { Cells, Text, Rule, Gap };
        Kind kind = Cells;
        QStringList cells;
        QList<double> widths;
        bool bold = false;
        double height = 0;
        int table = -1;      // index of the table a row belongs to, -1 outside tables
        bool isHead = false; // the column heads of that table
    };

    Line cells(const QStringList& texts, const QList<double>& widths, bool bold) const;
    Line text(const QString& text, bool bold) const;
    void paginate(const QList<Line>& body);
    double drawLine(QPainter& painter, const Line& line, double y) const;
    double drawHeader(QPainter& painter) const;
    void drawFooter(QPainter& painter, int page) const;

    LabReport m_report;
    QList<Line> m_header;
    double m_headerHeight = 0;
    QList<QList<Line>> m_pages;
};

} // namespace queryresult
