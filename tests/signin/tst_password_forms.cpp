#include "core/station_error.h"
#include "core/station_keys.h"
#include "platform/gbk.h"
#include "signin/password_forms.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cctype>
#include <functional>
#include <iterator>

namespace {

PasswordKeys makeKeys(quint32 seed) {
    QRandomGenerator rng(seed);
    const QByteArray printable =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*+-";
    PasswordKeys keys;
    keys.shiftKey = randomText(rng, 8, printable);
    keys.pairKey = randomText(rng, 14, printable);
    keys.emptySentinel = randomText(rng, 10, "0123456789");
    return keys;
}

// Keys of arbitrary bytes (high GBK bytes included), to show nothing depends on printable keys.
PasswordKeys makeByteKeys(quint32 seed) {
    QRandomGenerator rng(seed);
    PasswordKeys keys;
    for (int i = 0; i < 8; ++i)
        keys.shiftKey.append(char(rng.bounded(1, 256)));
    for (int i = 0; i < 14; ++i)
        keys.pairKey.append(char(rng.bounded(1, 256)));
    keys.emptySentinel = randomText(rng, 10, "0123456789");
    return keys;
}

QByteArray randomBytes(QRandomGenerator& rng, int length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(rng.bounded(256));
    return bytes;
}

QByteArray stripTrailingNul(QByteArray bytes) {
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

bool isUpperHex(const QByteArray& text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

class TestPasswordForms : public QObject {
    Q_OBJECT

private slots:
    void desKnownAnswers_data();
    void desKnownAnswers();
    void desTextRules();
    void desKeyRules();
    void hexToInt_data();
    void hexToInt();
    void desDecryptHexReadsPairs();
    void md5Rfc1321_data();
    void md5Rfc1321();

    void unshuffleGroups_data();
    void unshuffleGroups();
    void base64Decode_data();
    void base64Decode();
    void base64DecodeReadsStandardEncoding();
    void unshiftCyclesOverSevenPositions();
    void oldFormRoundTrip_data();
    void oldFormRoundTrip();
    void oldFormRandomRoundTrip();
    void oldFormSentinelAndEmpty();
    void oldFormIsTheThreeSteps();

    void pairRoundTrip_data();
    void pairRoundTrip();
    void pairLayout();
    void pairFirstTooLong();
    void pairSecondCutAt24();
    void pairReadEdgeCases_data();
    void pairReadEdgeCases();
    void pairNotHex_data();
    void pairNotHex();
    void pairWithNulInsideSecond();

    void staffDigest();
    void staffDigestNegativeNumbers();

    void hostileInputNeverCrashes();
    void keysFromStationKeys();
};

// -----------------------------------------------------------------------------------------------
// DES

void TestPasswordForms::desKnownAnswers_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    auto row = [](const char* name, const char* k, const char* p, const char* c) {
        QTest::newRow(name) << QByteArray::fromHex(k) << QByteArray::fromHex(p)
                            << QByteArray::fromHex(c);
    };
    // NIST SP 800-17 (NBS SP 500-20) tables. Key 0101010101010101 is one of the weak keys.
    row("variable plaintext 1", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900");
    row("variable plaintext 2", "0101010101010101", "4000000000000000", "DD7F121CA5015619");
    row("variable plaintext 63", "0101010101010101", "0000000000000002", "06E7EA22CE92708F");
    row("variable plaintext 64", "0101010101010101", "0000000000000001", "166B40B44ABA4BD6");
    row("variable key 1", "8001010101010101", "0000000000000000", "95A8D72813DAA94D");
    row("variable key 2", "4001010101010101", "0000000000000000", "0EEC1487DD8C26D5");
    row("variable key 56", "0101010101010102", "0000000000000000", "869EFD7F9F265A09");
    row("permutation 1", "1046913489980131", "0000000000000000", "88D55E54F54C97B4");
    row("permutation 2", "1007103489988020", "0000000000000000", "0C0CC00C83EA48FD");
    row("permutation 3", "10071034C8980120", "0000000000000000", "83BC8EF3A6570183");
    row("substitution 1", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B");
    row("substitution 2", "0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271");
    row("substitution 3", "07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A");
    row("substitution 4", "3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A");
    // Validation-set answers for two more weak keys: nettle flags them, the standard enciphers.
    row("weak key zeros", "0000000000000000", "0000000000000000", "8CA64DE9C1B123A7");
    row("weak key ones", "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58");
}

void TestPasswordForms::desKnownAnswers() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    // Deciphering strips the trailing NULs of the plain block; a wrong block is not all NUL
    // after its real bytes, so the comparison still pins the whole block.
    QCOMPARE(DesDecryptStr(cipher, key), stripTrailingNul(plain));
    QCOMPARE(DesDecryptHex(cipher.toHex().toUpper(), key), stripTrailingNul(plain));
    // A plain text ending in NUL cannot be enciphered through the text routine (by rule).
    if (plain.back() != '\0') {
        QCOMPARE(DesEncryptStr(plain, key), cipher);
        QCOMPARE(DesEncryptHex(plain, key), cipher.toHex());
    }
    // Parity bits are ignored: flipping the lowest bit of every key byte changes nothing.
    QByteArray flipped = key;
    for (char& c : flipped)
        c = char(c ^ 1);
    QCOMPARE(DesDecryptStr(cipher, flipped), stripTrailingNul(plain));
}

void TestPasswordForms::desTextRules() {
    const QByteArray key = "k3y!";
    QCOMPARE(DesEncryptStr("", key), QByteArray());
    QCOMPARE(DesEncryptStr("abc", key).size(), 8);
    QCOMPARE(DesEncryptStr("12345678", key).size(), 8);
    QCOMPARE(DesEncryptStr("123456789", key).size(), 16);
    // NUL padding: "abc" enciphers as "abc" followed by five NULs would.
    const QByteArray padded("abc\0\0\0\0\x01", 8);
    QCOMPARE(DesDecryptStr(DesEncryptStr("abc", key), key), QByteArray("abc"));
    QVERIFY(DesEncryptStr("abc", key) != DesEncryptStr(padded, key));
    // ECB: equal blocks encipher equally, each on its own.
    const QByteArray twice = DesEncryptStr("blockAAAblockAAA", key);
    QCOMPARE(twice.left(8), twice.mid(8));
    QCOMPARE(twice.left(8), DesEncryptStr("blockAAA", key));

    QCOMPARE(errorOf([&] { DesEncryptStr(QByteArray("ab\0", 3), key); }),
             QStringLiteral("Error: the last char is NULL char."));
    QCOMPARE(errorOf([&] { DesEncryptStr(QByteArray(1, '\0'), key); }),
             QStringLiteral("Error: the last char is NULL char."));
    // A NUL inside the text is fine.
    QCOMPARE(DesDecryptStr(DesEncryptStr(QByteArray("a\0b", 3), key), key), QByteArray("a\0b", 3));

    // Deciphering: a tail shorter than a block is ignored, trailing NULs are removed.
    const QByteArray cipher = DesEncryptStr("hello", key);
    QCOMPARE(DesDecryptStr(cipher + "xyz", key), QByteArray("hello"));
    QCOMPARE(DesDecryptStr("short", key), QByteArray());
    QCOMPARE(DesDecryptStr("", key), QByteArray());
}

void TestPasswordForms::desKeyRules() {
    const QByteArray plain = "password";
    // A short key is NUL-padded to 8; only the first 8 characters of a long key count.
    QCOMPARE(DesEncryptStr(plain, "ab"), DesEncryptStr(plain, QByteArray("ab\0\0\0\0\0\0", 8)));
    QCOMPARE(DesEncryptStr(plain, "12345678tail"), DesEncryptStr(plain, "12345678"));
    QCOMPARE(DesEncryptStr(plain, ""), DesEncryptStr(plain, QByteArray(8, '\0')));
    // "8" and "9" differ only in the parity bit; "0" and "8" in a key bit.
    QCOMPARE(DesEncryptStr(plain, "12345678"), DesEncryptStr(plain, "12345679"));
    QVERIFY(DesEncryptStr(plain, "12345678") != DesEncryptStr(plain, "12345670"));
}

void TestPasswordForms::hexToInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("fails");

    QTest::newRow("empty") << QByteArray() << quint64(0) << false;
    QTest::newRow("digits") << QByteArray("0919") << quint64(0x919) << false;
    QTest::newRow("upper") << QByteArray("FF") << quint64(255) << false;
    QTest::newRow("lower") << QByteArray("ab") << quint64(0xab) << false;
    QTest::newRow("mixed") << QByteArray("aB0f") << quint64(0xab0f) << false;
    QTest::newRow("16 digits") << QByteArray("ffffffffffffffff") << ~quint64(0) << false;
    // Longer texts keep the value modulo 2^64: defined, never an overflow.
    QTest::newRow("17 digits wrap") << QByteArray("10000000000000001") << quint64(1) << false;
    QTest::newRow("G") << QByteArray("0G") << quint64(0) << true;
    QTest::newRow("blank") << QByteArray("1 ") << quint64(0) << true;
    QTest::newRow("minus") << QByteArray("-1") << quint64(0) << true;
    QTest::newRow("high byte") << QByteArray("\xb0\xa1") << quint64(0) << true;
}

void TestPasswordForms::hexToInt() {
    QFETCH(QByteArray, text);
    QFETCH(quint64, value);
    QFETCH(bool, fails);
    if (fails) {
        QCOMPARE(errorOf([&] { HexToInt(text); }), QStringLiteral("Error: not a Hex String"));
    } else {
        QCOMPARE(HexToInt(text), value);
    }
    // A very long text neither crashes nor hangs, and a bad character far in is still found.
    QCOMPARE(HexToInt(QByteArray(100000, 'f')), ~quint64(0));
    QCOMPARE(errorOf([&] { HexToInt(QByteArray(100000, '0') + "x"); }),
             QStringLiteral("Error: not a Hex String"));
}

void TestPasswordForms::desDecryptHexReadsPairs() {
    const QByteArray key = "pairkey";
    const QByteArray hex = DesEncryptHex("secret", key);
    QCOMPARE(hex.size(), 16);
    QCOMPARE(hex, hex.toLower());
    QCOMPARE(DesDecryptHex(hex, key), QByteArray("secret"));
    QCOMPARE(DesDecryptHex(hex.toUpper(), key), QByteArray("secret"));
    // An odd last character is ignored, even when it is not a hexadecimal digit.
    QCOMPARE(DesDecryptHex(hex + "7", key), QByteArray("secret"));
    QCOMPARE(DesDecryptHex(hex + "Z", key), QByteArray("secret"));
    QCOMPARE(errorOf([&] { DesDecryptHex("0G", key); }), QStringLiteral("Error: not a Hex String"));
    QCOMPARE(errorOf([&] { DesDecryptHex(hex.left(14) + "g0", key); }),
             QStringLiteral("Error: not a Hex String"));
}

void TestPasswordForms::md5Rfc1321_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digest");
    // The test suite of RFC 1321, appendix A.5.
    QTest::newRow("empty") << QByteArray("") << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest")
        << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumeric")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits") << QByteArray("1234567890").repeated(8)
                            << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TestPasswordForms::md5Rfc1321() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digest);
    QCOMPARE(Md5Hex(text), digest);
}

