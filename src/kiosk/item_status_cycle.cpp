// The item-status kiosk's lookup, printing and what a tick or Enter does with the lookup's
// outcome. The card cycle around them (polling stopped, clean-up, polling resumed) is the
// plain kiosk's RunCardCycle.
#include "kiosk/tfrm_jy_zzqdnp.h"

#include "core/station.h"
#include "core/station_error.h"
#include "core/station_health.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/lookup_settings.h"
#include "kiosk/report_print_run.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

bool TfrmJY_ZZQDNP::FindReportsByCard() {
    QCoreApplication::processEvents();
    const QString days = LookupSettings::checkedReportDays(m_station.kiosk);
    CardReadFlag = QStringLiteral("0");
    NewPatientFlag = QStringLiteral("1");

    const PatientFromCard found = findPatientOnRoute();
    const bool magnetic = route() == CardRoute::magnetic;
    if (found.outcome != PatientFromCard::Found) {
        // A refused IC card has already emptied the screen (message 0).
        if (magnetic)
            ShowKioskMessage(QStringLiteral("6"));
        return false;
    }
    const QString id = found.patientId;
    if (magnetic && id == QLatin1String("0")) {
        ShowKioskMessage(QStringLiteral("7"));
        return false;
    }

    CardReadFlag = QStringLiteral("1");
    // The same card still in the reader: the queries stand as they were prepared for it.
    if (!IsNoPatient(id) && id == LastPatientId && m_lookupDoneFor == id) {
        NewPatientFlag = QStringLiteral("0");
        return true;
    }
    LastPatientId = magnetic ? QString() : id;
    m_lookupDoneFor.clear();

    if (IsNoPatient(id))
        return false;
    ItemsFlag = QStringLiteral("0");
    if (!hasOutpatientItems(id)) {
        m_lookupDoneFor = id;
        return false;
    }
    showPatientDetails(id);

    using namespace kiosk_statements;
    using namespace item_status_statements;
    KioskQueries::prepare(m_queries.qry_BGD, {itemStatusReports(days)}, id);
    KioskQueries::prepare(m_queries.qry1, pendingItems(days), id);
    KioskQueries::prepare(qryJYXMXX, {itemList(days)}, id);
    if (!qryJYXMXX.isEmpty()) {
        ItemsFlag = QStringLiteral("1");
        KioskQueries::prepare(m_queries.qry2, returnedSpecimens(days, true), id);
    }
    // The list is shown from the re-opened query when the cycle shows it.
    m_lookupDoneFor = id;
    return true;
}

void TfrmJY_ZZQDNP::checkLookupSettings() {
    try {
        LookupSettings::checkedReportDays(m_station.kiosk);
    } catch (const StationError& e) {
        refuseLookups(e.message());
    }
}

void TfrmJY_ZZQDNP::showStandingText(const QString& text) {
    showInfo(text);
}

void TfrmJY_ZZQDNP::reopenListAndReports() {
    KioskQueries::reopen(qryJYXMXX);
    showItemList();
    KioskQueries::reopen(m_queries.qry_BGD);
    KioskQueries::reopen(m_queries.qry1);
}

void TfrmJY_ZZQDNP::runCardLookupAndPrint(CycleTrigger trigger) {
    // Only a tick and Enter start a cycle here (there is no read-card picture to touch).
    const bool enter = trigger == CycleTrigger::enter;

    if (FindReportsByCard()) {
        if (ItemsFlag == QLatin1String("0")) {
            RzPanel1->hide();
            ShowPickupPrompt(enter ? QStringLiteral("4") : QStringLiteral("5"));
        } else {
            RzPanel1->show();
            reopenListAndReports();
        }
    } else if (CardReadFlag == QLatin1String("0")) {
        // No card on the reader, or the card was refused: the card is out, and the next
        // insertion may print again.
        m_printedThisInsertion.clear();
        blankScreen();
        if (!enter)
            ShowPickupPrompt(QStringLiteral("4"));
    } else {
        RzPanel1->hide();
        ShowPickupPrompt(QStringLiteral("5"));
    }

    if (!enter && NewPatientFlag == QLatin1String("1"))
        PrintedFlag = QStringLiteral("0");

    if (RzPanel1->isHidden())
        return;
    // The same card still in the reader after this insertion printed: it is asked to be taken,
    // never printed again (that would use up the reprint the laboratory allows).
    if (!m_printedThisInsertion.isEmpty() && m_printedThisInsertion == LastPatientId &&
        NewPatientFlag == QLatin1String("0")) {
        PrintedFlag = QStringLiteral("1");
        if (enter) {
            ShowKioskMessage(QStringLiteral("4"));
            PrintedFlag = QStringLiteral("0");
        } else {
            ShowPickupPrompt(QStringLiteral("6"));
        }
        return;
    }
    if (!m_queries.qry_BGD.isEmpty()) {
        printForInsertion(enter);
    } else if (enter) {
        ShowKioskMessage(QStringLiteral("4"));
        PrintedFlag = QStringLiteral("0");
    } else {
        ShowPickupPrompt(QStringLiteral("6"));
    }
}

void TfrmJY_ZZQDNP::printForInsertion(bool enter) {
    PrintedFlag = QStringLiteral("0");
    PrintReports();
    // Printed (or told it could not print): the card still in the reader is not printed again.
    // A printing cut off by an error marks nothing, so the next tick tries again.
    m_printedThisInsertion = LastPatientId;
    if (m_printFailed) {
        // The failure stays on screen; the card is asked for only by the next tick.
        PrintedFlag = QStringLiteral("1");
        return;
    }
    m_station.sleeper->sleep(enter ? 2000 : 3000);
    PrintedFlag = QStringLiteral("1");
    ShowPickupPrompt(QStringLiteral("3"));
    if (!enter)
        m_station.sleeper->sleep(2000);
}

void TfrmJY_ZZQDNP::PrintReports() {
    m_printingStarted = true;
    m_station.health->setState(StationHealth::State::printing);
    m_reportsShown = CountPrintableReports(m_queries.qry_BGD);
    ShowPickupPrompt(QStringLiteral("0"));
    // Receipts that fail are the receipts' own matter; the reports still print.
    printReturnReceipts();
    const ReportPrintRun run = printReportRows();
    m_station.sleeper->sleep(run.printed * 4000);
    m_printFailed = run.failed > 0 || m_receiptFailures > 0;
    m_station.health->recordPickup(m_station.clock->now(), m_printFailed
                                                               ? QStringLiteral("print failed")
                                                               : QStringLiteral("printed"));
    if (m_printFailed)
        showInfo(PrintFailureText(run.failed, m_receiptFailures));
    else
        ShowPickupPrompt(QStringLiteral("1"));
    KioskQueries::reopen(m_queries.qry_BGD);
    KioskQueries::reopen(m_queries.qry1);
}
