/*
 * Reads a statement's tokens, with spaces and comments dropped, and records what the statement
 * does by matching its shapes. The Reader walks the token list once. At each word it picks the
 * first shape that matches (a sequence draw, a FROM or JOIN table list, INSERT INTO, a leading
 * UPDATE or DELETE, or a function call) and reads forward or backward from there with small
 * helpers. Sub-selects need no recursion: a bracket ends a table list, and the walk meets the
 * inner FROM later on its own. AnalyseStatement builds a fresh Reader for each text, and merge
 * folds the results of several texts together.
 */
#include "database/statement_analysis.h"

#include "database/oracle_sql_adapter.h"

#include <QSet>
#include <QVector>

namespace {

// Words of the language: never a function when "(" follows, never a table's alias.
const QSet<QString>& keywords() {
    // Used for only two tests. A word in this set followed by "(" is not taken as a function (IN
    // (, VALUES (, OVER (). A word in this set after a table name is not skipped as an alias, so
    // in FROM A WHERE the WHERE stays.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AND"),       QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("IN"),        QStringLiteral("EXISTS"),   QStringLiteral("VALUES"),
        QStringLiteral("AS"),        QStringLiteral("ON"),       QStringLiteral("JOIN"),
        QStringLiteral("INNER"),     QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),      QStringLiteral("OUTER"),    QStringLiteral("CROSS"),
        QStringLiteral("OVER"),      QStringLiteral("ANY"),      QStringLiteral("ALL"),
        QStringLiteral("SOME"),      QStringLiteral("CASE"),     QStringLiteral("WHEN"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("END"),
        QStringLiteral("BETWEEN"),   QStringLiteral("LIKE"),     QStringLiteral("IS"),
        QStringLiteral("NULL"),      QStringLiteral("UNION"),    QStringLiteral("MINUS"),
        QStringLiteral("INTERSECT"), QStringLiteral("SET"),      QStringLiteral("BY"),
        QStringLiteral("ORDER"),     QStringLiteral("GROUP"),    QStringLiteral("HAVING"),
        QStringLiteral("USING"),     QStringLiteral("DISTINCT"), QStringLiteral("INTO"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),    QStringLiteral("WITH"),
        QStringLiteral("FOR"),       QStringLiteral("UPDATE"),   QStringLiteral("INSERT"),
        QStringLiteral("DELETE"),    QStringLiteral("PRIOR"),    QStringLiteral("ASC"),
        QStringLiteral("DESC"),
    };
    return words;
}

// One token kept for analysis; upper is empty for every kind but Word, so word() and nameAt() can
// tell words apart by kind and compare upper-case text.
struct Tok {
    SqlTokenKind kind;
    QString text;
    QString upper; // words only
};

class Reader {
public:
    explicit Reader(const QString& sql) {
        for (const SqlToken& t : TokenizeSql(sql)) {
            if (t.kind == SqlTokenKind::Space || t.kind == SqlTokenKind::Comment)
                continue;
            const QString text = t.text(sql).toString();
            m_t.append({t.kind, text, t.kind == SqlTokenKind::Word ? text.toUpper() : QString()});
        }
    }

