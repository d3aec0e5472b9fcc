/*
 * Tests the tokenizer and the adapter that rewrite Oracle statement text for the embedded engine,
 * comparing text only. TokenizeSql must cover its input with back-to-back tokens, and each row
 * lists the significant ones as a kind letter plus the token's text. AdaptOracleSql is checked
 * three ways: statements it must return unchanged, rewrites with their exact expected text, and
 * constructs it must refuse with a StationError naming them. Further cases cover the Commit and
 * Rollback kinds, creating and dropping sequences, the parameters it reports, and how a desk
 * statement is numbered.
 */
#include "core/station_error.h"
#include "database/oracle_sql_adapter.h"
#include "desk/desk_statements.h"
#include "kiosk/kiosk_statements.h"

#include <QtTest>

// The adaptation of Oracle statements for the embedded engine, checked on the text it gives.
// What the adapted statements do on a database is checked in tst_embedded_engine.
class TestSqlAdapter : public QObject {
    Q_OBJECT
private slots:
    void tokenizer_data();
    void tokenizer();
    void untouched_data();
    void untouched();
    void rewrites_data();
    void rewrites();
    void deskListNumbering();
    void refusals_data();
    void refusals();
    void commands_data();
    void commands();
    void createSequence();
    void parametersListed();
};

void TestSqlAdapter::tokenizer_data() {
    QTest::addColumn<QString>("sql");
    // The letters are those the tokenizer case assigns: W word, Q quoted name, L literal, N
    // number, P parameter, S symbol; spaces and comments are not listed.
    QTest::addColumn<QStringList>("significant"); // kind letter + text

    // A doubled quote stays inside one literal rather than ending it and starting another.
    QTest::newRow("literal with doubled quote")
        << "x='it''s'" << QStringList{"W:x", "S:=", "L:'it''s'"};
    QTest::newRow("quoted name with #") << "\"serial#\"" << QStringList{"Q:\"serial#\""};
    // Unquoted names may carry $ and #; the dot between them is a separate symbol.
    QTest::newRow("unquoted name with $ and #")
        << "v$session.serial#" << QStringList{"W:v$session", "S:.", "W:serial#"};
    // The colon belongs to the parameter token, and || is a single two-character symbol.
    QTest::newRow("parameter and concatenation")
        << ":ip||'+'" << QStringList{"P::ip", "S:||", "L:'+'"};
    QTest::newRow("comparison operators")
        << "a<=1 and b<>2 and c!=3" << QStringList{"W:a", "S:<=",  "N:1", "W:and", "W:b", "S:<>",
                                                   "N:2", "W:and", "W:c", "S:!=",  "N:3"};
    // A line comment reaches to the end of its line and is skipped like a blank, so words inside
    // it are never seen.
    QTest::newRow("line comment") << "a -- rownum=1\nb" << QStringList{"W:a", "W:b"};
    QTest::newRow("block comment") << "a /* sysdate */ b" << QStringList{"W:a", "W:b"};
    // (+) comes out as one symbol, which is what lets the adapter find and refuse it.
    QTest::newRow("outer join mark")
        << "a.x=b.y(+)" << QStringList{"W:a", "S:.", "W:x", "S:=", "W:b", "S:.", "W:y", "S:(+)"};
    // A number may start with a dot or carry an exponent.
    QTest::newRow("numbers") << "1.5 .5 10 1e3" << QStringList{"N:1.5", "N:.5", "N:10", "N:1e3"};
    // A literal with no closing quote takes the rest of the text instead of failing.
    QTest::newRow("unterminated literal runs to the end")
        << "a='abc" << QStringList{"W:a", "S:=", "L:'abc"};
    QTest::newRow("chinese text in a literal")
        << "'检验中' JYXMZT" << QStringList{"L:'检验中'", "W:JYXMZT"};
}

void TestSqlAdapter::tokenizer() {
    QFETCH(QString, sql);
    QFETCH(QStringList, significant);
    QStringList got;
    // Running end of the tokens seen so far, skipped blanks and comments included.
    int covered = 0;
    for (const SqlToken& t : TokenizeSql(sql)) {
        QCOMPARE(t.start, covered); // tokens cover the text without gaps
        covered += t.length;
        char kind = '?';
        switch (t.kind) {
        case SqlTokenKind::Space:
        case SqlTokenKind::Comment:
            // Skipping here bypasses only the append; covered has already moved past the blank or
            // comment.
            continue;
        case SqlTokenKind::Word:
            kind = 'W';
            break;
        case SqlTokenKind::QuotedName:
            kind = 'Q';
            break;
        case SqlTokenKind::String:
            kind = 'L';
            break;
        case SqlTokenKind::Number:
            kind = 'N';
            break;
        case SqlTokenKind::Parameter:
            kind = 'P';
            break;
        case SqlTokenKind::Symbol:
            kind = 'S';
            break;
        }
        got.append(QString(QLatin1Char(kind)) + QLatin1Char(':') + t.text(sql).toString());
    }
    // The last token must end exactly at the text's end; for "a -- rownum=1\nb" that is 15
    // characters.
    QCOMPARE(covered, int(sql.size()));
    QCOMPARE(got, significant);
}

