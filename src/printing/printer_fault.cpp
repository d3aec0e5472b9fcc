/*
 * Builds the printer-fault messages and records a fault. The detail and the not-ready check each
 * ask the spooler queue once, through queueBlockingReason, and put the label from printerLabel in
 * front of the reason. On Windows no queue is asked: the reason is always empty and the label is a
 * fixed word.
 */
#include "printing/printer_fault.h"

#include "core/station.h"
#include "core/station_error.h"
#include "messages/error_row.h"
#include "messages/message_helpers.h"
#include "printing/spooler_settings.h"
#ifndef Q_OS_WIN
#include "printing/spooler_target.h"
#endif

QString PrinterFaultText() {
    return QStringLiteral("打印机故障，未打印的报告请到检验科窗口领取");
}

// Each character is spaced apart, with wider gaps in the second half, to match the kiosk's other
// spoken sentences.
QString PrinterFaultSentence() {
    return QStringLiteral(
        "打 印 机 故 障     未 打 印 的 报 告 请  到  检  验  科  窗  口  领  取  ");
}

namespace {

// What keeps the station's queue from printing now; empty when nothing does.
QString queueBlockingReason(const Station& station) {
#ifndef Q_OS_WIN
    return PrintSpooler(station.site.PRINT.PRINTER).queueState().blockingReason();
#else
    Q_UNUSED(station);
    return QString();
#endif
}

QString printerLabel(const Station& station) {
#ifndef Q_OS_WIN
    return SpoolerPrinterLabel(station.site.PRINT.PRINTER);
#else
    Q_UNUSED(station);
    return QStringLiteral("打印机");
#endif
}

} // namespace

QString PrinterFaultDetail(const Station& station) {
    const QString reason = queueBlockingReason(station);
    // The detail is never empty. A queue reason such as paper out gives label, "：", then the
    // reason. An empty reason gives the label followed by the "did not finish printing" suffix.
    return reason.isEmpty() ? printerLabel(station) + QStringLiteral("没有打印完")
                            : printerLabel(station) + QStringLiteral("：") + reason;
}

QString PrinterNotReady(const Station& station) {
    // This is checked first, so a station that does not print through the spooler never puts a
    // question to it.
    if (!PrintsThroughSpooler(station))
        return QString();
    const QString reason = queueBlockingReason(station);
    return reason.isEmpty() ? QString() : printerLabel(station) + QStringLiteral("：") + reason;
}

void RecordPrinterFault(Station& station, TfrmDB& db, const QString& detail) {
    try {
        ReportError(station, detail, QStringLiteral("1"));
    } catch (const StationError&) {
    }
    // Each write has its own try block, so a log that cannot be written still lets the error row
    // be saved.
    try {
        SaveErrorRow(db, station, detail);
    } catch (const StationError&) {
    }
}
