/*
 * Registers four SQL functions on an SQLite connection for the demo's statements. Two judge the
 * results of one report against the limits in JY_BGXMZD, one turns a birth date into an age text,
 * and one joins the short names of a specimen's items. The judging and joining functions query the
 * calling connection through forEachRow, which binds their two arguments as ?1 and ?2. A NULL
 * argument makes any of the four return NULL. Only the age function takes user data: a Clock owned
 * by SQLite and freed by deleteClock.
 */
#include "hospital_functions.h"

#include "database/sqlite_engine.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <sqlite3.h>

namespace {

// Wraps the injected clock so it can travel as the function's user data.
struct Clock {
    std::function<QDateTime()> now;
};

// An absent clock, an empty function or an invalid time falls back to the computer's date.
QDate today(sqlite3_context* ctx) {
    const auto* clock = static_cast<const Clock*>(sqlite3_user_data(ctx));
    if (clock && clock->now) {
        const QDateTime now = clock->now();
        if (now.isValid())
            return now.date();
    }
    return QDate::currentDate();
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// sqlite3_value_text is called before sqlite3_value_bytes, so the count is the byte length of the
// UTF-8 form.
QByteArray textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QByteArray(text ? text : "", sqlite3_value_bytes(value));
}

// The text is fetched before the byte count for the same reason as in textOf.
QByteArray columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QByteArray(text ? text : "", sqlite3_column_bytes(stmt, column));
}

// Runs a statement of the demo schema with the function's two arguments bound to ?1 and ?2
// and hands each row to onRow. False (the error already set on ctx) when it cannot run.
template <typename OnRow>
bool forEachRow(sqlite3_context* ctx, const char* sql, sqlite3_value** argv, OnRow onRow) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return false;
    }
    // Exactly two arguments are bound, so only the two-argument functions use this helper.
    sqlite3_bind_value(stmt, 1, argv[0]);
    sqlite3_bind_value(stmt, 2, argv[1]);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(stmt);
    // When a later step fails, rows already handed to onRow stay counted. The error is then the
    // result, so callers set theirs only when this returns true.
    if (rc != SQLITE_DONE)
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// A result text that is a plain number, read with the decimal point whatever the locale.
bool numericResult(const QByteArray& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok;
}

// A NULL limit never counts as crossed; the same holds in above.
bool below(double value, sqlite3_stmt* stmt, int column) {
    return sqlite3_column_type(stmt, column) != SQLITE_NULL &&
           value < sqlite3_column_double(stmt, column);
}

bool above(double value, sqlite3_stmt* stmt, int column) {
    return sqlite3_column_type(stmt, column) != SQLITE_NULL &&
           value > sqlite3_column_double(stmt, column);
}

// Results of one report (run date ?1, specimen number ?2) with their item's limits.
constexpr char kReportResults[] =
    "SELECT a.JYJG00, b.CKXX00, b.CKSX00, b.WJXX00, b.WJSX00, b.CKZ000 "
    "FROM JY_JYJG00 a JOIN JY_BGXMZD b ON b.BGXMID = a.BGXMID "
    "WHERE a.PYRQ00 = ?1 AND a.YBH000 = ?2";

// A numeric result outside CKXX00 to CKSX00, or a text result differing from CKZ000, marks the
// report abnormal; "6.2" against 3.5 to 5.5 gives "1". Blank texts and items without a CKZ000 are
// not judged, and a report with no rows gives "0".
void judgeResultZy(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    bool abnormal = false;
    const bool ran = forEachRow(ctx, kReportResults, argv, [&](sqlite3_stmt* row) {
        const QByteArray result = columnText(row, 0);
        double value;
        if (numericResult(result, &value))
            abnormal |= below(value, row, 1) || above(value, row, 2);
        else if (sqlite3_column_type(row, 5) != SQLITE_NULL && !result.trimmed().isEmpty())
            abnormal |= result.trimmed() != columnText(row, 5).trimmed();
    });
    if (ran)
        sqlite3_result_text(ctx, abnormal ? "1" : "0", 1, SQLITE_STATIC);
}

