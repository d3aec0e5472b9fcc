#pragma once

// The statements of staff sign-in and of the desk's sign-in window, as the station sends them.
// Outside values (the system code, the user code, the staff number and digest) are bound. The
// sign-in, its tests and the statement tests all use these texts.

#include <QString>
#include <QStringList>

namespace signin_statements {

// The sign-in mode and the digest flag of a system (:XTDM00); the second form for a schema
// without the flag column, which reads the flag as "-1".
inline const QString kSignInSettings =
    QStringLiteral(" select DLFS00,MMXSF0 from XT_YYXT00 where XTDM00=:XTDM00");
inline const QString kSignInSettingsWithoutFlag =
    QStringLiteral(" select DLFS00,'-1' MMXSF0 from XT_YYXT00 where XTDM00=:XTDM00");

// The member signing in (:XKH000, the user code in upper case): with the password of the
// member's IC card in the card modes, without the digest column where the flag is "-1",
// otherwise with both password forms.
inline const QStringList kMemberByCard = {
    QStringLiteral(" select b.ICKMM0 DLMM00,a.YHKL00,a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b "
                   "where UPPER(a.XKH000)=:XKH000"),
    QStringLiteral(" and b.ZT0000='1' and a.YGBH00=b.YGBH00 and a.CZBZ00='1' and rownum=1")};
inline const QString kMemberWithoutDigest =
    QStringLiteral(" select YGBH00,' ' YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 "
                   "and CZBZ00 in ('1') ");
inline const QString kMember =
    QStringLiteral(" select YGBH00,YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 "
                   "and CZBZ00 in ('1') ");

// The staff digest comes into force for the system (:XTDM00).
inline const QString kDigestInForce =
    QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0='1' where XTDM00=:XTDM00");

// A member's first staff digest (:YHKL00) for the staff number (:YGBH00), only where none is
// set yet.
inline const QString kSetStaffDigest =
    QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=:YHKL00 where YGBH00=:YGBH00 and YHKL00 is null");

// The desk's sign-in window: the staff member by exact user code (:XKH000), and the parameter
// (:NAME00 = kDeskPermissionName) whose value lists the staff numbers allowed to use the desk.
// The list is searched for whole numbers by the window, not by a substring test in SQL.
inline const QString kStaffByCode =
    QStringLiteral("SELECT * FROM BM_YGBM00 WHERE XKH000 = :XKH000");
inline const QString kDeskPermissionList =
    QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :NAME00");
inline const QString kDeskPermissionName = QStringLiteral("JY_SGZZQDYGBH");

} // namespace signin_statements
