/*
 * Translates Oracle SQL text into statements the embedded SQLite engine can run. TokenizeSql
 * splits the text into tokens that together cover every character. Rewriter keeps the significant
 * ones with their bracket depth and matching bracket, and runs fixed passes over them: command
 * detection, refusal of untranslatable constructs, word rewrites, date arithmetic, concatenation,
 * rownum, then naming changed select items. Passes never remove tokens; they attach replacement,
 * prefix and suffix text that render joins back with the original blanks and comments. Later
 * passes match on the original token text, so the sysdate, "/" and "||" tokens stay recognisable
 * after earlier replacements.
 */
#include "database/oracle_sql_adapter.h"

#include "core/station_error.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

// Digits cannot start a word, so numbers are read first; "$" and "#" are allowed only after the
// first character, and any non-ASCII code unit counts as a letter.
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7f;
}

// Adds digits, "$" and "#" to the start set, so names such as A$B or T#1 stay one word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#') || c.unicode() > 0x7f;
}

} // namespace

// Each branch moves i past exactly one token and records its start and length, so the tokens cover
// the text without gaps and the whole statement can be rebuilt from them. An unclosed string,
// quoted name or block comment runs to the end of the text. Example: "a||'x'" gives Word a, Symbol
// ||, String 'x'.
QList<SqlToken> TokenizeSql(const QString& sql) {
    QList<SqlToken> tokens;
    const int n = int(sql.size());
    const QChar* s = sql.constData();
    int i = 0;
    auto push = [&](SqlTokenKind kind, int start, int end) {
        tokens.append(SqlToken{kind, start, end - start});
    };
    while (i < n) {
        const int start = i;
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(SqlTokenKind::Space, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // The line comment stops before the newline, which then begins the following Space
            // token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            push(SqlTokenKind::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i < n &&
                   !(s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')))
                ++i;
            i = qMin(n, i + 2);
            push(SqlTokenKind::Comment, start, i);
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s' stays one
                    // token, while the bare text '' is one empty literal token.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(SqlTokenKind::String, start, i);
        } else if (c == QLatin1Char('"')) {
            ++i;
            // Quoted names have no escape: the first following double quote closes them.
            while (i < n && s[i] != QLatin1Char('"'))
                ++i;
            i = qMin(n, i + 1);
            push(SqlTokenKind::QuotedName, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(SqlTokenKind::Number, start, i);
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (isWordChar(s[i + 1]) || s[i + 1].isDigit())) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(SqlTokenKind::Parameter, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(SqlTokenKind::Word, start, i);
        } else {
            // Symbols: two-character operators and Oracle's outer-join mark as one token.
            static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", "^=", ":="};
            int len = 1;
            // "(+)" is one token only when written with no blanks inside.
            if (c == QLatin1Char('(') && i + 2 < n && s[i + 1] == QLatin1Char('+') &&
                s[i + 2] == QLatin1Char(')')) {
                len = 3;
            } else if (i + 1 < n) {
                for (const char* p : pairs) {
                    if (s[i] == QLatin1Char(p[0]) && s[i + 1] == QLatin1Char(p[1])) {
                        len = 2;
                        break;
                    }
                }
            }
            // Any other character, including an unpaired one, is a one-character symbol.
            i += len;
            push(SqlTokenKind::Symbol, start, i);
        }
    }
    return tokens;
}

namespace {

// A significant token (no blanks or comments) with what the rewrite makes of it.
struct Tok {
    // The fields below carry the rewrite: passes set them and emitToken turns them into output
    // text.
    SqlTokenKind kind;
    int index;     // into the full token list
    QString text;  // as written
    QString upper; // words in upper case, empty otherwise
    int depth = 0; // brackets open before the token; "(" and ")" have the outer depth
    // Index in m_t of the matching bracket, set on both "(" and ")"; stays -1 for an unmatched
    // bracket and for every other token.
    int match = -1;
    // When set, replacement is written instead of text; an empty replacement drops the token from
    // the output.
    bool replaced = false;
    QString replacement;
    // Text written before the token; passes prepend to it, so a wrapper added later encloses one
    // added earlier.
    QString prefix;
    QString suffix;
};

// Words that open a clause; clauseOf and the select-list and WHERE scans treat them as boundaries.
bool isClauseKeyword(const QString& u) {
    static const QStringList words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),     QStringLiteral("HAVING"),    QStringLiteral("ORDER"),
        QStringLiteral("UNION"),     QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"),    QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("INTO"),      QStringLiteral("ON"),        QStringLiteral("CONNECT"),
        QStringLiteral("START"),     QStringLiteral("DELETE"),    QStringLiteral("UPDATE"),
        QStringLiteral("INSERT"),    QStringLiteral("JOIN"),      QStringLiteral("USING"),
        QStringLiteral("RETURNING"), QStringLiteral("FOR"),       QStringLiteral("WITH")};
    return words.contains(u);
}

// MINUS is still recognised after rewriteWords replaces it with EXCEPT, because matching uses the
// original text.
bool isSetOperator(const QString& u) {
    return u == QLatin1String("UNION") || u == QLatin1String("INTERSECT") ||
           u == QLatin1String("MINUS") || u == QLatin1String("EXCEPT");
}

// Words that never name a column, function or alias.
bool isReservedWord(const QString& u) {
    static const QStringList words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("AND"),    QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("IN"),     QStringLiteral("IS"),        QStringLiteral("NULL"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),   QStringLiteral("EXISTS"),
        QStringLiteral("CASE"),   QStringLiteral("WHEN"),      QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("END"),       QStringLiteral("AS"),
        QStringLiteral("ON"),     QStringLiteral("BY"),        QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),  QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("ALL"),    QStringLiteral("DISTINCT"),  QStringLiteral("UNIQUE"),
        QStringLiteral("MINUS"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("SET"),    QStringLiteral("VALUES"),    QStringLiteral("INTO"),
        QStringLiteral("DESC"),   QStringLiteral("ASC"),       QStringLiteral("JOIN"),
        QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),     QStringLiteral("INNER"),
        QStringLiteral("OUTER"),  QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("ESCAPE"), QStringLiteral("PRIOR"),     QStringLiteral("USING")};
    return words.contains(u);
}

