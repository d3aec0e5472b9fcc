/*
 * Drives a file exchange with two insurance interface programs, one in each of the folders set in
 * [YBJK] and [TLJK]. DetectInsuranceInterface must run first, because InsuranceCardRequest relies
 * on the station's YBJKRunning and TLJKRunning flags. A request removes any stale reply, writes
 * Request.txt into each folder it asks, polls until every asked folder holds a reply and no
 * request, then parses reply.txt according to the request kind. Replies are decoded from GBK and
 * split into lines, and a missing line raises StationError. The exchange updates site.ICK.COMIN,
 * which is "1" while a program holds the readers' port, and it also updates station.CardNo.
 */
#include "cards/insurance_exchange.h"

#include "core/station.h"
#include "core/station_error.h"
#include "messages/message_helpers.h"
#include "platform/gbk.h"
#include "platform/text_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// kYes is compared with the YBJKRunning and TLJKRunning flags, and kOn with the COMIN settings.
const QLatin1String kYes("Y");
const QLatin1String kOn("1");
const QLatin1String kReplyTrue("reply=TRUE");
const QLatin1String kSuccessTrue("success=TRUE");
const QLatin1String kCardNoKey("cardno");
const QLatin1String kIdKey("id0000");

// Window class of the [YBJK] program when the database names none.
const QLatin1String kDefaultWindowClass("FNWND360");

QString readFailedText() {
    return QStringLiteral("医保读卡失败,请重试");
}

QString failedText() {
    return QStringLiteral("医保读卡失败,");
}

// The two lines of the request file, each ended by CR LF; empty for an unknown request.
QByteArray requestFileBytes(const QString& request) {
    // Requests "2" and "3" send the same file; they differ only in how the reply is parsed.
    if (request == QLatin1String("0"))
        return QByteArrayLiteral("[control]\r\nRequest=true\r\n");
    if (request == QLatin1String("1"))
        return QByteArrayLiteral("[reset]\r\nrequest=true\r\n");
    if (request == QLatin1String("2") || request == QLatin1String("3"))
        return QByteArrayLiteral("[mzghsk]\r\nrequest=true\r\n");
    return {};
}

// A reply line repeated in a message box: cut to a length a box can show, control characters
// shown as "?" (the line comes from another program and may hold anything).
QString forMessage(const QString& line) {
    QString shown = line.left(MaxReplyLineInMessage);
    // When the cut falls inside a surrogate pair, its high half is dropped so no lone half is
    // shown. For example, a 300-character line whose 200th character is a high surrogate is shown
    // as 199 characters.
    if (!shown.isEmpty() && shown.size() < line.size() && shown.back().isHighSurrogate())
        shown.chop(1);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return shown;
}

// A loaded reply. Its lines are read on demand, counted from 1; a line the reply does not
// have is a failure raised to the caller of the exchange.
class Reply {
public:
    Reply(QString path, QStringList lines) : m_path(std::move(path)), m_lines(std::move(lines)) {}

    // Lines are counted from 1. For example, line(3) on a two-line reply throws and never returns
    // a default.
    const QString& line(int number) const {
        if (number < 1 || number > m_lines.size()) {
            throw StationError(
                QStringLiteral("医保接口应答文件不完整（缺少第%1行）：%2").arg(number).arg(m_path));
        }
        return m_lines.at(number - 1);
    }

private:
    QString m_path;
    QStringList m_lines;
};

// Loads a reply; after a failure, pauses and tries again once per pause given.
bool loadWithRetries(Station& station, const QString& path, std::initializer_list<int> pauses,
                     QStringList& lines) {
    // The first try has no pause, so a list of n pauses gives up to n + 1 tries. With {400, 800},
    // the third and last try comes after 1.2 s of pauses.
    if (LoadInsuranceReply(path, lines))
        return true;
    for (const int pause : pauses) {
        station.sleeper->sleep(pause);
        if (LoadInsuranceReply(path, lines))
            return true;
    }
    return false;
}

void requireFolder(const SiteSettings::InsuranceInterface& program, const char* section) {
    // Without a folder the file would land in the root of the drive, where no interface
    // program looks for it.
    if (program.DIR.isEmpty()) {
        throw StationError(QStringLiteral("医保接口程序的交换目录未设置（Login.INI [%1] DIR）")
                               .arg(QLatin1String(section)));
    }
}

void writeRequestFile(const QString& dir, const QByteArray& bytes) {
    // Written under a temporary name and renamed, so the interface program never reads a
    // half-written request.
    const QString path = InsuranceExchangePath(dir, InsuranceRequestFileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw StationError(
            QStringLiteral("无法写入医保接口请求文件%1：%2").arg(path, file.errorString()));
    }
}