// -----------------------------------------------------------------------------------------------
// Old form

void TestPasswordForms::unshuffleGroups_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("1") << QByteArray("a") << QByteArray("a");
    QTest::newRow("2") << QByteArray("ab") << QByteArray("ab");
    QTest::newRow("3") << QByteArray("abc") << QByteArray("bca");
    QTest::newRow("4") << QByteArray("abcd") << QByteArray("cadb");
    QTest::newRow("5") << QByteArray("abcde") << QByteArray("bdeca");
    QTest::newRow("8") << QByteArray("abcdefgh") << QByteArray("bdecaghf");
    QTest::newRow("9") << QByteArray("abcdefghi") << QByteArray("bdecahfig");
    QTest::newRow("10") << QByteArray("abcdefghij") << QByteArray("bdecagijhf");
    QTest::newRow("12") << QByteArray("abcdefghijkl") << QByteArray("bdecagijhfkl");
}

void TestPasswordForms::unshuffleGroups() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(UnshuffleGroups(text), expected);
}

void TestPasswordForms::base64Decode_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("full group") << QByteArray("TWFu") << QByteArray("Man");
    QTest::newRow("one pad") << QByteArray("TWE=") << QByteArray("Ma");
    QTest::newRow("two pads") << QByteArray("TQ==") << QByteArray("M");
    QTest::newRow("two groups") << QByteArray("TWFuTWE=") << QByteArray("ManMa");
    // Missing padding is appended first.
    QTest::newRow("remainder 3") << QByteArray("TWE") << QByteArray("Ma");
    QTest::newRow("remainder 2") << QByteArray("TQ") << QByteArray("M");
    QTest::newRow("remainder 2 long") << QByteArray("TWFuTQ") << QByteArray("ManM");
    // Remainder 1: one "=" is appended and the final group is the last four characters, so
    // "TWFuX" reads "FuX=" and "TWFuTWFuQ" reads "TWFu" then "FuQ=" (the "TW" is skipped).
    QTest::newRow("remainder 1 short") << QByteArray("TWFuX") << QByteArray("\x16\xe5");
    QTest::newRow("remainder 1 long") << QByteArray("TWFuTWFuQ") << QByteArray("Man\x16\xe4");
    // A single character: nothing to read (its padded text is shorter than one group).
    QTest::newRow("one character") << QByteArray("Q") << QByteArray();
    // "+" is 62; "/" and everything outside the alphabet are 63.
    QTest::newRow("plus") << QByteArray("++++") << QByteArray("\xfb\xef\xbe");
    QTest::newRow("slash") << QByteArray("////") << QByteArray("\xff\xff\xff");
    QTest::newRow("outside") << QByteArray("!-_.") << QByteArray("\xff\xff\xff");
    QTest::newRow("high bytes") << QByteArray("\xb0\xa1\xb0\xa1") << QByteArray("\xff\xff\xff");
    QTest::newRow("NUL") << QByteArray("\0\0\0\0", 4) << QByteArray("\xff\xff\xff");
    // "=" inside a first group counts as 63; in the final group it ends the group.
    QTest::newRow("pad inside") << QByteArray("TW=uTWFu") << QByteArray("Mo\xeeMan");
    QTest::newRow("third is pad") << QByteArray("AB=C") << QByteArray(1, '\0');
    QTest::newRow("all pads") << QByteArray("====") << QByteArray("\xff");
}

