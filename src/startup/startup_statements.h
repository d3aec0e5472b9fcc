#pragma once

// The statements of the two-stage connection at start-up, as the station sends them. Every
// value is bound, except the schema owner of the first session row, which the start-up checks
// to be a plain name before it goes into the text. The start-up, its tests and the statement
// tests all use these texts.

#include <QString>
#include <QStringList>

namespace startup_statements {

// The server's own row for this session (SID, serial#, PROGRAM).
inline const QString kServerSession =
    QStringLiteral("select * from v$session a where AUDSID=(select userenv('SESSIONID') from "
                   "dual where rownum=1)");

// A session row into `table` (XT_XTLJ00, or OWNER.XT_XTLJ00 on the first connection), with the
// date and time of the server: :IP0000, :XTDM00, :PROGRAM and :CAPTION, :SID000, :SERIAL,
// :BZ0000.
inline QStringList sessionRowInsert(const QString& table) {
    return {QStringLiteral(" Insert into ") + table +
                QStringLiteral("(IP0000,XTDM00,PROGRAM,SID000,serial,LJRQ00,LJSJ00,BZ0000) "),
            QStringLiteral(" Select :IP0000,:XTDM00,:PROGRAM||'+'||:CAPTION,:SID000,:SERIAL"
                           " ,to_char(sysdate,'YYYYMMDD'),to_char(sysdate,'HH24:MI:SS'),:BZ0000 "
                           "from dual")};
}

// The stored schema password of the account (:SJKYH0, upper case): the pair form in SJKKL0 and
// the old form in SJKMM0; the second text reads a table without SJKKL0, the old column under
// the new name.
inline const QString kSchemaPassword = QStringLiteral(
    "Select SJKMM0,SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=:SJKYH0");
inline const QString kSchemaPasswordOldTable = QStringLiteral(
    "Select SJKMM0 SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=:SJKYH0");

// The hospital named with the schema password (:YYID00) must be listed.
inline const QString kHospitalListed =
    QStringLiteral("select YYID00 from XT_YYXX00 where YYID00=:YYID00");

// Session rows three days old and older, at most 500 at a time.
inline const QString kOldSessionRowsCleanup = QStringLiteral(
    " delete XT_XTLJ00 where LJRQ00<=to_char(sysdate-3,'YYYYMMDD') and rownum<=500 ");

} // namespace startup_statements
