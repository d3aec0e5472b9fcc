/*
 * Checks how the reader settings texts for ports (COM), models (ICKJ) and card-kind groups (BRKL)
 * become per-reader ports, models and card-kind lists, for up to four readers. Each `_data` method
 * adds table rows that the matching slot reads back with QFETCH. The parsers are first tested on
 * their own. BuildReaderConfiguration is then tested on settings set directly on a TestStation,
 * and finally on a Login.INI that ReadSiteSettings loads from a temporary folder. Every kind-list
 * case expands groups against the same sampleRows table.
 */
#include "cards/reader_configuration.h"
#include "core/settings_readers.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

using Lists = QList<QStringList>;

namespace {

// A card-kind table with the awkward rows a hospital has: kinds out of use or with a null use
// flag, the reserved codes as rows, a code stored with trailing blanks, and a use flag "10"
// that sorts as text between "1" and "2".
QList<CardKindRow> sampleRows() {
    // Columns as the expected lists show them: the code, a flag that is "1" for the YB-ALL members
    // and "0" for the YY-ALL members, and, last, the use flag by whose text order group expansions
    // are sorted (so "10" for YB-SFZH puts it before "2").
    return {
        {"SLE4442", "0", "", "1"},     {"YB-CPUK", "1", "CPUK", "2"}, {"YB-FZYB", "1", "YB", "3"},
        {"YB-MTYB  ", "1", "YB", "4"}, {"YKT", "0", "", "5"},         {"OLD", "0", "", "0"},
        {"NOUSE", "1", "", ""},        {"CK", "0", "", "6"},          {"JMCK", "1", "", "7"},
        {"ALL", "0", "", "8"},         {"YB-SFZH", "1", "SF", "10"},
    };
}

// The list is taken by value, so the caller's list stays without the terminator.
QStringList withEnd(QStringList kinds) {
    kinds.append(QStringLiteral("END"));
    return kinds;
}

// Turns fixed-size arrays into Qt lists so QCOMPARE can compare them with a table row and print
// both on failure.
QList<int> portList(const std::array<int, 4>& a) {
    return {a[0], a[1], a[2], a[3]};
}

QStringList textSlots(const std::array<QString, 4>& a) {
    return {a[0], a[1], a[2], a[3]};
}

Lists lists(const taaICKL& l) {
    return {l[0], l[1], l[2], l[3]};
}

// The working list as card reading sees it: up to and including the first "END".
QStringList untilEnd(const QStringList& kinds) {
    QStringList result;
    for (const QString& kind : kinds) {
        result.append(kind);
        // "END" itself is kept before stopping, so whatever the slots after it hold is left out of
        // the comparison.
        if (kind == QLatin1String("END"))
            break;
    }
    return result;
}

} // namespace

class TestReaderConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readerPorts_data();
    void readerPorts();
    void modelsAndRawGroups_data();
    void modelsAndRawGroups();
    void kindLists_data();
    void kindLists();
    void build_data();
    void build();
    void longKindListsKeepEveryKind();
    void fromLoginIni_data();
    void fromLoginIni();
};

