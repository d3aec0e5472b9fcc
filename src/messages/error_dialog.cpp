/*
 * Builds the modal error dialog: a short message beside a critical icon, and a details pane that
 * opens below with an editable remark pane. The remark and details can be saved as an error row in
 * the database, and the details can be printed on small paper. ShowErrorDialog fills a dialog,
 * passes it with its title and text to CloseByItselfAtKiosk, and runs it modally. SetPrinterPaper
 * reports a paper failure through the station's error dialog instead of throwing, so a print job
 * goes on to its own printer check.
 */
#include "messages/error_dialog.h"

#include "core/station.h"
#include "core/station_error.h"
#include "messages/error_dialog_text.h"
#include "messages/error_row.h"
#include "messages/message_helpers.h"
#include "messages/songti_font.h"
#include "messages/station_printer.h"
#include "messages/unattended_boxes.h"
#include "platform/text_utils.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The dialog's width never changes; only its height toggles between the two heights below.
constexpr int kWidth = 336;
constexpr int kCollapsedHeight = 143;
// The expanded height reaches past Panel1's bottom edge (119 + 143 = 262), while the collapsed
// height stops 24 pixels into Panel1, below the button row at 87–109.
constexpr int kExpandedHeight = 286;

// Every button sits on the same row, 70×22, so only its left edge differs.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 87, 70, 22);
    return button;
}

} // namespace