// Statements the adaptation must leave exactly as they are.
void TestSqlAdapter::untouched_data() {
    QTest::addColumn<QString>("sql");
    // Keywords count only as bare words; inside literals, quoted names or comments they are left
    // alone.
    QTest::newRow("keywords inside literals")
        << "select 'rownum=1', 'sysdate', 'SQ.NextVal', 'a||b' x from t";
    QTest::newRow("keywords inside quoted names") << "select \"rownum\" a, \"sysdate\" b from t";
    QTest::newRow("keywords inside comments")
        << "select a from t -- where rownum=1 and sysdate\n where b = 1";
    QTest::newRow("block comment") << "select a /* delete t where rownum<=5 */ from t";
    // A qualifier before a column, such as an alias, is not taken for an owner and dropped.
    QTest::newRow("qualified column is not an owner")
        << "select a.x, b.y from t a, u b where a.id = b.id";
    QTest::newRow("literal with doubled quote") << "select a from t where b = 'it''s rownum'";
    QTest::newRow("column named like a keyword part")
        << "select rownum_x, sysdate_y from t where my_rownum = 1";
    QTest::newRow("plain insert") << "insert into XT_XTCS00(NAME00,VALUE0) values(:n,:v)";
    // Parameters keep their spelling in the text, even though the adapter reports them
    // upper-cased.
    QTest::newRow("parameters keep their spelling") << "select a from t where b = :Ickh";
    QTest::newRow("refused constructs inside literals, comments and names")
        << "select 'connect by prior (+)', \"PRIOR\" from t /* a.b.c( */ -- q'[x]'\n";
    // q followed by a blank is a name, not the start of a q-quoted literal, so nothing is refused.
    QTest::newRow("q as a name before a literal with a blank") << "select q 'x' from t";
}

void TestSqlAdapter::untouched() {
    QFETCH(QString, sql);
    const AdaptedStatement a = AdaptOracleSql(sql);
    // Both the kind and the exact text must match, whitespace included.
    QCOMPARE(a.kind, AdaptedStatement::Kind::Statement);
    QCOMPARE(a.text, sql);
}