    StatementAnalysis analyse() {
        StatementAnalysis a;
        // The kind is the first token upper-cased when it is a word and its raw text otherwise; an
        // empty text gives an empty kind.
        if (!m_t.isEmpty())
            a.kind = m_t.first().upper.isEmpty() ? m_t.first().text : m_t.first().upper;
        for (int i = 0; i < m_t.size(); ++i) {
            const Tok& t = m_t[i];
            if (t.kind == SqlTokenKind::Parameter) {
                // The first character, the colon, is cut off; names compare case-insensitively, so
                // :Id after :ID adds nothing and the first spelling stays.
                addUnique(a.binds, t.text.mid(1), Qt::CaseInsensitive);
                continue;
            }
            if (t.kind != SqlTokenKind::Word)
                continue;
            const QString& u = t.upper;
            // Only the first matching branch counts for each word, so a keyword branch such as
            // FROM never also reaches the function test. For NEXTVAL the name ends two tokens
            // back: S . SEQ . NEXTVAL gives S.SEQ, and i >= 2 keeps a leading .NEXTVAL out.
            if ((u == QLatin1String("NEXTVAL") || u == QLatin1String("CURRVAL")) &&
                isSymbol(i - 1, '.') && i >= 2) {
                addUnique(a.sequences, nameEndingAt(i - 2));
            } else if (u == QLatin1String("FROM") && word(i - 1) != QLatin1String("DELETE")) {
                // DELETE FROM is left to the DELETE branch, which records the table as a delete,
                // not a read.
                readTableList(i + 1, a.reads, true);
            } else if (u == QLatin1String("JOIN")) {
                readTableList(i + 1, a.reads, false);
            } else if (u == QLatin1String("INTO") && word(i - 1) == QLatin1String("INSERT")) {
                // INSERT INTO T (A, B) VALUES ... records T with A and B; INSERT INTO T SELECT ...
                // records T with an empty list and leaves the select's FROM to the loop.
                int next = i + 1;
                const QString table = readName(next);
                QStringList columns;
                if (isSymbol(next, '('))
                    columns = wordsInBrackets(next);
                a.inserts[table] += columns;
            } else if (u == QLatin1String("UPDATE") && i == 0) {
                // Only a leading UPDATE or DELETE is a write, so the UPDATE of SELECT ... FOR
                // UPDATE is passed over.
                int next = i + 1;
                const QString table = readName(next);
                a.updates[table] += setColumns(next);
            } else if (u == QLatin1String("DELETE") && i == 0) {
                int next = i + 1;
                // Both DELETE T and DELETE FROM T name T.
                if (word(next) == QLatin1String("FROM"))
                    ++next;
                addUnique(a.deletes, readName(next));
            } else if (isSymbol(i + 1, '(') && !keywords().contains(u) &&
                       word(i - 1) != QLatin1String("INTO") && !isSymbol(i - 1, '.')) {
                // A call is a non-keyword word just before "(". A word after INTO is the insert's
                // table with its column list. A word after "." is the function half of
                // OWNER.FUNCTION, which the next branch records whole.
                addUnique(a.functions, u);
            } else if (isSymbol(i + 1, '.') && !word(i + 2).isEmpty() && isSymbol(i + 3, '(') &&
                       !isSymbol(i - 1, '.') && word(i - 1) != QLatin1String("INTO")) {
                // Recorded at the owner word: PKG . F ( gives PKG.F. The owner must not itself
                // follow a dot, so A.B.C( records nothing at any of its three words.
                addUnique(a.functions, u + QLatin1Char('.') + word(i + 2)); // OWNER.FUNCTION(
            }
        }
        return a;
    }

private:
    // Indexes out of range, including i - 1 at the first token, give an empty string, so callers
    // can look around any token without bounds checks.
    QString word(int i) const {
        return i >= 0 && i < m_t.size() && m_t[i].kind == SqlTokenKind::Word ? m_t[i].upper
                                                                             : QString();
    }
    bool isSymbol(int i, char c) const {
        return i >= 0 && i < m_t.size() && m_t[i].kind == SqlTokenKind::Symbol &&
               m_t[i].text == QLatin1Char(c);
    }
    // Unquoted words come back upper case; a quoted name has its first and last characters cut off
    // and keeps its case.
    QString nameAt(int i) const {
        if (i < 0 || i >= m_t.size())
            return QString();
        if (m_t[i].kind == SqlTokenKind::Word)
            return m_t[i].upper;
        if (m_t[i].kind == SqlTokenKind::QuotedName)
            return m_t[i].text.mid(1, m_t[i].text.size() - 2);
        return QString();
    }
    // A name that may carry an owner (OWNER.NAME), starting at i; i moves past it.
    QString readName(int& i) const {
        QString name = nameAt(i);
        if (name.isEmpty())
            return name;
        // i moves only when a name was read, so an empty result means no token was used.
        ++i;
        // Each dot followed by a name adds a part: HIS . JY_YW0000 gives HIS.JY_YW0000 and moves i
        // by three. A trailing dot without a name is left unread.
        while (isSymbol(i, '.') && !nameAt(i + 1).isEmpty()) {
            name += QLatin1Char('.') + nameAt(i + 1);
            i += 2;
        }
        return name;
    }
    // The dotted name whose last part is at i (the sequence of SEQ.NextVal, OWNER.SEQ.NextVal).
    QString nameEndingAt(int i) const {
        QString name = nameAt(i);
        // Walks back two tokens at a time over dot and name, so OWNER . SEQ ending at SEQ gives
        // OWNER.SEQ.
        while (isSymbol(i - 1, '.') && !nameAt(i - 2).isEmpty()) {
            name = nameAt(i - 2) + QLatin1Char('.') + name;
            i -= 2;
        }
        return name;
    }
    // FROM a [alias], b [alias] ... or JOIN a [alias]; a bracket starts a sub-select, read on
    // its own when the loop reaches its FROM.
    void readTableList(int i, QStringList& reads, bool list) const {
        while (i < m_t.size()) {
            // A bracket right after FROM, JOIN or a comma is a sub-select, so the table list stops
            // there.
            if (isSymbol(i, '('))
                return;
            const QString table = readName(i);
            // A token that is neither a word nor a quoted name ends the list without adding
            // anything.
            if (table.isEmpty())
                return;
            addUnique(reads, table);
            // An optional AS, then one non-keyword word is skipped as the alias: FROM A X, B Y
            // WHERE reads A and B.
            if (word(i) == QLatin1String("AS"))
                ++i;
            if (!word(i).isEmpty() && !keywords().contains(word(i)))
                ++i; // the alias
            // JOIN passes list as false and reads one table; FROM goes on past each comma.
            if (!list || !isSymbol(i, ','))
                return;
            ++i;
        }
    }
    // The names inside the bracket that opens at i: an insert's column list.
    QStringList wordsInBrackets(int i) const {
        QStringList names;
        // Collects every name up to the first closing bracket; commas and other symbols are passed
        // over.
        for (++i; i < m_t.size() && !isSymbol(i, ')'); ++i) {
            if (!nameAt(i).isEmpty())
                names.append(nameAt(i));
        }
        return names;
    }
    // update T [alias] set a=..., b=...: the columns before each "=" at the SET's own depth.
    QStringList setColumns(int i) const {
        // The scan for SET starts after the table name, so any alias in between is passed over.
        while (i < m_t.size() && word(i) != QLatin1String("SET"))
            ++i;
        QStringList columns;
        int depth = 0;
        // Example: SET A = :x, B = NVL(B, 0) WHERE C = 1 gives A and B. The B inside NVL is at
        // depth one, and the C after WHERE is never reached.
        for (++i; i < m_t.size(); ++i) {
            if (isSymbol(i, '('))
                ++depth;
            else if (isSymbol(i, ')'))
                --depth;
            else if (depth == 0 && word(i) == QLatin1String("WHERE"))
                break;
            else if (depth == 0 && isSymbol(i + 1, '=') && !nameAt(i).isEmpty())
                addUnique(columns, nameAt(i)); // a column written T.C counts as C
        }
        return columns;
    }
    static void addUnique(QStringList& list, const QString& value,
                          Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        // Empty values, such as a name that could not be read, are never added.
        if (!value.isEmpty() && !list.contains(value, cs))
            list.append(value);
    }

