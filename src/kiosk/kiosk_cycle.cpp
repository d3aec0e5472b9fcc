// The kiosk's lookups and printing: the card cycle, the barcode lookup and PrintReports.
#include "kiosk/tfrm_jy_zzqd.h"

#include "cards/card_presence.h"
#include "cards/card_reading.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/station_health.h"
#include "database/connection_errors.h"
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
    // A cycle never starts inside another (a touch queued during a pause, for example), nor
    // under an open box: a tick that falls due while one waits would open a second.
    if (m_cycleRunning || m_station.stopRequested)
        return;
    if (trigger == CycleTrigger::tick && m_station.dialogs->isShowingBox())
        return;
    // With a broken lookup setting the kiosk serves nobody: a touch or Enter is told so, a
    // tick leaves the standing notice as it is.
    if (!m_settingsFault.isEmpty()) {
        if (trigger != CycleTrigger::tick)
            showSettingsFault(true);
        return;
    }
    // Quiet idle: with no card on any reader a tick shows nothing and costs no pause.
    if (trigger == CycleTrigger::tick && m_station.kiosk.KXBXSCW == QLatin1String("Y") &&
        edtICKH->text().trimmed().isEmpty() && ReadersReportNoCard(m_station))
        return;
    m_cycleRunning = true;
    tmrReadICK->stop();
    if (m_variant.readCardPicture)
        img5->hide();
    m_station.health->setState(StationHealth::State::reading);

    const QString error = runCardCycleOnce(trigger);
    m_station.health->setState(error.isEmpty() ? StationHealth::State::waiting
                                               : StationHealth::State::error);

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

QString TfrmJY_ZZQD::runCardCycleOnce(CycleTrigger trigger) {
    m_printingStarted = false;
    for (int attempt = 0;; ++attempt) {
        try {
            runCardLookupAndPrint(trigger);
            return QString();
        } catch (const StationError& e) {
            // A lost connection before anything was printed: open it again once and look the
            // card up again, rather than leave the patient with an error.
            if (attempt == 0 && !m_printingStarted && IsConnectionLost(e.message()) &&
                reopenConnection())
                continue;
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromLocal8Bit(e.what());
        }
    }
}

bool TfrmJY_ZZQD::reopenConnection() {
    try {
        m_db.DBHis.close();
        m_db.DBHis.open();
        m_queries.forget();
        return true;
    } catch (const StationError&) {
        return false;
    }
}

void TfrmJY_ZZQD::checkLookupSettings() {
    try {
        LookupSettings::checked(m_station.kiosk);
    } catch (const StationError& e) {
        refuseLookups(e.message());
    }
}

void TfrmJY_ZZQD::refuseLookups(const QString& fault) {
    m_settingsFault = fault;
    try {
        ReportError(m_station, fault, QStringLiteral("1"));
    } catch (const StationError&) {
        // The error log could not be written; the box below still tells.
    }
    m_station.health->setState(StationHealth::State::error);
    ErrorBox(m_station, fault);
    showSettingsFault(false);
}

void TfrmJY_ZZQD::showSettingsFault(bool pause) {
    showStandingText(SettingsFaultText());
    if (pause)
        m_station.sleeper->sleep(messagePauseMs());
}

void TfrmJY_ZZQD::showStandingText(const QString& text) {
    lblInfo->setText(text);
    lblInfo->repaint();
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
    if (!m_settingsFault.isEmpty()) {
        edtTXM->clear();
        showSettingsFault(true);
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
    m_printingStarted = true;
    m_station.health->setState(StationHealth::State::printing);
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
        const bool failed = run.failed > 0 || m_receiptFailures > 0;
        m_station.health->recordPickup(m_station.clock->now(), failed
                                                                   ? QStringLiteral("print failed")
                                                                   : QStringLiteral("printed"));
        if (failed)
            ShowPrintFailure(run.failed, m_receiptFailures);
        else if (!run.stopped)
            ShowKioskMessage(QStringLiteral("9"));
        return;
    }
    m_station.health->recordPickup(m_station.clock->now(),
                                   m_receiptFailures > 0 ? QStringLiteral("print failed")
                                   : receipts            ? QStringLiteral("printed")
                                                         : QStringLiteral("nothing printable"));
    if (m_receiptFailures > 0) {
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
