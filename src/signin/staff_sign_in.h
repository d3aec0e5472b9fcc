#pragma once

#include <QString>

class Query;
class Station;

// Results of VerifyStaffSignIn other than a staff number.
enum StaffSignInResult {
    SignInNoMember = -1,          // password modes: member not found, lookup failed, user code "0";
                                  // also an unknown sign-in mode
    SignInNoSystem = -2,          // no XT_YYXT00 row for the system code
    SignInNoCard = -3,            // card with password: member or valid card not found
    SignInWrongPassword = -4,     // password mode: wrong password
    SignInWrongCardPassword = -5, // card with password, or automatic sign-in: wrong password
    SignInNoCardMember = -6,      // card without password: member or valid card not found
};

// Decides whether a staff member may sign in to the system `systemCode` and returns the staff
// number (BM_YGBM00.YGBH00) on success, else one of the negative codes above.
//
// Reads the system's sign-in mode and password flag (XT_YYXT00), looks the member up
// (BM_YGBM00, with IC_YHXX00 in the card modes; the user code compares without regard to
// case), checks the password in the form stored for the member, and after the first accepted
// sign-in on a system marks the staff digest as in force (MMXSF0 = '1'). A member accepted by
// the old password form gets a staff digest in YHKL00 (where it is still null) and an
// information box captioned "算法升级" tells the user.
//
// Automatic sign-in (mode "Z") is honoured only when Login.INI [LOGIN] allows it for this user
// and password and `caption` contains "自动登录"; Login.INI is read at every call.
//
// Every statement runs on `query` (the data module's QryCmd); user code, system code, staff
// number and digest are bound parameters. A failing or empty member lookup gives the mode's
// code; a failure of the fallback settings statement or of an update escapes as StationError,
// and the sign-in does not complete. Missing keys (Keys.INI) raise StationError too.
int VerifyStaffSignIn(Station& station, Query& query, const QString& systemCode,
                      const QString& userCode, const QString& password, const QString& caption);
