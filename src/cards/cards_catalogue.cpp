/*
 * Registers the card-reading and reader-configuration statements in a statement catalogue, each
 * under a dotted name with a text telling when it runs. Two entries are built from a setting: its
 * named choices map to values that the lambda reads back by the same key and hands to a
 * card_statements builder. The other entries register fixed statements from card_statements.
 * Several lookups also declare the index they rely on, as table, columns, index name and
 * condition.
 */
#include "cards/cards_catalogue.h"

#include "cards/card_statements.h"
#include "database/statement_catalogue.h"

namespace {

// Setting keys used both when a setting is declared and when its lambda reads the chosen value;
// the two must stay the same text, or s[...] looks up another setting.
const QString kGroup = QStringLiteral("group");
const QString kCategory = QStringLiteral("category");

} // namespace

void AddCardStatements(StatementCatalogue& c) {
    using namespace card_statements;
    // Each of the three choices maps its label to the same text, so groupKinds receives one of the
    // group codes exactly as Login.INI spells them.
    c.add("cards.kindsOfGroup",
          "reader configuration at start-up: the card kinds of a group code of Login.INI",
          {{kGroup,
            QStringLiteral("the group code a reader of Login.INI names: every kind (ALL), the "
                           "hospital kinds (YY-ALL) or the insurance kinds (YB-ALL)"),
            {{QStringLiteral("ALL"), QStringLiteral("ALL")},
             {QStringLiteral("YY-ALL"), QStringLiteral("YY-ALL")},
             {QStringLiteral("YB-ALL"), QStringLiteral("YB-ALL")}},
            QString()}},
          [](const SettingValues& s) { return groupKinds(s[kGroup]); });
    c.add("cards.kindNamed", "reader configuration at start-up: one card kind of Login.INI",
          kindNamed());
    // The "either" choice maps to an empty value, so kindForReading is built with an empty
    // category when the reading asks for none.
    c.add("cards.kindForReading", "card reading: the kind a reader offers, while a card is read",
          {{kCategory,
            QStringLiteral("the category the reading asks for: hospital cards (0), insurance "
                           "cards (1) or either (no line)"),
            {{QStringLiteral("either"), QString()},
             {QStringLiteral("0"), QStringLiteral("0")},
             {QStringLiteral("1"), QStringLiteral("1")}},
            QString()}},
          [](const SettingValues& s) { return kindForReading(s[kCategory]); });
    c.add("cards.insuranceWindowClassKiosk",
          "card reading at the kiosks: the window class of the insurance interface program",
          kInsuranceWindowClassKiosk);
    c.add("cards.insuranceWindowClass",
          "card reading at the desk: the window class of the insurance interface program",
          kInsuranceWindowClass);
    // usesIndex returns the entry, so calls chain; each call records one table, its columns, the
    // index and the condition the lookup filters on.
    c.add("cards.issuedCardByCardNumber",
          "card reading: an issued card by its prefixed inner number", kIssuedCardByCardNumber)
        .usesIndex("IC_YHXX00", "ICKH00", "IC_YHXX00_ICKH00", "ICKH00 = :ickh");
    c.add("cards.issuedCardByIdNumber", "card reading: an issued card by the identity number",
          kIssuedCardByIdNumber)
        .usesIndex("IC_YHXX00", "ICKH00", "IC_YHXX00_ICKH00", "ICKH00 = :ickh");
    // Two index uses because the lookup runs in two steps: patients by insurance id, then their
    // cards by patient id.
    c.add("cards.cardByInsuranceId",
          "card reading: the card of the patient whose insurance id is the identity number read",
          kCardByInsuranceId)
        .usesIndex("BM_BRXXB0", "YBID00", "BM_BRXXB0_YBID00", "YBID00 = :ybid")
        .usesIndex("IC_YHXX00", "BRID00", "IC_YHXX00_BRID00", "BRID00 in (those patients)");
    c.add("cards.acceptedHospital",
          "card reading: whether the hospital code of a hospital card is accepted",
          kAcceptedHospital);
    c.add("cards.cardHolder", "card reading: the holder and status of an issued card", kCardHolder)
        .usesIndex("IC_YHXX00", "ICKH00, ICKNBH", "IC_YHXX00_ICKH00",
                   "ICKH00 = :ICKH00 and ICKNBH = :ICKNBH");
    // The three IC_BBH statements serve the first card read: read the lowest allowed version,
    // raise it, or insert the row when none exists.
    c.add("cards.libraryVersion",
          "card reading, first card: the lowest card-reader library version allowed (IC_BBH)",
          kLibraryVersion);
    c.add("cards.raiseLibraryVersion",
          "card reading, first card: raises IC_BBH to the library's own version",
          kRaiseLibraryVersion);
    c.add("cards.recordLibraryVersion",
          "card reading, first card: records IC_BBH where the row is missing",
          kRecordLibraryVersion);
    c.add("cards.serverTime",
          "card reading, first card: the server's time, to which the PC's clock is set",
          kServerTime);
}