// The rules the rows pin down: each ";"-terminated entry is one port and adds one reader. An empty
// or non-numeric entry, or one with a blank after the digits, gives port 1, while a blank before
// the digits is accepted. More than four entries fill all four ports and leave the count as it
// was. Row names in the form "1;2 written" give the stored text, which reaches the parser with a
// ";" appended.
void TestReaderConfiguration::readerPorts_data() {
    QTest::addColumn<QString>("com");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<int>("count");

    QTest::newRow("one reader") << "1;" << 1 << QList<int>{1, 0, 0, 0} << 1;
    QTest::newRow("1;2 written: two readers") << "1;2;" << 1 << QList<int>{1, 2, 0, 0} << 2;
    // "1;2;;" has three entries (1, 2 and an empty one), so the third reader gets port 1 and the
    // count is 3.
    QTest::newRow("1;2; written: third reader on port 1")
        << "1;2;;" << 1 << QList<int>{1, 2, 1, 0} << 3;
    QTest::newRow("not a number gives port 1") << "x;" << 1 << QList<int>{1, 0, 0, 0} << 1;
    QTest::newRow("space before the number") << " 2;" << 1 << QList<int>{2, 0, 0, 0} << 1;
    QTest::newRow("space after the number") << "2 ;" << 1 << QList<int>{1, 0, 0, 0} << 1;
    QTest::newRow("empty entry gives port 1") << ";" << 1 << QList<int>{1, 0, 0, 0} << 1;
    QTest::newRow("text after the last separator is no entry")
        << "3;abc" << 1 << QList<int>{3, 0, 0, 0} << 1;
    QTest::newRow("four readers") << "1;2;3;4;" << 1 << QList<int>{1, 2, 3, 4} << 4;
    QTest::newRow("five entries: first four ports, count unchanged")
        << "1;2;3;4;5;" << 1 << QList<int>{1, 2, 3, 4} << 1;
    QTest::newRow("five entries keep any earlier count")
        << "5;6;7;8;9;" << 3 << QList<int>{5, 6, 7, 8} << 3;
    QTest::newRow("four written with a trailing separator")
        << "1;2;3;4;;" << 1 << QList<int>{1, 2, 3, 4} << 1;
    QTest::newRow("empty text: no reader") << "" << 1 << QList<int>{0, 0, 0, 0} << 0;
}

void TestReaderConfiguration::readerPorts() {
    QFETCH(QString, com);
    QFETCH(int, countBefore);
    QFETCH(QList<int>, ports);
    QFETCH(int, count);
    // Zero-initialised, so slots the parser does not fill compare as 0.
    std::array<int, 4> filled{};
    // The count starts at a known value so the rows can show when the parser leaves it untouched.
    int readerCount = countBefore;
    ParseReaderPorts(com, filled, readerCount);
    QCOMPARE(portList(filled), ports);
    QCOMPARE(readerCount, count);
}

// Models and raw groups share one splitting rule: each ";"-terminated entry goes to the next of
// four slots verbatim, with blanks and commas kept. Entries past the fourth are dropped, and text
// with no ";" fills nothing.
void TestReaderConfiguration::modelsAndRawGroups_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one entry") << "MW-RD-SD;" << QStringList{"MW-RD-SD", "", "", ""};
    QTest::newRow("kept as written")
        << " VEGA-520 ;SLE4442,YB-FZYB;" << QStringList{" VEGA-520 ", "SLE4442,YB-FZYB", "", ""};
    QTest::newRow("empty entries") << ";;X;" << QStringList{"", "", "X", ""};
    QTest::newRow("fifth entry ignored") << "A;B;C;D;E;" << QStringList{"A", "B", "C", "D"};
    QTest::newRow("no separator: no entry") << "MW-CPU" << QStringList{"", "", "", ""};
}

void TestReaderConfiguration::modelsAndRawGroups() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    taICKJ models;
    ParseReaderModels(text, models);
    QCOMPARE(textSlots(models.items), expected);
    taICKL groups;
    ParseReaderCardKinds(text, groups);
    QCOMPARE(textSlots(groups.items), expected);
}

