/*
 * Checks that DatabaseCardKinds, which asks IC_KLDM00 through the data module's general query, and
 * CardKindRows, which holds the same rows in memory, give identical answers. It also checks that
 * the asked code travels as a bound value, and that BuildReaderConfiguration reads kinds through
 * the data module and lets a database error through. initTestCase builds the table once on an
 * embedded database in a temporary program folder. The slots then run in declaration order on that
 * shared table, which the last one drops.
 */
#include "cards/card_kind_table.h"
#include "core/station_error.h"
#include "database/embedded_accounts.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "support/test_station.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// The card-kind questions asked of IC_KLDM00 on the embedded engine, checked against the same
// rows answered in memory, and the reader configuration built through the data module.
class TestCardKindTable : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_program;
    TestStation m_station;
    std::unique_ptr<TfrmDB> m_db;

    // Rows with a code stored with trailing blanks, kinds out of use or with a null use flag,
    // the reserved codes as rows and a use flag "10" that sorts as text between "1" and "2".
    // Empty texts are stored as null, as the server stores them.
    static QList<CardKindRow> rows() {
        // Fields follow the insert's bindings: KLDH00, KLLB00, KHQZBH, SYBZ00.
        return {
            {"SLE4442", "0", "", "1"},    {"YB-CPUK", "1", "CPUK", "2"},
            {"YB-FZYB", "1", "YB", "3"},  {"YB-MTYB  ", "1", "YB", "4"},
            {"YKT", "0", "", "5"},        {"OLD", "0", "", "0"},
            {"NOUSE", "1", "", ""},       {"CK", "0", "", "6"},
            {"JMCK", "1", "", "7"},       {"ALL", "0", "", "8"},
            {"YB-SFZH", "1", "SF", "10"},
        };
    }

private Q_SLOTS:
    void initTestCase();
    void sameAnswersAsInMemory_data();
    void sameAnswersAsInMemory();
    void codeIsBoundNotPasted();
    void buildThroughTheDataModule();
    void databaseErrorReachesCaller();
};

void TestCardKindTable::initTestCase() {
    QVERIFY(m_program.isValid());
    const QString path = m_program.filePath(QStringLiteral("cards.db"));
    const QString user = QStringLiteral("KX_HOSPITAL");
    // A fresh password on each run, given both to the embedded account and to DBHis.
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AddEmbeddedAccount(path, user, password);

    m_station.programFolder = m_program.path();
    m_db = std::make_unique<TfrmDB>(m_station, m_program.path());
    m_db->DBHis.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:cards.db"));
    m_db->DBHis.setParam(QStringLiteral("USER NAME"), user);
    m_db->DBHis.setParam(QStringLiteral("PASSWORD"), password);
    m_db->DBHis.open();

    Query q(m_db->DBHis);
    q.add(QStringLiteral("create table IC_KLDM00 (KLDH00 varchar2(20), KLLB00 varchar2(1), "
                         "KHQZBH varchar2(10), SYBZ00 varchar2(4))"));
    q.exec();
    // Each row goes in through its own statement with its values bound; the query is closed and
    // cleared before the next text is added.
    for (const CardKindRow& row : rows()) {
        q.close();
        q.clear();
        q.add(QStringLiteral("insert into IC_KLDM00 (KLDH00, KLLB00, KHQZBH, SYBZ00) values "
                             "(:KLDH00, :KLLB00, :KHQZBH, :SYBZ00)"));
        q.bindValue(QStringLiteral("KLDH00"), row.KLDH00);
        q.bindValue(QStringLiteral("KLLB00"), row.KLLB00);
        q.bindValue(QStringLiteral("KHQZBH"), row.KHQZBH);
        q.bindValue(QStringLiteral("SYBZ00"), row.SYBZ00);
        q.exec();
    }
    q.close();
    q.clear();
    q.add(QStringLiteral("Commit"));
    q.exec();
}

