/*
 * Reads the two settings files into the station's kiosk and site settings, converting numeric
 * entries with ReadWholeNumber, which takes decimal or hexadecimal text. ReadKioskSettings reads
 * LIS.INI [ZZQD]; ReadSiteSettings reads Login.INI and, when [OTHER] CSBB is "Y" and csbb.ini is
 * not yet in the current folder, writes that disclaimer file. Missing keys take fixed defaults,
 * mostly those of the settings structs.
 */
#include "core/settings_readers.h"

#include "core/ini_file.h"
#include "core/station.h"
#include "core/station_error.h"
#include "platform/gbk.h"
#include "platform/text_utils.h"

#include <QFile>
#include <QSaveFile>

int ReadWholeNumber(const QString& text, int defaultValue) {
    // Leading spaces are passed over, as the framework's number conversion does; trailing
    // ones make the text no number.
    QString digits = text;
    while (digits.startsWith(QLatin1Char(' ')))
        digits.remove(0, 1);
    bool negative = false;
    // The sign comes before any hex prefix: "-$10" gives -16, while "$-10" fails the digit check
    // below.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    // Text that is only a sign or a prefix, such as "+" or "0x", is no number.
    if (digits.isEmpty())
        return defaultValue;
    // Every character is checked first, since toLongLong itself would accept trailing blanks or a
    // second sign such as "--5".
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return defaultValue;
    }
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    // More than 64 bits fails here, for example twenty nines.
    if (!ok)
        return defaultValue;
    const qlonglong value = negative ? -magnitude : magnitude;
    // Unsigned hex of up to eight digits wraps into 32 bits: "$80000000" gives INT_MIN; negative
    // hex must still fit a signed int.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(magnitude)); // "$FFFFFFFF" is -1
    // Decimal "2147483648" is out of range and gives the default.
    if (value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

void ReadKioskSettings(Station& station) {
    const IniFile ini = IniFile::load(station.programFile(QStringLiteral("LIS.INI")));
    const QString section = QStringLiteral("ZZQD");
    KioskSettings& k = station.kiosk;
    const KioskSettings defaults;
    auto read = [&](const char* key, const QString& def) {
        return ini.value(section, QLatin1String(key), def);
    };
    k.SFRGQD = read("SFRGQD", defaults.SFRGQD);
    k.SFYTMQD = read("SFYTMQD", defaults.SFYTMQD);
    k.RGQDDL = read("RGQDDL", defaults.RGQDDL);
    // MRDYZT is read with an empty default text, so a missing or malformed value falls to the
    // struct's 0.
    k.MRDYZT = ReadWholeNumber(read("MRDYZT", QString()), defaults.MRDYZT);
    k.RGQDYCGB = read("RGQDYCGB", defaults.RGQDYCGB);
    k.BLXXSJ = read("BLXXSJ", defaults.BLXXSJ);
    k.SFZDDK = read("SFZDDK", defaults.SFZDDK);
    k.BGQJTYX = read("BGQJTYX", defaults.BGQJTYX);
    k.JYXMCJYXTS = read("JYXMCJYXTS", defaults.JYXMCJYXTS);
    k.SFDYTHD = read("SFDYTHD", defaults.SFDYTHD);
    k.JYJK = read("JYJK", defaults.JYJK);
    k.SFQYNJP = read("SFQYNJP", defaults.SFQYNJP);
    k.ZZQDSFNPFS = read("ZZQDSFNPFS", defaults.ZZQDSFNPFS);
    k.BTSWCXMZLXM = read("BTSWCXMZLXM", defaults.BTSWCXMZLXM);
    k.KXBXSCW = read("KXBXSCW", defaults.KXBXSCW);
    if (!IsDigits(k.BLXXSJ))
        k.BLXXSJ = defaults.BLXXSJ;
    // Seconds a box waits at a kiosk before it closes itself; nothing sensible below 1 s.
    const QString boxSeconds = read("CWKXSSJ", QString());
    // Text that IsDigits rejects reads as 0, and 0 itself also falls back below, so "0" gives the
    // default of 30 seconds.
    k.CWKXSSJ = IsDigits(boxSeconds) ? ReadWholeNumber(boxSeconds, 0) : 0;
    if (k.CWKXSSJ < 1)
        k.CWKXSSJ = defaults.CWKXSSJ;
}

namespace {

void writeTestInstallationDisclaimer(Station& station) {
    const QString path = station.currentFile(QStringLiteral("csbb.ini"));
    const QString text = QStringLiteral("测试版本，不可给用户正式使用！\r\n"
                                        "否则，由此产生的一切后果由使用方自行承担，"
                                        "软件供应商不承担任何责任。\r\n");
    // QSaveFile writes to a temporary file and replaces csbb.ini only on commit, so a failed write
    // leaves no partial file behind.
    QSaveFile file(path);
    const QByteArray bytes = ToGbk(text);
    // A short write also counts as failure; the text goes out in GBK, the encoding the settings
    // files are read in.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StationError(QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()));
}

} // namespace

void ReadSiteSettings(Station& station) {
    const IniFile ini = IniFile::load(station.programFile(QStringLiteral("Login.INI")));
    SiteSettings& s = station.site;
    const QString ick = QStringLiteral("ICK");
    // The appended ";" ends the last entry, so the ";"-ended parsers of the reader configuration
    // see it too: "1;2" becomes "1;2;".
    s.ICK.COM = ini.value(ick, QStringLiteral("COM"), QStringLiteral("1")) + QLatin1Char(';');
    s.ICK.ICKJ =
        ini.value(ick, QStringLiteral("ICKJ"), QStringLiteral("MW-RD-SD")) + QLatin1Char(';');
    s.ICK.BRKL =
        ini.value(ick, QStringLiteral("BRKL"), QStringLiteral("SLE4442")) + QLatin1Char(';');
    s.ICK.YGKL = ini.value(ick, QStringLiteral("YGKL"), QStringLiteral("SLE4442"));
    s.ICK.YGKL2 = ini.value(ick, QStringLiteral("YGKL2"));
    s.ICK.COMIN = ini.value(ick, QStringLiteral("COMIN"), QStringLiteral("0"));
    s.ICK.AUTOC = ini.value(ick, QStringLiteral("AUTOC"), QStringLiteral("0"));
    s.ICK.AUTOO = ini.value(ick, QStringLiteral("AUTOO"), QStringLiteral("0"));
    s.ICK.CWXSFS = ini.value(ick, QStringLiteral("CWXSFS"), QStringLiteral("0"));

    // An interface section without its own COMIN inherits [ICK] COMIN, which is why [ICK] is read
    // first.
    auto readInterface = [&](const QString& section, const QString& defaultExe) {
        SiteSettings::InsuranceInterface result;
        result.DIR = ini.value(section, QStringLiteral("DIR"));
        result.EXE = ini.value(section, QStringLiteral("EXE"), defaultExe);
        result.COMIN = ini.value(section, QStringLiteral("COMIN"), s.ICK.COMIN);
        return result;
    };
    s.YBJK = readInterface(QStringLiteral("YBJK"), QStringLiteral("YYSFJK.EXE"));
    s.TLJK = readInterface(QStringLiteral("TLJK"), QStringLiteral("MTYYJK.EXE"));

    s.PRINT.PDFDIR = ini.value(QStringLiteral("PRINT"), QStringLiteral("PDFDIR"));
    s.PRINT.PRINTER = ini.value(QStringLiteral("PRINT"), QStringLiteral("PRINTER"));
    // A job wait is a whole number of milliseconds up to ten minutes; anything else is unset.
    bool waitOk = false;
    // toInt accepts the value only as decimal: "5000" gives 5000, while "700000", "-1" or "0x10"
    // give 0.
    const int jobWait =
        ini.value(QStringLiteral("PRINT"), QStringLiteral("JOBWAITMS")).trimmed().toInt(&waitOk);
    s.PRINT.JOBWAITMS = waitOk && jobWait > 0 && jobWait <= 600000 ? jobWait : 0;
    // An empty FILE entry is put back to the default file name rather than leaving the path blank.
    s.HEALTH.FILE = ini.value(QStringLiteral("HEALTH"), QStringLiteral("FILE"), s.HEALTH.FILE);
    if (s.HEALTH.FILE.isEmpty())
        s.HEALTH.FILE = SiteSettings::Health().FILE;

    // Only a whole number from 0 to 100 scales the pauses; anything else leaves them whole.
    const QString pausePercent = ini.value(QStringLiteral("TEST"), QStringLiteral("PAUSEPERCENT"));
    // -1 marks rejected text, so a value such as "150" or "abc" leaves the pauses at 100 percent.
    const int percent = IsDigits(pausePercent) ? ReadWholeNumber(pausePercent, -1) : -1;
    s.TEST.PAUSEPERCENT =
        percent >= 0 && percent <= 100 ? percent : SiteSettings::Test().PAUSEPERCENT;

    s.OTHER.CSBB = ini.value(QStringLiteral("OTHER"), QStringLiteral("CSBB"), QStringLiteral("N"));
    // The disclaimer is written once: its presence in the current folder stops a second write.
    if (QFile::exists(station.currentFile(QStringLiteral("csbb.ini"))))
        s.OTHER.CSBB = QStringLiteral("N");
    // Only an exact "Y" writes; a write failure leaves this function as StationError.
    if (s.OTHER.CSBB == QLatin1String("Y"))
        writeTestInstallationDisclaimer(station);
}
