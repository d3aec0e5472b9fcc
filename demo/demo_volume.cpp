/*
 * Fills a database that already holds the demo schema, its dictionaries and its seed with
 * laboratory data, every choice drawn from one random sequence fixed by options.seed.
 * AddDemoVolume first reads the item dictionary and its report items. It then drops the secondary
 * indexes of the tables it fills. Inside one transaction it writes patients with their cards, then
 * requests with their results, culture organisms, sensitivities and comments. After the commit it
 * rebuilds the indexes. Every row goes through an Insert, a statement prepared once and rebound
 * per row, so each bind chain must match its placeholders in count and order.
 */
#include "demo_volume.h"

#include "core/station_error.h"
#include "sqlite_db.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

// A prepared insert bound by position and run once per row; texts are UTF-8 bytes.
class Insert {
public:
    // A failed preparation goes to db.fail, which names the step by the first 60 characters of the
    // statement.
    Insert(SqliteDb& db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            db.fail(QString::fromLatin1(sql).left(60));
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // Copying is removed because two copies would finalize the same statement.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // A null QByteArray binds SQL NULL while an empty but non-null one binds an empty text, so
    // absent values are passed as QByteArray(), as for the specimen number of a specimen that was
    // not run. SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as "SQ" + txm may
    // die after the call.
    Insert& text(const QByteArray& value) {
        if (value.isNull())
            sqlite3_bind_null(m_stmt, ++m_position);
        else
            sqlite3_bind_text(m_stmt, ++m_position, value.constData(), int(value.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_STATIC keeps only the pointer, so the text must outlive run(); every caller here
    // passes a literal or an entry of the static tables. A null pointer binds NULL.
    Insert& text(const char* value) {
        if (!value)
            sqlite3_bind_null(m_stmt, ++m_position);
        else
            sqlite3_bind_text(m_stmt, ++m_position, value, -1, SQLITE_STATIC);
        return *this;
    }
    Insert& integer(qint64 value) {
        sqlite3_bind_int64(m_stmt, ++m_position, value);
        return *this;
    }
    Insert& null() {
        sqlite3_bind_null(m_stmt, ++m_position);
        return *this;
    }
    // Each bind advances m_position from 1. run steps once, then resets the statement and rewinds
    // the position whether or not the step succeeded, so the next row binds from parameter 1
    // again. Bindings survive sqlite3_reset, but every caller rebinds all parameters. A step that
    // does not end in SQLITE_DONE, such as a constraint violation, goes to db.fail with the
    // statement's text.
    void run() {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        m_position = 0;
        if (rc != SQLITE_DONE)
            m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)).left(60));
    }

private:
    SqliteDb& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_position = 0;
};

// Zero-pads to width without cutting longer numbers: digits(7, 4) gives "0007" and digits(12345,
// 4) gives "12345".
QByteArray digits(qint64 value, int width) {
    return QByteArray::number(value).rightJustified(width, '0');
}

// Report items with a non-empty normalValue get text results; the others get numbers drawn between
// low and high.
struct ReportItem {
    qint64 id;
    QByteArray normalValue; // qualitative items
    double low, high;       // NaN when open
    qint64 order;
};

// Items of kind "XJ" get no JY_JYJG00 rows; they get organisms and sensitivities instead, decided
// by the specimen's first item.
struct Item {
    qint64 id;
    QByteArray specimen, instrument, confidential, kind;
    std::vector<ReportItem> reportItems;
};

// birthYmd keeps the birth date packed as yyyymmdd, so ageText can work with integer arithmetic.
struct Patient {
    QByteArray id, recordNo, name, sex, birth, insuranceId;
    int birthYmd;
};

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                 "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
                                 "彭", "曾", "肖", "田", "董", "袁", "潘", "蒋", "蔡", "余"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                              "刚", "英", "华", "玉", "兰", "萍", "红", "鹏", "辉", "建",
                              "国", "文", "斌", "宇", "浩", "凯", "健", "俊", "帆", "旭",
                              "宁", "琳", "雪", "梅", "欣", "怡", "佳", "悦", "晨", "阳"};
const char* const kDepartments[] = {"内科门诊",     "外科门诊",   "妇科门诊", "儿科门诊",
                                    "内分泌科门诊", "肾内科门诊", "体检中心", "急诊科"};
const char* const kDiagnoses[] = {"上呼吸道感染", "高血压",   "糖尿病",   "贫血",     "体检",
                                  "尿路感染",     "高脂血症", "发热待查", "慢性肾病", "术前检查"};
