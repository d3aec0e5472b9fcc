// lis-statements: lists every statement the station can send to the hospital database, built
// by the station's own statement builders, with where it is sent from, its bind names, the
// settings that change its text and the objects it reads and writes.
//
//   lis-statements [--text | --markdown | --json | --grants | --check | --plans DEMO.db]
//
// docs/STATEMENTS.md is `--markdown`, docs/oracle-grants.sql is `--grants`. `--plans` shows the
// embedded engine's query plans of the lookups on a demo database (lis-demo-db --volume N), to
// see that each uses the index the catalogue names.

#include "catalogue_output.h"
#include "core/station_error.h"
#include "database/statement_catalogue.h"
#include "lookup_plans.h"
#include "startup/station_catalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lis-statements"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists every statement the station can send to the hospital database.\n"
        "Exit code 1 when the list has a fault (--check prints them), 2 on wrong use."));
    parser.addHelpOption();
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("plain text (default)"));
    const QCommandLineOption markdown(QStringLiteral("markdown"),
                                      QStringLiteral("Markdown: docs/STATEMENTS.md"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("JSON, every text of every statement"));
    const QCommandLineOption grants(QStringLiteral("grants"),
                                    QStringLiteral("Oracle grants: docs/oracle-grants.sql"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("only the list's faults, one a line"));
    const QCommandLineOption plans(
        QStringLiteral("plans"),
        QStringLiteral("the embedded engine's plans of the lookups on a demo database"),
        QStringLiteral("DEMO.db"));
    parser.addOptions({text, markdown, json, grants, check, plans});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    const StatementCatalogue catalogue = StationStatements();
    const QStringList problems = catalogue.problems();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    for (const QString& p : problems)
        err << p << '\n';
    if (parser.isSet(check))
        return problems.isEmpty() ? 0 : 1;
    if (parser.isSet(plans)) {
        try {
            out << LookupPlans(catalogue, parser.value(plans));
        } catch (const StationError& e) {
            err << e.message() << '\n';
            return 1;
        }
    } else if (parser.isSet(json)) {
        const QByteArray document = CatalogueJson(catalogue);
        std::fwrite(document.constData(), 1, size_t(document.size()), stdout);
    } else if (parser.isSet(markdown)) {
        out << CatalogueMarkdown(catalogue);
    } else if (parser.isSet(grants)) {
        out << OracleGrants(catalogue);
    } else {
        out << CatalogueText(catalogue);
    }
    return problems.isEmpty() ? 0 : 1;
}
