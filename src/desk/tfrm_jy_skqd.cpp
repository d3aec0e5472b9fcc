/*
 * Builds and runs the report desk window. The constructor creates the four grid models, builds the
 * tab page with the list side, the result side and the bottom bar, wires the controls, then scales
 * everything. The order matters: the grids need their models, and connectControls uses the
 * controls and the grids' selection models that the build steps create. showEvent applies the
 * site's default status choice once. Closing the desk emits closed() and then closes the top-level
 * window it lives in.
 */
#include "desk/tfrm_jy_skqd.h"

#include "core/station.h"
#include "desk/desk_colours.h"
#include "desk/desk_columns.h"
#include "desk/desk_widgets.h"
#include "desk/query_table_model.h"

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
    : QWidget(parent), m_station(station), m_lookup(station, db) {
    setObjectName(QStringLiteral("FrmJY_SKQD"));
    setWindowTitle(QStringLiteral("刷卡取单"));
    // The window icon is the same painted logo, at 48 x 48.
    setWindowIcon(QIcon(LogoPicture(QSize(48, 48))));
    // The design size is only the starting size; applyScale then fits fonts and heights to it.
    resize(int(kDesignWidth), int(kDesignHeight));
    createModels();
    buildPages();
    connectControls();
    applyScale();
}

// The grids' models over the list and the result queries, with their columns' static tables.
void TFrmJY_SKQD::createModels() {
    m_listModel = new QueryTableModel(desk_columns::kList, this);
    // The list's DY0000 field shows as the tick boxes that btnPrintClick prints from.
    m_listModel->checkField = QStringLiteral("DY0000");
    // The lambda reads the list model each time it is called, so each row's colour follows the
    // JGZT00 loaded at that moment.
    m_listModel->rowBackground = [this](int row) {
        return StatusColour(m_listModel->text(row, QStringLiteral("JGZT00")));
    };
    m_resultModel = new QueryTableModel(desk_columns::kResults, this);
    m_organismModel = new QueryTableModel(desk_columns::kOrganisms, this);
    m_sensitivityModel = new QueryTableModel(desk_columns::kSensitivities, this);
}

// One page "按检验信息查询" holding the list side and the result side, the bottom bar below.
void TFrmJY_SKQD::buildPages() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    // The page tabs sit below the page, and there is a single tab.
    pages->setTabPosition(QTabWidget::South);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    pages->addTab(page, QStringLiteral("按检验信息查询"));
    outer->addWidget(pages, 1);

    auto* split = new QHBoxLayout(page);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(2);
    split->addWidget(buildLeftSide());
    // Only the right side stretches; the list side keeps its own width when the window grows.
    split->addWidget(buildRightSide(), 1);

    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(QStringLiteral("pnlBottom"));
    buildBottomBar(m_bottomBar);
    outer->addWidget(m_bottomBar);
}

// The search panel above the report list.
QWidget* TFrmJY_SKQD::buildLeftSide() {
    m_leftPanel = new QWidget;
    m_leftPanel->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(buildSearchPanel());
    buildListGrid();
    // buildListGrid must run before this line, since it creates DBGridEh2; the grid takes the
    // height left under the search panel.
    left->addWidget(DBGridEh2, 1);
    return m_leftPanel;
}

// The sample's header, its ordinary results or microbiology findings, and the footer.
QWidget* TFrmJY_SKQD::buildRightSide() {
    m_rightPanel = WhitePanel(QStringLiteral("pnlRight"));
    auto* right = new QVBoxLayout(m_rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildHeaderPanel());
    pnlResults = new QStackedWidget;
    pnlResults->setObjectName(QStringLiteral("pnlResults"));
    pnlResults->addWidget(buildResultPanel());
    pnlResults->addWidget(buildMicrobiologyPanel());
    // The ordinary result page is shown until a sample with microbiology findings is chosen.
    pnlResults->setCurrentWidget(pnlJYJG);
    right->addWidget(pnlResults, 1);
    right->addWidget(buildFooterPanel());
    return m_rightPanel;
}

// Enter in a search box starts its search and makes it the last key search; the buttons, the
// status choice and the grids' current rows.
void TFrmJY_SKQD::connectControls() {
    const auto searchOnEnter = [this](QLineEdit* box, const QString& kind) {
        connect(box, &QLineEdit::returnPressed, this, [this, kind] {
            // The kind is recorded before the search runs, so it stands even when the search
            // fails.
            m_lookup.setLastSearchKind(kind);
            SearchByKind(kind);
        });
    };
    searchOnEnter(edtGHH, kRegistrationSearch);
    searchOnEnter(EditICKh, kCardSearch);
    searchOnEnter(Edit_TXM, kBarcodeSearch);
    connect(btnReadK, &QPushButton::clicked, this, &TFrmJY_SKQD::btnReadKClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrmJY_SKQD::btnClearClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmJY_SKQD::btnPrintClick);
    // idClicked fires only on a click, so setStatusChoice in showEvent starts no search.
    connect(m_statusGroup, &QButtonGroup::idClicked, this,
            [this](int) { SearchByKind(lastSearchKind()); });
    connect(TBtnExit, &QPushButton::clicked, this, &TFrmJY_SKQD::closeDesk);
    // These connections bind to the selection models made when the grids got their models; giving
    // a grid another model would replace its selection model and drop the reaction.
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onListRowChanged(current.row()); });
    connect(DBGridEh_BBJD->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onOrganismRowChanged(current.row()); });
}

TFrmJY_SKQD::~TFrmJY_SKQD() = default;

void TFrmJY_SKQD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // A default above 2 falls back to 0; a value with no button leaves no choice checked.
    const int choice = m_station.kiosk.MRDYZT;
    setStatusChoice(choice > 2 ? 0 : choice);
    // With the exit button hidden, a double-click on the logo still closes the desk through
    // eventFilter.
    if (m_station.kiosk.RGQDYCGB == QLatin1String("Y"))
        TBtnExit->hide();
}

void TFrmJY_SKQD::closeEvent(QCloseEvent* event) {
    event->accept();
    // closed() is emitted before the top-level window is asked to close.
    Q_EMIT closed();
    // Closing the desk ends the program: close the main window it lives in.
    QWidget* top = window();
    if (top && top != this)
        QMetaObject::invokeMethod(top, "close", Qt::QueuedConnection);
}

void TFrmJY_SKQD::closeDesk() {
    // Inside an MDI subwindow the subwindow itself is closed, so its frame does not stay behind
    // empty.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool TFrmJY_SKQD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgLogo && event->type() == QEvent::MouseButtonDblClick) {
        closeDesk();
        // Returning true consumes the double-click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int TFrmJY_SKQD::statusChoice() const {
    // checkedId() gives -1 when no button is checked.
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

QString TFrmJY_SKQD::listText(int row, const QString& field) const {
    // Gives an empty string for an unknown row or field, like QueryTableModel::text.
    return m_listModel->text(row, field);
}

int TFrmJY_SKQD::listRowCount() const {
    return m_listModel->rowCount();
}
