#pragma once

// The item-status kiosk's own statements: its reports not yet out and its list of lab items.
// The report window's day count BGQJTYX is pasted in (the caller checks it is a whole number);
// the patient id is bound as :brid00. The window, the statement tests and the lookup benchmark
// use these texts.

#include <QString>
#include <QStringList>

namespace item_status_statements {

// Items in the laboratory within the request window, health-check rows left out.
inline QStringList pendingItems(const QString& days) {
    return {QStringLiteral("select brid00 from VW_JY_YW0000 where brid00=:brid00 and MZZYBZ='0' "
                           "and  SFTJ00='N' and jgzt00 in ('1','2','4','5') "),
            " and sqrq00 between to_char(sysdate-" + days +
                ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD')"};
}

// The patient's lab items with their status: per specimen the joined item names of reports
// printable ("可打印", PX 1) or printed ("已打印", PX 3) within the report window, and per item
// those in the laboratory ("检验中", PX 2) within the request window; by PX, newest first.
inline QString itemList(const QString& days) {
    return "select * from (  select distinct "
           "a.brxm00,substr(SF_JY_UNION_XMMC00_YBPRYQ(a.ybh000,a.pyrq00),1,100) "
           "zlxmjc,decode(jgzt00,'8','已打印','9','已打印','6','可打印') JYXMZT,  "
           "decode(jgzt00,'6','1','8','3','9','3') PX ,a.pyrq00 sqrq00,a.jgzt00  from jy_yw0000 "
           "a, bm_zlzd00 b  where a.zlxmid=b.zlxmid and a.brid00=:brid00 and mzzybz='0'  and "
           "CBGRQ0 between to_char(sysdate-" +
           days +
           ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD')  and SFTJ00='N' and jgzt00 in "
           "('6','8','9')  union all  select a.brxm00,b.zlxmjc,'检验中' JYXMZT,  '2' PX "
           ",a.sqrq00,a.jgzt00  from jy_yw0000 a, bm_zlzd00 b  where a.zlxmid=b.zlxmid and "
           "a.brid00=:brid00 and mzzybz='0'  and sqrq00 between to_char(sysdate-" +
           days +
           ",'YYYYMMDD') and to_char(sysdate,'YYYYMMDD')  and SFTJ00='N' and jgzt00 in "
           "('1','2','4','5') ) order by PX ,sqrq00 desc";
}

} // namespace item_status_statements
