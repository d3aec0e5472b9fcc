// Printing the ticked reports of the desk's list through the site's report library.

#include "core/dialogs.h"
#include "desk/desk_lookup.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "messages/message_helpers.h"
#include "messages/run_reported.h"

#include <QTableView>

void TFrmJY_SKQD::btnPrintClick() {
    RunReported(m_station, [this] {
        const DeskLookup::PrintRun run = printTickedRows();
        if (!run.notPrinted.isEmpty()) {
            // Which printer failed and why comes first when the spooler told it.
            const QString printer =
                run.printerFault.isEmpty() ? QString() : run.printerFault + QStringLiteral("。\n");
            MsgBox(
                m_station,
                printer +
                    QStringLiteral(
                        "有 %1 份报告未能打印（样本号 %2），打印次数未增加。请检查打印机后重试。")
                        .arg(run.notPrinted.size())
                        .arg(run.notPrinted.join(QStringLiteral("、"))),
                BoxWarning);
        }
        if (run.leftOut > 0) {
            MsgBox(m_station,
                   QStringLiteral("有 %1 份勾选的报告属于机密标本，您没有查看权限，未打印。")
                       .arg(run.leftOut),
                   BoxInformation);
        }
        SearchByKind(lastSearchKind());
    });
}

// The print run over the list (DeskLookup::printTickedReports), with the list's current row
// following the walk and the list's row reaction detached meanwhile.
DeskLookup::PrintRun TFrmJY_SKQD::printTickedRows() {
    RowReactionPause pause(*this);
    return m_lookup.printTickedReports(quintptr(window()->winId()), [this](int row) {
        DBGridEh2->setCurrentIndex(m_listModel->index(row, 0));
    });
}
