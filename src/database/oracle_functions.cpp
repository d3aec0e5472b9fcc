/*
 * Gives the embedded SQLite engine the Oracle behaviour the station's SQL depends on: date texts,
 * Oracle date and number format masks, and SQL functions such as NVL, DECODE, TO_CHAR, TO_DATE,
 * SUBSTR, INSTR, sequences and sysdate. Dates are kept as text in the form YYYY-MM-DD HH24:MI:SS;
 * FormatEmbeddedDate writes that form, and ParseEmbeddedDate and dateOf read it back, so every
 * date function round-trips through it. Each SQL function is registered with an EmbeddedSession
 * holding per-connection state (user, session numbers, clock, statement time, sequence current
 * values). Except NVL2, each runs inside guarded, which turns any exception into the statement's
 * error.
 */
#include "database/oracle_functions.h"

#include "core/error_text.h"
#include "core/station_error.h"

#include <QHostInfo>
#include <QLocale>
#include <QVector>
#include <QtNumeric>
#include <cmath>
#include <sqlite3.h>

// NAME compares without case; fnNextval advances NEXT_VALUE by INCREMENT_BY and returns the value
// from before the step.
const char* const kSequenceTableDdl =
    "CREATE TABLE IF NOT EXISTS ORA_SEQUENCES(NAME TEXT PRIMARY KEY COLLATE NOCASE, "
    "NEXT_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)";

// ---- date texts ----------------------------------------------------------------------------

QByteArray FormatEmbeddedDate(const QDateTime& time) {
    // Whole seconds only, since milliseconds are dropped; the zero-padded fields make the texts
    // sort in time order, and 9:07:02 is written 09:07:02.
    const QDate d = time.date();
    const QTime t = time.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return QByteArray(buf);
}

namespace {

// Reads count decimal digits from position from; a position past the end or a non-digit sets *ok
// to false and returns 0. *ok is never set back to true, so several calls can share one flag.
int digits(QStringView s, int from, int count, bool* ok) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= s.size() || !s[i].isDigit()) {
            *ok = false;
            return 0;
        }
        v = v * 10 + s[i].digitValue();
    }
    return v;
}

} // namespace

