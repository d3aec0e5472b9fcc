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

} // namespace desk_statements
