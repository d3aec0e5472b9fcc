#pragma once

#include <QDateTime>
#include <functional>

struct sqlite3;

// Stand-ins for the hospital's own stored functions, for the demo hospital on the embedded
// engine (a production Oracle server has the real ones). Registered on an embedded connection,
// they let the station's statements that call them run unchanged:
//
//   SF_JUDGE_RESULT_ZY(PYRQ00, YBH000)  "1" when a result of the report lies outside its
//                                       reference range (a numeric result below CKXX00 or above
//                                       CKSX00, a qualitative one other than CKZ000), else "0"
//   SF_JUDGE_RESULT_JZ(PYRQ00, YBH000)  "1" when a numeric result of the report lies beyond its
//                                       critical limits (WJXX00, WJSX00), else "0"
//   SF_BQ_CSRQTONL(BRCSRQ)              age on today's date from a birth date YYYYMMDD:
//                                       "35岁", under a year "8月", under a month "12天";
//                                       NULL for a date that is not valid or lies ahead
//   SF_JY_UNION_XMMC00_YBPRYQ(YBH000, PYRQ00)
//                                       the short names of the items requested on the
//                                       specimen, in item order, joined by ","
//
// Any NULL argument gives NULL. The result functions read JY_JYJG00 and JY_BGXMZD, the union
// reads JY_YW0000 and BM_ZLZD00, on the calling connection; none is deterministic (three read
// tables, the age reads the clock). "Today" comes from clock, the source of the connection's
// sysdate; without one (or when it gives an invalid time), from the computer's local date.
void RegisterHospitalFunctions(sqlite3* db, std::function<QDateTime()> clock = {});

// Has every embedded connection opened from now on register these functions (the embedded
// engine's site-functions hook). The station, the tools and the tests that run the station on
// the demo hospital call it before they connect.
void UseHospitalFunctionsOnEmbeddedConnections();
