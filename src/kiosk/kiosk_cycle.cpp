// The kiosk's lookups and printing: the card cycle, the barcode lookup and PrintReports.
#include "kiosk/tfrm_jy_zzqd.h"

#include "cards/card_reading.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/kiosk_widgets.h"
#include "kiosk/report_print_run.h"
#include "kiosk/speak_report_count.h"
#include "messages/busy_cursor.h"
#include "messages/message_helpers.h"
#include "printing/report_library.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace kiosk_statements;

void TfrmJY_ZZQD::RunCardCycle(CycleTrigger trigger) {
    // A cycle never starts inside another (a touch queued during a pause, for example).
    if (m_cycleRunning)
        return;
    m_cycleRunning = true;
    tmrReadICK->stop();
    if (m_variant.readCardPicture)
        img5->hide();

    QString error;
    try {
        runCardLookupAndPrint(trigger);
    } catch (const StationError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }

    if (UsesCardField(route())) {
        edtICKH->clear();
        edtICKH->setFocus();
    }
    if (m_variant.readCardPicture)
        img5->show();
    // An error is shown before polling resumes, so that no tick starts a cycle under the box.
    if (!error.isEmpty())
        ErrorBox(m_station, error);
    m_cycleRunning = false;
    if (m_variant.alwaysResumePolling || m_station.kiosk.SFZDDK == QLatin1String("Y"))
        tmrReadICK->start();
    // A barcode confirmed while the card cycle let messages run is looked up now, so that it
    // never replaces the queries the card cycle is about to print from.
    if (m_barcodeDeferred) {
        m_barcodeDeferred = false;
        QTimer::singleShot(0, this, &TfrmJY_ZZQD::FindReportsByBarcode);
    }
}

void TfrmJY_ZZQD::runCardLookupAndPrint(CycleTrigger trigger) {
    if (FindReportsByCard()) {
        QCoreApplication::processEvents();
        PrintReports();
        return;
    }
    QCoreApplication::processEvents();
    lblInfo->repaint();
    if (trigger == CycleTrigger::tick) {
        ShowKioskMessage(QStringLiteral("0"));
    } else if (route() == CardRoute::icCard) {
        m_station.sleeper->sleep(500);
        ShowKioskMessage(QStringLiteral("0"));
    }
}

bool TfrmJY_ZZQD::FindReportsByCard() {
    QCoreApplication::processEvents();
    const LookupSettings settings = LookupSettings::checked(m_station.kiosk);

    const PatientFromCard found = findPatientOnRoute();
    if (found.outcome != PatientFromCard::Found) {
        if (found.clearCardField) {
            edtICKH->clear();
            edtICKH->setFocus();
        }
        switch (found.outcome) {
        case PatientFromCard::UnknownCard:
            ShowKioskMessage(QStringLiteral("7"));
            break;
        case PatientFromCard::KnownWithoutLab:
            ShowKioskMessage(QStringLiteral("8"));
            break;
        default:
            ShowKioskMessage(QStringLiteral("6"));
            break;
        }
        return false;
    }

    const QString id = found.patientId;
    // The same patient again: print over the queries as they stand, but only while they still
    // hold this patient's card statements (a barcode lookup in between replaced them, or their
    // preparation did not finish).
    if (!IsNoPatient(id) && id == LastPatientId && m_queries.preparedByCardFor(id))
        return true;
    LastPatientId = route() == CardRoute::icCard ? id : QString();
    m_queries.forget();

    if (IsNoPatient(id)) {
        ShowKioskMessage(QStringLiteral("7"));
        return false;
    }
    if (!hasOutpatientItems(id)) {
        ShowKioskMessage(QStringLiteral("8"));
        return false;
    }
    showPatientDetails(id);

    m_queries.prepareByCard(id, settings);
    return true;
}

PatientFromCard TfrmJY_ZZQD::findPatientOnRoute() {
    BusyCursor busy;
    CardReadingOptions options;
    options.style = m_variant.cardReading;
    options.showKioskMessage = [this](int message) { ShowKioskMessage(QString::number(message)); };
    options.showInfo = [this](const QString& text) {
        lblInfo->setText(text);
        lblInfo->repaint();
    };
    options.startClearInfo = [this] {
        ClearTickCount = 0;
        tmrClearInfo->start();
    };
    CardReading reading(m_station, m_db, options);
    return FindPatientFromCard(m_db, reading, route(), edtICKH->text().trimmed());
}

bool TfrmJY_ZZQD::hasOutpatientItems(const QString& patientId) {
    return QueryValue(m_db, kOutpatientItemCount, {{QStringLiteral("brid00"), patientId}}) !=
           QLatin1String("0");
}

void TfrmJY_ZZQD::showPatientDetails(const QString& patientId) {
    PrepareQuery(m_db.qryGeneral, kPatientDetails, {{QStringLiteral("brid00"), patientId}});
    m_db.qryGeneral.open();
    if (!m_db.qryGeneral.isEmpty()) {
        edtName->setText(m_db.qryGeneral.asText(QStringLiteral("BRXM00")));
        edtSex->setText(m_db.qryGeneral.asText(QStringLiteral("BRXB00")));
        const QString birth = m_db.qryGeneral.asText(QStringLiteral("BRCSRQ"));
        edtAge->setText(QueryValue(m_db, kPatientAge, {{QStringLiteral("brcsrq"), birth}}));
    }
}