// Each ";" closes a reader's group and appends "END". Inside a group, a kind is only taken once
// "," or ";" follows it. A named kind is matched ignoring stored trailing blanks and is added
// trimmed. A group code expands to the in-use rows as stored. A code with any blank, an unknown
// code, or a reserved, unused or null-flag row adds nothing.
void TestReaderConfiguration::kindLists_data() {
    QTest::addColumn<QString>("brkl");
    QTest::addColumn<Lists>("expected");

    const QStringList end{"END"};
    QTest::newRow("default") << "SLE4442;" << Lists{{"SLE4442", "END"}, {}, {}, {}};
    QTest::newRow("two readers") << "SLE4442,YB-FZYB;YB-CPUK;"
                                 << Lists{
                                        {"SLE4442", "YB-FZYB", "END"}, {"YB-CPUK", "END"}, {}, {}};
    QTest::newRow("blank after the comma drops the kind")
        << "SLE4442, YB-FZYB;" << Lists{{"SLE4442", "END"}, {}, {}, {}};
    QTest::newRow("stored trailing blanks: found, trimmed")
        << "YB-MTYB;" << Lists{{"YB-MTYB", "END"}, {}, {}, {}};
    QTest::newRow("YB-ALL: insurance kinds in use, by SYBZ00, as stored")
        << "YB-ALL;" << Lists{{"YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  ", "END"}, {}, {}, {}};
    QTest::newRow("YY-ALL: hospital kinds in use")
        << "YY-ALL;" << Lists{{"SLE4442", "YKT", "END"}, {}, {}, {}};
    QTest::newRow("ALL: every kind in use")
        << "ALL;"
        << Lists{withEnd({"SLE4442", "YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  ", "YKT"}),
                 {},
                 {},
                 {}};
    // Duplicates are kept: SLE4442 is named and also comes from YY-ALL, so it appears twice.
    QTest::newRow("group after a kind, in the second reader")
        << "YKT;SLE4442,YY-ALL;"
        << Lists{{"YKT", "END"}, {"SLE4442", "SLE4442", "YKT", "END"}, {}, {}};
    QTest::newRow("unknown, unused, reserved kinds add nothing")
        << "OLD,NOUSE,CK,JMCK,UNKNOWN,ALL ;" << Lists{end, {}, {}, {}};
    QTest::newRow("group code with a blank is no group") << " YB-ALL;" << Lists{end, {}, {}, {}};
    QTest::newRow("empty groups") << ";;SLE4442;" << Lists{end, end, {"SLE4442", "END"}, {}};
    QTest::newRow("fifth group ignored")
        << "SLE4442;YB-CPUK;YB-FZYB;YKT;SLE4442;"
        << Lists{{"SLE4442", "END"}, {"YB-CPUK", "END"}, {"YB-FZYB", "END"}, {"YKT", "END"}};
    // YB-CPUK has no terminator after it, so only SLE4442 is taken, and with no ";" the list gets
    // no "END".
    QTest::newRow("no separator after the last kind")
        << "SLE4442,YB-CPUK" << Lists{{"SLE4442"}, {}, {}, {}};
    QTest::newRow("empty text") << "" << Lists{{}, {}, {}, {}};
}

void TestReaderConfiguration::kindLists() {
    QFETCH(QString, brkl);
    QFETCH(Lists, expected);
    // Each row builds its own table from sampleRows.
    CardKindRows rows(sampleRows());
    taaICKL result;
    ParseCardKindLists(brkl, result, rows);
    QCOMPARE(lists(result), expected);
}

// The VEGA-520 rules as the rows show them. Alone, it reads only YB-CPUK, whatever its group says.
// As reader 1 with a second reader, it becomes MW-CPU and keeps its group. As a later reader, its
// list becomes YB-CPUK. CurrentPort and CurrentModel always come from reader 1.
void TestReaderConfiguration::build_data() {
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("ickj");
    QTest::addColumn<QString>("brkl");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<Lists>("kindLists");
    QTest::addColumn<int>("currentPort");
    QTest::addColumn<QString>("currentModel");

    // The texts as the site settings hold them, each with its appended ";".
    QTest::newRow("defaults") << "1;"
                              << "MW-RD-SD;"
                              << "SLE4442;" << 1 << QStringList{"MW-RD-SD", "", "", ""}
                              << Lists{{"SLE4442", "END"}, {}, {}, {}} << 1 << "MW-RD-SD";
    QTest::newRow("VEGA-520 alone reads only CPU cards")
        << "3;"
        << "VEGA-520;"
        << "SLE4442;" << 1 << QStringList{"VEGA-520", "", "", ""}
        << Lists{{"YB-CPUK", "END"}, {}, {}, {}} << 3 << "VEGA-520";
    QTest::newRow("VEGA-520 first of two works as MW-CPU")
        << "2;1;"
        << "VEGA-520;MW-RD-SD;"
        << "SLE4442,YB-FZYB;YB-CPUK;" << 2 << QStringList{"MW-CPU", "MW-RD-SD", "", ""}
        << Lists{{"SLE4442", "YB-FZYB", "END"}, {"YB-CPUK", "END"}, {}, {}} << 2 << "MW-CPU";
    QTest::newRow("VEGA-520 second reads only CPU cards")
        << "1;2;"
        << "MW-RD-SD;VEGA-520;"
        << "SLE4442;SLE4442;" << 2 << QStringList{"MW-RD-SD", "VEGA-520", "", ""}
        << Lists{{"SLE4442", "END"}, {"YB-CPUK", "END"}, {}, {}} << 1 << "MW-RD-SD";
    // Five ports leave the count at 1, so VEGA-520 is treated as alone even though two models are
    // given.
    QTest::newRow("VEGA-520 with five ports counts as alone")
        << "1;2;3;4;5;"
        << "VEGA-520;MW-RD-SD;"
        << "SLE4442;SLE4442;" << 1 << QStringList{"VEGA-520", "MW-RD-SD", "", ""}
        << Lists{{"YB-CPUK", "END"}, {"SLE4442", "END"}, {}, {}} << 1 << "VEGA-520";
    QTest::newRow("model compared as written")
        << "1;"
        << " VEGA-520;"
        << "SLE4442;" << 1 << QStringList{" VEGA-520", "", "", ""}
        << Lists{{"SLE4442", "END"}, {}, {}, {}} << 1 << " VEGA-520";
    // "1;2;;" gives three readers but only one group, so readers 2 and 3 keep empty lists.
    QTest::newRow("more readers than groups")
        << "1;2;;"
        << "MW-RD-SD;"
        << "YB-ALL;" << 3 << QStringList{"MW-RD-SD", "", "", ""}
        << Lists{{"YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  ", "END"}, {}, {}, {}} << 1
        << "MW-RD-SD";
}

