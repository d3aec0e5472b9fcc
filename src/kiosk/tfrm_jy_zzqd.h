#pragma once

#include "cards/card_reading.h"
#include "kiosk/kiosk_queries.h"
#include "kiosk/patient_by_card.h"
#include "kiosk/report_print_run.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class KioskImage;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class Station;
class TfrmDB;

// What the kiosk reaches outside its own layer.
struct KioskServices {
    // Prints the return receipts of qry2 and counts each through qry3; true when at least one
    // receipt was printed. `failed` gets the number of receipts that were claimed but did not
    // print (their claims given back).
    std::function<bool(Query& qry2, Query& qry3, int& failed)> printReturnReceipts;
};

// The self-service report pickup kiosk. It waits for a card on the reader (polled every 2 s or
// read on a touch of img5), a swiped card text in edtICKH or a barcode on the keypad, finds the
// patient's reports, prints them with a spoken count, and tells the outcome in one message line.
// Every wait blocks the window through the station's sleeper; polling is suspended for a whole
// card cycle, so no cycle starts inside another.
class TfrmJY_ZZQD : public QWidget {
    Q_OBJECT
public:
    // What started a card cycle.
    enum class CycleTrigger { tick, click, enter };

    // The design places of the controls are for this client area; they are scaled to the size
    // the window is shown at.
    static constexpr int DesignWidth = 1360;
    static constexpr int DesignHeight = 706;

    TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services, QWidget* parent = nullptr);
    ~TfrmJY_ZZQD() override;

    void FormCreate();
    virtual void FormShow();
    // The short notice a kiosk with a broken lookup setting shows instead of serving.
    static QString SettingsFaultText();
    void CenterPatientPanel();
    void DeleteErrorLogs();
    void AppendKeypadKey(QPushButton* key);
    // Shows message "0" ... "10" in the message line, pauses BLXXSJ seconds, then empties it.
    virtual void ShowKioskMessage(const QString& number);
    // The kiosk's own message (spoken too) when reports or receipts did not print: shown for
    // BLXXSJ seconds like the numbered messages.
    void ShowPrintFailure(int reports, int receipts);

    // The card cycle of a tick, a touch of img5 or Enter in edtICKH.
    void RunCardCycle(CycleTrigger trigger);
    virtual bool FindReportsByCard();
    void FindReportsByBarcode();
    virtual void PrintReports();

    // Event handlers.
    void tmrReadICKTimer();
    void tmrClearInfoTimer();
    void img5Click();
    void img5MouseMove();
    void img2Click();
    void img3Click();
    void btn1Click();
    void btn11Click();
    void btn12Click();
    void btnTXMClick();

    KioskQueries& queries() { return m_queries; }
    virtual CardRoute route() const;

    QString LastPatientId;
    int ClearTickCount = 0;

protected:
    // What a window built on this kiosk changes in it.
    struct Variant {
        QString name = QStringLiteral("frmJY_ZZQD");
        bool keypad = true;          // the barcode keypad and its lookup
        bool readCardPicture = true; // img5 in its frame, touched to read the card
        int pollingMs = 2000;
        bool alwaysResumePolling = false; // a card cycle restarts polling whatever SFZDDK says
        CardReadingStyle cardReading = CardReadingStyle::kiosk;
    };
    TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services, const Variant& variant,
                QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void placeControls();
    // What a card cycle does between stopping and resuming the polling.
    virtual void runCardLookupAndPrint(CycleTrigger trigger);
    int messagePauseMs() const;
    // One card cycle's lookup and printing, tried again once after a lost connection when
    // nothing was printed yet; the error text, empty when it went through.
    QString runCardCycleOnce(CycleTrigger trigger);
    // Closes the main connection and opens it again; false when it cannot be opened.
    bool reopenConnection();
    // Checks the lookup settings once, when the window is first shown. A bad value is logged,
    // shown in one box, and from then on every lookup is refused with a short notice.
    virtual void checkLookupSettings();
    void refuseLookups(const QString& fault);
    // The short notice of a refused lookup in the message line; with `pause`, held BLXXSJ
    // seconds like a message. It stays on screen.
    void showSettingsFault(bool pause);
    virtual void showStandingText(const QString& text);
    // Reads the presented card on the window's route, with the hourglass shown meanwhile.
    PatientFromCard findPatientOnRoute();
    // True when the patient has outpatient lab items at all.
    bool hasOutpatientItems(const QString& patientId);
    // Fills edtName, edtSex and edtAge from the patient's row.
    void showPatientDetails(const QString& patientId);
    // The return receipts from qry2, when SFDYTHD is "Y" and the station prints them; true
    // when a receipt was printed. A failure of the receipts is their own matter: false.
    bool printReturnReceipts();
    // PrintResult once for each report of qry_BGD marked dy0000 = "Y"; what came out.
    ReportPrintRun printReportRows();

private:
    void buildControls();
    void buildKeypad();
    void showPrintingNotice(int reports);

protected:
    const Variant m_variant;

    Station& m_station;
    TfrmDB& m_db;
    KioskServices m_services;
    KioskQueries m_queries;
    bool m_shown = false;
    bool m_cycleRunning = false;
    bool m_keypadCut = false;
    bool m_barcodeDeferred = false;
    int m_receiptFailures = 0;      // receipts of the last printing run that did not print
    bool m_printingStarted = false; // the current cycle has started printing
    QString m_settingsFault;        // why lookups are refused (a bad lookup setting)

    KioskImage* img1;
    QLabel* lblInfo;
    QLabel* lblDY;
    KioskImage* img2;
    KioskImage* img3;
    QFrame* shp1;
    KioskImage* img5;
    QLineEdit* edtICKH;
    QFrame* pnlPrintInfo;
    QLineEdit* edtName;
    QLineEdit* edtSex;
    QLineEdit* edtAge;
    QTableWidget* dbgrdh1;
    // The keypad's controls stay null (and m_keys empty) in a variant without the keypad.
    QFrame* pnlTXMQD = nullptr;
    KioskImage* img4 = nullptr;
    QLabel* lblTXM = nullptr;
    QLineEdit* edtTXM = nullptr;
    QList<QPushButton*> m_keys; // btn1 ... btn12, btnTXM
    QTimer* tmrReadICK;
    QTimer* tmrClearInfo;
};
