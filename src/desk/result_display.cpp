// The sample display of the desk: header and footer, ordinary results, microbiology findings
// with sensitivities and comments.

#include "database/query.h"
#include "desk/desk_lookup.h"
#include "desk/plain_message.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "messages/run_reported.h"
#include "platform/text_utils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>

void TFrmJY_SKQD::ShowSample(int row) {
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    // Printing is disabled for a row whose JGZT00 is "9".
    btnPrint->setEnabled(listText(row, QStringLiteral("JGZT00")) != QLatin1String("9"));

    const QString specimenNo = TrimText(listText(row, QStringLiteral("YBH000")));
    const QString runDate = TrimText(listText(row, QStringLiteral("PYRQ00")));
    fillHeader(m_lookup.openHeader(specimenNo, runDate));

    // For a row marked "N" in YXDY00, its header is still filled, but its results stay hidden.
    if (listText(row, QStringLiteral("YXDY00")) == QLatin1String("N")) {
        // Nothing of an earlier sample may stay beside this one's header.
        emptyResults();
        emptyMicrobiology();
        ShowPlainMessage(m_station, QStringLiteral("您没有查看机密标本的权限，请联系系统管理员！"));
        return;
    }

    {
        // A failed lookup leaves neither results nor findings of an earlier sample.
        auto emptyOnFailure = qScopeGuard([this] {
            emptyResults();
            emptyMicrobiology();
        });
        m_resultModel->load(m_lookup.openResults(specimenNo, runDate));
        emptyOnFailure.dismiss();
    }
    // A sample with ordinary results never shows microbiology, so any earlier findings are emptied
    // first.
    if (m_resultModel->rowCount() > 0) {
        emptyMicrobiology();
        pnlResults->setCurrentWidget(pnlJYJG);
        return;
    }

    {
        // If the organism lookup throws, only microbiology is emptied; the results loaded above
        // already hold no rows.
        auto emptyOnFailure = qScopeGuard([this] { emptyMicrobiology(); });
        m_organismModel->load(m_lookup.openOrganisms(listText(row, QStringLiteral("YBH000")),
                                                     listText(row, QStringLiteral("PYRQ00"))));
        emptyOnFailure.dismiss();
    }
    if (m_organismModel->rowCount() == 0) {
        emptyMicrobiology();
        return;
    }
    pnlResults->setCurrentWidget(pnlXJJG);
    // The organism grid's current-row reaction shows the first organism's sensitivities and
    // the comments.
    DBGridEh_BBJD->setCurrentIndex(m_organismModel->index(0, 0));
}

void TFrmJY_SKQD::fillHeader(const Query& header) {
    // Each value label carries a "field" property naming the header field it shows.
    for (QLabel* value : m_valueLabels)
        value->setText(header.fieldByName(value->property("field").toString()).asText());
    // Only MZZYBZ "0" gives the registration caption; any other value, empty included, gives the
    // inpatient caption.
    lblZYHGHH->setText(header.asText(QStringLiteral("MZZYBZ")) == QLatin1String("0")
                           ? QStringLiteral("挂 号 号:")
                           : QStringLiteral("住 院 号:"));
}

void TFrmJY_SKQD::onOrganismRowChanged(int row) {
    // A cleared grid reports row -1, which is ignored here.
    if (row < 0 || row >= m_organismModel->rowCount())
        return;
    // A failure in ShowOrganism ends in RunReported's error box instead of leaving the slot.
    RunReported(m_station, [&] { ShowOrganism(row); });
}

void TFrmJY_SKQD::ShowOrganism(int row) {
    if (row < 0 || row >= m_organismModel->rowCount())
        return;
    // The lookup moves to the same organism row before that row's sensitivities and comments are
    // opened.
    m_lookup.moveToOrganism(row);
    const QString organism = m_organismModel->text(row, QStringLiteral("XJID00"));
    const QString specimenNo = m_organismModel->text(row, QStringLiteral("YBH000"));
    const QString runDate = m_organismModel->text(row, QStringLiteral("PYRQ00"));
    {
        // If the sensitivity lookup throws, the exception leaves the method, so the comment block
        // below never runs; the guard therefore empties the comments too.
        auto emptyOnFailure = qScopeGuard([this] {
            m_sensitivityModel->clear();
            emptyComments();
        });
        m_sensitivityModel->load(m_lookup.openSensitivities(organism, specimenNo, runDate));
        emptyOnFailure.dismiss();
    }
    {
        auto emptyOnFailure = qScopeGuard([this] { emptyComments(); });
        // The comments depend only on the specimen and run date, not on the organism.
        showComments(m_lookup.openComments(specimenNo, runDate));
        emptyOnFailure.dismiss();
    }
}

void TFrmJY_SKQD::showComments(const Query& comments) {
    // An empty comment query also closes the lookup's comments through emptyComments.
    if (comments.isEmpty()) {
        emptyComments();
        return;
    }
    Memo_BBPY->setPlainText(comments.asText(QStringLiteral("LCPY00")));
    Memo_ZJPY->setPlainText(comments.asText(QStringLiteral("ZJPY00")));
}

void TFrmJY_SKQD::emptyResults() {
    m_lookup.closeResults();
    m_resultModel->clear();
}

// Emptying microbiology includes the comments, so the comment query is closed as well.
void TFrmJY_SKQD::emptyMicrobiology() {
    m_lookup.closeMicrobiology();
    m_organismModel->clear();
    m_sensitivityModel->clear();
    emptyComments();
}

void TFrmJY_SKQD::emptyComments() {
    m_lookup.closeComments();
    Memo_BBPY->clear();
    Memo_ZJPY->clear();
}