void TestSqlAdapter::rewrites_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // A bare SYSDATE column is given back its name with AS, so the result column is still called
    // SYSDATE.
    QTest::newRow("sysdate in a select list keeps its column name")
        << "Select SYSDATE from Dual"
        << "Select ORA_SYSDATE() AS \"SYSDATE\" from Dual";
    // Date arithmetic becomes ORA_DATE_SUB or ORA_DATE_ADD with the operand in parentheses:
    // sysdate-3 gives ORA_DATE_SUB(ORA_SYSDATE(), (3)).
    QTest::newRow("sysdate minus days")
        << "select a from t where d >= to_char(sysdate-3,'YYYYMMDD')"
        << "select a from t where d >= to_char(ORA_DATE_SUB(ORA_SYSDATE(), (3)),'YYYYMMDD')";
    QTest::newRow("sysdate minus a parameter")
        << "select a from t where d between to_char(sysdate-:days,'YYYYMMDD') and 'x'"
        << "select a from t where d between to_char(ORA_DATE_SUB(ORA_SYSDATE(), (:days)),"
           "'YYYYMMDD') and 'x'";
    // The operand of the plus is the whole expression 1/24, and its division is also made exact,
    // as in the exact division row.
    QTest::newRow("sysdate plus a fraction")
        << "select a from t where d < sysdate + 1/24"
        << "select a from t where d < ORA_DATE_ADD(ORA_SYSDATE() , ( 1* 1.0 /24))";
    // The rownum condition becomes 1=1 so the WHERE stays well formed, and the LIMIT goes at the
    // end of the same select, here inside the subquery.
    QTest::newRow("rownum=1 in a subquery limits the subquery")
        << kiosk_statements::kPatientByMagneticCard
        << "SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = (SELECT ZYHGHH FROM JY_YW0000 WHERE "
           "MZKID0=:key AND 1=1 LIMIT 1)";
    // rownum<=N gives LIMIT N, rownum<N gives LIMIT N-1 (3 gives 2), rownum=1 gives LIMIT 1, and
    // rownum=2 gives LIMIT 0, since in Oracle rownum=2 never matches.
    QTest::newRow("rownum first condition") << "select a from t where rownum<=5 and b=1"
                                            << "select a from t where 1=1 and b=1 LIMIT 5";
    QTest::newRow("rownum<N") << "select a from t where rownum < 3"
                              << "select a from t where 1 = 1 LIMIT 2";
    QTest::newRow("rownum=2 finds nothing") << "select a from t where rownum=2"
                                            << "select a from t where 1=1 LIMIT 0";
    // LIMIT is placed after ORDER BY, so it applies to the sorted rows.
    QTest::newRow("rownum with order by at the same level")
        << "select a from t where rownum<=2 order by a"
        << "select a from t where 1=1 order by a LIMIT 2";
    // Inside a union the limited select is wrapped as SELECT * FROM (...), so its LIMIT does not
    // bind the whole union.
    QTest::newRow("rownum in a select of a union is wrapped")
        << "select a from t where rownum=1 union all select b from u"
        << "SELECT * FROM (select a from t where 1=1 LIMIT 1) union all select b from u";
    // The trailing order by belongs to the union, so the wrap closes before it.
    QTest::newRow("rownum in the last select of a union is wrapped before order by")
        << "select a from t union select b from u where rownum=1 order by 1"
        << "select a from t union SELECT * FROM (select b from u where 1=1 LIMIT 1) order by 1";
    // Under OR a limit cannot stand for the condition, so the text is kept as written.
    QTest::newRow("rownum under OR is left alone") << "select a from t where b=1 or rownum=1"
                                                   << "select a from t where b=1 or rownum=1";
    // A rownum column becomes row_number() over the subquery's own order by, with each column
    // requalified by the outer alias, A.x here.
    QTest::newRow("rownum as a column with an alias")
        << "select rownum RN, A.* from (select x from t order by x) A"
        << "select row_number() over (order by A.x) RN, A.* from (select x from t order by x) A";
    // Each order item keeps its direction and gets the alias b, whether it was written t1.x or y.
    QTest::newRow("rownum counts in the order of its subquery")
        << "select rownum, b.* from (select t1.x, t1.y from t t1 order by t1.x desc, y) as b"
        << "select row_number() over (order by b.x desc, b.y) AS \"ROWNUM\", b.* from "
           "(select t1.x, t1.y from t t1 order by t1.x desc, y) as b";
    QTest::newRow("rownum over an unaliased ordered subquery")
        << "select rownum n, x from (select x from t order by x)"
        << "select row_number() over (order by x) n, x from (select x from t order by x)";
    // An order column the subquery does not select is added to its select list as ORA$ORDER1, so
    // the outer numbering can order by it.
    QTest::newRow("rownum over an order by a column the subquery does not select")
        << "select rownum r, A.* from (select x from t order by y desc) A"
        << "select row_number() over (order by A.\"ORA$ORDER1\" desc) r, A.* from (select x , y "
           "AS \"ORA$ORDER1\" from t order by y desc) A";
    // With no ordered subquery there is nothing to number by, so over() stays empty.
    QTest::newRow("rownum over a table") << "select rownum n, x from t"
                                         << "select row_number() over () n, x from t";
    // Without an alias the numbering column is named ROWNUM through AS.
    QTest::newRow("rownum as a column without an alias")
        << "select rownum,JG.* from (select x from t) JG"
        << "select row_number() over () AS \"ROWNUM\",JG.* from (select x from t) JG";
    // A limited delete becomes a rowid IN subquery that carries the limit, and a missing FROM is
    // added.
    QTest::newRow("delete with rownum")
        << " delete XT_XTLJ00 where LJRQ00<=to_char(sysdate-3,'YYYYMMDD') and rownum<=500 "
        << " delete FROM XT_XTLJ00 WHERE rowid IN (SELECT rowid FROM XT_XTLJ00 WHERE "
           "LJRQ00<=to_char(ORA_DATE_SUB(ORA_SYSDATE(), (3)),'YYYYMMDD') and 1=1 LIMIT 500) ";
    QTest::newRow("delete without from") << "delete XT_XTLJ00 where IP0000=:ip"
                                         << "delete FROM XT_XTLJ00 where IP0000=:ip";
    // An update is limited through the same rowid subquery.
    QTest::newRow("update with rownum")
        << "update t set a=1 where b=2 and rownum<=10"
        << "update t set a=1 WHERE rowid IN (SELECT rowid FROM t WHERE b=2 and 1=1 LIMIT 10)";
    // Owner prefixes are dropped from tables and functions, whatever the letter case of the owner.
    QTest::newRow("owner before a table in insert")
        << " Insert into kx_Hospital.XT_XTLJ00(IP0000) values(:ip)"
        << " Insert into XT_XTLJ00(IP0000) values(:ip)";
    QTest::newRow("owner before tables of a from list and a function")
        << "select KX_HOSPITAL.SF_X(a.x) v from kx_hospital.t1 a, Kx_Hospital.t2 b where a.x=b.x"
        << "select SF_X(a.x) v from t1 a, t2 b where a.x=b.x";
    QTest::newRow("owner in update and delete from") << "update kx_hospital.t set a=1"
                                                     << "update t set a=1";
    // Sequence pseudo-columns become calls, with the name upper-cased and any owner dropped.
    QTest::newRow("sequence next value") << " Values(SQ_XT_ERROR0_E_ID00.NextVal,:E_YGBH)"
                                         << " Values(ORA_NEXTVAL('SQ_XT_ERROR0_E_ID00'),:E_YGBH)";
    QTest::newRow("sequence with owner and current value")
        << "select kx_hospital.sq_a.nextval n, sq_a.CURRVAL c from dual"
        << "select ORA_NEXTVAL('SQ_A') n, ORA_CURRVAL('SQ_A') c from dual";
    // A chain of || becomes one ORA_CONCAT over all its operands rather than nested calls.
    QTest::newRow("concatenation of calls and literals")
        << "select SUBSTR(a.x,1,1)||' '||SUBSTR(a.x,2,1)||' 号:' M from t a"
        << "select ORA_CONCAT(SUBSTR(a.x,1,1),' ',SUBSTR(a.x,2,1),' 号:') M from t a";
    QTest::newRow("concatenation of parameters")
        << "select :program||'+'||:c p from dual"
        << "select ORA_CONCAT(:program,'+',:c) p from dual";
    // || binds tighter than =, so only x||y is gathered into the call.
    QTest::newRow("concatenation binds tighter than comparison")
        << "select a from t where x||y = 'ab'"
        << "select a from t where ORA_CONCAT(x,y) = 'ab'";
    // An empty literal becomes NULL everywhere, comparisons included, matching Oracle's treatment
    // of '' as null.
    QTest::newRow("empty literal is null") << "select '' YYMC00 from t where b <> ''"
                                           << "select NULL YYMC00 from t where b <> NULL";
    // Multiplying by 1.0 first makes the division non-integer: 5/2 gives 2.5 instead of 2.
    QTest::newRow("exact division") << "select a/2 h from t"
                                    << "select a* 1.0 /2 h from t";
    QTest::newRow("minus") << "select a from t minus select a from u"
                           << "select a from t EXCEPT select a from u";
    // A bare name containing # is quoted so the embedded engine reads it as one name.
    QTest::newRow("unquoted name with #") << "select serial# s from v$session"
                                          << "select \"serial#\" s from v$session";
    // Keywords are recognised whatever their letter case.
    QTest::newRow("keyword case variants")
        << "SELECT A FROM T WHERE RowNum <= 4 AND d < SysDate"
        << "SELECT A FROM T WHERE 1 = 1 AND d < ORA_SYSDATE() LIMIT 4";
}

