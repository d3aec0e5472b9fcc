/*
 * A frameless kiosk window that builds its controls, scales them to its size and shows what its
 * PickupCycle decides, while the cycle does the lookups and the printing. Construction builds the
 * widgets, with the keypad only when the policy takes barcodes, and then applies the kiosk
 * settings. The first show defers FormShow and the settings check to the event loop. Each resize
 * re-places everything from the design numbers. Every message shows, blocks the window for
 * messagePauseMs through the station's sleeper, and then clears. Reader ticks, touches of img5,
 * Enter in edtICKH and keypad confirms all forward to the cycle.
 */
#include "kiosk/tfrm_jy_zzqd.h"

#include "core/station.h"
#include "database/tfrm_db.h"
#include "kiosk/kiosk_pictures.h"
#include "kiosk/kiosk_widgets.h"
#include "kiosk/report_policy.h"
#include "platform/text_utils.h"
#include "printing/printer_fault.h"
#include "printing/printer_status_watch.h"
#include "printing/spooler_settings.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace {

// Patient detail fields are shown, never typed into.
QLineEdit* readOnlyField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

const QString kKeyStyle =
    QStringLiteral("QPushButton { background: #ffffff; color: #1f3b4a; border: 2px solid #7fa9bf;"
                   " border-radius: 8px; }"
                   "QPushButton:hover { background: #e3f2fb; border-color: #2f7fa3; }"
                   "QPushButton:pressed { background: #c7e3f2; }");

// Design place of a keypad key: name, caption, x, y, width, height.
struct KeyPlace {
    const char* name;
    const char* caption;
    int x, y, w, h;
};
// Order matters: m_keys is filled in this order and placeControls reads kKeyPlaces[i] for
// m_keys[i], so indices 0..9 are the digit keys (index 9 is "0"), 10 is Del, 11 clears and 12
// confirms.
const KeyPlace kKeyPlaces[] = {
    {"btn1", "1", 8, 56, 53, 49},          {"btn2", "2", 65, 56, 53, 49},
    {"btn3", "3", 122, 56, 53, 49},        {"btn4", "4", 8, 107, 53, 49},
    {"btn5", "5", 65, 107, 53, 49},        {"btn6", "6", 122, 107, 53, 49},
    {"btn7", "7", 8, 159, 53, 49},         {"btn8", "8", 65, 159, 53, 49},
    {"btn9", "9", 122, 159, 53, 49},       {"btn10", "0", 179, 159, 87, 49},
    {"btn11", "Del", 179, 56, 87, 49},     {"btn12", "清空", 179, 107, 87, 49},
    {"btnTXM", "确定", 123, 217, 143, 49},
};

} // namespace

// The kiosk's own window uses the report policy; the protected constructor lets a derived window
// bring another policy.
TfrmJY_ZZQD::TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services, QWidget* parent)
    : TfrmJY_ZZQD(station, db, std::move(services), std::make_unique<ReportPolicy>(), parent) {}

// m_station is declared before m_cycle, so it is bound first; the cycle gets *this as its screen
// before any control exists, and buildControls then asks the cycle's policy for the keypad and the
// polling interval.
TfrmJY_ZZQD::TfrmJY_ZZQD(Station& station, TfrmDB& db, KioskServices services,
                         std::unique_ptr<PickupPolicy> policy, QWidget* parent)
    : QWidget(parent), m_station(station),
      m_cycle(station, db, *this, std::move(services), std::move(policy)) {
    setObjectName(QStringLiteral("frmJY_ZZQD"));
    setWindowTitle(QStringLiteral("自助取单"));
    // No caption, system menu, sizing frame or minimise and maximise boxes.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Closing the window (img3) deletes it as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(KioskSongti(19));
    buildControls();
    // FormCreate runs after buildControls because it shows the keypad and sets timers that must
    // already exist.
    FormCreate();
}

TfrmJY_ZZQD::~TfrmJY_ZZQD() = default;

