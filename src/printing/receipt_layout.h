#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

// A receipt layout, read from a layout file of the report designer the station's receipts were
// designed with (XML, usually "JY_BBTHHZD.fr3"). Only what a receipt needs is kept: report
// pages with their paper and margins, the master-data bands on them and the text and line
// objects in those bands. Other bands, objects and attributes of the file are passed over.
//
// Units are the file's: paper and margins in millimetres, band heights and object positions
// in pixels at 96 dpi, relative to the top left corner of their band.
namespace LayoutUnits {
constexpr double PixelsPerMm = 3.77953;
} // namespace LayoutUnits

// Height given to a master-data band whose file states none: one 5 mm line of the receipt's
// smaller text (the layout files of the receipt designer always write a band's height, so this
// only serves hand-made files; with 0 every row's block would print over the one before).
constexpr double DefaultBandHeightPixels = 5 * LayoutUnits::PixelsPerMm;

struct LayoutText {
    enum Align { Left, Right, Center, Block };
    QString name; // the object's name in the file, for findings
    QRectF rect;
    QString fontName = QStringLiteral("Arial");
    double fontPixels = 13; // character height in pixels (the file stores it negative)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Align align = Left;
    QString text; // with [dataset."FIELD"] expressions
};

struct LayoutLine {
    QPointF from;
    QPointF to;
};

// One object of a band, in the order of the file (later objects are drawn over earlier ones).
struct LayoutObject {
    enum Kind { Text, Line };
    Kind kind = Text;
    LayoutText text;
    LayoutLine line;
};

// A master-data band: printed once for every row of its dataset, one block below the other.
struct LayoutBand {
    QString dataSet;
    double height = 0;
    QList<LayoutObject> objects;
};

struct LayoutPage {
    double paperWidth = 210;
    double paperHeight = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    QList<LayoutBand> bands;
};

struct ReceiptLayout {
    QList<LayoutPage> pages;
    // What was read but cannot be printed as written (an object with a bad size, an unknown
    // alignment), one text per finding, for the administrators' preview.
    QStringList warnings;
    // What the file holds that receipts do not print at all (bands other than master data,
    // pictures, shapes, scripts, display formats), one text per kind with where it occurs.
    QStringList leftOut;
};

// Largest layout file read, in bytes; a receipt layout is a few kilobytes.
constexpr qint64 MaxLayoutFileBytes = 16 * 1024 * 1024;

// Reads a layout from the bytes of a layout file. The text is UTF-16 or UTF-32 when it starts
// with their byte-order mark (or, for UTF-16, with "<" and a zero byte), else UTF-8, or GBK when
// the bytes are not valid UTF-8. Raises StationError with the reason when the file cannot serve
// as a layout at all: empty, not XML, cut short, not a report, no page, a page whose paper or
// margins are unusable, or nothing printable left on any master-data band. Objects that cannot
// be placed are left out with a warning.
ReceiptLayout ReadReceiptLayout(const QByteArray& bytes);

// Reads the layout file at `path`; raises StationError naming the file when it cannot be read.
ReceiptLayout LoadReceiptLayout(const QString& path);
