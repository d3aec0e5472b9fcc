// Scaling the desk's design to the room it has.

#include "desk/tfrm_jy_skqd.h"

#include "desk/desk_widgets.h"
#include "desk/query_table_model.h"
#include "messages/design_scale.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace desk_widgets;

// The scale and the sides' factors for the window's size; nothing is redone while they stay.
void TFrmJY_SKQD::applyScale() {
    const DesignScale scaled(size(), kDesignWidth, kDesignHeight, 1.0, kMaxScale);
    const double scale = scaled.s;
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

    const auto px = [&scaled](double pixels) { return scaled.length(pixels); };
    setFont(SongtiFont(px(12)));
    m_leftPanel->setFixedWidth(leftWidth);
    m_searchPanel->setFixedHeight(px(127));
    pnlHeader->setFixedHeight(px(87));
    pnlFooter->setFixedHeight(px(27));
    m_resultStrip->setFixedHeight(px(24));
    m_bottomBar->setFixedHeight(px(33));
    tabBBJD->setFixedHeight(px(192));
    placeControls(scaled, rightWidth);
    imgLogo->setFixedSize(px(73), px(25));
    imgLogo->setPixmap(LogoPicture(imgLogo->size()));
    TBtnExit->setFixedSize(px(95), px(26));
    scaleGrids(scaled);
}

// The placed controls at their design places, each panel's controls across by its factor.
void TFrmJY_SKQD::placeControls(const DesignScale& scaled, int rightWidth) {
    for (const Placed& item : m_placed) {
        if (!item.widget)
            continue;
        if (item.fontPixels > 0) {
            QFont font = SongtiFont(scaled.length(item.fontPixels), item.widget->font().bold());
            item.widget->setFont(font);
        }
        if (!item.positioned)
            continue; // laid out by its parent's layout
        const double fx = item.panel == LeftPanel    ? m_leftFactor
                          : item.panel == RightPanel ? m_rightFactor
                                                     : m_headerFactor;
        const QRect at = scaled.inPanel(item.design, fx);
        int w = at.width();
        int h = at.height();
        if (auto* label = qobject_cast<QLabel*>(item.widget.data())) {
            if (w <= 0)
                w = label->sizeHint().width();
            // A value that reaches the design's right end may use the panel's whole width.
            if (item.panel == HeaderPanel && item.design.right() + 1 >= kRightDesignWidth)
                w = qMax(w, rightWidth - at.x() - 4);
            if (h <= 0)
                h = QFontMetrics(label->font()).height() + 2;
        }
        item.widget->setGeometry(at.x(), at.y(), qMax(w, 1), qMax(h, 1));
    }
}

// The grids' type and row heights; the result side's columns follow its width.
void TFrmJY_SKQD::scaleGrids(const DesignScale& scaled) {
    const auto px = [&scaled](double pixels) { return scaled.length(pixels); };
    const QFont gridFont = SongtiFont(px(13));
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
            grid->setColumnWidth(c, int((design > 0 ? design : 64) * m_rightFactor));
        }
    }
    DBGridEh2->verticalHeader()->setFixedWidth(px(14));
    fitListColumns();
    for (QPlainTextEdit* memo : {Memo_BBPY, Memo_ZJPY})
        memo->setFont(SongtiFont(px(13)));
    for (QTabWidget* tabs : {tabBBJD, tabYMJG})
        tabs->tabBar()->setFont(SongtiFont(px(12)));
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