void TestPasswordForms::base64Decode() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Base64DecodeStr(text), expected);
}

void TestPasswordForms::base64DecodeReadsStandardEncoding() {
    QRandomGenerator rng(testSeed("bytes to decode", 4711));
    for (int length = 0; length < 200; ++length) {
        const QByteArray bytes = randomBytes(rng, length);
        QCOMPARE(Base64DecodeStr(bytes.toBase64()), bytes);
        // Without the padding too.
        QCOMPARE(Base64DecodeStr(bytes.toBase64(QByteArray::OmitTrailingEquals)), bytes);
    }
}

void TestPasswordForms::unshiftCyclesOverSevenPositions() {
    // The eighth character must never take effect: make it stand out.
    const QByteArray key = "\x01\x02\x03\x04\x05\x06\x07\x70";
    const QByteArray data(16, '\x40');
    const int positions[16] = {2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3};
    QByteArray expected;
    for (int p : positions)
        expected.append(char(0x40 - p));
    QCOMPARE(UnshiftWithKey(data, key), expected);
    // Modulo 256.
    QCOMPARE(UnshiftWithKey(QByteArray(1, '\0'), "\x10\xff"), QByteArray("\x01"));
    QCOMPARE(UnshiftWithKey(QByteArray(), key), QByteArray());
}