class Rewriter {
public:
    // A stack of open-bracket indices gives each token its depth and pairs brackets. Example
    // "f(a)": f and "(" have depth 0, a depth 1, ")" depth 0, and "(" and ")" point at each other.
    // An unmatched ")" keeps match -1 and the current depth.
    explicit Rewriter(const QString& sql) : m_sql(sql) {
        const QList<SqlToken> all = TokenizeSql(sql);
        m_all = all;
        QList<int> stack;
        for (int i = 0; i < all.size(); ++i) {
            const SqlToken& token = all[i];
            if (token.kind == SqlTokenKind::Space || token.kind == SqlTokenKind::Comment)
                continue;
            Tok t;
            t.kind = token.kind;
            t.index = i;
            t.text = token.text(sql).toString();
            if (t.kind == SqlTokenKind::Word)
                t.upper = t.text.toUpper();
            const int k = int(m_t.size());
            if (t.kind == SqlTokenKind::Symbol && t.text == QLatin1String("(")) {
                t.depth = int(stack.size());
                stack.append(k);
            } else if (t.kind == SqlTokenKind::Symbol && t.text == QLatin1String(")")) {
                if (!stack.isEmpty()) {
                    const int open = stack.takeLast();
                    t.match = open;
                    m_t[open].match = k;
                }
                t.depth = int(stack.size());
            } else {
                t.depth = int(stack.size());
            }
            m_t.append(t);
        }
    }

    // Commands return at once without any rewrite. Otherwise the passes run in this order because
    // each depends on the previous ones; parameters are then listed in upper case without the
    // colon, each once, in order of first appearance (":a ... :A" gives only A).
    AdaptedStatement run() {
        AdaptedStatement out;
        if (detectCommand(out))
            return out;
        refuseUntranslated();
        rewriteWords();
        rewriteDateArithmetic();
        rewriteConcatenation();
        rewriteRownum();
        nameRewrittenColumns();
        out.text = render(0, int(m_t.size()) - 1, true);
        for (const Tok& t : m_t) {
            if (t.kind == SqlTokenKind::Parameter) {
                const QString name = t.text.mid(1).toUpper();
                if (!out.parameters.contains(name))
                    out.parameters.append(name);
            }
        }
        return out;
    }

private:
    int size() const { return int(m_t.size()); }
    // Both bounds-check k, so callers may probe k - 1 or k + 5 freely; they compare the original
    // text, not a replacement.
    bool isWord(int k, const char* upper) const {
        return k >= 0 && k < size() && m_t[k].kind == SqlTokenKind::Word &&
               m_t[k].upper == QLatin1String(upper);
    }
    bool isSymbol(int k, const char* text) const {
        return k >= 0 && k < size() && m_t[k].kind == SqlTokenKind::Symbol &&
               m_t[k].text == QLatin1String(text);
    }
    void replace(int k, const QString& text) {
        m_t[k].replaced = true;
        m_t[k].replacement = text;
    }
    // A token counts as changed by any of replacement, prefix or suffix; nameItem uses this to
    // decide which select items need a name.
    bool modified(int k) const {
        return m_t[k].replaced || !m_t[k].prefix.isEmpty() || !m_t[k].suffix.isEmpty();
    }

    // Output text of the significant tokens first..last with the blanks between them.
    QString render(int first, int last, bool withComments) const {
        QString out;
        if (first > last || first < 0)
            return out;
        if (first == 0 && last == size() - 1 && withComments) {
            // Whole statement: everything, including leading and trailing blanks.
            for (int i = 0, k = 0; i < m_all.size(); ++i) {
                // m_t holds the significant tokens in order, so k advances only when the full-list
                // index reaches the next one of them.
                if (k < size() && m_t[k].index == i) {
                    out += emitToken(k);
                    ++k;
                } else {
                    out += m_all[i].text(m_sql);
                }
            }
            return out;
        }
        for (int k = first; k <= last; ++k) {
            if (k > first && m_t[k].index > m_t[k - 1].index + 1)
                out += QLatin1Char(' ');
            out += emitToken(k);
        }
        return out;
    }
    QString emitToken(int k) const {
        const Tok& t = m_t[k];
        return t.prefix + (t.replaced ? t.replacement : t.text) + t.suffix;
    }

    // Previous / next significant token at the same depth, stepping over bracketed groups.
    int prevSameDepth(int k) const {
        // A ")" just before k stands for its whole group, so the group's "(" is returned; reaching
        // the "(" that encloses k means k is first in its group.
        int j = k - 1;
        if (j < 0)
            return -1;
        if (isSymbol(j, ")") && m_t[j].match >= 0)
            return m_t[j].match;
        if (isSymbol(j, "(") && m_t[j].depth < m_t[k].depth)
            return -1; // start of the enclosing group
        return j;
    }
    int nextSameDepth(int k) const {
        // From a "(" the step starts after its matching ")"; a ")" with smaller depth closes the
        // enclosing group. Example "f(a, b) + c": from f the next is "(", from "(" the next is
        // "+".
        int j = k;
        if (isSymbol(k, "(") && m_t[k].match >= 0)
            j = m_t[k].match;
        ++j;
        if (j >= size())
            return -1;
        if (isSymbol(j, ")") && m_t[j].depth < depthOf(k))
            return -1; // end of the enclosing group
        return j;
    }
    int depthOf(int k) const { return m_t[k].depth; }

    // Nearest clause keyword before k at its depth, or -1.
    int clauseOf(int k) const {
        // Example "SELECT a FROM t WHERE rownum < 3": the clause of rownum is WHERE. A token
        // inside a call such as NVL(rownum, 0) gets -1, since the walk stops at the call's
        // bracket.
        for (int j = prevSameDepth(k); j >= 0; j = prevSameDepth(j)) {
            if (m_t[j].kind == SqlTokenKind::Word && isClauseKeyword(m_t[j].upper))
                return j;
        }
        return -1;
    }

