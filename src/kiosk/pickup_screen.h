#pragma once

#include <QString>
#include <QtGlobal>

class Query;

// The patient's row as the kiosk shows it while it prints.
struct PatientDetails {
    QString name; // BRXM00
    QString sex;  // BRXB00
    QString age;  // from BRCSRQ
};

// What a pickup cycle asks of the kiosk's screen. The cycle decides what is shown and when; the
// window decides how, and how long a message stays (the report kiosk holds each numbered message
// BLXXSJ seconds, the item-status kiosk leaves it until the next one). Both kiosk windows
// implement it; tests of the cycle record the calls.
class PickupScreen {
public:
    PickupScreen() = default;
    virtual ~PickupScreen() = default;
    Q_DISABLE_COPY_MOVE(PickupScreen)

    // The kiosk's numbered message ("0" empties the screen of the last patient).
    virtual void showMessage(const QString& number) = 0;
    // The item-status kiosk's pickup prompt ("0", "1", "3" ... "6").
    virtual void showPrompt(const QString& number) = 0;
    // Empties the message line.
    virtual void clearMessage() = 0;
    // A text that stays in the message line (the notice of a refused lookup).
    virtual void showStandingText(const QString& text) = 0;
    // A card-status text of the card reading, and the timer that empties it again.
    virtual void showCardStatus(const QString& text) = 0;
    virtual void startInfoClearing() = 0;
    virtual void showPatient(const PatientDetails& patient) = 0;
    // The report kiosk's notice while reports print; `pending`: items whose report is not out.
    virtual void showPrintingNotice(int reports, int pending) = 0;
    // Reports or receipts that did not print.
    virtual void showPrintFailure(int reports, int receipts) = 0;
    // The printer (a print spooler queue) failed or cannot print now (PrinterFaultText).
    virtual void showPrinterFault() = 0;
    // The item-status kiosk's list of lab items: shown or hidden, and filled from `items`.
    virtual void setItemListShown(bool shown) = 0;
    virtual void showItemList(Query& items) = 0;
    // Paints the message line at once: a blocking pause may follow.
    virtual void repaintNow() = 0;

    // The card field (a swiped or typed card text) and the barcode line of the keypad.
    virtual QString cardFieldText() const = 0;
    virtual void clearCardField() = 0;
    virtual QString barcodeText() const = 0;
    virtual void setBarcodeEditable(bool editable) = 0;
    virtual void clearBarcode() = 0;
    // Looks the barcode up once the event loop runs again (a lookup deferred by a card cycle).
    virtual void lookUpBarcodeSoon() = 0;

    // The card-reader polling, and the screen while a card cycle runs.
    virtual void setPolling(bool on) = 0;
    virtual void setReadingCard(bool reading) = 0;
    // The hourglass while a card is read.
    virtual void setBusy(bool busy) = 0;
    // The native handle the report library is given.
    virtual quintptr nativeHandle() const = 0;
};
