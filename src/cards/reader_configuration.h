#pragma once

#include "core/reader_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class Station;

// One row of the card-kind table IC_KLDM00.
struct CardKindRow {
    QString KLDH00; // card-kind code
    QString KLLB00; // "0" hospital card, "1" insurance card
    QString KHQZBH; // number prefix of insurance cards
    QString SYBZ00; // "0": not in use; also the sort key of the groups
};

// The two questions the reader configuration asks of the card-kind table.
class CardKindSource {
public:
    virtual ~CardKindSource() = default;
    // The codes of a group ("ALL", "YY-ALL" or "YB-ALL"): every kind in use, of the group's
    // category, except the group codes, "CK" and "JMCK", ordered by SYBZ00, as stored.
    virtual QStringList groupKinds(const QString& group) = 0;
    // The codes of the kinds in use whose code is `code` (not a group code, "CK" or "JMCK"),
    // as stored.
    virtual QStringList kindsNamed(const QString& code) = 0;
};

// The card-kind questions answered from rows in memory, with the rules of the hospital
// database, whose code columns are fixed-width texts: values compare without regard to
// trailing blanks, an empty value is null (a row is in use when SYBZ00 is neither "0" nor
// null), codes come back as stored, and groups keep the order of SYBZ00 (rows with equal
// SYBZ00 in table order).
class CardKindRows final : public CardKindSource {
public:
    explicit CardKindRows(QList<CardKindRow> rows) : m_rows(std::move(rows)) {}
    QStringList groupKinds(const QString& group) override;
    QStringList kindsNamed(const QString& code) override;

private:
    QList<CardKindRow> m_rows;
};

// Splits COM into the four port slots and sets readerCount to the number of ";"-ended entries.
// An entry that is not a whole number (an empty one included) is port 1. Once four entries are
// read, any further character stops the scan and readerCount keeps the value it had.
void ParseReaderPorts(const QString& com, std::array<int, 4>& ports, int& readerCount);

// Stores the ";"-ended entries of ICKJ in the slots 0 to 3, unchanged; the rest is ignored.
void ParseReaderModels(const QString& ickj, taICKJ& models);

// Splits BRKL into one list per reader (groups ";"-ended, kinds ","- or ";"-ended), expands
// "ALL", "YY-ALL" and "YB-ALL" through the card-kind table, looks every other kind up (kinds
// not in use or unknown add nothing), and ends each group's list with "END". At most four
// groups are read.
void ParseCardKindLists(const QString& brkl, taaICKL& lists, CardKindSource& kinds);

// Stores the ";"-ended groups of BRKL in the slots 0 to 3, unexpanded.
void ParseReaderCardKinds(const QString& brkl, taICKL& firstKinds);

// The configuration of the three texts: the four parsers, the current reader, the model rules
// for "VEGA-520" readers and the working list.
ReaderConfiguration MakeReaderConfiguration(const QString& com, const QString& ickj,
                                            const QString& brkl, CardKindSource& kinds);

// Builds station.readers from station.site.ICK (COM, ICKJ, BRKL as stored with their appended
// ";") and the card-kind table.
void BuildReaderConfiguration(Station& station, CardKindSource& kinds);
