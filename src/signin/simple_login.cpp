/*
 * Builds a fixed-size modal dialog from absolutely placed children over two pictures painted in
 * code. OK, or Enter in the password box, runs signInTypedUser inside RunReported. It finds the
 * staff member by exact code on QryCmd, stores the number in the station, checks the desk
 * permission parameter on qryGeneral, and then calls VerifyStaffSignIn for system "J". The dialog
 * is accepted only when that call returns the same staff number. RunSimpleLogin runs the dialog
 * and closes the main window when the dialog ends any other way.
 */
#include "signin/simple_login.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "messages/run_reported.h"
#include "platform/text_utils.h"
#include "signin/signin_statements.h"
#include "signin/staff_sign_in.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>

namespace {

// These are client pixels. The background label and the fixed dialog size use them, and every
// child below is placed by absolute coordinates inside this area.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 301;

// The system code the desk signs staff in to.
const char kDeskSystemCode[] = "J";

// The size is set in pixels, not points, so the text height matches the pixel geometry the labels
// are placed in.
QFont labelFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// adjustSize shrinks the label to its text in the given font. A caller may still override the
// geometry afterwards, as lbl3 does. The translucent background lets the painted picture show
// through.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  const QPoint& at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

QLineEdit* editBox(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFrame(true);
    edit->setGeometry(place);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    // Enter in the edit boxes has its own meaning; no button is pressed by it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// The window flags give a title bar and a close button only. Every widget is created with this
// dialog as parent, so Qt deletes it along with the dialog.
TfrmSimpleLogin::TfrmSimpleLogin(Station& station, TfrmDB& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_station(station), m_db(db) {
    setObjectName(QStringLiteral("frmSimpleLogin"));
    setWindowTitle(QStringLiteral("检验门诊取单登录"));
    setFixedSize(kClientWidth, kClientHeight);

    // img1 is created first so it stays beneath every later sibling, which Qt stacks on top.
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(0, 0, kClientWidth, kClientHeight);
    img1->setScaledContents(true);
    // size() is already 400x301 because setFixedSize ran above. Moving this line earlier would
    // paint a picture of the wrong size.
    img1->setPixmap(BackgroundPicture(size()));

    img2 = new QLabel(this);
    img2->setObjectName(QStringLiteral("img2"));
    img2->setGeometry(10, 164, 71, 76);
    img2->setScaledContents(true);
    img2->setAttribute(Qt::WA_TranslucentBackground);
    // img2->size() is 71x76 from the setGeometry call above, and the emblem's radius comes from
    // the smaller side.
    img2->setPixmap(EmblemPicture(img2->size()));

    lbl3 = textLabel(this, "lbl3", QStringLiteral("检验门诊取单"),
                     labelFont(QStringLiteral("隶书"), 29), QPoint(104, 112));
    // This replaces the size adjustSize gave the label, fixing it at 186 by 29 pixels.
    lbl3->setGeometry(104, 112, 186, 29);
    lbl1 = textLabel(this, "lbl1", QStringLiteral("用户名"), labelFont(QStringLiteral("宋体"), 14),
                     QPoint(91, 176));
    lbl2 = textLabel(this, "lbl2", QStringLiteral("密  码"), labelFont(QStringLiteral("宋体"), 14),
                     QPoint(91, 208));

    edtUser = editBox(this, "edtUser", QRect(147, 173, 136, 21));
    edtPwd = editBox(this, "edtPwd", QRect(147, 205, 136, 21));
    edtPwd->setEchoMode(QLineEdit::Password);
    edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"

    btnOk = button(this, "btnOk", QStringLiteral("确定"), QRect(287, 172, 85, 27));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消"), QRect(287, 200, 85, 27));

    setTabOrder(edtUser, edtPwd);
    setTabOrder(edtPwd, btnOk);
    setTabOrder(btnOk, btnCancel);

    // Enter in the user box only moves focus, while Enter in the password box runs the same
    // sign-in as OK.
    connect(edtUser, &QLineEdit::returnPressed, this, &TfrmSimpleLogin::edtUserReturn);
    connect(edtPwd, &QLineEdit::returnPressed, this, &TfrmSimpleLogin::btnOkClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSimpleLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Centring happens after the base show, when frameGeometry includes the window frame. The primary
// screen is used when the dialog has no screen yet. Focus returns to the user box at every show.
void TfrmSimpleLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    edtUser->setFocus();
}

// QDialog's own handling of Escape would reject the dialog, and that would close the main window.
// The key is consumed here instead, while the close button still rejects.
void TfrmSimpleLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSimpleLogin::edtUserReturn() {
    edtPwd->setFocus();
}

// Compares each maximal run of ASCII digits as text against the decimal number. For "112,120" and
// 12, the runs "112" and "120" do not match, so the result is false. A listed "012" does not
// permit 12 either. A negative number can never match a digit run, so it returns false at once.
bool TfrmSimpleLogin::StaffNumberListed(const QString& value, int staffNo) {
    if (staffNo < 0)
        return false;
    const QString wanted = QString::number(staffNo);
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype n = value.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isDigit(value[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isDigit(value[end]))
            ++end;
        if (QStringView(value).mid(i, end - i) == wanted)
            return true;
        // The scan jumps past the whole run, so the tail of a longer number is never compared on
        // its own.
        i = end;
    }
    return false;
}

// Every returned row is searched, and any one listing the number permits. No rows gives NotListed.
// Only a StationError becomes Failed; other exceptions reach btnOkClick's reporting.
TfrmSimpleLogin::Permission TfrmSimpleLogin::checkPermission(int staffNo) {
    // The parameter value is read and searched here rather than with a substring test in SQL,
    // so that 12 is not taken for permitted where only 112 or 120 is listed.
    Query& q = m_db.qryGeneral;
    try {
        PrepareQuery(q, signin_statements::kDeskPermissionList,
                     {{QStringLiteral("NAME00"), signin_statements::kDeskPermissionName}});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            if (StaffNumberListed(q.asText(QStringLiteral("VALUE0")), staffNo))
                return Permission::Listed;
        }
        return Permission::NotListed;
    } catch (const StationError&) {
        return Permission::Failed;
    }
}

void TfrmSimpleLogin::btnOkClick() {
    RunReported([this] { signInTypedUser(); },
                [this](const QString& text) {
                    // A database failure leaves the window open for another try. Whatever a
                    // failed update of the sign-in left open on the command query's connection
                    // is rolled back, so that no half-done transaction waits for someone else's
                    // commit.
                    RollBackQuietly(m_db.QryCmd);
                    ErrorBox(m_station, text);
                });
}

// The trimmed user code must match XKH000 exactly here, unlike the upper-case lookup that
// VerifyStaffSignIn makes. Only the first row is read.
void TfrmSimpleLogin::signInTypedUser() {
    const QString user = TrimText(edtUser->text());
    Query& q = m_db.QryCmd;
    PrepareQuery(q, signin_statements::kStaffByCode, {{QStringLiteral("XKH000"), user}});
    q.open();
    if (q.isEmpty()) {
        WarnBox(m_station, QStringLiteral("查无此人请检查用户名是否正确"));
        edtUser->setFocus();
        return;
    }
    // A trimmed value such as " 1024 " gives 1024. A value that is not an integer throws, and
    // btnOkClick reports the error while the window stays open.
    const QString staffText = q.asText(QStringLiteral("YGBH00"));
    bool isNumber = false;
    const int staffNo = TrimText(staffText).toInt(&isNumber);
    if (!isNumber)
        throw StationError(QStringLiteral("员工编号“%1”不是有效的整数").arg(staffText));
    // The number is stored before the permission and password checks, so it stays set even when
    // the sign-in is then refused.
    m_station.CurrentStaffNo = staffNo;

    switch (checkPermission(staffNo)) {
    case Permission::Listed:
        break;
    case Permission::NotListed:
        WarnBox(m_station, QStringLiteral("您无权限使用该取单打印模块"));
        edtUser->setFocus();
        return;
    case Permission::Failed:
        WarnBox(m_station, QStringLiteral("无法读取取单打印模块的使用权限，请稍后重试或联系系统"
                                          "管理员"));
        edtUser->setFocus();
        return;
    }

    // The caption is empty, so the Login.INI automatic sign-in never applies here.
    // VerifyStaffSignIn looks the member up again by upper-case code, so a result naming a
    // different member also counts as a refusal.
    const int result =
        VerifyStaffSignIn(m_station, m_db.QryCmd, QString::fromLatin1(kDeskSystemCode), user,
                          TrimText(edtPwd->text()), QString());
    // A staff number of 0 or below could be mistaken for one of the refusal codes.
    if (staffNo > 0 && result == staffNo) {
        accept();
        return;
    }
    // Every refusal from VerifyStaffSignIn, including the missing-system code, gets this same
    // message.
    WarnBox(m_station, QStringLiteral("登录信息不正确，请检查密码"));
    edtPwd->setFocus();
}

// Coordinates are fractions of the size, so any size works. The opaque fillRect covers the whole
// uninitialised pixmap. At 400x301 the wave starts near y 241, below the edit boxes ending at 226,
// and the title line sits near y 147, under lbl3 ending at 141.
QPixmap TfrmSimpleLogin::BackgroundPicture(const QSize& size) {
    QPixmap pixmap(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0xd6, 0xe8, 0xf7));
    sky.setColorAt(0.55, QColor(0xf4, 0xf9, 0xfd));
    sky.setColorAt(1.0, QColor(0xe3, 0xef, 0xf8));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // Soft light circles in the upper corners.
    auto glow = [&p](const QPointF& centre, qreal radius, const QColor& colour) {
        // The gradient fades to the same colour at zero alpha, so the circle has no hard rim. The
        // pen is cleared, and that stays in effect for the wave drawn later.
        QRadialGradient g(centre, radius);
        g.setColorAt(0.0, colour);
        QColor edge = colour;
        edge.setAlpha(0);
        g.setColorAt(1.0, edge);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(centre, radius, radius);
    };
    glow(QPointF(w * 0.12, h * 0.10), h * 0.45, QColor(255, 255, 255, 170));
    glow(QPointF(w * 0.92, h * 0.22), h * 0.35, QColor(180, 214, 240, 120));

    // A gentle wave across the lower part, under the edit boxes.
    QPainterPath wave;
    // The wave runs across the picture, then down the right side, along the bottom and back, so
    // the closed shape fills everything below the curve.
    wave.moveTo(0, h * 0.80);
    wave.cubicTo(w * 0.30, h * 0.70, w * 0.60, h * 0.92, w, h * 0.78);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    // The sea gradient starts at 0.7 of the height, near the wave's highest point, and its
    // semi-transparent colours let the sky show through.
    QLinearGradient sea(0, h * 0.7, 0, h);
    sea.setColorAt(0.0, QColor(0x9c, 0xc6, 0xe6, 110));
    sea.setColorAt(1.0, QColor(0x5f, 0x9c, 0xcf, 150));
    p.setBrush(sea);
    p.drawPath(wave);

    // A thin line under the title.
    p.setPen(QPen(QColor(0x6a, 0x9f, 0xcc, 140), 1.5));
    p.drawLine(QPointF(w * 0.24, h * 0.49), QPointF(w * 0.76, h * 0.49));
    return pixmap;
}

// The transparent fill matters because the corners outside the badge are never painted. The radius
// leaves 2 pixels for the pen: at 71x76, r is 33.5 around the centre (35.5, 38).
QPixmap TfrmSimpleLogin::EmblemPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal r = qMin(w, h) / 2.0 - 2;
    const QPointF centre(w / 2.0, h / 2.0);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // A round badge.
    QRadialGradient badge(centre - QPointF(r / 3, r / 3), r * 1.4);
    // The gradient's centre is offset up and to the left, which puts a highlight on that side of
    // the badge.
    badge.setColorAt(0.0, QColor(0x7f, 0xbf, 0xe8));
    badge.setColorAt(1.0, QColor(0x23, 0x6f, 0xb0));
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    p.setBrush(badge);
    p.drawEllipse(centre, r, r);

    // A test tube standing in it, half filled.
    const qreal tubeW = r * 0.42;
    // At r 33.5, the tube is about 14 pixels wide and runs from about y 17 to y 56.
    const qreal tubeTop = centre.y() - r * 0.62;
    const qreal tubeBottom = centre.y() + r * 0.55;
    const QRectF tube(centre.x() - tubeW / 2, tubeTop, tubeW, tubeBottom - tubeTop);
    QPainterPath tubePath;
    tubePath.moveTo(tube.left(), tube.top());
    tubePath.lineTo(tube.left(), tube.bottom() - tubeW / 2);
    // The arc starts at the left (180 degrees) and sweeps 180 degrees counter-clockwise through
    // the bottom, giving the tube a round base with an open top.
    tubePath.arcTo(QRectF(tube.left(), tube.bottom() - tubeW, tubeW, tubeW), 180, 180);
    tubePath.lineTo(tube.right(), tube.top());
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(tubePath);

    QPainterPath liquid;
    // The liquid's top edge sits halfway down the tube.
    const qreal level = tube.top() + tube.height() * 0.5;
    liquid.moveTo(tube.left() + 1, level);
    liquid.lineTo(tube.left() + 1, tube.bottom() - tubeW / 2);
    // The liquid is inset by 1 pixel inside the tube's outline, so the white outline stays visible
    // around it.
    liquid.arcTo(QRectF(tube.left() + 1, tube.bottom() - tubeW + 1, tubeW - 2, tubeW - 2), 180,
                 180);
    liquid.lineTo(tube.right() - 1, level);
    liquid.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0x4d, 0x5b, 220));
    p.drawPath(liquid);

    // The tube's rim.
    p.setPen(QPen(Qt::white, 2.5));
    // The rim overhangs the tube by 3 pixels on each side.
    p.drawLine(QPointF(tube.left() - 3, tube.top()), QPointF(tube.right() + 3, tube.top()));
    return pixmap;
}

// The dialog lives on the stack, and exec blocks until it closes. With no main window, a rejection
// only returns false.
bool RunSimpleLogin(Station& station, TfrmDB& db, QWidget* mainWindow) {
    TfrmSimpleLogin window(station, db, mainWindow);
    if (window.exec() == QDialog::Accepted)
        return true;
    // Cancel ends the program: the desk cannot be used without a signed-in staff member.
    if (mainWindow)
        mainWindow->close();
    return false;
}