void TfrmJY_ZZQD::FindReportsByBarcode() {
    if (m_cycleRunning) {
        m_barcodeDeferred = true;
        return;
    }
    const QString barcode = edtTXM->text().trimmed();
    edtTXM->setReadOnly(true);
    QString error;
    try {
        const LookupSettings settings = LookupSettings::checked(m_station.kiosk);
        const QString id =
            QueryValue(m_db, kPatientByBarcode, {{QStringLiteral("txm000"), barcode}});
        if (IsNoPatient(id.trimmed())) {
            ShowKioskMessage(QStringLiteral("4"));
            edtTXM->setReadOnly(false);
            return;
        }
        QCoreApplication::processEvents();
        m_queries.prepareByBarcode(id, settings);
        if (!m_queries.qry_BGD.isEmpty()) {
            tmrReadICK->stop();
            try {
                PrintReports();
            } catch (const std::exception&) {
                // A failure while printing a barcode's reports ends the lookup quietly.
            }
            edtTXM->clear();
            if (m_station.kiosk.SFZDDK == QLatin1String("Y"))
                tmrReadICK->start();
        } else {
            ShowKioskMessage(m_queries.qry1.isEmpty() ? QStringLiteral("3") : QStringLiteral("5"));
        }
    } catch (const StationError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    edtTXM->clear();
    edtTXM->setReadOnly(false);
    if (!error.isEmpty())
        ErrorBox(m_station, error);
}

void TfrmJY_ZZQD::PrintReports() {
    const bool receipts = printReturnReceipts();
    KioskQueries::reopen(m_queries.qry_BGD);
    KioskQueries::reopen(m_queries.qry1);
    KioskQueries::reopen(m_queries.qry4);

    if (!m_queries.qry_BGD.isEmpty()) {
        const int reports = CountPrintableReports(m_queries.qry_BGD);
        SpeakReportCount(m_station, QString::number(reports));
        showPrintingNotice(reports);
        const ReportPrintRun run = printReportRows();
        // The printer's time is given to what came out.
        m_station.sleeper->sleep(run.printed * 5000);
        if (run.failed > 0 || m_receiptFailures > 0)
            ShowPrintFailure(run.failed, m_receiptFailures);
        else if (!run.stopped)
            ShowKioskMessage(QStringLiteral("9"));
    } else if (m_receiptFailures > 0) {
        ShowPrintFailure(0, m_receiptFailures);
    } else if (receipts) {
        ShowKioskMessage(QStringLiteral("2"));
    } else if (!m_queries.qry4.isEmpty()) {
        ShowKioskMessage(QStringLiteral("10"));
    } else if (!m_queries.qry1.isEmpty()) {
        ShowKioskMessage(QStringLiteral("5"));
    } else {
        ShowKioskMessage(QStringLiteral("3"));
    }
}

void TfrmJY_ZZQD::showPrintingNotice(int reports) {
    const QString n = QString::number(reports);
    const QString crlf = QStringLiteral("\r\n");
    if (m_queries.qry1.isEmpty()) {
        lblInfo->setText(QStringLiteral("你有") + n + QStringLiteral("份报告正在打印") + crlf +
                         QStringLiteral("打印后请核对,请稍候....."));
    } else {
        const QString m = QString::number(m_queries.qry1.recordCount());
        lblInfo->setText(QStringLiteral(" 你有") + n + QStringLiteral("份报告正在打印") + crlf +
                         QStringLiteral(" 还有") + m + QStringLiteral("个项目报告未出 ") + crlf +
                         QStringLiteral(" 打印后请核对,请稍候......"));
    }
    lblInfo->repaint();
}

bool TfrmJY_ZZQD::printReturnReceipts() {
    m_receiptFailures = 0;
    if (m_station.kiosk.SFDYTHD != QLatin1String("Y") || !m_services.printReturnReceipts)
        return false;
    try {
        // The returned specimens are read afresh: another station may have printed their
        // receipts since this patient's queries were prepared.
        KioskQueries::reopen(m_queries.qry2);
        return m_services.printReturnReceipts(m_queries.qry2, m_queries.qry3, m_receiptFailures);
    } catch (const std::exception&) {
        return false;
    }
}

ReportPrintRun TfrmJY_ZZQD::printReportRows() {
    return PrintReportRows(m_station, m_db, m_queries.qry_BGD, quintptr(window()->winId()));
}

void TfrmJY_ZZQD::ShowPrintFailure(int reports, int receipts) {
    SpeakSentence(m_station, PrintFailureSentence(reports, receipts));
    ClearTickCount = 0;
    tmrClearInfo->stop();
    lblInfo->setText(PrintFailureText(reports, receipts));
    lblDY->clear();
    lblInfo->repaint();
    m_station.sleeper->sleep(messagePauseMs());
    lblInfo->clear();
}
