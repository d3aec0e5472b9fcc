#include "signin/staff_sign_in.h"

#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "messages/message_helpers.h"
#include "platform/gbk.h"
#include "platform/text_utils.h"
#include "signin/password_forms.h"
#include "signin/signin_statements.h"

#include <limits>
#include <optional>

namespace {

// Login.INI [LOGIN]: who may sign in without typing (read at every call, so an administrator
// can switch it without restarting).
struct AutoSignIn {
    QString user;
    QString pass;
    bool on = false;
};

AutoSignIn readAutoSignIn(const Station& station, const QString& userCode, const QString& password,
                          const QString& caption) {
    const IniFile ini = IniFile::load(station.programFile(QStringLiteral("Login.INI")));
    const QString section = QStringLiteral("LOGIN");
    AutoSignIn a;
    const QString allowed =
        TrimText(ini.value(section, QStringLiteral("AUTOLOGIN"), QStringLiteral("N")));
    a.user = TrimText(ini.value(section, QStringLiteral("AUTOUSER")));
    a.pass = TrimText(ini.value(section, QStringLiteral("AUTOPASS")));
    a.on = allowed == QLatin1String("Y") && a.user == TrimText(userCode) &&
           a.pass == TrimText(password) && caption.contains(QStringLiteral("自动登录"));
    return a;
}

struct Member {
    int staffNo = 0;
    QString newPwd; // YHKL00 trimmed: the staff digest, empty until set
    QString oldPwd; // DLMM00 trimmed: the old form (the card password in the card modes)
};

// The member lookup of the mode; nothing when the statement fails or finds no one.
std::optional<Member> lookUpMember(Query& query, const QString& mode, const QString& flag,
                                   const QString& userCode) {
    query.close();
    query.clear();
    if (mode == QLatin1String("1") || mode == QLatin1String("2")) {
        query.add(signin_statements::kMemberByCard);
    } else if (flag == QLatin1String("-1")) {
        query.add(signin_statements::kMemberWithoutDigest);
    } else {
        query.add(signin_statements::kMember);
    }
    query.bindValue(QStringLiteral("XKH000"), UpperAscii(userCode));
    try {
        query.open();
        if (query.isEmpty())
            return std::nullopt;
        const qlonglong staffNo = query.asInteger(QStringLiteral("YGBH00"));
        // A staff number that does not fit the station's integer finds no one rather than
        // signing in as some other number.
        if (staffNo < std::numeric_limits<int>::min() || staffNo > std::numeric_limits<int>::max())
            return std::nullopt;
        Member m;
        m.staffNo = static_cast<int>(staffNo);
        m.newPwd = TrimText(query.asText(QStringLiteral("YHKL00")));
        m.oldPwd = TrimText(query.asText(QStringLiteral("DLMM00")));
        return m;
    } catch (const StationError&) {
        return std::nullopt;
    }
}

// The staff digest of a typed password; nothing when none can be made for this staff number.
std::optional<QString> digestOf(int staffNo, const QString& password, const PasswordKeys& keys) {
    try {
        return QString::fromLatin1(StaffPasswordDigest(staffNo, ToGbk(password), keys));
    } catch (const StationError&) {
        return std::nullopt;
    }
}

void execAndCommit(Query& query, const QString& sql, SqlParams params, const QString& commit) {
    ExecSqlOn(query, sql, params);
    ExecSqlOn(query, commit);
}

// The system's sign-in mode (DLFS00) and password flag (MMXSF0), trimmed.
struct SignInSettings {
    QString mode;
    QString flag;
};

// Sign-in settings of the system; nothing without its row. A schema without the password flag
// column still signs in, with the flag read as "-1" (no digest bookkeeping at all).
std::optional<SignInSettings> readSignInSettings(Query& query, const QString& systemCode) {
    const QString xtdm = QStringLiteral("XTDM00");
    try {
        PrepareQuery(query, signin_statements::kSignInSettings, {{xtdm, systemCode}});
        query.open();
    } catch (const StationError&) {
        PrepareQuery(query, signin_statements::kSignInSettingsWithoutFlag, {{xtdm, systemCode}});
        query.open();
    }
    if (query.isEmpty())
        return std::nullopt;
    SignInSettings settings{TrimText(query.asText(QStringLiteral("DLFS00"))),
                            TrimText(query.asText(QStringLiteral("MMXSF0")))};
    query.close();
    return settings;
}

// The code of the mode for a member who is not found (or the user code "0").
int memberNotFound(const QString& mode) {
    if (mode == QLatin1String("1"))
        return SignInNoCard;
    if (mode == QLatin1String("2"))
        return SignInNoCardMember;
    return SignInNoMember;
}

// Whether the typed password is the member's digest (`digestCheck`) or old form (or the mark
// that stands for an empty password).
bool passwordAccepted(const Station& station, const Member& member, bool digestCheck,
                      const QString& password, const PasswordKeys& keys) {
    if (digestCheck) {
        const std::optional<QString> expected = digestOf(member.staffNo, password, keys);
        return expected && TrimText(*expected) == member.newPwd;
    }
    const QString& mark =
        station.keys.require(QStringLiteral("KEYS"), QStringLiteral("EmptyOldMark"));
    const QByteArray expected =
        member.oldPwd == mark ? QByteArray() : UnscrambleOldPassword(ToGbk(member.oldPwd), keys);
    return TrimBytes(expected) == ToGbk(TrimText(password));
}

// Algorithm upgrade: the member moves from the old form to the staff digest, and a box tells
// the user. An empty old password becomes the user code in the password mode, except on the
// systems "8" and "Z", which keep it empty.
void upgradeToDigest(Station& station, Query& query, const Member& member, const QString& mode,
                     const QString& systemCode, const QString& userCode, const QString& password,
                     const PasswordKeys& keys) {
    const QString typed = TrimText(password);
    QString newPlain;
    if (!typed.isEmpty())
        newPlain = typed;
    else if (mode == QLatin1String("0") && systemCode != QLatin1String("8") &&
             systemCode != QLatin1String("Z"))
        newPlain = TrimText(userCode);
    const QString digest =
        TrimText(QString::fromLatin1(StaffPasswordDigest(member.staffNo, ToGbk(newPlain), keys)));

    PrepareQuery(query, signin_statements::kSetStaffDigest);
    query.bindSecret(QStringLiteral("YHKL00"), digest);
    query.bindValue(QStringLiteral("YGBH00"), member.staffNo);
    query.exec();
    ExecSqlOn(query, QStringLiteral("commit"));

    // The new password is named only when it was set here from an empty one (it is then the
    // user code, which the box names anyway). A typed password that happens to equal the user
    // code did not change and is not repeated on screen.
    QString note = QStringLiteral("密码不变。");
    if (typed.isEmpty() && newPlain == userCode && mode == QLatin1String("0"))
        note = QStringLiteral("原密码为空，新密码为") + newPlain + QStringLiteral("。");
    CaptionBox(station, QStringLiteral("算法升级"),
               QStringLiteral("用户") + userCode + QStringLiteral(" 已经启用新密码算法，") + note,
               BoxInformation);
}

} // namespace

