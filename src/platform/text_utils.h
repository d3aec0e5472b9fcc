#pragma once

#include <QString>

// Removes the leading and trailing characters with codes 0 to 32, the station's meaning of
// "trimmed" (a full-width blank is not removed).
inline QString TrimText(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
