#include "desk/tfrm_jy_skqd.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "desk/desk_colours.h"
#include "desk/desk_grid_delegate.h"
#include "desk/query_table_model.h"
#include "messages/message_helpers.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Design size of the desk and of its two sides.
constexpr double kDesignWidth = 885;
constexpr double kDesignHeight = 566;
constexpr double kLeftDesignWidth = 305;
constexpr double kRightDesignWidth = kDesignWidth - kLeftDesignWidth;
// Fonts and heights grow with the screen up to this factor; beyond it the extra room goes to
// the list and the result grids.
constexpr double kMaxScale = 1.6;

QFont songFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}

QPalette whitePalette(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    return palette;
}

QWidget* whitePanel(const QString& name) {
    auto* panel = new QWidget;
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    panel->setPalette(whitePalette(panel));
    return panel;
}

QTableView* readOnlyGrid(const QString& name, QueryTableModel* model) {
    auto* grid = new QTableView;
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return grid;
}

// The small logo of the bottom bar: a test tube over the laboratory's name.
QPixmap logoPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath badge;
    badge.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h * 0.25, h * 0.25);
    p.fillPath(badge, QColor(28, 96, 160));
    QPainterPath tube;
    tube.addRoundedRect(QRectF(h * 0.3, h * 0.15, h * 0.26, h * 0.7), h * 0.13, h * 0.13);
    p.fillPath(tube, Qt::white);
    p.fillRect(QRectF(h * 0.3, h * 0.5, h * 0.26, h * 0.22), QColor(230, 60, 80));
    p.setPen(Qt::white);
    p.setFont(songFont(int(h * 0.55), true));
    p.drawText(QRectF(h * 0.75, 0, w - h * 0.8, h), Qt::AlignCenter, QStringLiteral("检验科"));
    return pixmap;
}

} // namespace

TFrmJY_SKQD::TFrmJY_SKQD(Station& station, TfrmDB& db, QWidget* parent)
    : QWidget(parent), Qry_BGD(db.DBHis), Qry_JYJG(db.DBHis), Qry_BBJDJG(db.DBHis),
      Qry_YMJG(db.DBHis), Qry_ZJPY(db.DBHis), m_station(station), m_db(db) {
    setObjectName(QStringLiteral("FrmJY_SKQD"));
    setWindowTitle(QStringLiteral("刷卡取单"));
    resize(int(kDesignWidth), int(kDesignHeight));

    m_listModel = new QueryTableModel(
        {{QStringLiteral("DY0000"), QStringLiteral("选"), 19, Qt::AlignCenter},
         {QStringLiteral("BRXM00"), QStringLiteral("姓名"), 56},
         {QStringLiteral("PYRQ00"), QStringLiteral("排样日期"), 58, Qt::AlignCenter},
         {QStringLiteral("YBH000"), QStringLiteral("样本号"), 47, Qt::AlignCenter},
         {QStringLiteral("SQKSMC"), QStringLiteral("科室"), 77},
         {QStringLiteral("DYCS00"), QStringLiteral("打印次数"), 0, Qt::AlignCenter}},
        this);
    m_listModel->checkField = QStringLiteral("DY0000");
    m_listModel->rowBackground = [this](int row) {
        return StatusColour(m_listModel->text(row, QStringLiteral("JGZT00")));
    };
    m_resultModel = new QueryTableModel({{QStringLiteral("RN"), QString(), 40},
                                         {QStringLiteral("BZBM00"), QString(), 60},
                                         {QStringLiteral("BGXMMC"), QString(), 120},
                                         {QStringLiteral("JYJG00"), QString(), 53},
                                         {QStringLiteral("JGZCBZ"), QString(), 31},
                                         {QStringLiteral("JGDW00"), QString(), 86},
                                         {QStringLiteral("CKFW00"), QString(), 100},
                                         {QStringLiteral("JYFF00"), QString(), 0}},
                                        this);
    m_organismModel = new QueryTableModel(
        {{QStringLiteral("ZWMC00"), QStringLiteral("细菌名称"), 200, Qt::AlignCenter},
         {QStringLiteral("XJJG00"), QStringLiteral("细菌结果"), 200, Qt::AlignCenter},
         {QStringLiteral("XJMS00"), QStringLiteral("细菌描述"), 150, Qt::AlignCenter}},
        this);
    m_sensitivityModel = new QueryTableModel(
        {{QStringLiteral("KSSMC0"), QStringLiteral("抗生素名称"), 128, Qt::AlignCenter},
         {QStringLiteral("YMJG00"), QStringLiteral("MIC"), 66, Qt::AlignCenter},
         {QStringLiteral("YMJGKB"), QStringLiteral("KB"), 63, Qt::AlignCenter},
         {QStringLiteral("YMSM00"), QStringLiteral("敏感度"), 167, Qt::AlignCenter}},
        this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setTabPosition(QTabWidget::South);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    pages->addTab(page, QStringLiteral("按检验信息查询"));
    outer->addWidget(pages, 1);

    auto* split = new QHBoxLayout(page);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(2);

    m_leftPanel = new QWidget;
    m_leftPanel->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(buildSearchPanel());
    buildListGrid();
    left->addWidget(DBGridEh2, 1);
    split->addWidget(m_leftPanel);

    m_rightPanel = whitePanel(QStringLiteral("pnlRight"));
    auto* right = new QVBoxLayout(m_rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildHeaderPanel());
    pnlResults = new QStackedWidget;
    pnlResults->setObjectName(QStringLiteral("pnlResults"));
    pnlResults->addWidget(buildResultPanel());
    pnlResults->addWidget(buildMicrobiologyPanel());
    pnlResults->setCurrentWidget(pnlJYJG);
    right->addWidget(pnlResults, 1);
    right->addWidget(buildFooterPanel());
    split->addWidget(m_rightPanel, 1);

    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(QStringLiteral("pnlBottom"));
    buildBottomBar(m_bottomBar);
    outer->addWidget(m_bottomBar);

    connect(edtGHH, &QLineEdit::returnPressed, this, [this] {
        LastSearchKind = QStringLiteral("2");
        SearchByKind(LastSearchKind);
    });
    connect(EditICKh, &QLineEdit::returnPressed, this, [this] {
        LastSearchKind = QStringLiteral("0");
        SearchByKind(LastSearchKind);
    });
    connect(Edit_TXM, &QLineEdit::returnPressed, this, [this] {
        LastSearchKind = QStringLiteral("1");
        SearchByKind(LastSearchKind);
    });
    connect(btnReadK, &QPushButton::clicked, this, &TFrmJY_SKQD::btnReadKClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrmJY_SKQD::btnClearClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmJY_SKQD::btnPrintClick);
    connect(m_statusGroup, &QButtonGroup::idClicked, this,
            [this](int) { SearchByKind(LastSearchKind); });
    connect(TBtnExit, &QPushButton::clicked, this, &TFrmJY_SKQD::closeDesk);
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onListRowChanged(current.row()); });
    connect(DBGridEh_BBJD->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onOrganismRowChanged(current.row()); });

    applyScale();
}

