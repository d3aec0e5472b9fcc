// Printing the ticked reports of the desk's list through the site's report library.

#include "core/station.h"
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "messages/message_helpers.h"
#include "printing/checked_report_print.h"

#include <QTableView>

void TFrmJY_SKQD::btnPrintClick() {
    guarded([this] {
        QStringList notPrinted;
        const int leftOut = printTickedRows(&notPrinted);
        if (!notPrinted.isEmpty()) {
            MsgBox(m_station,
                   QStringLiteral(
                       "有 %1 份报告未能打印（样本号 %2），打印次数未增加。请检查打印机后重试。")
                       .arg(notPrinted.size())
                       .arg(notPrinted.join(QStringLiteral("、"))),
                   BoxWarning);
        }
        if (leftOut > 0) {
            MsgBox(m_station,
                   QStringLiteral("有 %1 份勾选的报告属于机密标本，您没有查看权限，未打印。")
                       .arg(leftOut),
                   BoxInformation);
        }
        SearchByKind(LastSearchKind);
    });
}

// Walks the list from the first row and prints every ticked row, one call after the other.
// A confidential sample the signed-in staff member may not view is left out, ticked or not.
// Answers how many ticked rows were left out; `notPrinted` gets the specimen numbers of the
// reports whose print count did not rise (they did not come out).
int TFrmJY_SKQD::printTickedRows(QStringList* notPrinted) {
    RowReactionPause pause(*this);
    int leftOut = 0;
    const quintptr mainWindow = quintptr(window()->winId());
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        DBGridEh2->setCurrentIndex(m_listModel->index(row, 0));
        Qry_BGD.moveTo(row);
        if (listText(row, QStringLiteral("dy0000")) != QLatin1String("Y"))
            continue;
        if (listText(row, QStringLiteral("YXDY00")) == QLatin1String("N")) {
            ++leftOut;
            continue;
        }
        if (!m_station.reportLibrary)
            throw StationError(QStringLiteral("报告打印库未加载，无法打印。"));
        const QString runDate = listText(row, QStringLiteral("PYRQ00"));
        const QString specimenNo = listText(row, QStringLiteral("YBH000"));
        if (!PrintReportChecked(m_station, m_db, mainWindow, runDate, specimenNo,
                                listText(row, QStringLiteral("JGZT00")), 0) &&
            notPrinted)
            notPrinted->append(specimenNo);
    }
    return leftOut;
}
