#include "startup/connect_database.h"

#include "core/ini_file.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "platform/gbk.h"
#include "platform/text_utils.h"
#include "signin/password_forms.h"
#include "signin/staff_sign_in.h"
#include "startup/startup_statements.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The PC's own address, as the session rows record it.
QString GetLocalIP(Station& station) {
    return station.platform->localIPv4();
}

struct ServerSession {
    QString sid;
    QString serial;
    QString program;
};

ServerSession readServerSession(Query& query) {
    query.close();
    query.clear();
    query.add(startup_statements::kServerSession);
    query.open();
    ServerSession session{TrimText(query.asText(QStringLiteral("SID"))),
                          TrimText(query.asText(QStringLiteral("serial#"))),
                          TrimText(query.asText(QStringLiteral("PROGRAM")))};
    query.close();
    return session;
}

// The values of a session row; every one is bound.
void bindSessionRow(Query& query, Station& station, const QString& systemCode,
                    const ServerSession& session, const QString& caption, const QString& note) {
    query.bindValue(QStringLiteral("IP0000"), GetLocalIP(station));
    query.bindValue(QStringLiteral("XTDM00"), systemCode);
    query.bindValue(QStringLiteral("PROGRAM"), session.program);
    query.bindValue(QStringLiteral("CAPTION"), TrimText(caption));
    query.bindValue(QStringLiteral("SID000"), session.sid);
    query.bindValue(QStringLiteral("SERIAL"), session.serial);
    query.bindValue(QStringLiteral("BZ0000"), TrimText(note));
}

// Inserts a session row into the table on the query's connection and commits; on failure rolls
// back and, when error is given, leaves the database's message there.
bool writeSessionRow(Query& query, Station& station, const QString& table,
                     const QString& systemCode, const ServerSession& session,
                     const QString& caption, const QString& note, QString* error = nullptr) {
    query.clear();
    query.add(startup_statements::sessionRowInsert(table));
    bindSessionRow(query, station, systemCode, session, caption, note);
    try {
        query.exec();
        query.close();
        ExecSqlOn(query, QStringLiteral("Commit"));
        return true;
    } catch (const StationError& e) {
        RollBackQuietly(query);
        if (error)
            *error = e.message();
        return false;
    }
}

// A session row that could not be written because the database is held by another writer or
// can only be read is not a missing right: the message says which, with the database's own
// words, so that whoever restarts the station knows what to mend. Empty for any other cause.
QString sessionRowBlocked(const QString& error) {
    static const QStringList locked = {QStringLiteral("database is locked"),
                                       QStringLiteral("database table is locked"),
                                       QStringLiteral("ORA-00054")};
    static const QStringList readOnly = {QStringLiteral("readonly database"),
                                         QStringLiteral("read-only"), QStringLiteral("ORA-16000")};
    auto mentions = [&error](const QStringList& texts) {
        return std::any_of(texts.begin(), texts.end(), [&error](const QString& text) {
            return error.contains(text, Qt::CaseInsensitive);
        });
    };
    if (mentions(locked))
        return QStringLiteral("数据库被其他程序锁定，无法写入连接记录，请稍后重新启动！") + error;
    if (mentions(readOnly))
        return QStringLiteral("数据库只读，无法写入连接记录，请检查数据库的写权限！") + error;
    return QString();
}

// A schema name goes into the statement text as an identifier: only a plain Oracle name is
// accepted there.
bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    return identifier.match(name).hasMatch();
}

QString secondOfPair(const QByteArray& stored, const PasswordKeys& keys) {
    return FromGbk(UnscramblePair(stored, keys).second);
}

bool fail(Station& station, const QString& caption, const QString& message) {
    if (!message.isEmpty())
        CaptionErrorBox(station, caption, message);
    station.terminationRequested = true;
    return false;
}

// What every step of the connection works with.
struct Connecting {
    Station& station;
    TfrmDB& db;
    const QString& systemCode;
    const QString& caption;
    const PasswordKeys keys;

    bool fail(const QString& message) const { return ::fail(station, caption, message); }
};

// The server and the schema account, from Login.INI.
struct ServerAccount {
    QString serverName;
    QString userName;
    QString schema; // the user name trimmed: the owner of the first session table
};

// The first account, which may read the schema password.
struct FirstAccount {
    QString user;
    QString password;
};

// The schema password as XT_DBMS00 keeps it, unscrambled.
struct SchemaPassword {
    bool pairForm = true; // the pair form also names the hospital
    QString hospitalId;
    QString password;
};

// Reads the server and the schema account from Login.INI and gives both connections its ODBC
// driver.
ServerAccount readServerAccount(const Connecting& c) {
    const IniFile login = IniFile::load(c.station.programFile(QStringLiteral("Login.INI")));
    ServerAccount account;
    account.serverName =
        login.value(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("ORCL"));
    account.userName = login.value(QStringLiteral("MAIN"), QStringLiteral("USERNAME"),
                                   QStringLiteral("kx_Hospital"));
    account.schema = TrimText(account.userName);
    const QString odbcDriver = login.value(QStringLiteral("MAIN"), QStringLiteral("ODBCDRIVER"));
    c.db.Database1.setParam(QStringLiteral("ODBC DRIVER"), odbcDriver);
    c.db.DBHis.setParam(QStringLiteral("ODBC DRIVER"), odbcDriver);
    return account;
}