void TestPasswordForms::oldFormRoundTrip_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("one") << QByteArray("x");
    QTest::newRow("two") << QByteArray("xy");
    QTest::newRow("three") << QByteArray("abc");
    QTest::newRow("digits") << QByteArray("123456");
    QTest::newRow("blanks kept") << QByteArray(" pass word ");
    QTest::newRow("GBK") << ToGbk(QStringLiteral("检验科密码"));
    QTest::newRow("NUL and 0xFF") << QByteArray("\0a\xff\0", 4);
    QTest::newRow("long") << QByteArray("the quick brown fox jumps over the lazy dog 0123456789");
}

void TestPasswordForms::oldFormRoundTrip() {
    QFETCH(QByteArray, plain);
    for (const PasswordKeys& keys : {makeKeys(1), makeKeys(2), makeByteKeys(3)}) {
        const QByteArray stored = ScrambleOldPassword(plain, keys);
        QVERIFY(!stored.isEmpty());
        for (char c : stored)
            QVERIFY2(std::isalnum(uchar(c)) || c == '+' || c == '/' || c == '=', stored);
        QCOMPARE(UnscrambleOldPassword(stored, keys), plain);
    }
    // Another key reads something else.
    const QByteArray stored = ScrambleOldPassword(plain, makeKeys(1));
    if (plain.size() > 1)
        QVERIFY(UnscrambleOldPassword(stored, makeKeys(2)) != plain);
}