void TfrmJY_ZZQD::buildControls() {
    // The background picture is drawn at the window's size and covers it whole: the window
    // itself paints nothing under it.
    img1 = new KioskImage(QStringLiteral("img1"), this);
    // Both opaque flags skip the erase under the full-window picture; placeControls sizes img1 to
    // rect() on every resize to keep that true.
    setAttribute(Qt::WA_OpaquePaintEvent);
    img1->setAttribute(Qt::WA_OpaquePaintEvent);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setStyleSheet(QStringLiteral("color: red; background: transparent;"));

    // A calm line for staff walking past; not for patients, so small and out of the way.
    lblPrinterStatus = new QLabel(this);
    lblPrinterStatus->setObjectName(QStringLiteral("lblPrinterStatus"));
    lblPrinterStatus->setAlignment(Qt::AlignCenter);
    lblPrinterStatus->setStyleSheet(QStringLiteral(
        "color: white; background: rgba(60, 60, 60, 200); border-radius: 6px; padding: 2px 10px;"));
    lblPrinterStatus->hide();
    // The watch exists only for spooler printing; m_printerWatch stays null otherwise, and
    // FormShow checks for that before starting it.
    if (PrintsThroughSpooler(m_station)) {
        m_printerWatch = new PrinterStatusWatch(m_station.site.PRINT.PRINTER, this);
        m_printerWatch->setObjectName(QStringLiteral("printerStatusWatch"));
        connect(m_printerWatch, &PrinterStatusWatch::statusChanged, this,
                &TfrmJY_ZZQD::ShowPrinterStatus);
    }

    lblDY = new QLabel(this);
    lblDY->setObjectName(QStringLiteral("lblDY"));
    lblDY->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    lblDY->hide();

    img2 = new KioskImage(QStringLiteral("img2"), this);
    img2->setCursor(Qt::PointingHandCursor);
    connect(img2, &KioskImage::clicked, this, &TfrmJY_ZZQD::img2Click);
    img3 = new KioskImage(QStringLiteral("img3"), this);
    connect(img3, &KioskImage::clicked, this, &TfrmJY_ZZQD::img3Click);

    shp1 = new QFrame(this);
    shp1->setObjectName(QStringLiteral("shp1"));
    img5 = new KioskImage(QStringLiteral("img5"), this);
    connect(img5, &KioskImage::clicked, this, &TfrmJY_ZZQD::img5Click);
    connect(img5, &KioskImage::mouseMoved, this, &TfrmJY_ZZQD::img5MouseMove);

    edtICKH = new QLineEdit(this);
    edtICKH->setObjectName(QStringLiteral("edtICKH"));
    // The swiped card text is masked as it arrives; Enter runs one card cycle with the enter
    // trigger.
    edtICKH->setEchoMode(QLineEdit::Password);
    edtICKH->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    connect(edtICKH, &QLineEdit::returnPressed, this,
            [this] { RunCardCycle(CycleTrigger::enter); });

    pnlPrintInfo = new QFrame(this);
    pnlPrintInfo->setObjectName(QStringLiteral("pnlPrintInfo"));
    pnlPrintInfo->setFrameShape(QFrame::Panel);
    pnlPrintInfo->setAutoFillBackground(true);
    edtName = readOnlyField(QStringLiteral("edtName"), pnlPrintInfo);
    edtSex = readOnlyField(QStringLiteral("edtSex"), pnlPrintInfo);
    edtAge = readOnlyField(QStringLiteral("edtAge"), pnlPrintInfo);
    const QStringList captions = {QStringLiteral("姓名"), QStringLiteral("性别"),
                                  QStringLiteral("年龄")};
    const QList<QLineEdit*> fields = {edtName, edtSex, edtAge};
    for (int i = 0; i < fields.size(); ++i) {
        auto* caption = new QLabel(captions[i], pnlPrintInfo);
        // Each caption and its field step 170 px to the right: caption at 10 + 170·i, field at 60
        // + 170·i.
        caption->setGeometry(10 + i * 170, 10, 50, 28);
        fields[i]->setGeometry(60 + i * 170, 10, 110, 28);
    }
    dbgrdh1 = new QTableWidget(0, 4, pnlPrintInfo);
    dbgrdh1->setObjectName(QStringLiteral("dbgrdh1"));
    dbgrdh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdh1->setHorizontalHeaderLabels({QStringLiteral("科室名称"), QStringLiteral("报告日期"),
                                        QStringLiteral("排样日期"), QStringLiteral("样本号")});
    for (int c = 0; c < 4; ++c)
        dbgrdh1->setColumnWidth(c, 100);
    dbgrdh1->setGeometry(10, 48, 500, 270);
    pnlPrintInfo->resize(520, 330);
    pnlPrintInfo->hide();

    // Without barcodes, pnlTXMQD, img4, lblTXM and edtTXM stay null and m_keys stays empty.
    if (m_cycle.policy().takesBarcodes())
        buildKeypad();

    tmrReadICK = new QTimer(this);
    tmrReadICK->setObjectName(QStringLiteral("tmrReadICK"));
    // The reader's polling interval comes from the policy (2000 ms for the report policy); whether
    // it runs is decided in FormCreate.
    tmrReadICK->setInterval(m_cycle.policy().pollingMs());
    connect(tmrReadICK, &QTimer::timeout, this, &TfrmJY_ZZQD::tmrReadICKTimer);
    tmrClearInfo = new QTimer(this);
    tmrClearInfo->setObjectName(QStringLiteral("tmrClearInfo"));
    connect(tmrClearInfo, &QTimer::timeout, this, &TfrmJY_ZZQD::tmrClearInfoTimer);
}

