#include "kiosk/speak_report_count.h"

#include "core/station.h"
#include "platform/gbk.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const QString kRequestFile = QStringLiteral("InPutFile.txt");
const QString kOutputFile = QStringLiteral("OutPutFile.txt");
const QString kSpeechProgram = QStringLiteral("Speak.exe");

// Pauses of 10 ms while a leftover file is removed. A file that cannot be removed (no right to
// it, or a folder of that name) would otherwise keep the kiosk waiting for ever.
constexpr int kRemovalPauseMs = 10;
constexpr int kMaxRemovalTries = 300;

// While `watched` exists (by its bare name, in the working folder): pause, then delete each of
// `names` still there. False when `watched` is still there after the last try.
bool removeWhileExists(Station& station, const QString& watched, const QStringList& names) {
    for (int i = 0; QFile::exists(watched); ++i) {
        if (i == kMaxRemovalTries)
            return false;
        station.sleeper->sleep(kRemovalPauseMs);
        for (const QString& name : names) {
            if (QFile::exists(name))
                QFile::remove(name);
        }
    }
    return true;
}

} // namespace

QString ReportCountSentence(const QString& count) {
    const QString spoken = count == QLatin1String("2") ? QStringLiteral("两") : count;
    return QStringLiteral("您 有 ") + spoken +
           QStringLiteral("张 化 验 报 告 单 正 在 打 印     请  注  意  查  收  ");
}

QString SpeechParameters() {
    return QStringLiteral(" -f ") + kRequestFile + QStringLiteral(" -o ") + kOutputFile +
           QStringLiteral(" -s ");
}

bool SpeakReportCount(Station& station, const QString& count) {
    return SpeakSentence(station, ReportCountSentence(count));
}

bool SpeakSentence(Station& station, const QString& sentence) {
    const QString folder = QDir(station.programFolder).absolutePath() + QLatin1Char('/');
    if (!removeWhileExists(station, kRequestFile, {kRequestFile}))
        return false;

    // The request is created empty (a file of that name is emptied) and the line written to it.
    QFile request(folder + kRequestFile);
    if (!request.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = ToGbk(sentence) + "\r\n";
    const bool written = request.write(line) == line.size();
    request.close();
    if (!written)
        return false;

    if (!removeWhileExists(station, kOutputFile, {kOutputFile}))
        return false;
    if (!station.platform->shellOpen(kSpeechProgram, SpeechParameters(), QString()))
        return false;

    // An output file the program has written by now is removed, and the request with it.
    return removeWhileExists(station, kOutputFile, {kRequestFile, kOutputFile});
}
