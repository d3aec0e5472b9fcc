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

void rollBackQuietly(Query& query) {
    try {
        ExecSqlOn(query, QStringLiteral("RollBack"));
    } catch (const StationError&) {
    }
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
        rollBackQuietly(query);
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
    return fromGbk(UnscramblePair(stored, keys).second);
}

bool fail(Station& station, const QString& caption, const QString& message) {
    if (!message.isEmpty())
        CaptionErrorBox(station, caption, message);
    station.terminationRequested = true;
    return false;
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
    // 1. Server and schema account.
    const IniFile login = IniFile::load(station.programFile(QStringLiteral("Login.INI")));
    const QString serverName =
        login.value(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("ORCL"));
    const QString userName = login.value(QStringLiteral("MAIN"), QStringLiteral("USERNAME"),
                                         QStringLiteral("kx_Hospital"));
    const QString schema = TrimText(userName);
    const QString odbcDriver = login.value(QStringLiteral("MAIN"), QStringLiteral("ODBCDRIVER"));
    db.Database1.setParam(QStringLiteral("ODBC DRIVER"), odbcDriver);
    db.DBHis.setParam(QStringLiteral("ODBC DRIVER"), odbcDriver);

    // 2. The first account, in the pair form; the built-in account when the file has none.
    const PasswordKeys keys = PasswordKeys::fromStationKeys(station.keys);
    const IniFile firstLogin = IniFile::load(station.programFile(QStringLiteral("FirstLogin.INI")));
    auto firstValue = [&](const QString& key, const QString& builtInFirst,
                          const QString& builtInSecond) {
        if (firstLogin.contains(QStringLiteral("MAIN"), key))
            return toGbk(firstLogin.value(QStringLiteral("MAIN"), key));
        return ScramblePair(
            toGbk(station.keys.require(QStringLiteral("FIRSTLOGIN"), builtInFirst)),
            toGbk(station.keys.require(QStringLiteral("FIRSTLOGIN"), builtInSecond)), keys);
    };
    const QString firstPass =
        secondOfPair(firstValue(QStringLiteral("FirstPass"), QStringLiteral("PassFirst"),
                                QStringLiteral("Pass")),
                     keys);
    const QString firstUser =
        secondOfPair(firstValue(QStringLiteral("FirstName"), QStringLiteral("NameFirst"),
                                QStringLiteral("Name")),
                     keys);

    // 3. First connection.
    try {
        db.Database1.close();
        db.Database1.setParam(QStringLiteral("SERVER NAME"), serverName);
        db.Database1.setParam(QStringLiteral("USER NAME"), firstUser);
        db.Database1.setParam(QStringLiteral("PassWord"), firstPass);
        db.Database1.setLoginPrompt(false);
        db.Database1.setKeepConnection(true);
        db.DBHis.close();
        db.Database1.open();
    } catch (const StationError&) {
        return fail(station, caption, QStringLiteral("第一次连接数据库失败！"));
    }

    // 4, 5. The first connection's server session.
    const QString firstNote =
        firstUser + QStringLiteral("@0:") + QString::fromLatin1(StaffPasswordDigest(0, "0", keys));
    ServerSession session;
    try {
        session = readServerSession(db.Query1);
    } catch (const StationError&) {
        return fail(station, caption, QStringLiteral("意外错误，请查询网络是否正常！"));
    }

    // 6. First session row, in the schema owner's table.
    const QString noInsertRight = QStringLiteral("用户") + firstUser + QStringLiteral(" 对") +
                                  schema +
                                  QStringLiteral(".XT_XTLJ00 没有Insert权限，请系统管理员赋权！");
    if (!isPlainIdentifier(schema))
        return fail(station, caption, noInsertRight);
    QString rowError;
    if (!writeSessionRow(db.Query1, station, schema + QStringLiteral(".XT_XTLJ00"), systemCode,
                         session, caption, firstNote, &rowError)) {
        const QString blocked = sessionRowBlocked(rowError);
        return fail(station, caption, blocked.isEmpty() ? noInsertRight : blocked);
    }

    // 7-9. The schema password: pair form in SJKKL0, or the old form in SJKMM0 (a table
    // without SJKKL0 reads the old column under the new name).
    db.Query1.close();
    bool pairForm = true;
    const QVariantMap account{{QStringLiteral("SJKYH0"), schema.toUpper()}};
    try {
        PrepareQuery(db.Query1, startup_statements::kSchemaPassword, account);
        db.Query1.open();
    } catch (const StationError&) {
        try {
            PrepareQuery(db.Query1, startup_statements::kSchemaPasswordOldTable, account);
            db.Query1.open();
            pairForm = false;
        } catch (const StationError& e) {
            return fail(station, caption, QStringLiteral("无法打开表XT_DBMS00!") + e.message());
        }
    }
    QString stored = TrimText(db.Query1.asText(QStringLiteral("SJKKL0")));
    if (pairForm && stored.isEmpty()) {
        pairForm = false;
        stored = TrimText(db.Query1.asText(QStringLiteral("SJKMM0")));
    }
    db.Query1.close();

    // 10. Unscramble; a pair text that is not hexadecimal ends the start-up.
    QString hospitalId;
    QString schemaPassword;
    if (pairForm) {
        const PairValues pair = UnscramblePair(toGbk(stored), keys);
        hospitalId = fromGbk(pair.first);
        schemaPassword = fromGbk(pair.second);
    } else {
        schemaPassword = fromGbk(UnscrambleOldPassword(toGbk(stored), keys));
    }

    // 11. Main connection.
    try {
        db.DBHis.close();
        db.DBHis.setParam(QStringLiteral("SQLPASSTHRU MODE"),
                          QStringLiteral("SHARED NOAUTOCOMMIT"));
        db.DBHis.setParam(QStringLiteral("SERVER NAME"), serverName);
        db.DBHis.setParam(QStringLiteral("USER NAME"), userName);
        db.DBHis.setParam(QStringLiteral("PassWord"), schemaPassword);
        db.DBHis.setLoginPrompt(false);
        db.DBHis.setKeepConnection(true);
        db.DBHis.open();
        db.Database1.close();
    } catch (const StationError& e) {
        return fail(station, caption, QStringLiteral("数据库连接失败！") + e.message());
    }

    // 12. The hospital named with the password must be listed.
    if (pairForm) {
        try {
            PrepareQuery(db.QryCmd, startup_statements::kHospitalListed,
                         {{QStringLiteral("YYID00"), TrimText(hospitalId)}});
            db.QryCmd.open();
            const bool listed = !db.QryCmd.isEmpty();
            db.QryCmd.close();
            if (!listed)
                return fail(station, caption, QStringLiteral("无法连接数据库！"));
        } catch (const StationError&) {
            return fail(station, caption, QStringLiteral("无法连接数据库！"));
        }
    }

    // 13-15. Second session row, on the main connection (not guarded: the start-up reports).
    const QString mainNote = userName + QStringLiteral("@0:0");
    session = readServerSession(db.QryCmd);
    if (!writeSessionRow(db.QryCmd, station, QStringLiteral("XT_XTLJ00"), systemCode, session,
                         caption, mainNote, &rowError))
        return fail(station, caption, sessionRowBlocked(rowError));

    // Old session rows go now and then, outside the busy hours.
    if (ShouldCleanSessionRows(station.clock->now().toString(QStringLiteral("HH:mm:ss")))) {
        try {
            ExecSqlOn(db.QryCmd, startup_statements::kOldSessionRowsCleanup);
            ExecSqlOn(db.QryCmd, QStringLiteral("Commit"));
        } catch (const StationError&) {
            rollBackQuietly(db.QryCmd);
            return fail(station, caption, QString());
        }
    }

    // 16.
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
