#include "catalogue_output.h"

#include "catalogue_rights.h"
#include "database/statement_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kRegenerate[] =
    "build/tools/lis-statements/lis-statements --markdown > docs/STATEMENTS.md\n"
    "build/tools/lis-statements/lis-statements --grants > docs/oracle-grants.sql";

QString connections(const CatalogueEntry& e) {
    if (e.onMain && e.onFirst)
        return QStringLiteral("both");
    return e.onFirst ? QStringLiteral("first") : QStringLiteral("main");
}

QStringList writes(const StatementAnalysis& a) {
    QStringList out;
    for (auto it = a.inserts.begin(); it != a.inserts.end(); ++it)
        out << QStringLiteral("INSERT ") + it.key() +
                   (it.value().isEmpty() ? QString() : " (" + it.value().join(", ") + ")");
    for (auto it = a.updates.begin(); it != a.updates.end(); ++it)
        out << QStringLiteral("UPDATE ") + it.key() + " (" + it.value().join(", ") + ")";
    for (const QString& d : a.deletes)
        out << QStringLiteral("DELETE ") + d;
    return out;
}

// The analysis with object names as the schema knows them: every object is the schema owner's,
// so an owner written in the text (a setting's value there) is left out.
StatementAnalysis withPlainNames(const StatementAnalysis& a) {
    StatementAnalysis plain = a;
    plain.reads.clear();
    for (const QString& r : a.reads)
        plain.reads << PlainObjectName(r);
    plain.inserts.clear();
    for (auto it = a.inserts.begin(); it != a.inserts.end(); ++it)
        plain.inserts[PlainObjectName(it.key())] += it.value();
    plain.updates.clear();
    for (auto it = a.updates.begin(); it != a.updates.end(); ++it)
        plain.updates[PlainObjectName(it.key())] += it.value();
    plain.deletes.clear();
    for (const QString& d : a.deletes)
        plain.deletes << PlainObjectName(d);
    return plain;
}

QStringList withColons(const QStringList& binds) {
    QStringList out;
    for (const QString& b : binds)
        out << QLatin1Char(':') + b;
    return out;
}

QString orNone(const QStringList& list, const QString& sep = QStringLiteral(", ")) {
    return list.isEmpty() ? QStringLiteral("—") : list.join(sep);
}

QString code(const QStringList& list) {
    QStringList out;
    for (const QString& s : list)
        out << QLatin1Char('`') + s + QLatin1Char('`');
    return orNone(out);
}

QString settingValues(const TextSetting& s) {
    QStringList values;
    for (const TextSetting::Value& v : s.values) {
        if (v.label == v.text)
            values << QLatin1Char('`') + v.text + QLatin1Char('`');
        else if (v.text.isEmpty())
            values << v.label + QStringLiteral(": nothing");
        else
            values << v.label + QStringLiteral(": `") + v.text.trimmed() + QLatin1Char('`');
    }
    return values.join(QStringLiteral("; "));
}