    bool detectCommand(AdaptedStatement& out) {
        // Words are upper-cased; symbols and quoted names are kept as written (upper-cased), so
        // the sequence name of a quoted form keeps its quotes.
        QStringList words;
        for (const Tok& t : m_t) {
            if (t.kind == SqlTokenKind::Symbol && t.text == QLatin1String(";"))
                continue;
            words.append(t.kind == SqlTokenKind::Word ? t.upper : t.text.toUpper());
        }
        if (words == QStringList{QStringLiteral("COMMIT")} ||
            words == QStringList{QStringLiteral("COMMIT"), QStringLiteral("WORK")}) {
            out.kind = AdaptedStatement::Kind::Commit;
            return true;
        }
        if (words == QStringList{QStringLiteral("ROLLBACK")} ||
            words == QStringList{QStringLiteral("ROLLBACK"), QStringLiteral("WORK")}) {
            out.kind = AdaptedStatement::Kind::Rollback;
            return true;
        }
        // Example "create sequence S.SEQ start with 5 increment by -2": the words are CREATE
        // SEQUENCE S . SEQ START WITH 5 INCREMENT BY - 2, the name is SEQ, start 5, increment -2.
        // The owner is dropped and options the loop does not know are ignored.
        if (words.size() >= 3 && words[1] == QLatin1String("SEQUENCE") &&
            (words[0] == QLatin1String("CREATE") || words[0] == QLatin1String("DROP"))) {
            int nameAt = 2;
            if (words.size() >= 5 && words[3] == QLatin1String("."))
                nameAt = 4; // owner.sequence
            out.sequenceName = words[nameAt];
            if (words[0] == QLatin1String("DROP")) {
                out.kind = AdaptedStatement::Kind::DropSequence;
                return true;
            }
            out.kind = AdaptedStatement::Kind::CreateSequence;
            for (int i = nameAt + 1; i + 2 < words.size() + 1; ++i) {
                // A "-" symbol before the number gives the sign, since the tokenizer reads "-2" as
                // a symbol and a number.
                auto number = [&](int at, qlonglong& value) {
                    int sign = 1;
                    if (at < words.size() && words[at] == QLatin1String("-")) {
                        sign = -1;
                        ++at;
                    }
                    bool ok = false;
                    if (at < words.size())
                        value = sign * words[at].toLongLong(&ok);
                    return ok;
                };
                if (i + 2 < words.size() && words[i] == QLatin1String("START") &&
                    words[i + 1] == QLatin1String("WITH"))
                    number(i + 2, out.sequenceStart);
                if (i + 2 < words.size() && words[i] == QLatin1String("INCREMENT") &&
                    words[i + 1] == QLatin1String("BY"))
                    number(i + 2, out.sequenceIncrement);
            }
            return true;
        }
        return false;
    }

    // Throws StationError with a message naming the construct, so the caller sees which Oracle
    // form was not taken.
    [[noreturn]] static void refuse(const QString& construct) {
        throw StationError(
            QStringLiteral("%1 is not supported by the embedded engine").arg(construct));
    }

    // Oracle constructs that the tokenizer knows but the rewrite does not translate are refused
    // by name, rather than handed to SQLite to fail on with a puzzling message or, worse, to
    // run with another meaning.
    void refuseUntranslated() const {
        for (int k = 0; k < size(); ++k) {
            const Tok& t = m_t[k];
            if (isSymbol(k, "(+)"))
                refuse(QStringLiteral("The outer-join mark (+)"));
            if (isWord(k, "CONNECT") && isWord(k + 1, "BY"))
                refuse(QStringLiteral("CONNECT BY"));
            if (isWord(k, "PRIOR"))
                refuse(QStringLiteral("PRIOR"));
            // q'[...]': the letter q right before a literal, with nothing between.
            if ((isWord(k, "Q") || isWord(k, "NQ")) && k + 1 < size() &&
                m_t[k + 1].kind == SqlTokenKind::String && m_t[k + 1].index == t.index + 1)
                refuse(QStringLiteral("The alternative quoting %1'[...]'").arg(t.text));
            // OWNER.PACKAGE.FUNCTION(
            if (t.kind == SqlTokenKind::Word && !isSymbol(k - 1, ".") && isSymbol(k + 1, ".") &&
                k + 4 < size() && m_t[k + 2].kind == SqlTokenKind::Word && isSymbol(k + 3, ".") &&
                m_t[k + 4].kind == SqlTokenKind::Word && isSymbol(k + 5, "("))
                refuse(QStringLiteral("The package function call %1.%2.%3(")
                           .arg(t.text, m_t[k + 2].text, m_t[k + 4].text));
        }
    }