// Accepts a 10-character date, read as midnight, or a 19-character date and time with ' ' or 'T'
// before the time; any other length or layout, or an impossible field such as month 13 or hour 24,
// gives an invalid QDateTime.
QDateTime ParseEmbeddedDate(QStringView text) {
    text = text.trimmed();
    if (text.size() != 10 && text.size() != 19)
        return {};
    bool ok = true;
    const int y = digits(text, 0, 4, &ok);
    const int mo = digits(text, 5, 2, &ok);
    const int d = digits(text, 8, 2, &ok);
    // The three reads share ok, so one check covers them; the '-' separators are checked only once
    // the digits have read.
    if (!ok || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    int h = 0, mi = 0, s = 0;
    if (text.size() == 19) {
        if ((text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
            text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
            return {};
        h = digits(text, 11, 2, &ok);
        mi = digits(text, 14, 2, &ok);
        s = digits(text, 17, 2, &ok);
        if (!ok)
            return {};
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// ---- format masks --------------------------------------------------------------------------

namespace {

// Indexed by month - 1; MON uses the first three letters.
const char* const kMonthNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Index 0 is Sunday; callers turn Qt's dayOfWeek (Monday 1 to Sunday 7) into an index with % 7.
const char* const kDayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                 "THURSDAY", "FRIDAY", "SATURDAY"};

// Elements of a date mask, longest first.
const char* const kDateElements[] = {"SSSSS", "MONTH", "RRRR", "YYYY", "HH24", "HH12", "A.M.",
                                     "P.M.",  "YYY",   "MON",  "DDD",  "DAY",  "YY",   "RR",
                                     "MM",    "DD",    "DY",   "HH",   "MI",   "SS",   "AM",
                                     "PM",    "FM",    "Y",    "D",    "Q",    "J"};

// Letter case of a name by the mask's spelling: "MON" -> JAN, "Mon" -> Jan, "mon" -> jan.
QString caseLike(const QString& name, QStringView mask) {
    // Only the first two letters decide: "Month" gives "January", and "MOnth" gives "JANUARY".
    if (mask.size() >= 2 && mask[0].isUpper() && mask[1].isUpper())
        return name.toUpper();
    if (mask.size() >= 1 && mask[0].isUpper())
        return name.left(1).toUpper() + name.mid(1).toLower();
    return name.toLower();
}

// With fill, zero-pads to width, so 7 at width 2 gives "07"; a value wider than width is not cut.
QString pad(int value, int width, bool fill) {
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'))
                : QString::number(value);
}

// Returns the first table entry matching at i without regard to case, so the longer entries listed
// earlier win: "YYYY" before "YY", "HH24" before "HH". Returns -1 when none matches.
int matchElement(QStringView mask, int i) {
    for (int e = 0; e < int(sizeof kDateElements / sizeof *kDateElements); ++e) {
        const QLatin1String el(kDateElements[e]);
        if (mask.mid(i, el.size()).compare(el, Qt::CaseInsensitive) == 0)
            return e;
    }
    return -1;
}

// These are copied through as they are by OracleDateToChar and matched loosely by OracleToDate.
bool isMaskPunctuation(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(',') ||
           c == QLatin1Char('.') || c == QLatin1Char(';') || c == QLatin1Char(':') ||
           c == QLatin1Char(' ');
}

} // namespace

// Walks the mask from left to right: double-quoted text is copied without its quotes, with an
// unclosed quote running to the end; punctuation is copied; each element becomes its part of the
// time, and any other character raises ORA-01821. FM toggles padding each time it appears, so
// "FMDD" prints day 3 as "3" and "FMDD FMDD" prints "3 03".
QString OracleDateToChar(const QDateTime& time, const QString& mask) {
    QString out;
    const QDate d = time.date();
    const QTime t = time.time();
    bool fill = true;
    const QStringView m(mask);
    for (int i = 0; i < m.size();) {
        const QChar c = m[i];
        if (c == QLatin1Char('"')) {
            const int end = mask.indexOf(QLatin1Char('"'), i + 1);
            const int stop = end < 0 ? int(m.size()) : end;
            out += m.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (isMaskPunctuation(c)) {
            out += c;
            ++i;
            continue;
        }
        const int e = matchElement(m, i);
        if (e < 0)
            throw StationError(QStringLiteral("ORA-01821: date format not recognized"));
        const QString el = QString::fromLatin1(kDateElements[e]);
        const QStringView spelled = m.mid(i, el.size());
        // The element's spelling in the mask is kept for caseLike before i moves past it.
        i += int(el.size());
        // Midnight and noon both read as 12 in the 12-hour elements: hour 0 gives 12, hour 13
        // gives 1.
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        // YYYY and RRRR both print the four-digit year, YY and RR its last two digits, and Y only
        // the last digit, unpadded. AM and PM (and A.M., P.M.) print the actual half of the day
        // whichever spelling the mask uses. D numbers Sunday 1 to Saturday 7, Q gives the quarter
        // (month 4 gives 2), J the Julian day number, and SSSSS the seconds since midnight.
        if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR"))
            out += pad(d.year(), 4, fill);
        else if (el == QLatin1String("YYY"))
            out += pad(d.year() % 1000, 3, fill);
        else if (el == QLatin1String("YY") || el == QLatin1String("RR"))
            out += pad(d.year() % 100, 2, fill);
        else if (el == QLatin1String("Y"))
            out += QString::number(d.year() % 10);
        else if (el == QLatin1String("MM"))
            out += pad(d.month(), 2, fill);
        else if (el == QLatin1String("MON"))
            out += caseLike(QString::fromLatin1(kMonthNames[d.month() - 1]).left(3), spelled);
        else if (el == QLatin1String("MONTH")) {
            // With fill, month and day names are padded with blanks to 9 characters, the length of
            // SEPTEMBER and WEDNESDAY, so the columns line up; FM turns that off.
            QString name = caseLike(QString::fromLatin1(kMonthNames[d.month() - 1]), spelled);
            out += fill ? name.leftJustified(9) : name;
        } else if (el == QLatin1String("DD"))
            out += pad(d.day(), 2, fill);
        else if (el == QLatin1String("DDD"))
            out += pad(d.dayOfYear(), 3, fill);
        else if (el == QLatin1String("D"))
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (el == QLatin1String("DY"))
            out += caseLike(QString::fromLatin1(kDayNames[d.dayOfWeek() % 7]).left(3), spelled);
        else if (el == QLatin1String("DAY")) {
            QString name = caseLike(QString::fromLatin1(kDayNames[d.dayOfWeek() % 7]), spelled);
            out += fill ? name.leftJustified(9) : name;
        } else if (el == QLatin1String("HH24"))
            out += pad(t.hour(), 2, fill);
        else if (el == QLatin1String("HH") || el == QLatin1String("HH12"))
            out += pad(hour12, 2, fill);
        else if (el == QLatin1String("MI"))
            out += pad(t.minute(), 2, fill);
        else if (el == QLatin1String("SS"))
            out += pad(t.second(), 2, fill);
        else if (el == QLatin1String("SSSSS"))
            out += pad(t.msecsSinceStartOfDay() / 1000, 5, fill);
        else if (el == QLatin1String("AM") || el == QLatin1String("PM"))
            out += caseLike(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), spelled);
        else if (el == QLatin1String("A.M.") || el == QLatin1String("P.M."))
            out +=
                caseLike(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), spelled);
        else if (el == QLatin1String("Q"))
            out += QString::number((d.month() - 1) / 3 + 1);
        else if (el == QLatin1String("J"))
            out += QString::number(d.toJulianDay());
        else if (el == QLatin1String("FM"))
            fill = !fill;
    }
    return out;
}

// Parses text by the same mask elements, starting from the first day of the current month at
// midnight, so parts the mask leaves out take those values: mask "HH24:MI" alone gives the current
// year and month, day 1. Any mismatch, leftover text, or element that names no single part here
// (DDD, DAY, DY, D, Q, J, YYY, Y, SSSSS, A.M.) gives an invalid QDateTime instead of an error;
// fnToDate turns that into ORA-01861.
QDateTime OracleToDate(const QString& text, const QString& mask) {
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1;
    int hour = 0, minute = 0, second = 0;
    bool pm = false, twelve = false;
    const QStringView m(mask);
    const QStringView s(text);
    int p = 0; // position in the text
    // Skips leading blanks, then reads up to maxDigits digits, and is false when no digit follows.
    // The limit lets masks without separators work: "0930" against "HH24MI" gives hour 9 and
    // minute 30.
    auto readNumber = [&](int maxDigits, int* value) {
        while (p < s.size() && s[p] == QLatin1Char(' '))
            ++p;
        int n = 0, count = 0;
        while (p < s.size() && count < maxDigits && s[p].isDigit()) {
            n = n * 10 + s[p].digitValue();
            ++p;
            ++count;
        }
        *value = n;
        return count > 0;
    };
    for (int i = 0; i < m.size();) {
        const QChar c = m[i];
        if (c == QLatin1Char('"')) {
            const int end = mask.indexOf(QLatin1Char('"'), i + 1);
            const int stop = end < 0 ? int(m.size()) : end;
            const QStringView literal = m.mid(i + 1, stop - i - 1);
            // A quoted literal must appear in the text exactly, letter case included.
            if (!s.mid(p).startsWith(literal))
                return {};
            p += int(literal.size());
            i = stop + 1;
            continue;
        }
        if (isMaskPunctuation(c)) {
            // Any punctuation (or none) in the text matches punctuation in the mask.
            if (p < s.size() && !s[p].isLetterOrNumber())
                ++p;
            ++i;
            continue;
        }
        const int e = matchElement(m, i);
        if (e < 0)
            return {};
        const QString el = QString::fromLatin1(kDateElements[e]);
        i += int(el.size());
        bool ok = true;
        // Each field keeps the last value read, so an element given twice overwrites the first.
        if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR")) {
            ok = readNumber(4, &year);
        } else if (el == QLatin1String("YY") || el == QLatin1String("RR")) {
            int y = 0;
            ok = readNumber(2, &y);
            // RR puts y below 50 at 2000 + y and 50 or more at 1900 + y; YY joins y to the current
            // century, current year / 100 * 100 + y.
            year = el == QLatin1String("RR") ? (y < 50 ? 2000 + y : 1900 + y)
                                             : today.year() / 100 * 100 + y;
        } else if (el == QLatin1String("MM")) {
            ok = readNumber(2, &month);
        } else if (el == QLatin1String("MON") || el == QLatin1String("MONTH")) {
            ok = false;
            // Each month's full name is tried before its three-letter form, case ignored, so both
            // MON and MONTH accept "march" or "MAR"; the first month that matches wins.
            for (int k = 0; k < 12 && !ok; ++k) {
                const QString full = QString::fromLatin1(kMonthNames[k]);
                for (const QString& name : {full, full.left(3)}) {
                    if (s.mid(p, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                        month = k + 1;
                        p += int(name.size());
                        ok = true;
                        break;
                    }
                }
            }
        } else if (el == QLatin1String("DD")) {
            ok = readNumber(2, &day);
        } else if (el == QLatin1String("HH24")) {
            ok = readNumber(2, &hour);
        } else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) {
            ok = readNumber(2, &hour);
            twelve = true;
        } else if (el == QLatin1String("MI")) {
            ok = readNumber(2, &minute);
        } else if (el == QLatin1String("SS")) {
            ok = readNumber(2, &second);
        } else if (el == QLatin1String("AM") || el == QLatin1String("PM")) {
            // AM and PM both accept either half of the day in the text; two characters are
            // consumed either way, and anything else fails the parse.
            if (s.mid(p, 2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
                pm = true;
            else if (s.mid(p, 2).compare(QLatin1String("AM"), Qt::CaseInsensitive) != 0)
                ok = false;
            p += 2;
        } else if (el == QLatin1String("FM")) {
        } else {
            return {}; // elements that name no single date part
        }
        if (!ok)
            return {};
    }
    // Trailing blanks are allowed, but any other leftover text fails the parse.
    while (p < s.size() && s[p] == QLatin1Char(' '))
        ++p;
    if (p != s.size())
        return {};
    // A 12-hour hour must be 1 to 12; 12 AM becomes 0, 12 PM stays 12 (12 % 12 + 12), 3 PM becomes
    // 15. Without HH or HH12 a PM marker changes nothing.
    if (twelve) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // An impossible day, such as 31 in a 30-day month, fails here instead of rolling over.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Without a mask, whole numbers below 1e15 print as integers and others with up to 15 significant
// digits in plain notation; NaN and infinity give "~". With a mask, formats by 9, 0, '.' or D, and
// ',' or G, with an optional leading FM.
QString OracleNumberToChar(double value, const QString& mask) {
    if (mask.isEmpty()) {
        if (std::isnan(value) || std::isinf(value))
            return QStringLiteral("~");
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            return QString::number(qlonglong(value));
        // 'g' switches to exponent form for very small or large values; then 'f' with 15 decimals
        // is used and its trailing zeros and point trimmed, so 1e-7 gives ".0000001" and 1e20
        // gives "100000000000000000000".
        QString text = QString::number(value, 'g', 15);
        if (text.contains(QLatin1Char('e'))) {
            text = QString::number(value, 'f', 15);
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // The zero before the point is dropped: "0.25" becomes ".25", "-0.25" becomes "-.25".
        if (text.startsWith(QLatin1String("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0.")))
            text.remove(1, 1);
        return text;
    }
    QString m = mask;
    bool fm = false;
    // A leading FM, in any case, turns off the blank padding and lets trailing decimal zeros go;
    // FM anywhere else in the mask is refused.
    if (m.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fm = true;
        m = m.mid(2);
    }
    int intDigits = 0, decimals = 0, firstZero = -1;
    bool point = false;
    QString intMask;
    // Counts integer and decimal places; firstZero is the integer place of the first 0, and
    // intMask keeps the integer pattern with separators as ','. A second point, a separator after
    // the point or any other character raises ORA-01481. For "9,990.00": intDigits 4, firstZero 3,
    // intMask "9,990", decimals 2.
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i].toUpper();
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (point) {
                ++decimals;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = intDigits;
                ++intDigits;
                intMask += c;
            }
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (point)
                throw StationError(QStringLiteral("ORA-01481: invalid number format model"));
            point = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (point)
                throw StationError(QStringLiteral("ORA-01481: invalid number format model"));
            intMask += QLatin1Char(',');
        } else {
            throw StationError(QStringLiteral("ORA-01481: invalid number format model"));
        }
    }
    const bool negative = value < 0;
    // QString::number rounds to the mask's decimals; a whole part of 0 is dropped, so 0.5 with
    // "99.99" gives "  .50".
    const QString fixed = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = fixed.section(QLatin1Char('.'), 0, 0);
    QString fracPart = decimals > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
    if (intPart == QLatin1String("0"))
        intPart.clear();
    // An integer part too long for the mask gives a row of '#' two longer than the mask, so 1234
    // with "99" gives "####".
    if (intPart.size() > intDigits)
        return QString(int(m.size()) + 2, QLatin1Char('#'));
    // Digits of the integer part, right-aligned in the mask; zeros from the first 0 on.
    const int minDigits = firstZero >= 0 ? intDigits - firstZero : 0;
    // With "099", firstZero 0 gives minDigits 3 and 5 prints as "005"; with "990", minDigits is 1
    // and 0 prints as "0" rather than nothing.
    while (intPart.size() < minDigits)
        intPart.prepend(QLatin1Char('0'));
    // With no digit places filled and no decimals, 0 still prints as "0".
    if (intPart.isEmpty() && decimals == 0)
        intPart = QStringLiteral("0");
    QString grouped;
    int digit = int(intPart.size()) - 1;
    // Walks the integer pattern from the right, placing a digit at each digit place and keeping
    // each ',' met while digits remain, so 1234567 with "9,999,999" gives "1,234,567" and 34567
    // gives "34,567".
    for (int i = int(intMask.size()) - 1; i >= 0 && digit >= 0; --i) {
        if (intMask[i] == QLatin1Char(',')) {
            grouped.prepend(QLatin1Char(','));
        } else {
            grouped.prepend(intPart[digit]);
            --digit;
        }
    }
    if (grouped.startsWith(QLatin1Char(',')))
        grouped.remove(0, 1);
    // FM drops trailing decimal zeros only when the mask ends in 9: 2.5 with "FM99.99" gives
    // "2.5", 2 gives "2" without a point, and "FM99.90" keeps "2.50".
    if (fm) {
        while (fracPart.endsWith(QLatin1Char('0')) && m.endsWith(QLatin1Char('9')))
            fracPart.chop(1);
    }
    // The minus sign goes directly before the first digit, inside any padding.
    QString out = (negative ? QStringLiteral("-") : QString()) + grouped;
    if (point && (!fracPart.isEmpty() || !fm))
        out += QLatin1Char('.') + fracPart;
    // Without FM, pads on the left to one more than the mask's length, the extra place being the
    // sign's, so 12 with "999" gives "  12".
    if (!fm)
        out = out.rightJustified(int(m.size()) + 1);
    return out;
}

// ---- SQL functions -------------------------------------------------------------------------

namespace {

// An empty text counts as null, as it does on Oracle; a zero-length blob does not.
bool nullish(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool numeric(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Reals are written by OracleNumberToChar, so 0.5 reads as ".5" and 3.0 as "3"; other values use
// SQLite's own text, and a null gives an empty array.
QByteArray textOf(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_FLOAT)
        return OracleNumberToChar(sqlite3_value_double(v)).toUtf8();
    const unsigned char* p = sqlite3_value_text(v);
    return QByteArray(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v));
}

QString qtext(sqlite3_value* v) {
    return QString::fromUtf8(textOf(v));
}

// An empty result becomes null, in keeping with nullish; SQLITE_TRANSIENT makes SQLite copy the
// bytes before the array goes.
void resultText(sqlite3_context* ctx, const QByteArray& bytes) {
    if (bytes.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const QString& text) {
    resultText(ctx, text.toUtf8());
}

void resultError(sqlite3_context* ctx, const QString& message) {
    const QByteArray bytes = message.toUtf8();
    sqlite3_result_error(ctx, bytes.constData(), int(bytes.size()));
}

using SqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// A function as SQLite calls it: nothing may leave through SQLite's C frames, so whatever the
// function raises (a StationError for a value it refuses, anything else) becomes the
// statement's error with its text.
template <SqlFunction function>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept {
    // ErrorText turns whatever was caught into the message; with noexcept, anything that still
    // escaped would terminate instead of unwinding through SQLite.
    try {
        function(ctx, argc, argv);
    } catch (...) {
        resultError(ctx, ErrorText(std::current_exception()));
    }
}

// A number read from a value (numbers, or texts that hold a number).
bool numberOf(sqlite3_value* v, double* out) {
    // Other values go through their trimmed text, so " 12 " reads as 12 while "12a" and a null
    // fail.
    if (numeric(v)) {
        *out = sqlite3_value_double(v);
        return true;
    }
    bool ok = false;
    *out = textOf(v).trimmed().toDouble(&ok);
    return ok;
}

// A date read from a value: the embedded engine's date texts.
QDateTime dateOf(sqlite3_value* v) {
    // Only texts of exactly 10 or 19 bytes are tried, so numbers and other texts are never dates.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return {};
    const int n = sqlite3_value_bytes(v);
    if (n != 10 && n != 19)
        return {};
    return ParseEmbeddedDate(
        QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_value_text(v)), n));
}

// Oracle's equality of DECODE: null matches null, numbers compare as numbers.
bool oracleEquals(sqlite3_value* a, sqlite3_value* b) {
    // Two nulls or empty texts are equal, unlike SQL's =. When either side is a number and both
    // read as numbers, 1 equals 1.0 and the text " 1" equals 1; two integers compare as 64-bit
    // values so large ones keep their precision. Otherwise the texts compare byte for byte, so the
    // texts "1.0" and "1" differ.
    const bool na = nullish(a), nb = nullish(b);
    if (na || nb)
        return na && nb;
    if (numeric(a) || numeric(b)) {
        double x = 0, y = 0;
        if (numberOf(a, &x) && numberOf(b, &y)) {
            if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER)
                return sqlite3_value_int64(a) == sqlite3_value_int64(b);
            return x == y;
        }
    }
    return textOf(a) == textOf(b);
}

EmbeddedSession* sessionOf(sqlite3_context* ctx) {
    // The user data is the session given to RegisterOracleFunctions.
    return static_cast<EmbeddedSession*>(sqlite3_user_data(ctx));
}

// A text that is a whole number written the plain way ("12", "-3"; not "007" or " 1"), as
// its value.
bool plainInteger(sqlite3_value* v, qlonglong* integer) {
    // The text is parsed and written back; it is plain only when the two agree, so "12" passes
    // while "+12", "007" and " 1" do not.
    const QByteArray text = textOf(v);
    bool ok = false;
    *integer = text.toLongLong(&ok);
    return ok && QByteArray::number(*integer) == text;
}

// NVL(value, default). With a numeric default the call stands where a number is meant
// (NVL(DYCS00, 0) < NVL(VALUE0, 0)): a text value that is a plainly written whole number is
// given as that number, so that it compares as a number as it does on the server, where a
// text compared with a number is converted; SQLite would order any number before any text.
// Other texts ("007", "1.50") stay as they are, so that what is shown does not change.
void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A null or empty first value gives the default as it is, type included.
    if (nullish(argv[0])) {
        sqlite3_result_value(ctx, argv[1]);
        return;
    }
    // NVL('12', 0) gives the integer 12, while NVL('1.50', 0) stays the text '1.50'.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && numeric(argv[1])) {
        qlonglong integer = 0;
        if (plainInteger(argv[0], &integer)) {
            sqlite3_result_int64(ctx, integer);
            return;
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // An empty first value counts as null and picks the third argument.
    sqlite3_result_value(ctx, nullish(argv[0]) ? argv[2] : argv[1]);
}

// After the first argument come search/result pairs, and an even argument count leaves a last
// default. DECODE(x, 1, 'a', 2, 'b', 'z') has 6 arguments: pairs at 1-2 and 3-4, default at 5.
// With 5 arguments and no match the result is null.
void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (oracleEquals(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]); // the default
    else
        sqlite3_result_null(ctx);
}

// A whole number without a mask prints with all its digits, any other number goes through
// OracleNumberToChar, and a date text goes through OracleDateToChar or is returned as it is
// without a mask. Any other value passes through without a mask, and with one must read as a
// number or raise ORA-01722.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A null or empty mask counts as no mask.
    const QString mask = argc > 1 && !nullish(argv[1]) ? qtext(argv[1]) : QString();
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && mask.isEmpty()) {
        resultText(ctx, QByteArray::number(sqlite3_value_int64(argv[0])));
        return;
    }
    if (numeric(argv[0])) {
        resultText(ctx, OracleNumberToChar(sqlite3_value_double(argv[0]), mask));
        return;
    }
    const QDateTime date = dateOf(argv[0]);
    if (date.isValid()) {
        resultText(ctx,
                   mask.isEmpty() ? textOf(argv[0]) : OracleDateToChar(date, mask).toUtf8());
        return;
    }
    if (mask.isEmpty()) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double number = 0;
    if (!numberOf(argv[0], &number)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    resultText(ctx, OracleNumberToChar(number, mask));
}

