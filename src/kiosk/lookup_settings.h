#pragma once

#include <QString>

struct KioskSettings;

// The LIS.INI values the kiosk's statements carry as text rather than as bound values: the day
// counts of the report, pending and collection windows and the list of excluded item ids. They
// are the site's own settings, but they still reach the database only once they are known to be
// plain whole numbers and a comma list of whole numbers.
struct LookupSettings {
    QString reportDays;     // BGQJTYX
    QString collectionDays; // JYXMCJYXTS
    QString excludedItems;  // BTSWCXMZLXM

    // The checked values. Raises StationError naming the key and its value when one is not of
    // its form, so that nothing of it reaches a statement.
    static LookupSettings checked(const KioskSettings& kiosk);
    // BGQJTYX alone, checked the same way, for a window whose statements use no other.
    static QString checkedReportDays(const KioskSettings& kiosk);
};

// A day count: one to five digits, blanks around them allowed (they are dropped).
bool IsDayCount(const QString& text);
// An item list: whole numbers of one to eighteen digits separated by commas, blanks around each
// allowed (they are dropped).
bool IsItemIdList(const QString& text);
