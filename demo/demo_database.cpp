/*
 * Builds the demo site's SQLite database from bundled resources and reads back the schema
 * account's password for opening it. BuildDemoDatabase fills a separate ".building" file in order:
 * schema, seed scripts, then staff and accounts generated from TSV seeds, optional volume rows,
 * ANALYZE, and WAL mode. Only then does it replace the target file by renaming. Passwords are
 * stored scrambled or hashed with PasswordKeys derived from the station keys. DemoSchemaPassword
 * reverses that scrambling, and OpenDemoMainConnection uses it. The DEMO_DAY SQL function lets
 * seed scripts write dates as day offsets from the chosen today.
 */
#include "demo_database.h"

#include "core/station_error.h"
#include "database/connection.h"
#include "hospital_functions.h"
#include "platform/gbk.h"
#include "signin/password_forms.h"
#include "sqlite_db.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace {

// DEMO_DAY(n): the date n days from the build's today, as YYYYMMDD.
void demoDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A null offset gives a null result, so seed rows without an offset keep no date.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The user data points at the `today` local of BuildDemoDatabase. That is valid because the
    // building connection is closed before that function returns.
    const QDate* today = static_cast<const QDate*>(sqlite3_user_data(ctx));
    const QByteArray day =
        today->addDays(sqlite3_value_int64(argv[0])).toString(u"yyyyMMdd").toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text, since `day` is destroyed when this returns. An
    // offset of -1 yields yesterday as eight digits.
    sqlite3_result_text(ctx, day.constData(), int(day.size()), SQLITE_TRANSIENT);
}

// Rows of a tab-separated seed file: lines starting with "#" and blank lines are skipped, the
// first other line names the columns, an empty cell is a null text.
QList<QHash<QString, QString>> readTsv(const QString& name) {
    const QList<QByteArray> lines = DemoResource(name).split('\n');
    QStringList header;
    QList<QHash<QString, QString>> rows;
    // Each line is a copy, so chopping the carriage return leaves the split list untouched.
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Whitespace-only lines are skipped, but "#" only marks a comment in the first column.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        // A trailing tab adds an empty cell and also trips this check. The message names the
        // resource and quotes the line.
        if (cells.size() != header.size())
            throw StationError(
                QStringLiteral("%1：列数不对：%2").arg(name, QString::fromUtf8(line)));
        QHash<QString, QString> row;
        for (int i = 0; i < header.size(); ++i)
            row.insert(header[i], cells[i].isEmpty() ? QString() : cells[i]);
        rows.append(row);
    }
    return rows;
}

QString randomText(int length, const char* alphabet) {
    // Each character is drawn uniformly from the alphabet with the system generator.
    const int size = int(qstrlen(alphabet));
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]);
    return text;
}

// DB_ACCOUNTS row values: a random salt and SHA-256(salt bytes + GBK password) in hex.
void insertAccount(SqliteDb& db, const QString& user, const QString& password) {
    // The salt is 32 hex characters. Its Latin-1 bytes are hashed before the GBK password, and the
    // stored hash is 64 lowercase hex characters.
    const QString salt = randomText(32, "0123456789abcdef");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toLatin1());
    hash.addData(ToGbk(password));
    SqliteStatement insert(
        db, "INSERT INTO DB_ACCOUNTS (USER_NAME, SALT, PASSWORD_HASH) VALUES (?1, ?2, ?3)");
    // User names are stored upper-cased, so lookups must compare upper-cased names.
    insert.bind(1, user.toUpper());
    insert.bind(2, salt);
    insert.bind(3, QString::fromLatin1(hash.result().toHex()));
    insert.run();
}

