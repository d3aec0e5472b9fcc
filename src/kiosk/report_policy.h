#pragma once

#include "kiosk/pickup_policy.h"

// The report kiosk's pickup: a card on the reader (polled every 2 s, read on a touch too), a
// swiped card text or a barcode on the keypad finds the patient's printable reports; they print
// with a spoken count, 5 s of printer time each, and the outcome is one numbered message:
//
//   2 receipts printed         3 nothing printable        4 unknown barcode
//   5 reports not yet out      6 card unreadable          7 unknown card
//   8 no lab items             9 reports printed         10 items not yet collected
//
// The same patient's card again (on the IC-card route) prints over the queries as they stand.
class ReportPolicy final : public PickupPolicy {
public:
    CardRoute route(const KioskSettings& kiosk) const override;
    CardReadingStyle cardReadingStyle() const override { return CardReadingStyle::kiosk; }
    int pollingMs() const override { return 2000; }
    bool alwaysResumesPolling() const override { return false; }
    bool takesBarcodes() const override { return true; }
    int printerMsPerReport() const override { return 5000; }
    void checkSettings(const KioskSettings& kiosk) const override;

    bool FindReportsByCard(PickupCycle& cycle) override;
    void PrintReports(PickupCycle& cycle) override;
    void lookUpAndPrint(PickupCycle& cycle, CycleTrigger trigger) override;

private:
    // What did not print, spoken and shown.
    static void tellPrintFailure(PickupCycle& cycle, int reports, int receipts);
    // The printer's fault: recorded (`detail`, or as the queue tells it now), spoken and shown.
    static void tellPrinterFault(PickupCycle& cycle, const QString& detail = QString());
};