    // Token-level rewrites: parameters, sequences, owners, "delete T", '' and MINUS.
    void rewriteWords() {
        // Each handled case ends with continue, so the order of the checks decides which rewrite a
        // token gets.
        for (int k = 0; k < size(); ++k) {
            Tok& t = m_t[k];
            if (t.kind == SqlTokenKind::Symbol && t.text == QLatin1String("/")) {
                // Oracle divides exactly: 1/24 is a fraction, not 0.
                replace(k, QStringLiteral("* 1.0 /"));
                continue;
            }
            // Oracle treats an empty text as null, so the empty literal becomes NULL.
            if (t.kind == SqlTokenKind::String && t.text == QLatin1String("''")) {
                replace(k, QStringLiteral("NULL"));
                continue;
            }
            if (t.kind != SqlTokenKind::Word)
                continue;
            const bool afterDot = isSymbol(k - 1, ".");
            // SEQ.NextVal, OWNER.SEQ.NextVal
            if (!afterDot && isSymbol(k + 1, ".") && k + 2 < size() &&
                m_t[k + 2].kind == SqlTokenKind::Word) {
                int seq = k;
                int op = k + 2;
                if (isSymbol(k + 3, ".") && k + 4 < size() &&
                    m_t[k + 4].kind == SqlTokenKind::Word &&
                    (m_t[k + 4].upper == QLatin1String("NEXTVAL") ||
                     m_t[k + 4].upper == QLatin1String("CURRVAL"))) {
                    seq = k + 2;
                    op = k + 4;
                }
                const QString& what = m_t[op].upper;
                if (what == QLatin1String("NEXTVAL") || what == QLatin1String("CURRVAL")) {
                    for (int j = k; j < op; ++j)
                        replace(j, QString());
                    replace(op, QStringLiteral("ORA_%1('%2')").arg(what, m_t[seq].upper));
                    k = op;
                    continue;
                }
            }
            if (t.upper == QLatin1String("MINUS")) {
                replace(k, QStringLiteral("EXCEPT"));
                continue;
            }
            // A qualified SYSDATE, or one used as a qualifier, is left alone;
            // rewriteDateArithmetic finds the free one by this exact replacement.
            if (t.upper == QLatin1String("SYSDATE") && !afterDot && !isSymbol(k + 1, ".")) {
                replace(k, QStringLiteral("ORA_SYSDATE()"));
                continue;
            }
            // DELETE first in its level and followed by a table name: "delete T where" gets "FROM
            // " prefixed to T. applyLimit relies on this prefix when it takes the table text.
            if (t.upper == QLatin1String("DELETE") && prevSameDepth(k) < 0 && k + 1 < size() &&
                m_t[k + 1].kind == SqlTokenKind::Word &&
                m_t[k + 1].upper != QLatin1String("FROM")) {
                m_t[k + 1].prefix = QStringLiteral("FROM ") + m_t[k + 1].prefix;
            }
            // OWNER.NAME where a table is named, OWNER.FUNCTION( anywhere.
            if (!afterDot && isSymbol(k + 1, ".") && k + 2 < size() &&
                (m_t[k + 2].kind == SqlTokenKind::Word ||
                 m_t[k + 2].kind == SqlTokenKind::QuotedName) &&
                t.upper != QLatin1String("MAIN") && t.upper != QLatin1String("TEMP") &&
                !isSymbol(k + 3, ".")) {
                const bool call = isSymbol(k + 3, "(") && m_t[k + 2].kind == SqlTokenKind::Word;
                if (call || isTablePosition(k)) {
                    replace(k, QString());
                    replace(k + 1, QString());
                    continue;
                }
            }
            // Names containing "#" are written in double quotes so SQLite reads them as one quoted
            // name; tokens already replaced are left as they are.
            if (t.text.contains(QLatin1Char('#')) && !t.replaced)
                replace(k, QLatin1Char('"') + t.text + QLatin1Char('"'));
        }
    }

    // True when the word at k stands where a table is named.
    bool isTablePosition(int k) const {
        // Only the token just before the owner is looked at: FROM, JOIN, INTO, UPDATE or DELETE,
        // or a comma inside a FROM list, as in "from a, OWN.B".
        const int p = k - 1;
        if (p < 0)
            return false;
        if (m_t[p].kind == SqlTokenKind::Word) {
            const QString& u = m_t[p].upper;
            if (u == QLatin1String("FROM") || u == QLatin1String("JOIN") ||
                u == QLatin1String("INTO") || u == QLatin1String("UPDATE"))
                return true;
            if (u == QLatin1String("DELETE"))
                return true;
            return false;
        }
        if (isSymbol(p, ",")) {
            const int c = clauseOf(p);
            return c >= 0 && m_t[c].upper == QLatin1String("FROM");
        }
        return false;
    }

    // ---- operands -------------------------------------------------------------------------

    // End of the primary starting at k (a literal, parameter, name, call, bracketed group or
    // CASE ... END), or -1.
    int primaryEnd(int k) const {
        // For names the end covers a qualifier chain (a.b.c or t.*) and then call brackets;
        // reserved words other than NULL are no primary, and an unmatched "(" gives -1. Example:
        // at NVL in "NVL(a,0)" the end is the ")".
        if (k < 0 || k >= size())
            return -1;
        const Tok& t = m_t[k];
        switch (t.kind) {
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
            return k;
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::Word: {
            if (t.kind == SqlTokenKind::Word && t.upper == QLatin1String("CASE")) {
                // Counting starts on the CASE itself and only tokens at its depth count, so nested
                // CASE ... END pairs inside are matched correctly.
                int level = 0;
                for (int j = k; j < size(); ++j) {
                    if (m_t[j].depth != t.depth)
                        continue;
                    if (isWord(j, "CASE"))
                        ++level;
                    else if (isWord(j, "END") && --level == 0)
                        return j;
                }
                return -1;
            }
            if (t.kind == SqlTokenKind::Word && isReservedWord(t.upper) &&
                t.upper != QLatin1String("NULL"))
                return -1;
            int j = k;
            while (isSymbol(j + 1, ".") && j + 2 < size() &&
                   (m_t[j + 2].kind == SqlTokenKind::Word ||
                    m_t[j + 2].kind == SqlTokenKind::QuotedName || isSymbol(j + 2, "*")))
                j += 2;
            if (isSymbol(j + 1, "(") && m_t[j + 1].match >= 0)
                j = m_t[j + 1].match;
            return j;
        }
        case SqlTokenKind::Symbol:
            if (t.text == QLatin1String("("))
                return t.match;
            return -1;
        default:
            return -1;
        }
    }

    // Start of the primary ending at k, or -1.
    int primaryStart(int k) const {
        // Mirror of primaryEnd: from ")" back to its "(" and, when a non-reserved word precedes
        // it, to the function name, then back over "qualifier." chains. Example "s.f(x)": from ")"
        // the start is s. A plain bracketed group returns its "(" without the qualifier walk.
        if (k < 0 || k >= size())
            return -1;
        const Tok& t = m_t[k];
        int j = -1;
        switch (t.kind) {
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
            return k;
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::Word:
            if (t.kind == SqlTokenKind::Word && t.upper == QLatin1String("END")) {
                int level = 0;
                for (int i = k; i >= 0; --i) {
                    if (m_t[i].depth != t.depth)
                        continue;
                    if (isWord(i, "END"))
                        ++level;
                    else if (isWord(i, "CASE") && --level == 0)
                        return i;
                }
                return -1;
            }
            if (t.kind == SqlTokenKind::Word && isReservedWord(t.upper) &&
                t.upper != QLatin1String("NULL"))
                return -1;
            j = k;
            break;
        case SqlTokenKind::Symbol:
            if (t.text != QLatin1String(")") || t.match < 0)
                return -1;
            j = t.match;
            // a call: the function's name before the bracket
            if (j - 1 >= 0 && m_t[j - 1].kind == SqlTokenKind::Word &&
                !isReservedWord(m_t[j - 1].upper))
                j = j - 1;
            else
                return j;
            break;
        default:
            return -1;
        }
        while (
            j - 2 >= 0 && isSymbol(j - 1, ".") &&
            (m_t[j - 2].kind == SqlTokenKind::Word || m_t[j - 2].kind == SqlTokenKind::QuotedName))
            j -= 2;
        return j;
    }

