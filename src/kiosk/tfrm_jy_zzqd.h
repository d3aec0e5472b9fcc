#pragma once

#include "kiosk/pickup_cycle.h"
#include "kiosk/pickup_screen.h"

#include <QWidget>
#include <memory>

class KioskImage;
class PrinterStatusWatch;
class PickupPolicy;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class Station;
class TfrmDB;

// The self-service report pickup kiosk. It waits for a card on the reader (polled every 2 s or
// read on a touch of img5), a swiped card text in edtICKH or a barcode on the keypad, finds the
// patient's reports, prints them with a spoken count, and tells the outcome in one message line.
// Every wait blocks the window through the station's sleeper; polling is suspended for a whole
// card cycle, so no cycle starts inside another.
//
// The window places the controls, runs the timers and shows what its PickupCycle decides (it is
// the cycle's PickupScreen); the lookups, the printing and the state between cards are the
// cycle's. Its handlers forward to the cycle.
class TfrmJY_ZZQD : public QWidget, public PickupScreen {
    Q_OBJECT
public:
    using CycleTrigger = ::CycleTrigger;

    // The design places of the controls are for this client area; they are scaled to the size
    // the window is shown at.
    static constexpr int DesignWidth = 1360;
    static constexpr int DesignHeight = 706;

    TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services, QWidget* parent = nullptr);
    ~TfrmJY_ZZQD() override;

    void FormCreate();
    virtual void FormShow();
    // The short notice a kiosk with a broken lookup setting shows instead of serving.
    static QString SettingsFaultText() { return PickupCycle::SettingsFaultText(); }
    void CenterPatientPanel();
    void DeleteErrorLogs();
    void AppendKeypadKey(QPushButton* key);
    // Shows message "0" ... "10" in the message line, pauses BLXXSJ seconds, then empties it.
    void ShowKioskMessage(const QString& number);
    // The kiosk's own message when reports or receipts did not print: shown for BLXXSJ seconds
    // like the numbered messages.
    void ShowPrintFailure(int reports, int receipts);
    // The printer's fault (PrinterFaultText), shown for BLXXSJ seconds the same way.
    void ShowPrinterFault();
    // The idle status line for staff: what keeps the printer from printing; empty hides it.
    void ShowPrinterStatus(const QString& blockingReason);

    // The card cycle of a tick, a touch of img5 or Enter in edtICKH.
    void RunCardCycle(CycleTrigger trigger) { m_cycle.RunCardCycle(trigger); }
    bool FindReportsByCard() { return m_cycle.FindReportsByCard(); }
    void FindReportsByBarcode() { m_cycle.FindReportsByBarcode(); }
    void PrintReports() { m_cycle.PrintReports(); }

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

    PickupCycle& cycle() { return m_cycle; }
    KioskQueries& queries() { return m_cycle.queries(); }
    CardRoute route() const { return m_cycle.route(); }

    int ClearTickCount = 0;

protected:
    // A window built on this kiosk with its own pickup policy.
    TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services,
                std::unique_ptr<PickupPolicy> policy, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void placeControls();

    // The screen of the pickup cycle.
    void showMessage(const QString& number) override { ShowKioskMessage(number); }
    void showPrompt(const QString& number) override;
    void clearMessage() override;
    void showStandingText(const QString& text) override;
    void showCardStatus(const QString& text) override;
    void startInfoClearing() override;
    void showPatient(const PatientDetails& patient) override;
    void showPrintingNotice(int reports, int pending) override;
    void showPrinterFault() override { ShowPrinterFault(); }
    void showPrintFailure(int reports, int receipts) override {
        ShowPrintFailure(reports, receipts);
    }
    void setItemListShown(bool shown) override;
    void showItemList(Query& items) override;
    void repaintNow() override;
    QString cardFieldText() const override;
    void clearCardField() override;
    QString barcodeText() const override;
    void setBarcodeEditable(bool editable) override;
    void clearBarcode() override;
    void lookUpBarcodeSoon() override;
    void setPolling(bool on) override;
    void setReadingCard(bool reading) override;
    void setBusy(bool busy) override;
    quintptr nativeHandle() const override;

private:
    void buildControls();
    void buildKeypad();
    // The status line's place: the window's bottom right corner, as wide as its text.
    void placePrinterStatus();

protected:
    Station& m_station;
    PickupCycle m_cycle;
    bool m_shown = false;
    bool m_keypadCut = false;

    KioskImage* img1;
    QLabel* lblInfo;
    QLabel* lblPrinterStatus;
    // Asks the spooler whether the printer is ready (only when printing through the spooler).
    PrinterStatusWatch* m_printerWatch = nullptr;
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
    // The keypad's controls stay null (and m_keys empty) in a kiosk without the keypad.
    QFrame* pnlTXMQD = nullptr;
    KioskImage* img4 = nullptr;
    QLabel* lblTXM = nullptr;
    QLineEdit* edtTXM = nullptr;
    QList<QPushButton*> m_keys; // btn1 ... btn12, btnTXM
    QTimer* tmrReadICK;
    QTimer* tmrClearInfo;
};