const char* const kOrganisms[] = {"ECO", "KPN", "SAU", "PAE", "EFA"};
const char* const kAntibiotics[] = {"AMP", "SAM", "TZP", "CXM", "CRO", "CAZ",
                                    "IPM", "GEN", "LEV", "SXT", "VAN"};

// Reads the dictionary ordered by id and attaches each JY_BGXMZD row to the item with the same
// ZLXMID, scanning all items per row. Report items therefore keep their DYSX00 order, and rows
// whose item is missing from BM_ZLZD00 are dropped. NULL limits become NaN. An empty dictionary
// stops the build.
std::vector<Item> readItems(SqliteDb& db) {
    std::vector<Item> items;
    SqliteStatement item(db, "SELECT ZLXMID, BBMC00, YQDH00, SFJM00, XMLB00 FROM BM_ZLZD00 "
                             "ORDER BY ZLXMID");
    while (item.step())
        items.push_back({item.integer(0),
                         item.text(1).toUtf8(),
                         item.text(2).toUtf8(),
                         item.text(3).toUtf8(),
                         item.text(4).toUtf8(),
                         {}});
    SqliteStatement report(db, "SELECT ZLXMID, BGXMID, CKZ000, CKXX00, CKSX00, DYSX00 "
                               "FROM JY_BGXMZD ORDER BY ZLXMID, DYSX00");
    while (report.step()) {
        for (Item& i : items) {
            if (i.id == report.integer(0))
                i.reportItems.push_back({report.integer(1), report.text(2).toUtf8(),
                                         report.isNull(3) ? qQNaN() : report.real(3),
                                         report.isNull(4) ? qQNaN() : report.real(4),
                                         report.integer(5)});
        }
    }
    if (items.empty())
        throw StationError(QStringLiteral("数据库中没有检验项目字典 BM_ZLZD00"));
    return items;
}

// Linear lookup by id. An id the generator uses (101 to 111, 201 to 203, 900) that is missing from
// the dictionary raises StationError when a specimen first draws it.
const Item& itemById(const std::vector<Item>& items, qint64 id) {
    for (const Item& i : items) {
        if (i.id == id)
            return i;
    }
    throw StationError(QStringLiteral("检验项目字典中没有项目 %1").arg(id));
}

// Packs a date as yyyymmdd, so 2024-03-10 becomes 20240310 and dates compare and subtract as
// integers.
int ymd(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Age on a day, as the laboratory writes it into the request.
QByteArray ageText(int birthYmd, int dayYmd) {
    // Dividing the difference of packed dates by 10000 gives whole years, because the month-day
    // part borrows a year only when the birthday is still to come. For example, birth 19800312 on
    // 20240310 gives 439998 / 10000 = 43.
    const int years = (dayYmd - birthYmd) / 10000;
    if (years >= 1)
        return QByteArray::number(years) + "岁";
    // Under a year, months come from the calendar fields, less one when the day of month is not
    // reached. Birth 20230815 on 20240310 gives 12 + 3 - 8 - 1 = 6, "6月". A day before the birth
    // gives a negative count, which qMax turns into "0月".
    const int months = (dayYmd / 10000 - birthYmd / 10000) * 12 + (dayYmd / 100 % 100) -
                       (birthYmd / 100 % 100) - (dayYmd % 100 < birthYmd % 100 ? 1 : 0);
    return QByteArray::number(qMax(months, 0)) + "月";
}

// Collects the name and CREATE statement of each index on the listed tables, then drops them.
// tables is pasted into the IN list as is, so it must already be quoted SQL literals. Indexes
// whose sql is NULL, which SQLite makes for UNIQUE and PRIMARY KEY constraints, are neither
// dropped nor returned.
QStringList dropIndexes(SqliteDb& db, const char* tables) {
    QStringList created;
    QStringList names;
    SqliteStatement list(db, QByteArray("SELECT name, sql FROM sqlite_master WHERE type = "
                                        "'index' AND sql IS NOT NULL AND tbl_name IN (") +
                                 tables + ")");
    while (list.step()) {
        names << list.text(0);
        created << list.text(1);
    }
    // The drops run only after the listing has been read to its end, so the schema does not change
    // under the open SELECT.
    for (const QString& name : names)
        db.exec("DROP INDEX " + name.toUtf8());
    return created;
}

} // namespace

