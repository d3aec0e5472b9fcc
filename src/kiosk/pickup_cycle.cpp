#include "kiosk/pickup_cycle.h"

#include "printing/printer_fault.h"
#include "printing/spooler_settings.h"

#include "cards/card_presence.h"
#include "cards/card_reading.h"
#include "core/error_text.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/station_health.h"
#include "database/connection_errors.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/lookup_settings.h"
#include "kiosk/pickup_policy.h"
#include "kiosk/pickup_screen.h"
#include "messages/message_helpers.h"
#include "messages/run_reported.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <limits>

using namespace kiosk_statements;

PickupCycle::PickupCycle(Station& station, TfrmDB& db, PickupScreen& screen, KioskServices services,
                         std::unique_ptr<PickupPolicy> policy)
    : m_station(station), m_db(db), m_screen(screen), m_services(std::move(services)),
      m_policy(std::move(policy)), m_queries(db.DBHis) {}

PickupCycle::~PickupCycle() = default;

QString PickupCycle::SettingsFaultText() {
    return QStringLiteral("本机设置有误，暂停自助取单，\r\n请到检验科窗口领取报告！");
}

int PickupCycle::messagePauseMs() const {
    // BLXXSJ holds digits only (checked when it was read); a count too long for a timer is
    // held to the longest pause one can make.
    bool ok = false;
    const qlonglong seconds = m_station.kiosk.BLXXSJ.toLongLong(&ok);
    if (!ok)
        return std::numeric_limits<int>::max();
    return int(qMin<qlonglong>(seconds * 1000, std::numeric_limits<int>::max()));
}

CardRoute PickupCycle::route() const {
    return m_policy->route(m_station.kiosk);
}

void PickupCycle::RunCardCycle(CycleTrigger trigger) {
    // A cycle never starts inside another (a touch queued during a pause, for example), nor
    // under an open box: a tick that falls due while one waits would open a second.
    if (m_cycleRunning || m_station.stopRequested)
        return;
    if (trigger == CycleTrigger::tick && m_station.dialogs->isShowingBox())
        return;
    // With a broken lookup setting the kiosk serves nobody: a touch or Enter is told so, a
    // tick leaves the standing notice as it is.
    if (lookupsRefused()) {
        if (trigger != CycleTrigger::tick)
            showSettingsFault(true);
        return;
    }
    // Quiet idle: with no card on any reader a tick shows nothing and costs no pause.
    if (trigger == CycleTrigger::tick && m_station.kiosk.KXBXSCW == QLatin1String("Y") &&
        m_screen.cardFieldText().trimmed().isEmpty() && ReadersReportNoCard(m_station))
        return;
    m_cycleRunning = true;
    m_screen.setPolling(false);
    m_screen.setReadingCard(true);
    m_station.health->setState(StationHealth::State::reading);

    const QString error = runCardCycleOnce(trigger);
    m_station.health->setState(error.isEmpty() ? StationHealth::State::waiting
                                               : StationHealth::State::error);

    if (UsesCardField(route()))
        m_screen.clearCardField();
    m_screen.setReadingCard(false);
    // An error is shown before polling resumes, so that no tick starts a cycle under the box.
    if (!error.isEmpty())
        ErrorBox(m_station, error);
    m_cycleRunning = false;
    if (m_policy->alwaysResumesPolling() || m_station.kiosk.SFZDDK == QLatin1String("Y"))
        m_screen.setPolling(true);
    // A barcode confirmed while the card cycle let messages run is looked up now, so that it
    // never replaces the queries the card cycle is about to print from.
    if (m_barcodeDeferred) {
        m_barcodeDeferred = false;
        m_screen.lookUpBarcodeSoon();
    }
}

QString PickupCycle::runCardCycleOnce(CycleTrigger trigger) {
    m_printingStarted = false;
    for (int attempt = 0;; ++attempt) {
        try {
            m_policy->lookUpAndPrint(*this, trigger);
            return QString();
        } catch (const StationError& e) {
            // A lost connection before anything was printed: open it again once and look the
            // card up again, rather than leave the patient with an error.
            if (attempt == 0 && !m_printingStarted && IsConnectionLost(e.message()) &&
                reopenConnection())
                continue;
            return e.message();
        } catch (const std::exception& e) {
            return ErrorText(e);
        }
    }
}

bool PickupCycle::reopenConnection() {
    try {
        m_db.DBHis.close();
        m_db.DBHis.open();
        m_queries.forget();
        return true;
    } catch (const StationError&) {
        return false;
    }
}

bool PickupCycle::FindReportsByCard() {
    return m_policy->FindReportsByCard(*this);
}

void PickupCycle::PrintReports() {
    m_printingStarted = true;
    m_station.health->setState(StationHealth::State::printing);
    m_printClock.start();
    m_policy->PrintReports(*this);
}

void PickupCycle::FindReportsByBarcode() {
    if (m_cycleRunning) {
        m_barcodeDeferred = true;
        return;
    }
    if (lookupsRefused()) {
        m_screen.clearBarcode();
        showSettingsFault(true);
        return;
    }
    const QString barcode = m_screen.barcodeText().trimmed();
    m_screen.setBarcodeEditable(false);
    bool known = true;
    QString error;
    RunReported([&] { known = printForBarcode(barcode); },
                [&error](const QString& text) { error = text; });
    if (known)
        m_screen.clearBarcode();
    m_screen.setBarcodeEditable(true);
    if (!error.isEmpty())
        ErrorBox(m_station, error);
}