void TestCardKindTable::sameAnswersAsInMemory_data() {
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("expected");

    // Worked order: kinds in use, sorted by SYBZ00 as text, run "1" SLE4442, "10" YB-SFZH, "2",
    // "3", "4", "5" YKT. OLD ("0"), NOUSE (null) and the reserved CK, JMCK and ALL drop out, and
    // YB-MTYB keeps its stored blanks.
    QTest::newRow("ALL") << true << "ALL" << QStringList{"SLE4442", "YB-SFZH",   "YB-CPUK",
                                                         "YB-FZYB", "YB-MTYB  ", "YKT"};
    // The groups split that list by KLLB00, "0" for YY-ALL and "1" for YB-ALL, keeping the order.
    QTest::newRow("YY-ALL") << true << "YY-ALL" << QStringList{"SLE4442", "YKT"};
    QTest::newRow("YB-ALL") << true << "YB-ALL"
                            << QStringList{"YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  "};
    QTest::newRow("kind in use") << false << "SLE4442" << QStringList{"SLE4442"};
    // Trailing blanks are ignored on both sides of the match, yet the answer is the code as
    // stored; a leading blank is not ignored.
    QTest::newRow("stored with trailing blanks") << false << "YB-MTYB" << QStringList{"YB-MTYB  "};
    QTest::newRow("asked with trailing blanks") << false << "YKT  " << QStringList{"YKT"};
    QTest::newRow("leading blank") << false << " YB-FZYB" << QStringList{};
    QTest::newRow("not in use") << false << "OLD" << QStringList{};
    QTest::newRow("null use flag") << false << "NOUSE" << QStringList{};
    // CK and JMCK have nonzero use flags (6 and 7) and still give nothing, as does ALL when asked
    // as a single kind.
    QTest::newRow("CK") << false << "CK" << QStringList{};
    QTest::newRow("JMCK") << false << "JMCK" << QStringList{};
    QTest::newRow("group code as a kind") << false << "ALL" << QStringList{};
    QTest::newRow("unknown") << false << "NOPE" << QStringList{};
    QTest::newRow("empty") << false << "" << QStringList{};
}

void TestCardKindTable::sameAnswersAsInMemory() {
    QFETCH(bool, group);
    QFETCH(QString, question);
    QFETCH(QStringList, expected);
    DatabaseCardKinds database(m_db->qryGeneral);
    CardKindRows memory(rows());
    const QStringList fromDatabase =
        group ? database.groupKinds(question) : database.kindsNamed(question);
    const QStringList fromMemory =
        group ? memory.groupKinds(question) : memory.kindsNamed(question);
    // Each source is compared with the expected list separately, so a failure shows which one
    // strayed.
    QCOMPARE(fromDatabase, expected);
    QCOMPARE(fromMemory, expected);
}

void TestCardKindTable::codeIsBoundNotPasted() {
    // The log is cleared and set to recording, so that only this test's statement matches
    // IC_KLDM00.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
    DatabaseCardKinds database(m_db->qryGeneral);
    // Pasted into the text, this code would select every kind in use.
    QCOMPARE(database.kindsNamed(QStringLiteral("X' or '1'='1")), QStringList{});
    const QList<StatementLog::Entry> entries = StatementLog::instance().matching("IC_KLDM00");
    // There is one statement; its text lacks the code, and its single bound value is the code
    // exactly as asked.
    QCOMPARE(entries.size(), 1);
    QVERIFY(!entries.first().sql.contains(QStringLiteral("X'")));
    QCOMPARE(entries.first().values.size(), 1);
    QCOMPARE(entries.first().values.first().second.toString(), QStringLiteral("X' or '1'='1"));
}

void TestCardKindTable::buildThroughTheDataModule() {
    // Two ports give two readers; each BRKL part is that reader's list, and each list ends with
    // END.
    m_station.site.ICK.COM = QStringLiteral("1;2;");
    m_station.site.ICK.ICKJ = QStringLiteral("VEGA-520;MW-RD-SD;");
    m_station.site.ICK.BRKL = QStringLiteral("SLE4442,YB-MTYB;YB-ALL;");
    BuildReaderConfiguration(m_station, *m_db);
    const ReaderConfiguration& c = m_station.readers;
    QCOMPARE(c.ReaderCount, 2);
    // ICKJ names VEGA-520 for the first reader, yet its model is expected as MW-CPU.
    QCOMPARE(c.ReaderModels[0], QStringLiteral("MW-CPU"));
    // Kinds named one by one stay as written (YB-MTYB without the stored blanks), while YB-ALL on
    // the second reader expands from the table with the blanks kept.
    QCOMPARE(c.ReaderKindLists[0], (QStringList{"SLE4442", "YB-MTYB", "END"}));
    QCOMPARE(c.ReaderKindLists[1],
             (QStringList{"YB-SFZH", "YB-CPUK", "YB-FZYB", "YB-MTYB  ", "END"}));
    QCOMPARE(c.ActiveKinds.mid(0, 3), (QStringList{"SLE4442", "YB-MTYB", "END"}));
}

void TestCardKindTable::databaseErrorReachesCaller() {
    Query q(m_db->DBHis);
    // Dropping the table is why this slot is declared last; the build still asks for SLE4442, and
    // the engine's failure must surface as StationError.
    q.add(QStringLiteral("drop table IC_KLDM00"));
    q.exec();
    m_station.site.ICK.BRKL = QStringLiteral("SLE4442;");
    QVERIFY_THROWS_EXCEPTION(StationError, BuildReaderConfiguration(m_station, *m_db));
}

QTEST_GUILESS_MAIN(TestCardKindTable)
#include "tst_card_kind_table.moc"