void TestPasswordForms::oldFormRandomRoundTrip() {
    QRandomGenerator rng(testSeed("old-form passwords", 20240611));
    const PasswordKeys keys = makeByteKeys(77);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray plain = randomBytes(rng, rng.bounded(1, 60));
        if (plain == keys.emptySentinel)
            continue;
        QCOMPARE(UnscrambleOldPassword(ScrambleOldPassword(plain, keys), keys), plain);
    }
}

void TestPasswordForms::oldFormSentinelAndEmpty() {
    const PasswordKeys keys = makeKeys(5);
    QCOMPARE(UnscrambleOldPassword(QByteArray(), keys), QByteArray());
    // An empty password is written as the sentinel's form, which reads back empty.
    const QByteArray emptyForm = ScrambleOldPassword(QByteArray(), keys);
    QCOMPARE(emptyForm, ScrambleOldPassword(keys.emptySentinel, keys));
    QVERIFY(!emptyForm.isEmpty());
    QCOMPARE(UnscrambleOldPassword(emptyForm, keys), QByteArray());
    // The sentinel's digits with anything more are an ordinary password.
    const QByteArray longer = keys.emptySentinel + "0";
    QCOMPARE(UnscrambleOldPassword(ScrambleOldPassword(longer, keys), keys), longer);
    // A one-character stored text reads as nothing.
    QCOMPARE(UnscrambleOldPassword("Q", keys), QByteArray());
}

void TestPasswordForms::oldFormIsTheThreeSteps() {
    const PasswordKeys keys = makeKeys(9);
    QRandomGenerator rng(testSeed("old-form stored texts", 99));
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    for (int length = 0; length < 40; ++length) {
        const QByteArray stored = randomText(rng, length, alphabet);
        const QByteArray steps =
            UnshiftWithKey(Base64DecodeStr(UnshuffleGroups(stored)), keys.shiftKey);
        QCOMPARE(UnscrambleOldPassword(stored, keys),
                 steps == keys.emptySentinel ? QByteArray() : steps);
    }
    // A hand-made stored text: "abc" shifted by key positions 2, 3, 4, base64, then regrouped.
    QByteArray shifted;
    for (int i = 0; i < 3; ++i)
        shifted.append(char(QByteArray("abc").at(i) + keys.shiftKey.at(i + 1)));
    const QByteArray b64 = shifted.toBase64(); // 4 characters c1 c2 c3 c4
    const QByteArray stored = QByteArray() + b64[1] + b64[3] + b64[0] + b64[2];
    QCOMPARE(UnshuffleGroups(stored), b64);
    QCOMPARE(UnscrambleOldPassword(stored, keys), QByteArray("abc"));
    QCOMPARE(ScrambleOldPassword("abc", keys), stored);
}

// -----------------------------------------------------------------------------------------------
// Pair form

void TestPasswordForms::pairRoundTrip_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("both empty") << QByteArray() << QByteArray();
    QTest::newRow("first empty") << QByteArray() << QByteArray("secret");
    QTest::newRow("second empty") << QByteArray("H0001") << QByteArray();
    QTest::newRow("8 and 8") << QByteArray("12345678") << QByteArray("abcdefgh");
    QTest::newRow("9 second") << QByteArray("A") << QByteArray("abcdefghi");
    QTest::newRow("16 second") << QByteArray("A") << QByteArray("abcdefghijklmnop");
    QTest::newRow("17 second") << QByteArray("A") << QByteArray("abcdefghijklmnopq");
    QTest::newRow("24 second") << QByteArray("A") << QByteArray("abcdefghijklmnopqrstuvwx");
    QTest::newRow("blanks inside") << QByteArray("a b") << QByteArray("pass word");
    QTest::newRow("GBK") << ToGbk(QStringLiteral("医院"))
                         << ToGbk(QStringLiteral("检验自助取单密码"));
    QTest::newRow("high bytes") << QByteArray("\x80\xff") << QByteArray("\x81\xfe\x90");
}

void TestPasswordForms::pairRoundTrip() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    for (const PasswordKeys& keys : {makeKeys(11), makeByteKeys(12)}) {
        const QByteArray stored = ScramblePair(first, second, keys);
        PairValues read = UnscramblePair(stored, keys);
        QCOMPARE(read.first, first);
        QCOMPARE(read.second, second);
        // Blanks and control characters around the values are trimmed before writing.
        read = UnscramblePair(ScramblePair(" \t" + first + "\r\n", "\x01 " + second + " ", keys),
                              keys);
        QCOMPARE(read.first, first);
        QCOMPARE(read.second, second);
    }
}

