#include "signin/password_forms.h"

#include "core/station_error.h"
#include "core/station_keys.h"
#include "platform/gbk.h"
#include "platform/text_utils.h"

#include <QCryptographicHash>

#include <nettle/des.h>
#include <nettle/version.h>

#include <cstring>

// Nettle 2.x refused to run a context whose key was weak (an assertion in des_encrypt); from 3.0
// on des_set_key always builds the full key schedule and only reports weakness in its result.
static_assert(NETTLE_VERSION_MAJOR >= 3, "nettle 3 or later is needed for DES with any key");

namespace {

const char kNotHex[] = "Error: not a Hex String";
const char kLastNul[] = "Error: the last char is NULL char.";

// Characters from 1-based position `start`, at most `count` of them; positions outside the text
// give nothing, so a marker that is missing or out of order never reads beyond the text.
QByteArray copyText(const QByteArray& text, qsizetype start, qsizetype count) {
    if (start < 1)
        start = 1;
    if (count <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}

QByteArray cutAtNul(const QByteArray& text) {
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

// The DES key schedule for the first 8 characters of `key`, NUL-padded when it is shorter.
// Nettle ignores the parity bits as FIPS 46-3 does. Its des_set_key returns 0 for the weak and
// semi-weak keys but still builds their schedule, and the standard enciphers with any key, so the
// result is deliberately not treated as a failure: a stored key may be anything.
des_ctx desContext(const QByteArray& key) {
    uint8_t raw[DES_KEY_SIZE] = {};
    std::memcpy(raw, key.constData(), static_cast<size_t>(qMin<qsizetype>(key.size(), 8)));
    des_ctx ctx;
    (void)des_set_key(&ctx, raw);
    return ctx;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return 63; // "/" and every character outside the alphabet
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position (1 to 7) of the shift-key character applied to byte i (counted from 1): 2, 3, ..., 7,
// 1, 2, ...; the key's eighth character never takes effect.
int shiftPosition(qsizetype i) {
    return static_cast<int>(i % 7) + 1;
}

// The shift-key character at a 1-based position; a key shorter than that contributes 0.
unsigned char shiftChar(const QByteArray& key, int position) {
    return position <= key.size() ? static_cast<unsigned char>(key.at(position - 1)) : 0;
}

// The old form stores its text shuffled in groups of five characters, and a tail of four or
// three in a shuffle of its own; a shorter tail stays as it is. For a group of n characters,
// kGroupOrder[n] gives, for each plain position, the stored position it is read from: a stored
// group c1 c2 c3 c4 c5 reads as c2 c4 c5 c3 c1. Shuffling writes each plain character back to
// that position, so one table serves both directions.
constexpr int kGroupOrder5[] = {1, 3, 4, 2, 0};
constexpr int kGroupOrder4[] = {2, 0, 3, 1};
constexpr int kGroupOrder3[] = {1, 2, 0};

const int* groupOrder(qsizetype length) {
    switch (length) {
    case 5:
        return kGroupOrder5;
    case 4:
        return kGroupOrder4;
    case 3:
        return kGroupOrder3;
    default:
        return nullptr;
    }
}

enum class Regroup { unshuffle, shuffle };

QByteArray regroup(const QByteArray& text, Regroup direction) {
    QByteArray out = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; i += 5) {
        const qsizetype length = qMin<qsizetype>(5, n - i);
        const int* order = groupOrder(length);
        if (!order)
            break; // 0, 1 or 2 characters stay as they are
        for (qsizetype j = 0; j < length; ++j) {
            if (direction == Regroup::unshuffle)
                out[i + j] = text.at(i + order[j]);
            else
                out[i + order[j]] = text.at(i + j);
        }
    }
    return out;
}

// Standard base64 (RFC 4648) with "=" padding; Base64DecodeStr reads it back exactly.
QByteArray base64Encode(const QByteArray& data) {
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 3) {
        const unsigned b0 = p[i];
        const unsigned b1 = i + 1 < n ? p[i + 1] : 0;
        const unsigned b2 = i + 2 < n ? p[i + 2] : 0;
        out.append(kBase64Alphabet[b0 >> 2]);
        out.append(kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        out.append(i + 1 < n ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        out.append(i + 2 < n ? kBase64Alphabet[b2 & 63] : '=');
    }
    return out;
}

} // namespace

PasswordKeys PasswordKeys::fromStationKeys(const StationKeys& keys) {
    PasswordKeys result;
    result.shiftKey = ToGbk(keys.require(QStringLiteral("KEYS"), QStringLiteral("ShiftKey")));
    result.pairKey = ToGbk(keys.require(QStringLiteral("KEYS"), QStringLiteral("PairKey")));
    result.emptySentinel =
        ToGbk(keys.require(QStringLiteral("KEYS"), QStringLiteral("EmptySentinel")));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Old form

QByteArray UnshuffleGroups(const QByteArray& text) {
    return regroup(text, Regroup::unshuffle);
}

QByteArray Base64DecodeStr(const QByteArray& text) {
    QByteArray padded = text;
    switch (padded.size() % 4) {
    case 1: // one "=" leaves remainder 2; the final group then starts two characters further on
    case 3:
        padded.append('=');
        break;
    case 2:
        padded.append("==");
        break;
    default:
        break;
    }
    const qsizetype groups = padded.size() / 4;
    // An empty text, and a text of one character: its padded form is shorter than one group. The
    // one character is read as nothing, so nothing outside the text is ever looked at.
    if (groups == 0)
        return {};

    QByteArray out;
    out.reserve(groups * 3);
    auto decodeGroup = [&out](const char* g, int bytes) {
        const int a = base64Value(g[0]);
        const int b = base64Value(g[1]);
        const int c = base64Value(g[2]);
        const int d = base64Value(g[3]);
        out.append(static_cast<char>((a * 4 + b / 16) % 256));
        if (bytes > 1)
            out.append(static_cast<char>(((b % 16) * 16 + c / 4) % 256));
        if (bytes > 2)
            out.append(static_cast<char>(((c % 4) * 64 + d) % 256));
    };
    for (qsizetype g = 0; g + 1 < groups; ++g)
        decodeGroup(padded.constData() + g * 4, 3);

    const char* last = padded.constData() + padded.size() - 4;
    const int bytes = last[2] == '=' ? 1 : (last[3] == '=' ? 2 : 3);
    decodeGroup(last, bytes);
    return out;
}

QByteArray UnshiftWithKey(const QByteArray& data, const QByteArray& shiftKey) {
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const unsigned char k = shiftChar(shiftKey, shiftPosition(i + 1));
        out[i] = static_cast<char>((static_cast<unsigned char>(data.at(i)) - k) & 0xFF);
    }
    return out;
}

QByteArray UnscrambleOldPassword(const QByteArray& stored, const PasswordKeys& keys) {
    const QByteArray plain =
        UnshiftWithKey(Base64DecodeStr(UnshuffleGroups(stored)), keys.shiftKey);
    if (plain == keys.emptySentinel)
        return {};
    return plain;
}

QByteArray ScrambleOldPassword(const QByteArray& plain, const PasswordKeys& keys) {
    const QByteArray& text = plain.isEmpty() ? keys.emptySentinel : plain;
    QByteArray shifted(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char k = shiftChar(keys.shiftKey, shiftPosition(i + 1));
        shifted[i] = static_cast<char>((static_cast<unsigned char>(text.at(i)) + k) & 0xFF);
    }
    return regroup(base64Encode(shifted), Regroup::shuffle);
}

// ---------------------------------------------------------------------------------------------
// DES on texts

QByteArray DesEncryptStr(const QByteArray& plain, const QByteArray& key) {
    if (!plain.isEmpty() && plain.back() == '\0')
        throw StationError(QString::fromLatin1(kLastNul));
    QByteArray padded = plain;
    if (padded.size() % DES_BLOCK_SIZE != 0)
        padded.append(DES_BLOCK_SIZE - padded.size() % DES_BLOCK_SIZE, '\0');
    QByteArray out(padded.size(), Qt::Uninitialized);
    if (!padded.isEmpty()) {
        const des_ctx ctx = desContext(key);
        des_encrypt(&ctx, static_cast<size_t>(padded.size()),
                    reinterpret_cast<uint8_t*>(out.data()),
                    reinterpret_cast<const uint8_t*>(padded.constData()));
    }
    return out;
}

QByteArray DesDecryptStr(const QByteArray& cipher, const QByteArray& key) {
    const qsizetype whole = cipher.size() / DES_BLOCK_SIZE * DES_BLOCK_SIZE;
    QByteArray out(whole, Qt::Uninitialized);
    if (whole > 0) {
        const des_ctx ctx = desContext(key);
        des_decrypt(&ctx, static_cast<size_t>(whole), reinterpret_cast<uint8_t*>(out.data()),
                    reinterpret_cast<const uint8_t*>(cipher.constData()));
    }
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return out;
}

QByteArray DesEncryptHex(const QByteArray& plain, const QByteArray& key) {
    return DesEncryptStr(plain, key).toHex();
}

QByteArray DesDecryptHex(const QByteArray& hex, const QByteArray& key) {
    const qsizetype pairs = hex.size() / 2; // an odd last character is ignored
    QByteArray cipher(pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i)
        cipher[i] = static_cast<char>(HexToInt(hex.mid(i * 2, 2)) & 0xFF);
    return DesDecryptStr(cipher, key);
}

quint64 HexToInt(const QByteArray& hex) {
    // Unsigned arithmetic: a text of more than 16 digits keeps the value modulo 2^64 instead of
    // overflowing; every character is still checked.
    quint64 value = 0;
    for (const char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            throw StationError(QString::fromLatin1(kNotHex));
        value = value * 16 + static_cast<quint64>(digit);
    }
    return value;
}

QByteArray Md5Hex(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// ---------------------------------------------------------------------------------------------
// Pair form

QByteArray ScramblePair(const QByteArray& first, const QByteArray& second,
                        const PasswordKeys& keys) {
    const QByteArray f = TrimBytes(first);
    QByteArray s = TrimBytes(second);
    if (f.size() > 8)
        return {};

    const QByteArray firstHex = UpperAscii(DesEncryptHex(f, keys.pairKey));

    if (s.size() > 24)
        s = TrimBytes(s.left(24));
    QByteArray chunks[3];
    chunks[0] = s.left(8);
    chunks[1] = s.mid(8, 8);
    chunks[2] = s.mid(16, 8);

    const QByteArray k2 = UpperAscii(Md5Hex(f));
    QByteArray result = firstHex;
    result.append("====");
    for (const QByteArray& chunk : chunks) {
        if (!chunk.isEmpty())
            result.append(UpperAscii(DesEncryptHex(chunk, k2)));
    }
    result.append("++++");
    return result;
}

PairValues UnscramblePair(const QByteArray& stored, const PasswordKeys& keys) {
    const qsizetype p = stored.indexOf("====") + 1; // 1-based, 0 when absent
    const qsizetype q = stored.indexOf("++++") + 1;

    const QByteArray firstPart = copyText(stored, 1, p - 1);
    const qsizetype m = q - p - 4;
    const qsizetype middle = p + 4;
    QByteArray chunks[3];
    if (m <= 16) {
        chunks[0] = copyText(stored, middle, m);
    } else if (m <= 32) {
        chunks[0] = copyText(stored, middle, 16);
        chunks[1] = copyText(stored, middle + 16, m - 16);
    } else {
        chunks[0] = copyText(stored, middle, 16);
        chunks[1] = copyText(stored, middle + 16, 16);
        chunks[2] = copyText(stored, middle + 32, m - 32);
    }

    PairValues values;
    values.first = cutAtNul(DesDecryptHex(firstPart, keys.pairKey));
    const QByteArray k2 = UpperAscii(Md5Hex(values.first));
    QByteArray second = DesDecryptHex(chunks[0], k2);
    for (int i = 1; i < 3; ++i) {
        if (!chunks[i].isEmpty())
            second.append(DesDecryptHex(chunks[i], k2));
    }
    values.second = cutAtNul(second);
    return values;
}

// ---------------------------------------------------------------------------------------------
// Staff digest

QByteArray StaffPasswordDigest(qint32 staffNo, const QByteArray& password,
                               const PasswordKeys& keys) {
    const qint32 n = staffNo % 100000000; // C++ division truncates: the sign of staffNo
    const QByteArray pair = ScramblePair(QByteArray::number(n), password, keys);
    // Only a negative number of eight digits gives a nine-character First, for which the pair
    // text is empty and the digest would no longer depend on the password at all. Refuse it
    // rather than produce a digest that every password matches.
    if (pair.isEmpty())
        throw StationError(QStringLiteral("Error: the staff number is out of range."));
    return UpperAscii(Md5Hex(pair));
}
