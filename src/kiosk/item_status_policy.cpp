#include "kiosk/item_status_policy.h"

#include "core/station.h"
#include "core/station_health.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"
#include "kiosk/lookup_settings.h"
#include "kiosk/pickup_cycle.h"
#include "kiosk/pickup_screen.h"

#include <QCoreApplication>

ItemStatusPolicy::ItemStatusPolicy(Connection& connection) : qryJYXMXX(connection) {}

CardRoute ItemStatusPolicy::route(const KioskSettings& kiosk) const {
    // No external-register route here: "TO_ZHIYHIS" reads IC cards like any other value.
    return kiosk.JYJK == QLatin1String("TOHIS") ? CardRoute::magnetic : CardRoute::icCard;
}

void ItemStatusPolicy::checkSettings(const KioskSettings& kiosk) const {
    LookupSettings::checkedReportDays(kiosk);
}

bool ItemStatusPolicy::FindReportsByCard(PickupCycle& cycle) {
    QCoreApplication::processEvents();
    const QString days = LookupSettings::checkedReportDays(cycle.station().kiosk);
    CardReadFlag = QStringLiteral("0");
    NewPatientFlag = QStringLiteral("1");

    const PatientFromCard found = cycle.findPatientOnRoute();
    const bool magnetic = cycle.route() == CardRoute::magnetic;
    if (found.outcome != PatientFromCard::Found) {
        // A refused IC card has already emptied the screen (message 0).
        if (magnetic)
            cycle.screen().showMessage(QStringLiteral("6"));
        return false;
    }
    const QString id = found.patientId;
    if (magnetic && id == QLatin1String("0")) {
        cycle.screen().showMessage(QStringLiteral("7"));
        return false;
    }

    CardReadFlag = QStringLiteral("1");
    // The same card still in the reader: the queries stand as they were prepared for it.
    if (!IsNoPatient(id) && id == cycle.LastPatientId && m_lookupDoneFor == id) {
        NewPatientFlag = QStringLiteral("0");
        return true;
    }
    cycle.LastPatientId = magnetic ? QString() : id;
    m_lookupDoneFor.clear();

    if (IsNoPatient(id))
        return false;
    ItemsFlag = QStringLiteral("0");
    if (!cycle.hasOutpatientItems(id)) {
        m_lookupDoneFor = id;
        return false;
    }
    cycle.showPatientDetails(id);

    using namespace kiosk_statements;
    using namespace item_status_statements;
    KioskQueries& queries = cycle.queries();
    KioskQueries::prepare(queries.qry_BGD, {itemStatusReports(days)}, id);
    KioskQueries::prepare(queries.qry1, pendingItems(days), id);
    KioskQueries::prepare(qryJYXMXX, {itemList(days)}, id);
    if (!qryJYXMXX.isEmpty()) {
        ItemsFlag = QStringLiteral("1");
        KioskQueries::prepare(queries.qry2, returnedSpecimens(days, true), id);
    }
    // The list is shown from the re-opened query when the cycle shows it.
    m_lookupDoneFor = id;
    return true;
}

void ItemStatusPolicy::showItemList(PickupCycle& cycle, bool shown) {
    m_listShown = shown;
    cycle.screen().setItemListShown(shown);
}

void ItemStatusPolicy::reopenListAndReports(PickupCycle& cycle) {
    KioskQueries::reopen(qryJYXMXX);
    cycle.screen().showItemList(qryJYXMXX);
    KioskQueries::reopen(cycle.queries().qry_BGD);
    KioskQueries::reopen(cycle.queries().qry1);
}