bool answered(const QString& dir) {
    // A folder counts as answered only when it is set, holds reply.txt and no longer holds
    // Request.txt, which the program takes away. An unset folder never counts.
    return !dir.isEmpty() && QFile::exists(InsuranceExchangePath(dir, InsuranceReplyFileName())) &&
           !QFile::exists(InsuranceExchangePath(dir, InsuranceRequestFileName()));
}

bool releaseReply(Station& station) {
    SiteSettings& site = station.site;
    if (station.YBJKRunning == kYes && site.YBJK.COMIN == kOn) {
        const QString path = InsuranceExchangePath(site.YBJK.DIR, InsuranceReplyFileName());
        QStringList lines;
        if (!loadWithRetries(station, path, {200}, lines)) {
            site.ICK.COMIN = QStringLiteral("0");
            // Only the [YBJK] branch removes a request left unanswered; an unloadable [YBJK] reply
            // also returns before [TLJK] is looked at.
            QFile::remove(InsuranceExchangePath(site.YBJK.DIR, InsuranceRequestFileName()));
            return true;
        }
        // A reply with fewer than three lines throws here instead of returning false.
        if (Reply(path, lines).line(3) != kSuccessTrue)
            return false;
    }
    if (station.TLJKRunning == kYes && site.TLJK.COMIN == kOn) {
        const QString path = InsuranceExchangePath(site.TLJK.DIR, InsuranceReplyFileName());
        QStringList lines;
        if (!loadWithRetries(station, path, {200}, lines)) {
            site.ICK.COMIN = QStringLiteral("0");
            return true;
        }
        if (Reply(path, lines).line(3) != kSuccessTrue)
            return false;
    }
    station.CardNo.clear();
    site.ICK.COMIN = QStringLiteral("0");
    return true;
}

// The [YBJK] program's reply to a read, loaded with the given pauses between tries; when it
// cannot be loaded, the warning "医保读卡失败,请重试" and no reply.
std::optional<Reply> loadReadReply(Station& station, std::initializer_list<int> pauses) {
    const QString path = InsuranceExchangePath(station.site.YBJK.DIR, InsuranceReplyFileName());
    QStringList lines;
    if (!loadWithRetries(station, path, pauses, lines)) {
        WarnBox(station, readFailedText());
        return std::nullopt;
    }
    return Reply(path, lines);
}

bool cpuCardReply(Station& station, QString& firstNumber) {
    const std::optional<Reply> loaded = loadReadReply(station, {300});
    if (!loaded)
        return false;
    const Reply& reply = *loaded;
    if (reply.line(3) != kSuccessTrue) {
        WarnBox(station, failedText() + forMessage(reply.line(4)));
        return false;
    }
    QString number;
    if (!CpuCardNumber(reply.line(4), number)) {
        WarnBox(station, QStringLiteral("医保读卡失败,非法卡类型！") + forMessage(reply.line(4)));
        return false;
    }
    station.site.ICK.COMIN = QStringLiteral("1");
    firstNumber = number;
    return true;
}

bool insuranceCardReply(Station& station, QString& firstNumber) {
    const std::optional<Reply> loaded = loadReadReply(station, {400, 800});
    if (!loaded)
        return false;
    const Reply& reply = *loaded;
    if (reply.line(3) != kSuccessTrue || reply.line(2) != kReplyTrue) {
        WarnBox(station, failedText() + forMessage(reply.line(4)));
        return false;
    }
    const ReplyField card = SplitReplyLine(reply.line(4));
    if (card.key != kCardNoKey) {
        WarnBox(station, failedText() + forMessage(reply.line(4)));
        return false;
    }
    firstNumber = card.value;
    return true;
}

bool registrationCardReply(Station& station, QString& firstNumber, QString& secondNumber) {
    const std::optional<Reply> loaded = loadReadReply(station, {400, 800});
    if (!loaded)
        return false;
    const Reply& reply = *loaded;
    // Card reading tells an invalid card ("valid0=FALSE") by this line.
    station.CardNo = reply.line(4);
    if (reply.line(3) != kSuccessTrue || reply.line(2) != kReplyTrue) {
        WarnBox(station, failedText() + forMessage(reply.line(4)));
        return false;
    }
    // Only the first 30 characters after "=" are kept, trimmed, as SplitReplyLine does by default.
    const ReplyField card = SplitReplyLine(reply.line(4));
    secondNumber = card.value;
    if (card.key != kCardNoKey) {
        WarnBox(station, failedText() + forMessage(reply.line(4)));
        return false;
    }
    const ReplyField id = SplitReplyLine(reply.line(5));
    if (id.key == kIdKey) {
        firstNumber = RegistrationIdNumber(id.value);
        return true;
    }
    WarnBox(station, failedText() + forMessage(reply.line(5)));
    secondNumber.clear();
    return false;
}