void TfrmJY_ZZQD::buildKeypad() {
    pnlTXMQD = new QFrame(this);
    pnlTXMQD->setObjectName(QStringLiteral("pnlTXMQD"));
    img4 = new KioskImage(QStringLiteral("img4"), pnlTXMQD);
    lblTXM = new QLabel(QStringLiteral("条码号"), pnlTXMQD);
    lblTXM->setObjectName(QStringLiteral("lblTXM"));
    edtTXM = new QLineEdit(pnlTXMQD);
    edtTXM->setObjectName(QStringLiteral("edtTXM"));
    connect(edtTXM, &QLineEdit::returnPressed, this, &TfrmJY_ZZQD::btnTXMClick);
    for (const KeyPlace& place : kKeyPlaces) {
        auto* key = new QPushButton(QString::fromUtf8(place.caption), pnlTXMQD);
        key->setObjectName(QString::fromLatin1(place.name));
        key->setFocusPolicy(Qt::NoFocus);
        key->setStyleSheet(kKeyStyle);
        m_keys.append(key);
    }
    // The ten digit keys share one handler, which appends the caption of the key that sent the
    // click.
    for (int i = 0; i < 10; ++i)
        connect(m_keys[i], &QPushButton::clicked, this, &TfrmJY_ZZQD::btn1Click);
    connect(m_keys[10], &QPushButton::clicked, this, &TfrmJY_ZZQD::btn11Click);
    connect(m_keys[11], &QPushButton::clicked, this, &TfrmJY_ZZQD::btn12Click);
    connect(m_keys[12], &QPushButton::clicked, this, &TfrmJY_ZZQD::btnTXMClick);
    pnlTXMQD->resize(273, 281);
    pnlTXMQD->hide();
}

void TfrmJY_ZZQD::FormCreate() {
    DeleteErrorLogs();
    // The keypad shows only when SFYTMQD, trimmed and upper-cased, is "Y"; SFQYNJP and SFZDDK are
    // compared exactly, so "n" or " Y" do not count.
    if (pnlTXMQD && UpperAscii(TrimText(m_station.kiosk.SFYTMQD)) == QLatin1String("Y")) {
        pnlTXMQD->show();
        // Only the barcode line shows: by scanner or by typing.
        m_keypadCut = m_station.kiosk.SFQYNJP == QLatin1String("N");
        // A cut keypad keeps only its top 55 px, the barcode line; placeControls uses the same
        // height when it places the pad.
        if (m_keypadCut)
            pnlTXMQD->resize(273, 55);
    }
    // The clearing timer ticks at the message pause; tmrClearInfoTimer clears on its second tick.
    tmrClearInfo->setInterval(m_cycle.messagePauseMs());
    if (m_station.kiosk.SFZDDK == QLatin1String("Y"))
        tmrReadICK->start();
    else
        tmrReadICK->stop();
}

