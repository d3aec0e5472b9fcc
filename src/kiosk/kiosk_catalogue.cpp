/*
 * Registers the kiosks' SQL statements with the statement catalogue, each with a name, a
 * description and the index it is expected to use. Schema functions the statements call come
 * first, then the fixed-text patient lookups, then statements whose text depends on settings.
 * Those entries list their settings and a lambda that rebuilds the text from SettingValues,
 * reading each value by one of the setting names kept in the anonymous namespace. The item-status
 * kiosk's entries use the builders in item_status_statements.h, the rest those in
 * kiosk_statements.h.
 */
#include "kiosk/kiosk_catalogue.h"

#include "database/statement_catalogue.h"
#include "kiosk/item_status_statements.h"
#include "kiosk/kiosk_statements.h"

namespace {

// The report window's day count, pasted as text into most of the lookups below.
const QString kDays = QStringLiteral("BGQJTYX");
// A separate day window, read only by the card lookup of uncollected items.
const QString kCollectionDays = QStringLiteral("JYXMCJYXTS");
// The excluded items, passed to the pending and uncollected lookups.
const QString kExcluded = QStringLiteral("BTSWCXMZLXM");
// Key the returnedSpecimens lambda reads to choose its variant.
const QString kWindow = QStringLiteral("window");

// Which kiosk window prepares the returned-specimen lookup: the item-status kiosk leaves the
// health-check rows out.
TextSetting kioskWindowSetting() {
    // The report kiosk maps to an empty value and the item-status kiosk to "Y"; the lambda passes
    // !isEmpty(), so only "Y" selects the variant that also requires SFTJ00='N'.
    return {kWindow,
            QStringLiteral("the kiosk window: the report kiosk (TfrmJY_ZZQD) or the item-status "
                           "kiosk (TfrmJY_ZZQDNP), which also requires SFTJ00='N'"),
            {{QStringLiteral("report kiosk"), QString()},
             {QStringLiteral("item-status kiosk"), QStringLiteral("Y")}},
            QString()};
}

// Where the patient is on the report window's lookup of printable reports (print limit
// included): the demo schema's index on the patient id.
const QString kReportFilters = QStringLiteral(
    "BRID00 = :brid00, then MZZYBZ, JGZT00 in ('6','8'), CBGRQ0 in the report window, "
    "NVL(DYCS00,0) against XT_XTCS00.NAME00 = 'JY_BGDZDDYCS' (primary key)");

} // namespace

