/*
 * Checks the statement catalogue against statement analysis, the station's whole set of
 * statements, the source tree and the embedded engine's query plans. writesOf turns an analysis's
 * inserts, updates and deletes into comparable lines, and planOf adapts an Oracle text and
 * collects the detail column of SQLite's EXPLAIN QUERY PLAN. The cases go from single analyses and
 * small hand-made catalogues up to StationStatements, whose entries must be free of faults, bind
 * the same names under every setting, and be named in some *_catalogue.cpp file. The last case
 * builds a demo database and checks that each entry's listed indexes appear in its plan.
 */
#include "core/station_error.h"
#include "database/oracle_functions.h"
#include "database/oracle_sql_adapter.h"
#include "database/statement_analysis.h"
#include "database/statement_catalogue.h"
#include "demo_database.h"
#include "hospital_functions.h"
#include "sqlite_db.h"
#include "startup/station_catalogue.h"
#include "test_support.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>
#include <sqlite3.h>

// The statement catalogue: how it reads a statement's objects, binds and calls, how it spreads
// a statement over its settings' values, the faults it reports, that it holds every statement
// text of src/, and that the indexes it names for the lookups are the ones the embedded
// engine's plans use on the demo schema.
namespace {

// One line per written table: INSERT or UPDATE with its column list joined by commas, then each
// DELETE, such as INSERT XT_ERROR0(E_ID00,E_MSG0); the expected lists compare in this order.
QStringList writesOf(const StatementAnalysis& a) {
    QStringList out;
    for (auto it = a.inserts.begin(); it != a.inserts.end(); ++it)
        out << "INSERT " + it.key() + "(" + it.value().join(',') + ")";
    for (auto it = a.updates.begin(); it != a.updates.end(); ++it)
        out << "UPDATE " + it.key() + "(" + it.value().join(',') + ")";
    for (const QString& d : a.deletes)
        out << "DELETE " + d;
    return out;
}

// The plan's lines for an Oracle statement, through the embedded engine's adaptation.
QStringList planOf(SqliteDb& db, const QString& oracleSql) {
    // Adaptation throws StationError for a construct the engine lacks; the caller turns that into
    // a failure naming the entry.
    const AdaptedStatement adapted = AdaptOracleSql(oracleSql);
    SqliteStatement plan(db, "EXPLAIN QUERY PLAN " + adapted.text.toUtf8());
    QStringList lines;
    while (plan.step())
        lines << plan.text(3);
    return lines;
}

} // namespace

class TestStatementCatalogue : public QObject {
    Q_OBJECT
private slots:
    void analyse_data();
    void analyse();
    void variantsSpreadOverSettings();
    void faultsNameTheStatement_data();
    void faultsNameTheStatement();
    void stationCatalogueIsWhole();
    void everyStatementTextIsCatalogued();
    void lookupsUseTheirIndexes();
};