void TestSqlAdapter::rewrites() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const AdaptedStatement a = AdaptOracleSql(sql);
    QCOMPARE(a.kind, AdaptedStatement::Kind::Statement);
    QCOMPARE(a.text, expected);
}

void TestSqlAdapter::deskListNumbering() {
    // The desk numbers its list in the order of the list's own subquery.
    const QString text = AdaptOracleSql(desk_statements::deskByBarcode(QString())).text;
    // Only the start is compared, so the rest of the desk statement can change without touching
    // this check.
    QVERIFY2(text.startsWith(QLatin1String(
                 "select row_number() over (order by A.pyrq00, A.ybh000) RN, A.* from (")),
             qPrintable(text));
}

void TestSqlAdapter::refusals_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("construct"); // named in the message
    // Each refusal is a StationError whose message says the embedded engine does not support the
    // construct and names it as given in the second column.
    QTest::newRow("outer-join mark") << "select a.x from t a, u b where a.k = b.k(+)"
                                     << "outer-join mark (+)";
    QTest::newRow("connect by") << "select x from t start with p is null connect by p = x"
                                << "CONNECT BY";
    // CONNECT BY is found whatever its letter case and however many blanks separate the two words.
    QTest::newRow("connect by in lower case") << "select x from t connect  by nocycle p = x"
                                              << "CONNECT BY";
    QTest::newRow("prior") << "select x from t where prior x = p"
                           << "PRIOR";
    // q-quoted literals are named with the quote letters as written, so Q'{a}' is reported as
    // Q'[...]'.
    QTest::newRow("q quote") << "select q'[it's]' from dual"
                             << "q'[...]'";
    QTest::newRow("Q quote with braces") << "select Q'{a}' from dual"
                                         << "Q'[...]'";
    QTest::newRow("national q quote") << "select nq'!x!' from dual"
                                      << "nq'[...]'";
    // A call through two dots is refused and named with owner, package and function joined, blanks
    // removed.
    QTest::newRow("package function") << "select kx_hospital.PKG_LIS.SF_NAME(a.x) from t a"
                                      << "kx_hospital.PKG_LIS.SF_NAME(";
    QTest::newRow("package function with blanks") << "select x from t where y = owner . pkg . f (1)"
                                                  << "owner.pkg.f(";
    // Numbering is refused when the subquery orders by a position or by an expression rather than
    // by a column.
    QTest::newRow("rownum over an ordinal order")
        << "select rownum, A.* from (select x from t order by 1) A"
        << "rownum over an order";
    QTest::newRow("rownum over an ordered expression")
        << "select rownum r from (select x from t order by upper(x)) A"
        << "rownum over an order";
}