    QVector<Tok> m_t;
};

// Unlike addUnique, this does not filter out empty values.
void addAll(QStringList& list, const QStringList& values, Qt::CaseSensitivity cs) {
    for (const QString& v : values) {
        if (!list.contains(v, cs))
            list.append(v);
    }
}

} // namespace

StatementAnalysis AnalyseStatement(const QString& sql) {
    return Reader(sql).analyse();
}

QStringList StatementAnalysis::objects() const {
    // Reads come first in order of appearance, then insert and update tables in the QMap's key
    // order, then deletes, each added once.
    QStringList all = reads;
    addAll(all, inserts.keys(), Qt::CaseSensitive);
    addAll(all, updates.keys(), Qt::CaseSensitive);
    addAll(all, deletes, Qt::CaseSensitive);
    return all;
}

void StatementAnalysis::merge(const StatementAnalysis& other) {
    // The first non-empty kind wins, so merging variants of one statement keeps the first text's
    // kind.
    if (kind.isEmpty())
        kind = other.kind;
    // Binds compare case-insensitively, as analyse() adds them; other names compare exactly.
    addAll(binds, other.binds, Qt::CaseInsensitive);
    addAll(reads, other.reads, Qt::CaseSensitive);
    for (auto it = other.inserts.begin(); it != other.inserts.end(); ++it)
        addAll(inserts[it.key()], it.value(), Qt::CaseSensitive);
    for (auto it = other.updates.begin(); it != other.updates.end(); ++it)
        addAll(updates[it.key()], it.value(), Qt::CaseSensitive);
    addAll(deletes, other.deletes, Qt::CaseSensitive);
    addAll(functions, other.functions, Qt::CaseSensitive);
    addAll(sequences, other.sequences, Qt::CaseSensitive);
}

