#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Station;
class TfrmDB;

// The staff sign-in window shown before the staff report desk opens ("检验门诊取单登录").
//
// OK checks that the typed user code names a staff member (exact match), that the member is on
// the desk's list of permitted staff (system parameter JY_SGZZQDYGBH), and that the password is
// right (VerifyStaffSignIn for system "J"); it keeps the member's staff number in
// station.CurrentStaffNo as soon as the member is found, and closes with Accepted on success.
// Every refusal is a warning box through the station's dialogs seam, and the window stays.
//
// Cancel (and closing the window) ends with Rejected; RunSimpleLogin then closes the main
// window, which ends the program. Escape does nothing, so a stray key cannot end the program.
class TfrmSimpleLogin final : public QDialog {
    Q_OBJECT
public:
    TfrmSimpleLogin(Station& station, TfrmDB& db, QWidget* parent = nullptr);

    QLabel* img1;
    QLabel* img2;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLineEdit* edtUser;
    QLineEdit* edtPwd;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The sign-in of the OK button.
    void btnOkClick();

    // True when the decimal staff number stands in the permission value as a whole number,
    // bounded by non-digits or the ends ("112,120" permits 112 and 120, not 12).
    static bool StaffNumberListed(const QString& value, int staffNo);

    // The two pictures, drawn here: a soft background the size of the window and a small
    // emblem with a transparent surround.
    static QPixmap BackgroundPicture(const QSize& size);
    static QPixmap EmblemPicture(const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void edtUserReturn();
    // The checks of the OK button; a StationError (or anything else) it raises reaches
    // btnOkClick, which reports it.
    void signInTypedUser();
    // Outcome of the permission parameter: listed, not listed, or the query failed.
    enum class Permission { Listed, NotListed, Failed };
    Permission checkPermission(int staffNo);

    Station& m_station;
    TfrmDB& m_db;
};

// Shows the sign-in window modally over mainWindow. True when it closed with OK; otherwise the
// main window is closed (the program ends) and false is returned. The main window's signIn
// hook calls this.
bool RunSimpleLogin(Station& station, TfrmDB& db, QWidget* mainWindow);