// With a mask the text is parsed by OracleToDate; without one, or with a null mask, it must
// already be a date text. Any failure raises ORA-01861, and the result is always the 19-character
// form, so a date-only text gains 00:00:00.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QDateTime date;
    if (argc > 1 && !nullish(argv[1]))
        date = OracleToDate(qtext(argv[0]), qtext(argv[1]));
    else
        date = dateOf(argv[0]);
    if (!date.isValid()) {
        resultError(ctx, QStringLiteral("ORA-01861: literal does not match format string"));
        return;
    }
    resultText(ctx, FormatEmbeddedDate(date));
}

// Numbers pass through; a trimmed text is tried as a 64-bit integer first, so "42" becomes the
// integer 42 and "4.2" the real 4.2, and a text with neither form raises ORA-01722.
void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (nullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (numeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QByteArray text = textOf(argv[0]).trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        sqlite3_result_int64(ctx, whole);
        return;
    }
    const double number = text.toDouble(&ok);
    if (!ok) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    sqlite3_result_double(ctx, number);
}

// A date text is cut to the unit named by the second argument, DD when absent: month and year
// units reset the day and the time, HH and MI keep the hour or the minute, and DD, DDD and J keep
// the date at midnight; any other unit raises ORA-01898. Any other value is a number cut toward
// zero.
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime date = dateOf(argv[0]);
    if (date.isValid()) {
        const QString unit =
            argc > 1 && !nullish(argv[1]) ? qtext(argv[1]).toUpper() : QStringLiteral("DD");
        QDate d = date.date();
        QTime t(0, 0);
        if (unit == QLatin1String("MM") || unit == QLatin1String("MON") ||
            unit == QLatin1String("MONTH"))
            d = QDate(d.year(), d.month(), 1);
        else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") ||
                 unit == QLatin1String("YY") || unit == QLatin1String("Y"))
            d = QDate(d.year(), 1, 1);
        else if (unit == QLatin1String("HH") || unit == QLatin1String("HH24"))
            t = QTime(date.time().hour(), 0);
        else if (unit == QLatin1String("MI"))
            t = QTime(date.time().hour(), date.time().minute());
        else if (unit != QLatin1String("DD") && unit != QLatin1String("DDD") &&
                 unit != QLatin1String("J")) {
            resultError(ctx, QStringLiteral("ORA-01898: too many precision specifiers"));
            return;
        }
        resultText(ctx, FormatEmbeddedDate(QDateTime(d, t)));
        return;
    }
    double number = 0;
    if (!numberOf(argv[0], &number)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    // TRUNC(123.456, 1) gives 123.4, and negative places cut to the left, so TRUNC(1234, -2) gives
    // 1200; with zero or fewer places a result within the 64-bit range is returned as an integer.
    const int places = argc > 1 && !nullish(argv[1]) ? sqlite3_value_int(argv[1]) : 0;
    const double scale = std::pow(10.0, places);
    const double truncated = std::trunc(number * scale) / scale;
    if (places <= 0 && std::fabs(truncated) < 9e18)
        sqlite3_result_int64(ctx, qlonglong(truncated));
    else
        sqlite3_result_double(ctx, truncated);
}