    // A multiplicative term from k: factor { (*|/) factor }; unary signs allowed.
    int termEnd(int k) const {
        // Leading unary signs belong to the term; "+", "-" and "||" end it. Example "sysdate +
        // 1/24 - x": from 1 the term ends at 24. Returns -1 when no primary follows; a "*" or "/"
        // without a factor ends the term before it.
        int j = k;
        while (isSymbol(j, "-") || isSymbol(j, "+"))
            ++j;
        int end = primaryEnd(j);
        while (end >= 0 && (isSymbol(end + 1, "*") || isSymbol(end + 1, "/"))) {
            int f = end + 2;
            while (isSymbol(f, "-") || isSymbol(f, "+"))
                ++f;
            const int e = primaryEnd(f);
            if (e < 0)
                break;
            end = e;
        }
        return end;
    }
    int termStart(int k) const {
        // Unary signs before the first factor are not included, unlike in termEnd.
        int start = primaryStart(k);
        while (start >= 2 && (isSymbol(start - 1, "*") || isSymbol(start - 1, "/"))) {
            const int s = primaryStart(start - 2);
            if (s < 0)
                break;
            start = s;
        }
        return start;
    }

    // sysdate +/- n, trunc(...) +/- n, to_date(...) +/- n -> ORA_DATE_ADD / ORA_DATE_SUB.
    void rewriteDateArithmetic() {
        // The date is the free SYSDATE or an unqualified TRUNC(...) or TO_DATE(...) call; each
        // following "+ term" or "- term" wraps it once more.
        for (int k = 0; k < size(); ++k) {
            int end = -1;
            if (isWord(k, "SYSDATE") && m_t[k].replaced &&
                m_t[k].replacement == QLatin1String("ORA_SYSDATE()"))
                end = k;
            else if ((isWord(k, "TRUNC") || isWord(k, "TO_DATE")) && !isSymbol(k - 1, ".") &&
                     isSymbol(k + 1, "(") && m_t[k + 1].match >= 0)
                end = m_t[k + 1].match;
            if (end < 0)
                continue;
            // Only when the date is not itself the right side of * or /.
            while (isSymbol(end + 1, "+") || isSymbol(end + 1, "-")) {
                // Example "sysdate + 1 - 2/24" becomes ORA_DATE_SUB(ORA_DATE_ADD(ORA_SYSDATE(),
                // (1)), (2 * 1.0 /24)): the prefix is prepended so the later operator encloses the
                // earlier one, each operator becomes ", (" and each term's last token gets "))".
                const int op = end + 1;
                const int last = termEnd(op + 1);
                if (last < 0)
                    break;
                const bool minus = isSymbol(op, "-");
                m_t[k].prefix =
                    (minus ? QStringLiteral("ORA_DATE_SUB(") : QStringLiteral("ORA_DATE_ADD(")) +
                    m_t[k].prefix;
                replace(op, QStringLiteral(", ("));
                m_t[last].suffix += QStringLiteral("))");
                end = last;
            }
        }
    }

    // a || b || c -> ORA_CONCAT(a, b, c)
    void rewriteConcatenation() {
        // done marks the "||" already folded into a call, so a chain is not rewritten again from
        // its second operator.
        QVector<bool> done(size(), false);
        for (int k = 0; k < size(); ++k) {
            if (!isSymbol(k, "||") || done[k])
                continue;
            // Operands are whole terms, so "a || b*2" passes b*2; "+" and "-" end an operand, so
            // "a || b + 1" becomes ORA_CONCAT(a , b) + 1. A chain whose left side is no primary is
            // left unchanged.
            const int first = termStart(k - 1);
            if (first < 0)
                continue;
            QList<int> ops;
            int last = -1;
            int op = k;
            while (isSymbol(op, "||")) {
                const int e = termEnd(op + 1);
                if (e < 0)
                    break;
                ops.append(op);
                last = e;
                op = e + 1;
            }
            if (ops.isEmpty())
                continue;
            // Example "a || 'x' || b" becomes "ORA_CONCAT(a , 'x' , b)", keeping the original
            // blanks around the replaced operators.
            m_t[first].prefix = QStringLiteral("ORA_CONCAT(") + m_t[first].prefix;
            for (int o : ops) {
                replace(o, QStringLiteral(","));
                done[o] = true;
            }
            m_t[last].suffix += QStringLiteral(")");
        }
    }

    // ---- rownum ---------------------------------------------------------------------------

