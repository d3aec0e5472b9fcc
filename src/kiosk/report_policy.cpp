/*
 * The report kiosk's pickup policy. A card cycle runs FindReportsByCard and, when it returns true,
 * PrintReports, both through the cycle. Finding turns the card into a patient and either reuses
 * the queries already prepared for the same IC-card patient or prepares fresh ones. Any refusal
 * ends in a numbered message. Printing first checks the printer, then prints return receipts,
 * reopens the report queries and prints the reports. Each printing attempt records one pickup
 * outcome in station health and ends in a message or a printer-fault notice.
 */
#include "kiosk/report_policy.h"

#include "core/station.h"
#include "core/station_health.h"
#include "kiosk/lookup_settings.h"
#include "kiosk/pickup_cycle.h"
#include "kiosk/pickup_screen.h"
#include "kiosk/speak_report_count.h"
#include "printing/printer_fault.h"

#include <QCoreApplication>

CardRoute ReportPolicy::route(const KioskSettings& kiosk) const {
    return CardRouteOf(kiosk.JYJK);
}

void ReportPolicy::checkSettings(const KioskSettings& kiosk) const {
    LookupSettings::checked(kiosk);
}

void ReportPolicy::lookUpAndPrint(PickupCycle& cycle, CycleTrigger trigger) {
    if (cycle.FindReportsByCard()) {
        // Pending events run before printing, so the found patient is painted. A barcode confirmed
        // meanwhile is deferred by the cycle.
        QCoreApplication::processEvents();
        cycle.PrintReports();
        return;
    }
    QCoreApplication::processEvents();
    PickupScreen& screen = cycle.screen();
    screen.repaintNow();
    // With nothing found, a tick shows "0" at once. A touch or Enter on the IC route shows it
    // after half a second. On the other routes, the message FindReportsByCard chose stays.
    if (trigger == CycleTrigger::tick) {
        screen.showMessage(QStringLiteral("0"));
    } else if (cycle.route() == CardRoute::icCard) {
        cycle.station().sleeper->sleep(500);
        screen.showMessage(QStringLiteral("0"));
    }
}

bool ReportPolicy::FindReportsByCard(PickupCycle& cycle) {
    QCoreApplication::processEvents();
    PickupScreen& screen = cycle.screen();
    // Checked before any card is read, so a bad lookup setting raises StationError without
    // touching the reader.
    const LookupSettings settings = LookupSettings::checked(cycle.station().kiosk);

    const PatientFromCard found = cycle.findPatientOnRoute();
    if (found.outcome != PatientFromCard::Found) {
        if (found.clearCardField)
            screen.clearCardField();
        switch (found.outcome) {
        case PatientFromCard::UnknownCard:
            screen.showMessage(QStringLiteral("7"));
            break;
        case PatientFromCard::KnownWithoutLab:
            screen.showMessage(QStringLiteral("8"));
            break;
        // Reached for CardUnreadable: message "6".
        default:
            screen.showMessage(QStringLiteral("6"));
            break;
        }
        return false;
    }

    const QString id = found.patientId;
    KioskQueries& queries = cycle.queries();
    // The same patient again: print over the queries as they stand, but only while they still
    // hold this patient's card statements (a barcode lookup in between replaced them, or their
    // preparation did not finish).
    if (!IsNoPatient(id) && id == cycle.LastPatientId && queries.preparedByCardFor(id))
        return true;
    // Only the IC route remembers the patient, so a swiped or typed card is always looked up
    // afresh. The queries are forgotten before preparing, so an interrupted preparation is never
    // taken for this patient's.
    cycle.LastPatientId = cycle.route() == CardRoute::icCard ? id : QString();
    queries.forget();

    if (IsNoPatient(id)) {
        screen.showMessage(QStringLiteral("7"));
        return false;
    }
    if (!cycle.hasOutpatientItems(id)) {
        screen.showMessage(QStringLiteral("8"));
        return false;
    }
    cycle.showPatientDetails(id);

    queries.prepareByCard(id, settings);
    return true;
}

void ReportPolicy::PrintReports(PickupCycle& cycle) {
    Station& station = cycle.station();
    PickupScreen& screen = cycle.screen();
    KioskQueries& queries = cycle.queries();
    // A printer queue that cannot print gets nothing: nothing is claimed or counted, and the
    // reports stay printable for the next try.
    if (cycle.hasSomethingToPrint()) {
        // A printer that is not ready is only checked when there is something to print. With
        // nothing to print, the code falls through to the nothing-printable messages.
        if (const QString notReady = cycle.printerNotReady(); !notReady.isEmpty()) {
            station.health->recordPickup(station.clock->now(), QStringLiteral("print failed"));
            tellPrinterFault(cycle, notReady);
            return;
        }
    }
    const bool receipts = cycle.printReturnReceipts();
    const int receiptFailures = cycle.receiptFailures();
    // Read afresh after the receipts. qry_BGD gives the reports, qry1 the count of pending items,
    // and qry4 decides message "10".
    KioskQueries::reopen(queries.qry_BGD);
    KioskQueries::reopen(queries.qry1);
    KioskQueries::reopen(queries.qry4);

    if (!queries.qry_BGD.isEmpty()) {
        const int reports = CountPrintableReports(queries.qry_BGD);
        SpeakReportCount(station, QString::number(reports));
        screen.showPrintingNotice(reports, queries.qry1.recordCount());
        const ReportPrintRun run = cycle.printReportRows();
        // Any failed report or receipt makes the pickup "print failed". A run that stopped shows
        // no success message "9".
        const bool failed = run.failed > 0 || receiptFailures > 0;
        station.health->recordPickup(station.clock->now(), failed ? QStringLiteral("print failed")
                                                                  : QStringLiteral("printed"));
        if (failed)
            tellPrintFailure(cycle, run.failed, receiptFailures);
        else if (!run.stopped)
            screen.showMessage(QStringLiteral("9"));
        return;
    }
    // Without reports, the outcome rests on the receipts alone. The messages are chosen in order:
    // receipt failure, receipts printed "2", qry4 rows "10", pending items "5", otherwise "3".
    station.health->recordPickup(station.clock->now(),
                                 receiptFailures > 0 ? QStringLiteral("print failed")
                                 : receipts          ? QStringLiteral("printed")
                                                     : QStringLiteral("nothing printable"));
    if (receiptFailures > 0) {
        tellPrintFailure(cycle, 0, receiptFailures);
    } else if (receipts) {
        screen.showMessage(QStringLiteral("2"));
    } else if (!queries.qry4.isEmpty()) {
        screen.showMessage(QStringLiteral("10"));
    } else if (!queries.qry1.isEmpty()) {
        screen.showMessage(QStringLiteral("5"));
    } else {
        screen.showMessage(QStringLiteral("3"));
    }
}

void ReportPolicy::tellPrintFailure(PickupCycle& cycle, int reports, int receipts) {
    // Through the spooler the printer did not finish the jobs: the printer's fault is told.
    if (cycle.printsThroughSpooler()) {
        tellPrinterFault(cycle);
        return;
    }
    SpeakSentence(cycle.station(), PrintFailureSentence(reports, receipts));
    cycle.screen().showPrintFailure(reports, receipts);
}

void ReportPolicy::tellPrinterFault(PickupCycle& cycle, const QString& detail) {
    // An empty detail is recorded as the printer queue describes it at this moment.
    cycle.recordPrinterFault(detail);
    SpeakSentence(cycle.station(), PrinterFaultSentence());
    cycle.screen().showPrinterFault();
}
