#pragma once

#include <QByteArray>
#include <QString>

struct StationKeys;

// The stored password forms. Texts are 8-bit GBK byte strings: a character is one byte and
// every length counts bytes. Failures raise StationError with the message text.
//
// The three built-in constants come from Keys.INI (StationKeys), never from the source.
struct PasswordKeys {
    QByteArray shiftKey;      // 8 characters; positions 1 to 7 take effect
    QByteArray pairKey;       // 14 characters; the first 8 are the DES key
    QByteArray emptySentinel; // 10 digits

    // Raises StationError naming Keys.INI and the key when one is missing.
    static PasswordKeys fromStationKeys(const StationKeys& keys);
};

// Old form: regroup, base64-decode, subtract the shift key.
QByteArray UnshuffleGroups(const QByteArray& text);
QByteArray Base64DecodeStr(const QByteArray& text);
QByteArray UnshiftWithKey(const QByteArray& data, const QByteArray& shiftKey);
QByteArray UnscrambleOldPassword(const QByteArray& stored, const PasswordKeys& keys);
// The inverse of the three steps (the station itself never writes the old form; the demo
// database, the administrators' tool and the tests do). An empty plain text is written as the
// empty-password sentinel.
QByteArray ScrambleOldPassword(const QByteArray& plain, const PasswordKeys& keys);

// DES (FIPS 46-3) in ECB mode on texts with NUL padding.
QByteArray DesEncryptStr(const QByteArray& plain, const QByteArray& key);
QByteArray DesDecryptStr(const QByteArray& cipher, const QByteArray& key);
QByteArray DesEncryptHex(const QByteArray& plain, const QByteArray& key); // lower-case hex
QByteArray DesDecryptHex(const QByteArray& hex, const QByteArray& key);
quint64 HexToInt(const QByteArray& hex);
QByteArray Md5Hex(const QByteArray& text); // 32 lower-case hexadecimal characters

// Pair form: hex(DES(First)) "====" chunks of hex(DES(Second)) "++++".
struct PairValues {
    QByteArray first;
    QByteArray second;
};
QByteArray ScramblePair(const QByteArray& first, const QByteArray& second,
                        const PasswordKeys& keys);
PairValues UnscramblePair(const QByteArray& stored, const PasswordKeys& keys);

// 32 upper-case hexadecimal characters. Raises StationError for a negative staff number of eight
// digits, whose pair text would be empty and whose digest would not depend on the password.
QByteArray StaffPasswordDigest(qint32 staffNo, const QByteArray& password,
                               const PasswordKeys& keys);
