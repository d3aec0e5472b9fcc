#include "printing/printer_fault.h"

#include "core/station.h"
#include "core/station_error.h"
#include "messages/error_row.h"
#include "messages/message_helpers.h"
#ifndef Q_OS_WIN
#include "printing/spooler_target.h"
#endif

QString PrinterFaultText() {
    return QStringLiteral("打印机故障，未打印的报告请到检验科窗口领取");
}

QString PrinterFaultSentence() {
    return QStringLiteral(
        "打 印 机 故 障     未 打 印 的 报 告 请  到  检  验  科  窗  口  领  取  ");
}

QString PrinterFaultDetail(const Station& station) {
#ifndef Q_OS_WIN
    const QString queue = station.site.PRINT.PRINTER;
    const QString reason = PrintSpooler(queue).queueState().blockingReason();
    const QString printer = SpoolerPrinterLabel(queue);
    return reason.isEmpty() ? printer + QStringLiteral("没有打印完")
                            : printer + QStringLiteral("：") + reason;
#else
    Q_UNUSED(station);
    return QStringLiteral("打印机没有打印完");
#endif
}

void RecordPrinterFault(Station& station, TfrmDB& db, const QString& detail) {
    try {
        ReportError(station, detail, QStringLiteral("1"));
    } catch (const StationError&) {
    }
    try {
        SaveErrorRow(db, station, detail);
    } catch (const StationError&) {
    }
}
