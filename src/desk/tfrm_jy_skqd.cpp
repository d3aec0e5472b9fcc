#include "desk/tfrm_jy_skqd.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "desk/desk_colours.h"
#include "desk/desk_widgets.h"
#include "desk/query_table_model.h"
#include "messages/message_helpers.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace desk_widgets;

TFrmJY_SKQD::TFrmJY_SKQD(Station& station, TfrmDB& db, QWidget* parent)
    : QWidget(parent), Qry_BGD(db.DBHis), Qry_JYJG(db.DBHis), Qry_BBJDJG(db.DBHis),
      Qry_YMJG(db.DBHis), Qry_ZJPY(db.DBHis), m_station(station), m_db(db) {
    setObjectName(QStringLiteral("FrmJY_SKQD"));
    setWindowTitle(QStringLiteral("刷卡取单"));
    setWindowIcon(QIcon(logoPicture(QSize(48, 48))));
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
    Q_EMIT closed();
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