// The first account from FirstLogin.INI in the pair form; the built-in account of Keys.INI
// where the file has none.
FirstAccount readFirstAccount(const Connecting& c) {
    const IniFile firstLogin =
        IniFile::load(c.station.programFile(QStringLiteral("FirstLogin.INI")));
    auto firstValue = [&](const QString& key, const QString& builtInFirst,
                          const QString& builtInSecond) {
        if (firstLogin.contains(QStringLiteral("MAIN"), key))
            return ToGbk(firstLogin.value(QStringLiteral("MAIN"), key));
        return ScramblePair(
            ToGbk(c.station.keys.require(QStringLiteral("FIRSTLOGIN"), builtInFirst)),
            ToGbk(c.station.keys.require(QStringLiteral("FIRSTLOGIN"), builtInSecond)), c.keys);
    };
    FirstAccount account;
    account.password = secondOfPair(firstValue(QStringLiteral("FirstPass"),
                                               QStringLiteral("PassFirst"), QStringLiteral("Pass")),
                                    c.keys);
    account.user = secondOfPair(firstValue(QStringLiteral("FirstName"), QStringLiteral("NameFirst"),
                                           QStringLiteral("Name")),
                                c.keys);
    return account;
}

bool openFirstConnection(const Connecting& c, const ServerAccount& server,
                         const FirstAccount& first) {
    TfrmDB& db = c.db;
    try {
        db.Database1.close();
        db.Database1.setParam(QStringLiteral("SERVER NAME"), server.serverName);
        db.Database1.setParam(QStringLiteral("USER NAME"), first.user);
        db.Database1.setParam(QStringLiteral("PassWord"), first.password);
        db.Database1.setLoginPrompt(false);
        db.Database1.setKeepConnection(true);
        db.DBHis.close();
        db.Database1.open();
    } catch (const StationError&) {
        return c.fail(QStringLiteral("第一次连接数据库失败！"));
    }
    return true;
}

// The first connection's server session, recorded in the schema owner's session table.
bool registerFirstSession(const Connecting& c, const ServerAccount& server,
                          const FirstAccount& first) {
    const QString note = first.user + QStringLiteral("@0:") +
                         QString::fromLatin1(StaffPasswordDigest(0, "0", c.keys));
    ServerSession session;
    try {
        session = readServerSession(c.db.Query1);
    } catch (const StationError&) {
        return c.fail(QStringLiteral("意外错误，请查询网络是否正常！"));
    }

    const QString noInsertRight = QStringLiteral("用户") + first.user + QStringLiteral(" 对") +
                                  server.schema +
                                  QStringLiteral(".XT_XTLJ00 没有Insert权限，请系统管理员赋权！");
    if (!isPlainIdentifier(server.schema))
        return c.fail(noInsertRight);
    QString rowError;
    if (!writeSessionRow(c.db.Query1, c.station, server.schema + QStringLiteral(".XT_XTLJ00"),
                         c.systemCode, session, c.caption, note, &rowError)) {
        const QString blocked = sessionRowBlocked(rowError);
        return c.fail(blocked.isEmpty() ? noInsertRight : blocked);
    }
    return true;
}

// The schema password: the pair form in SJKKL0, or the old form in SJKMM0 (a table without
// SJKKL0 reads the old column under the new name). A pair text that is not hexadecimal raises
// StationError, which ends the start-up.
bool readSchemaPassword(const Connecting& c, const ServerAccount& server,
                        SchemaPassword& schemaPassword) {
    Query& query = c.db.Query1;
    query.close();
    bool pairForm = true;
    const QVariantMap account{{QStringLiteral("SJKYH0"), server.schema.toUpper()}};
    try {
        PrepareQuery(query, startup_statements::kSchemaPassword, account);
        query.open();
    } catch (const StationError&) {
        try {
            PrepareQuery(query, startup_statements::kSchemaPasswordOldTable, account);
            query.open();
            pairForm = false;
        } catch (const StationError& e) {
            return c.fail(QStringLiteral("无法打开表XT_DBMS00!") + e.message());
        }
    }
    QString stored = TrimText(query.asText(QStringLiteral("SJKKL0")));
    if (pairForm && stored.isEmpty()) {
        pairForm = false;
        stored = TrimText(query.asText(QStringLiteral("SJKMM0")));
    }
    query.close();

    schemaPassword.pairForm = pairForm;
    if (pairForm) {
        const PairValues pair = UnscramblePair(ToGbk(stored), c.keys);
        schemaPassword.hospitalId = FromGbk(pair.first);
        schemaPassword.password = FromGbk(pair.second);
    } else {
        schemaPassword.password = FromGbk(UnscrambleOldPassword(ToGbk(stored), c.keys));
    }
    return true;
}

