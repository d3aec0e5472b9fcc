#include "kiosk/tfrm_jy_zzqdnp.h"

#include "core/station.h"
#include "core/station_error.h"
#include "database/tfrm_db.h"
#include "kiosk/item_status_pictures.h"
#include "kiosk/kiosk_widgets.h"
#include "printing/printer_fault.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

namespace {

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A legend entry: the status colour behind a caption that reads on it.
QString legendStyle(const QColor& background, const QColor& text) {
    return QStringLiteral("background: %1; color: %2; border-radius: 4px;")
        .arg(background.name(), text.name());
}

const QString crlf = QStringLiteral("\r\n");

} // namespace

TfrmJY_ZZQDNP::TfrmJY_ZZQDNP(Station& station, TfrmDB& db, KioskServices services, QWidget* parent)
    : TfrmJY_ZZQD(station, db, std::move(services), std::make_unique<ItemStatusPolicy>(db.DBHis),
                  parent),
      m_itemStatus(static_cast<ItemStatusPolicy&>(m_cycle.policy())) {
    setObjectName(QStringLiteral("frmJY_ZZQDNP"));
    // No touch trigger: the read-card picture and its frame never show.
    shp1->hide();
    img5->hide();
    buildItemStatusControls();
}

TfrmJY_ZZQDNP::~TfrmJY_ZZQDNP() = default;

void TfrmJY_ZZQDNP::buildItemStatusControls() {
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setStyleSheet(QStringLiteral("QFrame#RzPanel1 { background: transparent; }"));

    RzPanel2 = new QFrame(RzPanel1);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setStyleSheet(QStringLiteral("QFrame#RzPanel2 { background: #e8f1f5; }"));
    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("检验项目信息："), RzPanel2);
    Label1->setStyleSheet(QStringLiteral("color: black;"));

    RzPanel3 = new QFrame(RzPanel1);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    RzPanel3->setStyleSheet(QStringLiteral("QFrame#RzPanel3 { background: #e8f1f5; }"));
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("检验项目状态："), RzPanel3);
    Label5 = namedLabel(QStringLiteral("Label5"), QStringLiteral("已打印"), RzPanel3);
    Label5->setStyleSheet(legendStyle(Qt::red, Qt::white));
    Label4 = namedLabel(QStringLiteral("Label4"), QStringLiteral("检验中"), RzPanel3);
    Label4->setStyleSheet(legendStyle(Qt::blue, Qt::white));
    Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("可打印"), RzPanel3);
    Label3->setStyleSheet(legendStyle(Qt::yellow, Qt::black));
    for (QLabel* legend : {Label5, Label4, Label3})
        legend->setAlignment(Qt::AlignCenter);

    DBGridEh1 = new QTableWidget(0, 3, RzPanel1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels(
        {QStringLiteral("姓名"), QStringLiteral("检验项目名称"), QStringLiteral("项目状态")});
    DBGridEh1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No selection and no focus: a highlighted row would hide its status colour.
    DBGridEh1->setSelectionMode(QAbstractItemView::NoSelection);
    DBGridEh1->setFocusPolicy(Qt::NoFocus);
    DBGridEh1->setWordWrap(true);
    DBGridEh1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    RzPanel4 = new QFrame(this);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    RzPanel4->setStyleSheet(QStringLiteral("QFrame#RzPanel4 { background: transparent; }"));
    LblTSXX = namedLabel(QStringLiteral("LblTSXX"), QStringLiteral("提示信息："), RzPanel4);
    LblTSXX->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    LblTSXX->setWordWrap(true);
    LblTSXX->hide();
    // The message line lives in the prompt panel here.
    lblInfo->setParent(RzPanel4);
    lblInfo->setWordWrap(true);
    lblInfo->show();
    // The prompt panel only shows text; touches pass through it to img2 beneath it.
    for (QWidget* text : std::initializer_list<QWidget*>{RzPanel4, LblTSXX, lblInfo})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Messages of the card check write the line directly; its type is fitted before it shows.
    lblInfo->installEventFilter(this);
}

