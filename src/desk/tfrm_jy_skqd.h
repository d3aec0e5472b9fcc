#pragma once

#include "desk/desk_lookup.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class DesignScale;
class QueryTableModel;
class Station;
class TfrmDB;

// The staff report desk ("刷卡取单"): laboratory staff find a patient's outpatient samples by
// IC card, specimen barcode or registration number, see the current sample's header and its
// ordinary results or microbiology findings, and print the ticked reports through the site's
// report library.
//
// What the desk looks up and prints goes through its DeskLookup; the window shows the results
// and tells the outcomes. The report list is read-only: nothing in it is written back. A failure
// of an operation ends in an error box (RunReported) and leaves the desk usable.
class TFrmJY_SKQD : public QWidget {
    Q_OBJECT
public:
    TFrmJY_SKQD(Station& station, TfrmDB& db, QWidget* parent = nullptr);
    ~TFrmJY_SKQD() override;

    // Kind of the last search started by a key: "0" card, "1" barcode, "2" registration number;
    // empty until the first. Changing the status choice and finishing a print run repeat it.
    const QString& lastSearchKind() const { return m_lookup.lastSearchKind(); }
    // Patient id found by the last card read.
    const QString& cardPatientId() const { return m_lookup.cardPatientId(); }

    // The status choice: 0 "未打印", 1 "已打印", 2 "全　部", -1 none.
    int statusChoice() const;
    void setStatusChoice(int index);

    // Runs the search of a kind: "0" reads the card, "1" the barcode list, "2" the
    // registration-number list; any other kind does nothing.
    void SearchByKind(const QString& kind);
    // The card button: card read, then the card list.
    void btnReadKClick();
    void btnClearClick();
    // Prints every ticked row of the list in list order, then repeats the last key search.
    void btnPrintClick();

    // Shows a row of the report list: header, then ordinary results or microbiology.
    void ShowSample(int row);
    // Shows the sensitivities and comments of an organism row.
    void ShowOrganism(int row);

    // The list's texts by row and field, for whoever needs a row's values.
    QString listText(int row, const QString& field) const;
    int listRowCount() const;

    // Closes the desk (close button, double-click on the logo).
    void closeDesk();

    // The factor the design size is scaled by for fonts and heights (1 at 885 x 566).
    double designScale() const { return m_scale; }

Q_SIGNALS:
    // The desk was closed; after this the main window it lives in closes (the program ends).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Search panel.
    QLineEdit* edtGHH = nullptr;
    QLineEdit* EditICKh = nullptr;
    QLineEdit* Edit_TXM = nullptr;
    QGroupBox* rgJGZT = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnReadK = nullptr;
    QPushButton* btnPrint = nullptr;
    QTableView* DBGridEh2 = nullptr;

    // Result side.
    QStackedWidget* pnlResults = nullptr;
    QWidget* pnlJYJG = nullptr; // ordinary results
    QWidget* pnlXJJG = nullptr; // microbiology
    QTableView* DBGridEh_JYJG = nullptr;
    QTabWidget* tabBBJD = nullptr;
    QTabWidget* tabYMJG = nullptr;
    QTableView* DBGridEh_BBJD = nullptr;
    QTableView* DBGridEh_YMJG = nullptr;
    QPlainTextEdit* Memo_BBPY = nullptr;
    QPlainTextEdit* Memo_ZJPY = nullptr;
    QWidget* pnlHeader = nullptr;
    QWidget* pnlFooter = nullptr;
    QLabel* lblZYHGHH = nullptr; // "挂 号 号:" or "住 院 号:"

    // Bottom bar.
    QLabel* imgLogo = nullptr;
    QPushButton* TBtnExit = nullptr;

    // A control placed at a design position inside a fixed-layout panel.
    struct Placed {
        QPointer<QWidget> widget;
        QRect design;    // left, top, width, height at design size (width/height 0: fitted)
        int fontPixels;  // design font size, 0: keep
        int panel;       // which panel's horizontal factor applies
        bool positioned; // false: only the font is scaled, a layout places it
    };
    // Horizontal factor of a placed control: the list side, the result side (the result strip
    // follows the result grid's columns), or the header and footer, which keep room at their
    // right end for long values.
    enum Panel { LeftPanel, RightPanel, HeaderPanel };

    // The constructor's steps.
    void createModels();
    void buildPages();
    QWidget* buildLeftSide();
    QWidget* buildRightSide();
    void connectControls();

    void buildBottomBar(QWidget* bar);
    QWidget* buildSearchPanel();
    void buildListGrid();
    QWidget* buildHeaderPanel();
    QWidget* buildFooterPanel();
    QWidget* buildResultPanel();
    QWidget* buildMicrobiologyPanel();
    QLabel* placeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                       int fontPixels, Panel panel, int width = 0, bool bold = false);
    void place(QWidget* widget, const QRect& design, int fontPixels, Panel panel);
    void applyScale();
    void placeControls(const DesignScale& scaled, int rightWidth);
    void scaleGrids(const DesignScale& scaled);
    void fitListColumns();

    void searchList(const QString& kind);
    void readCardAndSearch();
    void openList();
    void closeList();
    void setListCurrentRow(int row);
    void onListRowChanged(int row);
    void onOrganismRowChanged(int row);
    void fillHeader(const Query& header);
    void showComments(const Query& comments);
    void emptyResults();
    void emptyMicrobiology();
    void emptyComments();
    DeskLookup::PrintRun printTickedRows();

    Station& m_station;
    DeskLookup m_lookup;
    QButtonGroup* m_statusGroup = nullptr;
    QueryTableModel* m_listModel = nullptr;
    QueryTableModel* m_resultModel = nullptr;
    QueryTableModel* m_organismModel = nullptr;
    QueryTableModel* m_sensitivityModel = nullptr;
    QList<Placed> m_placed;
    QList<QLabel*> m_valueLabels;
    QWidget* m_leftPanel = nullptr;
    QWidget* m_searchPanel = nullptr;
    QWidget* m_resultStrip = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_rightPanel = nullptr;
    double m_scale = 0;
    double m_leftFactor = 1;
    double m_rightFactor = 1;
    double m_headerFactor = 1;
    bool m_rowReactionAttached = true;
    bool m_shownOnce = false;
    friend class RowReactionPause;
};

// Detaches the desk list's current-row reaction for its lifetime; it is restored however the
// scope is left, so a failing print run cannot leave the list deaf.
class RowReactionPause {
public:
    explicit RowReactionPause(TFrmJY_SKQD& desk)
        : m_desk(desk), m_wasAttached(desk.m_rowReactionAttached) {
        m_desk.m_rowReactionAttached = false;
    }
    ~RowReactionPause() { m_desk.m_rowReactionAttached = m_wasAttached; }
    RowReactionPause(const RowReactionPause&) = delete;
    RowReactionPause& operator=(const RowReactionPause&) = delete;

private:
    TFrmJY_SKQD& m_desk;
    const bool m_wasAttached;
};
