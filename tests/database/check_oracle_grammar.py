#!/usr/bin/python3
"""Parses every statement the station can send with an Oracle-dialect SQL parser.

Usage: check_oracle_grammar.py LIS_STATEMENTS | --json FILE

Runs `LIS_STATEMENTS --json` (the station's own statement catalogue: every text of every
statement, each setting variant included), or reads that JSON from FILE, and feeds each text to
sqlglot's Oracle dialect.
A text fails when the parser refuses it, when it holds more than one statement, when it uses a
construct Oracle lacks (LIMIT), or when the parser's reading disagrees with the catalogue's
about the tables, views, binds or functions it names (so docs/STATEMENTS.md and the grants
script stay right). Function names the catalogue could not place (neither Oracle's own nor the
hospital schema's) come in the catalogue's problems and fail too: the parser itself takes any
name called like a function, so an IFNULL or STRFTIME of the embedded engine would pass it.
Each failure names the statement and the variant; the exit code is 1 when any text failed.
"""

import json
import subprocess
import sys

import sqlglot
from sqlglot import exp

# Texts Oracle takes but this parser (sqlglot as Debian 12 ships it) refuses or misreads:
# (statement name, variant label or "" for every variant) -> why the parser is wrong.
# Keep it short and specific; an entry that is no longer needed fails the check, so that the
# list never hides a real fault. Empty today: every text of the station parses. (sqlglot 10.6
# reads Oracle's outer-join mark "a.x = b.x(+)" as a function call without refusing it; the
# station writes no such join.)
PARSER_GAPS = {
}


def fail(failures, where, message):
    failures.append("%s: %s" % (where, message))


def parser_tables(tree):
    names = set()
    for table in tree.find_all(exp.Table):
        db = table.args.get("db")
        name = table.name.upper()
        names.add((db.name.upper() + "." + name) if db is not None else name)
    return names


def parser_binds(tree):
    return {p.sql().lstrip(":").upper() for p in tree.find_all(exp.Placeholder)}


def parser_anonymous_functions(tree):
    return {f.name.upper() for f in tree.find_all(exp.Anonymous)}


def check_variant(statement, variant, failures):
    label = variant["label"]
    where = statement["name"] + (" [%s]" % label if label else "")
    text = variant["text"]
    try:
        trees = [t for t in sqlglot.parse(text, read="oracle") if t is not None]
    except sqlglot.errors.SqlglotError as error:
        first_line = str(error).splitlines()[0] if str(error) else type(error).__name__
        return where, "does not parse as Oracle SQL: %s" % first_line
    if len(trees) != 1:
        return where, "holds %d statements; the station sends one at a time" % len(trees)
    tree = trees[0]
    if isinstance(tree, (exp.Commit, exp.Rollback)):
        return where, None
    if any(True for _ in tree.find_all(exp.Limit)):
        fail(failures, where, "uses LIMIT, which Oracle does not have (use rownum)")
    catalogue_objects = {o.upper() for o in variant["objects"]}
    found = parser_tables(tree)
    if found != catalogue_objects:
        fail(failures, where,
             "the parser finds the objects %s, the catalogue lists %s"
             % (sorted(found), sorted(catalogue_objects)))
    catalogue_binds = {b.upper() for b in variant["binds"]}
    if parser_binds(tree) != catalogue_binds:
        fail(failures, where,
             "the parser finds the binds %s, the catalogue lists %s"
             % (sorted(parser_binds(tree)), sorted(catalogue_binds)))
    catalogue_functions = {f.upper().split(".")[-1] for f in variant["functions"]}
    missing = parser_anonymous_functions(tree) - catalogue_functions
    if missing:
        fail(failures, where, "calls %s, which the catalogue does not list" % sorted(missing))
    return where, None


def main(argv):
    if len(argv) == 3 and argv[1] == "--json":
        with open(argv[2], encoding="utf-8") as file:
            catalogue = json.load(file)
    elif len(argv) == 2:
        run = subprocess.run([argv[1], "--json"], stdout=subprocess.PIPE, check=False)
        catalogue = json.loads(run.stdout.decode("utf-8"))
    else:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    failures = list(catalogue["problems"])
    gaps_used = set()
    texts = 0
    for statement in catalogue["statements"]:
        if not statement["variants"]:
            fail(failures, statement["name"], "no text")
        for variant in statement["variants"]:
            texts += 1
            where, refusal = check_variant(statement, variant, failures)
            if refusal is None:
                continue
            gap = next((key for key in ((statement["name"], variant["label"]),
                                        (statement["name"], "")) if key in PARSER_GAPS), None)
            if gap is None:
                fail(failures, where, refusal)
            else:
                gaps_used.add(gap)
    for gap in sorted(set(PARSER_GAPS) - gaps_used):
        failures.append("%s: listed as a parser gap, but every text of it parses now; remove it "
                        "from PARSER_GAPS" % gap[0])
    for line in failures:
        print("FAIL " + line)
    print("%d statements, %d texts checked with sqlglot %s (Oracle dialect): %d failures"
          % (len(catalogue["statements"]), texts, sqlglot.__version__, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