TFrmJY_SKQD::~TFrmJY_SKQD() = default;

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
        label->setFont(songFont(13, true));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, item.colour);
        label->setPalette(palette);
        row->addWidget(label);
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

QWidget* TFrmJY_SKQD::buildSearchPanel() {
    m_searchPanel = new QWidget;
    m_searchPanel->setObjectName(QStringLiteral("pnlSearch"));
    QWidget* panel = m_searchPanel;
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

void TFrmJY_SKQD::buildListGrid() {
    DBGridEh2 = readOnlyGrid(QStringLiteral("DBGridEh2"), m_listModel);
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

void TFrmJY_SKQD::place(QWidget* widget, const QRect& design, int fontPixels, Panel panel) {
    m_placed.append({widget, design, fontPixels, panel, true});
}

QWidget* TFrmJY_SKQD::buildHeaderPanel() {
    pnlHeader = whitePanel(QStringLiteral("pnlHeader"));
    QWidget* p = pnlHeader;
    placeLabel(p, QStringLiteral("lblTitle"), QStringLiteral("检验结果数据"), 256, 0, 16,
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
    QFontMetrics metrics(songFont(12));
    for (const auto& item : items) {
        QLabel* caption =
            placeLabel(p, QString::fromLatin1(item.name), QString::fromUtf8(item.caption), item.x,
                       item.y, 12, HeaderPanel);
        if (QString::fromLatin1(item.name) == QLatin1String("lblZYHGHH"))
            lblZYHGHH = caption;
        const int valueX = item.x + metrics.horizontalAdvance(caption->text()) + 2;
        QLabel* value =
            placeLabel(p, QStringLiteral("txt") + QString::fromLatin1(item.field).toUpper(),
                       QString(), valueX, item.y - (item.bold ? 2 : 0), item.bold ? 14 : 12,
                       HeaderPanel, item.end - valueX, item.bold);
        value->setProperty("field", QString::fromLatin1(item.field));
        m_valueLabels.append(value);
    }
    return p;
}

QWidget* TFrmJY_SKQD::buildFooterPanel() {
    pnlFooter = whitePanel(QStringLiteral("pnlFooter"));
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
    QFontMetrics metrics(songFont(12));
    for (const auto& item : items) {
        QLabel* caption = placeLabel(p, QString::fromLatin1(item.name),
                                     QString::fromUtf8(item.caption), item.x, 9, 12, HeaderPanel);
        const int valueX = item.x + metrics.horizontalAdvance(caption->text()) + 2;
        QLabel* value = placeLabel(p, QStringLiteral("txt") + QString::fromLatin1(item.field),
                                   QString(), valueX, 9, 12, HeaderPanel, item.end - valueX);
        value->setProperty("field", QString::fromLatin1(item.field));
        m_valueLabels.append(value);
        caption->setVisible(item.shown);
        value->setVisible(item.shown);
    }
    return p;
}

QWidget* TFrmJY_SKQD::buildResultPanel() {
    pnlJYJG = whitePanel(QStringLiteral("pnlJYJG"));
    auto* column = new QVBoxLayout(pnlJYJG);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_resultStrip = whitePanel(QStringLiteral("pnlJYJGTitle"));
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
        place(line, QRect(0, i == 0 ? 1 : 22, 580, 1), 0, RightPanel);
    }
    column->addWidget(m_resultStrip);

    DBGridEh_JYJG = readOnlyGrid(QStringLiteral("DBGridEh_JYJG"), m_resultModel);
    DBGridEh_JYJG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh_JYJG->horizontalHeader()->setVisible(false);
    DBGridEh_JYJG->verticalHeader()->setVisible(false);
    DBGridEh_JYJG->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_JYJG->setFrameShape(QFrame::NoFrame);
    DBGridEh_JYJG->setShowGrid(false);
    DBGridEh_JYJG->setPalette(whitePalette(DBGridEh_JYJG));
    column->addWidget(DBGridEh_JYJG, 1);
    return pnlJYJG;
}

QWidget* TFrmJY_SKQD::buildMicrobiologyPanel() {
    pnlXJJG = whitePanel(QStringLiteral("pnlXJJG"));
    auto* column = new QVBoxLayout(pnlXJJG);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    tabBBJD = new QTabWidget;
    tabBBJD->setObjectName(QStringLiteral("tabBBJD"));
    DBGridEh_BBJD = readOnlyGrid(QStringLiteral("DBGridEh_BBJD"), m_organismModel);
    DBGridEh_BBJD->setPalette(whitePalette(DBGridEh_BBJD));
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
    DBGridEh_YMJG = readOnlyGrid(QStringLiteral("DBGridEh_YMJG"), m_sensitivityModel);
    DBGridEh_YMJG->setPalette(whitePalette(DBGridEh_YMJG));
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

void TFrmJY_SKQD::applyScale() {
    const double sx = width() / kDesignWidth;
    const double sy = height() / kDesignHeight;
    const double scale = qBound(1.0, qMin(sx, sy), kMaxScale);
    // The list side takes its design share of the width, at least its design width scaled.
    const int leftWidth =
        qMax(int(kLeftDesignWidth * scale), int(width() * kLeftDesignWidth / kDesignWidth));
    const int rightWidth = qMax(1, width() - leftWidth - 2);
    const double leftFactor = leftWidth / kLeftDesignWidth;
    const double rightFactor = qMax(scale, rightWidth / kRightDesignWidth);
    // The header's last column keeps 60 design pixels more room than the design gave it.
    const double headerFactor = qMax(scale, (rightWidth - 60 * scale) / kRightDesignWidth);
    if (qFuzzyCompare(scale, m_scale) && qFuzzyCompare(leftFactor, m_leftFactor) &&
        qFuzzyCompare(rightFactor, m_rightFactor))
        return;
    m_scale = scale;
    m_leftFactor = leftFactor;
    m_rightFactor = rightFactor;
    m_headerFactor = headerFactor;

    const auto px = [scale](double design) { return qMax(1, int(design * scale + 0.5)); };
    setFont(songFont(px(12)));
    m_leftPanel->setFixedWidth(leftWidth);
    m_searchPanel->setFixedHeight(px(127));
    pnlHeader->setFixedHeight(px(87));
    pnlFooter->setFixedHeight(px(27));
    m_resultStrip->setFixedHeight(px(24));
    m_bottomBar->setFixedHeight(px(33));
    tabBBJD->setFixedHeight(px(192));

    for (const Placed& item : m_placed) {
        if (!item.widget)
            continue;
        if (item.fontPixels > 0) {
            QFont font = songFont(px(item.fontPixels), item.widget->font().bold());
            item.widget->setFont(font);
        }
        if (!item.positioned)
            continue; // laid out by its parent's layout
        const double fx = item.panel == LeftPanel    ? leftFactor
                          : item.panel == RightPanel ? rightFactor
                                                     : headerFactor;
        const int x = int(item.design.x() * fx);
        const int y = int(item.design.y() * scale);
        int w = item.design.width() > 0 ? int(item.design.width() * fx) : 0;
        int h = item.design.height() > 0 ? px(item.design.height()) : 0;
        if (auto* label = qobject_cast<QLabel*>(item.widget.data())) {
            if (w <= 0)
                w = label->sizeHint().width();
            // A value that reaches the design's right end may use the panel's whole width.
            if (item.panel == HeaderPanel && item.design.right() + 1 >= kRightDesignWidth)
                w = qMax(w, rightWidth - x - 4);
            if (h <= 0)
                h = QFontMetrics(label->font()).height() + 2;
        }
        item.widget->setGeometry(x, y, qMax(w, 1), qMax(h, 1));
    }

    imgLogo->setFixedSize(px(73), px(25));
    imgLogo->setPixmap(logoPicture(imgLogo->size()));
    TBtnExit->setFixedSize(px(95), px(26));

    setWindowIcon(QIcon(logoPicture(QSize(48, 48))));
    const QFont gridFont = songFont(px(13));
    for (QTableView* grid : {DBGridEh2, DBGridEh_JYJG, DBGridEh_BBJD, DBGridEh_YMJG}) {
        grid->setFont(gridFont);
        grid->horizontalHeader()->setFont(gridFont);
        grid->verticalHeader()->setDefaultSectionSize(px(18));
        grid->verticalHeader()->setMinimumSectionSize(px(18));
        if (grid == DBGridEh2)
            continue;
        const auto* model = static_cast<QueryTableModel*>(grid->model());
        for (int c = 0; c < model->columns().size(); ++c) {
            const int design = model->columns().at(c).width;
            grid->setColumnWidth(c, int((design > 0 ? design : 64) * rightFactor));
        }
    }
    DBGridEh2->verticalHeader()->setFixedWidth(px(14));
    fitListColumns();
    for (QPlainTextEdit* memo : {Memo_BBPY, Memo_ZJPY})
        memo->setFont(songFont(px(13)));
    for (QTabWidget* tabs : {tabBBJD, tabYMJG})
        tabs->tabBar()->setFont(songFont(px(12)));
}

// The list's columns share the list's width by their design widths; a column whose texts (or
// title) need more gets that, and the department column gives the room back.
void TFrmJY_SKQD::fitListColumns() {
    const QList<GridColumn>& columns = m_listModel->columns();
    const int available = m_leftPanel->width() - DBGridEh2->verticalHeader()->width() -
                          2 * DBGridEh2->frameWidth() - 2;
    int designTotal = 0;
    for (const GridColumn& c : columns)
        designTotal += c.width > 0 ? c.width : 64;
    const double f = qMax(m_scale, double(available) / designTotal);
    const int departmentColumn = 4;
    QList<int> widths;
    int total = 0;
    for (int c = 0; c < columns.size(); ++c) {
        int w = int((columns[c].width > 0 ? columns[c].width : 64) * f);
        // The last column stretches over what is left; the department column gives way.
        if (c != departmentColumn && c != columns.size() - 1) {
            DBGridEh2->resizeColumnToContents(c);
            w = qMax(w, DBGridEh2->columnWidth(c));
        }
        widths.append(w);
        total += w;
    }
    if (total > available)
        widths[departmentColumn] =
            qMax(int(40 * m_scale), widths[departmentColumn] - (total - available));
    for (int c = 0; c < columns.size(); ++c)
        DBGridEh2->setColumnWidth(c, widths[c]);
}

void TFrmJY_SKQD::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyScale();
}

void TFrmJY_SKQD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const int choice = m_station.kiosk.MRDYZT;
    setStatusChoice(choice > 2 ? 0 : choice);
    if (m_station.kiosk.RGQDYCGB == QLatin1String("Y"))
        TBtnExit->hide();
}

void TFrmJY_SKQD::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClosed) {
        onClosed();
        return;
    }
    // Closing the desk ends the program: close the main window it lives in.
    QWidget* top = window();
    if (top && top != this)
        QMetaObject::invokeMethod(top, "close", Qt::QueuedConnection);
}

void TFrmJY_SKQD::closeDesk() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool TFrmJY_SKQD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgLogo && event->type() == QEvent::MouseButtonDblClick) {
        closeDesk();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int TFrmJY_SKQD::statusChoice() const {
    return m_statusGroup->checkedId();
}

void TFrmJY_SKQD::setStatusChoice(int index) {
    if (QAbstractButton* button = m_statusGroup->button(index)) {
        button->setChecked(true);
        return;
    }
    // No choice: uncheck whichever is checked.
    m_statusGroup->setExclusive(false);
    for (QAbstractButton* button : m_statusGroup->buttons())
        button->setChecked(false);
    m_statusGroup->setExclusive(true);
}

void TFrmJY_SKQD::guarded(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const StationError& e) {
        ErrorBox(m_station, e.message());
    }
}

QString TFrmJY_SKQD::listText(int row, const QString& field) const {
    return m_listModel->text(row, field);
}

int TFrmJY_SKQD::listRowCount() const {
    return m_listModel->rowCount();
}