VolumeReport AddDemoVolume(SqliteDb& db, const VolumeOptions& options) {
    VolumeReport report;
    // A non-positive requestRows, as NoVolume sets, returns a zero report without touching the
    // database.
    if (options.requestRows <= 0)
        return report;
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    // days is at least 1, so index 0 (today) always exists.
    const int days = qMax(1, options.days);
    // For the same seed, today, days and dictionary, the rows come out the same; adding or moving
    // any draw changes every later row. chance(p) is true for p of 100 values, and pick(n) returns
    // 0 to n - 1 and needs n > 0.
    std::mt19937 random(options.seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](int count) { return int(random() % unsigned(count)); };

    const std::vector<Item> items = readItems(db);
    std::vector<QByteArray> dates(days);
    std::vector<int> dateYmd(days);
    // Index 0 is today and index days - 1 is the first day of the period.
    for (int d = 0; d < days; ++d) {
        dates[d] = today.addDays(-d).toString(u"yyyyMMdd").toLatin1();
        dateYmd[d] = ymd(today.addDays(-d));
    }
    // Each day's counter is incremented before use, so the first run specimen of a day gets 1001.
    std::vector<int> specimenNo(days, 1000); // seed specimens number below 1000 each day

    // A negative cache_size is in KiB, so this asks for a 256 MiB page cache during the load.
    db.exec("PRAGMA cache_size = -262144");
    // The timer starts before the indexes are dropped, so insertSeconds includes the drops and the
    // commit.
    QElapsedTimer timer;
    timer.start();
    const QStringList indexes = dropIndexes(
        db, "'JY_YW0000','JY_JYJG00','IC_YHXX00','BM_BRXXB0','JY_XJJG00','JY_XJBGJG','JY_XJJGPY'");
    // Every row up to COMMIT is written in this one transaction.
    db.exec("BEGIN");

    // Patients with their hospital card and, for a quarter, an insurance card.
    Insert patientInsert(db, "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, "
                             "YBID00, LXDH00, JDRQ00) VALUES (?,?,?,?,?,?,?,?)");
    // FKRYGB is fixed to 1001 in the SQL, so each chain binds only seven values.
    Insert cardInsert(db, "INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, BRID00, KMH000, "
                          "ZT0000, FKRQ00, FKRYGB) VALUES (?,?,?,?,?,?,?,1001)");
    // There is about one patient per five request rows, and at least one so the picks below have a
    // range: 2000000 rows give 400000 patients, and 3 rows give 1.
    const qint64 patientCount = qMax<qint64>(1, options.requestRows / 5);
    std::vector<Patient> patients;
    patients.reserve(size_t(patientCount));
    const QDate oldest(1930, 1, 1);
    // Births are drawn uniformly from 1930-01-01 to 30 days before today.
    const qint64 birthRange = oldest.daysTo(today.addDays(-30));
    for (qint64 i = 0; i < patientCount; ++i) {
        Patient p;
        // Ids start at 30000000 and record numbers are V plus seven digits of the index, so index
        // 42 gives 30000042 and V0000042.
        p.id = QByteArray::number(30000000 + i);
        p.recordNo = "V" + digits(i, 7);
        p.name =
            QByteArray(kSurnames[pick(std::size(kSurnames))]) + kGiven[pick(std::size(kGiven))];
        if (chance(60))
            p.name += kGiven[pick(std::size(kGiven))];
        p.sex = chance(50) ? "男" : "女";
        const QDate birth = oldest.addDays(qint64(random() % quint64(birthRange)));
        p.birth = birth.toString(u"yyyyMMdd").toLatin1();
        p.birthYmd = ymd(birth);
        // The insurance id stays null for the other 70%, which binds NULL in YBID00 and later
        // makes SFYB00 "N".
        if (chance(30))
            p.insuranceId = "3501" + digits(i, 8);
        // Patients and cards are dated from the first day of the period, dates[days - 1], so every
        // request falls on or after them.
        patientInsert.text(p.id)
            .text(p.recordNo)
            .text(p.name)
            .text(p.sex)
            .text(p.birth)
            .text(p.insuranceId)
            .text("138" + digits(i, 8))
            .text(dates[days - 1]);
        patientInsert.run();

        // One serial feeds the card number, the internal number and the V-prefixed KMH000. For
        // example, i = 5 gives 20000005 and card 110000120000005.
        const QByteArray serial = digits(20000000 + i, 8);
        // In this chain, 97% of cards get state 1 and the rest get 2, 3 or 4.
        cardInsert.text("1100001" + serial)
            .text("8100001" + serial)
            .text("SLE4442")
            .text(p.id)
            .text("V" + serial)
            .integer(chance(97) ? 1 : 2 + pick(3))
            .text(dates[days - 1]);
        cardInsert.run();
        ++report.cards;
        // A quarter of the patients get a second card of kind YB-FZYB with state 1, so
        // report.cards exceeds report.patients.
        if (chance(25)) {
            cardInsert.text("FZYB35" + digits(i, 10))
                .text("FZYB735" + digits(i, 10))
                .text("YB-FZYB")
                .text(p.id)
                .text("F" + serial)
                .integer(1)
                .text(dates[days - 1]);
            cardInsert.run();
            ++report.cards;
        }
        patients.push_back(std::move(p));
    }
    report.patients = patientCount;

    // The chain below binds the first 31 columns, through JGZT00. DYCS00 comes next, then SFTJ00,
    // SFJM00 and SFYB00, then the two staff ids. An added column needs its bind at the same
    // position.
    Insert request(
        db, "INSERT INTO JY_YW0000 (SQDH00, BRID00, BRXM00, XB0000, CSRQ00, NL0000, BRLX00, "
            "MZZYBZ, ZYHGHH, MZKID0, BQMC00, CH0000, SQKSBM, SQKSMC, SQYSXM, ZDMC00, ZLXMID, "
            "BBMC00, TXM000, YQDH00, YBH000, SQRQ00, SQSJ00, CYRQ00, CYSJ00, BBSDRQ, BBSDSJ, "
            "PYRQ00, CBGRQ0, CBGSJ0, JGZT00, DYCS00, SFTJ00, SFJM00, SFYB00, BGRYGB, SHRYGB) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert result(db, "INSERT INTO JY_JYJG00 (PYRQ00, YBH000, BGXMID, JYJG00, JGZCBZ, DYSX00) "
                      "VALUES (?,?,?,?,?,?)");
    Insert organism(db, "INSERT INTO JY_XJJG00 (PYRQ00, YBH000, XJID00, XJJG00, XJMS00) "
                        "VALUES (?,?,?,?,?)");
    Insert sensitivity(db, "INSERT INTO JY_XJBGJG (PYRQ00, YBH000, XJID00, KSSID0, XJJG00, "
                           "YMJG00, YMJGKB, YMSM00, JGBZ00) VALUES (?,?,?,?,?,?,?,?,?)");
    Insert comment(db, "INSERT INTO JY_XJJGPY (PYRQ00, YBH000, LCPY00, ZJPY00) VALUES (?,?,?,?)");

    // A serum panel takes 1 to 3 consecutive entries of this list, wrapping around. For example,
    // first 5 and count 3 give 109, 103, 104.
    const qint64 serumItems[] = {103, 104, 105, 106, 108, 109};
    qint64 barcode = 0;
    // Specimens are written whole, so the total can pass the target by up to two rows: at 1999999
    // rows, a three-item specimen ends at 2000001.
    while (report.requestRows < options.requestRows) {
        // A third of the specimens come from the 2% of patients who are seen every few weeks
        // (chronic care), the rest from everybody.
        const quint64 frequent = qMax<quint64>(1, patients.size() / 50);
        // The chronic-care group is the first frequent patients of the list, for example 8000 of
        // 400000.
        const Patient& p = patients[size_t(chance(33) ? random() % frequent
                                                      : random() % quint64(patients.size()))];
        // The specimen's status, times and specimen number all depend on the day d.
        const int d = pick(days);
        const bool outpatient = chance(70);

        // The items drawn on one specimen.
        std::vector<qint64> specimenItems;
        // Out of 1000 draws, 25% give item 101, 10% give 102, 45% give a serum panel, 5% give 107,
        // 5% give 110 or 111 (one in five 110), 3% give one of 201 to 203, 0.5% give 900, and the
        // remaining 6.5% give 105 alone.
        const int kind = pick(1000);
        if (kind < 250) {
            specimenItems = {101};
        } else if (kind < 350) {
            specimenItems = {102};
        } else if (kind < 800) {
            const int first = pick(6);
            const int count = 1 + pick(3);
            for (int k = 0; k < count; ++k)
                specimenItems.push_back(serumItems[(first + k) % 6]);
        } else if (kind < 850) {
            specimenItems = {107};
        } else if (kind < 900) {
            specimenItems = {chance(20) ? 110 : 111};
        } else if (kind < 930) {
            specimenItems = {201 + pick(3)};
        } else if (kind < 935) {
            specimenItems = {900};
        } else {
            specimenItems = {105};
        }

        // Status by age: today's specimens are anywhere on their way, older ones printed.
        const char* status;
        // On day 0, statuses "0" to "6", except "3"'s neighbours "7" and "9", can occur, including
        // "0" and "1". Older specimens draw only from "3", "6", "7", "8" and "9".
        const int s = pick(100);
        if (d == 0)
            status = s < 10   ? "0"
                     : s < 20 ? "1"
                     : s < 35 ? "2"
                     : s < 40 ? "4"
                     : s < 45 ? "5"
                     : s < 85 ? "6"
                     : s < 98 ? "8"
                              : "3";
        else if (d <= 3)
            status = s < 30 ? "6" : s < 90 ? "8" : s < 95 ? "9" : s < 97 ? "3" : "7";
        else
            status = s < 85 ? "8" : s < 95 ? "9" : s < 97 ? "6" : s < 99 ? "7" : "3";
        // Status "0" is not collected. Statuses "0", "1" and "3" are not run, so they get no
        // specimen number or results. Only "6", "8" and "9" are reported, with a report time and
        // staff ids.
        const bool collected = status[0] != '0';
        const bool run = status[0] != '0' && status[0] != '1' && status[0] != '3';
        const bool reported = status[0] == '6' || status[0] == '8' || status[0] == '9';
        // Barcodes run from 200000000001 across all days, one per specimen. Every item row of a
        // specimen shares its barcode, request number, specimen number, status and batch.
        const QByteArray txm = "2" + digits(++barcode, 11);
        // Only run specimens take the next number of their day; the rest bind NULL through a null
        // QByteArray.
        const QByteArray ybh = run ? digits(++specimenNo[size_t(d)], 4) : QByteArray();
        // -1 stands for NULL in DYCS00. Statuses "8" and "9" are printed once (80%) or twice, "6"
        // gets 0 or NULL, and the rest get NULL.
        qint64 printCount = -1;
        if (status[0] == '8' || status[0] == '9')
            printCount = chance(80) ? 1 : 2;
        else if (status[0] == '6')
            printCount = chance(50) ? 0 : -1;
        const QByteArray& date = dates[size_t(d)];
        const QByteArray age = ageText(p.birthYmd, dateYmd[size_t(d)]);
        const char* department =
            outpatient ? kDepartments[pick(std::size(kDepartments))] : "心内科";
        const char* diagnosis = kDiagnoses[pick(std::size(kDiagnoses))];
        const char* batch = chance(3) ? "Y" : "N";

        for (qint64 itemId : specimenItems) {
            const Item& item = itemById(items, itemId);
            // Outpatient rows get a clinic card id derived from the patient id, so 30000123 gives
            // 000060000123, and no ward or bed. Inpatient rows get the record number with Z in
            // place of V, plus a ward.
            request.text("SQ" + txm)
                .text(p.id)
                .text(p.name)
                .text(p.sex)
                .text(p.birth)
                .text(age)
                .text(outpatient ? "门诊" : "住院")
                .text(outpatient ? "0" : "1")
                .text(outpatient ? p.recordNo : QByteArray("Z") + p.recordNo.mid(1))
                .text(outpatient
                          ? QByteArray("0000") + digits(60000000 + p.id.toLongLong() % 10000000, 8)
                          : QByteArray())
                .text(outpatient ? nullptr : "心内科病区")
                .text(outpatient ? QByteArray() : QByteArray::number(1 + pick(40)))
                .text(outpatient ? "MZ01" : "ZY03")
                .text(department)
                .text("陈医生")
                .text(diagnosis)
                .integer(item.id)
                .text(item.specimen)
                .text(txm)
                .text(item.instrument)
                .text(ybh)
                .text(date)
                .text("08:10:00")
                .text(collected ? date : QByteArray())
                .text(collected ? "08:20:00" : nullptr)
                .text(collected ? date : QByteArray())
                .text(collected ? "08:45:00" : nullptr)
                .text(run ? date : QByteArray())
                .text(reported ? date : QByteArray())
                .text(reported ? "10:30:00" : nullptr)
                .text(status);
            if (printCount < 0)
                request.null();
            else
                request.integer(printCount);
            // SFYB00 is "Y" exactly when the patient has an insurance id.
            request.text(batch).text(item.confidential).text(p.insuranceId.isNull() ? "N" : "Y");
            // BGRYGB and SHRYGB are set only on reported rows.
            if (reported)
                request.integer(1001).integer(1002);
            else
                request.null().null();
            request.run();
            ++report.requestRows;

            // Results are written only for run, non-culture items.
            if (!run || item.kind == "XJ") {
                continue;
            }
            for (const ReportItem& r : item.reportItems) {
                QByteArray value;
                const char* flag = nullptr;
                // A qualitative item reads its normal value, or 阳性 flagged * one time in twenty.
                if (!r.normalValue.isEmpty()) {
                    const bool positive = chance(5);
                    value = positive ? QByteArrayLiteral("阳性") : r.normalValue;
                    flag = positive ? "*" : nullptr;
                } else {
                    // Open limits are filled only for drawing: an open low becomes 0 and an open
                    // high becomes low * 2 + 1, so low 3.5 with no high draws up to 8. Most values
                    // are uniform between the limits, in steps of 0.1% of the range.
                    const double low = qIsNaN(r.low) ? 0.0 : r.low;
                    const double high = qIsNaN(r.high) ? low * 2 + 1 : r.high;
                    const int band = pick(100);
                    double v = low + (high - low) * (random() % 1000) / 1000.0;
                    // One value in ten goes 10% to just under 50% above high, flagged ↑ only when
                    // high is a real limit; high 5.5 with a draw of 200 gives 5.5 * 1.3 = 7.15.
                    // One in twenty goes to 50% to 90% of low, but only when low is above 0.
                    if (band < 10) {
                        v = high * (1.1 + (random() % 400) / 1000.0);
                        flag = qIsNaN(r.high) ? nullptr : "↑";
                    } else if (band < 15 && low > 0) {
                        v = low * (0.5 + (random() % 400) / 1000.0);
                        flag = qIsNaN(r.low) ? nullptr : "↓";
                    }
                    // Values are written with two decimals, as in "7.15".
                    value = QByteArray::number(v, 'f', 2);
                }
                // Results are keyed by run date and specimen number, the key kReportResults in
                // hospital_functions.cpp queries by.
                result.text(date).text(ybh).integer(r.id).text(value).text(flag).integer(r.order);
                result.run();
                ++report.results;
            }
        }

        // Only reported cultures can get organisms, and only 35% of those do.
        const Item& first = itemById(items, specimenItems.front());
        if (reported && first.kind == "XJ" && chance(35)) {
            const char* bug = kOrganisms[pick(std::size(kOrganisms))];
            organism.text(date).text(ybh).text(bug).text("10^5 CFU/mL").null();
            organism.run();
            ++report.organisms;
            // A culture reports 6 to 9 antibiotics, always the first ones of kAntibiotics in
            // order.
            const int count = 6 + pick(4);
            for (int k = 0; k < count; ++k) {
                // Grades 0 to 5 are susceptible, with MIC "<=1" and zone 22 to 29. Grade 6 is
                // intermediate with "8", and 7 to 9 are resistant with ">=32". Intermediate and
                // resistant share zones 8 to 15.
                const int grade = pick(10);
                const char* sir = grade < 6 ? "S" : grade < 7 ? "I" : "R";
                const char* text = grade < 6 ? "敏感" : grade < 7 ? "中介" : "耐药";
                sensitivity.text(date)
                    .text(ybh)
                    .text(bug)
                    .text(kAntibiotics[k])
                    .text("10^5 CFU/mL")
                    .text(grade < 6   ? "<=1"
                          : grade < 7 ? "8"
                                      : ">=32")
                    .text(QByteArray::number(grade < 6 ? 22 + pick(8) : 8 + pick(8)))
                    .text(text)
                    .text(sir);
                sensitivity.run();
                ++report.sensitivities;
            }
            // Each culture that got an organism also gets one comment row.
            comment.text(date).text(ybh).text("标本合格").text("请结合临床").run();
            ++report.comments;
        }
        ++report.specimens;
    }
    db.exec("COMMIT");
    report.insertSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    // Indexes are recreated from their saved CREATE statements after the commit, outside the
    // transaction, and timed separately.
    for (const QString& sql : indexes)
        db.exec(sql.toUtf8());
    report.indexSeconds = timer.nsecsElapsed() / 1e9;
    return report;
}