void TfrmJY_ZZQDNP::placeControls() {
    // The pictures and the card field keep the plain kiosk's places: one scale, the design area
    // centred across the width and kept at the top. Type grows with that same scale.
    const DesignScale design(size(), DesignWidth, DesignHeight);
    const double s = design.s;
    const double left = design.left;
    const auto px = &DesignScale::px;
    auto at = [&design](int x, int y, int w, int h) { return design.at(x, y, w, h); };

    img1->setGeometry(rect());
    img1->setPixmap(ItemStatusBackground(size(), s, left));
    img1->lower();
    img2->setGeometry(at(896, 384, 113, 137));
    img3->setGeometry(at(144, 76, 25, 25));
    edtICKH->setFont(KioskSongti(19 * s));
    edtICKH->setGeometry(at(704, 496, 187, 27));

    // The list and the prompt are what a patient reads from a step away: across a wide screen
    // they share its whole width (a small margin each side) instead of the centred design area,
    // half each, where the design gives the list 457 of its 1016.
    const double margin = 12 * s;
    const double across = (width() - 2 * margin) / DesignWidth;

    QRect list = design.inPanel(QRect(0, 192, DesignWidth / 2, 489), across, margin);
    list.setBottom(qMin(list.bottom(), height() - 1 - px(4 * s)));
    RzPanel1->setGeometry(list);
    placeItemList(s);

    // The prompt panel ends where the design's does (1005) and keeps some air from the list.
    QRect prompt =
        design.inPanel(QRect(DesignWidth / 2, 233, DesignWidth / 2 - 11, 256), across, margin);
    prompt.setLeft(list.right() + 1 + px(20 * s));
    prompt.setRight(qMin(prompt.right(), width() - 1 - px(margin)));
    RzPanel4->setGeometry(prompt);
    LblTSXX->setFont(KioskSongti(32 * s));
    LblTSXX->setGeometry(px(4 * s), px(11 * s), prompt.width() - px(8 * s), px(44 * s));
    // Room for the three-line prompts below the caption.
    lblInfo->setGeometry(px(12 * s), px(61 * s), prompt.width() - px(16 * s),
                         prompt.height() - px(61 * s));
    fitInfoFont();

    pnlPrintInfo->raise();
}

void TfrmJY_ZZQDNP::placeItemList(double s) {
    const auto px = &DesignScale::px;
    const int listWidth = RzPanel1->width();
    const int listHeight = RzPanel1->height();

    const QFont titleFont = KioskSongti(TitleDesignPixels * s);
    const int title = px(48 * s);
    RzPanel2->setGeometry(0, 0, listWidth, title);
    Label1->setFont(titleFont);
    Label1->setGeometry(px(8 * s), 0, listWidth - px(8 * s), title);

    // The legend: the caption, then the three colour chips at their design places, pushed
    // right where the larger type needs the room.
    const QFont legendFont = KioskSongti(LegendDesignPixels * s);
    const QFontMetrics legendMetrics(legendFont);
    const int legend = px(36 * s);
    const double across = listWidth / 457.0;
    RzPanel3->setGeometry(0, listHeight - legend, listWidth, legend);
    Label2->setFont(legendFont);
    int x = px(6 * s);
    Label2->setGeometry(x, 0, legendMetrics.horizontalAdvance(Label2->text()) + px(4 * s), legend);
    x = Label2->geometry().right() + 1;
    const int designPlaces[] = {141, 213, 285};
    int chip = 0;
    for (QLabel* entry : {Label5, Label4, Label3}) {
        entry->setFont(legendFont);
        const int chipWidth =
            qMax(px(66 * across), legendMetrics.horizontalAdvance(entry->text()) + px(20 * s));
        x = qMax(px(designPlaces[chip++] * across), x + px(8 * s));
        entry->setGeometry(x, px(4 * s), chipWidth, legend - px(8 * s));
        x += chipWidth;
    }

    DBGridEh1->setGeometry(0, title, listWidth, listHeight - title - legend);
    DBGridEh1->setFont(KioskSongti(RowDesignPixels * s));
    const QFont headerFont = KioskSongti(HeaderDesignPixels * s);
    const QFontMetrics headerMetrics(headerFont);
    DBGridEh1->horizontalHeader()->setFont(headerFont);
    // The name and status columns as designed, never narrower than their captions; the item
    // names take the rest of the list's width.
    const int designWidths[] = {102, 249, 88};
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* caption = DBGridEh1->horizontalHeaderItem(c);
        caption->setFont(headerFont);
        if (c == 1)
            continue;
        DBGridEh1->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        DBGridEh1->setColumnWidth(
            c, qMax(px(designWidths[c] * across),
                    headerMetrics.horizontalAdvance(caption->text()) + px(16 * s)));
    }
    DBGridEh1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGridEh1->horizontalHeader()->setMinimumHeight(headerMetrics.height() + px(10 * s));
    // Rows with some air around the bold text, so that each reads on its own.
    DBGridEh1->verticalHeader()->setMinimumSectionSize(px(RowDesignPixels * 1.7 * s));
    DBGridEh1->resizeRowsToContents();
}