void ItemStatusPolicy::lookUpAndPrint(PickupCycle& cycle, CycleTrigger trigger) {
    // Only a tick and Enter start a cycle here (there is no read-card picture to touch).
    const bool enter = trigger == CycleTrigger::enter;
    PickupScreen& screen = cycle.screen();

    if (FindReportsByCard(cycle)) {
        if (ItemsFlag == QLatin1String("0")) {
            showItemList(cycle, false);
            screen.showPrompt(enter ? QStringLiteral("4") : QStringLiteral("5"));
        } else {
            showItemList(cycle, true);
            reopenListAndReports(cycle);
        }
    } else if (CardReadFlag == QLatin1String("0")) {
        // No card on the reader, or the card was refused: the card is out, and the next
        // insertion may print again.
        m_printedThisInsertion.clear();
        screen.clearMessage();
        showItemList(cycle, false);
        if (!enter)
            screen.showPrompt(QStringLiteral("4"));
    } else {
        showItemList(cycle, false);
        screen.showPrompt(QStringLiteral("5"));
    }

    if (!enter && NewPatientFlag == QLatin1String("1"))
        PrintedFlag = QStringLiteral("0");

    if (!m_listShown)
        return;
    // The same card still in the reader after this insertion printed: it is asked to be taken,
    // never printed again (that would use up the reprint the laboratory allows).
    if (!m_printedThisInsertion.isEmpty() && m_printedThisInsertion == cycle.LastPatientId &&
        NewPatientFlag == QLatin1String("0")) {
        PrintedFlag = QStringLiteral("1");
        if (enter) {
            screen.showMessage(QStringLiteral("4"));
            PrintedFlag = QStringLiteral("0");
        } else {
            screen.showPrompt(QStringLiteral("6"));
        }
        return;
    }
    if (!cycle.queries().qry_BGD.isEmpty()) {
        printForInsertion(cycle, enter);
    } else if (enter) {
        screen.showMessage(QStringLiteral("4"));
        PrintedFlag = QStringLiteral("0");
    } else {
        screen.showPrompt(QStringLiteral("6"));
    }
}

void ItemStatusPolicy::printForInsertion(PickupCycle& cycle, bool enter) {
    PrintedFlag = QStringLiteral("0");
    cycle.PrintReports();
    // Printed (or told it could not print): the card still in the reader is not printed again.
    // A printing cut off by an error marks nothing, so the next tick tries again.
    m_printedThisInsertion = cycle.LastPatientId;
    if (m_printFailed) {
        // The failure stays on screen; the card is asked for only by the next tick.
        PrintedFlag = QStringLiteral("1");
        return;
    }
    Sleeper& sleeper = *cycle.station().sleeper;
    sleeper.sleep(enter ? 2000 : 3000);
    PrintedFlag = QStringLiteral("1");
    cycle.screen().showPrompt(QStringLiteral("3"));
    if (!enter)
        sleeper.sleep(2000);
}

void ItemStatusPolicy::PrintReports(PickupCycle& cycle) {
    Station& station = cycle.station();
    KioskQueries& queries = cycle.queries();
    m_reportsShown = CountPrintableReports(queries.qry_BGD);
    // A printer queue that cannot print gets nothing; the failure stays on screen.
    if (cycle.hasSomethingToPrint()) {
        if (const QString notReady = cycle.printerNotReady(); !notReady.isEmpty()) {
            m_printFailed = true;
            station.health->recordPickup(station.clock->now(), QStringLiteral("print failed"));
            cycle.recordPrinterFault(notReady);
            cycle.screen().showPrinterFault();
            return;
        }
    }
    cycle.screen().showPrompt(QStringLiteral("0"));
    // Receipts that fail are the receipts' own matter; the reports still print.
    cycle.printReturnReceipts();
    const ReportPrintRun run = cycle.printReportRows();
    m_printFailed = run.failed > 0 || cycle.receiptFailures() > 0;
    station.health->recordPickup(station.clock->now(), m_printFailed
                                                           ? QStringLiteral("print failed")
                                                           : QStringLiteral("printed"));
    if (m_printFailed && cycle.printsThroughSpooler()) {
        cycle.recordPrinterFault();
        cycle.screen().showPrinterFault();
    } else if (m_printFailed)
        cycle.screen().showPrintFailure(run.failed, cycle.receiptFailures());
    else
        cycle.screen().showPrompt(QStringLiteral("1"));
    KioskQueries::reopen(queries.qry_BGD);
    KioskQueries::reopen(queries.qry1);
}
