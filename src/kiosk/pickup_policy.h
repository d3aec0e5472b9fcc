#pragma once

#include "cards/card_reading.h"
#include "kiosk/patient_by_card.h"

class PickupCycle;
struct KioskSettings;
enum class CycleTrigger;

// What differs between the two kiosks' pickups: the route a card takes, how the card is read,
// the polling, which lookup settings must hold, the printer's time per report, and the
// lookup and printing of a card cycle with the messages they end in. ReportPolicy is the
// report kiosk's, ItemStatusPolicy the item-status kiosk's. The cycle owns its policy.
class PickupPolicy {
public:
    PickupPolicy() = default;
    virtual ~PickupPolicy() = default;
    Q_DISABLE_COPY_MOVE(PickupPolicy)

    virtual CardRoute route(const KioskSettings& kiosk) const = 0;
    virtual CardReadingStyle cardReadingStyle() const = 0;
    // How often the card reader is polled.
    virtual int pollingMs() const = 0;
    // True when polling resumes after every card cycle, whatever SFZDDK says.
    virtual bool alwaysResumesPolling() const = 0;
    // True when the kiosk has the barcode keypad and its lookup.
    virtual bool takesBarcodes() const = 0;
    // The printer's time for each report that came out.
    virtual int printerMsPerReport() const = 0;
    // Raises StationError naming the first lookup setting that is not of its form.
    virtual void checkSettings(const KioskSettings& kiosk) const = 0;

    // Finds the patient of the presented card and prepares the queries; true when there is
    // something to print or show.
    virtual bool FindReportsByCard(PickupCycle& cycle) = 0;
    // Prints what the queries hold and tells the outcome (the cycle has marked the printing
    // started).
    virtual void PrintReports(PickupCycle& cycle) = 0;
    // A card cycle's lookup and printing, and what a tick, touch or Enter does with the outcome.
    virtual void lookUpAndPrint(PickupCycle& cycle, CycleTrigger trigger) = 0;
};