int VerifyStaffSignIn(Station& station, Query& query, const QString& systemCode,
                      const QString& userCode, const QString& password, const QString& caption) {
    const AutoSignIn autoSignIn = readAutoSignIn(station, userCode, password, caption);
    const std::optional<SignInSettings> settings = readSignInSettings(query, systemCode);
    if (!settings)
        return SignInNoSystem;
    const QString& flag = settings->flag;
    const QString mode = settings->mode == QLatin1String("Z") && !autoSignIn.on
                             ? QStringLiteral("0")
                             : settings->mode;

    if (userCode == QLatin1String("0"))
        return memberNotFound(mode);
    const bool passwordMode = mode == QLatin1String("0") || mode == QLatin1String("Z");
    const bool cardMode = mode == QLatin1String("1") || mode == QLatin1String("2");
    if (!passwordMode && !cardMode)
        return SignInNoMember;

    const std::optional<Member> member = lookUpMember(query, mode, flag, userCode);
    if (!member)
        return memberNotFound(mode);
    if (autoSignIn.on && mode == QLatin1String("Z")) {
        const QString stored = flag == QLatin1String("1") ? member->newPwd : member->oldPwd;
        return autoSignIn.pass == TrimText(stored) ? member->staffNo : SignInWrongCardPassword;
    }
    if (mode == QLatin1String("2"))
        return member->staffNo;

    // The password is checked in the form stored for the member: the staff digest once it is in
    // force, otherwise the old form.
    const PasswordKeys keys = PasswordKeys::fromStationKeys(station.keys);
    const bool digestCheck = (mode == QLatin1String("1") && flag == QLatin1String("1")) ||
                             (mode == QLatin1String("0") && !member->newPwd.isEmpty());
    if (!passwordAccepted(station, *member, digestCheck, password, keys))
        return mode == QLatin1String("0") ? SignInWrongPassword : SignInWrongCardPassword;

    if (flag != QLatin1String("-1") && flag != QLatin1String("1")) {
        execAndCommit(query, signin_statements::kDigestInForce,
                      {{QStringLiteral("XTDM00"), systemCode}}, QStringLiteral("COMMIT"));
    }
    if (!digestCheck && flag != QLatin1String("-1"))
        upgradeToDigest(station, query, *member, mode, systemCode, userCode, password, keys);
    return member->staffNo;
}