void TestPasswordForms::pairLayout() {
    const PasswordKeys keys = makeKeys(21);
    QCOMPARE(ScramblePair("", "", keys), QByteArray("====++++"));
    QCOMPARE(ScramblePair("  ", "\t", keys), QByteArray("====++++"));
    const PairValues empty = UnscramblePair("====++++", keys);
    QCOMPARE(empty.first, QByteArray());
    QCOMPARE(empty.second, QByteArray());

    struct Case {
        QByteArray first, second;
        int f, k;
    };
    const Case cases[] = {{"", "x", 0, 1},
                          {"1", "", 1, 0},
                          {"1", "12345678", 1, 1},
                          {"1", "123456789", 1, 2},
                          {"1", QByteArray(16, 'z'), 1, 2},
                          {"1", QByteArray(17, 'z'), 1, 3}};
    for (const Case& c : cases) {
        const QByteArray stored = ScramblePair(c.first, c.second, keys);
        QCOMPARE(stored.size(), 8 + 16 * c.f + 16 * c.k);
        QCOMPARE(stored.indexOf("===="), 16 * c.f);
        QVERIFY(stored.endsWith("++++"));
        QVERIFY(isUpperHex(stored.left(16 * c.f)));
        QVERIFY(isUpperHex(stored.mid(16 * c.f + 4, 16 * c.k)));
    }

    // First is enciphered with the pair key, the chunks with the upper-cased MD5 of First (of
    // which DES takes the first 8 characters).
    const QByteArray stored = ScramblePair("H01", "abcdefghij", keys);
    const QByteArray k2 = Md5Hex("H01").toUpper();
    QCOMPARE(stored.left(16), DesEncryptHex("H01", keys.pairKey).toUpper());
    QCOMPARE(stored.mid(20, 16), DesEncryptHex("abcdefgh", k2.left(8)).toUpper());
    QCOMPARE(stored.mid(36, 16), DesEncryptHex("ij", k2).toUpper());
    // With another pair key the First part no longer reads back.
    QVERIFY(UnscramblePair(stored, makeKeys(22)).first != "H01");
}

void TestPasswordForms::pairFirstTooLong() {
    const PasswordKeys keys = makeKeys(31);
    QCOMPARE(ScramblePair("123456789", "pw", keys), QByteArray());
    QCOMPARE(ScramblePair(ToGbk(QStringLiteral("医院名称五")), "pw", keys),
             QByteArray()); // 10 bytes
    // Counted after trimming.
    QVERIFY(!ScramblePair("  12345678  ", "pw", keys).isEmpty());
    QCOMPARE(UnscramblePair(ScramblePair("  12345678  ", "pw", keys), keys).first,
             QByteArray("12345678"));
}

void TestPasswordForms::pairSecondCutAt24() {
    const PasswordKeys keys = makeKeys(41);
    const QByteArray thirty = "abcdefghijklmnopqrstuvwxyz0123";
    QCOMPARE(thirty.size(), 30);
    const QByteArray stored = ScramblePair("F", thirty, keys);
    QCOMPARE(stored.size(), 8 + 16 + 3 * 16);
    QCOMPARE(UnscramblePair(stored, keys).second, thirty.left(24));
    // The cut text is trimmed again: blanks before character 25 disappear.
    const QByteArray blanks = "abcdefghijklmnopqrstu   vwxyz";
    QCOMPARE(UnscramblePair(ScramblePair("F", blanks, keys), keys).second,
             QByteArray("abcdefghijklmnopqrstu"));
    // Texts that differ after their 24th character write the same form.
    QCOMPARE(ScramblePair("F", thirty, keys), ScramblePair("F", thirty.left(24) + "!!", keys));
}

