/*
 * Registers the desk's statements with the statement catalogue. Each entry has a key, a
 * description, and either fixed text or a builder that makes the text from the chosen settings.
 * Each entry is followed by notes naming the table, columns and index its filter relies on. The
 * three list statements take the status setting, whose choices are the filter texts of
 * desk_statements::statusFilter. Their notes end with the per-row rights lookup.
 */
#include "desk/desk_catalogue.h"

#include "database/statement_catalogue.h"
#include "desk/desk_statements.h"

namespace {

// The setting's name, and also the key each builder reads its chosen filter text by.
const QString kStatus = QStringLiteral("status");

// The status choice of the desk's lists, as the filter text each choice pastes in.
TextSetting statusSetting(bool cardList) {
    using desk_statements::statusFilter;
    return {kStatus,
            cardList ? QStringLiteral("the desk's status choice, in the card list: the filter "
                                      "text it puts into the statement")
                     : QStringLiteral("the desk's status choice (LIS.INI MRDYZT chooses the "
                                      "first one), in the barcode and registration lists: the "
                                      "filter text it puts into the statement"),
            {{QStringLiteral("未打印"), statusFilter(0, cardList)},
             {QStringLiteral("已打印"), statusFilter(1, cardList)},
             {QStringLiteral("全　部"), statusFilter(2, cardList)}},
            QStringLiteral("{status}")};
}

// Appended to the index note of each of the three list statements. The :ygbh00 it names is the
// staff number that DeskLookup::prepareList binds.
const QString kRights = QStringLiteral(
    "; per row VW_JY_YGQXZD by YGBH00 = :ygbh00, QXLX00, QXGNDH, YQDH00 (XT_YGQX00 index on "
    "these four)");

} // namespace

void AddDeskStatements(StatementCatalogue& c) {
    using namespace desk_statements;
    c.addReportJudgementFunctions();

    // The builder returns a one-line statement built around the status filter the user chose.
    c.add("desk.listByBarcode", "desk search by specimen barcode: the patient's samples (Qry_BGD)",
          {statusSetting(false)},
          [](const SettingValues& s) { return QStringList{deskByBarcode(s[kStatus])}; })
        .usesIndex("JY_YW0000", "TXM000", "JY_YW0000_TXM000",
                   "the sub-select TXM000 = :txm000 gives the patient ids")
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 in (those ids), then MZZYBZ, SFTJ00, JGZT00" + kRights);
    c.add("desk.listByRegistration",
          "desk search by outpatient registration number: the patient's samples (Qry_BGD)",
          {statusSetting(false)},
          [](const SettingValues& s) { return QStringList{deskByRegistration(s[kStatus])}; })
        .usesIndex("JY_YW0000", "ZYHGHH", "JY_YW0000_ZYHGHH",
                   "ZYHGHH = :zyhghh, then MZZYBZ, SFTJ00, JGZT00" + kRights);
    c.add("desk.listByCard", "desk card button: the card patient's samples (Qry_BGD)",
          {statusSetting(true)},
          [](const SettingValues& s) { return QStringList{deskByCard(s[kStatus])}; })
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00",
                   "BRID00 = :brid00, then MZZYBZ, SFTJ00, JGZT00, PYRQ00" + kRights);
    // Fixed text with no settings: the request made with the card gives the patient.
    c.add("desk.patientOfCard",
          "desk card button, hospital-system route: the patient through a request made with "
          "the card",
          kPatientOfCard)
        .usesIndex("JY_YW0000", "MZKID0", "JY_YW0000_MZKID0", "MZKID0 = :mzkid0")
        .usesIndex("BM_BRXXB0", "BRBLH0", "BM_BRXXB0_BRBLH0", "BRBLH0 = the request's ZYHGHH");
    c.add("desk.requestCount", "desk card button: whether the patient has outpatient requests",
          kRequestCount)
        .usesIndex("JY_YW0000", "BRID00", "JY_YW0000_BRID00", "BRID00 = :brid00, MZZYBZ, SFTJ00");
    c.add("desk.sampleHeader", "desk result display: the selected sample's header", kSampleHeader)
        .usesIndex("JY_YW0000", "PYRQ00, YBH000", "JY_YW0000_PYRQ00",
                   "PYRQ00 = :pyrq00 and YBH000 = :ybh000, SFTJ00");
    // A statement given as two lines, the same pair DeskLookup::openResults prepares.
    c.add("desk.results", "desk result display: ordinary results of the sample (Qry_JYJG)",
          QStringList{kResultsLine1, kResultsLine2})
        .usesIndex("JY_JYJG00", "PYRQ00, YBH000", "JY_JYJG00_PK",
                   "PYRQ00 = :pyrq00 and YBH000 = :ybh000; JY_BGXMZD joined on BGXMID "
                   "(primary key)");
    // The note spells the binds in upper case, as DeskLookup::openOrganisms binds them.
    c.add("desk.organisms", "desk result display: organisms found in the sample (Qry_BBJDJG)",
          QStringList{kOrganismsLine1, kOrganismsLine2})
        .usesIndex("JY_XJJG00", "PYRQ00, YBH000", "JY_XJJG00_PK",
                   "PYRQ00 = :PYRQ00 and YBH000 = :YBH000; JY_XJZD00 on XJID00 (primary key), "
                   "JY_YW0000 on PYRQ00, YBH000");
    // Three binds: the organism as well as the sample's date and number.
    c.add("desk.sensitivities",
          "desk result display: antibiotic sensitivities of one organism (Qry_YMJG)",
          kSensitivities)
        .usesIndex("JY_XJBGJG", "PYRQ00, YBH000, XJID00", "JY_XJBGJG_YBH000",
                   "PYRQ00, YBH000 and XJID00 bound; JY_KSSZD0 joined on KSSID0 (primary "
                   "key)");
    c.add("desk.comments", "desk result display: microbiology comments (Qry_ZJPY)", kComments)
        .usesIndex("JY_XJJGPY", "PYRQ00, YBH000", "JY_XJJGPY_YBH000",
                   "PYRQ00 = :pyrq00 and YBH000 = :ybh000");
}
