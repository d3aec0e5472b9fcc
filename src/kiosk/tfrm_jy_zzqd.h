#pragma once

#include "kiosk/kiosk_queries.h"
#include "kiosk/patient_by_card.h"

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
    // returned specimen was handled.
    std::function<bool(Query& qry2, Query& qry3)> printReturnReceipts;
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
    void FormShow();
    void CenterPatientPanel();
    void DeleteErrorLogs();
    void AppendKeypadKey(QPushButton* key);
    // Shows message "0" ... "10" in the message line, pauses BLXXSJ seconds, then empties it.
    void ShowKioskMessage(const QString& number);

    // The card cycle of a tick, a touch of img5 or Enter in edtICKH.
    void RunCardCycle(CycleTrigger trigger);
    bool FindReportsByCard();
    void FindReportsByBarcode();
    void PrintReports();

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
    CardRoute route() const;

    QString LastPatientId;
    int ClearTickCount = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildKeypad();
    void placeControls();
    int messagePauseMs() const;
    void runCardLookupAndPrint(CycleTrigger trigger);
    void showPrintingNotice(int reports);
    void printReportRows();

    Station& m_station;
    TfrmDB& m_db;
    KioskServices m_services;
    KioskQueries m_queries;
    bool m_shown = false;
    bool m_cycleRunning = false;
    bool m_keypadCut = false;
    bool m_barcodeDeferred = false;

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
    QFrame* pnlTXMQD;
    KioskImage* img4;
    QLabel* lblTXM;
    QLineEdit* edtTXM;
    QList<QPushButton*> m_keys; // btn1 ... btn12, btnTXM
    QTimer* tmrReadICK;
    QTimer* tmrClearInfo;
};