void TestStatementCatalogue::analyse_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("sequences");

    // Binds keep the spelling of their first appearance while tables are upper-cased; words inside
    // a literal, such as 'from T9 x', are not taken for tables.
    QTest::newRow("comma join, sub-select, a text that looks like SQL")
        << "select a.x, b.y from JY_YW0000 a, bm_zlzd00 b where a.zlxmid=b.zlxmid and "
           "a.brid00=:brid00 and a.x in (select c from XT_XTCS00 where NAME00='from T9 x')"
        << "SELECT" << QStringList{"brid00"} << QStringList{"JY_YW0000", "BM_ZLZD00", "XT_XTCS00"}
        << QStringList{} << QStringList{} << QStringList{};
    // The sub-select's alias A is no table, and functions gather Oracle built-ins and schema ones
    // like SF_X alike.
    QTest::newRow("select from a sub-select, functions of Oracle and of the schema")
        << "select rownum RN, A.* from (select nvl(DYCS00,0) n, SF_X(a.b, count(*)) from "
           "VW_JY_YW0000 a where c = 'count(x) from Y' group by a.b) A order by 1"
        << "SELECT" << QStringList{} << QStringList{"VW_JY_YW0000"} << QStringList{}
        << QStringList{"NVL", "SF_X", "COUNT"} << QStringList{};
    // The analysis keeps an owner in the table name, KX.T3, where the adapter would drop it.
    QTest::newRow("joins")
        << "select * from T1 x join T2 y on x.a=y.a left join kx.T3 on (1=1) where x.b in (1,2)"
        << "SELECT" << QStringList{} << QStringList{"T1", "T2", "KX.T3"} << QStringList{}
        << QStringList{} << QStringList{};
    // Insert columns are upper-cased, DUAL counts as a read, and each bind in a || chain is
    // listed.
    QTest::newRow("insert from a select, with an owner and binds")
        << " Insert into kx_Hospital.XT_XTLJ00(IP0000,serial) \n Select "
           ":IP0000,:PROGRAM||'+'||:CAPTION ,to_char(sysdate,'YYYYMMDD') from dual"
        << "INSERT" << QStringList{"IP0000", "PROGRAM", "CAPTION"} << QStringList{"DUAL"}
        << QStringList{"INSERT KX_HOSPITAL.XT_XTLJ00(IP0000,SERIAL)"} << QStringList{"TO_CHAR"}
        << QStringList{};
    // A sequence used through NextVal is listed under sequences, not as a function or a read.
    QTest::newRow("insert of values with a sequence")
        << " Insert into XT_ERROR0(E_ID00,E_MSG0) \n Values(SQ_XT_ERROR0_E_ID00.NextVal,:E_MSG0)"
        << "INSERT" << QStringList{"E_MSG0"} << QStringList{}
        << QStringList{"INSERT XT_ERROR0(E_ID00,E_MSG0)"} << QStringList{}
        << QStringList{"SQ_XT_ERROR0_E_ID00"};
    // Only the assigned columns count as written; DYCS00 in the WHERE does not add to them.
    QTest::newRow("update of two columns")
        << "update jy_yw0000 set dycs00=nvl(dycs00,0)+1, JGZT00 = '8' where brid00=:BRID00 "
           "and TXM000=:TXM000 and (DYCS00 = 0)"
        << "UPDATE" << QStringList{"BRID00", "TXM000"} << QStringList{}
        << QStringList{"UPDATE JY_YW0000(DYCS00,JGZT00)"} << QStringList{"NVL"} << QStringList{};
    // A delete without FROM still names its table, and the bare rownum and sysdate words add no
    // read or bind.
    QTest::newRow("delete without FROM")
        << " delete XT_XTLJ00 where LJRQ00<=to_char(sysdate-3,'YYYYMMDD') and rownum<=500 "
        << "DELETE" << QStringList{} << QStringList{} << QStringList{"DELETE XT_XTLJ00"}
        << QStringList{"TO_CHAR"} << QStringList{};
    QTest::newRow("delete with FROM and a sub-select")
        << "delete from T where a in (select b from U where c=:c)"
        << "DELETE" << QStringList{"c"} << QStringList{"U"} << QStringList{"DELETE T"}
        << QStringList{} << QStringList{};
    QTest::newRow("outer-join mark, quoted name, comments")
        << "select \"serial#\" from A, B -- from C\n where A.x = B.x(+) /* from D */"
        << "SELECT" << QStringList{} << QStringList{"A", "B"} << QStringList{} << QStringList{}
        << QStringList{};
    // A bind written in two cases is listed once, with its first spelling.
    QTest::newRow("a bind written twice in two cases")
        << "select 1 from T where a=:brid00 or b=:BRID00 or c=:key"
        << "SELECT" << QStringList{"brid00", "key"} << QStringList{"T"} << QStringList{}
        << QStringList{} << QStringList{};
    // V$SESSION is listed as an ordinary read, keeping its $.
    QTest::newRow("the server's session view")
        << "select * from v$session a where AUDSID=(select userenv('SESSIONID') from dual "
           "where rownum=1)"
        << "SELECT" << QStringList{} << QStringList{"V$SESSION", "DUAL"} << QStringList{}
        << QStringList{"USERENV"} << QStringList{};
    // A command gets its kind and nothing else.
    QTest::newRow("commit") << "Commit"
                            << "COMMIT" << QStringList{} << QStringList{} << QStringList{}
                            << QStringList{} << QStringList{};
}

