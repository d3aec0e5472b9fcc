#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;
class QSplitter;
class Station;
class StationPrinter;
class TfrmDB;

// The error dialog: a short message, an expandable details area with a remark the user can
// add, saving the whole as an error row of the hospital database, and printing the details.
class TfrmMessage final : public QDialog {
    Q_OBJECT
public:
    // db and printer may be null (start-up before the data module exists, no printer).
    TfrmMessage(Station& station, TfrmDB* db, StationPrinter* printer, QWidget* parent = nullptr);

    // The details text as given (its line breaks kept for saving and printing).
    void setDetails(const QString& details);
    const QString& details() const { return m_details; }

    void FormShow();
    void btnDetailsClick();
    void btnOKClick();
    void btnPrintClick();
    void Button1Click();

    QLabel* Image1;
    QPlainTextEdit* MemoMsg;
    QPushButton* Button1;
    QPushButton* btnPrint;
    QPushButton* btnDetails;
    QPushButton* btnOK;
    QFrame* Panel1;
    QPlainTextEdit* memoMsgDetails;
    QSplitter* Splitter1;
    QPlainTextEdit* mnoUser;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Station& m_station;
    TfrmDB* m_db;
    StationPrinter* m_printer;
    QString m_details;
};

// Creates the error dialog, fills it, shows it modally and frees it. In the kiosk modes it
// closes itself after a time (messages/unattended_boxes.h).
void ShowErrorDialog(Station& station, TfrmDB* db, StationPrinter* printer, const QString& title,
                     const QString& text, const QString& detail);

// Sets the paper size of the current printer for its next document (tenths of a millimetre).
// Without a printer device it shows the error dialog "获取打印设备时出错!" titled "打印设置".
void SetPrinterPaper(Station& station, StationPrinter* printer, int width, int length);