void TestReaderConfiguration::build() {
    QFETCH(QString, com);
    QFETCH(QString, ickj);
    QFETCH(QString, brkl);
    QFETCH(int, count);
    QFETCH(QStringList, models);
    QFETCH(Lists, kindLists);
    QFETCH(int, currentPort);
    QFETCH(QString, currentModel);

    TestStation station;
    station.site.ICK.COM = com;
    station.site.ICK.ICKJ = ickj;
    station.site.ICK.BRKL = brkl;
    CardKindRows rows(sampleRows());
    // Reads station.site.ICK and the card-kind table, and fills station.readers.
    BuildReaderConfiguration(station, rows);

    const ReaderConfiguration& c = station.readers;
    QCOMPARE(c.ReaderCount, count);
    QCOMPARE(textSlots(c.ReaderModels.items), models);
    QCOMPARE(lists(c.ReaderKindLists), kindLists);
    QCOMPARE(c.CurrentPort, currentPort);
    QCOMPARE(c.CurrentModel, currentModel);
    // The raw groups are never expanded or replaced by the model rules.
    taICKL raw;
    ParseReaderCardKinds(brkl, raw);
    QCOMPARE(textSlots(c.ReaderFirstKinds.items), textSlots(raw.items));
    // The working list starts as reader 1's list; its other slots stay "END".
    QCOMPARE(c.ActiveKinds.size(), 10);
    QCOMPARE(untilEnd(c.ActiveKinds), untilEnd(withEnd(kindLists[0])));
    // For example, with {"SLE4442", "END"} as reader 1's list, this checks slots 2 to 9.
    for (int i = int(kindLists[0].size()); i < c.ActiveKinds.size(); ++i)
        QCOMPARE(c.ActiveKinds[i], QStringLiteral("END"));
}

// Fourteen codes K01 to K14 are all marked "0" in the second column with use flags "01" to "14".
// The zero padding makes text order match numeric order, so the expected order is simply K01..K14.
void TestReaderConfiguration::longKindListsKeepEveryKind() {
    // A group over a large table expands to more kinds than the ten working slots hold.
    QList<CardKindRow> rows;
    QStringList kinds;
    for (int i = 1; i <= 14; ++i) {
        const QString code = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        rows.append({code, "0", "", QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))});
        kinds.append(code);
    }
    CardKindRows table(rows);
    TestStation station;
    station.site.ICK.BRKL = QStringLiteral("ALL;K03,YY-ALL;");
    station.site.ICK.COM = QStringLiteral("1;2;");
    BuildReaderConfiguration(station, table);

    QCOMPARE(station.readers.ReaderKindLists[0], withEnd(kinds));
    // Reader 2 names K03 and then YY-ALL, which brings K03 again with the other thirteen, giving
    // fifteen kinds plus "END".
    QCOMPARE(station.readers.ReaderKindLists[1], withEnd(QStringList{"K03"} + kinds));
    // The working list grows past its ten slots to fifteen entries rather than cutting kinds off.
    QCOMPARE(station.readers.ActiveKinds, withEnd(kinds));
}