    // The order rownum counts in for the select at `select`: the ORDER BY of the subquery it
    // reads from, its names taken through the subquery's alias ("order by A.x, A.y"); empty
    // when it reads a table or an unordered subquery, where Oracle's numbering follows no
    // order either. A name the subquery orders by but does not select is added to its select
    // list as "ORA$ORDERn" to be reachable from outside. An order that is not a list of names
    // is refused.
    QString rowOrderOf(int select) {
        // Only a FROM followed directly by a bracketed SELECT is a subquery here; a table, or a
        // FROM that is not there, gives an empty order.
        const int from = nextWordAtDepth(select, "FROM");
        const int open = from + 1;
        if (from < 0 || !isSymbol(open, "(") || m_t[open].match < 0 || !isWord(open + 1, "SELECT"))
            return QString();
        const int close = m_t[open].match;
        int orderBy = -1;
        // Walks the subquery's own level, so an ORDER BY in a deeper subquery is not taken; the
        // last one found wins.
        for (int j = open + 1; j >= 0 && j < close; j = nextSameDepth(j)) {
            if (isWord(j, "ORDER") && isWord(j + 1, "BY"))
                orderBy = j + 1;
        }
        const int innerFrom = nextWordAtDepth(open + 1, "FROM");
        // No ORDER BY, no inner FROM, or an ORDER BY before the FROM gives an empty order.
        if (orderBy < 0 || innerFrom < 0 || innerFrom > orderBy)
            return QString();
        const QString alias = qualifierAfter(close);
        bool star = false;
        const QStringList selected = selectedNames(open + 1, innerFrom, &star);
        const QString refused = QStringLiteral("rownum over an order that is not a list of names");
        QStringList items;
        int hidden = 0;
        int j = orderBy + 1;
        // Example "select rownum, x from (select x from t order by y desc) a": y is not selected,
        // so the inner list gets ", y AS "ORA$ORDER1"" before its FROM, and the result is "order
        // by a."ORA$ORDER1" desc". "order by 1" or "order by upper(x)" is refused.
        while (j >= 0 && j < close) {
            // name or qualifier.name, then ASC, DESC, NULLS FIRST or NULLS LAST
            const int first = j;
            const auto isName = [this](int k) {
                return k < size() &&
                       (m_t[k].kind == SqlTokenKind::QuotedName ||
                        (m_t[k].kind == SqlTokenKind::Word && !isReservedWord(m_t[k].upper)));
            };
            if (!isName(j))
                refuse(refused);
            int nameAt = j;
            if (isSymbol(j + 1, ".") && isName(j + 2))
                nameAt = j + 2;
            const QString written = render(first, nameAt, false);
            QString direction;
            j = nextSameDepth(nameAt);
            while (j >= 0 && j < close &&
                   (isWord(j, "ASC") || isWord(j, "DESC") || isWord(j, "NULLS") ||
                    isWord(j, "FIRST") || isWord(j, "LAST"))) {
                direction += QLatin1Char(' ') + m_t[j].text;
                j = nextSameDepth(j);
            }
            QString name = m_t[nameAt].text;
            // With "*" in the inner list every name is taken as reachable; otherwise words compare
            // in upper case and quoted names as written.
            if (!star &&
                !selected.contains(m_t[nameAt].kind == SqlTokenKind::Word ? m_t[nameAt].upper
                                                                          : m_t[nameAt].text)) {
                name = QStringLiteral("\"ORA$ORDER%1\"").arg(++hidden);
                m_t[innerFrom].prefix += QStringLiteral(", %1 AS %2 ").arg(written, name);
            }
            items.append(alias + name + direction);
            if (j >= 0 && j < close) {
                if (!isSymbol(j, ","))
                    refuse(refused);
                j = nextSameDepth(j);
            }
        }
        return QStringLiteral("order by ") + items.join(QStringLiteral(", "));
    }

    // "A." for a subquery ending at `close` with the alias A (with or without AS), else empty.
    QString qualifierAfter(int close) const {
        // Example: ") a" and ") as a" give "a."; ") where" gives empty, since WHERE is a reserved
        // clause word.
        int a = close + 1;
        if (isWord(a, "AS"))
            ++a;
        const bool alias =
            a < size() && ((m_t[a].kind == SqlTokenKind::Word && !isReservedWord(m_t[a].upper) &&
                            !isClauseKeyword(m_t[a].upper)) ||
                           m_t[a].kind == SqlTokenKind::QuotedName);
        return alias ? m_t[a].text + QLatin1Char('.') : QString();
    }

    // The first word `upper` after k at k's depth, or -1.
    int nextWordAtDepth(int k, const char* upper) const {
        // Searches only the rest of k's level, stepping over bracketed groups.
        for (int j = nextSameDepth(k); j >= 0; j = nextSameDepth(j)) {
            if (isWord(j, upper))
                return j;
        }
        return -1;
    }

    // The names of the select list between `select` and `from` (words in upper case, quoted
    // names as written); `star` tells whether the list takes columns through "*".
    QStringList selectedNames(int select, int from, bool* star) const {
        QStringList names;
        QList<int> item;
        // The last element of an item is its name: a column, qualified column or alias. A "*"
        // (also "t.*") sets star; an item ending in a group, such as "f(x)", adds no name.
        const auto closeItem = [&] {
            if (item.isEmpty())
                return;
            const int last = item.last();
            if (isSymbol(last, "*"))
                *star = true;
            else if (m_t[last].kind == SqlTokenKind::QuotedName)
                names.append(m_t[last].text);
            else if (m_t[last].kind == SqlTokenKind::Word && !isReservedWord(m_t[last].upper))
                names.append(m_t[last].upper);
            item.clear();
        };
        for (int j = nextSameDepth(select); j >= 0 && j < from; j = nextSameDepth(j)) {
            if (isSymbol(j, ","))
                closeItem();
            else if (!(item.isEmpty() &&
                       (isWord(j, "DISTINCT") || isWord(j, "UNIQUE") || isWord(j, "ALL"))))
                item.append(j);
        }
        closeItem();
        return names;
    }

    struct Limit {
        int owner; // SELECT, DELETE or UPDATE token
        int where; // WHERE token (delete and update)
        // Limit texts of every rownum condition on this owner; applyLimit joins several of them
        // with min().
        QStringList values;
    };

