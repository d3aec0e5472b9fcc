/*
 * Builds the station's ReaderConfiguration from three Login.INI texts: the ports (COM), the reader
 * models (ICKJ) and the card kinds (BRKL), one ";"-ended entry per reader, for up to four readers.
 * Card-kind tokens are expanded through a CardKindSource. A group code becomes every in-use kind
 * of that group, and any other code becomes the in-use rows that bear it. CardKindRows answers
 * both questions from the database rows. Each reader's list ends with EndOfKinds(), and reader 1's
 * list seeds the working list ActiveKinds.
 */
#include "cards/reader_configuration.h"

#include "core/settings_readers.h"
#include "core/station.h"

#include <algorithm>

namespace {

const QString kGroupAll = QStringLiteral("ALL");
const QString kGroupHospital = QStringLiteral("YY-ALL");
const QString kGroupInsurance = QStringLiteral("YB-ALL");
const QString kVega = QStringLiteral("VEGA-520");

// A value as the database compares fixed-width texts: trailing blanks do not count.
QString withoutTrailingBlanks(const QString& text) {
    // Only spaces are removed, and leading blanks stay. For example, "AB  " gives "AB".
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

bool isGroupCode(const QString& code) {
    return code == kGroupAll || code == kGroupHospital || code == kGroupInsurance;
}

// Codes that never name a kind offered to a reader.
bool isReservedCode(const QString& code) {
    return isGroupCode(code) || code == QLatin1String("CK") || code == QLatin1String("JMCK");
}

bool inUse(const CardKindRow& row) {
    // A row is in use when SYBZ00 is neither empty nor "0" and its code is present and not
    // reserved.
    const QString use = withoutTrailingBlanks(row.SYBZ00);
    const QString code = withoutTrailingBlanks(row.KLDH00);
    return !use.isEmpty() && use != QLatin1String("0") && !code.isEmpty() && !isReservedCode(code);
}

// The ";"-ended entries of a text, at most four; text after the last ";" is no entry.
QStringList firstFourEntries(const QString& text) {
    QStringList entries;
    qsizetype start = 0;
    // Stops after the fourth ";". For example, "a;b;c" gives only "a" and "b".
    for (qsizetype i = 0; i < text.size() && entries.size() < 4; ++i) {
        if (text.at(i) == QLatin1Char(';')) {
            entries.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return entries;
}

} // namespace

// ALL keeps every in-use row, YY-ALL only category "0" and YB-ALL only category "1". Any other
// text filters nothing, as ALL does.
QStringList CardKindRows::groupKinds(const QString& group) {
    QList<CardKindRow> selected;
    for (const CardKindRow& row : m_rows) {
        if (!inUse(row))
            continue;
        const QString category = withoutTrailingBlanks(row.KLLB00);
        if (group == kGroupHospital && category != QLatin1String("0"))
            continue;
        if (group == kGroupInsurance && category != QLatin1String("1"))
            continue;
        selected.append(row);
    }
    // SYBZ00 is compared as text, so "10" sorts before "2". The stable sort keeps row order among
    // equal values. Codes are returned as stored, with their trailing blanks.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const CardKindRow& a, const CardKindRow& b) {
                         return withoutTrailingBlanks(a.SYBZ00) < withoutTrailingBlanks(b.SYBZ00);
                     });
    QStringList codes;
    for (const CardKindRow& row : selected)
        codes.append(row.KLDH00);
    return codes;
}

QStringList CardKindRows::kindsNamed(const QString& code) {
    QStringList codes;
    const QString wanted = withoutTrailingBlanks(code);
    if (wanted.isEmpty())
        return codes;
    // Every matching row adds its code, so duplicate rows give duplicate codes.
    for (const CardKindRow& row : m_rows) {
        if (inUse(row) && withoutTrailingBlanks(row.KLDH00) == wanted)
            codes.append(row.KLDH00);
    }
    return codes;
}

void ParseReaderPorts(const QString& com, std::array<int, 4>& ports, int& readerCount) {
    int entries = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < com.size(); ++i) {
        // After the fourth ";" any further character returns early, with ports 1–4 already
        // written. For example, "1;2;3;4;" sets the count to 4, while "1;2;3;4;5" leaves the count
        // unchanged. Text after the last ";" is no entry.
        if (entries == 4)
            return; // more than four entries: the reader count stays as it was
        if (com.at(i) == QLatin1Char(';')) {
            ports[static_cast<std::size_t>(entries)] =
                ReadWholeNumber(com.mid(start, i - start), 1);
            ++entries;
            start = i + 1;
        }
    }
    readerCount = entries;
}