// Only ASCII 0–9 count, unlike QChar::isDigit, which also accepts digits of other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString InsuranceRequestFileName() {
    return QStringLiteral("Request.txt");
}

QString InsuranceReplyFileName() {
    return QStringLiteral("reply.txt");
}

QString InsuranceExchangePath(const QString& dir, const QString& name) {
#ifdef Q_OS_WIN
    return dir + QLatin1Char('\\') + name;
#else
    return dir + QLatin1Char('/') + name;
#endif
}

QString ExeFileNamePart(const QString& exe) {
    // Starts at -1 so that an EXE without a separator gives mid(0), the whole text. For example,
    // "C:\ybjk\fn.exe" gives "fn.exe" and "C:fn.exe" gives "fn.exe".
    qsizetype cut = -1;
    for (const char separator : {'\\', '/', ':'})
        cut = std::max(cut, exe.lastIndexOf(QLatin1Char(separator)));
    return exe.mid(cut + 1);
}

ReplyField SplitReplyLine(const QString& line, int maxValue, bool trimValue) {
    const QString trimmed = TrimText(line);
    // Without "=", equals is -1: the key stays empty and mid(0, ...) takes the value from the
    // start of the line. For example, " cardno = 1234 " gives key "cardno" and value "1234".
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    ReplyField field;
    if (equals >= 0)
        field.key = TrimText(trimmed.left(equals));
    // A negative maxValue is raised to 0, which gives an empty value.
    const QString value = trimmed.mid(equals + 1, std::max(maxValue, 0));
    field.value = trimValue ? TrimText(value) : value;
    return field;
}

