// The desk's searches: by barcode, by registration number and by card, and clearing.

#include "cards/card_reading.h"
#include "core/station.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "desk/desk_statements.h"
#include "desk/plain_message.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "messages/busy_cursor.h"
#include "messages/message_helpers.h"
#include "platform/text_utils.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

void TFrmJY_SKQD::SearchByKind(const QString& kind) {
    if (kind == QLatin1String("0"))
        btnReadKClick();
    else if (kind == QLatin1String("1") || kind == QLatin1String("2"))
        guarded([&] { searchList(kind); });
}

void TFrmJY_SKQD::searchList(const QString& kind) {
    using namespace desk_statements;
    const QString filter = statusFilter(statusChoice(), false);
    closeList();
    Qry_BGD.clear();
    if (kind == QLatin1String("1")) {
        Qry_BGD.add(deskByBarcode(filter));
        Qry_BGD.bindValue(QStringLiteral("txm000"), TrimText(Edit_TXM->text()));
    } else {
        Qry_BGD.add(deskByRegistration(filter));
        Qry_BGD.bindValue(QStringLiteral("zyhghh"), TrimText(edtGHH->text()));
    }
    Qry_BGD.bindValue(QStringLiteral("ygbh00"), QString::number(m_station.CurrentStaffNo));
    openList();
}

void TFrmJY_SKQD::btnReadKClick() {
    guarded([this] { readCardAndSearch(); });
}

void TFrmJY_SKQD::readCardAndSearch() {
    using namespace desk_statements;
    const QString filter = statusFilter(statusChoice(), true);
    {
        BusyCursor busy;
        if (m_station.kiosk.JYJK == QLatin1String("TOHIS")) {
            QString kind;
            if (!ReadCardNumber(m_station, m_db, QStringLiteral("3"), kind)) {
                ShowPlainMessage(m_station, QStringLiteral("读卡出错！"));
                return;
            }
            CardPatientId =
                QueryValue(m_db, kPatientOfCard, {{QStringLiteral("mzkid0"), m_station.CardNo}});
        } else {
            CardHolder holder;
            if (!ReadValidCard(m_station, m_db, QStringLiteral("1"), holder))
                return;
            CardPatientId = holder.PatientId;
        }
    }
    if (CardPatientId == QLatin1String("0")) {
        WarnBox(m_station, QStringLiteral("无效卡"));
        return;
    }
    const QString requests =
        QueryValue(m_db, kRequestCount, {{QStringLiteral("brid00"), CardPatientId}});
    if (requests == QLatin1String("0")) {
        ShowPlainMessage(m_station, QStringLiteral("没有检验申请记录!"));
        closeList();
        emptyResults();
        return;
    }
    closeList();
    Qry_BGD.clear();
    Qry_BGD.add(deskByCard(filter));
    Qry_BGD.bindValue(QStringLiteral("ygbh00"), QString::number(m_station.CurrentStaffNo));
    Qry_BGD.bindValue(QStringLiteral("brid00"), CardPatientId);
    openList();
}

void TFrmJY_SKQD::openList() {
    try {
        Qry_BGD.open();
    } catch (...) {
        m_listModel->load(Qry_BGD);
        throw;
    }
    m_listModel->load(Qry_BGD);
    fitListColumns();
    if (m_listModel->rowCount() > 0)
        setListCurrentRow(0);
}

void TFrmJY_SKQD::closeList() {
    Qry_BGD.close();
    m_listModel->load(Qry_BGD);
}

void TFrmJY_SKQD::setListCurrentRow(int row) {
    // The reaction runs once, here, whether or not the grid's current row moves.
    const bool attached = m_rowReactionAttached;
    {
        RowReactionPause pause(*this);
        DBGridEh2->setCurrentIndex(m_listModel->index(row, 0));
    }
    Qry_BGD.moveTo(row);
    if (attached)
        ShowSample(row);
}

void TFrmJY_SKQD::onListRowChanged(int row) {
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    Qry_BGD.moveTo(row);
    if (m_rowReactionAttached)
        guarded([&] { ShowSample(row); });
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
