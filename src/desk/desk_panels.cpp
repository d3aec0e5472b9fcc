// Building the desk window's panels and placing their controls at design positions.

#include "desk/tfrm_jy_skqd.h"

#include "desk/desk_grid_delegate.h"
#include "desk/desk_widgets.h"
#include "messages/message_helpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace desk_widgets;

// Lays the bottom bar out with a box layout: the three colour legend labels, a stretch, then the
// logo and the exit button; of these only the legend labels join m_placed, so applyScale sizes the
// logo and the button itself.
void TFrmJY_SKQD::buildBottomBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(12);
    const struct {
        const char* name;
        const char* text;
        QColor colour;
    } legend[] = {{"lblWJY", "未检验", QColor(255, 0, 0)},
                  {"lblYSH", "已审核", QColor(255, 128, 192)},
                  {"lblYDY", "已打印", QColor(0, 255, 0)}};
    for (const auto& item : legend) {
        auto* label = new QLabel(QString::fromUtf8(item.text));
        label->setObjectName(QString::fromLatin1(item.name));
        label->setFont(SongtiFont(13, true));
        // The legend colour goes into the WindowText role, the colour a QLabel draws its text in,
        // so each caption shows red, pink or green.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, item.colour);
        label->setPalette(palette);
        row->addWidget(label);
        // Recorded as not positioned: placeControls only gives it a Songti font of 13 design
        // pixels at the current scale, while the row layout keeps deciding where it sits.
        m_placed.append({label, QRect(), 13, LeftPanel, false});
    }
    row->addStretch(1);
    imgLogo = new QLabel;
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->installEventFilter(this);
    row->addWidget(imgLogo);
    TBtnExit = new QPushButton(QStringLiteral("关闭(&X)"));
    TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    TBtnExit->setAutoDefault(false);
    row->addWidget(TBtnExit);
}

// The search panel has no layout: every label, edit, group box and button is recorded with a
// design rectangle on the left-panel factor, and none gets a geometry until applyScale runs
// placeControls.
QWidget* TFrmJY_SKQD::buildSearchPanel() {
    m_searchPanel = new QWidget;
    m_searchPanel->setObjectName(QStringLiteral("pnlSearch"));
    QWidget* panel = m_searchPanel;
    // Captions get a design height of 0, which placeControls turns into the label font's line
    // height plus 2 pixels.
    placeLabel(panel, QStringLiteral("lblGHH"), QStringLiteral("挂号号:"), 6, 8, 12, LeftPanel);
    placeLabel(panel, QStringLiteral("lblICKH"), QStringLiteral("卡  号: "), 4, 35, 12, LeftPanel);
    placeLabel(panel, QStringLiteral("lblTXM"), QStringLiteral("条形码: "), 5, 61, 12, LeftPanel);

    const auto edit = [&](const char* name, const QRect& design, bool bold) {
        auto* box = new QLineEdit(panel);
        box->setObjectName(QString::fromLatin1(name));
        QFont font = box->font();
        font.setBold(bold);
        box->setFont(font);
        place(box, design, 15, LeftPanel);
        return box;
    };
    // The two short edits end at design x 205, three pixels before the button column at 208; the
    // barcode edit at y 56 lies below both buttons, so it may run on to x 288.
    edtGHH = edit("edtGHH", QRect(52, 4, 153, 23), false);
    EditICKh = edit("EditICKh", QRect(52, 30, 153, 23), true);
    Edit_TXM = edit("Edit_TXM", QRect(52, 56, 236, 23), true);

    rgJGZT = new QGroupBox(QStringLiteral("状态"), panel);
    rgJGZT->setObjectName(QStringLiteral("rgJGZT"));
    auto* choices = new QHBoxLayout(rgJGZT);
    choices->setContentsMargins(4, 0, 4, 0);
    choices->setSpacing(2);
    m_statusGroup = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("未打印"), QStringLiteral("已打印"),
                             QStringLiteral("全　部")};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(items[i], rgJGZT);
        radio->setObjectName(QStringLiteral("rgJGZT_%1").arg(i));
        m_statusGroup->addButton(radio, i);
        choices->addWidget(radio, 1);
        m_placed.append({radio, QRect(), 12, LeftPanel, false});
    }
    place(rgJGZT, QRect(5, 81, 196, 39), 12, LeftPanel);

    const auto button = [&](const char* name, const QString& text, const QRect& design) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        place(b, design, 12, LeftPanel);
        return b;
    };
    btnClear = button("btnClear", QStringLiteral("清空信息"), QRect(208, 3, 81, 25));
    btnReadK = button("btnReadK", QStringLiteral("读卡"), QRect(208, 29, 81, 25));
    btnPrint = button("btnPrint", QStringLiteral("打印(&P)"), QRect(208, 87, 89, 32));
    return panel;
}

