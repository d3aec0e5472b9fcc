#include "desk/desk_colours.h"

#include "core/settings_readers.h"
#include "platform/text_utils.h"

namespace {

// A part of the colour text as 0..255: a whole number as the settings read it, modulo 256;
// 255 when the part is no whole number.
int colourPart(const QString& text) {
    return ((ReadWholeNumber(text, 255) % 256) + 256) % 256;
}

// Splits off the text before the first comma; the rest stays in text. Without a comma the
// part is empty and text stays whole.
QString takePart(QString& text) {
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QString();
    const QString part = text.left(comma);
    text = text.mid(comma + 1);
    return part;
}

} // namespace

QColor StatusColour(const QString& status) {
    if (status.isEmpty())
        return QColor();
    switch (status.at(0).unicode()) {
    case '1':
    case '2':
    case '4':
    case '5':
        return QColor(255, 0, 0);
    case '6':
        return QColor(255, 128, 192);
    case '8':
    case '9':
        return QColor(0, 255, 0);
    default:
        return QColor();
    }
}

QColor NameColour(const QString& bgysz0) {
    if (bgysz0.isEmpty())
        return QColor();
    QString rest = bgysz0;
    const int red = colourPart(takePart(rest));
    const int green = colourPart(TrimText(takePart(rest)));
    const int blue = colourPart(rest);
    return QColor(red, green, blue);
}
