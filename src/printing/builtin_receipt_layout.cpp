/*
 * Builds the built-in specimen-return receipt from two constant tables. Each text entry and each
 * line entry is given in millimetres, scaled to layout pixels and appended to one data band. That
 * band goes on a single page.
 */
#include "printing/builtin_receipt_layout.h"

namespace {

// One text object of the receipt. Its rectangle is in millimetres and is converted by px; font
// name, pixel size, weight, alignment and text are copied unchanged.
struct ReceiptText {
    double left, top, width, height; // millimetres in the band
    const char* font;
    int pixels;
    bool bold;
    LayoutText::Align align;
    const char* text;
};

// The specimen-return receipt: one block of 190 x 57 mm per returned specimen.
const ReceiptText receiptTexts[] = {
    {39, 1, 43, 8, "Arial", 24, true, LayoutText::Right, "[frxDB_yw_S.\"YYMC00\"]"},
    {82, 1, 48, 7, "Arial", 24, true, LayoutText::Left, "标本退还回执单"},
    {2, 10, 18, 5, "宋体", 15, false, LayoutText::Left, "申请病区："},
    {23, 10, 27, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"BQMC00\"]"},
    {67, 11, 12, 5, "宋体", 15, false, LayoutText::Left, "床号:"},
    {83, 11, 25, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"CH0000\"]"},
    {138, 10, 13, 5, "宋体", 15, false, LayoutText::Left, "条码："},
    {153, 10, 25, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"TXM000\"]"},
    {2, 18, 17, 5, "宋体", 15, false, LayoutText::Left, "住院号："},
    {22, 18, 26, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"ZYHGHH\"]"},
    {53, 18, 19, 5, "宋体", 15, false, LayoutText::Left, "病人姓名："},
    {73, 18, 21, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"BRXM00\"]"},
    {102, 18, 13, 5, "宋体", 15, false, LayoutText::Left, "性别："},
    {117, 18, 16, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"XB0000\"]"},
    {142, 18, 12, 5, "宋体", 15, false, LayoutText::Left, "年龄："},
    {160, 18, 15, 5, "宋体", 15, false, LayoutText::Left, "[frxDB_yw_S.\"NL0000\"]"},
    {2, 27, 29, 7, "Arial", 21, false, LayoutText::Left, "退回原因:"},
    {34, 27, 146, 7, "Arial", 21, false, LayoutText::Left, "[frxDB_yw_S.\"THYY00\"]"},
    {2, 49, 19, 5, "Arial", 13, false, LayoutText::Left, "退还时间："},
    {23, 49, 23, 5, "Arial", 13, false, LayoutText::Left, "[frxDB_yw_S.\"BBSDRQ\"]"},
    {46, 49, 23, 5, "Arial", 13, false, LayoutText::Left, "[frxDB_yw_S.\"BBSDSJ\"]"},
    {76, 49, 15, 5, "Arial", 13, false, LayoutText::Left, "退还人："},
    {92, 49, 26, 5, "Arial", 13, false, LayoutText::Left, "[frxDB_yw_S.\"THRXM0\"]"},
};

// A line runs from (left, top) to (left + width, top + height), so width 0 draws a vertical line;
// for example, {0, 25, 190, 0} runs from (0, 25) to (190, 25) mm.
struct ReceiptLine {
    double left, top, width, height; // millimetres in the band; 0 height: horizontal
};

// The frame: horizontal rules above the block, under the patient data, under the reason and
// at the bottom; the two sides.
const ReceiptLine receiptLines[] = {
    {0, 0, 190, 0},  {0, 25, 190, 0}, {0, 47, 190, 0},
    {0, 56, 191, 0}, {0, 0, 0, 56},   {190, 0, 0, 56},
};

// Converts millimetres to layout pixels. Every position and size in the band passes through here,
// while font sizes are already in pixels.
double px(double mm) {
    return mm * LayoutUnits::PixelsPerMm;
}

} // namespace

ReceiptLayout BuiltInReceiptLayout() {
    LayoutBand band;
    band.dataSet = QStringLiteral("frxDB_yw_S");
    // 57 mm is one more than the bottom rule and the side lines at 56 mm, so the whole frame lies
    // inside the band.
    band.height = px(57);
    for (const ReceiptText& item : receiptTexts) {
        LayoutObject object;
        object.kind = LayoutObject::Text;
        object.text.rect = QRectF(px(item.left), px(item.top), px(item.width), px(item.height));
        object.text.fontName = QString::fromUtf8(item.font);
        object.text.fontPixels = item.pixels;
        object.text.bold = item.bold;
        object.text.align = item.align;
        // fromUtf8 because the table's Chinese captions are held as UTF-8 bytes.
        object.text.text = QString::fromUtf8(item.text);
        band.objects.append(object);
    }
    for (const ReceiptLine& item : receiptLines) {
        LayoutObject object;
        object.kind = LayoutObject::Line;
        object.line.from = QPointF(px(item.left), px(item.top));
        object.line.to = QPointF(px(item.left + item.width), px(item.top + item.height));
        band.objects.append(object);
    }
    LayoutPage page;
    // 210 mm less 10 mm margins on each side leaves the 190 mm the frame spans; 90 mm less 20 mm
    // leaves 70 mm, room for one 57 mm band.
    page.paperWidth = 210;
    page.paperHeight = 90;
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 10;
    page.bands.append(band);
    ReceiptLayout layout;
    layout.pages.append(page);
    return layout;
}