void TestStatementCatalogue::analyse() {
    QFETCH(QString, sql);
    const StatementAnalysis a = AnalyseStatement(sql);
    QTEST(a.kind, "kind");
    QTEST(a.binds, "binds");
    QTEST(a.reads, "reads");
    QTEST(writesOf(a), "writes");
    QTEST(a.functions, "functions");
    QTEST(a.sequences, "sequences");
}

void TestStatementCatalogue::variantsSpreadOverSettings() {
    // A pasted day count and a choice between two texts: every combination is checked, and
    // the documentation shows the day count by its placeholder and each choice by itself.
    StatementCatalogue c;
    // ReportDaysSetting supplies the BGQJTYX values; the checks below read 0 as its first value
    // and 99999 among the others.
    const TextSetting days = ReportDaysSetting();
    // Its two values give an empty text and Y, so the builder picks 'and a=1' for one and 'and
    // b=:b' for two.
    const TextSetting choice{"which", "a choice", {{"one", ""}, {"two", "Y"}}, QString()};
    // The builder returns lines; a variant's text joins them with a newline, as the checks on
    // text() show.
    CatalogueEntry& e = c.add("test.entry", "a test", {days, choice}, [](const SettingValues& s) {
        return QStringList{"select 1 from T where d > sysdate-" + s["BGQJTYX"],
                           s["which"].isEmpty() ? "and a=1" : "and b=:b"};
    });
    const QList<StatementVariant> variants = e.variants();
    // Every combination of the two settings is a variant, so the count is the number of day values
    // times two.
    QCOMPARE(variants.size(), days.values.size() * 2);
    QStringList labels;
    for (const StatementVariant& v : variants)
        labels << v.label;
    QVERIFY2(labels.contains("BGQJTYX=99999, which=two"), qPrintable(labels.join(" | ")));
    // The first variant takes each setting's first value.
    QVERIFY(variants.first().text().contains("sysdate-0\nand a=1"));
    // The shown forms vary only the choice, the day count appearing as its {BGQJTYX} placeholder,
    // so there are two.
    const QList<StatementVariant> shown = e.shownForms();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].label, QStringLiteral("which=two"));
    QCOMPARE(shown[1].text(), QStringLiteral("select 1 from T where d > sysdate-{BGQJTYX}\n"
                                             "and b=:b"));
    // The entry's analysis reports b, which only the texts for two bind.
    QCOMPARE(e.analysis().binds, QStringList{"b"});
    QVERIFY(c.problems().isEmpty());
}

void TestStatementCatalogue::faultsNameTheStatement_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // IFNULL belongs to the embedded engine, not to Oracle or the schema, so calling it is a
    // fault.
    QTest::newRow("an embedded-engine function")
        << "select ifnull(DYCS00,0) from JY_YW0000"
        << "]: calls IFNULL, which is neither an Oracle function";
    // A function with an owner is unknown unless declared, and is named with its owner.
    QTest::newRow("an unknown function with an owner") << "select kx.SF_NEW(1) from dual"
                                                       << "]: calls KX.SF_NEW";
    QTest::newRow("an empty text") << "  "
                                   << "]: empty text";
    // A placeholder is allowed in a shown form but is a fault when it reaches a built text.
    QTest::newRow("a placeholder left in the text") << "select 1 from dual where 1 > {BGQJTYX}"
                                                    << "the placeholder {BGQJTYX} reached";
}

void TestStatementCatalogue::faultsNameTheStatement() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    StatementCatalogue c;
    // Declaring SF_KNOWN lets the sound entry call it without a fault; NVL is accepted as an
    // Oracle function.
    c.addSchemaFunction("SF_KNOWN", "a function of the schema");
    c.add("test.sound", "a test", "select SF_KNOWN(a), nvl(b,0) from T");
    c.add("test.faulty", "a test", {ReportDaysSetting()},
          [text](const SettingValues&) { return QStringList{text}; });
    const QStringList problems = c.problems();
    // Every problem must start with the faulty entry's name, proving the sound entry yields none.
    QVERIFY2(!problems.isEmpty(), "no fault found");
    for (const QString& p : problems)
        QVERIFY2(p.startsWith("test.faulty") && !p.contains("test.sound"), qPrintable(p));
    QVERIFY2(problems.join('\n').contains(expected), qPrintable(problems.join('\n')));

    // A name added twice gives exactly one problem, naming it.
    StatementCatalogue twice;
    twice.add("test.same", "a test", "select 1 from dual");
    twice.add("test.same", "a test", "select 2 from dual");
    QCOMPARE(twice.problems(), QStringList{"test.same: the name is used twice"});
}

