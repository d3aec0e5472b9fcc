/*
 * Thin wrappers that route station messages through the station's dialog object, plus error
 * reporting that either warns in a box or writes the text as GBK bytes to a time-stamped file in
 * the current folder.
 */
#include "messages/message_helpers.h"

#include "core/station.h"
#include "core/station_error.h"
#include "platform/gbk.h"

#include <QDateTime>
#include <QSaveFile>

QString StationCaption() {
    return QStringLiteral("检验自助取单");
}

QString ApplicationTitle() {
    return QStringLiteral("检验自动取单");
}

void MsgBox(Station& station, const QString& text, int kind) {
    station.dialogs->showBox(StationCaption(), text, kind);
}

void WarnBox(Station& station, const QString& text) {
    MsgBox(station, text, BoxWarning);
}

void ErrorBox(Station& station, const QString& text) {
    MsgBox(station, text, BoxError);
}

void CaptionBox(Station& station, const QString& caption, const QString& text, int kind) {
    station.dialogs->showBox(caption, text, kind);
}

void CaptionErrorBox(Station& station, const QString& caption, const QString& text) {
    CaptionBox(station, caption, text, BoxError);
}

// Example: at minute 5 and second 3 the part after the hour reads "5i03", so minutes 5 and 50
// differ only in width.
QString ErrorLogFileName(const QDateTime& at) {
    // The minutes are written without a leading zero and followed by the letter "i": that is
    // how the file names have always looked, and tools at the sites sort them that way.
    return QStringLiteral("error_") + at.toString(QStringLiteral("yyyyMMddHH")) +
           QString::number(at.time().minute()) + QStringLiteral("i") +
           at.toString(QStringLiteral("ss")) + QStringLiteral(".txt");
}

void ReportError(Station& station, const QString& text, const QString& mode) {
    if (mode == QLatin1String("0")) {
        WarnBox(station, text);
    } else if (mode == QLatin1String("1")) {
        // The name comes from the station clock, so a test clock fixes it; two reports in the same
        // second get the same name, and the later one replaces the file because QSaveFile commits
        // a whole new file.
        const QString path = station.currentFile(ErrorLogFileName(station.clock->now()));
        QSaveFile file(path);
        const QByteArray bytes = ToGbk(text) + "\r\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw StationError(
                QStringLiteral("无法写入错误记录文件%1：%2").arg(path, file.errorString()));
        }
    }
}
