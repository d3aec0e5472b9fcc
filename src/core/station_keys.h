#pragma once

#include <QString>

// The site's own keys and built-in account, kept out of the program in Keys.INI beside the
// executable: section KEYS (ShiftKey, PairKey, EmptySentinel, EmptyOldMark) and section
// FIRSTLOGIN (Name, Pass, NameFirst, PassFirst). Every program that reads or writes the stored
// password forms must use the same values.
struct StationKeys {
    QString path; // the file they were read from, for messages

    QString ShiftKey;      // 8 characters; the old password form
    QString PairKey;       // 14 characters; the pair form
    QString EmptySentinel; // 10 digits; an old form that reads as this is an empty password
    QString EmptyOldMark;  // 14 characters; a staff DLMM00 equal to it is an empty password
    QString FirstName;     // built-in first account: user name (5 lower-case letters)
    QString FirstPass;     //                         password (5 lower-case letters)
    QString NameFirst;     // the 7-character First values of the two FirstLogin.INI defaults
    QString PassFirst;

    // Reads the file; a missing file or key leaves the value empty.
    static StationKeys load(const QString& iniPath);

    // The value, or a StationError naming the file and the key when it is not set.
    const QString& require(const QString& section, const QString& key) const;
};