void TestStatementCatalogue::stationCatalogueIsWhole() {
    const StatementCatalogue c = StationStatements();
    QVERIFY2(c.problems().isEmpty(), qPrintable(c.problems().join('\n')));
    for (const CatalogueEntry& e : c.entries()) {
        // Each entry must say where it is sent from and run on the main connection, the first, or
        // both.
        QVERIFY2(!e.sentFrom.isEmpty(), qPrintable(e.name));
        QVERIFY2(e.onMain || e.onFirst, qPrintable(e.name));
        // Whatever the settings, the texts bind the same names: a setting never turns an
        // outside value into text.
        const QList<StatementVariant> variants = e.variants();
        // The first variant is the reference; binds compare as an upper-cased, comma-joined list,
        // so spelling case may differ but names and order may not.
        const StatementAnalysis first = AnalyseStatement(variants[0].text());
        for (const StatementVariant& v : variants) {
            const StatementAnalysis a = AnalyseStatement(v.text());
            QVERIFY2(a.kind == first.kind, qPrintable(e.name + " [" + v.label + "]"));
            QVERIFY2(a.binds.join(',').toUpper() == first.binds.join(',').toUpper(),
                     qPrintable(e.name + " [" + v.label + "]: " + a.binds.join(',')));
        }
    }
    // The statements that write, and what they write: the grants are derived from this.
    QStringList writers;
    for (const CatalogueEntry& e : c.entries()) {
        const QStringList w = writesOf(e.analysis());
        if (!w.isEmpty())
            writers << e.name + ": " + w.join("; ");
    }
    // Spot checks of two writers with their exact column lists.
    QVERIFY2(writers.contains("printing.receiptPrintCount: UPDATE JY_YW0000(DYCS00)"),
             qPrintable(writers.join('\n')));
    QVERIFY2(writers.contains("messages.errorRow: INSERT XT_ERROR0(E_ID00,E_YGBH,E_NAME,E_JSJ0,"
                              "E_XTDM,E_MSG0)"),
             qPrintable(writers.join('\n')));
}

void TestStatementCatalogue::everyStatementTextIsCatalogued() {
    // Each statement text or builder that src/ declares in its statement headers is named in a
    // catalogue file, so a statement added to a header without its catalogue line is found.
    // Pieces that only ever go into another statement, and values that are no statement, are
    // listed here with the reason.
    const QHash<QString, QString> notStatements = {
        {"reportWindow", "a piece of the kiosk's report lookups"},
        {"kPrintLimit", "a piece of the kiosk's report and returned-specimen lookups"},
        {"requestWindow", "a piece of the kiosk's pending lookups (catalogued through them)"},
        {"deskHead", "a piece of the desk's barcode and registration lists"},
        {"kUnprinted", "a status filter, catalogued through statusFilter"},
        {"kCardUnprinted", "a status filter, catalogued through statusFilter"},
        {"kPrinted", "a status filter, catalogued through statusFilter"},
        {"kindsInUse", "a piece of the card-kind lookups"},
        {"kPendingByCardHead", "the first line of kiosk.pendingByCard (through pendingByCard)"},
        {"kDeskPermissionName", "a bound value, not a statement"},
        {"kCommandQueryDeclared", "the text QryCmd is declared with; every user replaces it"},
    };
    // STATION_SOURCE_DIR is a string literal macro joined with "/src" at compile time.
    const QString src = QStringLiteral(STATION_SOURCE_DIR "/src");
    QString catalogues;
    QStringList headers;
    QDirIterator it(src, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // All catalogue files are joined into one text, so a name found in any of them counts.
        if (path.endsWith("_catalogue.cpp"))
            catalogues += text;
        else if (path.endsWith("_statements.h") || path.endsWith("messages/error_row.h") ||
                 path.endsWith("database/tfrm_db.h"))
            headers << text;
    }
    QVERIFY(!catalogues.isEmpty());
    // A declaration is an inline QString or QStringList, optionally const, at the start of a line;
    // the captured word is its name.
    const QRegularExpression declared(R"(^inline\s+(?:const\s+)?(?:QString|QStringList)\s+(\w+))",
                                      QRegularExpression::MultilineOption);
    QStringList missing;
    int found = 0;
    for (const QString& header : headers) {
        auto m = declared.globalMatch(header);
        while (m.hasNext()) {
            const QString name = m.next().captured(1);
            ++found;
            // Word boundaries keep a name from counting when it appears only inside a longer
            // identifier.
            const QRegularExpression used("\\b" + name + "\\b");
            if (!notStatements.contains(name) && !catalogues.contains(used))
                missing << name;
        }
    }
    // Without this, a pattern that matched nothing would leave missing empty and let the test
    // pass.
    QVERIFY2(found > 0, "no statement declaration found: has the headers' form changed?");
    QVERIFY2(missing.isEmpty(),
             qPrintable("not in any *_catalogue.cpp: " + missing.join(", ") +
                        " (add a line to the folder's catalogue, or say here why it is none)"));
}