int insertStaff(SqliteDb& db, const StationKeys& keys, const PasswordKeys& passwordKeys) {
    // Both statements are prepared once and rebound for every seed row.
    SqliteStatement staff(db, "INSERT INTO BM_YGBM00 (YGBH00, XKH000, YGXM00, KSBM00, KSMC00, "
                              "YHKL00, DLMM00, CZBZ00) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    SqliteStatement card(db, "INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, YGBH00, KMH000, "
                             "ZT0000, ICKMM0, FKRQ00, FKRYGB) "
                             "VALUES (?1, ?2, 'SLE4442', ?3, ?4, 1, ?5, '20200101', 1001)");
    int count = 0;
    for (const auto& row : readTsv(QStringLiteral("seed/staff.tsv"))) {
        const qint32 number = row.value(QStringLiteral("YGBH00")).toInt();
        const QString form = row.value(QStringLiteral("FORM"));
        const QByteArray password = ToGbk(row.value(QStringLiteral("PASSWORD")));
        QString digest;
        QString oldForm;
        // FORM picks what goes into YHKL00 and DLMM00. "digest" fills both. "old" and "sentinel"
        // leave YHKL00 an empty string. "emptymark" stores the station key's mark as is. Any other
        // value aborts the build.
        if (form == QLatin1String("digest")) {
            digest = QString::fromLatin1(StaffPasswordDigest(number, password, passwordKeys));
            oldForm = QString::fromLatin1(ScrambleOldPassword(password, passwordKeys));
        } else if (form == QLatin1String("old")) {
            oldForm = QString::fromLatin1(ScrambleOldPassword(password, passwordKeys));
        } else if (form == QLatin1String("emptymark")) {
            oldForm = keys.require(QStringLiteral("KEYS"), QStringLiteral("EmptyOldMark"));
        } else if (form == QLatin1String("sentinel")) {
            oldForm = QString::fromLatin1(ScrambleOldPassword(QByteArray(), passwordKeys));
        } else {
            throw StationError(QStringLiteral("seed/staff.tsv：未知的密码形式 %1").arg(form));
        }
        staff.bind(1, qint64(number));
        staff.bind(2, row.value(QStringLiteral("XKH000")));
        staff.bind(3, row.value(QStringLiteral("YGXM00")));
        // Every seeded staff member belongs to department JYK.
        staff.bind(4, QStringLiteral("JYK"));
        staff.bind(5, row.value(QStringLiteral("KSMC00")));
        staff.bind(6, digest);
        staff.bind(7, oldForm);
        staff.bind(8, row.value(QStringLiteral("CZBZ00")));
        staff.run();

        const QString cardNo = row.value(QStringLiteral("CARD_NO"));
        // Only rows with CARD_NO get an IC card. For staff number 1001 the card's KMH000 is
        // "YG1001". An empty card password is stored as a null text.
        if (!cardNo.isEmpty()) {
            const QString cardPassword = row.value(QStringLiteral("CARD_PASSWORD"));
            card.bind(1, cardNo);
            card.bind(2, row.value(QStringLiteral("CARD_INNER")));
            card.bind(3, qint64(number));
            card.bind(4, QStringLiteral("YG%1").arg(number));
            card.bind(5, cardPassword.isEmpty() ? QString()
                                                : QString::fromLatin1(ScrambleOldPassword(
                                                      ToGbk(cardPassword), passwordKeys)));
            card.run();
        }
        // The count includes staff without a card.
        ++count;
    }
    return count;
}

