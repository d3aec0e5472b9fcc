#pragma once

#include <QString>

// The short message of the error dialog: for a text holding "*", the part after the first ":"
// and before the first "*" (from the start when there is no ":"; empty when the ":" comes after
// the "*"); otherwise the whole text.
QString ErrorDialogShortMessage(const QString& text);

// The details of the error dialog: the whole text, CR LF, the detail.
QString ErrorDialogDetails(const QString& text, const QString& detail);

// The error row's message: the remark, LF, CR, the details when the remark is not blank; the
// details alone otherwise.
QString ErrorRowMessage(const QString& remark, const QString& details);
