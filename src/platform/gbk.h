#pragma once

#include <QByteArray>
#include <QString>

// The station's texts are simplified Chinese in the GBK code page: files it reads and writes,
// and the 8-bit strings the password forms work on.
QString FromGbk(const QByteArray& bytes);
QByteArray ToGbk(const QString& text);
