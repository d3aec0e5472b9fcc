#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The embedded engine's translation of the station's Oracle statements into SQLite's dialect.
// A tokenizer that knows string literals ('it''s'), quoted names ("serial#"), comments and
// bound parameters, and a rewriter that changes only what SQLite lacks; everything else is
// left exactly as written.

enum class SqlTokenKind {
    Space,      // blanks and line ends
    Comment,    // -- to the line end, or /* ... */
    Word,       // names and keywords
    QuotedName, // "serial#"
    String,     // 'text' with '' inside
    Number,     // 12, 1.5, .5, 1e3
    Parameter,  // :name
    Symbol,     // operators and punctuation, "||", "<=", "(+)" as single tokens
};

struct SqlToken {
    SqlTokenKind kind;
    int start;  // position in the text
    int length; // characters
    QStringView text(const QString& sql) const { return QStringView(sql).mid(start, length); }
};

// Splits a statement into tokens. Never fails: an unterminated literal or comment runs to the
// end of the text, and a character that starts nothing known is a one-character symbol.
QList<SqlToken> TokenizeSql(const QString& sql);

// What the embedded engine is to do with a statement.
struct AdaptedStatement {
    enum class Kind {
        Statement,      // run text
        Commit,         // end the transaction, keeping its work
        Rollback,       // end the transaction, undoing its work
        CreateSequence, // create sequence sequenceName (start, increment)
        DropSequence,   // drop sequence sequenceName
    };
    Kind kind = Kind::Statement;
    QString text;           // the SQLite statement (Kind::Statement)
    QStringList parameters; // distinct parameter names, upper case, no colon, in order
    QString sequenceName;   // upper case
    qlonglong sequenceStart = 1;
    qlonglong sequenceIncrement = 1;
};

// Translates one Oracle statement. Parameters (:name) stay as written; the engine binds them
// without regard to case. Rewrites:
//  - sysdate                  -> ORA_SYSDATE()  (the statement's time, 'YYYY-MM-DD HH:MM:SS')
//  - sysdate +/- n            -> ORA_DATE_ADD(ORA_SYSDATE(), +/-(n))  (n a number, parameter,
//                                name or bracketed expression, with * and / terms)
//  - rownum as a column       -> row_number() over () (named ROWNUM when it has no alias)
//  - rownum=N, rownum<=N, rownum<N as a condition joined by AND: the condition becomes 1=1
//    and the select it belongs to gets LIMIT (LIMIT 0 for rownum=N with N>1, as Oracle
//    finds no row then); a select inside UNION is wrapped; a delete or update keeps its
//    rows through a rowid subquery with the limit
//  - SEQ.NextVal / SEQ.CurrVal -> ORA_NEXTVAL('SEQ') / ORA_CURRVAL('SEQ')
//  - delete TABLE where       -> delete from TABLE where
//  - OWNER.TABLE where a table is named (after FROM, JOIN, INTO, UPDATE, DELETE and the
//    commas of a FROM list), and OWNER.FUNCTION( -> the name without the owner
//  - a || b || c              -> ORA_CONCAT(a, b, c)  (Oracle ignores nulls in ||)
//  - ''                       -> NULL  (Oracle's empty text is null)
//  - MINUS                    -> EXCEPT
//  - a / b                    -> a * 1.0 / b  (Oracle's division is exact: 1/24 is no 0)
//  - "Commit", "RollBack", "create sequence", "drop sequence": Kind other than Statement
// An unaliased select-list item that was rewritten keeps Oracle's column name (the item's
// text in upper case without blanks), so fields read by name are found on both engines.
AdaptedStatement AdaptOracleSql(const QString& sql);