void TestSqlAdapter::refusals() {
    QFETCH(QString, sql);
    QFETCH(QString, construct);
    QString message;
    // If nothing is thrown, message stays empty and both checks below fail.
    try {
        AdaptOracleSql(sql);
    } catch (const StationError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QLatin1String("not supported by the embedded engine")),
             qPrintable(message));
    QVERIFY2(message.contains(construct), qPrintable(message));
}

void TestSqlAdapter::commands_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    // Kinds travel as int, so the data column needs no registered enum type.
    const int commit = int(AdaptedStatement::Kind::Commit);
    const int rollback = int(AdaptedStatement::Kind::Rollback);
    const int statement = int(AdaptedStatement::Kind::Statement);
    QTest::newRow("Commit") << "Commit" << commit;
    QTest::newRow("COMMIT") << "COMMIT" << commit;
    QTest::newRow("commit with blanks") << "  commit \n" << commit;
    // A trailing WORK, a semicolon and surrounding blanks still make a commit.
    QTest::newRow("commit work;") << "commit work;" << commit;
    QTest::newRow("RollBack") << "RollBack" << rollback;
    QTest::newRow("ROLLBACK;") << " ROLLBACK ; " << rollback;
    // Only the bare command counts; the word in a literal or as a column leaves a plain statement.
    QTest::newRow("commit in a literal") << "select 'Commit' from dual" << statement;
    QTest::newRow("commit as a column") << "select commit from t" << statement;
}

void TestSqlAdapter::commands() {
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QCOMPARE(int(AdaptOracleSql(sql).kind), kind);
}

void TestSqlAdapter::createSequence() {
    AdaptedStatement a =
        AdaptOracleSql("create sequence Sq_Test start with 100 increment by 5 nocache");
    QCOMPARE(a.kind, AdaptedStatement::Kind::CreateSequence);
    QCOMPARE(a.sequenceName, QStringLiteral("SQ_TEST"));
    QCOMPARE(a.sequenceStart, 100);
    QCOMPARE(a.sequenceIncrement, 5);
    // The owner is dropped, and without START WITH or INCREMENT BY both default to 1.
    a = AdaptOracleSql("CREATE SEQUENCE kx.SQ2");
    QCOMPARE(a.sequenceName, QStringLiteral("SQ2"));
    QCOMPARE(a.sequenceStart, 1);
    QCOMPARE(a.sequenceIncrement, 1);
    a = AdaptOracleSql("drop sequence SQ2");
    QCOMPARE(a.kind, AdaptedStatement::Kind::DropSequence);
    QCOMPARE(a.sequenceName, QStringLiteral("SQ2"));
}

void TestSqlAdapter::parametersListed() {
    const AdaptedStatement a =
        AdaptOracleSql("select :a, ':b' from t where x=:Id and y=:id and z=:c -- :d");
    // Each parameter is listed once, upper-cased, in order of first appearance; those inside
    // literals or comments are not parameters.
    QCOMPARE(a.parameters, (QStringList{"A", "ID", "C"}));
}

QTEST_APPLESS_MAIN(TestSqlAdapter)
#include "tst_sql_adapter.moc"