void TestPasswordForms::pairReadEdgeCases_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    const PasswordKeys keys = makeKeys(51);
    const QByteArray written = ScramblePair("HOSP01", "dbpassword123", keys);
    const qsizetype p = written.indexOf("====");
    const qsizetype q = written.indexOf("++++");

    QTest::newRow("written") << written << QByteArray("HOSP01") << QByteArray("dbpassword123");
    QTest::newRow("neither marker")
        << QByteArray("0123456789ABCDEF") << QByteArray() << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("plain text") << QByteArray("hello world") << QByteArray() << QByteArray();
    // An odd hexadecimal part decodes, ignoring its last character.
    QTest::newRow("odd first part") << QByteArray(written.left(p) + "A" + written.mid(p))
                                    << QByteArray("HOSP01") << QByteArray("dbpassword123");
    QTest::newRow("odd last chunk") << QByteArray(written.left(q) + "7" + written.mid(q))
                                    << QByteArray("HOSP01") << QByteArray("dbpassword123");
    // Text after "++++" is not read.
    QTest::newRow("trailer") << QByteArray(written + "junk") << QByteArray("HOSP01")
                             << QByteArray("dbpassword123");
    // Only "====": First reads, the middle has a negative length and gives nothing.
    QTest::newRow("no end marker")
        << QByteArray(written.left(p + 4)) << QByteArray("HOSP01") << QByteArray();
    // Only "++++": no First part (so the chunks' key is the MD5 of an empty First), and the
    // middle is read from the fourth character on, as if a marker stood before it.
    const QByteArray noFirst = ScramblePair("", "pw", keys);
    QTest::newRow("no start marker")
        << QByteArray("abc" + noFirst.mid(4)) << QByteArray() << QByteArray("pw");
}

void TestPasswordForms::pairReadEdgeCases() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const PairValues read = UnscramblePair(stored, makeKeys(51));
    QCOMPARE(read.first, first);
    QCOMPARE(read.second, second);
}

void TestPasswordForms::pairNotHex_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("first part") << QByteArray("0G====++++");
    QTest::newRow("middle") << QByteArray("====0G++++");
    QTest::newRow("lower g") << QByteArray("0g====++++");
    QTest::newRow("blank") << QByteArray("0 ====++++");
    // Markers in the wrong order: the "++++" is part of the First part.
    QTest::newRow("reversed markers") << QByteArray("++++====");
    QTest::newRow("second chunk") << QByteArray("====" + QByteArray(16, '0') + "0G++++");
}

void TestPasswordForms::pairNotHex() {
    QFETCH(QByteArray, stored);
    QCOMPARE(errorOf([&] { UnscramblePair(stored, makeKeys(61)); }),
             QStringLiteral("Error: not a Hex String"));
}

void TestPasswordForms::pairWithNulInsideSecond() {
    const PasswordKeys keys = makeKeys(71);
    // A NUL ending a middle chunk reaches the DES text routine, which refuses it.
    QCOMPARE(errorOf([&] { ScramblePair("F", QByteArray("abcdefg\0hij", 11), keys); }),
             QStringLiteral("Error: the last char is NULL char."));
    // Elsewhere it is written, and reading cuts the value before it.
    const QByteArray stored = ScramblePair("F", QByteArray("abc\0def", 7), keys);
    QCOMPARE(UnscramblePair(stored, keys).second, QByteArray("abc"));
}

// -----------------------------------------------------------------------------------------------
// Staff digest

void TestPasswordForms::staffDigest() {
    const PasswordKeys keys = makeKeys(81);
    const QByteArray d = StaffPasswordDigest(1001, "secret", keys);
    QCOMPARE(d.size(), 32);
    QVERIFY(isUpperHex(d));
    QCOMPARE(d, Md5Hex(ScramblePair("1001", "secret", keys)).toUpper());

    QCOMPARE(StaffPasswordDigest(123456789, "pw", keys), StaffPasswordDigest(23456789, "pw", keys));
    QCOMPARE(StaffPasswordDigest(2147483647, "pw", keys),
             StaffPasswordDigest(47483647, "pw", keys));
    QVERIFY(StaffPasswordDigest(1001, "pw", keys) != StaffPasswordDigest(1002, "pw", keys));
    QVERIFY(StaffPasswordDigest(1001, "pw", keys) != StaffPasswordDigest(1001, "pW", keys));
    // Trimmed, and cut after 24 characters.
    QCOMPARE(StaffPasswordDigest(7, "  pw\t", keys), StaffPasswordDigest(7, "pw", keys));
    const QByteArray p24 = "abcdefghijklmnopqrstuvwx";
    QCOMPARE(StaffPasswordDigest(7, p24 + "yz", keys), StaffPasswordDigest(7, p24, keys));
    QVERIFY(StaffPasswordDigest(7, p24.left(23) + "y", keys) != StaffPasswordDigest(7, p24, keys));
    // An empty password gives a valid digest, different from another password's.
    const QByteArray empty = StaffPasswordDigest(0, "", keys);
    QVERIFY(isUpperHex(empty) && empty.size() == 32);
    QVERIFY(empty != StaffPasswordDigest(0, "0", keys));
    // The digest depends on the pair key.
    QVERIFY(d != StaffPasswordDigest(1001, "secret", makeKeys(82)));
}

