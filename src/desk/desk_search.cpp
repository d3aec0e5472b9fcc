// The desk's searches: by barcode, by registration number and by card, and clearing.

#include "desk/desk_lookup.h"
#include "desk/plain_message.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "messages/busy_cursor.h"
#include "messages/message_helpers.h"
#include "messages/run_reported.h"
#include "platform/text_utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>

// Reruns a search by kind: the card kind reads the reader again, barcode and registration use what
// the edits hold now, and an empty or unknown kind does nothing.
void TFrmJY_SKQD::SearchByKind(const QString& kind) {
    if (kind == kCardSearch)
        btnReadKClick();
    else if (kind == kBarcodeSearch || kind == kRegistrationSearch)
        RunReported(m_station, [&] { searchList(kind); });
}

// The list is closed and the grid emptied before the new statement is prepared, so a failure in
// preparing leaves no stale rows.
void TFrmJY_SKQD::searchList(const QString& kind) {
    const QString typed = TrimText(kind == kBarcodeSearch ? Edit_TXM->text() : edtGHH->text());
    const int choice = statusChoice();
    closeList();
    m_lookup.prepareList(kind, typed, choice);
    openList();
}

void TFrmJY_SKQD::btnReadKClick() {
    RunReported(m_station, [this] { readCardAndSearch(); });
}

// The busy cursor covers only the card read; NotRead returns silently because the card part
// already told why, and an invalid card keeps the previous list.
void TFrmJY_SKQD::readCardAndSearch() {
    const int choice = statusChoice();
    {
        BusyCursor busy;
        switch (m_lookup.readCard()) {
        case DeskLookup::CardRead::Read:
            break;
        case DeskLookup::CardRead::NotRead:
            return;
        case DeskLookup::CardRead::ReadFailed:
            ShowPlainMessage(m_station, QStringLiteral("读卡出错！"));
            return;
        }
    }
    switch (m_lookup.checkCardPatient()) {
    case DeskLookup::CardPatient::Listable:
        break;
    case DeskLookup::CardPatient::InvalidCard:
        WarnBox(m_station, QStringLiteral("无效卡"));
        return;
    case DeskLookup::CardPatient::NoRequests:
        ShowPlainMessage(m_station, QStringLiteral("没有检验申请记录!"));
        closeList();
        emptyResults();
        return;
    }
    closeList();
    m_lookup.prepareList(kCardSearch, m_lookup.cardPatientId(), choice);
    openList();
}

void TFrmJY_SKQD::openList() {
    {
        // The grid shows the list as it stands, also when opening it failed.
        const auto showList = qScopeGuard([this] { m_listModel->load(m_lookup.list()); });
        // A StationError passes on after the guard has loaded the model, skipping the column fit
        // and the row choice.
        m_lookup.openList();
    }
    fitListColumns();
    // An empty list sets no current row, so no sample is shown.
    if (m_listModel->rowCount() > 0)
        setListCurrentRow(0);
}

void TFrmJY_SKQD::closeList() {
    m_lookup.closeList();
    m_listModel->load(m_lookup.list());
}

void TFrmJY_SKQD::setListCurrentRow(int row) {
    // The reaction runs once, here, whether or not the grid's current row moves.
    const bool attached = m_rowReactionAttached;
    {
        RowReactionPause pause(*this);
        DBGridEh2->setCurrentIndex(m_listModel->index(row, 0));
    }
    m_lookup.list().moveTo(row);
    if (attached)
        ShowSample(row);
}

void TFrmJY_SKQD::onListRowChanged(int row) {
    // A row outside the model, e.g. -1 when the grid has no current index, is ignored; the query
    // follows the grid even while the reaction is detached.
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    m_lookup.list().moveTo(row);
    if (m_rowReactionAttached)
        RunReported(m_station, [&] { ShowSample(row); });
}

void TFrmJY_SKQD::btnClearClick() {
    for (QLineEdit* box : {edtGHH, EditICKh, Edit_TXM})
        box->clear();
    // Value labels are emptied; the captions (named "lbl...") stay.
    for (QWidget* panel : {pnlHeader, pnlFooter}) {
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (!label->objectName().startsWith(QLatin1String("lbl")))
                label->clear();
        }
    }
    closeList();
    emptyResults();
}