TfrmMessage::TfrmMessage(Station& station, TfrmDB* db, StationPrinter* printer, QWidget* parent)
    : QDialog(parent), m_station(station), m_db(db), m_printer(printer) {
    setObjectName(QStringLiteral("frmMessage"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(SongtiFont(12));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 16, 41, 38);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignCenter);

    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setGeometry(49, 9, 279, 57);
    MemoMsg->setReadOnly(true);
    MemoMsg->setFrameShape(QFrame::NoFrame);
    // The memo takes the button colour so it reads as part of the dialog face; the viewport needs
    // the role too, because the text area is painted through it.
    MemoMsg->setBackgroundRole(QPalette::Button);
    MemoMsg->viewport()->setBackgroundRole(QPalette::Button);
    // Without focus on the memo, Enter reaches btnOK, the default button.
    MemoMsg->setFocusPolicy(Qt::NoFocus);

    Button1 = makeButton(this, "Button1", QStringLiteral("保存(&S)"), 8);
    btnPrint = makeButton(this, "btnPrint", QStringLiteral("打印(&P)"), 91);
    btnDetails = makeButton(this, "btnDetails", QStringLiteral("详细情况>>>"), 173);
    btnOK = makeButton(this, "btnOK", QStringLiteral("确定(&Q)"), 256);
    btnOK->setDefault(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 119, 330, 143);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(1, 1, 1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    memoMsgDetails = new QPlainTextEdit(Splitter1);
    memoMsgDetails->setObjectName(QStringLiteral("memoMsgDetails"));
    memoMsgDetails->setReadOnly(true);
    memoMsgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoMsgDetails->setBackgroundRole(QPalette::Window);
    mnoUser = new QPlainTextEdit(Splitter1);
    mnoUser->setObjectName(QStringLiteral("mnoUser"));
    mnoUser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette remarkPalette = mnoUser->palette();
    remarkPalette.setColor(QPalette::Text, QColor(0x80, 0, 0)); // maroon
    mnoUser->setPalette(remarkPalette);
    Splitter1->addWidget(memoMsgDetails);
    Splitter1->addWidget(mnoUser);
    // The details pane starts taller than the remark pane, at a 100:40 share.
    Splitter1->setSizes({100, 40});
    layout->addWidget(Splitter1);

    connect(btnDetails, &QPushButton::clicked, this, &TfrmMessage::btnDetailsClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMessage::btnOKClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmMessage::btnPrintClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmMessage::Button1Click);

    setFixedWidth(kWidth);
    setFixedHeight(kCollapsedHeight);
}

void TfrmMessage::setDetails(const QString& details) {
    m_details = details;
    memoMsgDetails->setPlainText(details);
}

// FormShow runs after the base show handling, so each showing starts collapsed with focus on OK.
void TfrmMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmMessage::FormShow() {
    setFixedSize(kWidth, kCollapsedHeight);
    btnOK->setFocus();
}

// Escape clicks OK, so the dialog ends through accept() rather than QDialog's usual reject().
void TfrmMessage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMessage::btnDetailsClick() {
    // The button's caption holds the expanded state; a remark that is empty or only whitespace is
    // seeded with a prompt word when the pane opens.
    if (btnDetails->text() == QStringLiteral("详细情况>>>")) {
        btnDetails->setText(QStringLiteral("<<<详细情况"));
        if (TrimText(mnoUser->toPlainText()).isEmpty())
            mnoUser->setPlainText(QStringLiteral("建议："));
        setFixedHeight(kExpandedHeight);
    } else {
        btnDetails->setText(QStringLiteral("详细情况>>>"));
        setFixedHeight(kCollapsedHeight);
    }
}

void TfrmMessage::btnOKClick() {
    accept();
}

void TfrmMessage::Button1Click() {
    // The saved message joins the user's remark with the full details; a missing database and any
    // save failure both end in an error box.
    const QString message = ErrorRowMessage(mnoUser->toPlainText(), m_details);
    try {
        if (!m_db)
            throw StationError(QStringLiteral("数据库未连接"));
        SaveErrorRow(*m_db, m_station, message);
    } catch (const StationError& e) {
        ErrorBox(m_station, e.message());
    }
}

void TfrmMessage::btnPrintClick() {
    try {
        // A paper failure is reported by SetPrinterPaper itself and printing still goes on; only a
        // missing printer stops it here.
        SetPrinterPaper(m_station, m_printer, 150, 150);
        QPrinter* printer = m_printer ? m_printer->current() : nullptr;
        if (!printer)
            throw StationError(QStringLiteral("没有可用的打印机"));
        m_printer->prepareJob(QStringLiteral("error"));
        QPainter painter;
        if (!painter.begin(printer))
            throw StationError(QStringLiteral("无法开始打印"));
        QFont font;
        font.setFamilies(SongtiFamilies());
        font.setPointSize(11);
        font.setBold(true);
        // The CRLF alternative comes first, so "\r\n" counts as one break and not two.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        const QStringList lines = m_details.split(lineBreak);
        // Everything goes on one page, at fixed device positions; lines below the lower edge
        // of the small paper do not appear.
        for (int n = 0; n < lines.size(); ++n) {
            painter.setFont(font);
            const QFontMetrics metrics(font, printer);
            // Lines step 150 device units down from 100 at x 50; for example, the third line (n =
            // 2) has its baseline at 400 plus the font's ascent.
            painter.drawText(QPoint(50, 100 + 150 * n + metrics.ascent()), lines[n]);
        }
        // end() returns false when the job could not be finished.
        if (!painter.end())
            throw StationError(QStringLiteral("打印机拒绝了文档"));
    } catch (const StationError& e) {
        ErrorBox(m_station, QStringLiteral("打印时出错！") + e.message());
    }
}

void ShowErrorDialog(Station& station, TfrmDB* db, StationPrinter* printer, const QString& title,
                     const QString& text, const QString& detail) {
    // The dialog lives on the stack and is parented to whichever window is active, so it sits over
    // the screen in use.
    TfrmMessage dialog(station, db, printer, QApplication::activeWindow());
    // An empty title falls back to the application title.
    dialog.setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
    dialog.MemoMsg->setPlainText(ErrorDialogShortMessage(text));
    dialog.setDetails(ErrorDialogDetails(text, detail));
    CloseByItselfAtKiosk(station, dialog, dialog.windowTitle(), text);
    dialog.exec();
}

void SetPrinterPaper(Station& station, StationPrinter* printer, int width, int length) {
    // A null printer or a failed setPaper shows the error dialog and returns without throwing.
    if (printer && printer->setPaper(width, length))
        return;
    station.dialogs->showErrorDialog(QStringLiteral("打印设置"),
                                     QStringLiteral("获取打印设备时出错!"), QString());
}