void TfrmJY_ZZQD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent fires on each show; the first-show work must run once.
    if (m_shown)
        return;
    m_shown = true;
    // The first message pauses the window: let it appear first.
    QTimer::singleShot(0, this, [this] {
        FormShow();
        m_cycle.checkLookupSettings();
    });
}

void TfrmJY_ZZQD::FormShow() {
    CenterPatientPanel();
    if (m_printerWatch)
        m_printerWatch->start();
    // Message "0" empties the message line and hides and empties the patient panel, then pauses
    // like any message.
    ShowKioskMessage(QStringLiteral("0"));
    if (!pnlTXMQD->isHidden())
        edtTXM->setFocus();
    // Focus goes to the barcode line first and then to the card field when the route uses it, so
    // the card field wins when both show.
    if (!UsesCardField(route())) {
        edtICKH->hide();
    } else {
        edtICKH->show();
        edtICKH->setFocus();
    }
}

void TfrmJY_ZZQD::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
    placePrinterStatus();
    CenterPatientPanel();
}

void TfrmJY_ZZQD::placePrinterStatus() {
    const DesignScale design(size(), DesignWidth, DesignHeight);
    lblPrinterStatus->setFont(KioskSongti(20 * design.s));
    const int margin = DesignScale::px(8 * design.s);
    // The size hint is read after the font is set, so the label fits its text at the current
    // scale.
    const QSize text = lblPrinterStatus->sizeHint();
    lblPrinterStatus->setGeometry(width() - margin - text.width(),
                                  height() - margin - text.height(), text.width(), text.height());
    lblPrinterStatus->raise();
}

void TfrmJY_ZZQD::ShowPrinterStatus(const QString& blockingReason) {
    // An empty reason means the printer is ready: the line hides and loses its old text.
    if (blockingReason.isEmpty()) {
        lblPrinterStatus->hide();
        lblPrinterStatus->clear();
        return;
    }
    lblPrinterStatus->setText(QStringLiteral("打印机未就绪：") + blockingReason);
    placePrinterStatus();
    lblPrinterStatus->show();
}