// Code points of a text, for the character positions of SUBSTR and INSTR.
QVector<uint> codePoints(sqlite3_value* v) {
    // Positions count code points, so a character of three UTF-8 bytes is one position.
    return QVector<uint>(QString::fromUtf8(textOf(v)).toUcs4());
}

// A start outside the text or a count of zero or less gives an empty text, which resultText
// returns as null; count is cut to what is left.
QString fromCodePoints(const QVector<uint>& points, int from, int count) {
    if (from < 0 || count <= 0 || from >= points.size())
        return {};
    count = qMin(count, int(points.size()) - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + from), count);
}

// Any null argument gives null. Start 0 counts as 1, a negative start counts back from the end,
// and a start before the beginning gives null: for "ABCDE", SUBSTR(x, 2, 3) is "BCD", SUBSTR(x,
// -2) is "DE", and SUBSTR(x, -6) is null.
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (nullish(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QVector<uint> points = codePoints(argv[0]);
    const int n = int(points.size());
    double startValue = 0, lengthValue = 0;
    if (!numberOf(argv[1], &startValue) || (argc > 2 && !numberOf(argv[2], &lengthValue))) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    // Positions and lengths beyond the text mean the same as the text's own size; clamping
    // first keeps the conversion to int defined for any number.
    auto clamped = [n](double v) {
        if (std::isnan(v))
            return 0;
        return int(std::trunc(qBound(-double(n) - 1, v, double(n) + 1)));
    };
    int start = clamped(startValue);
    if (start == 0)
        start = 1;
    int from = start > 0 ? start - 1 : n + start;
    if (from < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Without a length the rest of the text is taken; a length of zero or less gives null.
    const int count = argc > 2 ? clamped(lengthValue) : n;
    resultText(ctx, fromCodePoints(points, from, count));
}

// Finds the occurrence-th match of the second text in the first, counting from a 1-based position;
// a negative position searches backward from that far before the end. Returns the match's 1-based
// position, or 0. For "ABAB" and 'B': INSTR(x, 'B') is 2, INSTR(x, 'B', 1, 2) is 4, INSTR(x, 'B',
// -1) is 4.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (nullish(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QVector<uint> hay = codePoints(argv[0]);
    const QVector<uint> needle = codePoints(argv[1]);
    const int position = argc > 2 ? sqlite3_value_int(argv[2]) : 1;
    const int occurrence = argc > 3 ? sqlite3_value_int(argv[3]) : 1;
    // Position 0 or an occurrence below 1 finds nothing, without an error.
    if (position == 0 || occurrence <= 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int n = int(hay.size()), m = int(needle.size());
    // A start beyond either end finds nothing (and must not be stepped past int's range).
    if (position > n || position < -n) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    auto matchesAt = [&](int at) {
        if (at < 0 || at + m > n)
            return false;
        for (int k = 0; k < m; ++k)
            if (hay[at + k] != needle[k])
                return false;
        return true;
    };
    int found = 0;
    if (position > 0) {
        for (int at = position - 1; at + m <= n; ++at) {
            if (matchesAt(at) && ++found == occurrence) {
                sqlite3_result_int(ctx, at + 1);
                return;
            }
        }
    } else {
        // The backward search first tries a match beginning at n + position, so position -1 starts
        // at the last character; matchesAt refuses any start where the needle would run past the
        // end.
        for (int at = n + position; at >= 0; --at) {
            if (matchesAt(at) && ++found == occurrence) {
                sqlite3_result_int(ctx, at + 1);
                return;
            }
        }
    }
    sqlite3_result_int(ctx, 0);
}

// Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx), so each character counts once;
// a real counts the characters of its printed form, ".5" being 2.
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (nullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = textOf(argv[0]);
    int count = 0;
    for (char c : text)
        if ((uchar(c) & 0xC0) != 0x80)
            ++count;
    sqlite3_result_int(ctx, count);
}

enum TrimSide { Both, Left, Right };

// Strips characters found in the set (a blank when none is given) from the chosen ends; a null
// text or set gives null, and a text made only of set characters gives an empty result, returned
// as null. RTRIM('xxAxx', 'x') is "xxA".
template <TrimSide side> void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullish(argv[0]) || (argc > 1 && nullish(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = qtext(argv[0]);
    const QString set = argc > 1 ? qtext(argv[1]) : QStringLiteral(" ");
    int from = 0, to = int(text.size());
    if (side != Right)
        while (from < to && set.contains(text[from]))
            ++from;
    if (side != Left)
        while (to > from && set.contains(text[to - 1]))
            --to;
    resultText(ctx, text.mid(from, to - from));
}

// Answers from the session: SESSIONID and SID give its numbers, CURRENT_USER and SESSION_USER its
// user name, TERMINAL and HOST this computer's host name, LANGUAGE a fixed GBK language text; any
// other name gives null.
void fnUserenv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    EmbeddedSession* session = sessionOf(ctx);
    const QString what = qtext(argv[0]).trimmed().toUpper();
    if (what == QLatin1String("SESSIONID"))
        sqlite3_result_int64(ctx, session->audsid);
    else if (what == QLatin1String("SID"))
        sqlite3_result_int64(ctx, session->sid);
    else if (what == QLatin1String("CURRENT_USER") || what == QLatin1String("SESSION_USER"))
        resultText(ctx, session->userName);
    else if (what == QLatin1String("TERMINAL") || what == QLatin1String("HOST"))
        resultText(ctx, QHostInfo::localHostName());
    else if (what == QLatin1String("LANGUAGE"))
        resultText(ctx, QByteArray("SIMPLIFIED CHINESE_CHINA.ZHS16GBK"));
    else
        sqlite3_result_null(ctx);
}

// The first call stores the time in the session and later calls reuse it, so each sysdate gives
// the same value until statementTime is emptied; an unset clock or an invalid time falls back to
// local time.
void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    EmbeddedSession* session = sessionOf(ctx);
    if (session->statementTime.isEmpty()) {
        const QDateTime now = session->clock ? session->clock() : QDateTime();
        session->statementTime =
            FormatEmbeddedDate(now.isValid() ? now : QDateTime::currentDateTime());
    }
    resultText(ctx, session->statementTime);
}

// The + and - of the embedded engine. With a date first, date minus date gives the days between as
// a real, and a date plus or minus a number moves by that many days, rounded to the second; a
// result outside years 1 to 9999 raises ORA-01841. Otherwise both sides must read as numbers.
template <bool subtract> void fnDateArithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (nullish(argv[0]) || nullish(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime date = dateOf(argv[0]);
    if (date.isValid()) {
        if (subtract) {
            const QDateTime other = dateOf(argv[1]);
            if (other.isValid()) {
                // secsTo counts from other to date, so a date minus one 36 hours earlier gives
                // 1.5.
                sqlite3_result_double(ctx, other.secsTo(date) / 86400.0);
                return;
            }
        }
        double days = 0;
        if (!numberOf(argv[1], &days)) {
            resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
            return;
        }
        // Dates stay within the server's years; a day count past them is refused before it
        // is converted to seconds.
        const QDateTime result =
            std::isfinite(days) && std::fabs(days) < 4e6
                ? date.addSecs((subtract ? -1 : 1) * qint64(std::llround(days * 86400.0)))
                : QDateTime();
        if (!result.isValid() || result.date().year() < 1 || result.date().year() > 9999) {
            resultError(ctx, QStringLiteral("ORA-01841: (full) year must be between -4713 and "
                                            "+9999, and not be 0"));
            return;
        }
        resultText(ctx, FormatEmbeddedDate(result));
        return;
    }
    double a = 0, b = 0;
    if (!numberOf(argv[0], &a) || !numberOf(argv[1], &b)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    // Two integers are added exactly in 64 bits; on overflow, or with any real, the result is the
    // double sum.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qlonglong x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        // Past the whole-number range the result is given as a real, as SQLite's own + does.
        qlonglong sum = 0;
        if (!(subtract ? qSubOverflow(x, y, &sum) : qAddOverflow(x, y, &sum))) {
            sqlite3_result_int64(ctx, sum);
            return;
        }
    }
    sqlite3_result_double(ctx, subtract ? a - b : a + b);
}

// Nulls and empty texts are skipped, so 'A' joined with NULL is "A" and all-null parts give null;
// reals join in their printed form.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (nullish(argv[i]))
            continue;
        out += textOf(argv[i]);
    }
    resultText(ctx, out);
}