void TfrmJY_ZZQDNP::fitInfoFont() {
    // The prompts break only where their text does: the type shrinks from its design size
    // until every line of the current text fits the message line whole, so that no word is
    // left alone on a line of its own. Only a text too long even at the smallest readable
    // size wraps.
    const double s = DesignScale(size(), DesignWidth, DesignHeight).s;
    const int largest = qMax(1, DesignScale::px(InfoDesignPixels * s));
    const int smallest = qMax(1, DesignScale::px(largest * 0.6));
    const QStringList lines = lblInfo->text().split(QLatin1Char('\n'));
    const QRect room = lblInfo->contentsRect();
    int pixels = largest;
    for (; pixels > smallest; --pixels) {
        const QFontMetrics metrics(KioskSongti(pixels));
        bool fits = metrics.lineSpacing() * lines.size() <= room.height();
        for (const QString& line : lines)
            fits = fits && metrics.horizontalAdvance(line.trimmed()) < room.width();
        if (fits)
            break;
    }
    lblInfo->setFont(KioskSongti(pixels));
    m_fittedText = lblInfo->text();
}

bool TfrmJY_ZZQDNP::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblInfo && event->type() == QEvent::Paint && lblInfo->text() != m_fittedText)
        fitInfoFont();
    return TfrmJY_ZZQD::eventFilter(watched, event);
}

void TfrmJY_ZZQDNP::FormShow() {
    CenterPatientPanel();
    RzPanel1->hide();
    if (m_station.kiosk.JYJK == QLatin1String("TOHIS") ||
        m_station.kiosk.SFYTMQD == QLatin1String("Y")) {
        edtICKH->show();
        edtICKH->setFocus();
    } else {
        edtICKH->hide();
    }
    ShowKioskMessage(QStringLiteral("0"));
}

void TfrmJY_ZZQDNP::showInfo(const QString& text) {
    lblInfo->setText(text);
    fitInfoFont();
    LblTSXX->show();
    lblInfo->repaint();
}

void TfrmJY_ZZQDNP::clearPatientScreen() {
    pnlPrintInfo->hide();
    LblTSXX->hide();
    lblInfo->clear();
    edtName->clear();
    edtAge->clear();
    edtSex->clear();
}

void TfrmJY_ZZQDNP::clearMessage() {
    LblTSXX->hide();
    lblInfo->clear();
}

void TfrmJY_ZZQDNP::showPrintFailure(int reports, int receipts) {
    showInfo(PrintFailureText(reports, receipts));
}

void TfrmJY_ZZQDNP::showPrinterFault() {
    showInfo(PrinterFaultText());
}

void TfrmJY_ZZQDNP::setItemListShown(bool shown) {
    RzPanel1->setVisible(shown);
}

void TfrmJY_ZZQDNP::setReadingCard(bool) {
    // No read-card picture here.
}