void TfrmJY_ZZQD::placeControls() {
    const DesignScale design(size(), DesignWidth, DesignHeight);
    const double s = design.s;
    const auto px = &DesignScale::px;
    auto at = [&design](int x, int y, int w, int h) { return design.at(x, y, w, h); };

    // The keypad keeps its design place, moved up where the screen is too low for it (the
    // design's keypad reaches below its own client area).
    QRect pad = at(40, 488, 273, m_keypadCut ? 55 : 281);
    // QRect::bottom is y + h − 1. At a scale of 1 the full pad ends at 488 + 281 − 1 = 768; in a
    // window 706 high it moves up to end at 698, its top becoming 418.
    if (pad.bottom() > height() - px(8 * s))
        pad.moveBottom(height() - px(8 * s));

    // The message line holds three lines of the printing notice; it moves up rather than run
    // under the keypad.
    QRect info = at(18, 342, 932, 124);
    // Continuing that example, the message line would end at 465, below 418 − 6 = 412, so it moves
    // up to end at 412, starting at 289.
    if (!pnlTXMQD->isHidden() && info.bottom() > pad.top() - px(6 * s))
        info.moveBottom(pad.top() - px(6 * s));
    lblInfo->setFont(KioskSongti(32 * s));
    lblInfo->setGeometry(info);

    img1->setGeometry(rect());
    // The background is drawn for the window's size, given the message rectangle widened by 10
    // design px on every side.
    img1->setPixmap(KioskBackground(
        size(), s, info.adjusted(-px(10 * s), -px(10 * s), px(10 * s), px(10 * s))));
    // The picture must stay beneath every other control, which raise order would otherwise let it
    // cover.
    img1->lower();

    lblDY->setFont(KioskSongti(48 * s));
    lblDY->setGeometry(at(16, 273, 1000, 60));
    img2->setGeometry(at(896, 384, 113, 137));
    img3->setGeometry(at(144, 76, 25, 25));

    const QRect frame = at(705, 523, 220, 173);
    shp1->setGeometry(frame);
    shp1->setStyleSheet(QStringLiteral("QFrame#shp1 { border: %1px solid #00a000; "
                                       "background: transparent; }")
                            .arg(qMax(1, px(5 * s))));
    const int inset = px(5 * s);
    img5->setGeometry(frame.x() + inset, frame.y() + inset, px(209 * s), px(163 * s));
    img5->setPixmap(ReadCardPicture(img5->size()));
    edtICKH->setFont(KioskSongti(19 * s));
    // The card field sits just above the frame, 33 design px up.
    edtICKH->setGeometry(frame.x() + px(2 * s), frame.y() - px(33 * s), px(187 * s), px(27 * s));

    pnlTXMQD->setGeometry(pad);
    const QFont keypadFont = KioskSongti(24 * s);
    pnlTXMQD->setFont(keypadFont);
    img4->setGeometry(0, 0, pad.width(), px(281 * s));
    img4->setPixmap(KeypadBackground(img4->size()));
    lblTXM->setFont(keypadFont);
    lblTXM->setGeometry(px(5 * s), px(16 * s), px(80 * s), px(28 * s));
    edtTXM->setFont(keypadFont);
    edtTXM->setGeometry(px(84 * s), px(12 * s), px(181 * s), px(32 * s));
    // This loop relies on m_keys matching kKeyPlaces index for index.
    for (int i = 0; i < m_keys.size(); ++i) {
        const KeyPlace& k = kKeyPlaces[i];
        m_keys[i]->setFont(keypadFont);
        m_keys[i]->setGeometry(px(k.x * s), px(k.y * s), px(k.w * s), px(k.h * s));
    }

    // The patient panel is kept above the controls placed here.
    pnlPrintInfo->raise();
}

void TfrmJY_ZZQD::CenterPatientPanel() {
    // The panel is centred on the top-level window's frame; with the frameless window the frame is
    // the window's own area.
    const QSize outer = window()->frameGeometry().size();
    pnlPrintInfo->move((outer.width() - pnlPrintInfo->width()) / 2,
                       (outer.height() - pnlPrintInfo->height()) / 2);
}

void TfrmJY_ZZQD::DeleteErrorLogs() {
    QDir folder(m_station.programFolder);
    const QStringList logs =
        folder.entryList({QStringLiteral("error_*.txt")},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : logs) {
        QFile file(folder.filePath(name));
        // Owner write permission is added first so a read-only log can still be removed.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        file.remove(); // a file that cannot be deleted stays
    }
}

void TfrmJY_ZZQD::AppendKeypadKey(QPushButton* key) {
    // The key's caption is appended as it stands, so the digit key at index 9 adds "0".
    edtTXM->setText(edtTXM->text() + key->text());
}

