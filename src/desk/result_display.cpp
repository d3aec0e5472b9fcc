// The sample display of the desk: header and footer, ordinary results, microbiology findings
// with sensitivities and comments.

#include "core/station.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "desk/desk_statements.h"
#include "desk/plain_message.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "platform/text_utils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

void TFrmJY_SKQD::ShowSample(int row) {
    using namespace desk_statements;
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    btnPrint->setEnabled(listText(row, QStringLiteral("JGZT00")) != QLatin1String("9"));

    const QString specimenNo = TrimText(listText(row, QStringLiteral("YBH000")));
    const QString runDate = TrimText(listText(row, QStringLiteral("PYRQ00")));
    PrepareQuery(m_db.qryGeneral, kSampleHeader,
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    m_db.qryGeneral.open();
    m_db.qryGeneral.first();
    fillHeader();

    if (listText(row, QStringLiteral("YXDY00")) == QLatin1String("N")) {
        // Nothing of an earlier sample may stay beside this one's header.
        emptyResults();
        emptyMicrobiology();
        ShowPlainMessage(m_station, QStringLiteral("您没有查看机密标本的权限，请联系系统管理员！"));
        return;
    }

    PrepareQuery(Qry_JYJG, {kResultsLine1, kResultsLine2},
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    try {
        Qry_JYJG.open();
    } catch (...) {
        emptyResults();
        emptyMicrobiology();
        throw;
    }
    m_resultModel->load(Qry_JYJG);
    if (!Qry_JYJG.isEmpty()) {
        emptyMicrobiology();
        pnlResults->setCurrentWidget(pnlJYJG);
        return;
    }

    PrepareQuery(Qry_BBJDJG, {kOrganismsLine1, kOrganismsLine2},
                 {{QStringLiteral("PYRQ00"), listText(row, QStringLiteral("PYRQ00"))},
                  {QStringLiteral("YBH000"), listText(row, QStringLiteral("YBH000"))}});
    try {
        Qry_BBJDJG.open();
    } catch (...) {
        emptyMicrobiology();
        throw;
    }
    m_organismModel->load(Qry_BBJDJG);
    if (Qry_BBJDJG.isEmpty()) {
        emptyMicrobiology();
        return;
    }
    pnlResults->setCurrentWidget(pnlXJJG);
    // The organism grid's current-row reaction shows the first organism's sensitivities and
    // the comments.
    DBGridEh_BBJD->setCurrentIndex(m_organismModel->index(0, 0));
}

void TFrmJY_SKQD::fillHeader() {
    const Query& q = m_db.qryGeneral;
    for (QLabel* value : m_valueLabels)
        value->setText(q.fieldByName(value->property("field").toString()).asText());
    lblZYHGHH->setText(q.asText(QStringLiteral("MZZYBZ")) == QLatin1String("0")
                           ? QStringLiteral("挂 号 号:")
                           : QStringLiteral("住 院 号:"));
}

void TFrmJY_SKQD::onOrganismRowChanged(int row) {
    if (row < 0 || row >= m_organismModel->rowCount())
        return;
    guarded([&] { ShowOrganism(row); });
}

void TFrmJY_SKQD::ShowOrganism(int row) {
    using namespace desk_statements;
    if (row < 0 || row >= m_organismModel->rowCount())
        return;
    Qry_BBJDJG.moveTo(row);
    const QString organism = m_organismModel->text(row, QStringLiteral("XJID00"));
    const QString specimenNo = m_organismModel->text(row, QStringLiteral("YBH000"));
    const QString runDate = m_organismModel->text(row, QStringLiteral("PYRQ00"));

    Qry_YMJG.close();
    PrepareQuery(Qry_YMJG, kSensitivities,
                 {{QStringLiteral("xjid00"), organism},
                  {QStringLiteral("ybh000"), specimenNo},
                  {QStringLiteral("pyrq00"), runDate}});
    try {
        Qry_YMJG.open();
    } catch (...) {
        m_sensitivityModel->clear();
        emptyComments();
        throw;
    }
    m_sensitivityModel->load(Qry_YMJG);

    Qry_ZJPY.close();
    PrepareQuery(Qry_ZJPY, kComments,
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    try {
        Qry_ZJPY.open();
    } catch (...) {
        emptyComments();
        throw;
    }
    showComments();
}

void TFrmJY_SKQD::showComments() {
    if (Qry_ZJPY.isEmpty()) {
        emptyComments();
        return;
    }
    Qry_ZJPY.first();
    Memo_BBPY->setPlainText(Qry_ZJPY.asText(QStringLiteral("LCPY00")));
    Memo_ZJPY->setPlainText(Qry_ZJPY.asText(QStringLiteral("ZJPY00")));
}

void TFrmJY_SKQD::emptyResults() {
    Qry_JYJG.close();
    m_resultModel->clear();
}

void TFrmJY_SKQD::emptyMicrobiology() {
    Qry_BBJDJG.close();
    Qry_YMJG.close();
    m_organismModel->clear();
    m_sensitivityModel->clear();
    emptyComments();
}

void TFrmJY_SKQD::emptyComments() {
    Qry_ZJPY.close();
    Memo_BBPY->clear();
    Memo_ZJPY->clear();
}