void TestStatementCatalogue::lookupsUseTheirIndexes() {
    // The demo schema with a small volume and its statistics: the engine chooses the plans it
    // chooses on the benchmark database, the same hospital hundreds of times over (compare
    // lis-statements --plans on lis-demo-db --volume 2000000).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DemoDatabaseOptions options;
    // Fixed values for the demo build's key fields keep the database the same on every run.
    options.keys.ShiftKey = "Abcdefgh";
    options.keys.PairKey = "Abcdefghijklmn";
    options.keys.EmptySentinel = "3141592653";
    options.keys.EmptyOldMark = "Zyxwvutsrqponm";
    options.keys.FirstName = "first";
    options.keys.FirstPass = "fpass";
    options.keys.NameFirst = "Nfirst1";
    options.keys.PassFirst = "Pfirst1";
    // A fixed date, so rows dated relative to today come out the same on every run.
    options.today = QDate(2024, 3, 15);
    options.volume.requestRows = 6000;
    options.volume.seed = testSeed("demo volume", 20240601);
    options.volume.today = options.today;
    const QString path = dir.filePath("demo.db");
    try {
        BuildDemoDatabase(path, options);
    } catch (const StationError& e) {
        QFAIL(qPrintable(e.message()));
    }
    SqliteDb db(path);
    EmbeddedSession session;
    // Both function sets must be registered before planning, or SQLite could not prepare adapted
    // texts that call ORA_SYSDATE and the like.
    QVERIFY(RegisterOracleFunctions(db.handle(), &session));
    RegisterHospitalFunctions(db.handle());
    const StatementCatalogue c = StationStatements();
    int checked = 0;
    for (const CatalogueEntry& e : c.entries()) {
        // Only entries that name lookup indexes are planned.
        if (e.indexes.isEmpty())
            continue;
        QStringList plan;
        try {
            // The first variant stands for the entry; an adaptation or preparation fault fails the
            // test with the entry's name.
            plan = planOf(db, e.variants().first().text());
        } catch (const StationError& error) {
            QFAIL(qPrintable(e.name + ": " + error.message()));
        }
        const QString planText = plan.join(" | ");
        for (const LookupIndex& i : e.indexes) {
            // A lookup the demo schema has no index for reads the whole table; the
            // documentation says so, and it stays true only while the plan scans.
            const QStringList expected =
                i.demoIndex.isEmpty() ? QStringList{"SCAN " + i.table}
                : i.demoIndex == QLatin1String("primary key")
                    ? QStringList{"INDEX sqlite_autoindex_" + i.table, "PRIMARY KEY"}
                    : QStringList{"INDEX " + i.demoIndex + " "};
            bool found = false;
            for (const QString& step : plan) {
                for (const QString& x : expected)
                    found = found || (step + " ").contains(x, Qt::CaseInsensitive);
            }
            QVERIFY2(found, qPrintable(e.name + ": the plan has none of " + expected.join(", ") +
                                       ": " + planText));
            ++checked;
        }
    }
    // Guards against no entry naming any index, which would let the loop check nothing.
    QVERIFY(checked > 0);
}

QTEST_GUILESS_MAIN(TestStatementCatalogue)
#include "tst_statement_catalogue.moc"