// A single UPDATE ... RETURNING both advances the sequence and reads the value it had: at
// NEXT_VALUE 10 with INCREMENT_BY 1 it returns 10 and leaves 11. No row means the sequence does
// not exist (ORA-02289). The value is kept as this session's current value.
void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    EmbeddedSession* session = sessionOf(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QByteArray name = textOf(argv[0]).toUpper();
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "UPDATE ORA_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY "
                      "WHERE NAME = ?1 RETURNING NEXT_VALUE - INCREMENT_BY";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const qlonglong value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        // The upper-cased name is the key, so CURRVAL of "seq" and of "SEQ" find the same entry.
        session->currentValues.insert(QString::fromUtf8(name), value);
        sqlite3_result_int64(ctx, value);
        return;
    }
    const QString error = rc == SQLITE_DONE ? QStringLiteral("ORA-02289: sequence does not exist")
                                            : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    resultError(ctx, error);
}

// Gives only this session's last NEXTVAL of that sequence; before any, raises ORA-08002 naming the
// sequence in upper case.
void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    EmbeddedSession* session = sessionOf(ctx);
    const QString name = qtext(argv[0]).toUpper();
    const auto it = session->currentValues.constFind(name);
    if (it == session->currentValues.constEnd()) {
        resultError(ctx, QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in "
                                        "this session")
                             .arg(name));
        return;
    }
    sqlite3_result_int64(ctx, it.value());
}

} // namespace