// The list grid is not recorded in m_placed: scaleGrids sets its font and row heights and
// fitListColumns its column widths; the delegate reads the same model the grid shows.
void TFrmJY_SKQD::buildListGrid() {
    DBGridEh2 = ReadOnlyGrid(QStringLiteral("DBGridEh2"), m_listModel);
    DBGridEh2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh2->setItemDelegate(new DeskGridDelegate(m_listModel, DBGridEh2));
    DBGridEh2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    DBGridEh2->verticalHeader()->setVisible(true);
    DBGridEh2->setShowGrid(true);
    QPalette palette = DBGridEh2->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, Qt::black);
    DBGridEh2->setPalette(palette);
}

// Records a design rectangle of the given width and height 0; placeControls replaces a width of 0
// or less by the label's size hint and the height 0 by its font's line height plus 2.
QLabel* TFrmJY_SKQD::placeLabel(QWidget* parent, const QString& name, const QString& text, int x,
                                int y, int fontPixels, Panel panel, int width, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    place(label, QRect(x, y, width, 0), fontPixels, panel);
    return label;
}

// Only records the widget; placeControls applies font and geometry when applyScale finds the scale
// or a panel factor changed, so a widget recorded after that sees nothing until the next change.
void TFrmJY_SKQD::place(QWidget* widget, const QRect& design, int fontPixels, Panel panel) {
    m_placed.append({widget, design, fontPixels, panel, true});
}