// Runs the same query, but judges only numeric results, and only against WJXX00 and WJSX00.
void judgeResultJz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    bool critical = false;
    const bool ran = forEachRow(ctx, kReportResults, argv, [&](sqlite3_stmt* row) {
        double value;
        if (numericResult(columnText(row, 0), &value))
            critical |= below(value, row, 3) || above(value, row, 4);
    });
    if (ran)
        sqlite3_result_text(ctx, critical ? "1" : "0", 1, SQLITE_STATIC);
}

void ageFromBirthDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Dashes, dots and slashes are removed and only the first 8 characters are parsed, so
    // "1990-05-06 12:00" reads as 19900506. Unparsable or future dates give NULL.
    QByteArray digits = textOf(argv[0]).trimmed();
    digits.replace('-', "").replace('.', "").replace('/', "");
    const QDate birth = QDate::fromString(QString::fromLatin1(digits.left(8)), u"yyyyMMdd");
    const QDate now = today(ctx);
    if (!birth.isValid() || birth > now)
        return sqlite3_result_null(ctx);

    // Years and months are cut back when the birthday or the day of month is not yet reached. Born
    // 2024-01-20, on 2024-03-10 months is 2 - 1 = 1, giving "1月"; born 2024-03-01, it is 0 months
    // and "9天".
    int years = now.year() - birth.year();
    if (now.month() < birth.month() || (now.month() == birth.month() && now.day() < birth.day()))
        --years;
    int months = (now.year() - birth.year()) * 12 + now.month() - birth.month();
    if (now.day() < birth.day())
        --months;
    QString age;
    if (years >= 1)
        age = QString::number(years) + QStringLiteral("岁");
    else if (months >= 1)
        age = QString::number(months) + QStringLiteral("月");
    else
        age = QString::number(birth.daysTo(now)) + QStringLiteral("天");
    const QByteArray utf8 = age.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void unionItemNames(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QByteArray names;
    // The arguments are specimen number first and run date second, the reverse of kReportResults.
    // GROUP BY lists each item once, in id order, joined by commas. When no names are found, the
    // result is NULL.
    const bool ran = forEachRow(ctx,
                                "SELECT b.ZLXMJC FROM JY_YW0000 a "
                                "JOIN BM_ZLZD00 b ON b.ZLXMID = a.ZLXMID "
                                "WHERE a.YBH000 = ?1 AND a.PYRQ00 = ?2 AND b.ZLXMJC IS NOT NULL "
                                "GROUP BY a.ZLXMID ORDER BY a.ZLXMID",
                                argv, [&](sqlite3_stmt* row) {
                                    if (!names.isEmpty())
                                        names += ',';
                                    names += columnText(row, 0);
                                });
    if (!ran)
        return;
    if (names.isEmpty())
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, names.constData(), int(names.size()), SQLITE_TRANSIENT);
}

void deleteClock(void* clock) {
    delete static_cast<Clock*>(clock);
}

} // namespace

// SF_BQ_CSRQTONL takes one argument and the other three take two. SQLite owns the Clock and calls
// deleteClock when the function is replaced or the connection closes.
void RegisterHospitalFunctions(sqlite3* db, std::function<QDateTime()> clock) {
    sqlite3_create_function_v2(db, "SF_JUDGE_RESULT_ZY", 2, SQLITE_UTF8, nullptr, judgeResultZy,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "SF_JUDGE_RESULT_JZ", 2, SQLITE_UTF8, nullptr, judgeResultJz,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "SF_BQ_CSRQTONL", 1, SQLITE_UTF8, new Clock{std::move(clock)},
                               ageFromBirthDate, nullptr, nullptr, deleteClock);
    sqlite3_create_function_v2(db, "SF_JY_UNION_XMMC00_YBPRYQ", 2, SQLITE_UTF8, nullptr,
                               unionItemNames, nullptr, nullptr, nullptr);
}

void UseHospitalFunctionsOnEmbeddedConnections() {
    SqliteEngine::setSiteFunctions(&RegisterHospitalFunctions);
}