// The main connection, DBHis, on the schema account; the first connection is closed then.
bool openMainConnection(const Connecting& c, const ServerAccount& server,
                        const SchemaPassword& schemaPassword) {
    TfrmDB& db = c.db;
    try {
        db.DBHis.close();
        db.DBHis.setParam(QStringLiteral("SQLPASSTHRU MODE"),
                          QStringLiteral("SHARED NOAUTOCOMMIT"));
        db.DBHis.setParam(QStringLiteral("SERVER NAME"), server.serverName);
        db.DBHis.setParam(QStringLiteral("USER NAME"), server.userName);
        db.DBHis.setParam(QStringLiteral("PassWord"), schemaPassword.password);
        db.DBHis.setLoginPrompt(false);
        db.DBHis.setKeepConnection(true);
        db.DBHis.open();
        db.Database1.close();
    } catch (const StationError& e) {
        return c.fail(QStringLiteral("数据库连接失败！") + e.message());
    }
    return true;
}

// The hospital a pair-form password names must be listed.
bool checkHospitalListed(const Connecting& c, const SchemaPassword& schemaPassword) {
    if (!schemaPassword.pairForm)
        return true;
    Query& query = c.db.QryCmd;
    try {
        PrepareQuery(query, startup_statements::kHospitalListed,
                     {{QStringLiteral("YYID00"), TrimText(schemaPassword.hospitalId)}});
        query.open();
        const bool listed = !query.isEmpty();
        query.close();
        if (listed)
            return true;
    } catch (const StationError&) {
    }
    return c.fail(QStringLiteral("无法连接数据库！"));
}

// The main connection's session row (reading the server session is not guarded: the start-up
// reports its failure).
bool registerMainSession(const Connecting& c, const ServerAccount& server) {
    const QString note = server.userName + QStringLiteral("@0:0");
    const ServerSession session = readServerSession(c.db.QryCmd);
    QString rowError;
    if (!writeSessionRow(c.db.QryCmd, c.station, QStringLiteral("XT_XTLJ00"), c.systemCode, session,
                         c.caption, note, &rowError))
        return c.fail(sessionRowBlocked(rowError));
    return true;
}

// Old session rows go now and then, outside the busy hours.
bool cleanOldSessionRows(const Connecting& c) {
    if (!ShouldCleanSessionRows(c.station.clock->now().toString(QStringLiteral("HH:mm:ss"))))
        return true;
    try {
        ExecSqlOn(c.db.QryCmd, startup_statements::kOldSessionRowsCleanup);
        ExecSqlOn(c.db.QryCmd, QStringLiteral("Commit"));
    } catch (const StationError&) {
        RollBackQuietly(c.db.QryCmd);
        return c.fail(QString());
    }
    return true;
}

} // namespace

bool ShouldCleanSessionRows(const QString& timeOfDay) {
    const QString& t = timeOfDay;
    const bool busy = (t >= QLatin1String("07") && t <= QLatin1String("09")) ||
                      (t >= QLatin1String("13") && t <= QLatin1String("15"));
    if (busy || t.size() < 8)
        return false;
    const QChar eighth = t.at(7);
    return eighth == QLatin1Char('0') || eighth == QLatin1Char('3') || eighth == QLatin1Char('6');
}

bool ConnectAndRegisterSession(Station& station, TfrmDB& db, const QString& systemCode,
                               const QString& caption) {
    const Connecting c{station, db, systemCode, caption,
                       PasswordKeys::fromStationKeys(station.keys)};
    const ServerAccount server = readServerAccount(c);
    const FirstAccount first = readFirstAccount(c);
    if (!openFirstConnection(c, server, first) || !registerFirstSession(c, server, first))
        return false;

    SchemaPassword schemaPassword;
    if (!readSchemaPassword(c, server, schemaPassword) ||
        !openMainConnection(c, server, schemaPassword) || !checkHospitalListed(c, schemaPassword) ||
        !registerMainSession(c, server) || !cleanOldSessionRows(c))
        return false;

    db.QryCmd.close();
    return true;
}

bool ConnectWithoutSessionRows(Station& station, TfrmDB& db, const QString& caption) {
    const Connecting c{station, db, station.SystemCode, caption,
                       PasswordKeys::fromStationKeys(station.keys)};
    const ServerAccount server = readServerAccount(c);
    const FirstAccount first = readFirstAccount(c);
    SchemaPassword schemaPassword;
    if (!openFirstConnection(c, server, first) || !readSchemaPassword(c, server, schemaPassword) ||
        !openMainConnection(c, server, schemaPassword) || !checkHospitalListed(c, schemaPassword))
        return false;
    db.QryCmd.close();
    return true;
}

int ConnectDatabase(Station& station, TfrmDB& db, const QString& systemCode,
                    const QString& caption) {
    static_assert(ConnectDatabaseStopped == SignInNoSystem,
                  "the start-up stops on both with one test");
    if (!ConnectAndRegisterSession(station, db, systemCode, caption))
        return ConnectDatabaseStopped;
    return VerifyStaffSignIn(station, db.QryCmd, systemCode, QStringLiteral("0"),
                             QStringLiteral("0"), caption);
}