QStringList ReplyLines(const QByteArray& bytes) {
    const QString text = FromGbk(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // A CR LF pair ends one line, while a lone CR or LF each end one. For example, "a\r\n\r\nb"
    // gives "a", "" and "b".
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break forms the final line; empty bytes give an empty list.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

bool LoadInsuranceReply(const QString& path, QStringList& lines) {
    lines.clear();
    // Only a regular file is read: a folder, a pipe or a device of that name is no reply.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes past MaxInsuranceReplyBytes are not read, so a GBK character cut at the limit is
    // decoded from its partial bytes.
    const QByteArray bytes = file.read(MaxInsuranceReplyBytes);
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = ReplyLines(bytes);
    return true;
}

bool CpuCardNumber(const QString& line4, QString& number) {
    // Up to 50 characters are taken and not trimmed, so the positions of the layout characters
    // stay fixed.
    const QString data = SplitReplyLine(line4, 50, false).value;
    if (data.size() < 4)
        return false;
    // The third character tells where the number starts, the fourth (a hexadecimal digit)
    // half its length.
    int start = 0;
    switch (data.at(2).unicode()) {
    case '0':
        start = 4;
        break;
    case '1':
    case '2':
    case '4':
        start = 6;
        break;
    case '3':
    case '5':
    case '6':
        start = 8;
        break;
    case '7':
        start = 10;
        break;
    default:
        return false;
    }
    const char16_t digit = data.at(3).unicode();
    int half = 0;
    // Only 7–9 and A–F (either case) are accepted, so the declared length is 14 to 30 characters.
    // For example, a third character of "1" and a fourth of "8" give start 6 and length 16, and 8
    // zeros are appended to make 24.
    if (digit >= u'7' && digit <= u'9')
        half = digit - u'0';
    else if (digit >= u'A' && digit <= u'F')
        half = digit - u'A' + 10;
    else if (digit >= u'a' && digit <= u'f')
        half = digit - u'a' + 10;
    else
        return false;
    const int length = 2 * half;
    number = TrimText(data.mid(start, length));
    // The padding is worked out from the declared length, not from how many characters mid
    // actually returned.
    if (length < 24)
        number += QString(24 - length, QLatin1Char('0'));
    return true;
}

QString RegistrationIdNumber(const QString& value) {
    QString id = value;
    // A first character that is not a digit is taken as a prefix and dropped, and up to 29
    // characters after it are kept. An empty value stays empty.
    if (id.isEmpty() || !isDigit(id.at(0)))
        id = TrimText(id.mid(1, 29));
    const qsizetype length = TrimText(id).size();
    // Lengths 16, 17 and above 18 are cut to 15, while 18 and anything up to 15 are kept. For
    // example, a 20-digit value keeps its first 15 digits.
    if (length > 15 && length != 18)
        id = TrimText(id.left(15));
    return id;
}

bool IsProcessRunning(Station& station, const QString& exeName) {
    if (exeName.isEmpty())
        return false;
    const QStringList processes = station.platform->runningProcesses();
    for (const QString& executable : processes) {
        // Matches a process listed with a full path as well as one listed by bare file name.
        if (executable.compare(exeName, Qt::CaseInsensitive) == 0 ||
            ExeFileNamePart(executable).compare(exeName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DetectInsuranceInterface(Station& station, const QString& windowClass) {
    // Both flags are reset first, so they show only what this detection finds.
    station.YBJKRunning = QStringLiteral("N");
    station.TLJKRunning = QStringLiteral("N");
    bool found = false;
    // A blank class, after trimming, falls back to the default; a non-blank class is searched as
    // given, untrimmed.
    const QString windowClassToFind =
        TrimText(windowClass).isEmpty() ? QString(kDefaultWindowClass) : windowClass;
    // The window test comes first; the process walk runs only when no such window exists.
    if (station.platform->topLevelWindowExists(windowClassToFind) ||
        IsProcessRunning(station, ExeFileNamePart(station.site.YBJK.EXE))) {
        station.YBJKRunning = QStringLiteral("Y");
        found = true;
    }
    if (IsProcessRunning(station, ExeFileNamePart(station.site.TLJK.EXE))) {
        station.TLJKRunning = QStringLiteral("Y");
        found = true;
    }
    return found;
}

bool WaitForInsuranceReply(Station& station) {
    // 600 ms plus at most 100 pauses of 200 ms, about 20.6 s in all. The loop only waits; the
    // result is true either way.
    station.sleeper->sleep(600);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (answered(station.site.YBJK.DIR) || answered(station.site.TLJK.DIR))
            break;
        station.sleeper->sleep(200);
    }
    return true;
}

bool WaitForInsuranceAnswers(Station& station, bool ybjkAsked, bool tljkAsked) {
    station.sleeper->sleep(600);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A folder that was not asked never holds the wait back; with nothing asked, the loop ends
        // at its first test.
        if ((!ybjkAsked || answered(station.site.YBJK.DIR)) &&
            (!tljkAsked || answered(station.site.TLJK.DIR)))
            break;
        station.sleeper->sleep(200);
    }
    return true;
}

bool InsuranceCardRequest(Station& station, const QString& request, QString& firstNumber,
                          QString& secondNumber) {
    // An unknown request is rejected before any file is removed or written.
    const QByteArray requestBytes = requestFileBytes(request);
    if (requestBytes.isEmpty())
        throw StationError(QStringLiteral("未知的医保接口请求：") + request.left(20));

    SiteSettings& site = station.site;
    const bool ybjkRunning = station.YBJKRunning == kYes;
    const bool tljkRunning = station.TLJKRunning == kYes;
    const bool release = request == QLatin1String("0");

    firstNumber.clear();
    secondNumber.clear();

    // A reply left from an earlier exchange would be taken for the answer to this one.
    if (ybjkRunning && !site.YBJK.DIR.isEmpty())
        QFile::remove(InsuranceExchangePath(site.YBJK.DIR, InsuranceReplyFileName()));
    if (tljkRunning && release && !site.TLJK.DIR.isEmpty())
        QFile::remove(InsuranceExchangePath(site.TLJK.DIR, InsuranceReplyFileName()));

    // Reads go only to [YBJK]; a release goes only to programs whose COMIN shows they hold the
    // port.
    const bool toYbjk = ybjkRunning && (!release || site.YBJK.COMIN == kOn);
    const bool toTljk = tljkRunning && release && site.TLJK.COMIN == kOn;
    // Both folders are checked before either file is written, so a missing folder never leaves a
    // request in the other folder alone.
    if (toYbjk)
        requireFolder(site.YBJK, "YBJK");
    if (toTljk)
        requireFolder(site.TLJK, "TLJK");
    if (toYbjk)
        writeRequestFile(site.YBJK.DIR, requestBytes);
    if (toTljk)
        writeRequestFile(site.TLJK.DIR, requestBytes);

    if (!toYbjk && !toTljk) {
        // No interface program to ask: the port is taken to be free and no number is read.
        site.ICK.COMIN = QStringLiteral("0");
        firstNumber.clear();
        return true;
    }

    // The result is ignored; each reply parser finds out whether an answer came by trying to load
    // it.
    WaitForInsuranceAnswers(station, toYbjk, toTljk);

    if (release)
        return releaseReply(station);
    if (request == QLatin1String("1"))
        return cpuCardReply(station, firstNumber);
    if (request == QLatin1String("2"))
        return insuranceCardReply(station, firstNumber);
    // Only request "3" reaches this point, since every other text was rejected at the start.
    return registrationCardReply(station, firstNumber, secondNumber);
}