void TestPasswordForms::staffDigestNegativeNumbers() {
    const PasswordKeys keys = makeKeys(91);
    // Short negative numbers keep their sign in the First value.
    QCOMPARE(StaffPasswordDigest(-5, "pw", keys), Md5Hex(ScramblePair("-5", "pw", keys)).toUpper());
    QVERIFY(StaffPasswordDigest(-5, "pw", keys) != StaffPasswordDigest(5, "pw", keys));
    // Eight-digit negative numbers would make a nine-character First and an empty pair text:
    // a digest every password matches. It is refused instead.
    for (qint32 n : {-10000000, -23456789, -99999999, -123456789}) {
        QCOMPARE(errorOf([&] { StaffPasswordDigest(n, "pw", keys); }),
                 QStringLiteral("Error: the staff number is out of range."));
    }
    QVERIFY(!StaffPasswordDigest(-9999999, "pw", keys).isEmpty());
}

// -----------------------------------------------------------------------------------------------
// Hostile input and keys

void TestPasswordForms::hostileInputNeverCrashes() {
    QRandomGenerator rng(testSeed("hostile texts", 0xBAD));
    const PasswordKeys keys = makeByteKeys(101);
    const QByteArray pieces[] = {
        "====", "++++", "0", "F", "G", "=", "+", "0123456789ABCDEF", QByteArray(1, '\0'), "\xff"};
    int readPairs = 0;
    int refusedPairs = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray text;
        if (i % 2 == 0) {
            text = randomBytes(rng, rng.bounded(0, 90));
        } else {
            const int n = rng.bounded(0, 12);
            for (int j = 0; j < n; ++j)
                text += pieces[rng.bounded(int(std::size(pieces)))];
        }
        // Never fails, whatever the text.
        (void)UnscrambleOldPassword(text, keys);
        (void)Base64DecodeStr(text);
        (void)UnshuffleGroups(text);
        // Reads or refuses with the hexadecimal message; nothing else.
        try {
            (void)UnscramblePair(text, keys);
            ++readPairs;
        } catch (const StationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Error: not a Hex String"));
            ++refusedPairs;
        }
        try {
            (void)DesDecryptHex(text, keys.pairKey);
        } catch (const StationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Error: not a Hex String"));
        }
    }
    QVERIFY(readPairs > 0);
    QVERIFY(refusedPairs > 0);
}

void TestPasswordForms::keysFromStationKeys() {
    // The demo site's file, read at run time.
    const QString demo = QStringLiteral(STATION_SOURCE_DIR "/demo/ini/Keys.INI");
    const StationKeys loaded = StationKeys::load(demo);
    const PasswordKeys keys = PasswordKeys::fromStationKeys(loaded);
    QCOMPARE(keys.shiftKey, ToGbk(loaded.ShiftKey));
    QCOMPARE(keys.pairKey, ToGbk(loaded.PairKey));
    QCOMPARE(keys.emptySentinel, ToGbk(loaded.EmptySentinel));
    QVERIFY(!keys.shiftKey.isEmpty() && !keys.pairKey.isEmpty() && !keys.emptySentinel.isEmpty());
    QCOMPARE(UnscramblePair(ScramblePair("A", "demo", keys), keys).second, QByteArray("demo"));

    // GBK values become GBK bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Keys.INI"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToGbk(QStringLiteral("[KEYS]\nShiftKey=甲乙丙丁\nPairKey=检验科钥匙七个字\n"
                                    "EmptySentinel=0123498765\n")));
    file.close();
    const PasswordKeys gbk = PasswordKeys::fromStationKeys(StationKeys::load(path));
    QCOMPARE(gbk.shiftKey, ToGbk(QStringLiteral("甲乙丙丁")));
    QCOMPARE(gbk.shiftKey.size(), 8);

    // A missing value names the file and the key.
    StationKeys partial = loaded;
    partial.PairKey.clear();
    const QString message = errorOf([&] { PasswordKeys::fromStationKeys(partial); });
    QVERIFY2(message.contains(QStringLiteral("PairKey")), qPrintable(message));
    QVERIFY2(message.contains(demo), qPrintable(message));
    QVERIFY(!message.contains(loaded.ShiftKey));
}

QTEST_GUILESS_MAIN(TestPasswordForms)
#include "tst_password_forms.moc"