QString markdownIntro() {
    return QStringLiteral(R"(# The statements the station sends

This file is generated from the station's own statement builders by `lis-statements`; do not
edit it by hand. After a statement changes, regenerate it and the grants script with

    %1

(the test `statements_docs_current` fails while either file is out of date, and the test
`statements_oracle_grammar` parses every text below with an Oracle-dialect parser).

## For the hospital's database administrator

The laboratory report pickup station (the self-service kiosks and the laboratory's report desk)
works directly on the hospital's Oracle schema and keeps no data of its own. This page lists
every statement it can send, with the exact text, so that the schema can be checked before the
first kiosk goes live.

- **Two connections.** At start-up the station connects with a low-privilege *first account*
  (from `FirstLogin.INI`) only to register its session and read the stored password of the
  schema account from `XT_DBMS00`; it then opens its *main connection* under the account named
  in `Login.INI` [MAIN] `USERNAME` (by default the schema owner `kx_Hospital`), on which
  everything else runs. "Connection" below says which: main, first, or both.
- **Bind variables.** Every value that comes from outside the statement (card numbers,
  barcodes, patient ids, staff codes, values read from earlier statements) is a bind variable
  `:name`. The only values written into a text are site settings checked to be whole numbers
  (day counts and item ids of `LIS.INI`) and choices between fixed texts; the section
  "Settings in the text" lists them with the values the grammar check tries.
- **Transactions.** Both connections run without autocommit; each writing step ends with its
  own `Commit`, or `RollBack` when it failed.
- **Nothing else.** No DDL, no PL/SQL blocks, no hints, no database links. The functions of the
  hospital schema the station calls are listed below; everything else is Oracle's own.
- **Not listed here:** the statements of the site's report-printing library (`QueryResult`),
  which prints each report over the station's main connection and records the print in
  `JY_YW0000` (`DYCS00`, `JGZT00`). Its supplier lists them; the account needs their rights too.

The rights follow from this list: `docs/oracle-grants.sql`.
)")
        .arg(
            QString::fromLatin1(kRegenerate).replace(QLatin1String("\n"), QLatin1String("\n    ")));
}

QString rightsText(const ObjectUse& u) {
    QStringList r;
    if (u.execute)
        r << QStringLiteral("EXECUTE");
    if (u.sequence)
        r << QStringLiteral("SELECT (sequence)");
    else if (u.select)
        r << QStringLiteral("SELECT");
    if (u.insert)
        r << QStringLiteral("INSERT") + (u.insertAnyColumn || u.insertColumns.isEmpty()
                                             ? QString()
                                             : " (" + u.insertColumns.join(", ") + ")");
    if (!u.updateColumns.isEmpty())
        r << QStringLiteral("UPDATE (") + u.updateColumns.join(", ") + ")";
    if (u.remove)
        r << QStringLiteral("DELETE");
    return r.join(QStringLiteral(", "));
}

QString objectsSection(const StatementCatalogue& c) {
    const ObjectUses main = UsesOf(c, Account::Main);
    const ObjectUses first = UsesOf(c, Account::First);
    QStringList names = main.keys();
    for (const QString& n : first.keys()) {
        if (!names.contains(n))
            names << n;
    }
    names.sort();
    QString md = QStringLiteral(
        "\n## Objects and the rights they need\n\n"
        "Every table, view, sequence and function the statements name, with the rights each "
        "connection's account needs on it (an update or delete also needs SELECT, to find its "
        "rows). `DUAL` and `V$SESSION` are the server's own.\n\n"
        "| Object | Main connection | First connection | Statements |\n|---|---|---|---|\n");
    for (const QString& n : names) {
        QStringList statements;
        for (const ObjectUses* uses : {&main, &first}) {
            const auto it = uses->find(n);
            if (it == uses->end())
                continue;
            for (const QString& s : it->readBy + it->writtenBy) {
                if (!statements.contains(s))
                    statements << s;
            }
        }
        const auto m = main.find(n);
        const auto f = first.find(n);
        md += QStringLiteral("| `%1` | %2 | %3 | %4 |\n")
                  .arg(n, m == main.end() ? QStringLiteral("—") : rightsText(*m),
                       f == first.end() ? QStringLiteral("—") : rightsText(*f),
                       statements.join(QStringLiteral(", ")));
    }
    return md;
}

QString functionsSection(const StatementCatalogue& c) {
    QString md = QStringLiteral("\n## Functions of the hospital schema\n\n"
                                "| Function | What the station takes from it |\n|---|---|\n");
    for (const auto& f : c.schemaFunctions())
        md += QStringLiteral("| `%1` | %2 |\n").arg(f.first, f.second);
    return md;
}

QString indexesSection(const StatementCatalogue& c) {
    QString md = QStringLiteral(
        "\n## Indexes the lookups rely on\n\n"
        "Each kiosk and desk lookup finds its rows through one selective column; the other "
        "conditions only filter the few rows found. `JY_YW0000` holds every request item of the "
        "hospital (a large hospital's year is millions of rows), so a lookup without its index "
        "reads the whole table while a patient waits at the kiosk. The embedded engine's query "
        "plans on the demo schema with the benchmark volume (`lis-demo-db --volume 2000000`: "
        "2 million request rows, 400,000 patients) use the indexes named here "
        "(`lis-statements --plans his.db` shows them), and the test `tst_statement_catalogue` "
        "checks that they still do. Please check that the hospital schema has an index on each "
        "table that "
        "starts with these columns (the demo's index names are only for reference). Where the "
        "demo schema has none, the lookup compares a function of the column (`TRIM`), which a "
        "plain index does not serve: a function-based index on that expression does.\n\n"
        "| Lookup | Filters and joins on | Index needed on | Demo index |\n|---|---|---|---|\n");
    for (const CatalogueEntry& e : c.entries()) {
        for (const LookupIndex& i : e.indexes)
            md += QStringLiteral("| `%1` | %2 | `%3 (%4)` | %5 |\n")
                      .arg(e.name, i.filters, i.table, i.columns,
                           i.demoIndex.isEmpty()
                               ? QStringLiteral("**none**: the engine reads the whole table")
                               : i.demoIndex);
    }
    return md;
}

QString settingsSection(const StatementCatalogue& c) {
    QString md = QStringLiteral(
        "\n## Settings in the text\n\n"
        "Values that are part of a statement's text rather than bound. In the texts below a "
        "setting with a placeholder appears as `{NAME}`; a choice between texts is shown as one "
        "text per value. The grammar test parses every combination of the values listed.\n\n"
        "| Setting | Meaning | Values tried | Statements |\n|---|---|---|---|\n");
    QStringList seen;
    for (const CatalogueEntry& e : c.entries()) {
        for (const TextSetting& s : e.settings) {
            const QString id = s.key + QLatin1Char('\x1f') + s.meaning;
            if (seen.contains(id))
                continue;
            seen << id;
            QStringList users;
            for (const CatalogueEntry& other : c.entries()) {
                for (const TextSetting& o : other.settings) {
                    if (o.key == s.key && o.meaning == s.meaning)
                        users << QLatin1Char('`') + other.name + QLatin1Char('`');
                }
            }
            md += QStringLiteral("| `%1` | %2 | %3 | %4 |\n")
                      .arg(s.placeholder.isEmpty() ? s.key : s.placeholder, s.meaning,
                           settingValues(s), users.join(QStringLiteral(", ")));
        }
    }
    return md;
}

QString statementMarkdown(const CatalogueEntry& e) {
    const StatementAnalysis a = withPlainNames(e.analysis());
    QStringList settings;
    for (const TextSetting& s : e.settings)
        settings << (s.placeholder.isEmpty() ? s.key : s.placeholder);
    QString md = QStringLiteral("\n### `%1`\n\n").arg(e.name);
    md += QStringLiteral("- Sent from: %1\n").arg(e.sentFrom);
    md += QStringLiteral("- Connection: %1\n").arg(connections(e));
    md += QStringLiteral("- Binds: %1\n").arg(code(withColons(a.binds)));
    md += QStringLiteral("- Reads: %1\n").arg(code(a.reads));
    if (!writes(a).isEmpty())
        md += QStringLiteral("- Writes: %1\n").arg(code(writes(a)));
    if (!a.functions.isEmpty())
        md += QStringLiteral("- Calls: %1\n").arg(code(a.functions));
    if (!a.sequences.isEmpty())
        md += QStringLiteral("- Sequences: %1\n").arg(code(a.sequences));
    if (!settings.isEmpty())
        md += QStringLiteral("- Settings in the text: %1\n").arg(code(settings));
    for (const StatementVariant& v : e.shownForms()) {
        md += QLatin1Char('\n');
        if (!v.label.isEmpty())
            md += QStringLiteral("%1:\n\n").arg(v.label);
        md += QStringLiteral("```sql\n") + v.text() + QStringLiteral("\n```\n");
    }
    return md;
}

} // namespace

