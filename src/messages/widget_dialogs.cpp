#include "messages/widget_dialogs.h"

#include "messages/error_dialog.h"

#include <QApplication>
#include <QMessageBox>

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
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void WidgetDialogs::showErrorDialog(const QString& title, const QString& text,
                                    const QString& details) {
    ShowErrorDialog(m_station, m_db, m_printer, title, text, details);
}
