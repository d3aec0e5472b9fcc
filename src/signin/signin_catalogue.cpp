/*
 * Registers each sign-in statement text from signin_statements in the statement catalogue, under a
 * dotted name and a description of where it runs. The lookups that filter BM_YGBM00 by user code
 * also name the index their condition is expected to use.
 */
#include "signin/signin_catalogue.h"

#include "database/statement_catalogue.h"
#include "signin/signin_statements.h"

// Only the BM_YGBM00 lookups get an index entry. The settings, update and parameter statements are
// added without one.
void AddSignInStatements(StatementCatalogue& c) {
    using namespace signin_statements;
    c.add("signIn.settings",
          "staff sign-in check (start-up and desk sign-in): the sign-in mode and digest flag of "
          "the system",
          kSignInSettings);
    c.add("signIn.settingsWithoutFlag",
          "staff sign-in check: the same on a schema without the digest flag column",
          kSignInSettingsWithoutFlag);
    // The card, digest-free and full member lookups all compare UPPER(XKH000), so each names the
    // upper-case expression index BM_YGBM00_UXKH00.
    c.add("signIn.memberByCard", "staff sign-in check, card modes: the member and card password",
          kMemberByCard)
        .usesIndex("BM_YGBM00", "UPPER(XKH000)", "BM_YGBM00_UXKH00", "UPPER(XKH000) = :XKH000");
    c.add("signIn.memberWithoutDigest",
          "staff sign-in check, password mode, schema without the digest flag: the member",
          kMemberWithoutDigest)
        .usesIndex("BM_YGBM00", "UPPER(XKH000)", "BM_YGBM00_UXKH00", "UPPER(XKH000) = :XKH000");
    c.add("signIn.member", "staff sign-in check, password mode: the member and password forms",
          kMember)
        .usesIndex("BM_YGBM00", "UPPER(XKH000)", "BM_YGBM00_UXKH00", "UPPER(XKH000) = :XKH000");
    c.add("signIn.digestInForce",
          "staff sign-in check: the staff digest comes into force for the system", kDigestInForce);
    c.add("signIn.setStaffDigest",
          "staff sign-in check: a member's first staff digest, where none is set yet",
          kSetStaffDigest);
    // This lookup compares XKH000 as stored, so it names the plain column index rather than the
    // upper-case one.
    c.add("signIn.staffByCode", "desk sign-in window: the staff member by exact user code",
          kStaffByCode)
        .usesIndex("BM_YGBM00", "XKH000", "BM_YGBM00_XKH000", "XKH000 = :XKH000");
    c.add("signIn.deskPermissionList",
          "desk sign-in window: the staff numbers allowed to use the desk (JY_SGZZQDYGBH)",
          kDeskPermissionList);
}
