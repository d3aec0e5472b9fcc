/*
 * Checks the LIS.INI values that are pasted into statement text: day counts of at most five
 * digits, and a comma list of item ids of at most eighteen digits each, with blanks and tabs
 * around each value dropped. checked() throws StationError naming the first bad key and value, so
 * any LookupSettings it returns holds only trimmed, normalised text.
 */
#include "kiosk/lookup_settings.h"

#include "core/station.h"
#include "core/station_error.h"
#include "platform/text_utils.h"

#include <QStringList>

namespace {

bool isDigitsOfLength(const QString& text, int maxLength) {
    return text.size() <= maxLength && IsDigits(text);
}

// Blanks and tabs only: other control characters make the value invalid.
QString trimBlanks(const QString& text) {
    int begin = 0;
    int end = int(text.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    // The second loop stops at begin, so an all-blank value becomes an empty string.
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString normalisedItemList(const QString& text) {
    QStringList items;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString item = trimBlanks(part);
        // One bad item rejects the whole list by returning an empty string. For example, "12, 34"
        // becomes "12,34", while "12,a" becomes empty.
        if (!isDigitsOfLength(item, 18))
            return QString();
        items.append(item);
    }
    return items.join(QLatin1Char(','));
}

QString checkedDays(const QString& key, const QString& value) {
    if (!IsDayCount(value))
        throw StationError(
            QStringLiteral("LIS.INI [ZZQD] %1=%2 不是天数(应为整数),请检查设置!").arg(key, value));
    // The value is validated in trimmed form and returned trimmed, so " 30 " becomes "30".
    return trimBlanks(value);
}

} // namespace

bool IsDayCount(const QString& text) {
    return isDigitsOfLength(trimBlanks(text), 5);
}

bool IsItemIdList(const QString& text) {
    return !normalisedItemList(text).isEmpty();
}

LookupSettings LookupSettings::checked(const KioskSettings& kiosk) {
    LookupSettings s;
    s.reportDays = checkedDays(QStringLiteral("BGQJTYX"), kiosk.BGQJTYX);
    s.collectionDays = checkedDays(QStringLiteral("JYXMCJYXTS"), kiosk.JYXMCJYXTS);
    s.excludedItems = normalisedItemList(kiosk.BTSWCXMZLXM);
    // An empty list here means normalisedItemList rejected an item.
    if (s.excludedItems.isEmpty())
        throw StationError(
            QStringLiteral("LIS.INI [ZZQD] BTSWCXMZLXM=%1 不是以逗号分隔的项目编号,请检查设置!")
                .arg(kiosk.BTSWCXMZLXM));
    return s;
}

QString LookupSettings::checkedReportDays(const KioskSettings& kiosk) {
    return checkedDays(QStringLiteral("BGQJTYX"), kiosk.BGQJTYX);
}