// The schema account's password, in XT_DBMS00 in the pair form (with the hospital id) and in
// the old form, and the two accounts the engine accepts.
void insertAccounts(SqliteDb& db, const StationKeys& keys, const PasswordKeys& passwordKeys,
                    DemoDatabaseSummary& summary) {
    const auto rows = readTsv(QStringLiteral("seed/accounts.tsv"));
    // At least one schema user is required, since the summary and the main connection depend on
    // it.
    if (rows.isEmpty())
        throw StationError(QStringLiteral("seed/accounts.tsv 中没有数据库用户"));
    SqliteStatement dbms(db, "INSERT INTO XT_DBMS00 (SJKYH0, SJKMM0, SJKKL0, SYZT00, BZ0000) "
                             "VALUES (?1, ?2, ?3, '1', ?4)");
    for (const auto& row : rows) {
        const QString user = row.value(QStringLiteral("USER_NAME")).toUpper();
        const QString hospital = row.value(QStringLiteral("HOSPITAL_ID"));
        QString password = row.value(QStringLiteral("PASSWORD"));
        // A blank seed password becomes 12 random characters from an alphabet without 0, 1, l or
        // o.
        if (password.isEmpty())
            password = randomText(12, "abcdefghijkmnpqrstuvwxyz23456789");
        const QByteArray pair = ScramblePair(ToGbk(hospital), ToGbk(password), passwordKeys);
        // An empty pair means the hospital id could not be scrambled, which the message reports as
        // longer than 8 characters.
        if (pair.isEmpty())
            throw StationError(
                QStringLiteral("seed/accounts.tsv：医院编号 %1 超过8个字符").arg(hospital));
        dbms.bind(1, user);
        dbms.bind(2, QString::fromLatin1(ScrambleOldPassword(ToGbk(password), passwordKeys)));
        dbms.bind(3, QString::fromLatin1(pair));
        dbms.bind(4, QStringLiteral("检验系统数据库用户"));
        dbms.run();
        // Each schema user also gets a DB_ACCOUNTS row with the same plain password.
        insertAccount(db, user, password);
        // Only the first seed row sets the summary's schema user and hospital id.
        if (summary.schemaUser.isEmpty()) {
            summary.schemaUser = user;
            summary.hospitalId = hospital;
        }
    }
    // The FIRSTLOGIN name and password come from the station keys and are hashed like the others.
    const QString firstUser = keys.require(QStringLiteral("FIRSTLOGIN"), QStringLiteral("Name"));
    insertAccount(db, firstUser,
                  keys.require(QStringLiteral("FIRSTLOGIN"), QStringLiteral("Pass")));
    summary.firstUser = firstUser.toUpper();
}

