#pragma once

#include "core/dialogs.h"
#include "messages/message_helpers.h"

#include <QString>

class Station;

// A plain message box: the application's title as caption, no icon, one OK button (the
// framework's simple message of the desk).
inline void ShowPlainMessage(Station& station, const QString& text) {
    CaptionBox(station, ApplicationTitle(), text, BoxPlain);
}