    void rewriteRownum() {
        // rownum in a select list becomes row_number(). In a WHERE, a top-level AND condition
        // "rownum =, <= or < number or parameter" becomes "1 = 1" and a LIMIT for its statement:
        // "select * from t where rownum <= 10 and x=1" gives "... where 1 = 1 and x=1 LIMIT 10".
        // Other forms are left as written.
        QList<Limit> limits;
        for (int k = 0; k < size(); ++k) {
            if (!isWord(k, "ROWNUM") || isSymbol(k - 1, ".") || isSymbol(k + 1, "."))
                continue;
            const int clause = clauseOf(k);
            if (clause < 0)
                continue;
            if (m_t[clause].upper == QLatin1String("SELECT")) {
                // Example "select rownum, a from t" gives "row_number() over ()", since a table
                // has no order; nameRewrittenColumns then names it "ROWNUM".
                replace(k, QStringLiteral("row_number() over (%1)").arg(rowOrderOf(clause)));
                continue;
            }
            if (m_t[clause].upper != QLatin1String("WHERE"))
                continue;
            // rownum <op> value as one of the conditions joined by AND
            const int before = prevSameDepth(k);
            if (before < 0 || !(isWord(before, "WHERE") || isWord(before, "AND")))
                continue;
            const int op = k + 1;
            const int value = k + 2;
            if (!(isSymbol(op, "=") || isSymbol(op, "<=") || isSymbol(op, "<")))
                continue;
            if (value >= size() || !(m_t[value].kind == SqlTokenKind::Number ||
                                     m_t[value].kind == SqlTokenKind::Parameter))
                continue;
            // The condition must end at AND, ";", a clause keyword or the end of its level, so
            // "rownum < :n + 1" is not taken.
            const int after = nextSameDepth(value);
            if (after >= 0 && !isWord(after, "AND") && !isSymbol(after, ";") &&
                !(m_t[after].kind == SqlTokenKind::Word && isClauseKeyword(m_t[after].upper)))
                continue;
            // Under a top-level OR the condition cannot be turned into a LIMIT without changing
            // which rows match.
            if (whereHasOr(clause))
                continue;
            int owner = -1;
            // The owner is the nearest SELECT, DELETE or UPDATE before the WHERE at the same
            // depth; the WHERE itself is kept for delete and update.
            for (int j = prevSameDepth(clause); j >= 0; j = prevSameDepth(j)) {
                if (isWord(j, "SELECT") || isWord(j, "DELETE") || isWord(j, "UPDATE")) {
                    owner = j;
                    break;
                }
            }
            if (owner < 0)
                continue;
            QString limit = limitText(m_t[op].text, m_t[value]);
            replace(k, QStringLiteral("1"));
            replace(op, QStringLiteral("="));
            replace(value, QStringLiteral("1"));
            bool merged = false;
            for (Limit& l : limits) {
                if (l.owner == owner) {
                    l.values.append(limit);
                    merged = true;
                }
            }
            if (!merged)
                limits.append(Limit{owner, clause, {limit}});
        }
        // Innermost first, so that the suffixes of enclosing selects come after.
        std::sort(limits.begin(), limits.end(), [this](const Limit& a, const Limit& b) {
            return m_t[a.owner].depth > m_t[b.owner].depth;
        });
        for (const Limit& l : limits)
            applyLimit(l);
    }

    bool whereHasOr(int where) const {
        // Only OR at the WHERE's own level counts, up to the next clause keyword: "where rownum <
        // 5 and (a or b)" still gets a limit.
        for (int j = nextSameDepth(where); j >= 0; j = nextSameDepth(j)) {
            if (isWord(j, "OR"))
                return true;
            if (m_t[j].kind == SqlTokenKind::Word && isClauseKeyword(m_t[j].upper))
                break;
        }
        return false;
    }

    QString limitText(const QString& op, const Tok& value) const {
        // A parameter is written into the SQL so it is bound at run time: "=" gives a 0-or-1 CASE,
        // "<" gives (:p) - 1, "<=" gives :p itself.
        if (value.kind == SqlTokenKind::Parameter) {
            const QString& p = value.text;
            if (op == QLatin1String("="))
                return QStringLiteral("CASE WHEN %1 = 1 THEN 1 ELSE 0 END").arg(p);
            if (op == QLatin1String("<"))
                return QStringLiteral("(%1) - 1").arg(p);
            return p;
        }
        // Examples: rownum < 10 gives 9, rownum <= 2.5 gives 2, rownum < 2.5 gives 2, rownum = 1
        // gives 1 and rownum = 3 gives 0; results below 0 become 0.
        const double n = value.text.toDouble();
        qlonglong limit = 0;
        if (op == QLatin1String("="))
            limit = n == 1.0 ? 1 : 0; // rownum=2 finds nothing on the server
        else if (op == QLatin1String("<="))
            limit = qlonglong(std::floor(n));
        else
            limit = qlonglong(std::ceil(n)) - 1;
        return QString::number(qMax<qlonglong>(0, limit));
    }

    // Last significant token of the statement part that starts at k (at k's depth): up to
    // the closing bracket, ";", the end, or - with stopAtSet - a set operator or, in a
    // compound select, its ORDER BY.
    int partEnd(int k, bool stopAtSet, bool compound) const {
        // Bracketed groups are stepped over, so the last token of a trailing group is its ")". The
        // starting token itself never stops the walk. Example "select a from t where 1=1 union
        // select b from u" from the first SELECT with stopAtSet ends at the last 1.
        int last = k;
        for (int j = k; j >= 0; j = nextSameDepth(j)) {
            if (isSymbol(j, ";"))
                break;
            if (stopAtSet && m_t[j].kind == SqlTokenKind::Word && j != k &&
                (isSetOperator(m_t[j].upper) ||
                 (compound && m_t[j].upper == QLatin1String("ORDER"))))
                break;
            last = isSymbol(j, "(") && m_t[j].match >= 0 ? m_t[j].match : j;
        }
        return last;
    }

    bool inCompound(int select) const {
        // A select is in a compound when a set operator, optionally followed by ALL, comes right
        // before it at its depth, or one comes after it before ";".
        int p = prevSameDepth(select);
        if (p >= 0 && isWord(p, "ALL"))
            p = prevSameDepth(p);
        if (p >= 0 && m_t[p].kind == SqlTokenKind::Word && isSetOperator(m_t[p].upper))
            return true;
        for (int j = nextSameDepth(select); j >= 0; j = nextSameDepth(j)) {
            if (isSymbol(j, ";"))
                break;
            if (m_t[j].kind == SqlTokenKind::Word && isSetOperator(m_t[j].upper))
                return true;
        }
        return false;
    }

