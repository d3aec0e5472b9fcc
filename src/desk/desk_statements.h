#pragma once

// The desk's search statements as the station sends them, with the patient's values and the
// staff number bound (:txm000, :zyhghh, :brid00, :ygbh00). The desk, the statement tests and the
// lookup benchmark all use these texts.

#include <QString>

namespace desk_statements {

inline QString deskHead() {
    return QStringLiteral(
        "select rownum RN, A.* from (select t1.*,SF_JUDGE_RESULT_ZY(t1.PYRQ00,t1.YBH000) LX0000 "
        ",SF_JUDGE_RESULT_JZ(t1.PYRQ00,t1.YBH000) SFJJ00,DECODE(t1.SFJM00,'N','Y',DECODE((Select "
        "count(*) From VW_JY_YGQXZD where YGBH00=:ygbh00 and QXLX00='JGCL' and QXGNDH='CKJM' and "
        "YQDH00=t1.YQDH00),0,'N','Y')) YXDY00 from (select distinct "
        "a.brid00,a.brxm00,a.xb0000,a.csrq00,a.nl0000,a.sqksmc,a.brlx00,a.ch0000,a.yqdh00,"
        "a.ybh000,a.pyrq00,a.jgzt00,a.sftj00,a.SFJM00,DECODE(a.JGZT00,'6','Y','N') "
        "dy0000,SFYB00,BGYSZ0,DYCS00 from VW_JY_YW0000 a ");
}

inline QString deskByBarcode(const QString& filter) {
    return deskHead() + "where  mzzybz='0' and SFTJ00='N' " + filter + "and brid00 in " +
           "(select distinct brid00 from jy_yw0000 where TXM000=:txm000)) t1 order by "
           "pyrq00,ybh000) A";
}

inline QString deskByRegistration(const QString& filter) {
    return deskHead() + "where MZZYBZ = '0' and ZYHGHH = :zyhghh and SFTJ00 = 'N' " + filter +
           ") t1 order by pyrq00,ybh000) A";
}

inline QString deskByCard(const QString& filter) {
    return "select t1.*,SF_JUDGE_RESULT_ZY(t1.PYRQ00,t1.YBH000) LX0000 , "
           "SF_JUDGE_RESULT_JZ(t1.PYRQ00,t1.YBH000) SFJJ00,DECODE(t1.SFJM00,'N','Y',DECODE(("
           "Select count(*) From VW_JY_YGQXZD where YGBH00=:ygbh00 and QXLX00='JGCL' and "
           "QXGNDH='CKJM' and YQDH00=t1.YQDH00),0,'N','Y')) YXDY00,DYCS00 from (select distinct "
           "a.brid00,a.brxm00,a.xb0000,a.csrq00,a.nl0000,a.sqksmc,a.brlx00,a.ch0000,a.yqdh00,"
           "a.ybh000,a.pyrq00,a.jgzt00,a.sftj00,a.SFJM00,DECODE(a.JGZT00,'6','Y','N') "
           "dy0000,SFYB00,BGYSZ0,A.DYCS00 from VW_JY_YW0000 a  where  mzzybz='0' and "
           "SFTJ00='N' " +
           filter + "and brid00=:brid00 and nvl(pyrq00, 0) <> 0 ) t1 order by pyrq00,ybh000";
}

// The desk's status filters for "未打印" in its barcode and registration lists, and in its
// card list.
inline const QString kUnprinted = QStringLiteral("AND JGZT00 = '6' ");
inline const QString kCardUnprinted = QStringLiteral("AND JGZT00 not in ('0','3','7','8','9') ");
// "已打印": printed reports, in every list.
inline const QString kPrinted = QStringLiteral("AND JGZT00 in ('8','9') ");

// The filter text of a status choice (0 "未打印", 1 "已打印", 2 "全　部") for the card list
// or the other two. "全　部" filters nothing; a choice outside 0..2 (a negative MRDYZT leaves
// none chosen) filters like "已打印".
inline QString statusFilter(int choice, bool cardList) {
    if (choice == 0)
        return cardList ? kCardUnprinted : kUnprinted;
    if (choice == 2)
        return QString();
    return kPrinted;
}

// The patient of a card on the hospital-system route: through the registration number of a
// request made with that card (:mzkid0).
inline const QString kPatientOfCard = QStringLiteral(
    "SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = (SELECT ZYHGHH FROM JY_YW0000 WHERE "
    "MZKID0=:mzkid0 AND ROWNUM=1)");

// How many outpatient requests the patient (:brid00) has.
inline const QString kRequestCount = QStringLiteral(
    "select count(*) from jy_yw0000 where mzzybz='0' and BRID00=:brid00 and SFTJ00='N'");

// Header data of one sample (:ybh000, :pyrq00), with the request, run and report dates in the
// desk's date form.
inline const QString kSampleHeader = QStringLiteral(
    "select a.*,SUBSTR(a.BRLX00,1,1)||' '||SUBSTR(a.brlx00,2,1)||' 号:' "
    "BRLXMC,SUBSTR(a.sqrq00,1,4)||'.'||SUBSTR(a.sqrq00,5,2)||'.'||SUBSTR(a.sqrq00,7,2) "
    "SQ0000,SUBSTR(a.PYRQ00,1,4)||'.'||SUBSTR(a.PYRQ00,5,2)||'.'||SUBSTR(a.PYRQ00,7,2) "
    "PY0000,SUBSTR(a.CBGRQ0,1,4)||'.'||SUBSTR(a.CBGRQ0,5,2)||'.'||SUBSTR(a.CBGRQ0,7,2) BG0000  "
    "from vw_jy_yw0000 a  WHERE ybh000=:ybh000 and pyrq00=:pyrq00 AND SFTJ00 = 'N' AND "
    "rownum=1");

// Ordinary results of a sample (:ybh000, :pyrq00) in print order, as two statement lines.
inline const QString kResultsLine1 = QStringLiteral(
    "SELECT ROWNUM RN, A.* FROM (SELECT * FROM VW_JY_JYJG00  WHERE ybh000=:ybh000 and "
    "pyrq00=:pyrq00");
inline const QString kResultsLine2 = QStringLiteral(" ORDER BY DYSX00) A");

// Organisms identified in a sample (:YBH000, :PYRQ00), as two statement lines.
inline const QString kOrganismsLine1 = QStringLiteral(
    "SELECT distinct  PYRQ00,YBH000,XJID00,XJYWMC,ZWMC00,XJJG00,BBBZ00,JGZT00,XJMS00");
inline const QString kOrganismsLine2 =
    QStringLiteral(" FROM VW_JY_XJJG00 WHERE YBH000=:YBH000 AND PYRQ00=:PYRQ00");

// Antibiotic sensitivities of one organism (:xjid00) of a sample (:ybh000, :pyrq00), in the
// order of the antibiotic dictionary.
inline const QString kSensitivities = QStringLiteral(
    " select rownum,JG.* from (select "
    "B.XH0000,B.ZWMC00,B.MCSX00,a.YMJG00,a.YMJGKB,a.YMSM00,a.JGBZ00,a.bgjgid,A.KSSID0,A.XJJG00,"
    "B.ZWMC00 as KSSMC0 from JY_XJBGJG a,JY_KSSZD0 B where B.KSSID0=A.KSSID0  AND "
    "XJID00=:xjid00 AND YBH000=:ybh000  AND PYRQ00=:pyrq00 ORDER BY XH0000) JG ");

// Microbiology comments of a sample (:ybh000, :pyrq00).
inline const QString kComments =
    QStringLiteral("SELECT DISTINCT LCPY00,ZJPY00,BZ0000 FROM JY_XJJGPY  WHERE YBH000=:ybh000  AND "
                   "PYRQ00=:pyrq00");

} // namespace desk_statements