// Registers each function under its name and argument count (-1 for any count) with the session as
// user data, so TO_CHAR with one and with two arguments are two registrations. USERENV, sysdate
// and the sequence functions are not marked deterministic, so SQLite calls them each time. Returns
// false at the first registration SQLite refuses, leaving the earlier ones in place.
bool RegisterOracleFunctions(sqlite3* db, EmbeddedSession* session) {
    struct Def {
        const char* name;
        int args;
        SqlFunction fn;
        bool deterministic;
    };
    static const Def defs[] = {
        {"NVL", 2, guarded<fnNvl>, true},
        {"NVL2", 3, fnNvl2, true},
        {"DECODE", -1, guarded<fnDecode>, true},
        {"TO_CHAR", 1, guarded<fnToChar>, true},
        {"TO_CHAR", 2, guarded<fnToChar>, true},
        {"TO_DATE", 1, guarded<fnToDate>, true},
        {"TO_DATE", 2, guarded<fnToDate>, true},
        {"TO_NUMBER", 1, guarded<fnToNumber>, true},
        {"TRUNC", 1, guarded<fnTrunc>, true},
        {"TRUNC", 2, guarded<fnTrunc>, true},
        {"SUBSTR", 2, guarded<fnSubstr>, true},
        {"SUBSTR", 3, guarded<fnSubstr>, true},
        {"INSTR", 2, guarded<fnInstr>, true},
        {"INSTR", 3, guarded<fnInstr>, true},
        {"INSTR", 4, guarded<fnInstr>, true},
        {"LENGTH", 1, guarded<fnLength>, true},
        {"TRIM", 1, guarded<fnTrim<Both>>, true},
        {"LTRIM", 1, guarded<fnTrim<Left>>, true},
        {"LTRIM", 2, guarded<fnTrim<Left>>, true},
        {"RTRIM", 1, guarded<fnTrim<Right>>, true},
        {"RTRIM", 2, guarded<fnTrim<Right>>, true},
        {"USERENV", 1, guarded<fnUserenv>, false},
        {"ORA_SYSDATE", 0, guarded<fnSysdate>, false},
        {"ORA_DATE_ADD", 2, guarded<fnDateArithmetic<false>>, true},
        {"ORA_DATE_SUB", 2, guarded<fnDateArithmetic<true>>, true},
        {"ORA_CONCAT", -1, guarded<fnConcat>, true},
        {"ORA_NEXTVAL", 1, guarded<fnNextval>, false},
        {"ORA_CURRVAL", 1, guarded<fnCurrval>, false},
    };
    for (const Def& d : defs) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, d.name, d.args, flags, session, d.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}