void TfrmJY_ZZQD::ShowKioskMessage(const QString& number) {
    ClearTickCount = 0;
    tmrClearInfo->stop();
    // Numbers outside 0, 2..10 and text that is not a number show nothing new, but still pause and
    // clear.
    switch (number.toInt()) {
    case 0:
        // toInt gives 0 for "", "x" or "00" as well; only the exact text "0" resets the patient
        // panel.
        if (number != QLatin1String("0"))
            break;
        lblInfo->clear();
        pnlPrintInfo->hide();
        edtName->clear();
        edtAge->clear();
        edtSex->clear();
        break;
    case 2:
        lblInfo->setText(QStringLiteral("退还回执单打印完毕,谢谢使用！..."));
        lblDY->clear();
        break;
    case 3:
        lblInfo->setText(QStringLiteral("报告已打印或无报告打印，如有疑问请询问前台或检验科..."));
        lblDY->clear();
        break;
    case 4:
        lblInfo->setText(QStringLiteral("不存在该条码号，请核对..."));
        break;
    case 5:
        // The count is the rows of the cycle's qry1 as it stands when the message shows.
        lblInfo->setText(QStringLiteral("你有") +
                         QString::number(m_cycle.queries().qry1.recordCount()) +
                         QStringLiteral("份报告还没有出报告,请稍候再打......"));
        break;
    case 6:
        lblInfo->setText(QStringLiteral("读卡出错,请重新读卡！"));
        break;
    case 7:
        lblInfo->setText(QStringLiteral("无效卡或未开卡！"));
        break;
    case 8:
        lblInfo->setText(QStringLiteral("无检验单,谢谢使用！"));
        break;
    case 9:
        lblInfo->setText(QStringLiteral("报告单打印完毕,谢谢使用！..."));
        lblDY->clear();
        break;
    case 10:
        lblInfo->setText(QStringLiteral("你还有项目还没采集,请到检验科窗口刷卡打印条形码或采集！"));
        break;
    default:
        break;
    }
    // An immediate repaint makes the text visible before the sleep blocks the event loop.
    lblInfo->repaint();
    // The pause blocks the window for messagePauseMs; afterwards the line is emptied and the
    // clearing timer stopped, so a running timer never clears a later message.
    m_station.sleeper->sleep(m_cycle.messagePauseMs());
    lblInfo->clear();
    tmrClearInfo->stop();
}

void TfrmJY_ZZQD::tmrClearInfoTimer() {
    // The first tick only counts; the line clears on the second, two intervals after the timer
    // started.
    if (ClearTickCount == 1) {
        lblInfo->clear();
        ClearTickCount = 0;
        tmrClearInfo->stop();
        return;
    }
    ++ClearTickCount;
}

void TfrmJY_ZZQD::tmrReadICKTimer() {
    RunCardCycle(CycleTrigger::tick);
}

void TfrmJY_ZZQD::img5Click() {
    RunCardCycle(CycleTrigger::click);
}

void TfrmJY_ZZQD::img5MouseMove() {
    setCursor(Qt::PointingHandCursor);
}

void TfrmJY_ZZQD::img2Click() {
    // Without the last patient's id, the next card is not treated as the same patient's card
    // again.
    m_cycle.LastPatientId.clear();
}

void TfrmJY_ZZQD::img3Click() {
    // With WA_DeleteOnClose, closing also deletes the window.
    window()->close();
}

void TfrmJY_ZZQD::btn1Click() {
    // sender() is the clicked key; a call from elsewhere finds no button and does nothing.
    if (auto* key = qobject_cast<QPushButton*>(sender()))
        AppendKeypadKey(key);
}

void TfrmJY_ZZQD::btn11Click() {
    QString text = edtTXM->text();
    // chop on empty text leaves it empty, so Del on an empty line does nothing.
    text.chop(1);
    edtTXM->setText(text);
}

void TfrmJY_ZZQD::btn12Click() {
    edtTXM->clear();
}

void TfrmJY_ZZQD::btnTXMClick() {
    FindReportsByBarcode();
}

void TfrmJY_ZZQD::ShowPrinterFault() {
    // The same show, repaint, pause and clear as a numbered message, with the printer-key line
    // emptied as well, but the clearing timer is not stopped again after the pause.
    ClearTickCount = 0;
    tmrClearInfo->stop();
    lblInfo->setText(PrinterFaultText());
    lblDY->clear();
    lblInfo->repaint();
    m_station.sleeper->sleep(m_cycle.messagePauseMs());
    lblInfo->clear();
}

// The failure text names only the kinds that did not print, e.g. 2 reports and 0 receipts gives
// "2份报告单" alone.
void TfrmJY_ZZQD::ShowPrintFailure(int reports, int receipts) {
    ClearTickCount = 0;
    tmrClearInfo->stop();
    lblInfo->setText(PrintFailureText(reports, receipts));
    lblDY->clear();
    lblInfo->repaint();
    m_station.sleeper->sleep(m_cycle.messagePauseMs());
    lblInfo->clear();
}
