#pragma once

#include <QByteArray>
#include <QString>

// The station's meaning of "trimmed": the leading and trailing characters with codes 0 to 32
// removed (a full-width blank is kept). QString::trimmed() would also remove other Unicode
// blanks, and QByteArray::trimmed() only the six ASCII white-space characters.
inline QString TrimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// The same on 8-bit text (GBK bytes, unscrambled password forms).
inline QByteArray TrimBytes(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text.at(begin)) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text.at(end - 1)) <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Letters a-z to A-Z and nothing else, as the database's UPPER does on the station's codes.
inline QString UpperAscii(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

inline QByteArray UpperAscii(QByteArray text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// True when the text is not empty and holds only the digits 0 to 9.
inline bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
