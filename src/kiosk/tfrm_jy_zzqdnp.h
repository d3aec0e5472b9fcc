#pragma once

#include "database/query.h"
#include "kiosk/tfrm_jy_zzqd.h"

#include <QColor>

class QTableWidget;

// The item-status kiosk: a kiosk for a card left in the reader. It polls every 500 ms, shows
// the patient's lab items of the report window in a coloured list (printed red, in the
// laboratory blue, printable yellow), prints the printable reports and return receipts once,
// and then keeps asking the patient to take the card. It has no keypad, no read-card picture
// and no spoken count, and its messages stay until the next one replaces them (no pauses).
//
// The card cycle (polling stopped, the lookup, clean-up, polling resumed) is the plain kiosk's;
// this window brings its own lookup, printing, messages and what a tick or Enter does with the
// lookup's outcome.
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
    void ShowKioskMessage(const QString& number) override;
    // The prompts of a pickup ("0", "1", "3" ... "6"); no pause.
    void ShowPickupPrompt(const QString& number);

    bool FindReportsByCard() override;
    void PrintReports() override;
    CardRoute route() const override;

    // The background of a list row by the first character of its status: blue in the
    // laboratory ("1", "2", "4", "5"), yellow printable ("6"), red printed ("8", "9"); any other
    // status leaves `background` as it is.
    void DBGridEh1GetCellParams(const QString& jgzt00, QColor& background) const;

    Query qryJYXMXX;

    // "0" or "1", as the cycle sets them.
    QString CardReadFlag = QStringLiteral("0");
    QString NewPatientFlag = QStringLiteral("1");
    QString ItemsFlag = QStringLiteral("0");
    QString PrintedFlag = QStringLiteral("0");

protected:
    void placeControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void runCardLookupAndPrint(CycleTrigger trigger) override;
    void checkLookupSettings() override;
    void showStandingText(const QString& text) override;

private:
    // What this window changes in the plain kiosk it is built on.
    static Variant itemStatusVariant();
    void buildItemStatusControls();
    // Places the list's title, grid and legend inside RzPanel1 with the type scale `s`.
    void placeItemList(double s);
    // The largest message type, up to its design size, at which each line of the current
    // message fits the message line whole.
    void fitInfoFont();
    // Shows a text in the message line with the prompt caption, or empties both.
    void showInfo(const QString& text);
    void clearPatientScreen();
    // Hides LblTSXX and the list and empties the message line (a tick or Enter without a card).
    void blankScreen();
    // Closes and opens the list, qry_BGD and qry1 again, and shows the list's fresh rows.
    void reopenListAndReports();
    // Fills DBGridEh1 from qryJYXMXX and paints it at once (a pause may follow).
    void showItemList();
    // The printing of this cycle: receipts and reports, then the pauses and prompts.
    void printForInsertion(bool enter);

    // Whom the queries were last prepared for, completely (empty after a lookup that failed
    // half-way): the same card shortcut is only sound for that patient.
    QString m_lookupDoneFor;
    // The patient this card insertion has printed for: a card left in the reader is asked to be
    // taken, never printed again, until a tick finds the reader without it.
    QString m_printedThisInsertion;
    // The number of reports the printing prompts speak of (distinct reports, not rows).
    int m_reportsShown = 0;
    bool m_printFailed = false;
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