bool PickupCycle::printForBarcode(const QString& barcode) {
    const LookupSettings settings = LookupSettings::checked(m_station.kiosk);
    const QString id = QueryValue(m_db, kPatientByBarcode, {{QStringLiteral("txm000"), barcode}});
    if (IsNoPatient(id.trimmed())) {
        m_screen.showMessage(QStringLiteral("4"));
        return false;
    }
    QCoreApplication::processEvents();
    m_queries.prepareByBarcode(id, settings);
    if (!m_queries.qry_BGD.isEmpty()) {
        m_screen.setPolling(false);
        try {
            PrintReports();
        } catch (const StationError&) {
            // A failure while printing a barcode's reports ends the lookup quietly.
        }
        m_screen.clearBarcode();
        if (m_station.kiosk.SFZDDK == QLatin1String("Y"))
            m_screen.setPolling(true);
    } else {
        m_screen.showMessage(m_queries.qry1.isEmpty() ? QStringLiteral("3") : QStringLiteral("5"));
    }
    return true;
}

void PickupCycle::checkLookupSettings() {
    try {
        m_policy->checkSettings(m_station.kiosk);
    } catch (const StationError& e) {
        refuseLookups(e.message());
    }
}

void PickupCycle::refuseLookups(const QString& fault) {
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

void PickupCycle::showSettingsFault(bool pause) {
    m_screen.showStandingText(SettingsFaultText());
    if (pause)
        m_station.sleeper->sleep(messagePauseMs());
}

PatientFromCard PickupCycle::findPatientOnRoute() {
    m_screen.setBusy(true);
    const auto notBusy = qScopeGuard([this] { m_screen.setBusy(false); });
    CardReadingOptions options;
    options.style = m_policy->cardReadingStyle();
    options.showKioskMessage = [this](int message) {
        m_screen.showMessage(QString::number(message));
    };
    options.showInfo = [this](const QString& text) { m_screen.showCardStatus(text); };
    options.startClearInfo = [this] { m_screen.startInfoClearing(); };
    CardReading reading(m_station, m_db, options);
    return FindPatientFromCard(m_db, reading, route(), m_screen.cardFieldText().trimmed());
}

bool PickupCycle::hasOutpatientItems(const QString& patientId) {
    return QueryValue(m_db, kOutpatientItemCount, {{QStringLiteral("brid00"), patientId}}) !=
           QLatin1String("0");
}

void PickupCycle::showPatientDetails(const QString& patientId) {
    Query& row = m_db.qryGeneral;
    PrepareQuery(row, kPatientDetails, {{QStringLiteral("brid00"), patientId}});
    row.open();
    if (row.isEmpty())
        return;
    PatientDetails patient;
    patient.name = row.asText(QStringLiteral("BRXM00"));
    patient.sex = row.asText(QStringLiteral("BRXB00"));
    const QString birth = row.asText(QStringLiteral("BRCSRQ"));
    patient.age = QueryValue(m_db, kPatientAge, {{QStringLiteral("brcsrq"), birth}});
    m_screen.showPatient(patient);
}

bool PickupCycle::printReturnReceipts() {
    m_receiptFailures = 0;
    if (m_station.kiosk.SFDYTHD != QLatin1String("Y") || !m_services.printReturnReceipts)
        return false;
    try {
        // The returned specimens are read afresh: another station may have printed their
        // receipts since this patient's queries were prepared.
        KioskQueries::reopen(m_queries.qry2);
        return m_services.printReturnReceipts(m_queries.qry2, m_queries.qry3, m_receiptFailures);
    } catch (const StationError&) {
        return false;
    }
}

ReportPrintRun PickupCycle::printReportRows() {
    const ReportPrintRun run =
        PrintReportRows(m_station, m_db, m_queries.qry_BGD, m_screen.nativeHandle());
    waitForPrinter(run.printed);
    return run;
}

void PickupCycle::waitForPrinter(int reportsPrinted) {
    // The printer's time is given to what came out.
    const int pause = reportsPrinted * m_policy->printerMsPerReport();
    if (printsThroughSpooler() && m_printClock.isValid())
        m_station.sleeper->sleepRest(pause, int(qMin<qint64>(m_printClock.elapsed(), pause)));
    else
        m_station.sleeper->sleep(pause);
}

bool PickupCycle::printsThroughSpooler() const {
    return PrintsThroughSpooler(m_station);
}

bool PickupCycle::hasSomethingToPrint() {
    const bool receipts = m_station.kiosk.SFDYTHD == QLatin1String("Y") &&
                          m_services.printReturnReceipts && m_queries.qry2.isOpen() &&
                          !m_queries.qry2.isEmpty();
    return receipts || (m_queries.qry_BGD.isOpen() && !m_queries.qry_BGD.isEmpty());
}

QString PickupCycle::printerNotReady() {
    return PrinterNotReady(m_station);
}

void PickupCycle::recordPrinterFault(const QString& detail) {
    RecordPrinterFault(m_station, m_db, detail.isEmpty() ? PrinterFaultDetail(m_station) : detail);
}
