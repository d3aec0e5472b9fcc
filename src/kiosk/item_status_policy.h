#pragma once

#include "database/query.h"
#include "kiosk/pickup_policy.h"

#include <QString>

class Connection;

// The item-status kiosk's pickup, for a card left in the reader: polled every 500 ms, the
// patient's lab items of the report window shown in a list, the printable reports and return
// receipts printed once per insertion with 4 s of printer time each, and then the patient
// asked to take the card. It has no keypad and no spoken count.
//
// Messages ("0" blank, "4" nothing to print or already printed, "6" card unreadable, "7"
// unknown card) and prompts ("0" printing, "1" printed, "3" take the card, "4" blank, "5" no lab
// items, "6" nothing printable or take the card) are the window's to word; the flags below
// tell it which wording.
class ItemStatusPolicy final : public PickupPolicy {
public:
    explicit ItemStatusPolicy(Connection& connection);

    CardRoute route(const KioskSettings& kiosk) const override;
    CardReadingStyle cardReadingStyle() const override { return CardReadingStyle::itemStatusKiosk; }
    int pollingMs() const override { return 500; }
    bool alwaysResumesPolling() const override { return true; }
    bool takesBarcodes() const override { return false; }
    int printerMsPerReport() const override { return 4000; }
    void checkSettings(const KioskSettings& kiosk) const override;

    bool FindReportsByCard(PickupCycle& cycle) override;
    void PrintReports(PickupCycle& cycle) override;
    void lookUpAndPrint(PickupCycle& cycle, CycleTrigger trigger) override;

    // The patient's lab items of the report window.
    Query qryJYXMXX;

    // "0" or "1", as the cycle sets them: a card was read; the card is not the one still in the
    // reader; the patient has items on the list; this insertion has printed.
    QString CardReadFlag = QStringLiteral("0");
    QString NewPatientFlag = QStringLiteral("1");
    QString ItemsFlag = QStringLiteral("0");
    QString PrintedFlag = QStringLiteral("0");

    // The number of reports the printing prompts speak of (distinct reports, not rows).
    int reportsShown() const { return m_reportsShown; }

private:
    void showItemList(PickupCycle& cycle, bool shown);
    // Opens the list, qry_BGD and qry1 again and shows the list's fresh rows.
    void reopenListAndReports(PickupCycle& cycle);
    // The printing of this insertion: receipts and reports, then the pauses and prompts.
    void printForInsertion(PickupCycle& cycle, bool enter);

    // Whom the queries were last prepared for, completely (empty after a lookup that failed
    // half-way): the same card shortcut is only sound for that patient.
    QString m_lookupDoneFor;
    // The patient this card insertion has printed for: a card left in the reader is asked to be
    // taken, never printed again, until a tick finds the reader without it.
    QString m_printedThisInsertion;
    int m_reportsShown = 0;
    bool m_printFailed = false;
    bool m_listShown = false;
};