// Places the title and 13 caption and value pairs at fixed design positions on the header factor;
// each value label starts after its caption and runs to the item's end.
QWidget* TFrmJY_SKQD::buildHeaderPanel() {
    pnlHeader = WhitePanel(QStringLiteral("pnlHeader"));
    QWidget* p = pnlHeader;
    placeLabel(p, QStringLiteral("lblTitle"), QStringLiteral("检验结果数据"), 256, 8, 16,
               HeaderPanel);
    // Caption, its place, the value's field and the design x where the value's room ends.
    const struct {
        const char* name;
        const char* caption;
        int x, y;
        const char* field;
        int end;
        bool bold;
    } items[] = {
        {"lblJYXM", "检验项目:", 8, 16, "ZLXMJC", 250, false},
        {"lblYBH", "样 本 号:", 461, 19, "ybh000", 580, false},
        {"lblXM", "姓   名:", 14, 36, "brxm00", 112, true},
        {"lblXB", "性    别:", 114, 36, "xb0000", 207, false},
        {"lblNL", "年    龄:", 209, 36, "NL0000", 334, false},
        {"lblZYHGHH", "住 院 号:", 336, 37, "ZYHGHH", 459, false},
        {"lblSQKS", "申请科室:", 461, 37, "SQKSMC", 580, false},
        {"lblCH", "床   号:", 13, 54, "CH0000", 112, false},
        {"lblBBZL", "标本种类:", 114, 54, "BBMC00", 207, false},
        {"lblSQRQ", "申请日期:", 209, 54, "SQ0000", 334, false},
        {"lblCYRQ", "采样日期:", 336, 55, "CYRQ00", 459, false},
        {"lblLCZD", "临床诊断:", 461, 55, "ZDMC00", 580, false},
        {"lblBZ", "备   注:", 12, 73, "BBBZ00", 580, false},
    };
    // Captions are measured at the 12-pixel design size, so value positions stay in design units
    // and are scaled later with everything else.
    QFontMetrics metrics(SongtiFont(12));
    for (const auto& item : items) {
        QLabel* caption =
            placeLabel(p, QString::fromLatin1(item.name), QString::fromUtf8(item.caption), item.x,
                       item.y, 12, HeaderPanel);
        if (QString::fromLatin1(item.name) == QLatin1String("lblZYHGHH"))
            lblZYHGHH = caption;
        // The value starts 2 design pixels after the caption's text: a caption 60 pixels wide at x
        // 461 puts the value at 523, with 580 minus 523, 57 pixels, of width.
        const int valueX = item.x + metrics.horizontalAdvance(caption->text()) + 2;
        // Named txt plus the upper-cased field, so ybh000 gives txtYBH000; btnClearClick empties
        // labels whose names do not start with lbl. The bold patient name is raised 2 design
        // pixels and drawn at 14.
        QLabel* value =
            placeLabel(p, QStringLiteral("txt") + QString::fromLatin1(item.field).toUpper(),
                       QString(), valueX, item.y - (item.bold ? 2 : 0), item.bold ? 14 : 12,
                       HeaderPanel, item.end - valueX, item.bold);
        // The field property names the query column the label shows; m_valueLabels gathers the
        // value labels of header and footer alike.
        value->setProperty("field", QString::fromLatin1(item.field));
        m_valueLabels.append(value);
    }
    return p;
}

// The footer is one row at design y 9 on the header factor; its value names keep the field's case,
// e.g. txtPY0000.
QWidget* TFrmJY_SKQD::buildFooterPanel() {
    pnlFooter = WhitePanel(QStringLiteral("pnlFooter"));
    QWidget* p = pnlFooter;
    const struct {
        const char* name;
        const char* caption;
        int x;
        const char* field;
        int end;
        bool shown;
    } items[] = {{"lblJYRQ", "检验日期:", 97, "PY0000", 359, true},
                 {"lblSHR", "审 核 人:", 208, "JYRXM0", 359, false},
                 {"lblBGR", "报 告 人:", 361, "BGRXM0", 580, true}};
    QFontMetrics metrics(SongtiFont(12));
    for (const auto& item : items) {
        QLabel* caption = placeLabel(p, QString::fromLatin1(item.name),
                                     QString::fromUtf8(item.caption), item.x, 9, 12, HeaderPanel);
        const int valueX = item.x + metrics.horizontalAdvance(caption->text()) + 2;
        QLabel* value = placeLabel(p, QStringLiteral("txt") + QString::fromLatin1(item.field),
                                   QString(), valueX, 9, 12, HeaderPanel, item.end - valueX);
        value->setProperty("field", QString::fromLatin1(item.field));
        m_valueLabels.append(value);
        // The reviewer pair is built, recorded and placed like the others but stays hidden.
        caption->setVisible(item.shown);
        value->setVisible(item.shown);
    }
    return p;
}