void removeDatabaseFiles(const QString& path) {
    // The WAL, shared-memory and journal side files go too, so stale ones cannot attach to a new
    // file of the same name.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QByteArray DemoResource(const QString& name) {
    // Resources are read from the ":/demo/" prefix compiled into the program.
    QFile file(QStringLiteral(":/demo/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(QStringLiteral("找不到演示数据文件 %1").arg(name));
    return file.readAll();
}

QString DemoSchemaPassword(const QString& path, const StationKeys& keys, const QString& user) {
    const PasswordKeys passwordKeys = PasswordKeys::fromStationKeys(keys);
    SqliteDb db(path);
    // Only active rows (SYZT00 = '1') match, case-insensitively on the user name, and only the
    // first match is used.
    SqliteStatement row(db, "SELECT SJKKL0, SJKMM0 FROM XT_DBMS00 WHERE SYZT00 = '1' AND "
                            "upper(SJKYH0) = ?1");
    row.bind(1, user.toUpper());
    if (!row.step())
        throw StationError(QStringLiteral("XT_DBMS00 中没有用户 %1").arg(user));
    const QByteArray pair = row.text(0).trimmed().toLatin1();
    const QByteArray old = row.text(1).trimmed().toLatin1();
    row.reset();
    // The pair form wins. The old form is used only when SJKKL0 is empty.
    if (!pair.isEmpty())
        return FromGbk(UnscramblePair(pair, passwordKeys).second);
    return FromGbk(UnscrambleOldPassword(old, passwordKeys));
}

QStringList DemoSeedScripts() {
    return {QStringLiteral("seed/reference.sql"), QStringLiteral("seed/patients.sql"),
            QStringLiteral("seed/requests.sql"), QStringLiteral("seed/results.sql"),
            QStringLiteral("seed/microbiology.sql")};
}

QStringList DemoStationObjects() {
    return {QStringLiteral("JY_YW0000"),     QStringLiteral("VW_JY_YW0000"),
            QStringLiteral("BM_BRXXB0"),     QStringLiteral("BM_YGBM00"),
            QStringLiteral("BM_ZLZD00"),     QStringLiteral("IC_YHXX00"),
            QStringLiteral("IC_KLDM00"),     QStringLiteral("IC_YYID00"),
            QStringLiteral("XT_XTCS00"),     QStringLiteral("XT_YYXT00"),
            QStringLiteral("XT_XTLJ00"),     QStringLiteral("XT_ERROR0"),
            QStringLiteral("XT_DBMS00"),     QStringLiteral("XT_YYXX00"),
            QStringLiteral("VW_JY_BBTHDY"),  QStringLiteral("VW_JY_JYJG00"),
            QStringLiteral("VW_JY_XJJG00"),  QStringLiteral("JY_XJBGJG"),
            QStringLiteral("JY_KSSZD0"),     QStringLiteral("JY_XJJGPY"),
            QStringLiteral("VW_JY_YGQXZD"),  QStringLiteral("sick_basic_info"),
            QStringLiteral("ORA_SEQUENCES"), QStringLiteral("DB_ACCOUNTS")};
}

DemoDatabaseSummary BuildDemoDatabase(const QString& path, const DemoDatabaseOptions& options) {
    // An invalid date falls back to the current date. A fixed date makes DEMO_DAY and the hospital
    // functions reproducible.
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    const PasswordKeys passwordKeys = PasswordKeys::fromStationKeys(options.keys);
    const QString building = path + QStringLiteral(".building");
    // A partial file left by an earlier failed build is removed first.
    removeDatabaseFiles(building);

    DemoDatabaseSummary summary;
    {
        SqliteDb db(building);
        // The file is new and is only renamed into place when complete: no journal needed.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
        // The function is registered before any script runs, because the seed scripts call
        // DEMO_DAY.
        sqlite3_create_function_v2(db.handle(), "DEMO_DAY", 1, SQLITE_UTF8,
                                   const_cast<QDate*>(&today), demoDay, nullptr, nullptr, nullptr);
        // Hospital functions on this connection see noon of the chosen today as the current time.
        RegisterHospitalFunctions(db.handle(), [today] { return QDateTime(today, QTime(12, 0)); });

        db.exec(DemoResource(QStringLiteral("schema.sql")), QStringLiteral("schema.sql"));
        // The seed scripts, staff and accounts commit together. If any step throws, the target
        // path is never touched.
        db.exec("BEGIN");
        for (const QString& script : DemoSeedScripts())
            db.exec(DemoResource(script), script);
        summary.staff = insertStaff(db, options.keys, passwordKeys);
        insertAccounts(db, options.keys, passwordKeys, summary);
        db.exec("COMMIT");
        // Volume rows are added after the commit, only when requestRows is positive, and dated
        // from the same today.
        if (options.volume.requestRows > 0) {
            VolumeOptions volume = options.volume;
            volume.today = today;
            summary.volume = AddDemoVolume(db, volume);
        }
        QElapsedTimer timer;
        timer.start();
        db.exec("ANALYZE");
        summary.analyzeSeconds = timer.nsecsElapsed() / 1e9;
        // Readers never wait for a writer and see committed data only, as on the server.
        db.exec("PRAGMA journal_mode = WAL");
        summary.patients = db.scalar("SELECT count(*) FROM BM_BRXXB0").toLongLong();
        summary.requestRows = db.scalar("SELECT count(*) FROM JY_YW0000").toLongLong();
    }
    // The old database and its side files are removed before the rename. If the rename then fails,
    // nothing is left at the path.
    removeDatabaseFiles(path);
    if (!QFile::rename(building, path))
        throw StationError(QStringLiteral("无法写入数据库文件 %1").arg(path));
    return summary;
}

void OpenDemoMainConnection(Connection& connection, const QString& path, const StationKeys& keys) {
    // The hospital functions are enabled before the connection opens.
    UseHospitalFunctionsOnEmbeddedConnections();
    connection.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path);
    connection.setParam(QStringLiteral("USER NAME"), QStringLiteral("kx_Hospital"));
    // The password is recovered from XT_DBMS00 in the same file, so it matches even when the build
    // generated it at random.
    connection.setParam(QStringLiteral("PASSWORD"), DemoSchemaPassword(path, keys));
    connection.open();
}
