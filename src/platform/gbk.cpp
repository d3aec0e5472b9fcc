/*
 * Converts between Unicode and GBK bytes, falling back to Latin-1 when the Qt build offers no GBK
 * codec.
 */
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}