// Without an ICK section, the defaults give one reader on port 1 with MW-RD-SD reading SLE4442.
// Each stored value gains a ";", so "COM=1;2;" becomes three entries, and the empty third group
// yields just {"END"}. The five-entry COM keeps the count at 1.
void TestReaderConfiguration::fromLoginIni_data() {
    QTest::addColumn<QByteArray>("loginIni");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<Lists>("kindLists");

    QTest::newRow("no ICK section")
        << QByteArray("[MAIN]\r\nUSERNAME=x\r\n") << 1 << QList<int>{1, 0, 0, 0}
        << QStringList{"MW-RD-SD", "", "", ""} << Lists{{"SLE4442", "END"}, {}, {}, {}};
    QTest::newRow("COM=1;2") << QByteArray("[ICK]\r\nCOM=1;2\r\nICKJ=MW-RD-SD;MW-CPU\r\n"
                                           "BRKL=SLE4442;YB-CPUK\r\n")
                             << 2 << QList<int>{1, 2, 0, 0}
                             << QStringList{"MW-RD-SD", "MW-CPU", "", ""}
                             << Lists{{"SLE4442", "END"}, {"YB-CPUK", "END"}, {}, {}};
    QTest::newRow("COM=1;2;") << QByteArray("[ICK]\r\nCOM=1;2;\r\nICKJ=MW-RD-SD;MW-CPU;\r\n"
                                            "BRKL=SLE4442;YB-CPUK;\r\n")
                              << 3 << QList<int>{1, 2, 1, 0}
                              << QStringList{"MW-RD-SD", "MW-CPU", "", ""}
                              << Lists{{"SLE4442", "END"}, {"YB-CPUK", "END"}, {"END"}, {}};
    QTest::newRow("COM=x") << QByteArray("[ICK]\r\nCOM=x\r\n") << 1 << QList<int>{1, 0, 0, 0}
                           << QStringList{"MW-RD-SD", "", "", ""}
                           << Lists{{"SLE4442", "END"}, {}, {}, {}};
    QTest::newRow("COM of five entries")
        << QByteArray("[ICK]\r\nCOM=1;2;3;4;5\r\nBRKL=YB-ALL\r\n") << 1 << QList<int>{1, 2, 3, 4}
        << QStringList{"MW-RD-SD", "", "", ""}
        << Lists{{"YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  ", "END"}, {}, {}, {}};
}

void TestReaderConfiguration::fromLoginIni() {
    QFETCH(QByteArray, loginIni);
    QFETCH(int, count);
    QFETCH(QList<int>, ports);
    QFETCH(QStringList, models);
    QFETCH(Lists, kindLists);

    // Login.INI goes into the program folder; the current folder is a separate, empty temporary
    // directory.
    QTemporaryDir program;
    QTemporaryDir current;
    // QVERIFY ends this row at once if the file cannot be written.
    QVERIFY(writeBytes(program.filePath(QStringLiteral("Login.INI")), loginIni));
    TestStation station;
    station.programFolder = program.path();
    station.currentFolder = current.path();
    ReadSiteSettings(station);
    CardKindRows rows(sampleRows());
    BuildReaderConfiguration(station, rows);

    QCOMPARE(station.readers.ReaderCount, count);
    QCOMPARE(portList(station.readers.ReaderPorts), ports);
    QCOMPARE(textSlots(station.readers.ReaderModels.items), models);
    QCOMPARE(lists(station.readers.ReaderKindLists), kindLists);
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReaderConfiguration)
#include "tst_reader_configuration.moc"
