#pragma once

#include "kiosk/item_status_policy.h"
#include "kiosk/tfrm_jy_zzqd.h"

#include <QColor>

class QTableWidget;

// The item-status kiosk: a kiosk for a card left in the reader. It polls every 500 ms, shows
// the patient's lab items of the report window in a coloured list (printed red, in the
// laboratory blue, printable yellow), prints the printable reports and return receipts once,
// and then keeps asking the patient to take the card. It has no keypad, no read-card picture
// and no spoken count, and its messages stay until the next one replaces them (no pauses).
//
// The window is the plain kiosk's with its own places, list and wording; its pickup cycle runs
// with the ItemStatusPolicy, which decides the lookup, the printing and the prompts.
class TfrmJY_ZZQDNP : public TfrmJY_ZZQD {
    Q_OBJECT
public:
    // The design places are for this client area; they are scaled to the window's size.
    static constexpr int DesignWidth = 1016;
    static constexpr int DesignHeight = 687;
    // Type sizes at the design size, grown with the screen: the list is read by a patient
    // standing a step away from the screen.
    static constexpr double RowDesignPixels = 18;
    static constexpr double HeaderDesignPixels = 22;
    static constexpr double TitleDesignPixels = 22;
    static constexpr double LegendDesignPixels = 18;
    static constexpr double InfoDesignPixels = 35;

    TfrmJY_ZZQDNP(Station& station, TfrmDB& db, KioskServices services, QWidget* parent = nullptr);
    ~TfrmJY_ZZQDNP() override;

    void FormShow() override;
    // This window's own table ("0", "4", "6", "7"); no pause.
    void ShowKioskMessage(const QString& number);
    // The prompts of a pickup ("0", "1", "3" ... "6"); no pause.
    void ShowPickupPrompt(const QString& number);

    // The background of a list row by the first character of its status: blue in the
    // laboratory ("1", "2", "4", "5"), yellow printable ("6"), red printed ("8", "9"); any other
    // status leaves `background` as it is.
    void DBGridEh1GetCellParams(const QString& jgzt00, QColor& background) const;

    // The pickup's state (the flags, the item list).
    ItemStatusPolicy& itemStatus() { return m_itemStatus; }

protected:
    void placeControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The screen of the pickup cycle, where it differs from the plain kiosk's.
    void showMessage(const QString& number) override { ShowKioskMessage(number); }
    void showPrompt(const QString& number) override { ShowPickupPrompt(number); }
    void clearMessage() override;
    void showStandingText(const QString& text) override { showInfo(text); }
    void showPrintFailure(int reports, int receipts) override;
    void showPrinterFault() override;
    void setItemListShown(bool shown) override;
    void showItemList(Query& items) override;
    void setReadingCard(bool reading) override;

private:
    void buildItemStatusControls();
    // Places the list's title, grid and legend inside RzPanel1 with the type scale `s`.
    void placeItemList(double s);
    // The largest message type, up to its design size, at which each line of the current
    // message fits the message line whole.
    void fitInfoFont();
    // Shows a text in the message line with the prompt caption, or empties both.
    void showInfo(const QString& text);
    void clearPatientScreen();

    ItemStatusPolicy& m_itemStatus;
    // The message text the line's type was last fitted to.
    QString m_fittedText;

    QFrame* RzPanel1;
    QFrame* RzPanel2;
    QFrame* RzPanel3;
    QFrame* RzPanel4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QTableWidget* DBGridEh1;
    QLabel* LblTSXX;
};
