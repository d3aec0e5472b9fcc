#include "messages/widget_dialogs.h"

#include "messages/error_dialog.h"
#include "messages/unattended_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Counts a box as open for as long as it is shown, however its showing ends.
class OpenBox {
public:
    explicit OpenBox(int& count) : m_count(count) { ++m_count; }
    ~OpenBox() { --m_count; }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

private:
    int& m_count;
};

} // namespace

void WidgetDialogs::showBox(const QString& caption, const QString& text, int kind) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case BoxWarning:
        icon = QMessageBox::Warning;
        break;
    case BoxError:
        icon = QMessageBox::Critical;
        break;
    case BoxInformation:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    OpenBox open(m_openBoxes);
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("msgBox"));
    box.setFont(MessageBoxFont());
    // A key large enough for a finger on a kiosk's touch screen.
    box.button(QMessageBox::Ok)->setMinimumSize(120, 48);
    box.setWindowModality(Qt::ApplicationModal);
    CloseByItselfAtKiosk(m_station, box, caption, text);
    box.exec();
}

void WidgetDialogs::showErrorDialog(const QString& title, const QString& text,
                                    const QString& details) {
    OpenBox open(m_openBoxes);
    ShowErrorDialog(m_station, m_db, m_printer, title, text, details);
}