// Stacks a strip of column captions and dotted rules above the result grid, whose own header rows
// are hidden so the strip stands in for them.
QWidget* TFrmJY_SKQD::buildResultPanel() {
    pnlJYJG = WhitePanel(QStringLiteral("pnlJYJG"));
    auto* column = new QVBoxLayout(pnlJYJG);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_resultStrip = WhitePanel(QStringLiteral("pnlJYJGTitle"));
    const struct {
        const char* text;
        int x, y;
    } captions[] = {{"编号", 18, 10},  {"项    目", 112, 10}, {"结果", 221, 10},
                    {"单位", 306, 10}, {"参考值", 391, 10},   {"检验方法", 488, 8}};
    int n = 0;
    for (const auto& c : captions)
        placeLabel(m_resultStrip, QStringLiteral("lblJG%1").arg(++n), QString::fromUtf8(c.text),
                   c.x, c.y - 6, 12, RightPanel);
    for (int i = 0; i < 2; ++i) {
        auto* line = new QFrame(m_resultStrip);
        line->setObjectName(QStringLiteral("lineJG%1").arg(i + 1));
        line->setFrameShape(QFrame::NoFrame);
        line->setStyleSheet(QStringLiteral("border-top: 1px dotted #606060;"));
        // Dotted rules across 580 design pixels at y 1 and 22; a font size of 0 makes
        // placeControls leave their font alone.
        place(line, QRect(0, i == 0 ? 1 : 22, 580, 1), 0, RightPanel);
    }
    column->addWidget(m_resultStrip);

    // Column widths come from scaleGrids: the model's design widths times the right-panel factor.
    DBGridEh_JYJG = ReadOnlyGrid(QStringLiteral("DBGridEh_JYJG"), m_resultModel);
    DBGridEh_JYJG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh_JYJG->horizontalHeader()->setVisible(false);
    DBGridEh_JYJG->verticalHeader()->setVisible(false);
    DBGridEh_JYJG->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_JYJG->setFrameShape(QFrame::NoFrame);
    DBGridEh_JYJG->setShowGrid(false);
    MakeWhite(DBGridEh_JYJG);
    column->addWidget(DBGridEh_JYJG, 1);
    return pnlJYJG;
}

// Stacks organisms with sample comments above sensitivities with expert comments; applyScale fixes
// the upper tabs at 192 design pixels and the lower ones take the rest.
QWidget* TFrmJY_SKQD::buildMicrobiologyPanel() {
    pnlXJJG = WhitePanel(QStringLiteral("pnlXJJG"));
    auto* column = new QVBoxLayout(pnlXJJG);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    tabBBJD = new QTabWidget;
    tabBBJD->setObjectName(QStringLiteral("tabBBJD"));
    DBGridEh_BBJD = ReadOnlyGrid(QStringLiteral("DBGridEh_BBJD"), m_organismModel);
    MakeWhite(DBGridEh_BBJD);
    DBGridEh_BBJD->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh_BBJD->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_BBJD->verticalHeader()->setVisible(false);
    tabBBJD->addTab(DBGridEh_BBJD, QStringLiteral("标本鉴定结果"));
    Memo_BBPY = new QPlainTextEdit;
    Memo_BBPY->setObjectName(QStringLiteral("Memo_BBPY"));
    Memo_BBPY->setReadOnly(true);
    tabBBJD->addTab(Memo_BBPY, QStringLiteral("标本评语"));
    column->addWidget(tabBBJD);

    tabYMJG = new QTabWidget;
    tabYMJG->setObjectName(QStringLiteral("tabYMJG"));
    DBGridEh_YMJG = ReadOnlyGrid(QStringLiteral("DBGridEh_YMJG"), m_sensitivityModel);
    MakeWhite(DBGridEh_YMJG);
    DBGridEh_YMJG->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh_YMJG->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_YMJG->verticalHeader()->setVisible(false);
    tabYMJG->addTab(DBGridEh_YMJG, QStringLiteral("药敏结果"));
    Memo_ZJPY = new QPlainTextEdit;
    Memo_ZJPY->setObjectName(QStringLiteral("Memo_ZJPY"));
    Memo_ZJPY->setReadOnly(true);
    Memo_ZJPY->setEnabled(false);
    tabYMJG->addTab(Memo_ZJPY, QStringLiteral("专家评语"));
    column->addWidget(tabYMJG, 1);
    return pnlXJJG;
}