QString CatalogueText(const StatementCatalogue& c) {
    QString text;
    for (const CatalogueEntry& e : c.entries()) {
        const StatementAnalysis a = withPlainNames(e.analysis());
        text += e.name + QLatin1Char('\n');
        text += QStringLiteral("  sent from:  ") + e.sentFrom + QLatin1Char('\n');
        text += QStringLiteral("  connection: ") + connections(e) + QLatin1Char('\n');
        text += QStringLiteral("  binds:      ") + orNone(withColons(a.binds)) + QLatin1Char('\n');
        text += QStringLiteral("  reads:      ") + orNone(a.reads) + QLatin1Char('\n');
        text += QStringLiteral("  writes:     ") + orNone(writes(a)) + QLatin1Char('\n');
        text += QStringLiteral("  calls:      ") + orNone(a.functions + a.sequences) +
                QLatin1Char('\n');
        for (const TextSetting& s : e.settings)
            text += QStringLiteral("  setting:    ") +
                    (s.placeholder.isEmpty() ? s.key : s.placeholder) + QStringLiteral(" - ") +
                    s.meaning + QLatin1Char('\n');
        for (const StatementVariant& v : e.shownForms()) {
            if (!v.label.isEmpty())
                text += QStringLiteral("  [") + v.label + QStringLiteral("]\n");
            for (const QString& line : v.lines)
                text += QStringLiteral("    ") + line + QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString CatalogueMarkdown(const StatementCatalogue& c) {
    QString md = markdownIntro() + objectsSection(c) + functionsSection(c) + indexesSection(c) +
                 settingsSection(c);
    md += QStringLiteral("\n## The statements\n");
    for (const CatalogueEntry& e : c.entries())
        md += statementMarkdown(e);
    return md;
}

QByteArray CatalogueJson(const StatementCatalogue& c) {
    QJsonArray statements;
    for (const CatalogueEntry& e : c.entries()) {
        QJsonArray variants;
        for (const StatementVariant& v : e.variants()) {
            const StatementAnalysis a = AnalyseStatement(v.text());
            QJsonArray objects;
            for (const QString& o : a.objects())
                objects.append(o);
            QJsonArray functions;
            for (const QString& f : a.functions)
                functions.append(f);
            QJsonArray binds;
            for (const QString& b : a.binds)
                binds.append(b);
            variants.append(QJsonObject{{QStringLiteral("label"), v.label},
                                        {QStringLiteral("text"), v.text()},
                                        {QStringLiteral("objects"), objects},
                                        {QStringLiteral("functions"), functions},
                                        {QStringLiteral("binds"), binds}});
        }
        statements.append(QJsonObject{{QStringLiteral("name"), e.name},
                                      {QStringLiteral("sentFrom"), e.sentFrom},
                                      {QStringLiteral("connection"), connections(e)},
                                      {QStringLiteral("variants"), variants}});
    }
    QJsonArray functions;
    for (const auto& f : c.schemaFunctions())
        functions.append(f.first);
    QJsonArray problems;
    for (const QString& p : c.problems())
        problems.append(p);
    return QJsonDocument(QJsonObject{{QStringLiteral("statements"), statements},
                                     {QStringLiteral("schemaFunctions"), functions},
                                     {QStringLiteral("problems"), problems}})
        .toJson(QJsonDocument::Indented);
}

namespace {

// The GRANT lines of one account, and its synonyms for the names it uses without an owner.
QString grantLines(const ObjectUses& uses, const QString& account, bool synonyms) {
    QString sql;
    for (auto it = uses.begin(); it != uses.end(); ++it) {
        const QString& name = it.key();
        const ObjectUse& u = it.value();
        if (name == QLatin1String("DUAL"))
            continue;
        const QString comment =
            QStringLiteral("-- ") + QStringList(u.readBy + u.writtenBy).join(", ") + "\n";
        if (name == QLatin1String("V$SESSION")) {
            sql += comment;
            sql += QStringLiteral("GRANT SELECT ON SYS.V_$SESSION TO &&%1;\n").arg(account);
            continue;
        }
        const QString object = QStringLiteral("&&schema_owner..") + name;
        sql += comment;
        QStringList rights;
        if (u.execute)
            rights << QStringLiteral("EXECUTE");
        if (u.select || u.sequence)
            rights << QStringLiteral("SELECT");
        if (u.remove)
            rights << QStringLiteral("DELETE");
        if (!rights.isEmpty())
            sql +=
                QStringLiteral("GRANT %1 ON %2 TO &&%3;\n").arg(rights.join(", "), object, account);
        if (u.insert)
            sql += QStringLiteral("GRANT INSERT%1 ON %2 TO &&%3;\n")
                       .arg(u.insertAnyColumn || u.insertColumns.isEmpty()
                                ? QString()
                                : " (" + u.insertColumns.join(", ") + ")",
                            object, account);
        if (!u.updateColumns.isEmpty())
            sql += QStringLiteral("GRANT UPDATE (%1) ON %2 TO &&%3;\n")
                       .arg(u.updateColumns.join(", "), object, account);
        if (synonyms)
            sql += QStringLiteral("CREATE OR REPLACE SYNONYM &&%1..%2 FOR %3;\n")
                       .arg(account, name, object);
    }
    return sql;
}

} // namespace

QString OracleGrants(const StatementCatalogue& c) {
    const ObjectUses main = UsesOf(c, Account::Main);
    ObjectUses first = UsesOf(c, Account::First);
    QString sql =
        QStringLiteral(
            R"(-- The least rights of the laboratory report pickup station's two database accounts.
--
-- Generated by lis-statements from the station's own list of statements (docs/STATEMENTS.md);
-- do not edit by hand. Regenerate with
--   %1
--
-- Run in SQL*Plus as a database administrator, after setting the three names:
--   schema_owner     the account that owns the hospital tables (the station's USERNAME,
--                    kx_Hospital, when it signs in as the owner)
--   station_account  Login.INI [MAIN] USERNAME: the account of the station's main connection
--   first_account    the first account of FirstLogin.INI, used only at start-up
-- Every object is taken to be in schema_owner's schema; where one of them lives in another
-- schema (for example the register table SICK_BASIC_INFO), change the owner on its lines.
-- The site's report-printing library (QueryResult) runs its own statements on the main
-- connection; add the rights its supplier lists.

DEFINE schema_owner = KX_HOSPITAL
DEFINE station_account = KX_HOSPITAL
DEFINE first_account = LIS_FIRST

-- 1. Both accounts sign in and read their own session row from the server's session view
--    (the grants on SYS.V_$SESSION need SYS, or a user with GRANT ANY OBJECT PRIVILEGE).
GRANT CREATE SESSION TO &&station_account;
GRANT CREATE SESSION TO &&first_account;
)")
            .arg(QString::fromLatin1(kRegenerate)
                     .replace(QLatin1String("\n"), QLatin1String("\n--   ")));
    // The session view belongs to section 1 for both accounts.
    ObjectUses mainRest = main;
    if (mainRest.contains(QStringLiteral("V$SESSION"))) {
        sql +=
            grantLines({{QStringLiteral("V$SESSION"), mainRest.take(QStringLiteral("V$SESSION"))}},
                       QStringLiteral("station_account"), false);
    }
    if (first.contains(QStringLiteral("V$SESSION"))) {
        sql += grantLines({{QStringLiteral("V$SESSION"), first.take(QStringLiteral("V$SESSION"))}},
                          QStringLiteral("first_account"), false);
    }
    sql += QStringLiteral(R"(
-- 2. The main connection. Skip this section when station_account is schema_owner itself (the
--    usual set-up): the owner has every right on its own objects. For an account of its own,
--    these are the rights and the private synonyms for the names the statements use without
--    an owner.
)");
    sql += grantLines(mainRest, QStringLiteral("station_account"), true);
    sql += QStringLiteral(R"(
-- 3. The first account: its session row in the session table, which it names
--    station_account.XT_XTLJ00 (schema_owner's table, or the synonym of section 2), and the
--    stored password of the schema account in XT_DBMS00, which it names without an owner.
)");
    sql += grantLines(first, QStringLiteral("first_account"), false);
    for (auto it = first.begin(); it != first.end(); ++it) {
        if (it->select && !IsServerObject(it.key()))
            sql += QStringLiteral("CREATE OR REPLACE SYNONYM &&first_account..%1 FOR "
                                  "&&schema_owner..%1;\n")
                       .arg(it.key());
    }
    return sql;
}
