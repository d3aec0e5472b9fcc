#pragma once

#include "messages/message_helpers.h"

#include <QString>

class Station;

// A plain message box: the application's title as caption, no icon, one OK button (the
// framework's simple message of the desk).
inline void ShowPlainMessage(Station& station, const QString& text) {
    constexpr int kNoIcon = 3;
    CaptionBox(station, QStringLiteral("检验自动取单"), text, kNoIcon);
}