    void applyLimit(const Limit& l) {
        // Several conditions on one statement keep the smallest bound through min().
        const QString value =
            l.values.size() == 1
                ? l.values.first()
                : QStringLiteral("min(%1)").arg(l.values.join(QStringLiteral(", ")));
        if (isWord(l.owner, "SELECT")) {
            const bool compound = inCompound(l.owner);
            const int last = partEnd(l.owner, true, compound);
            // SQLite accepts LIMIT only after a whole compound select, so a limited branch is
            // wrapped as "SELECT * FROM (... LIMIT n)".
            if (compound) {
                m_t[l.owner].prefix = QStringLiteral("SELECT * FROM (") + m_t[l.owner].prefix;
                m_t[last].suffix += QStringLiteral(" LIMIT %1)").arg(value);
            } else {
                m_t[last].suffix += QStringLiteral(" LIMIT %1").arg(value);
            }
            return;
        }
        // delete / update: keep the rows through their rowid
        int tableFirst = l.owner + 1;
        if (isWord(l.owner, "DELETE") && isWord(tableFirst, "FROM"))
            ++tableFirst;
        int tableLast = -1;
        if (isWord(l.owner, "DELETE")) {
            tableLast = l.where - 1;
        } else {
            // For UPDATE the table text runs up to SET; when no SET is found before the WHERE,
            // nothing is added.
            for (int j = tableFirst; j < l.where; ++j) {
                if (isWord(j, "SET")) {
                    tableLast = j - 1;
                    break;
                }
            }
        }
        if (tableLast < tableFirst)
            return;
        QString table = render(tableFirst, tableLast, false);
        // Strips the "FROM " that rewriteWords prefixed to the table of "delete T", since render
        // includes prefixes.
        if (table.startsWith(QLatin1String("FROM ")))
            table = table.mid(5);
        const int last = partEnd(l.where, false, false);
        m_t[l.where].replacement =
            QStringLiteral("WHERE rowid IN (SELECT rowid FROM %1 WHERE").arg(table.trimmed());
        m_t[l.where].replaced = true;
        m_t[last].suffix += QStringLiteral(" LIMIT %1)").arg(value);
    }

    // ---- column names ---------------------------------------------------------------------

    // A select-list item that the rewrite changed and that has no alias gets Oracle's name.
    void nameRewrittenColumns() {
        // Each SELECT's list is split at top-level commas and ends at a clause keyword, ";" or the
        // end of its level; each item goes to nameItem.
        for (int s = 0; s < size(); ++s) {
            if (!isWord(s, "SELECT"))
                continue;
            int j = s + 1;
            if (isWord(j, "DISTINCT") || isWord(j, "UNIQUE") || isWord(j, "ALL"))
                ++j;
            if (j >= size())
                continue;
            int itemStart = j;
            while (j >= 0) {
                if (isSymbol(j, ",")) {
                    nameItem(itemStart, j - 1);
                    itemStart = j + 1;
                } else if (isSymbol(j, ";") ||
                           (m_t[j].kind == SqlTokenKind::Word && isClauseKeyword(m_t[j].upper))) {
                    nameItem(itemStart, j - 1);
                    break;
                }
                const int next = nextSameDepth(j);
                if (next < 0) {
                    // At the end of a level the item includes a trailing group through lastOf.
                    nameItem(itemStart, lastOf(j));
                    break;
                }
                j = next;
            }
        }
    }

    // The token that ends the element at k (a bracketed group ends at its ")").
    int lastOf(int k) const { return isSymbol(k, "(") && m_t[k].match >= 0 ? m_t[k].match : k; }

    // True when the element at k can end an expression (so a name after it is an alias).
    bool endsExpression(int k) const {
        // "(" stands for a whole group here, because the elements come from nextSameDepth.
        switch (m_t[k].kind) {
        case SqlTokenKind::Word:
            return !isReservedWord(m_t[k].upper) || m_t[k].upper == QLatin1String("NULL") ||
                   m_t[k].upper == QLatin1String("END");
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
            return true;
        case SqlTokenKind::Symbol:
            return isSymbol(k, "(") || isSymbol(k, "*"); // a group, or "a.*"
        default:
            return false;
        }
    }

    // Only items with a changed token are named; "*" items never are. Example "select sysdate from
    // dual" gives "select ORA_SYSDATE() AS "SYSDATE" from dual", so the column keeps the name of
    // what was written rather than of the rewritten text.
    void nameItem(int first, int last) {
        if (first > last || first < 0 || last >= size())
            return;
        bool changed = false;
        for (int j = first; j <= last; ++j)
            changed = changed || modified(j);
        if (!changed || isSymbol(last, "*"))
            return;
        // An alias is the last top-level word or quoted name, preceded by AS or by something that
        // ends an expression. "sysdate d" has one; in "x || y" the element before y is "||", so it
        // has none.
        QList<int> top; // elements of the item at its own depth
        for (int j = first; j >= 0 && j <= last; j = nextSameDepth(j))
            top.append(j);
        if (top.size() >= 2) {
            const int a = top.last();
            const int b = top[top.size() - 2];
            const bool aliasWord =
                (m_t[a].kind == SqlTokenKind::Word && !isReservedWord(m_t[a].upper)) ||
                m_t[a].kind == SqlTokenKind::QuotedName;
            if (aliasWord && (isWord(b, "AS") || (endsExpression(b) && !isSymbol(b, "*"))))
                return; // has an alias
        }
        QString name;
        // The name is the original tokens joined without blanks, words in upper case: "a || 'x'"
        // gives A||'x'. Inner double quotes are doubled to fit inside the quoted alias.
        for (int j = first; j <= last; ++j)
            name += m_t[j].kind == SqlTokenKind::Word ? m_t[j].upper : m_t[j].text;
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        m_t[last].suffix += QStringLiteral(" AS \"%1\"").arg(name);
    }

    // Refers to the caller's text, which must outlive the Rewriter; the tokens hold only offsets
    // into it.
    const QString& m_sql;
    QList<SqlToken> m_all;
    // The significant tokens; Tok::index points into m_all.
    QVector<Tok> m_t;
};

} // namespace

// A fresh Rewriter per statement; refused constructs surface as StationError from this call.
AdaptedStatement AdaptOracleSql(const QString& sql) {
    return Rewriter(sql).run();
}
