#pragma once

#include "kiosk/kiosk_queries.h"
#include "kiosk/patient_by_card.h"
#include "kiosk/report_print_run.h"

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class PickupPolicy;
class PickupScreen;
class Station;
class TfrmDB;

// What started a card cycle: a polling tick, a touch of the read-card picture, Enter in the
// card field.
enum class CycleTrigger { tick, click, enter };

// What the kiosk reaches outside its own layer.
struct KioskServices {
    // Prints the return receipts of qry2 and counts each through qry3; true when at least one
    // receipt was printed. `failed` gets the number of receipts that were claimed but did not
    // print (their claims given back).
    std::function<bool(Query& qry2, Query& qry3, int& failed)> printReturnReceipts;
};

// One kiosk's pickup: finding the patient of a card or a barcode, the patient's reports, and
// printing them, with the state that lives from one card to the next. It owns the kiosk's
// queries and decides what the screen shows (PickupScreen); what differs between the report
// kiosk and the item-status kiosk is its policy (ReportPolicy, ItemStatusPolicy).
//
// The cycle never starts inside another: a tick, a touch or Enter while one runs does nothing,
// and a barcode confirmed meanwhile is looked up once it ended. Every pause blocks through the
// station's sleeper.
class PickupCycle final {
public:
    PickupCycle(Station& station, TfrmDB& db, PickupScreen& screen, KioskServices services,
                std::unique_ptr<PickupPolicy> policy);
    ~PickupCycle();
    Q_DISABLE_COPY_MOVE(PickupCycle)

    // The short notice a kiosk with a broken lookup setting shows instead of serving.
    static QString SettingsFaultText();
    // How long a numbered message stays: LIS.INI [ZZQD] BLXXSJ seconds.
    int messagePauseMs() const;
    CardRoute route() const;

    // A card cycle: the polling stopped, the lookup and printing (tried again once after a lost
    // connection when nothing was printed yet), an error shown, the polling resumed.
    void RunCardCycle(CycleTrigger trigger);
    // The policy's card lookup; true when there is something to print.
    bool FindReportsByCard();
    // The barcode of the keypad's line: its patient's reports, printed.
    void FindReportsByBarcode();
    // The policy's printing of the prepared reports.
    void PrintReports();

    // Checks the lookup settings (once, when the window is first shown). A bad value is logged,
    // shown in one box, and from then on every lookup is refused with a short notice.
    void checkLookupSettings();
    bool lookupsRefused() const { return !m_settingsFault.isEmpty(); }
    bool cycleRunning() const { return m_cycleRunning; }
    bool barcodeDeferred() const { return m_barcodeDeferred; }

    // The patient of the last card lookup on a route that remembers one (the same card again
    // prints over the queries as they stand); empty when none is remembered.
    QString LastPatientId;

    // What the policies work with.
    Station& station() { return m_station; }
    TfrmDB& db() { return m_db; }
    PickupScreen& screen() { return m_screen; }
    KioskQueries& queries() { return m_queries; }
    PickupPolicy& policy() { return *m_policy; }
    const PickupPolicy& policy() const { return *m_policy; }

    // Reads the presented card on the kiosk's route, with the hourglass shown meanwhile.
    PatientFromCard findPatientOnRoute();
    // True when the patient has outpatient lab items at all.
    bool hasOutpatientItems(const QString& patientId);
    // Shows the patient's name, sex and age.
    void showPatientDetails(const QString& patientId);
    // The return receipts of qry2, when SFDYTHD is "Y" and the station prints them; true when a
    // receipt was printed. A failure of the receipts is their own matter: false.
    bool printReturnReceipts();
    // Receipts of the last printReturnReceipts() that did not print.
    int receiptFailures() const { return m_receiptFailures; }
    // The printing step: each report of qry_BGD marked dy0000 = "Y" handed to the report
    // library once, then the printer's time given to what came out (waitForPrinter).
    ReportPrintRun printReportRows();
    // The pause the printer is given: the policy's time for each report that came out. Printing
    // through the spooler, the time this cycle already spent on its jobs (each followed until
    // the printer finished it) is part of it: only the rest is paused.
    void waitForPrinter(int reportsPrinted);

    // True when the station's jobs go to the print spooler (no PDF folder).
    bool printsThroughSpooler() const;
    // Whether something would be printed: printable reports, or returned specimens due a
    // receipt.
    bool hasSomethingToPrint();
    // Printing through the spooler, which printer cannot print now and why (PrinterNotReady);
    // empty when it can.
    QString printerNotReady();
    // The printer failed or cannot print: recorded in the error log file and an error row.
    // `detail` says which printer and why; empty: as the queue tells it now.
    void recordPrinterFault(const QString& detail = QString());

private:
    QString runCardCycleOnce(CycleTrigger trigger);
    // Closes the main connection and opens it again; false when it cannot be opened.
    bool reopenConnection();
    // False when no patient has the barcode (the line keeps it, to be corrected).
    bool printForBarcode(const QString& barcode);
    void refuseLookups(const QString& fault);
    // The notice of a refused lookup; with `pause`, held like a message. It stays on screen.
    void showSettingsFault(bool pause);

    Station& m_station;
    TfrmDB& m_db;
    PickupScreen& m_screen;
    KioskServices m_services;
    std::unique_ptr<PickupPolicy> m_policy;
    KioskQueries m_queries;
    bool m_cycleRunning = false;
    bool m_barcodeDeferred = false;
    bool m_printingStarted = false; // the current cycle has started printing
    QElapsedTimer m_printClock;     // since the current cycle started printing
    int m_receiptFailures = 0;
    QString m_settingsFault; // why lookups are refused (a bad lookup setting)
};