void TfrmJY_ZZQDNP::ShowKioskMessage(const QString& number) {
    ClearTickCount = 0;
    tmrClearInfo->stop();
    if (number == QLatin1String("0")) {
        clearPatientScreen();
    } else if (number == QLatin1String("4")) {
        showInfo(m_itemStatus.PrintedFlag == QLatin1String("1")
                     ? QStringLiteral("已打印过报告，") + crlf + QStringLiteral("请取卡...")
                     : QStringLiteral("无报告可以打印，") + crlf +
                           QStringLiteral("如有疑问请询问前台或检验科..."));
    } else if (number == QLatin1String("6")) {
        showInfo(QStringLiteral("读卡出错,请重新读卡！"));
    } else if (number == QLatin1String("7")) {
        showInfo(QStringLiteral("无效卡或未开卡，请联系管理员，请取卡！"));
    }
}

void TfrmJY_ZZQDNP::ShowPickupPrompt(const QString& number) {
    const QString reports = QString::number(m_itemStatus.reportsShown());
    const QString done = QStringLiteral("操作完成、请取卡,谢谢您的使用！");
    if (number == QLatin1String("0")) {
        showInfo(QStringLiteral("您有") + reports + QStringLiteral("份报告单正在打印、请稍等。"));
    } else if (number == QLatin1String("1")) {
        showInfo(QStringLiteral("您的") + reports + QStringLiteral("报告单已经打印完了！"));
    } else if (number == QLatin1String("3")) {
        showInfo(done);
    } else if (number == QLatin1String("4")) {
        clearPatientScreen();
    } else if (number == QLatin1String("5")) {
        showInfo(QStringLiteral("对不起！您没有检验项目,请取卡！"));
    } else if (number == QLatin1String("6")) {
        showInfo(m_itemStatus.PrintedFlag == QLatin1String("1")
                     ? done
                     : QStringLiteral("无报告可以打印或者已打印过，") + crlf +
                           QStringLiteral("如有疑问请询问前台或检验科。") + crlf +
                           QStringLiteral("请取卡！"));
    }
}

void TfrmJY_ZZQDNP::DBGridEh1GetCellParams(const QString& jgzt00, QColor& background) const {
    switch (jgzt00.isEmpty() ? 0 : jgzt00.at(0).unicode()) {
    case '1':
    case '2':
    case '4':
    case '5':
        background = Qt::blue;
        break;
    case '6':
        background = Qt::yellow;
        break;
    case '8':
    case '9':
        background = Qt::red;
        break;
    default:
        break;
    }
}

void TfrmJY_ZZQDNP::showItemList(Query& items) {
    DBGridEh1->setRowCount(0);
    if (!items.isOpen())
        return;
    const QStringList columns = {QStringLiteral("BRXM00"), QStringLiteral("ZLXMJC"),
                                 QStringLiteral("JYXMZT")};
    const QColor gridColour = DBGridEh1->palette().color(QPalette::Base);
    DBGridEh1->setRowCount(items.recordCount());
    int row = 0;
    for (items.first(); !items.eof(); items.next(), ++row) {
        QColor background = gridColour;
        try {
            DBGridEh1GetCellParams(items.asText(QStringLiteral("jgzt00")), background);
        } catch (const StationError&) {
            // A row whose status cannot be read keeps the grid's colour.
        }
        // Text that reads on its background from a step away.
        const int luminance =
            (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
        const QColor text = luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
        for (int c = 0; c < columns.size(); ++c) {
            QString value;
            try {
                value = items.asText(columns[c]);
            } catch (const StationError&) {
                // A column the list lacks shows empty.
            }
            auto* item = new QTableWidgetItem(value);
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(background);
            item->setForeground(text);
            DBGridEh1->setItem(row, c, item);
        }
    }
    items.first();
    DBGridEh1->resizeRowsToContents();
    // A blocking pause may follow at once: the patient sees the fresh statuses now.
    if (RzPanel1->isVisible())
        RzPanel1->repaint();
}
