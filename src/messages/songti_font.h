#pragma once

#include <QFont>
#include <QStringList>

// The station's type, 宋体: SimSun where the PC has it, else a CJK font that a Linux station
// has in its place.
inline QStringList SongtiFamilies() {
    return {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("Noto Sans CJK SC")};
}

// 宋体 at a pixel size (at least 1).
inline QFont SongtiFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies(SongtiFamilies());
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}