void ParseReaderModels(const QString& ickj, taICKJ& models) {
    const QStringList entries = firstFourEntries(ickj);
    for (int i = 0; i < entries.size(); ++i)
        models[i] = entries.at(i);
}

void ParseReaderCardKinds(const QString& brkl, taICKL& firstKinds) {
    const QStringList entries = firstFourEntries(brkl);
    for (int i = 0; i < entries.size(); ++i)
        firstKinds[i] = entries.at(i);
}

void ParseCardKindLists(const QString& brkl, taaICKL& lists, CardKindSource& kinds) {
    int reader = 0;
    qsizetype start = 0;
    // Tokens end at "," or ";". A ";" closes the current reader's list with EndOfKinds() and moves
    // on to the next reader, and text after the last delimiter is ignored. For example,
    // "ALL,CK;YB-ALL;" gives reader 1 every in-use kind and reader 2 the insurance kinds; CK adds
    // nothing because reserved codes are never in use.
    for (qsizetype i = 0; i < brkl.size() && reader < 4; ++i) {
        const QChar c = brkl.at(i);
        if (c != QLatin1Char(',') && c != QLatin1Char(';'))
            continue;
        const QString token = brkl.mid(start, i - start);
        start = i + 1;
        QStringList& list = lists[reader];
        if (isGroupCode(token)) {
            // Group results are appended untrimmed, while named codes are trimmed just below.
            list.append(kinds.groupKinds(token));
        } else {
            for (const QString& code : kinds.kindsNamed(token))
                list.append(code.trimmed());
        }
        if (c == QLatin1Char(';')) {
            list.append(EndOfKinds());
            ++reader;
        }
    }
}

ReaderConfiguration MakeReaderConfiguration(const QString& com, const QString& ickj,
                                            const QString& brkl, CardKindSource& kinds) {
    ReaderConfiguration c;
    ParseReaderPorts(com, c.ReaderPorts, c.ReaderCount);
    ParseReaderModels(ickj, c.ReaderModels);
    ParseCardKindLists(brkl, c.ReaderKindLists, kinds);
    // The first kinds keep each reader's raw entry. For example, "ALL,CK" is stored as written and
    // not expanded.
    ParseReaderCardKinds(brkl, c.ReaderFirstKinds);

    // The current model is taken before the rename below and updated there, so it always follows
    // reader 1's final model.
    c.CurrentPort = c.ReaderPorts[0];
    c.CurrentModel = c.ReaderModels[0];

    // A "VEGA-520" reads only insurance CPU cards on its own or as the second reader; as the
    // first of several readers it works as an "MW-CPU" with its configured kinds.
    const QStringList cpuCardOnly{QStringLiteral("YB-CPUK"), EndOfKinds()};
    // The rename comes before the tests below, so a first reader renamed to MW-CPU keeps its
    // configured list.
    if (c.ReaderCount > 1 && c.ReaderModels[0] == kVega) {
        c.ReaderModels[0] = QStringLiteral("MW-CPU");
        c.CurrentModel = c.ReaderModels[0];
    }
    if (c.ReaderModels[0] == kVega)
        c.ReaderKindLists[0] = cpuCardOnly;
    if (c.ReaderModels[1] == kVega)
        c.ReaderKindLists[1] = cpuCardOnly;

    // The working list starts as reader 1's list, over the ten "END" slots it starts with.
    const QStringList& first = c.ReaderKindLists[0];
    // Slots past the end of reader 1's list keep their earlier values.
    for (int i = 0; i < first.size(); ++i) {
        if (i < c.ActiveKinds.size())
            c.ActiveKinds[i] = first.at(i);
        else
            c.ActiveKinds.append(first.at(i));
    }
    // Ensures the working list always ends with EndOfKinds(), even when reader 1's list does not.
    if (c.ActiveKinds.isEmpty() || c.ActiveKinds.last() != EndOfKinds())
        c.ActiveKinds.append(EndOfKinds());
    return c;
}

void BuildReaderConfiguration(Station& station, CardKindSource& kinds) {
    const SiteSettings::Ick& ick = station.site.ICK;
    // The whole configuration is replaced, so nothing from an earlier build survives.
    station.readers = MakeReaderConfiguration(ick.COM, ick.ICKJ, ick.BRKL, kinds);
}