bool IsOracleBuiltinFunction(const QString& upperName) {
    // Oracle SQL functions (single-row, aggregate and analytic) a statement of the station may
    // reasonably use. Kept to real Oracle names: adding an embedded-engine name here would hide
    // the very mistake the list is for.
    static const QSet<QString> names = {
        QStringLiteral("ABS"),
        QStringLiteral("ADD_MONTHS"),
        QStringLiteral("ASCII"),
        QStringLiteral("AVG"),
        QStringLiteral("CAST"),
        QStringLiteral("CEIL"),
        QStringLiteral("CHR"),
        QStringLiteral("COALESCE"),
        QStringLiteral("CONCAT"),
        QStringLiteral("COUNT"),
        QStringLiteral("DECODE"),
        QStringLiteral("DENSE_RANK"),
        QStringLiteral("EXTRACT"),
        QStringLiteral("FLOOR"),
        QStringLiteral("GREATEST"),
        QStringLiteral("INITCAP"),
        QStringLiteral("INSTR"),
        QStringLiteral("LAG"),
        QStringLiteral("LAST_DAY"),
        QStringLiteral("LEAD"),
        QStringLiteral("LEAST"),
        QStringLiteral("LENGTH"),
        QStringLiteral("LENGTHB"),
        QStringLiteral("LISTAGG"),
        QStringLiteral("LOWER"),
        QStringLiteral("LPAD"),
        QStringLiteral("LTRIM"),
        QStringLiteral("MAX"),
        QStringLiteral("MIN"),
        QStringLiteral("MOD"),
        QStringLiteral("MONTHS_BETWEEN"),
        QStringLiteral("NEXT_DAY"),
        QStringLiteral("NULLIF"),
        QStringLiteral("NVL"),
        QStringLiteral("NVL2"),
        QStringLiteral("POWER"),
        QStringLiteral("RANK"),
        QStringLiteral("REGEXP_INSTR"),
        QStringLiteral("REGEXP_LIKE"),
        QStringLiteral("REGEXP_REPLACE"),
        QStringLiteral("REGEXP_SUBSTR"),
        QStringLiteral("REPLACE"),
        QStringLiteral("ROUND"),
        QStringLiteral("ROW_NUMBER"),
        QStringLiteral("RPAD"),
        QStringLiteral("RTRIM"),
        QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),
        QStringLiteral("SUBSTR"),
        QStringLiteral("SUBSTRB"),
        QStringLiteral("SUM"),
        QStringLiteral("SYS_CONTEXT"),
        QStringLiteral("TO_CHAR"),
        QStringLiteral("TO_DATE"),
        QStringLiteral("TO_NUMBER"),
        QStringLiteral("TRANSLATE"),
        QStringLiteral("TRIM"),
        QStringLiteral("TRUNC"),
        QStringLiteral("UPPER"),
        QStringLiteral("USERENV"),
    };
    // The match is exact, so callers pass upper-case names; an owner-qualified name such as PKG.F
    // never matches here and has to be a known schema function.
    return names.contains(upperName);
}
