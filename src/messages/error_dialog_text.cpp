/*
 * Pure string functions that build the error dialog's short message and details, and the saved
 * error row's message, from raw texts; none of them touches a window or the database.
 */
#include "messages/error_dialog_text.h"

#include "platform/text_utils.h"

QString ErrorDialogShortMessage(const QString& text) {
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0)
        return text;
    const int colon = text.indexOf(QLatin1Char(':'));
    // Example: for "a*b:c" the star is at 1 and the colon at 3, so the result is empty.
    if (colon > star)
        return QString();
    const int start = colon < 0 ? 0 : colon + 1;
    return text.mid(start, star - start);
}

QString ErrorDialogDetails(const QString& text, const QString& detail) {
    return text + QStringLiteral("\r\n") + detail;
}

QString ErrorRowMessage(const QString& remark, const QString& details) {
    if (TrimText(remark).isEmpty())
        return details;
    // Joined with LF then CR, the order the error table has always held.
    return remark + QStringLiteral("\n\r") + details;
}