void AddKioskStatements(StatementCatalogue& c) {
    using namespace kiosk_statements;
    using namespace item_status_statements;
    c.addReportJudgementFunctions();
    c.addSchemaFunction(QStringLiteral("SF_BQ_CSRQTONL"),
                        QStringLiteral("(birth date YYYYMMDD): the age as shown to the patient"));
    // Called by itemList, which cuts its result to 100 characters.
    c.addSchemaFunction(QStringLiteral("SF_JY_UNION_XMMC00_YBPRYQ"),
                        QStringLiteral("(specimen number, run date): the joined item names of "
                                       "a specimen"));

    // Finding the patient.
    c.add("kiosk.patientByMagneticCard",
          "kiosk card lookup, swiped magnetic card: the patient through the registration number "
          "of a request made with the card",
          kPatientByMagneticCard)
        .usesIndex("JY_YW0000", "MZKID0", "JY_YW0000_MZKID0", "MZKID0 = :key")
        .usesIndex("BM_BRXXB0", "BRBLH0", "BM_BRXXB0_BRBLH0", "BRBLH0 = the request's ZYHGHH");
    // Matches the card only through the request's MZKID0, not through the register.
    c.add("kiosk.patientByOutpatientCard",
          "kiosk card lookup, external-register route: the patient of a request made with the "
          "card",
          kPatientByOutpatientCard)
        .usesIndex("JY_YW0000", "MZKID0", "JY_YW0000_MZKID0", "MZKID0 = :key");
    // Both conditions compare trimmed values, so only a function-based index on the trimmed column
    // would serve; no index name is given.
    c.add("kiosk.patientByRegisterCard",
          "kiosk card lookup, external-register route: the patient through the other system's "
          "register (sick_basic_info)",
          kPatientByRegisterCard)
        .usesIndex("SICK_BASIC_INFO", "TRIM(IC_CARD_ID)", QString(),
                   "TRIM(ic_card_id) = :key: a plain index on IC_CARD_ID does not serve")
        .usesIndex("BM_BRXXB0", "TRIM(BRBLH0)", QString(),
                   "TRIM(BRBLH0) = the register's case number: a plain index on BRBLH0 does "
                   "not serve");
    // Tells whether the register knows the card at all, with the same trimmed comparison as the
    // lookup above.
    c.add("kiosk.registerCaseOfCard",
          "kiosk card lookup, external-register route: whether the register knows the card",
          kRegisterCaseOfCard)
        .usesIndex("SICK_BASIC_INFO", "TRIM(IC_CARD_ID)", QString(),
                   "TRIM(ic_card_id) = :key: a plain index on IC_CARD_ID does not serve");
    // The card cycle reads this as a single value and treats "0" as no outpatient items.
    c.add("kiosk.outpatientItemCount",
          "kiosk card lookup (both kiosks): whether the patient has outpatient lab items",
          kOutpatientItemCount)
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00", "BRID00 = :brid00, MZZYBZ");
    // Looked up by primary key; the birth date it returns feeds kiosk.patientAge.
    c.add("kiosk.patientDetails", "kiosk card lookup (both kiosks): the patient's name and data",
          kPatientDetails)
        .usesIndex("BM_BRXXB0", "BRID00", "primary key", "BRID00 = :brid00");
    // No index is recorded, as the age is computed from the birth date rather than read from a
    // table.
    c.add("kiosk.patientAge", "kiosk card lookup (both kiosks): the patient's age", kPatientAge);
    // The barcode lookup treats an empty or no-patient result as an unknown barcode.
    c.add("kiosk.patientByBarcode", "kiosk barcode lookup: the patient of a specimen",
          kPatientByBarcode)
        .usesIndex("JY_YW0000", "TXM000", "JY_YW0000_TXM000", "TXM000 = :txm000");

    // The card lookup's four queries, and the barcode lookup's.
    c.add("kiosk.reportsByCard", "kiosk card lookup: printable reports (qry_BGD)",
          {ReportDaysSetting()},
          [](const SettingValues& s) { return QStringList{kioskReportsByCard(s[kDays])}; })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00", kReportFilters);
    // The lambda returns the builder's list as it stands, whereas the single-text builders are
    // wrapped in a QStringList.
    c.add("kiosk.returnedSpecimens",
          "kiosk card and barcode lookups, item-status kiosk: returned specimens still under "
          "the print limit (qry2)",
          {ReportDaysSetting(), kioskWindowSetting()},
          [](const SettingValues& s) { return returnedSpecimens(s[kDays], !s[kWindow].isEmpty()); })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, JGZT00 = '3', BBSDRQ in the report window, "
                   "the print limit");
    // Built from the report days and the excluded items, both taken from settings.
    c.add("kiosk.pendingByCard", "kiosk card lookup: items whose report is not yet out (qry1)",
          {ReportDaysSetting(), ExcludedItemsSetting()},
          [](const SettingValues& s) { return pendingByCard(s[kDays], s[kExcluded]); })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, TXM000, JGZT00, SQRQ00 in the window, "
                   "ZLXMID not in the excluded items");
    // Uses the collection day count, not the report days, so its window can differ from the other
    // card lookups.
    c.add(
         "kiosk.uncollectedByCard", "kiosk card lookup: items not yet collected (qry4)",
         {CollectionDaysSetting(), ExcludedItemsSetting()},
         [](const SettingValues& s) { return uncollectedByCard(s[kCollectionDays], s[kExcluded]); })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, TXM000, JGZT00 = '0', SQRQ00 in the window, "
                   "ZLXMID not in the excluded items");
    // Shares the report filters of the card lookup; only the way the patient is reached differs.
    c.add("kiosk.reportsByBarcode", "kiosk barcode lookup: printable reports (qry_BGD)",
          {ReportDaysSetting()},
          [](const SettingValues& s) { return QStringList{kioskReportsByBarcode(s[kDays])}; })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00", kReportFilters);
    c.add("kiosk.pendingByBarcode",
          "kiosk barcode lookup: items whose report is not yet out, status 0 included (qry1)",
          {ReportDaysSetting(), ExcludedItemsSetting()},
          [](const SettingValues& s) {
              // The fixed head and the request-window clause stay two elements of the list, as the
              // statement is stored in parts.
              return QStringList{kPendingByBarcodeHead, requestWindow(s[kDays], s[kExcluded])};
          })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, JGZT00, SQRQ00 in the window, ZLXMID");
    // Unlike the card version, this window uses the report days instead of the collection days.
    c.add("kiosk.uncollectedByBarcode",
          "kiosk barcode lookup: items not yet collected, in the report window (qry4)",
          {ReportDaysSetting(), ExcludedItemsSetting()},
          [](const SettingValues& s) {
              return QStringList{kUncollectedHead, requestWindow(s[kDays], s[kExcluded])};
          })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, TXM000, JGZT00 = '0', SQRQ00, ZLXMID");

    // The item-status kiosk's own.
    c.add("itemStatus.reports", "item-status kiosk card lookup: printable reports (qry_BGD)",
          {ReportDaysSetting()},
          [](const SettingValues& s) { return QStringList{itemStatusReports(s[kDays])}; })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00", kReportFilters + ", SFTJ00");
    // Only the day count comes from settings; the status codes and the SFTJ00 filter are fixed in
    // the text.
    c.add("itemStatus.pendingItems",
          "item-status kiosk card lookup: items in the laboratory (qry1)", {ReportDaysSetting()},
          [](const SettingValues& s) { return pendingItems(s[kDays]); })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, SFTJ00, JGZT00, SQRQ00 in the window");
    // The day count is pasted into both halves of the union: the first filters CBGRQ0 by the
    // report window, the second SQRQ00 by the request window, and both bind :brid00.
    c.add("itemStatus.itemList",
          "item-status kiosk card lookup: the patient's items with their status (qryJYXMXX)",
          {ReportDaysSetting()},
          [](const SettingValues& s) { return QStringList{itemList(s[kDays])}; })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00 in both halves, then MZZYBZ, SFTJ00, JGZT00, CBGRQ0 or "
                   "SQRQ00 in the window; BM_ZLZD00 joined on ZLXMID (primary key)");
}
