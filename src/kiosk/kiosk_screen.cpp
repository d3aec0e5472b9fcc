// The report kiosk as the screen of its pickup cycle: what each request of the cycle shows.
#include "kiosk/tfrm_jy_zzqd.h"

#include "kiosk/kiosk_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

void TfrmJY_ZZQD::showPrompt(const QString&) {
    // The report kiosk has no pickup prompts: its messages say it all.
}

void TfrmJY_ZZQD::clearMessage() {
    lblInfo->clear();
}

void TfrmJY_ZZQD::showStandingText(const QString& text) {
    lblInfo->setText(text);
    // Repainting at once shows the text before control returns to the event loop.
    lblInfo->repaint();
}

void TfrmJY_ZZQD::showCardStatus(const QString& text) {
    lblInfo->setText(text);
    lblInfo->repaint();
}

void TfrmJY_ZZQD::startInfoClearing() {
    // The tick counter is reset before the timer starts, so each start counts from zero.
    ClearTickCount = 0;
    tmrClearInfo->start();
}

void TfrmJY_ZZQD::showPatient(const PatientDetails& patient) {
    edtName->setText(patient.name);
    edtSex->setText(patient.sex);
    edtAge->setText(patient.age);
}

void TfrmJY_ZZQD::showPrintingNotice(int reports, int pending) {
    const QString n = QString::number(reports);
    const QString crlf = QStringLiteral("\r\n");
    // With no pending items the notice has two CR LF separated lines. Otherwise a middle line
    // gives the pending count; reports = 3 and pending = 2 yield three lines.
    if (pending == 0) {
        lblInfo->setText(QStringLiteral("你有") + n + QStringLiteral("份报告正在打印") + crlf +
                         QStringLiteral("打印后请核对,请稍候....."));
    } else {
        const QString m = QString::number(pending);
        lblInfo->setText(QStringLiteral(" 你有") + n + QStringLiteral("份报告正在打印") + crlf +
                         QStringLiteral(" 还有") + m + QStringLiteral("个项目报告未出 ") + crlf +
                         QStringLiteral(" 打印后请核对,请稍候......"));
    }
    lblInfo->repaint();
}

void TfrmJY_ZZQD::setItemListShown(bool) {
    // The report kiosk lists no items.
}

void TfrmJY_ZZQD::showItemList(Query&) {}

void TfrmJY_ZZQD::repaintNow() {
    lblInfo->repaint();
}

QString TfrmJY_ZZQD::cardFieldText() const {
    return edtICKH->text();
}

void TfrmJY_ZZQD::clearCardField() {
    edtICKH->clear();
    edtICKH->setFocus();
}

QString TfrmJY_ZZQD::barcodeText() const {
    // edtTXM may be null, which is checked here and in the two setters below. The barcode then
    // reads as empty and the setters do nothing.
    return edtTXM ? edtTXM->text() : QString();
}

void TfrmJY_ZZQD::setBarcodeEditable(bool editable) {
    if (edtTXM)
        edtTXM->setReadOnly(!editable);
}

void TfrmJY_ZZQD::clearBarcode() {
    if (edtTXM)
        edtTXM->clear();
}

void TfrmJY_ZZQD::lookUpBarcodeSoon() {
    // A zero-delay single shot runs the barcode lookup from the event loop after the current
    // handler returns. It is dropped if this window is destroyed first.
    QTimer::singleShot(0, this, &TfrmJY_ZZQD::FindReportsByBarcode);
}

void TfrmJY_ZZQD::setPolling(bool on) {
    if (on)
        tmrReadICK->start();
    else
        tmrReadICK->stop();
}

void TfrmJY_ZZQD::setReadingCard(bool reading) {
    // The read-card picture is not touched again while a card is read.
    img5->setVisible(!reading);
}

void TfrmJY_ZZQD::setBusy(bool busy) {
    // Qt stacks override cursors, so each setBusy(true) needs a matching setBusy(false) to restore
    // the normal cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

quintptr TfrmJY_ZZQD::nativeHandle() const {
    // The id is taken from the top-level window, not from this widget.
    return quintptr(window()->winId());
}
