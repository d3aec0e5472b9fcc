#pragma once

// The kiosks' lookup statements as the station sends them: the Oracle text with the day counts
// and the excluded item list of LIS.INI pasted in (the caller checks that they are whole numbers
// first), and the patient's values bound (:brid00, :txm000). The kiosk, the statement tests and
// the lookup benchmark all use these texts.

#include <QString>
#include <QStringList>

namespace kiosk_statements {

inline QString reportWindow(const QString& days) {
    return "AND JGZT00 IN ('6','8') and CBGRQ0 between to_char(sysdate-" + days +
           ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD') ";
}
inline const QString kPrintLimit = QStringLiteral(
    "AND NVL(DYCS00, 0) < (SELECT NVL(VALUE0,0) FROM XT_XTCS00 WHERE NAME00 = 'JY_BGDZDDYCS') ");

inline QString kioskReportsByCard(const QString& days) {
    return "select t1.*, SF_JUDGE_RESULT_ZY(t1.PYRQ00,t1.YBH000) LX0000, "
           "SF_JUDGE_RESULT_JZ(t1.PYRQ00,t1.YBH000) SFJJ00 FROM (select distinct "
           "a.brid00,a.brxm00,a.xb0000,a.csrq00,a.nl0000,   "
           "a.sqksmc,a.brlx00,a.ch0000,a.yqdh00,a.ybh000,a.pyrq00,a.jgzt00,a.sftj00,    "
           "a.SFJM00,'Y' dy0000, SFYB00, BGYSZ0, A.DYCS00, A.CBGRQ0 from VW_JY_YW0000 a  WHERE "
           "brid00 = :brid00 AND MZZYBZ='0' " +
           reportWindow(days) + kPrintLimit + " ) T1 order by pyrq00,ybh000";
}

inline QString kioskReportsByBarcode(const QString& days) {
    return "SELECT T1.*, SF_JUDGE_RESULT_ZY(T1.PYRQ00,T1.YBH000) LX0000, "
           "SF_JUDGE_RESULT_JZ(t1.PYRQ00,t1.YBH000) SFJJ00 FROM (SELECT distinct "
           "a.brid00,a.brxm00,a.xb0000,a.csrq00,a.nl0000,   "
           "a.sqksmc,a.brlx00,a.ch0000,a.yqdh00,a.ybh000,a.pyrq00,a.jgzt00,a.sftj00,    "
           "a.SFJM00,'Y' dy0000, SFYB00, BGYSZ0, A.DYCS00, A.CBGRQ0 from VW_JY_YW0000 a  WHERE  "
           "mzzybz='0' " +
           reportWindow(days) + " AND BRID00 = :brid00 " + kPrintLimit +
           " ) T1 ORDER BY PYRQ00, YBH000 ";
}

inline QString itemStatusReports(const QString& days) {
    QString sql = kioskReportsByCard(days);
    sql.replace(QStringLiteral(":brid00 AND MZZYBZ='0' "),
                QStringLiteral(":brid00 and SFTJ00='N' AND MZZYBZ='0' "));
    return sql;
}

inline QStringList returnedSpecimens(const QString& days, bool itemStatusKiosk = false) {
    return {QStringLiteral("select distinct TXM000,brid00 from VW_JY_YW0000 where MZZYBZ='0' "),
            " and  BBSDRQ between to_char(sysdate-" + days +
                ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD') " +
                (itemStatusKiosk ? QStringLiteral("and sftj00='N' ") : QString()) +
                "and brid00= :brid00 and JGZT00='3' " + kPrintLimit};
}

// The request dates of the last `days` days, leaving out the excluded items: the tail of the
// "not yet out" and "not yet collected" lookups, by card and by barcode alike.
inline QString requestWindow(const QString& days, const QString& excluded) {
    return " and sqrq00 between to_char(sysdate-" + days +
           ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD') and zlxmid not in (" + excluded + ") ";
}

inline const QString kPendingByCardHead =
    QStringLiteral("select brid00 from VW_JY_YW0000 where brid00=:brid00 and "
                   "MZZYBZ='0' and txm000+0 is not null and  jgzt00 in ('2','1','4','5') ");
// Items not yet collected; the card and the barcode lookups share this first line.
inline const QString kUncollectedHead =
    QStringLiteral("select brid00 from VW_JY_YW0000 where brid00=:brid00 and "
                   "MZZYBZ='0' and txm000+0 is not null and  jgzt00 in ('0') ");

inline QStringList pendingByCard(const QString& days, const QString& excluded) {
    return {kPendingByCardHead, requestWindow(days, excluded)};
}

inline QStringList uncollectedByCard(const QString& days, const QString& excluded) {
    return {kUncollectedHead, requestWindow(days, excluded)};
}

// Finding the patient. :key is the card key of the route, :brid00 the patient id found,
// :txm000 a specimen barcode, :brcsrq a birth date read from the patient row.
inline const QString kPatientByMagneticCard = QStringLiteral(
    "SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = (SELECT ZYHGHH FROM JY_YW0000 WHERE "
    "MZKID0=:key AND ROWNUM=1)");
inline const QString kPatientByOutpatientCard = QStringLiteral(
    "SELECT BRID00 FROM BM_BRXXB0 WHERE BRID00 = (SELECT BRID00 FROM JY_YW0000 WHERE "
    "MZKID0=:key AND ROWNUM=1)");
inline const QString kPatientByRegisterCard = QStringLiteral(
    "SELECT BRID00 FROM BM_BRXXB0 WHERE trim(BRBLH0) = (SELECT trim(nvl(CASE_NO, sick_id)) "
    "case_no FROM sick_basic_info WHERE trim(ic_card_id)=:key AND ROWNUM=1)");
inline const QString kRegisterCaseOfCard =
    QStringLiteral("SELECT trim(nvl(CASE_NO, sick_id)) case_no FROM sick_basic_info WHERE "
                   "trim(ic_card_id)=:key AND ROWNUM=1");
inline const QString kOutpatientItemCount =
    QStringLiteral("select count(*) from jy_yw0000 where mzzybz='0' AND BRID00=:brid00 ");
inline const QString kPatientDetails =
    QStringLiteral("SELECT * FROM BM_BRXXB0 WHERE BRID00 = :brid00");
inline const QString kPatientAge = QStringLiteral("SELECT SF_BQ_CSRQTONL(:brcsrq) FROM DUAL");
inline const QString kPatientByBarcode =
    QStringLiteral("select distinct brid00 from jy_yw0000 where TXM000 = :txm000 ");

// The barcode lookup's reports not yet out (status "0" counts too); it is followed by
// requestWindow, as is kUncollectedHead for its items not yet collected.
inline const QString kPendingByBarcodeHead =
    QStringLiteral("select brid00 from VW_JY_YW0000 where brid00=:brid00 and MZZYBZ='0' and "
                   "jgzt00 in ('0','2','1','4','5') ");

} // namespace kiosk_statements
