/*
 * Turns a statement written for Oracle into one that SQLite or the PostgreSQL server can run, and
 * tells what kind of value its result columns hold. adapt() builds a tree in which a parenthesised
 * group is one node; the Rewriter then changes names, operators and clauses group by group, the
 * Typer writes out Oracle's implicit conversions, and the Emitter prints the text and collects the
 * parameters. The order is fixed, because the Typer reads the forms and flags that the Rewriter
 * leaves in the tree. What cannot be carried over is thrown as a DbError.
 */
#include "platform/db/StatementAdapter.h"

#include "platform/db/DbError.h"
#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>

namespace est03::db::sql {

namespace {

// ------------------------------------------------------------------ token tree

struct Node
{
    // A node is either one token or a group. In a group this token is a "(" of kind Punct, so code
    // that looks at tok.kind or tok.text has to test `group` first.
    Token tok;
    std::vector<Node> kids;   // content of a parenthesised group
    bool group = false;
    ValueKind literalKind = ValueKind::None;   // a DATE literal stays a date once it is a day count
    bool decode = false;   // a CASE written for a DECODE: its results take the first one's type
    bool decodeSearches = false;   // a CASE written for a DECODE on the server: its searches compare as the first one
};
using Seq = std::vector<Node>;

// Does not return, which is why functions such as matchingEnd() can end on it without a value. The
// Typer catches the DbError in places where an expression it cannot read may stay as written.
[[noreturn]] void fail(const QString &why)
{
    throw DbError(why);
}

// Serves for keywords, function names and type names alike. The Emitter prints a word in upper
// case, so the case given here does not matter.
Node word(const QString &text)
{
    Node n;
    n.tok.kind = TokenKind::Word;
    n.tok.text = text;
    return n;
}

Node punct(const QString &text)
{
    Node n;
    n.tok.kind = TokenKind::Punct;
    n.tok.text = text;
    return n;
}

// The text is printed as it stands, so a negative day count goes out as one token with its sign.
Node number(const QString &text)
{
    Node n;
    n.tok.kind = TokenKind::Number;
    n.tok.text = text;
    return n;
}

Node groupOf(Seq kids)
{
    Node n;
    n.group = true;
    n.tok.kind = TokenKind::Punct;
    n.tok.text = QStringLiteral("(");
    n.kids = std::move(kids);
    return n;
}

// names() turns an empty string literal into NULL, so this node may be added to a level only after
// names() has run there, as concatenations() does for NULLIF(..., '').
Node emptyText()
{
    Node n;
    n.tok.kind = TokenKind::String;
    return n;
}

bool isWord(const Node &n, QLatin1String w)
{
    return !n.group && n.tok.isWord(w);
}

bool isPunct(const Node &n, QLatin1String p)
{
    return !n.group && n.tok.isPunct(p);
}

// Like the two helpers after it, answers false for an index outside the sequence. Callers rely on
// this to probe i - 1 or i + 6 without a bounds check.
bool isWordAt(const Seq &s, qsizetype i, QLatin1String w)
{
    return i >= 0 && i < qsizetype(s.size()) && isWord(s[i], w);
}

bool isPunctAt(const Seq &s, qsizetype i, QLatin1String p)
{
    return i >= 0 && i < qsizetype(s.size()) && isPunct(s[i], p);
}

bool isGroupAt(const Seq &s, qsizetype i)
{
    return i >= 0 && i < qsizetype(s.size()) && s[i].group;
}

const QSet<QString> &keywords()
{
    // NULL and END are not in the set, so isName() accepts both. NULL can thus stand as an
    // operand, and code that must tell END from a name has to ask for END first.
    static const QSet<QString> set = [] {
        QSet<QString> k;
        for (const char *w : {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "LIKE",
                              "BETWEEN", "EXISTS", "CASE", "WHEN", "THEN", "ELSE", "AS", "ON",
                              "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS",
                              "NATURAL", "GROUP", "BY", "ORDER", "HAVING", "UNION", "ALL",
                              "INTERSECT", "MINUS", "EXCEPT", "DISTINCT", "UNIQUE", "ASC", "DESC",
                              "NULLS", "FIRST", "LAST", "ESCAPE", "PRIOR", "CONNECT", "START",
                              "WITH", "INTO", "VALUES", "SET", "UPDATE", "DELETE", "INSERT",
                              "USING", "OVER", "PARTITION", "ROWS", "RANGE", "LIMIT", "OFFSET",
                              "FETCH", "FOR", "ANY", "SOME", "COLLATE", "WINDOW", "RETURNING"})
            k.insert(QLatin1String(w));
        return k;
    }();
    return set;
}

bool isKeyword(const Node &n)
{
    return !n.group && n.tok.kind == TokenKind::Word && keywords().contains(n.tok.text.toUpper());
}

// A node after which a binary operator may follow.
bool endsOperand(const Node &n)
{
    if (n.group)
        return true;
    switch (n.tok.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Param:
    case TokenKind::Sysdate:
    case TokenKind::QuotedIdent:
        return true;
    case TokenKind::Word:
        // Tells a binary minus from a sign: after a keyword, as in "THEN - 1", the minus belongs
        // to the number, while after END, which closes a CASE, it subtracts.
        return !isKeyword(n) || n.tok.isWord(QLatin1String("END"));
    case TokenKind::Punct:
        return false;
    }
    return false;
}

// Function names pass too, and so do ROWNUM, NULL and, until names() has changed its kind,
// SYSDATE. A quoted identifier passes whatever it says, even if it spells a keyword.
bool isName(const Node &n)
{
    return !n.group
        && ((n.tok.kind == TokenKind::Word && !isKeyword(n)) || n.tok.kind == TokenKind::QuotedIdent);
}

// The comparison is exact, so `up` has to be in upper case already.
bool isOneOf(const QString &up, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (up == QLatin1String(n))
            return true;
    return false;
}

// Keeps one open sequence for each parenthesis not yet closed; a ")" wraps the innermost one into
// a group and adds it to the level below. "F(a, (b))" becomes the word F and a group of three
// nodes: a, the comma and a group with b. No "(" or ")" token is left afterwards.
Seq buildTree(const std::vector<Token> &tokens)
{
    std::vector<Seq> stack(1);
    for (const Token &t : tokens) {
        if (t.isPunct(QLatin1String("("))) {
            stack.emplace_back();
        } else if (t.isPunct(QLatin1String(")"))) {
            // The first sequence is the statement itself, so with one sequence on the stack there
            // is no "(" for this ")" to close.
            if (stack.size() < 2)
                fail(QStringLiteral("Unbalanced parentheses in the statement text"));
            Seq kids = std::move(stack.back());
            stack.pop_back();
            stack.back().push_back(groupOf(std::move(kids)));
        } else {
            Node n;
            n.tok = t;
            stack.back().push_back(std::move(n));
        }
    }
    // More than one sequence left means that a "(" was not closed.
    if (stack.size() != 1)
        fail(QStringLiteral("Unbalanced parentheses in the statement text"));
    return std::move(stack.front());
}

// Separators inside a group are out of sight here: "a, F(b, c)" gives two parts, not three. The
// result holds at least one part, and an empty sequence gives one empty part, so callers test for
// emptiness and not for a count of zero.
std::vector<Seq> splitAt(const Seq &s, QLatin1String sep)
{
    std::vector<Seq> parts(1);
    for (const Node &n : s) {
        if (isPunct(n, sep))
            parts.emplace_back();
        else
            parts.back().push_back(n);
    }
    return parts;
}

// `caseAt` must be the index of the CASE itself, which raises the depth to one. A CASE nested on
// the same level raises it again, so its END is passed over and the END that brings the depth back
// to zero is returned.
qsizetype matchingEnd(const Seq &s, qsizetype caseAt)
{
    int depth = 0;
    for (qsizetype i = caseAt; i < qsizetype(s.size()); ++i) {
        if (isWord(s[i], QLatin1String("CASE")))
            ++depth;
        else if (isWord(s[i], QLatin1String("END")) && --depth == 0)
            return i;
    }
    fail(QStringLiteral("CASE without END in the statement text"));
}

// The mirror image of matchingEnd(): reads backwards from an END, counting further ENDs up and
// CASEs down, and returns the CASE that belongs to it.
qsizetype matchingCase(const Seq &s, qsizetype endAt)
{
    int depth = 0;
    for (qsizetype i = endAt; i >= 0; --i) {
        if (isWord(s[i], QLatin1String("END")))
            ++depth;
        else if (isWord(s[i], QLatin1String("CASE")) && --depth == 0)
            return i;
    }
    fail(QStringLiteral("END without CASE in the statement text"));
}

// ------------------------------------------------------------------ rewriting

class Rewriter
{
public:
    Rewriter(Catalog &catalog) : m_catalog(catalog), m_pg(catalog.dialect() == Dialect::Postgres) {}

    // The statement as the library wrote it.
    void adapt(Seq &s)
    {
        if (m_pg)
            oracleCalls(s);
        rewrite(s);
    }

private:
    // The built-ins of the Oracle text whose server namesakes answer otherwise (MOD by
    // zero; NULL arguments; the time of day) call the server's ORA_ functions; CONCAT is
    // written as || is (ORA_CONCAT, then the server's form in concatenations()). Before
    // any rewriting, so that the calls the adapter writes itself stay the server's own.
    static void oracleCalls(Seq &s)
    {
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            // A call is two nodes, the name and its group, so both get their turn: in
            // "MOD(GREATEST(a, b), 2)" the name becomes ORA_MOD and the recursion turns the inner
            // call into ORA_GREATEST. A name after a dot is a routine of a schema or package and
            // keeps its name.
            if (s[i].group)
                oracleCalls(s[i].kids);
            else if (s[i].tok.kind == TokenKind::Word && isGroupAt(s, i + 1) && !isPunctAt(s, i - 1, QLatin1String("."))
                     && isOneOf(s[i].tok.text.toUpper(), {"MOD", "GREATEST", "LEAST", "TO_DATE", "CONCAT"}))
                s[i].tok.text = u"ORA_" + s[i].tok.text.toUpper();
        }
    }

    // Works on one level of the tree and calls itself for the groups in it. The passes before that
    // loop see the level and its groups as they were written; those after it find finished groups
    // and therefore look at their own level only. Moving a pass across the loop changes what it
    // can recognise.
    void rewrite(Seq &s)
    {
        if (m_pg) {
            // These three look for TRUNC, DECODE and NVL under their Oracle names. Later the
            // difference of two TRUNCs becomes a CAST, DECODE a CASE and NVL a COALESCE, and the
            // patterns would no longer match.
            dayRanges(s);
            optionalFilters(s);
            nvlEquals(s);
        }
        // Has to come before the loop, which refuses any (+) that is still there. It also needs
        // the conditions of the WHERE in their original order of nodes.
        outerJoin(s);
        // CROSS JOIN ... ON is no statement on the server, whose planner is not led this way
        if (!m_pg)
            orderedJoins(s);
        for (Node &n : s) {
            if (!n.group)
                continue;
            if (isOuterMark(n))
                fail(QStringLiteral("Outer joins written with (+) are supported between two tables of one FROM "
                                    "whose WHERE joins conditions with AND only: write the join as LEFT JOIN ... ON"));
            rewrite(n.kids);
        }
        // The first pass after the loop, because the others build on its words: empty literals are
        // NULL by then, and MINUS has become EXCEPT.
        names(s);
        trims(s);
        rownum(s);
        if (m_pg) {
            fromDual(s);
            decodes(s);
            dayDifferences(s);
            subSelectAliases(s);
        }
        // Both passes take whole operands, calls with their arguments included, so they come when
        // calls have their final shape. On SQLite they write ORA_CONCAT and ORA_DIVISOR, which the
        // Typer knows by name.
        concatenations(s);
        divisions(s);
        // Runs after rownum(), whose LIMIT stands behind the ORDER BY list and marks its end here.
        orderBy(s);
    }

private:
    // Host names, pseudo-columns, literals and operators that read differently.
    void names(Seq &s)
    {
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            Node &n = s[i];
            if (n.group)
                continue;
            // A word behind a dot is a column or a member of something. "T.USER" or "T.DATE" must
            // not be read as the pseudo-column or as the start of a literal.
            const bool afterDot = isPunctAt(s, i - 1, QLatin1String("."));
            if (n.tok.kind == TokenKind::String && n.tok.text.isEmpty()) {
                s[i] = word(QStringLiteral("NULL"));   // Oracle's '' is NULL
                continue;
            }
            if (n.tok.kind == TokenKind::Punct) {
                if (n.tok.text == u"!=" || n.tok.text == u"^=" || n.tok.text == u"~=")
                    n.tok.text = QStringLiteral("<>");
                continue;
            }
            if (n.tok.kind != TokenKind::Word || afterDot)
                continue;
            const QString up = n.tok.text.toUpper();
            const bool callFollows = isGroupAt(s, i + 1);
            const bool dotFollows = isPunctAt(s, i + 1, QLatin1String("."));
            if (m_catalog.isHostSchema(up) && dotFollows && i + 2 < qsizetype(s.size())
                && isName(s[i + 2])) {
                hostName(s, i);
                // hostName() erases and may insert nodes, so `n` may no longer refer to this word
                // and must not be used again in this round.
                continue;
            }
            if (up == u"SYSDATE" && !callFollows && !dotFollows) {
                // The Emitter prints this kind as one bound parameter, so all SYSDATEs of a text
                // read the same value.
                n.tok.kind = TokenKind::Sysdate;
            } else if (up == u"USER" && !callFollows && !dotFollows) {
                // The server's own USER is its login role; the host's database user is the
                // plant's function of it.
                if (m_pg)
                    n.tok.text = QStringLiteral("ORA_USER");
                // A bare USER becomes a call with no arguments. The name is changed before this
                // insertion, because inserting can move the nodes and leave `n` dangling.
                s.insert(s.begin() + i + 1, groupOf({}));
            } else if (m_pg && up == u"NVL" && callFollows) {
                // Only a call is renamed, so a column named NVL stays. nvlEquals() has already
                // taken the comparisons it can write without a function.
                n.tok.text = QStringLiteral("COALESCE");
            } else if (up == u"MINUS") {
                n.tok.text = QStringLiteral("EXCEPT");
            } else if (up == u"UNIQUE" && isWordAt(s, i - 1, QLatin1String("SELECT"))) {
                // Directly after SELECT the word is Oracle's old spelling of DISTINCT; elsewhere
                // it is left alone.
                n.tok.text = QStringLiteral("DISTINCT");
            } else if ((up == u"DATE" || up == u"TIMESTAMP") && i + 1 < qsizetype(s.size())
                       && !s[i + 1].group && s[i + 1].tok.kind == TokenKind::String) {
                // DATE or TIMESTAMP counts as a literal only with a string right behind it;
                // "CAST(x AS DATE)" does not get here. The two nodes become one.
                dateLiteral(s, i, up == u"TIMESTAMP", m_pg);
            }
        }
    }

    // In the tree a "(+)" is a group whose only content is a plus sign.
    static bool isOuterMark(const Node &n)
    {
        return n.group && n.kids.size() == 1 && isPunct(n.kids.front(), QLatin1String("+"));
    }

    // Oracle's "FROM A a, B b WHERE a.x = b.x (+) AND ..." as "FROM A a LEFT JOIN B b
    // ON a.x = b.x WHERE ...": two tables, conditions joined by AND, every (+) on columns
    // of the same table. Anything else keeps its (+) and is refused in rewrite().
    static void outerJoin(Seq &s)
    {
        // Looks at the half-open range [from, to) of this level only; what stands inside groups
        // does not count, except that the test itself may look into a node, as isOuterMark() does.
        const auto levelHas = [&](qsizetype from, qsizetype to, auto pred) {
            for (qsizetype i = from; i < to; ++i)
                if (pred(s[i]))
                    return true;
            return false;
        };
        // Each early return below leaves the statement as it was, since marks are erased from
        // copies in `conditions` and `s` is assigned only at the very end.
        if (!levelHas(0, qsizetype(s.size()), isOuterMark) || !isWordAt(s, 0, QLatin1String("SELECT")))
            return;
        // `from` and `where` are the positions of the keywords; `end` is where the WHERE clause
        // stops, by default the end of the level. The words that end it are looked for only once
        // WHERE has been found.
        qsizetype from = -1, where = -1, end = qsizetype(s.size());
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            if (from < 0 && isWord(s[i], QLatin1String("FROM")))
                from = i;
            else if (from >= 0 && where < 0 && isWord(s[i], QLatin1String("WHERE")))
                where = i;
            else if (where >= 0 && !s[i].group && s[i].tok.kind == TokenKind::Word
                     && isOneOf(s[i].tok.text.toUpper(), {"GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS",
                                                          "EXCEPT", "CONNECT", "START"})) {
                end = i;
                break;
            }
        }
        // A mark before the WHERE, in the select list or in the FROM clause, is not one of a join
        // condition.
        if (from < 0 || where < 0 || levelHas(0, where, isOuterMark))
            return;
        // the two tables: NAME[.NAME] [AS] [ALIAS]
        std::vector<Seq> tables(1);
        for (qsizetype i = from + 1; i < where; ++i) {
            // Names, dots and AS are accepted. A sub-select, which is a group, or a keyword such
            // as JOIN means that the FROM clause is not a plain list of tables.
            if (isPunct(s[i], QLatin1String(",")))
                tables.emplace_back();
            else if (s[i].group || (s[i].tok.kind != TokenKind::Punct && !isName(s[i]) && !isWord(s[i], QLatin1String("AS"))))
                return;
            else
                tables.back().push_back(s[i]);
        }
        if (tables.size() != 2)
            return;
        // The last node of a table is its alias, or its own name when it has none: "S.LABELS L"
        // gives L and "S.LABELS" gives LABELS.
        auto aliasOf = [](const Seq &t) {
            return t.empty() ? QString() : t.back().tok.text.toUpper();
        };
        // the conditions, split at AND
        if (levelHas(where + 1, end, [](const Node &n) {
                // BETWEEN has an AND of its own, at which the split below would cut it in two.
                // Under an OR the conditions cannot be dealt out one by one to ON and WHERE.
                return isWord(n, QLatin1String("OR")) || isWord(n, QLatin1String("BETWEEN"));
            }))
            return;
        std::vector<Seq> conditions(1);
        for (qsizetype i = where + 1; i < end; ++i) {
            if (isWord(s[i], QLatin1String("AND")))
                conditions.emplace_back();
            else
                conditions.back().push_back(s[i]);
        }
        // The qualifier in front of the marked columns, which names the table that may have no
        // matching row.
        QString optional;
        Seq on, rest;
        for (Seq &c : conditions) {
            bool marked = false;
            for (qsizetype i = 0; i < qsizetype(c.size()); ++i) {
                if (!isOuterMark(c[i]))
                    continue;
                // A mark at i needs "X . COL" before it: the column at i - 1, the dot at i - 2 and
                // the qualifier at i - 3. Without the qualifier the text does not tell which table
                // is meant.
                if (i < 3 || !isPunct(c[i - 2], QLatin1String(".")) || !isName(c[i - 3]))
                    return;
                const QString q = c[i - 3].tok.text.toUpper();
                // Marks on columns of both tables cannot be written as one LEFT JOIN.
                if (!optional.isEmpty() && q != optional)
                    return;
                optional = q;
                c.erase(c.begin() + i);
                // The node behind the mark has moved to its index, so the loop steps back to see
                // that one too.
                --i;
                marked = true;
            }
            // A condition with a mark belongs to the join, one without filters the joined rows. In
            // "a.x = b.x (+) AND b.k (+) = 3 AND a.y = 1" the first two go to ON and the third to
            // WHERE; with b.k = 3 in the WHERE, rows of a without a partner would be lost.
            Seq &to = marked ? on : rest;
            if (!to.empty())
                to.push_back(word(QStringLiteral("AND")));
            to.insert(to.end(), c.begin(), c.end());
        }
        // The marked table has to stand on the right of LEFT JOIN whatever its place in the list:
        // "FROM A a, B b WHERE a.x (+) = b.x" becomes "FROM B b LEFT JOIN A a ON a.x = b.x". The
        // value -1 means that the qualifier is the alias of neither table.
        int opt = aliasOf(tables[1]) == optional ? 1 : aliasOf(tables[0]) == optional ? 0 : -1;
        if (opt < 0 || on.empty())
            return;
        // Takes over everything up to and including the word FROM.
        Seq out(s.begin(), s.begin() + from + 1);
        out.insert(out.end(), tables[1 - opt].begin(), tables[1 - opt].end());
        out.push_back(word(QStringLiteral("LEFT")));
        out.push_back(word(QStringLiteral("JOIN")));
        out.insert(out.end(), tables[opt].begin(), tables[opt].end());
        out.push_back(word(QStringLiteral("ON")));
        out.insert(out.end(), on.begin(), on.end());
        // When all conditions went to ON there is nothing left for a WHERE, and the keyword must
        // not be written alone.
        if (!rest.empty()) {
            out.push_back(word(QStringLiteral("WHERE")));
            out.insert(out.end(), rest.begin(), rest.end());
        }
        // GROUP BY, ORDER BY and whatever else follows the WHERE clause is copied unchanged.
        out.insert(out.end(), s.begin() + end, s.end());
        s = std::move(out);
    }

    // TRIM([LEADING | TRAILING | BOTH] [c] FROM s) as LTRIM, RTRIM or TRIM of s and c.
    static void trims(Seq &s)
    {
        for (qsizetype i = 0; i + 1 < qsizetype(s.size()); ++i) {
            if (!isWord(s[i], QLatin1String("TRIM")) || !s[i + 1].group)
                continue;
            Seq &kids = s[i + 1].kids;
            const auto from = std::find_if(kids.begin(), kids.end(),
                                           [](const Node &n) { return isWord(n, QLatin1String("FROM")); });
            // "TRIM(s)" without a FROM reads the same everywhere and is left as it is.
            if (from == kids.end())
                continue;
            // What stands before the FROM: an optional LEADING, TRAILING or BOTH and an optional
            // character. "TRIM(LEADING '0' FROM S)" ends up as "LTRIM(S, '0')": the text comes
            // first and the character second.
            Seq trimSet(kids.begin(), from);
            Seq text(from + 1, kids.end());
            QString fn = QStringLiteral("TRIM");
            if (!trimSet.empty() && isWord(trimSet.front(), QLatin1String("LEADING")))
                fn = QStringLiteral("LTRIM");
            else if (!trimSet.empty() && isWord(trimSet.front(), QLatin1String("TRAILING")))
                fn = QStringLiteral("RTRIM");
            // The keyword has done its work in the choice of the function; what remains is the
            // character, or nothing when blanks are to be trimmed.
            if (!trimSet.empty() && (fn != u"TRIM" || isWord(trimSet.front(), QLatin1String("BOTH"))))
                trimSet.erase(trimSet.begin());
            // Only a literal can be checked here. A column or a parameter in its place passes and
            // its length is not known at this point.
            if (trimSet.size() == 1 && trimSet.front().tok.kind == TokenKind::String && trimSet.front().tok.text.size() != 1)
                fail(QStringLiteral("ORA-30001: trim set should have only one character"));
            if (!trimSet.empty()) {
                text.push_back(punct(QStringLiteral(",")));
                text.insert(text.end(), trimSet.begin(), trimSet.end());
            }
            s[i].tok.text = fn;
            kids = std::move(text);
        }
    }

    // "ROWNUM <= n", "ROWNUM < n" and "ROWNUM = 1" as a condition of a plain SELECT's
    // WHERE become a LIMIT; where rows are grouped or counted the limit would apply to
    // the groups, so those stay an error.
    static void rownum(Seq &s)
    {
        // The loop does not stop at the first hit, so this is the last WHERE of the level.
        qsizetype where = -1;
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i)
            if (isWord(s[i], QLatin1String("WHERE")))
                where = i;
        bool mentioned = false;
        // ROWNUM inside a group belongs to that group, which was rewritten on its own before; only
        // this level counts.
        for (const Node &n : s)
            mentioned = mentioned || isWord(n, QLatin1String("ROWNUM"));
        if (!mentioned)
            return;
        const auto unsupported = [] {
            fail(QStringLiteral("ROWNUM is supported as \"ROWNUM <= n\", \"ROWNUM < n\" or \"ROWNUM = 1\" in the "
                                "WHERE clause of a plain SELECT; select from a sub-select that holds it"));
        };
        if (where < 0 || !isWordAt(s, 0, QLatin1String("SELECT")))
            unsupported();
        // Finds the end of the WHERE clause. MINUS is asked for as well, though names() has
        // already made it EXCEPT.
        qsizetype end = where + 1;
        while (end < qsizetype(s.size())
               && !(isWord(s[end], QLatin1String("GROUP")) || isWord(s[end], QLatin1String("ORDER"))
                    || isWord(s[end], QLatin1String("HAVING")) || isWord(s[end], QLatin1String("UNION"))
                    || isWord(s[end], QLatin1String("INTERSECT")) || isWord(s[end], QLatin1String("MINUS"))
                    || isWord(s[end], QLatin1String("EXCEPT")) || isPunct(s[end], QLatin1String(";"))))
            ++end;
        // Only an ORDER BY may follow the conditions. Behind GROUP BY or in a compound select a
        // LIMIT at the end would cut something other than the rows that this WHERE lets through.
        if (end < qsizetype(s.size()) && !isWord(s[end], QLatin1String("ORDER")))
            unsupported();
        static const char *const aggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "DISTINCT", "UNIQUE"};
        for (qsizetype i = 0; i < where; ++i)
            for (const char *a : aggregates)
                if (isWord(s[i], QLatin1String(a)))
                    unsupported();
        qsizetype at = -1;
        for (qsizetype i = where + 1; i < end; ++i) {
            // Under an OR the condition on ROWNUM may fail for a row that is still wanted, which
            // no LIMIT can express.
            if (isWord(s[i], QLatin1String("OR")))
                unsupported();
            if (isWord(s[i], QLatin1String("ROWNUM")))
                at = i;
        }
        // The condition must be exactly three nodes, "ROWNUM op number", with WHERE or AND before
        // it and the end of the clause or AND after it. A parameter as the bound or "5 >= ROWNUM"
        // is refused.
        if (at < 0 || at + 2 >= end || s[at + 2].group || s[at + 2].tok.kind != TokenKind::Number
            || !(isWordAt(s, at - 1, QLatin1String("WHERE")) || isWordAt(s, at - 1, QLatin1String("AND")))
            || !(at + 3 == end || isWordAt(s, at + 3, QLatin1String("AND"))))
            unsupported();
        const QString op = s[at + 1].tok.text;
        const double n = s[at + 2].tok.text.toDouble();
        // "ROWNUM <= 2.7" keeps 2 rows and "ROWNUM < 10" keeps ceil(10) - 1 = 9; "ROWNUM < 10.5"
        // keeps ceil(10.5) - 1 = 10. "ROWNUM = 2" keeps none, because Oracle numbers a row only as
        // it is accepted and so never comes to the second.
        qint64 limit = 0;
        if (op == u"<=")
            limit = qint64(std::floor(n));
        else if (op == u"<")
            limit = qint64(std::ceil(n)) - 1;
        else if (op == u"=")
            limit = n == 1 ? 1 : 0;
        else
            unsupported();
        // drop the condition with its AND, or the whole WHERE when it stood alone
        if (isWordAt(s, at + 3, QLatin1String("AND")))
            s.erase(s.begin() + at, s.begin() + at + 4);
        else if (isWordAt(s, at - 1, QLatin1String("AND")))
            s.erase(s.begin() + at - 1, s.begin() + at + 3);
        else
            s.erase(s.begin() + at - 1, s.begin() + at + 3);
        // "ROWNUM < 0" works out as -1, and SQLite takes a negative LIMIT for no limit at all, so
        // the count is held at zero or above.
        const Node count = number(QString::number(std::max<qint64>(limit, 0)));
        // The LIMIT has to stand before a closing semicolon.
        qsizetype tail = qsizetype(s.size());
        if (tail > 0 && isPunct(s[tail - 1], QLatin1String(";")))
            --tail;
        s.insert(s.begin() + tail, {word(QStringLiteral("LIMIT")), count});
    }

    // A quoted identifier keeps its quotes in the token; the catalog is asked for the bare name.
    static QString partName(const Node &n)
    {
        if (n.tok.kind == TokenKind::QuotedIdent)
            return n.tok.text.mid(1, n.tok.text.size() - 2);
        return n.tok.text;
    }

    // SCHEMA.OBJECT, SCHEMA.OBJECT.COLUMN, SCHEMA.PACKAGE.ROUTINE, SCHEMA.ROUTINE
    void hostName(Seq &s, qsizetype i)
    {
        const QString schema = s[i].tok.text;
        const QString second = partName(s[i + 2]);
        // Whether there is a third part, as in "S.A.B". What it means, a column or a routine of a
        // package, is decided below by asking the catalog whether A is a relation.
        const bool three = isPunctAt(s, i + 3, QLatin1String(".")) && i + 4 < qsizetype(s.size())
                           && isName(s[i + 4]);
        // The relation is tried first: in "S.T.C" with a table T only "S.T" is replaced, and ".C"
        // stays behind it as the column.
        const QString relation = m_catalog.objectName({schema, second});
        if (m_catalog.isRelation(relation)) {
            // a table or view, possibly followed by ".COLUMN" that stays as it is
            s.erase(s.begin() + i + 1, s.begin() + i + 3);
            s[i] = word(relation);
            return;
        }
        QStringList parts{schema, second};
        // Index of the last node that belongs to the routine's name: i + 2 for "S.R" and i + 4 for
        // "S.P.R". The nodes behind the first word up to this one are erased and the first takes
        // the catalog's name.
        qsizetype last = i + 2;
        if (three) {
            parts << partName(s[i + 4]);
            last = i + 4;
        }
        s.erase(s.begin() + i + 1, s.begin() + last + 1);
        s[i] = word(m_catalog.objectName(parts));
        // a routine without arguments may be written without parentheses
        if (!isGroupAt(s, i + 1))
            s.insert(s.begin() + i + 1, groupOf({}));
    }

    static void dateLiteral(Seq &s, qsizetype i, bool timestamp, bool pg)
    {
        // A timestamp is read from its first 19 characters, the length of "yyyy-mm-dd hh:nn:ss",
        // so fractions of a second are dropped.
        const QString text = s[i + 1].tok.text.trimmed();
        const QDateTime dt = timestamp
                                 ? datetime::parseDateTime(text.left(19), QStringLiteral("yyyy-mm-dd hh:nn:ss"))
                                 : datetime::parseDateTime(text, QStringLiteral("yyyy-mm-dd"));
        if (!dt.isValid())
            fail(QStringLiteral("Invalid date literal '%1'").arg(text));
        if (pg) {   // a string that the emitter casts to the server's date type
            Node n;
            n.tok.kind = TokenKind::String;
            n.tok.text = datetime::formatDateTime(dt, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
            n.literalKind = timestamp ? ValueKind::DateTime : ValueKind::Date;
            s.erase(s.begin() + i + 1);
            s[i] = std::move(n);
            return;
        }
        // Seventeen significant digits bring a double back exactly, so the time of day in the
        // fraction is not changed by the trip through text. The literal's kind is kept on the
        // node, since a bare number would otherwise be typed as a number.
        Node n = number(QString::number(datetime::toDayCount(dt), 'g', 17));
        n.literalKind = timestamp ? ValueKind::DateTime : ValueKind::Date;
        s.erase(s.begin() + i + 1);
        s[i] = std::move(n);
    }

    // Oracle's || takes NULL as empty text: a chain becomes ORA_CONCAT(a, b, ...).
    // || binds tighter than any other binary operator.
    void concatenations(Seq &s)
    {
        if (m_pg) {
            // CONCAT of the text; CONCAT skips NULLs; Oracle's empty result is NULL
            for (qsizetype k = 0; k + 1 < qsizetype(s.size()); ++k) {
                if (!isWord(s[k], QLatin1String("ORA_CONCAT")) || !s[k + 1].group)
                    continue;
                // The arguments are copied into the new group before both nodes are overwritten.
                // The result is "NULLIF(CONCAT(a, b), '')", the same form that a chain of || gets
                // below.
                Node call = groupOf({word(QStringLiteral("CONCAT")), s[k + 1], punct(QStringLiteral(",")), emptyText()});
                s[k] = word(QStringLiteral("NULLIF"));
                s[k + 1] = std::move(call);
            }
        }
        for (qsizetype k = 0; k < qsizetype(s.size()); ++k) {
            if (!isPunct(s[k], QLatin1String("||")))
                continue;
            // The chain begins with the whole operand left of the first ||, which may be several
            // nodes: for "T.A || B" it starts at T.
            const qsizetype start = operandStart(s, k);
            std::vector<Seq> operands;
            operands.emplace_back(s.begin() + start, s.begin() + k);
            qsizetype pos = k;
            // Takes the whole chain at once, so "a || b || c" gives the operands a, b and c and
            // one flat call in place of nested ones.
            while (pos < qsizetype(s.size()) && isPunct(s[pos], QLatin1String("||"))) {
                const qsizetype end = operandEnd(s, pos + 1);
                operands.emplace_back(s.begin() + pos + 1, s.begin() + end);
                pos = end;
            }
            Seq args;
            for (size_t a = 0; a < operands.size(); ++a) {
                if (a > 0)
                    args.push_back(punct(QStringLiteral(",")));
                args.insert(args.end(), operands[a].begin(), operands[a].end());
            }
            s.erase(s.begin() + start, s.begin() + pos);
            if (m_pg) {
                // CONCAT skips NULLs; Oracle's empty result is NULL
                s.insert(s.begin() + start,
                         {word(QStringLiteral("NULLIF")),
                          groupOf({word(QStringLiteral("CONCAT")), groupOf(std::move(args)), punct(QStringLiteral(",")),
                                   emptyText()})});
            } else {
                s.insert(s.begin() + start, {word(QStringLiteral("ORA_CONCAT")), groupOf(std::move(args))});
            }
            // Lands on the group just written, and the loop goes on behind it. The operands were
            // copied whole, and groups in them have been rewritten already.
            k = start + 1;
        }
    }

    // Walks left over "NAME ." pairs from the last part of a dotted name: for "S.T.C" it goes from
    // C to S.
    static qsizetype dottedStart(const Seq &s, qsizetype p)
    {
        while (p >= 2 && isPunct(s[p - 1], QLatin1String(".")) && isName(s[p - 2]))
            p -= 2;
        return p;
    }

public:
    // Index at which the left operand of the operator at `k` begins. The Typer uses it for
    // arithmetic signs as well, which is why it is public; it throws when the node before the
    // operator cannot end an operand.
    static qsizetype operandStart(const Seq &s, qsizetype k)
    {
        const qsizetype p = k - 1;
        if (p < 0)
            fail(QStringLiteral("Operator || without a left operand"));
        const Node &n = s[p];
        qsizetype start = -1;
        // A group after a name is a call, so the name and its dotted prefix belong to the operand.
        // After a keyword, as in "AND (a)", the group stands for itself.
        if (n.group) {
            start = p;
            if (p >= 1 && isName(s[p - 1]))
                start = dottedStart(s, p - 1);
        } else if (isWord(n, QLatin1String("END"))) {
            // Asked before isName(), which takes END for a name.
            start = matchingCase(s, p);
        } else if (isName(n)) {
            start = dottedStart(s, p);
        } else if (isWord(n, QLatin1String("NULL")) || n.tok.kind == TokenKind::String
                   || n.tok.kind == TokenKind::Number || n.tok.kind == TokenKind::Param
                   || n.tok.kind == TokenKind::Sysdate) {
            start = p;
        } else {
            fail(QStringLiteral("Cannot read the left operand of || near '%1'").arg(n.tok.text));
        }
        // Takes a sign along if nothing before it ends an operand. In "(-a || b)" the operand
        // starts at the minus; in "c - a || b" the minus is binary, and the operand starts at a.
        while (start >= 1
               && (isPunct(s[start - 1], QLatin1String("-")) || isPunct(s[start - 1], QLatin1String("+")))
               && (start < 2 || !endsOperand(s[start - 2])))
            --start;
        return start;
    }

    // Returns the index just behind the operand that starts at `j`. `op` serves for the error
    // texts only.
    static qsizetype operandEnd(const Seq &s, qsizetype j, QLatin1String op = QLatin1String("||"))
    {
        qsizetype p = j;
        const qsizetype size = s.size();
        // Signs in front belong to the operand, so "-1" is one operand of two nodes.
        while (p < size && (isPunct(s[p], QLatin1String("-")) || isPunct(s[p], QLatin1String("+"))))
            ++p;
        if (p >= size)
            fail(QStringLiteral("Operator %1 without a right operand").arg(op));
        const Node &n = s[p];
        if (n.group)
            return p + 1;
        if (isWord(n, QLatin1String("CASE")))
            return matchingEnd(s, p) + 1;
        // Reads a name with its dotted parts, then the argument list if there is one: "S.F(x)" is
        // four nodes and one operand. NULL comes in here too, since it counts as a name.
        if (isName(n)) {
            ++p;
            while (p + 1 < size && isPunct(s[p], QLatin1String(".")) && isName(s[p + 1]))
                p += 2;
            if (p < size && s[p].group)
                ++p;
            // A window function's operand runs to the end of its OVER clause.
            if (p + 1 < size && isWord(s[p], QLatin1String("OVER")))
                p += 2;
            return p;
        }
        if (isWord(n, QLatin1String("NULL")) || n.tok.kind == TokenKind::String
            || n.tok.kind == TokenKind::Number || n.tok.kind == TokenKind::Param
            || n.tok.kind == TokenKind::Sysdate)
            return p + 1;
        fail(QStringLiteral("Cannot read the right operand of %1 near '%2'").arg(op, n.tok.text));
    }

private:

    // Oracle divides exactly and raises ORA-01476 for a zero divisor; SQLite divides
    // integers as integers (7 / 2 = 3) and gives NULL for a zero divisor.
    // "a / b" becomes "a * 1.0 / ORA_DIVISOR(b)": * and / bind equally from the left, so
    // the left operand is whatever stood before.
    // The server divides integers as integers too, but stops at a zero divisor itself.
    void divisions(Seq &s)
    {
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            if (!isPunct(s[i], QLatin1String("/")))
                continue;
            // Only the operand directly behind the slash is the divisor: "a / b * 2" becomes "a *
            // 1.0 / ORA_DIVISOR(b) * 2".
            const qsizetype end = operandEnd(s, i + 1, QLatin1String("/"));
            Seq divisor(s.begin() + i + 1, s.begin() + end);
            s.erase(s.begin() + i + 1, s.begin() + end);
            // The parentheses keep a signed or dotted divisor together; on the server they are all
            // it needs.
            if (m_pg)
                s.insert(s.begin() + i + 1, groupOf(std::move(divisor)));
            else
                s.insert(s.begin() + i + 1, {word(QStringLiteral("ORA_DIVISOR")), groupOf(std::move(divisor))});
            s.insert(s.begin() + i, {punct(QStringLiteral("*")), number(QStringLiteral("1.0"))});
            // Two nodes went in before the slash, so it is now at i + 2. The step ends on the
            // divisor's group: three nodes on for "* 1.0 / (b)", four with the function name
            // between.
            i += m_pg ? 3 : 4;
        }
    }

    // Oracle sorts NULLs last in ascending and first in descending order.
    // SELECT /*+ ORDERED */: the engine's planner keeps the FROM clause's order when each
    // inner join is a CROSS JOIN (LEFT joins keep their order anyway). Some plans of the
    // report otherwise read every label once per row of a small table.
    static void orderedJoins(Seq &s)
    {
        // The hint holds for one branch of a compound select. This pass runs before names(), so
        // MINUS can still be met here.
        static const QSet<QString> ends = {QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
                                           QStringLiteral("EXCEPT"), QStringLiteral("MINUS")};
        // A JOIN behind one of these words already says what kind it is and must not get a second
        // one. INNER is missing because it is handled by itself.
        static const QSet<QString> kinds = {QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                            QStringLiteral("FULL"),  QStringLiteral("OUTER"),
                                            QStringLiteral("CROSS"), QStringLiteral("NATURAL")};
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            if (s[i].group || !s[i].tok.orderedHint || !isWord(s[i], QLatin1String("SELECT")))
                continue;
            // Reads on from the hinted SELECT to the end of its branch. Joins in groups are out of
            // reach; a sub-select needs a hint of its own.
            for (qsizetype k = i + 1; k < qsizetype(s.size()); ++k) {
                const Node &n = s[k];
                if (!n.group && n.tok.kind == TokenKind::Word && ends.contains(n.tok.text.toUpper()))
                    break;
                if (!isWord(n, QLatin1String("JOIN")))
                    continue;
                const Node &before = s[k - 1];
                // "A INNER JOIN B" changes its word in place, while a plain "A JOIN B" gets CROSS
                // put before JOIN. In that case k is moved on as well, so that it still stands on
                // the JOIN.
                if (isWord(before, QLatin1String("INNER")))
                    s[k - 1] = word(QStringLiteral("CROSS"));
                else if (before.group || before.tok.kind != TokenKind::Word || !kinds.contains(before.tok.text.toUpper()))
                    s.insert(s.begin() + k++, word(QStringLiteral("CROSS")));
            }
        }
    }

    // "FROM DUAL" alone: the server selects without a FROM.
    static void fromDual(Seq &s)
    {
        for (qsizetype i = 0; i + 1 < qsizetype(s.size()); ++i) {
            if (!isWord(s[i], QLatin1String("FROM")) || !isWord(s[i + 1], QLatin1String("DUAL")))
                continue;
            // DUAL stands alone when the level ends, or when the next word opens another clause
            // such as WHERE or UNION. With a join, an alias or a comma behind it the table is
            // still needed by the rest of the FROM clause.
            const bool alone = i + 2 == qsizetype(s.size()) || isPunct(s[i + 2], QLatin1String(";"))
                               || (isKeyword(s[i + 2]) && !isWord(s[i + 2], QLatin1String("JOIN"))
                                   && !isWord(s[i + 2], QLatin1String("AS")) && !isWord(s[i + 2], QLatin1String("CROSS"))
                                   && !isWord(s[i + 2], QLatin1String("LEFT")) && !isWord(s[i + 2], QLatin1String("INNER")));
            if (alone)
                s.erase(s.begin() + i, s.begin() + i + 2);
        }
    }

    // DECODE(x, s1, r1, ..., [d]) as a CASE that matches NULL with NULL, as Oracle does;
    // the results take the type of the first, as on Oracle, where that is a literal.
    static void decodes(Seq &s)
    {
        for (qsizetype i = 0; i + 1 < qsizetype(s.size()); ++i) {
            // A DECODE inside the arguments has been replaced by then, since groups are rewritten
            // before this pass. After a dot the name is a routine of a schema or package.
            if (!isWord(s[i], QLatin1String("DECODE")) || !s[i + 1].group || isPunctAt(s, i - 1, QLatin1String(".")))
                continue;
            std::vector<Seq> args = splitAt(s[i + 1].kids, QLatin1String(","));
            // The least that makes sense is the expression, one search and its result.
            if (args.size() < 3)
                fail(QStringLiteral("ORA-00938: not enough arguments for function"));
            // The type to cast the other results to, taken from the first result if that is a
            // single literal. It stays empty for a column or an expression, and the Typer then
            // settles the results.
            QString cast;
            if (args[2].size() == 1 && !args[2].front().group) {
                const Node &first = args[2].front();
                // Asked before the token's kind: on the server a date literal is a string token
                // and would pass for text.
                if (first.literalKind != ValueKind::None)
                    cast = QStringLiteral("TIMESTAMP");
                else if (first.tok.kind == TokenKind::String)
                    cast = QStringLiteral("TEXT");
                else if (first.tok.kind == TokenKind::Number)
                    cast = QStringLiteral("NUMERIC");
            }
            // Returns a result unchanged if it needs no cast: no type was found, it begins with
            // NULL, or it is a literal that already has the type. Otherwise it becomes "CAST(r AS
            // type)".
            auto result = [&](const Seq &r) {
                if (cast.isEmpty() || isWordAt(r, 0, QLatin1String("NULL")) || (r.size() == 1 && r.front().literalKind == ValueKind::None
                                                                            && ((cast == u"TEXT" && r.front().tok.kind == TokenKind::String)
                                                                                || (cast == u"NUMERIC" && r.front().tok.kind == TokenKind::Number))))
                    return r;
                Seq inner = r;
                inner.push_back(word(QStringLiteral("AS")));
                inner.push_back(word(cast));
                // TIMESTAMP(0), whole seconds, is the form in which the Emitter casts date
                // literals too.
                if (cast == u"TIMESTAMP")
                    inner.push_back(groupOf({number(QStringLiteral("0"))}));
                return Seq{word(QStringLiteral("CAST")), groupOf(std::move(inner))};
            };
            // "DECODE(X, 1, 'A', 'B')" becomes "(CASE WHEN (X) IS NOT DISTINCT FROM (1) THEN 'A'
            // ELSE 'B' END)". Typer::decodeSearches() finds the two groups by their distance from
            // WHEN, so the order of these nodes must not change.
            Seq out{word(QStringLiteral("CASE"))};
            size_t a = 1;
            // Takes search and result in pairs. With four arguments the pair at 1 and 2 is used
            // and the one left at 3 is the default; with three none is left, and a CASE without
            // ELSE gives NULL, as DECODE does.
            for (; a + 1 < args.size(); a += 2) {
                out.push_back(word(QStringLiteral("WHEN")));
                out.push_back(groupOf(args[0]));
                out.insert(out.end(), {word(QStringLiteral("IS")), word(QStringLiteral("NOT")),
                                       word(QStringLiteral("DISTINCT")), word(QStringLiteral("FROM"))});
                out.push_back(groupOf(args[a]));
                out.push_back(word(QStringLiteral("THEN")));
                const Seq r = result(args[a + 1]);
                out.insert(out.end(), r.begin(), r.end());
            }
            if (a < args.size()) {
                out.push_back(word(QStringLiteral("ELSE")));
                const Seq r = result(args[a]);
                out.insert(out.end(), r.begin(), r.end());
            }
            out.push_back(word(QStringLiteral("END")));
            // The name and its argument list give way to a single group, so the CASE is one
            // operand for whatever stands around it.
            s.erase(s.begin() + i, s.begin() + i + 2);
            Node g = groupOf(std::move(out));
            g.decode = cast.isEmpty();   // typed by the converter, which knows the columns
            g.decodeSearches = true;
            s.insert(s.begin() + i, std::move(g));
        }
    }

    // (TRUNC(a) - TRUNC(b)) BETWEEN lo AND hi as a range on b: the server has no
    // statistics for the difference, guesses a handful of rows and picks a nested loop
    // over the labels. For whole days n, lo <= n <= hi holds exactly when
    // TRUNC(a) - FLOOR(hi) <= b < TRUNC(a) - CEIL(lo) + 1. The bounds are held within a
    // million days so that no bound falls outside the server's dates.
    static void dayRanges(Seq &s)
    {
        // A bound must be a single node, so that it can be moved into a function call without a
        // question of precedence.
        const auto bound = [](const Node &n) {
            return n.group || n.tok.kind == TokenKind::Param || n.tok.kind == TokenKind::Number;
        };
        for (qsizetype i = 0; i + 4 < qsizetype(s.size()); ++i) {
            const Node &g = s[i];
            // The group must hold the five nodes "TRUNC (a) - TRUNC (b)" and be followed by the
            // four of "BETWEEN lo AND hi". A longer expression in the parentheses is not touched.
            if (!g.group || g.kids.size() != 5 || !truncOfOne(g.kids, 0) || !isPunct(g.kids[2], QLatin1String("-"))
                || !truncOfOne(g.kids, 3) || !isWord(s[i + 1], QLatin1String("BETWEEN")) || !bound(s[i + 2])
                || !isWord(s[i + 3], QLatin1String("AND")) || !bound(s[i + 4]))
                continue;
            // Nothing may bind tighter than BETWEEN on either side.
            if (!startsCondition(s, i) || !endsCondition(s, i + 5))
                continue;
            Seq dayOf = g.kids[1].kids;   // TRUNC(a) as the server's date, as dayDifferences writes it
            dayOf.insert(dayOf.end(), {word(QStringLiteral("AS")), word(QStringLiteral("DATE"))});
            const Node day = word(QStringLiteral("CAST")), from = groupOf(std::move(dayOf)), column = g.kids[4];
            // Builds "LEAST(GREATEST(fn(v), -1000000), 1000000)". These stay the server's own
            // functions, because oracleCalls() has already run.
            const auto clamped = [](const char *fn, const Node &v) {
                const Node limit = number(QStringLiteral("1000000"));
                Seq inner{word(QStringLiteral("GREATEST")),
                          groupOf({word(QLatin1String(fn)), groupOf({v}), punct(QStringLiteral(",")),
                                   punct(QStringLiteral("-")), limit}),
                          punct(QStringLiteral(",")), limit};
                return Seq{word(QStringLiteral("LEAST")), groupOf(std::move(inner))};
            };
            // With bounds 0 and 7 this reads "b >= CAST(a AS DATE) - 7 AND b < CAST(a AS DATE) - 0
            // + 1", leaving out the clamping: from the start of the day seven days before a to the
            // end of a's own day. The upper bound of the difference gives the lower bound of b,
            // and the other way round.
            Seq range = column.kids;
            range.push_back(punct(QStringLiteral(">=")));
            range.insert(range.end(), {day, from, punct(QStringLiteral("-"))});
            for (const Node &n : clamped("FLOOR", s[i + 4]))
                range.push_back(n);
            range.push_back(word(QStringLiteral("AND")));
            range.insert(range.end(), column.kids.begin(), column.kids.end());
            range.push_back(punct(QStringLiteral("<")));
            range.insert(range.end(), {day, from, punct(QStringLiteral("-"))});
            for (const Node &n : clamped("CEIL", s[i + 2]))
                range.push_back(n);
            range.insert(range.end(), {punct(QStringLiteral("+")), number(QStringLiteral("1"))});
            s.erase(s.begin() + i, s.begin() + i + 5);
            // The parentheses keep the new AND together when a NOT stands before the condition.
            // The loop in rewrite() goes through this group afterwards, so a and b still get their
            // names translated.
            s.insert(s.begin() + i, groupOf(std::move(range)));
        }
    }

    // Where a column reference (NAME or A.NAME) that is a whole operand ends at `end`
    // (exclusive) and starts; -1 when the nodes before `end` are not one.
    static qsizetype columnBefore(const Seq &s, qsizetype end)
    {
        qsizetype b = end - 1;
        if (b < 0 || !isName(s[b]))
            return -1;
        while (b >= 2 && isPunct(s[b - 1], QLatin1String(".")) && isName(s[b - 2]))
            b -= 2;
        // "T.C" behind WHERE or AND is a whole operand; in "x + T.C" the plus stands before it and
        // the answer is -1.
        return startsCondition(s, b) ? b : -1;
    }

    // Compares a[from, to) with all of b by kind and text, ignoring case. A group on either side
    // makes it false, so only plain references can be equal.
    static bool sameNodes(const Seq &a, qsizetype from, qsizetype to, const Seq &b)
    {
        if (to - from != qsizetype(b.size()))
            return false;
        for (qsizetype k = 0; k < qsizetype(b.size()); ++k) {
            const Node &x = a[from + k], &y = b[k];
            if (x.group || y.group || x.tok.kind != y.tok.kind
                || x.tok.text.compare(y.tok.text, Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    }

    // Whether a condition may start at i, or end before i: nothing there binds tighter than
    // a comparison.
    static bool startsCondition(const Seq &s, qsizetype i) { return i == 0 || isKeyword(s[i - 1]); }
    static bool endsCondition(const Seq &s, qsizetype i)
    {
        return i >= qsizetype(s.size()) || isKeyword(s[i]) || isPunct(s[i], QLatin1String(";"));
    }

    // TRUNC(x) with one argument at i, the built-in (not a routine of a schema).
    static bool truncOfOne(const Seq &s, qsizetype i)
    {
        // With a second argument, as in TRUNC(d, 'MM'), the function cuts to another unit and the
        // result is no longer the day.
        return isWordAt(s, i, QLatin1String("TRUNC")) && isGroupAt(s, i + 1)
               && splitAt(s[i + 1].kids, QLatin1String(",")).size() == 1 && !isPunctAt(s, i - 1, QLatin1String("."));
    }

    // The optional filter "col = DECODE(:P, k, col, e)" (every row when :P is k) as
    // "(:P IS NOT DISTINCT FROM k AND col IS NOT NULL) OR (:P IS DISTINCT FROM k AND col = e)":
    // the same rows, but the planner, which sees the bound values, estimates "col IS NOT
    // NULL" from the column's statistics where it took "col = col" for a rare value.
    static void optionalFilters(Seq &s)
    {
        // Starts at 2, because a column and the equals sign have to stand before the DECODE.
        for (qsizetype i = 2; i + 1 < qsizetype(s.size()); ++i) {
            if (!isWord(s[i], QLatin1String("DECODE")) || !isGroupAt(s, i + 1) || !isPunct(s[i - 1], QLatin1String("="))
                || !endsCondition(s, i + 2))
                continue;
            const qsizetype from = columnBefore(s, i - 1);
            const std::vector<Seq> args = splitAt(s[i + 1].kids, QLatin1String(","));
            // Wants exactly four arguments, with a single parameter as the first and as the third
            // the very column that is compared. Anything else stays for decodes().
            if (from < 0 || args.size() != 4 || args[0].size() != 1 || args[0][0].tok.kind != TokenKind::Param
                || args[0][0].group || !sameNodes(s, from, i - 1, args[2]))
                continue;
            const Seq column(s.begin() + from, s.begin() + i - 1);
            // `negated` asks for the case that :P is not k. The SQL reads the other way round: "IS
            // NOT DISTINCT FROM" means equal, counting NULL as equal to NULL, so the word NOT is
            // written when `negated` is false.
            auto matches = [&](bool negated) {
                Seq m = args[0];
                m.push_back(word(QStringLiteral("IS")));
                if (!negated)
                    m.push_back(word(QStringLiteral("NOT")));
                m.insert(m.end(), {word(QStringLiteral("DISTINCT")), word(QStringLiteral("FROM")), groupOf(args[1])});
                return m;
            };
            // The case in which every row is wanted. "col = col" is not true for a NULL, so the
            // filter leaves those rows out, and "col IS NOT NULL" does the same.
            Seq all = matches(false);
            all.push_back(word(QStringLiteral("AND")));
            all.insert(all.end(), column.begin(), column.end());
            all.insert(all.end(), {word(QStringLiteral("IS")), word(QStringLiteral("NOT")), word(QStringLiteral("NULL"))});
            Seq one = matches(true);
            one.push_back(word(QStringLiteral("AND")));
            one.insert(one.end(), column.begin(), column.end());
            one.push_back(punct(QStringLiteral("=")));
            one.push_back(groupOf(args[3]));
            // The outer group keeps the OR from reaching into conditions joined to it by AND.
            Node either = groupOf({groupOf(std::move(all)), word(QStringLiteral("OR")), groupOf(std::move(one))});
            s.erase(s.begin() + from, s.begin() + i + 2);
            s.insert(s.begin() + from, std::move(either));
            // The new group stands where the column began, so the search goes on behind it.
            i = from;
        }
    }

    // "NVL(col, k) = v" with literals k and v as "(col = v OR col IS NULL)" when k is v and
    // as "col = v" otherwise: the planner reads those from the column's statistics, and
    // takes a fixed guess for the function's result.
    static void nvlEquals(Seq &s)
    {
        const auto literal = [](const Node &n) {
            // '' is NULL on Oracle, which no comparison matches
            return !n.group && (n.tok.kind == TokenKind::Number || (n.tok.kind == TokenKind::String && !n.tok.text.isEmpty()));
        };
        for (qsizetype i = 0; i + 3 < qsizetype(s.size()); ++i) {
            if (!isWord(s[i], QLatin1String("NVL")) || !isGroupAt(s, i + 1) || !isPunct(s[i + 2], QLatin1String("="))
                || !literal(s[i + 3]) || !startsCondition(s, i) || !endsCondition(s, i + 4))
                continue;
            const std::vector<Seq> args = splitAt(s[i + 1].kids, QLatin1String(","));
            // The first argument must be one column and nothing more, which is what a start of 0
            // says; the second must be a single literal.
            if (args.size() != 2 || args[1].size() != 1 || !literal(args[1][0])
                || columnBefore(args[0], qsizetype(args[0].size())) != 0)
                continue;
            const Node &k = args[1][0], &v = s[i + 3];
            // A number against a text would need a conversion first; such a comparison is left to
            // names() and the Typer.
            if (k.tok.kind != v.tok.kind)
                continue;
            // Numbers are compared by value, so 1.0 and 1 are the same; texts have to match
            // exactly.
            const bool same = k.tok.kind == TokenKind::Number ? k.tok.text.toDouble() == v.tok.text.toDouble()
                                                             : k.tok.text == v.tok.text;
            // "NVL(C, 0) = 0" becomes "(C = 0 OR C IS NULL)", since a NULL counts as 0. "NVL(C, 0)
            // = 1" becomes "(C = 1)", since a NULL would count as 0 and fail.
            Seq out = args[0];
            out.insert(out.end(), {punct(QStringLiteral("=")), v});
            if (same) {
                out.push_back(word(QStringLiteral("OR")));
                out.insert(out.end(), args[0].begin(), args[0].end());
                out.insert(out.end(), {word(QStringLiteral("IS")), word(QStringLiteral("NULL"))});
            }
            s.erase(s.begin() + i, s.begin() + i + 4);
            s.insert(s.begin() + i, groupOf(std::move(out)));
        }
    }

    // TRUNC(a) - TRUNC(b): whole days between two dates, a number as on Oracle.
    static void dayDifferences(Seq &s)
    {
        // The cast drops the time of day, which is what TRUNC does to a date. PostgreSQL gives an
        // integer for one DATE minus another.
        auto asDate = [](const Node &arg) {
            Seq inner = arg.kids;
            inner.push_back(word(QStringLiteral("AS")));
            inner.push_back(word(QStringLiteral("DATE")));
            return Seq{word(QStringLiteral("CAST")), groupOf(std::move(inner))};
        };
        for (qsizetype i = 0; i + 4 < qsizetype(s.size()); ++i) {
            if (!truncOfOne(s, i) || !isPunct(s[i + 2], QLatin1String("-")) || !truncOfOne(s, i + 3))
                continue;
            Seq diff = asDate(s[i + 1]);
            diff.push_back(punct(QStringLiteral("-")));
            const Seq right = asDate(s[i + 4]);
            diff.insert(diff.end(), right.begin(), right.end());
            // Five nodes become one group. Typer::isDayOf() knows the two casts in it and leaves
            // the minus between them alone.
            s.erase(s.begin() + i, s.begin() + i + 5);
            s.insert(s.begin() + i, groupOf(std::move(diff)));
        }
    }

    // The server wants a name for every sub-select in FROM.
    void subSelectAliases(Seq &s)
    {
        // Tells whether the position is in a FROM clause, since a comma there separates tables and
        // elsewhere it separates expressions.
        bool inFrom = false;
        for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
            const Node &n = s[i];
            if (!n.group) {
                if (n.tok.kind == TokenKind::Word) {
                    const QString up = n.tok.text.toUpper();
                    if (up == u"FROM" || up == u"JOIN")
                        inFrom = true;
                    else if (isOneOf(up, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "MINUS",
                                          "ON", "USING", "CONNECT", "START", "WINDOW", "LIMIT", "SELECT", "SET"}))
                        inFrom = false;
                }
                continue;
            }
            // A source stands right behind FROM, JOIN or a comma of the FROM clause. A sub-select
            // in an ON condition is not one, since ON has cleared the flag.
            const bool source = inFrom && (isWordAt(s, i - 1, QLatin1String("FROM")) || isWordAt(s, i - 1, QLatin1String("JOIN"))
                                           || isPunctAt(s, i - 1, QLatin1String(",")));
            if (!source || (!isWordAt(n.kids, 0, QLatin1String("SELECT")) && !isWordAt(n.kids, 0, QLatin1String("WITH"))))
                continue;
            // An alias may follow with or without AS; either way the sub-select has its name
            // already.
            const bool named = i + 1 < qsizetype(s.size()) && (isName(s[i + 1]) || isWord(s[i + 1], QLatin1String("AS")));
            if (!named)
                s.insert(s.begin() + i + 1, word(QStringLiteral("ORA_SUB") + QString::number(++m_subSelects)));
        }
    }

    // SQLite takes NULL for the smallest value, so each term that does not mention NULLS gets
    // Oracle's order written out: "ORDER BY A, B DESC" becomes "ORDER BY A NULLS LAST, B DESC
    // NULLS FIRST". The ORDER BY of a window stands in a group and is reached through rewrite().
    static void orderBy(Seq &s)
    {
        static const QSet<QString> enders = [] {
            QSet<QString> e;
            // ROWS, RANGE and GROUPS begin the frame of a window, which stands behind its ORDER BY
            // list.
            for (const char *w : {"LIMIT", "OFFSET", "FETCH", "FOR", "ROWS", "RANGE", "GROUPS",
                                  "UNION", "INTERSECT", "EXCEPT", "MINUS"})
                e.insert(QLatin1String(w));
            return e;
        }();
        for (qsizetype i = 0; i + 1 < qsizetype(s.size()); ++i) {
            if (!isWord(s[i], QLatin1String("ORDER")) || !isWord(s[i + 1], QLatin1String("BY")))
                continue;
            qsizetype termStart = i + 2;
            qsizetype p = termStart;
            // Closes the term that ends before `end` and returns where that end is now. The two
            // words put in shift everything behind them, so the caller must go on with the
            // returned index.
            auto finishTerm = [&](qsizetype end) {
                bool hasNulls = false;
                for (qsizetype t = termStart; t < end; ++t)
                    hasNulls = hasNulls || isWord(s[t], QLatin1String("NULLS"));
                if (hasNulls || end == termStart)
                    return end;
                // Descending only if DESC is the last word of the term; with ASC or without either
                // the order is ascending.
                const bool desc = isWord(s[end - 1], QLatin1String("DESC"));
                s.insert(s.begin() + end,
                         {word(QStringLiteral("NULLS")), word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"))});
                return end + 2;
            };
            for (;;) {
                const bool atEnd = p >= qsizetype(s.size()) || isPunct(s[p], QLatin1String(";"))
                                   || (!s[p].group && s[p].tok.kind == TokenKind::Word
                                       && enders.contains(s[p].tok.text.toUpper()));
                if (atEnd) {
                    p = finishTerm(p);
                    break;
                }
                if (isPunct(s[p], QLatin1String(","))) {
                    p = finishTerm(p);
                    // Steps over the comma; the next term starts behind it.
                    termStart = ++p;
                    continue;
                }
                ++p;
            }
            // The loop goes on at the word that ended the list, so an ORDER BY further on in the
            // level is found as well.
            i = p - 1;
        }
    }

    Catalog &m_catalog;
    bool m_pg;
    // Counts through all levels of a statement, because one Rewriter goes through the whole tree.
    // The names ORA_SUB1, ORA_SUB2 and so on therefore differ even between nested sub-selects.
    int m_subSelects = 0;
};

// ------------------------------------------------------------------ value kinds

// What the select list of a statement returns, read from the text: SQLite knows the
// declared type of a plain column only, not of an expression such as TRUNC(V.DATA).

struct SelectInfo
{
    // Runs parallel to `kinds`: the entry at an index of one belongs to the entry at the same
    // index of the other. Names are in upper case, except for a quoted alias, which stays as
    // written.
    QStringList names;
    std::vector<ValueKind> kinds;
    bool star = false;   // a "*" that could not be expanded
};

struct Source
{
    // One entry of a FROM clause. `sub` is set for a sub-select and for a name from the WITH list
    // and is asked before `relation`, so a WITH name hides a table of the same name. The alias is
    // the relation's own name if none is written.
    QString alias;
    QString relation;
    std::shared_ptr<SelectInfo> sub;
};

using Ctes = QHash<QString, std::shared_ptr<SelectInfo>>;

class Typer
{
public:
    Typer(Catalog &catalog, const std::vector<ValueKind> &paramKinds)
        : m_catalog(catalog), m_paramKinds(paramKinds), m_pg(catalog.dialect() == Dialect::Postgres)
    {
    }

    // Reads names and kinds from the select list of the first branch, with the sources of its FROM
    // clause as scope. Nothing is changed in the tree.
    SelectInfo select(const Seq &s, const Ctes &outerCtes = {})
    {
        SelectInfo info;
        Ctes ctes = outerCtes;
        qsizetype i = withList(s, [&](const QString &name, const QStringList &columnNames, const Seq &query) {
            ctes.insert(name, cteInfo(query, columnNames, ctes));
        });
        // With something else at the head, such as a first branch in parentheses, the columns are
        // not known, and `star` says so.
        if (!isWordAt(s, i, QLatin1String("SELECT"))) {
            info.star = true;
            return info;
        }
        ++i;
        if (isWordAt(s, i, QLatin1String("DISTINCT")) || isWordAt(s, i, QLatin1String("ALL")))
            ++i;
        // A statement without FROM runs to its end here, and the scope is then empty.
        qsizetype from = i;
        while (from < qsizetype(s.size()) && !isWord(s[from], QLatin1String("FROM")))
            ++from;
        const std::vector<Seq> items = splitAt(Seq(s.begin() + i, s.begin() + from), QLatin1String(","));
        const std::vector<Source> scope = sources(s, from + 1, ctes);
        for (const Seq &item : items) {
            // "*" is an item of one node and "T.*" one of three, whose first is the qualifier. The
            // star of COUNT(*) is inside a group and does not end the item.
            if (!item.empty() && isPunct(item.back(), QLatin1String("*"))) {
                const QString qualifier = item.size() == 3 ? item.front().tok.text.toUpper() : QString();
                expandStar(scope, qualifier, info);
                continue;
            }
            QString alias;
            Seq expr = item;
            // The last name is an alias if AS or a complete operand stands before it: in "T.X N"
            // it is N. In "T.X" the node before X is a dot, so X is the column.
            if (item.size() >= 2 && isName(item.back())
                && (isWord(item[item.size() - 2], QLatin1String("AS")) || endsOperand(item[item.size() - 2]))) {
                const Node &a = item.back();
                alias = a.tok.kind == TokenKind::QuotedIdent ? a.tok.text.mid(1, a.tok.text.size() - 2)
                                                            : a.tok.text.toUpper();
                expr.pop_back();
                if (isWord(expr.back(), QLatin1String("AS")))
                    expr.pop_back();
            }
            // Without an alias a column goes by its own name, so "T.X" is called X; an expression
            // keeps an empty name, which holds its place in the list.
            if (alias.isEmpty() && !expr.empty() && isName(expr.back()))
                alias = expr.back().tok.text.toUpper();
            info.names << alias;
            info.kinds.push_back(kindOf(expr, scope));
        }
        // A column that the first branch of a UNION leaves open (a NULL) takes the kind
        // of the next branch that tells it: dates stay dates.
        for (const Seq &branch : laterBranches(s, from)) {
            // Once all kinds are known the remaining branches need not be read.
            if (std::find(info.kinds.begin(), info.kinds.end(), ValueKind::None) == info.kinds.end())
                break;
            const SelectInfo next = branchInfo(branch, ctes);
            for (size_t c = 0; c < info.kinds.size() && c < next.kinds.size(); ++c)
                if (info.kinds[c] == ValueKind::None)
                    info.kinds[c] = next.kinds[c];
        }
        return info;
    }

    // Oracle's implicit conversions and checks, written out for SQLite: a text compared
    // with a number or used in arithmetic goes through TO_NUMBER (a text that is not a
    // number raises ORA-01722), a scalar sub-select must return one row at most
    // (ORA-01427), and the branches of a UNION must agree on their columns' types
    // (ORA-01790).
    void convert(Seq &s, const std::vector<Source> &outer = {}, const Ctes &outerCtes = {})
    {
        Ctes ctes = outerCtes;
        const qsizetype i = withList(s, [&](const QString &name, const QStringList &columnNames, Seq &query) {
            // The sub-query is converted before its columns are read, so that those who select
            // from it see the kinds it has after conversion.
            convert(query, outer, ctes);
            ctes.insert(name, cteInfo(query, columnNames, ctes));
        });
        // the branches of a compound select, each converted on its own
        std::vector<std::pair<qsizetype, qsizetype>> branches;
        // Branches are noted as half-open ranges [start, k) between the compound words; ALL or
        // DISTINCT behind such a word belongs to the gap and not to the next branch.
        qsizetype start = i;
        for (qsizetype k = i; k < qsizetype(s.size()); ++k) {
            if (!isCompoundWord(s[k]))
                continue;
            branches.push_back({start, k});
            start = k + 1;
            if (isWordAt(s, start, QLatin1String("ALL")) || isWordAt(s, start, QLatin1String("DISTINCT")))
                ++start;
            k = start - 1;
        }
        branches.push_back({start, qsizetype(s.size())});
        // The WITH list goes over first; its sub-queries were converted in place.
        Seq out(s.begin(), s.begin() + i);
        std::vector<SelectInfo> infos;
        for (size_t b = 0; b < branches.size(); ++b) {
            // Works on a copy, since a conversion can change the number of nodes. The ranges refer
            // to `s`, which must stay as it is until all branches are done.
            Seq branch(s.begin() + branches[b].first, s.begin() + branches[b].second);
            convertBranch(branch, outer, ctes);
            // The kinds are wanted only to compare branches with each other, so a single select
            // skips the work.
            if (branches.size() > 1)
                infos.push_back(branchInfo(branch, ctes));
            out.insert(out.end(), branch.begin(), branch.end());
            // Copies what stands between two branches, such as UNION ALL.
            if (b + 1 < branches.size())
                out.insert(out.end(), s.begin() + branches[b].second, s.begin() + branches[b + 1].first);
        }
        s = std::move(out);
        checkBranchTypes(infos);
    }

private:
    // The WITH list at the head of s: each(name, column names, sub-query) for every named
    // sub-query in order, each seeing those before it. Returns where the statement proper
    // begins (0 without WITH).
    template <typename S, typename Each>
    static qsizetype withList(S &s, Each &&each)
    {
        // A template, so that select() can pass a constant sequence and convert() one whose
        // sub-queries are rewritten through the reference handed to `each`.
        if (!isWordAt(s, 0, QLatin1String("WITH")))
            return 0;
        qsizetype i = 1;
        if (isWordAt(s, i, QLatin1String("RECURSIVE")))
            ++i;
        while (i < qsizetype(s.size()) && isName(s[i])) {
            const QString name = s[i].tok.text.toUpper();
            ++i;
            QStringList columnNames;
            if (isGroupAt(s, i)) {
                // An optional list of column names, as in "Q (A, B) AS (...)"; the commas in it
                // are passed over.
                for (const Node &c : s[i].kids)
                    if (isName(c))
                        columnNames << c.tok.text.toUpper();
                ++i;
            }
            // Stops at anything that is not "AS (...)" and returns the place reached; the caller
            // then finds no SELECT there.
            if (!isWordAt(s, i, QLatin1String("AS")) || !isGroupAt(s, i + 1))
                break;
            each(name, columnNames, s[i + 1].kids);
            i += 2;
            if (!isPunctAt(s, i, QLatin1String(",")))
                break;
            ++i;
        }
        return i;
    }

    // What a named sub-query returns; its column list, when it names every column, names them.
    std::shared_ptr<SelectInfo> cteInfo(const Seq &query, const QStringList &columnNames, const Ctes &ctes)
    {
        auto cte = std::make_shared<SelectInfo>(select(query, ctes));
        // A list of another length cannot be matched up with the columns, and the query's own
        // names are kept.
        if (columnNames.size() == cte->names.size())
            cte->names = columnNames;
        return cte;
    }

    static bool isCompoundWord(const Node &n)
    {
        return isWord(n, QLatin1String("UNION")) || isWord(n, QLatin1String("INTERSECT"))
               || isWord(n, QLatin1String("EXCEPT")) || isWord(n, QLatin1String("MINUS"));
    }

    // The branches after the first of a compound select whose first branch has its FROM at `from`.
    static std::vector<Seq> laterBranches(const Seq &s, qsizetype from)
    {
        std::vector<Seq> out;
        for (qsizetype k = from; k < qsizetype(s.size()); ++k) {
            if (!isCompoundWord(s[k]))
                continue;
            // Steps over ALL or DISTINCT, which would otherwise look like the start of the branch.
            qsizetype b = k + 1;
            if (isWordAt(s, b, QLatin1String("ALL")) || isWordAt(s, b, QLatin1String("DISTINCT")))
                ++b;
            qsizetype e = b;
            while (e < qsizetype(s.size()) && !isCompoundWord(s[e]))
                ++e;
            out.emplace_back(s.begin() + b, s.begin() + e);
            // The loop's increment brings k back to the compound word at e, which opens the next
            // branch.
            k = e - 1;
        }
        return out;
    }

    SelectInfo branchInfo(const Seq &branch, const Ctes &ctes)
    {
        // A branch may stand in parentheses; what counts is the select inside.
        if (branch.size() >= 1 && branch.front().group)
            return select(branch.front().kids, ctes);
        return select(branch, ctes);
    }

    // The groups within which Oracle compares values without a conversion: Number and Integer are
    // one, Date and DateTime another. None means that the text does not tell, or a kind without a
    // group such as Blob.
    enum class Family { None, Text, Number, Date };

    static Family familyOf(ValueKind k)
    {
        switch (k) {
        case ValueKind::Text:
            return Family::Text;
        case ValueKind::Number:
        case ValueKind::Integer:
            return Family::Number;
        case ValueKind::Date:
        case ValueKind::DateTime:
            return Family::Date;
        default:
            return Family::None;
        }
    }

    static void checkBranchTypes(const std::vector<SelectInfo> &infos)
    {
        if (infos.size() < 2)
            return;
        // Goes through the branches column by column. A NULL or another value of unknown kind fits
        // everything; a text column over a number column is refused as Oracle refuses it.
        for (size_t c = 0; c < infos.front().kinds.size(); ++c) {
            Family seen = Family::None;
            for (const SelectInfo &info : infos) {
                // With a star that was not resolved, or fewer columns, the positions no longer
                // correspond, so the check ends here.
                if (info.star || c >= info.kinds.size())
                    return;
                const Family f = familyOf(info.kinds[c]);
                if (f == Family::None)
                    continue;
                if (seen != Family::None && f != seen)
                    fail(QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
                seen = f;
            }
        }
    }

    void convertBranch(Seq &b, const std::vector<Source> &outer, const Ctes &ctes)
    {
        if (b.size() == 1 && b.front().group) {
            convert(b.front().kids, outer, ctes);
            return;
        }
        if (!isWordAt(b, 0, QLatin1String("SELECT")))
            return;
        // Marks off the FROM clause as [from, fromEnd), because walk() has to treat a sub-select
        // in it as a source and not as a value.
        qsizetype from = 1;
        while (from < qsizetype(b.size()) && !isWord(b[from], QLatin1String("FROM")))
            ++from;
        qsizetype fromEnd = from;
        while (fromEnd < qsizetype(b.size())
               && !(isWord(b[fromEnd], QLatin1String("WHERE")) || isWord(b[fromEnd], QLatin1String("GROUP"))
                    || isWord(b[fromEnd], QLatin1String("HAVING")) || isWord(b[fromEnd], QLatin1String("ORDER"))
                    || isWord(b[fromEnd], QLatin1String("CONNECT")) || isWord(b[fromEnd], QLatin1String("START"))))
            ++fromEnd;
        std::vector<Source> scope = from < qsizetype(b.size()) ? sources(b, from + 1, ctes) : std::vector<Source>();
        // The branch's own sources come first. column() searches in this order, so an alias of the
        // branch hides the same alias of an outer query.
        scope.insert(scope.end(), outer.begin(), outer.end());
        walk(b, scope, ctes, from, fromEnd, outer);
    }

    static bool startsSelect(const Seq &kids)
    {
        return isWordAt(kids, 0, QLatin1String("SELECT")) || isWordAt(kids, 0, QLatin1String("WITH"));
    }

    // One level of an expression (or of a whole branch, with its FROM clause at
    // [fromBegin, fromEnd)): sub-selects, comparisons and arithmetic.
    void walk(Seq &e, const std::vector<Source> &scope, const Ctes &ctes, qsizetype fromBegin, qsizetype fromEnd,
              const std::vector<Source> &outer)
    {
        for (qsizetype i = 0; i < qsizetype(e.size()); ++i) {
            Node &n = e[i];
            if (!n.group)
                continue;
            const bool inFrom = i > fromBegin && i < fromEnd;
            // An ordinary group, such as a call's arguments, is an expression of its own. The
            // range -1, -1 says that no node in it belongs to a FROM clause.
            if (!startsSelect(n.kids)) {
                walk(n.kids, scope, ctes, -1, -1, outer);
                // The flags were set by Rewriter::decodes(). The nodes inside have been converted
                // by walk() just before, so the kinds read here are the final ones.
                if (n.decode)
                    decodeResults(n.kids, scope);
                if (n.decodeSearches)
                    decodeSearches(n.kids, scope);
                continue;
            }
            if (inFrom) {
                convert(n.kids, outer, ctes);   // a source sees the outer query only
                continue;
            }
            // Elsewhere a sub-select sees the sources of this level, so that the columns it takes
            // from the outer query get their kinds too.
            convert(n.kids, scope, ctes);
            // After one of these words a sub-select may return many rows. After anything else, as
            // in "x = (SELECT ...)" or in a select list, it stands for one value.
            static const char *const setWords[] = {"IN", "EXISTS", "ANY", "ALL", "SOME", "FROM", "JOIN", "AS"};
            bool scalar = true;
            for (const char *w : setWords)
                scalar = scalar && !isWordAt(e, i - 1, QLatin1String(w));
            // the server refuses a second row of a scalar sub-select itself
            if (scalar && !m_pg)
                n.kids = singleRow(std::move(n.kids));
        }
        // Comes before comparisons(), which can put a whole side of a comparison into a call; its
        // arithmetic would then be out of reach for this level.
        textInArithmetic(e, scope);
        comparisons(e, scope);
        dateTexts(e, scope);
        if (m_pg) {
            dateArithmetic(e, scope);
            callArguments(e, scope);
        }
    }

    // A date written as text, as Oracle writes it: TO_CHAR(d) and a date in a concatenation
    // take the session's date format (the file keeps dates as day counts, the server's
    // timestamps have a text of their own). On the server, TO_CHAR(d, f) reads Oracle's
    // RR as well where f may hold it.
    void dateTexts(Seq &e, const std::vector<Source> &scope)
    {
        const auto isDate = [&](const Seq &arg) {
            try {
                const ValueKind k = kindOf(arg, scope);
                return k == ValueKind::Date || k == ValueKind::DateTime;
            } catch (const DbError &) {
                return false;   // an argument we do not read: left as the engine reads it
            }
        };
        // "x" as "x, ORA_NLS_DATE_FORMAT()"
        const auto withNlsFormat = [](Seq &kids) {
            kids.insert(kids.end(), {punct(QStringLiteral(",")), word(QStringLiteral("ORA_NLS_DATE_FORMAT")), groupOf({})});
        };
        for (qsizetype i = 0; i + 1 < qsizetype(e.size()); ++i) {
            // Only a name directly before a group is a call, and behind a dot it is a routine that
            // is not the built-in.
            if (!isGroupAt(e, i + 1) || isPunctAt(e, i - 1, QLatin1String(".")) || e[i].group)
                continue;
            const QString fn = e[i].tok.text.toUpper();
            const bool toChar = fn == u"TO_CHAR";
            if (!toChar && fn != u"ORA_CONCAT" && fn != u"CONCAT")
                continue;
            std::vector<Seq> args = splitAt(e[i + 1].kids, QLatin1String(","));
            if (args.empty() || args[0].empty())
                continue;
            if (toChar) {
                if (!isDate(args[0]))
                    continue;
                // "TO_CHAR(d)" becomes "TO_CHAR(d, ORA_NLS_DATE_FORMAT())".
                if (args.size() == 1)
                    withNlsFormat(e[i + 1].kids);
                // the server's own where the format is a literal without RR
                const bool plain = args.size() == 2 && args[1].size() == 1 && !args[1][0].group
                                   && args[1][0].tok.kind == TokenKind::String
                                   && !args[1][0].tok.text.contains(QLatin1String("RR"), Qt::CaseInsensitive);
                // `args` still holds the arguments as they were written. A call that has just been
                // given the session's format counts as not plain and becomes ORA_TO_CHAR on the
                // server, as does one whose format is a parameter or contains RR.
                if (m_pg && !plain)
                    e[i].tok.text = QStringLiteral("ORA_TO_CHAR");
                continue;
            }
            bool changed = false;
            // In a concatenation any of the operands can be a date: "ORA_CONCAT('D', d)" becomes
            // "ORA_CONCAT('D', TO_CHAR(d, ORA_NLS_DATE_FORMAT()))".
            for (Seq &a : args) {
                if (!isDate(a))
                    continue;
                Seq kids = std::move(a);
                withNlsFormat(kids);
                a = wrapped(m_pg ? QStringLiteral("ORA_TO_CHAR") : QStringLiteral("TO_CHAR"), std::move(kids));
                changed = true;
            }
            if (!changed)
                continue;
            e[i + 1].kids = joinedArguments(args);
        }
    }

    // A call's arguments written back, separated by commas.
    static Seq joinedArguments(const std::vector<Seq> &args)
    {
        // The reverse of splitAt() with a comma.
        Seq kids;
        for (size_t a = 0; a < args.size(); ++a) {
            if (a > 0)
                kids.push_back(punct(QStringLiteral(",")));
            kids.insert(kids.end(), args[a].begin(), args[a].end());
        }
        return kids;
    }

    static Seq wrapped(const QString &fn, Seq arg)
    {
        return {word(fn), groupOf(std::move(arg))};
    }

    // Arguments of the server's calls converted as Oracle converts them: GREATEST and LEAST
    // to the first argument's type (text or number), a number in CONCAT to its shortest
    // text (the server's keeps the scale: 2.50).
    void callArguments(Seq &e, const std::vector<Source> &scope)
    {
        for (qsizetype i = 0; i + 1 < qsizetype(e.size()); ++i) {
            const bool extreme = isWord(e[i], QLatin1String("ORA_GREATEST")) || isWord(e[i], QLatin1String("ORA_LEAST"));
            const bool concat = isWord(e[i], QLatin1String("CONCAT"));
            if ((!extreme && !concat) || !e[i + 1].group || isPunctAt(e, i - 1, QLatin1String(".")))
                continue;
            // The conversions are made on this copy and written back at the end. If an argument
            // cannot be read, the call keeps all its arguments as they were.
            std::vector<Seq> args = splitAt(e[i + 1].kids, QLatin1String(","));
            try {
                const Family first = extreme ? familyOf(kindOf(args[0], scope)) : Family::None;
                bool changed = false;
                // GREATEST and LEAST start at the second argument, since the first sets the type:
                // "ORA_GREATEST('10', 9)" becomes "ORA_GREATEST('10', TO_CHAR(9))". CONCAT has to
                // look at all of them.
                for (size_t a = extreme ? 1 : 0; a < args.size(); ++a) {
                    const ValueKind k = kindOf(args[a], scope);
                    QString fn;
                    // Asks for Number alone; an Integer has no scale to lose.
                    if (concat && k == ValueKind::Number)
                        fn = QStringLiteral("TO_CHAR");
                    else if (first == Family::Text && familyOf(k) == Family::Number)
                        fn = QStringLiteral("TO_CHAR");
                    else if (first == Family::Number && familyOf(k) == Family::Text)
                        fn = QStringLiteral("TO_NUMBER");
                    if (fn.isEmpty())
                        continue;
                    args[a] = wrapped(fn, std::move(args[a]));
                    changed = true;
                }
                if (!changed)
                    continue;
            } catch (const DbError &) {
                continue;   // an argument we do not read: left as the server reads it
            }
            e[i + 1].kids = joinedArguments(args);
        }
    }

    // The server's CASE of a DECODE: the expression and every search compare as the first
    // search's type, as on Oracle: as text when it is text (DECODE(1, '01', ...) does not
    // match), else as numbers.
    void decodeSearches(Seq &k, const std::vector<Source> &scope)
    {
        // decodes() writes "WHEN (x) IS NOT DISTINCT FROM (s)", so the expression is one node
        // behind WHEN, FROM five and the search six.
        std::vector<std::pair<qsizetype, qsizetype>> pairs;   // (expression, search) groups of each WHEN
        int depth = 0;
        for (qsizetype i = 0; i < qsizetype(k.size()); ++i) {
            if (isWord(k[i], QLatin1String("CASE")))
                ++depth;
            else if (isWord(k[i], QLatin1String("END")))
                --depth;
            else if (depth == 1 && isWord(k[i], QLatin1String("WHEN")) && isGroupAt(k, i + 1)
                     && isWordAt(k, i + 5, QLatin1String("FROM")) && isGroupAt(k, i + 6))
                pairs.emplace_back(i + 1, i + 6);
        }
        if (pairs.empty())
            return;
        const auto family = [&](qsizetype at) { return familyOf(kindOf(Seq{k[at]}, scope)); };
        try {
            // Dates and unknown kinds as the first search are left as they stand.
            const Family first = family(pairs.front().second);
            if (first != Family::Text && first != Family::Number)
                return;
            // The conversion goes inside the two groups, so no node of this level moves and the
            // noted positions stay right.
            for (const auto &[x, search] : pairs) {
                for (const qsizetype at : {x, search}) {
                    const Family f = family(at);
                    if (first == Family::Text && f == Family::Number)
                        k[at].kids = wrapped(QStringLiteral("TO_CHAR"), std::move(k[at].kids));
                    else if (first == Family::Number && f == Family::Text)
                        k[at].kids = wrapped(QStringLiteral("TO_NUMBER"), std::move(k[at].kids));
                }
            }
        } catch (const DbError &) {
        }
    }

    // CAST(x AS DATE), as the rewriter writes TRUNC(x) of a day difference.
    static bool isDayOf(const Seq &e)
    {
        // Recognises the two nodes by shape, the word CAST and a group that ends in DATE.
        return e.size() == 2 && isWord(e[0], QLatin1String("CAST")) && e[1].group && !e[1].kids.empty()
               && isWord(e[1].kids.back(), QLatin1String("DATE"));
    }

    // Oracle's date +/- n counts days, date - date gives days as a number; the server's
    // timestamps take an interval and give one.
    void dateArithmetic(Seq &e, const std::vector<Source> &scope)
    {
        for (qsizetype i = 1; i + 1 < qsizetype(e.size()); ++i) {
            const bool plus = isPunct(e[i], QLatin1String("+"));
            // Only a sign with an operand before it is an operation; "-1" at the start of an
            // expression is passed over.
            if ((!plus && !isPunct(e[i], QLatin1String("-"))) || !endsOperand(e[i - 1]))
                continue;
            qsizetype ls, re;
            try {
                ls = Rewriter::operandStart(e, i);
                re = Rewriter::operandEnd(e, i + 1, plus ? QLatin1String("+") : QLatin1String("-"));
            } catch (const DbError &) {
                continue;
            }
            Seq left(e.begin() + ls, e.begin() + i);
            Seq right(e.begin() + i + 1, e.begin() + re);
            // The difference of two DATEs is already an integer on the server, and EXTRACT(EPOCH
            // ...) cannot be taken from it.
            if (isDayOf(left) && isDayOf(right))
                continue;   // TRUNC(a) - TRUNC(b), already whole days
            const Family lf = familyOf(kindOf(left, scope));
            if (lf != Family::Date) {
                // n + date is date + n
                if (!plus || lf != Family::Number || familyOf(kindOf(right, scope)) != Family::Date)
                    continue;
                std::swap(left, right);
            }
            const Family rf = familyOf(kindOf(right, scope));
            Seq out;
            // The server gives an interval for two timestamps. Its length in seconds divided by
            // the 86400 of a day is Oracle's number of days: twelve hours are 43200 seconds and
            // give 0.5.
            if (rf == Family::Date && !plus) {
                Seq diff = left;
                diff.push_back(punct(QStringLiteral("-")));
                diff.insert(diff.end(), right.begin(), right.end());
                const Node day = number(QStringLiteral("86400"));
                out = {word(QStringLiteral("EXTRACT")),
                       groupOf({word(QStringLiteral("EPOCH")), word(QStringLiteral("FROM")), groupOf(std::move(diff))}),
                       punct(QStringLiteral("/")), day};
            } else if (rf == Family::Number || rf == Family::None) {
                Node oneDay;
                oneDay.tok.kind = TokenKind::String;
                oneDay.tok.text = QStringLiteral("1 day");
                // "d - 7" becomes "(d - (7) * INTERVAL '1 day')"; a fraction works too, since 0.5
                // of the interval is twelve hours.
                out = left;
                out.push_back(e[i]);
                out.insert(out.end(), {groupOf(right), punct(QStringLiteral("*")), word(QStringLiteral("INTERVAL")), oneDay});
            } else {
                continue;
            }
            e.erase(e.begin() + ls, e.begin() + re);
            e.insert(e.begin() + ls, groupOf(std::move(out)));
            // The result is now the group at `ls`, and arithmetic() types it as a date again, so a
            // chain such as "d + 1 - 2" goes on from it.
            i = ls;
        }
    }

    // (WITH ORA_Q (C) AS (sub-select) SELECT ORA_SINGLE_ROW(C) FROM ORA_Q)
    static Seq singleRow(Seq sub)
    {
        // The column list of the WITH names the column of the sub-select C, whatever it is called
        // inside, so the outer select can refer to it.
        const Node c = word(QStringLiteral("C"));
        return {word(QStringLiteral("WITH")), word(QStringLiteral("ORA_Q")), groupOf({c}), word(QStringLiteral("AS")),
                groupOf(std::move(sub)), word(QStringLiteral("SELECT")), word(QStringLiteral("ORA_SINGLE_ROW")),
                groupOf({c}), word(QStringLiteral("FROM")), word(QStringLiteral("ORA_Q"))};
    }

    static bool isComparison(const Node &n)
    {
        if (n.group || n.tok.kind != TokenKind::Punct)
            return false;
        // names() has already turned !=, ^= and ~= into <>.
        const QString &t = n.tok.text;
        return t == u"=" || t == u"<>" || t == u"<" || t == u">" || t == u"<=" || t == u">=";
    }

    // Where the operand of a comparison ends, reading from `at` in direction `dir`.
    static qsizetype comparandEdge(const Seq &e, qsizetype at, int dir)
    {
        // Returns the index of the node that stops it, or -1 or the size at the ends of the
        // sequence. Reading to the left, the operand therefore begins one behind the returned
        // index.
        qsizetype p = at;
        while (p >= 0 && p < qsizetype(e.size())) {
            const Node &n = e[p];
            // A CASE is stepped over as a whole, since its own keywords and comparisons would stop
            // the reading.
            if (dir > 0 && isWord(n, QLatin1String("CASE"))) {
                p = matchingEnd(e, p) + 1;
                continue;
            }
            if (dir < 0 && isWord(n, QLatin1String("END"))) {
                p = matchingCase(e, p) - 1;
                continue;
            }
            // Arithmetic operators do not stop it, so "a + b" in "a + b = c" is one operand, while
            // AND, WHERE, THEN and other keywords do.
            if (isPunct(n, QLatin1String(",")) || isComparison(n) || isPunct(n, QLatin1String(";"))
                || (isKeyword(n) && !isWord(n, QLatin1String("NULL"))))
                break;
            p += dir;
        }
        return p;
    }

    static void wrapToNumber(Seq &e, qsizetype b, qsizetype end, const QString &fn = QStringLiteral("TO_NUMBER"))
    {
        // Replaces the nodes [b, end) by two, the function name and a group. What follows moves by
        // 2 - (end - b), and callers that go on from an index have to allow for it.
        Seq inner(e.begin() + b, e.begin() + end);
        e.erase(e.begin() + b, e.begin() + end);
        e.insert(e.begin() + b, {word(fn), groupOf(std::move(inner))});
    }

    static bool hasArithmetic(const Seq &e, qsizetype b, qsizetype end)
    {
        // Starts behind the first node, which can only be a sign or the beginning of an operand.
        for (qsizetype i = b + 1; i < end; ++i)
            if ((isPunct(e[i], QLatin1String("+")) || isPunct(e[i], QLatin1String("-"))
                 || isPunct(e[i], QLatin1String("*")) || isPunct(e[i], QLatin1String("/")))
                && endsOperand(e[i - 1]))
                return true;
        return false;
    }

    // A text compared with a number is read as a number, as Oracle does.
    Family familyOfRange(const Seq &e, qsizetype b, qsizetype end, const std::vector<Source> &scope)
    {
        return familyOf(kindOf(Seq(e.begin() + b, e.begin() + end), scope));
    }

    // x [NOT] BETWEEN a AND b, x [NOT] IN (a, b, ...): a text beside numbers is read as a number.
    void rangesAndLists(Seq &e, const std::vector<Source> &scope)
    {
        for (qsizetype i = 1; i < qsizetype(e.size()); ++i) {
            const bool between = isWord(e[i], QLatin1String("BETWEEN"));
            const bool in = isWord(e[i], QLatin1String("IN")) && isGroupAt(e, i + 1);
            if (!between && !in)
                continue;
            try {
                // In "x NOT IN (...)" the operand ends before the NOT.
                const qsizetype leftEnd = isWordAt(e, i - 1, QLatin1String("NOT")) ? i - 1 : i;
                const qsizetype lb = comparandEdge(e, leftEnd - 1, -1) + 1;
                // No operand on the left means that there is nothing to compare types with.
                if (lb >= leftEnd)
                    continue;
                const Family x = familyOfRange(e, lb, leftEnd, scope);
                if (between) {
                    // The first bound ends at the AND that belongs to BETWEEN, the second where
                    // any comparand would.
                    const qsizetype ea = comparandEdge(e, i + 1, 1);
                    if (!isWordAt(e, ea, QLatin1String("AND")))
                        continue;
                    const qsizetype eb = comparandEdge(e, ea + 1, 1);
                    const Family b = familyOfRange(e, ea + 1, eb, scope);
                    const Family a = familyOfRange(e, i + 1, ea, scope);
                    if (x == Family::Number) {
                        // The second bound is wrapped first, so that the positions of the first
                        // are still right afterwards.
                        if (b == Family::Text)
                            wrapToNumber(e, ea + 1, eb);
                        if (a == Family::Text)
                            wrapToNumber(e, i + 1, ea);
                    } else if (x == Family::Text && (a == Family::Number || b == Family::Number)) {
                        wrapToNumber(e, lb, leftEnd);
                        // Follows the BETWEEN to its new place: wrapping "T.C" turns three nodes
                        // into two, so it has moved by 2 - 3 = -1; wrapping a single node moves it
                        // by +1.
                        i += 2 - (leftEnd - lb);
                    }
                    continue;
                }
                Seq &items = e[i + 1].kids;
                if (startsSelect(items)) {
                    // x IN (SELECT c ...): the text of the two is read as a number
                    const Family f = familyOf(kindOf(Seq{e[i + 1]}, scope));
                    if (x == Family::Text && f == Family::Number) {
                        wrapToNumber(e, lb, leftEnd);
                        i += 2 - (leftEnd - lb);
                    } else if (x == Family::Number && f == Family::Text) {
                        // The conversion is put around the sub-select's column: "(WITH ORA_Q (C)
                        // AS (SELECT ...) SELECT TO_NUMBER(C) FROM ORA_Q)". The select itself
                        // stays untouched, whatever its column is.
                        const Node c = word(QStringLiteral("C"));
                        items = {word(QStringLiteral("WITH")), word(QStringLiteral("ORA_Q")), groupOf({c}),
                                 word(QStringLiteral("AS")), groupOf(std::move(items)), word(QStringLiteral("SELECT")),
                                 word(QStringLiteral("TO_NUMBER")), groupOf({c}), word(QStringLiteral("FROM")),
                                 word(QStringLiteral("ORA_Q"))};
                    }
                    continue;
                }
                bool numbers = false;
                qsizetype start = 0;
                // Runs one past the last node, so that the last item, which has no comma behind
                // it, is handled like the others.
                for (qsizetype k = 0; k <= qsizetype(items.size()); ++k) {
                    if (k < qsizetype(items.size()) && !isPunct(items[k], QLatin1String(",")))
                        continue;
                    const Family f = familyOfRange(items, start, k, scope);
                    if (x == Family::Number && f == Family::Text) {
                        wrapToNumber(items, start, k);
                        // The wrapped item is two nodes long and ends at start + 2, where its
                        // comma or the end of the list now stands.
                        k = start + 2;
                    }
                    numbers = numbers || f == Family::Number;
                    start = k + 1;
                }
                // One number in the list is enough for a text x to be read as a number; a list of
                // texts compares as text.
                if (x == Family::Text && numbers) {
                    wrapToNumber(e, lb, leftEnd);
                    i += 2 - (leftEnd - lb);
                }
            } catch (const DbError &) {
            }
        }
    }

    void comparisons(Seq &e, const std::vector<Source> &scope)
    {
        rangesAndLists(e, scope);
        for (qsizetype i = 0; i < qsizetype(e.size()); ++i) {
            if (!isComparison(e[i]))
                continue;
            try {
                const qsizetype lb = comparandEdge(e, i - 1, -1) + 1;
                const qsizetype re = comparandEdge(e, i + 1, 1);
                // An empty side is left alone. This is also the way out for "= ANY (...)", where
                // the keyword stops the reading at once.
                if (lb >= i || re <= i + 1)
                    continue;
                const Family l = familyOf(kindOf(Seq(e.begin() + lb, e.begin() + i), scope));
                const Family r = familyOf(kindOf(Seq(e.begin() + i + 1, e.begin() + re), scope));
                if (l == Family::Text && r == Family::Number) {
                    wrapToNumber(e, lb, i);
                    // The left side is two nodes long now, so the comparison stands at lb + 2.
                    // Without this the loop would go on from a wrong place.
                    i = lb + 2;
                } else if (l == Family::Number && r == Family::Text) {
                    wrapToNumber(e, i + 1, re);
                } else if (l == Family::Number && r == Family::Number) {
                    // Arithmetic compares by its decimal value: 0.1 + 0.2 = 0.3 holds.
                    const QString decimal = QStringLiteral("ORA_DECIMAL");
                    // The right side is wrapped first, because wrapping the left one moves
                    // everything behind it.
                    if (hasArithmetic(e, i + 1, re))
                        wrapToNumber(e, i + 1, re, decimal);
                    if (hasArithmetic(e, lb, i)) {
                        wrapToNumber(e, lb, i, decimal);
                        i = lb + 2;
                    }
                }
            } catch (const DbError &) {
                // an expression we do not read: left as SQLite reads it
            }
        }
    }

    // A DECODE's results take its first result's type, as on Oracle: a number beside a first
    // text result is written as text, a text beside a first number read as a number.
    void decodeResults(Seq &k, const std::vector<Source> &scope)
    {
        std::vector<std::pair<qsizetype, qsizetype>> results;
        qsizetype start = -1;
        // A result runs from behind THEN or ELSE to the next WHEN, ELSE or END. The searches lie
        // between WHEN and THEN and are not collected.
        for (qsizetype i = 0; i < qsizetype(k.size()); ++i) {
            const bool opens = isWord(k[i], QLatin1String("THEN")) || isWord(k[i], QLatin1String("ELSE"));
            if (opens || isWord(k[i], QLatin1String("WHEN")) || isWord(k[i], QLatin1String("END"))) {
                if (start >= 0 && i > start)
                    results.emplace_back(start, i);
                start = opens ? i + 1 : -1;
            }
        }
        // With a single result there is nothing to bring into line.
        if (results.size() < 2)
            return;
        Family first = Family::None;
        try {
            first = familyOfRange(k, results[0].first, results[0].second, scope);
        } catch (const DbError &) {
            return;
        }
        if (first != Family::Text && first != Family::Number)
            return;
        for (size_t r = results.size() - 1; r >= 1; --r) {   // from the back: the earlier spans stay where they are
            const auto [b, end] = results[r];
            // A bare NULL fits any type.
            if (end - b == 1 && isWord(k[b], QLatin1String("NULL")))
                continue;
            Family f = Family::None;
            try {
                f = familyOfRange(k, b, end, scope);
            } catch (const DbError &) {
                continue;
            }
            // "THEN 'a' ... ELSE 1" gets "ELSE CAST(1 AS TEXT)", while "THEN 1 ... ELSE 'a'" gets
            // "ELSE TO_NUMBER('a')".
            if (first == Family::Text && f == Family::Number) {
                Seq inner(k.begin() + b, k.begin() + end);
                inner.push_back(word(QStringLiteral("AS")));
                inner.push_back(word(QStringLiteral("TEXT")));
                k.erase(k.begin() + b, k.begin() + end);
                k.insert(k.begin() + b, {word(QStringLiteral("CAST")), groupOf(std::move(inner))});
            } else if (first == Family::Number && f == Family::Text) {
                wrapToNumber(k, b, end);
            }
        }
    }

    // Text in arithmetic is read as a number: '1a' + 1 raises ORA-01722.
    void textInArithmetic(Seq &e, const std::vector<Source> &scope)
    {
        for (qsizetype i = 1; i < qsizetype(e.size()); ++i) {
            const Node &op = e[i];
            const bool arith = isPunct(op, QLatin1String("+")) || isPunct(op, QLatin1String("-"))
                               || isPunct(op, QLatin1String("*")) || isPunct(op, QLatin1String("/"));
            if (!arith || !endsOperand(e[i - 1]))
                continue;
            try {
                // The right operand is handled first, so the positions on the left are still right
                // when their turn comes.
                const qsizetype re = Rewriter::operandEnd(e, i + 1, QLatin1String("+"));
                if (familyOf(kindOf(Seq(e.begin() + i + 1, e.begin() + re), scope)) == Family::Text
                    && !isPunct(e[i + 1], QLatin1String("-")) && !isPunct(e[i + 1], QLatin1String("+")))
                    wrapToNumber(e, i + 1, re);
                const qsizetype lb = Rewriter::operandStart(e, i);
                if (familyOf(kindOf(Seq(e.begin() + lb, e.begin() + i), scope)) == Family::Text
                    && !isPunct(e[lb], QLatin1String("-")) && !isPunct(e[lb], QLatin1String("+"))) {
                    wrapToNumber(e, lb, i);
                    // Back onto the operator, which has moved with the wrapping of the left
                    // operand.
                    i = lb + 2;
                }
            } catch (const DbError &) {
            }
        }
    }

    void expandStar(const std::vector<Source> &scope, const QString &qualifier, SelectInfo &info)
    {
        for (const Source &src : scope) {
            // "T.*" takes the columns of T only; a bare star takes those of all sources, in the
            // order of the FROM clause.
            if (!qualifier.isEmpty() && src.alias != qualifier)
                continue;
            if (src.sub) {
                // A star left open in a sub-select leaves this list open as well.
                info.star = info.star || src.sub->star;
                info.names << src.sub->names;
                info.kinds.insert(info.kinds.end(), src.sub->kinds.begin(), src.sub->kinds.end());
            } else if (!src.relation.isEmpty()) {
                const auto cols = m_catalog.columns(src.relation);
                // A relation whose columns the catalog does not list leaves the number of columns
                // open.
                if (cols.isEmpty())
                    info.star = true;
                for (const auto &[name, decl] : cols) {
                    info.names << name.toUpper();
                    info.kinds.push_back(valueKindOfDeclType(decl));
                }
            } else {
                info.star = true;
            }
        }
    }

    std::vector<Source> sources(const Seq &s, qsizetype i, const Ctes &ctes)
    {
        std::vector<Source> out;
        // True where a table or sub-select may come: at the start and after a comma or a join
        // word. Once one has been read it is false, so the names in an ON condition are not taken
        // for tables.
        bool expectSource = true;
        for (; i < qsizetype(s.size()); ++i) {
            const Node &n = s[i];
            const QString up = n.group ? QString() : n.tok.text.toUpper();
            const bool isWordNode = !n.group && n.tok.kind == TokenKind::Word;
            if (isWordNode
                && isOneOf(up, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "MINUS",
                                "CONNECT", "START", "WINDOW", "LIMIT"}))
                break;
            if (isPunct(n, QLatin1String(","))
                || (isWordNode && isOneOf(up, {"LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL", "JOIN"}))) {
                expectSource = true;
                continue;
            }
            if (!expectSource)
                continue;
            expectSource = false;
            Source src;
            if (n.group) {
                if (!isWordAt(n.kids, 0, QLatin1String("SELECT")) && !isWordAt(n.kids, 0, QLatin1String("WITH")))
                    continue;
                // The sub-select is read without the sources beside it, as it cannot see them; the
                // WITH names are passed on.
                src.sub = std::make_shared<SelectInfo>(select(n.kids, ctes));
            } else if (isName(n)) {
                src.relation = n.tok.text.toUpper();
                src.alias = src.relation;
                // A name of the WITH list takes its columns from there.
                if (auto it = ctes.constFind(src.relation); it != ctes.constEnd())
                    src.sub = *it;
            } else {
                continue;
            }
            qsizetype a = i + 1;
            if (isWordAt(s, a, QLatin1String("AS")))
                ++a;
            if (a < qsizetype(s.size()) && isName(s[a])) {
                src.alias = s[a].tok.text.toUpper();
                // Steps over the alias, which would otherwise be the next node to be looked at.
                i = a;
            }
            out.push_back(std::move(src));
        }
        return out;
    }

    ValueKind column(const std::vector<Source> &scope, const QString &qualifier, const QString &name)
    {
        // The kind of a column, or None if no source has it. Without a qualifier the first source
        // that has a column of the name decides.
        const QString col = name.toUpper();
        for (const Source &src : scope) {
            if (!qualifier.isEmpty() && src.alias != qualifier.toUpper())
                continue;
            if (src.sub) {
                const qsizetype idx = src.sub->names.indexOf(col);
                if (idx >= 0)
                    return src.sub->kinds[idx];
            } else if (!src.relation.isEmpty()) {
                for (const auto &[c, decl] : m_catalog.columns(src.relation))
                    if (c.compare(col, Qt::CaseInsensitive) == 0)
                        return valueKindOfDeclType(decl);
            }
            // The first source with the alias is the one meant. The search ends there, so that an
            // outer source with the same alias is not asked.
            if (!qualifier.isEmpty())
                break;
        }
        return ValueKind::None;
    }

    ValueKind firstKind(const std::vector<Seq> &exprs, const std::vector<Source> &scope)
    {
        // NULL and expressions of unknown kind are passed over: for "NVL(NULL, 'a')" the text
        // decides.
        for (const Seq &e : exprs)
            if (ValueKind k = kindOf(e, scope); k != ValueKind::None)
                return k;
        return ValueKind::None;
    }

    ValueKind kindOf(const Seq &e, const std::vector<Source> &scope)
    {
        // Decides by the shape of the expression: a single node, "A.X", a call, a CASE, and else
        // arithmetic. None means that the text does not tell, and callers then mostly leave the
        // expression alone.
        if (e.empty())
            return ValueKind::None;
        if (e.size() == 1) {
            const Node &n = e.front();
            if (n.group) {
                if (isWordAt(n.kids, 0, QLatin1String("SELECT")) || isWordAt(n.kids, 0, QLatin1String("WITH"))) {
                    // As a value, a sub-select has the kind of its first column.
                    const SelectInfo sub = select(n.kids);
                    return sub.kinds.empty() ? ValueKind::None : sub.kinds.front();
                }
                return kindOf(n.kids, scope);
            }
            // Asked before the token's kind, which is Number or String for a date literal.
            if (n.literalKind != ValueKind::None)
                return n.literalKind;
            switch (n.tok.kind) {
            case TokenKind::Sysdate:
                return ValueKind::DateTime;
            case TokenKind::String:
                return ValueKind::Text;
            case TokenKind::Number:
                return ValueKind::Number;
            case TokenKind::Param:
                // Parameters are counted from zero; one beyond the kinds that the caller gave has
                // an unknown kind.
                return n.tok.param >= 0 && size_t(n.tok.param) < m_paramKinds.size() ? m_paramKinds[n.tok.param]
                                                                                      : ValueKind::None;
            default:
                break;
            }
            if (isName(n))
                return column(scope, QString(), n.tok.text);
            return ValueKind::None;
        }
        if (e.size() == 3 && isName(e[0]) && isPunct(e[1], QLatin1String(".")) && isName(e[2]))
            return column(scope, e[0].tok.text, e[2].tok.text);
        if (e.size() == 2 && isName(e[0]) && e[1].group)
            return call(e[0].tok.text.toUpper(), splitAt(e[1].kids, QLatin1String(",")), scope);
        if (isWord(e.front(), QLatin1String("CASE")) && isWord(e.back(), QLatin1String("END")))
            return caseKind(e, scope);
        return arithmetic(e, scope);
    }

    // `fn` is in upper case. Both Oracle's names and those written by the Rewriter are listed,
    // because kinds are read before, during and after the conversion.
    ValueKind call(const QString &fn, const std::vector<Seq> &args, const std::vector<Source> &scope)
    {
        if (isOneOf(fn, {"TO_DATE", "ORA_TO_DATE"}))
            return ValueKind::Date;
        if (isOneOf(fn, {"SYSDATE"}))
            return ValueKind::DateTime;
        if (isOneOf(fn, {"TO_CHAR", "LPAD", "RPAD", "SUBSTR", "TRIM", "LTRIM", "RTRIM", "UPPER", "LOWER",
                         "ORA_CONCAT", "CONCAT", "REPLACE", "INITCAP", "USER"}))
            return ValueKind::Text;
        if (isOneOf(fn, {"COUNT", "SUM", "AVG", "TO_NUMBER", "LENGTH", "INSTR", "MOD", "ABS", "SIGN", "FLOOR",
                         "CEIL", "POWER", "SQRT", "MONTHS_BETWEEN", "ORA_DIVISOR", "ORA_DECIMAL", "ORA_MOD"}))
            return ValueKind::Number;
        // The argument of a CAST is one part, "x AS TYPE"; its last word is the type if AS stands
        // before it.
        if (fn == u"CAST" && !args.empty() && args[0].size() >= 2
            && isWord(args[0][args[0].size() - 2], QLatin1String("AS")))
            return valueKindOfDeclType(args[0].back().tok.text);
        if (args.empty())
            return ValueKind::None;
        if (isOneOf(fn, {"TRUNC", "ROUND"})) {
            const ValueKind k = kindOf(args[0], scope);
            if (k == ValueKind::None)
                return k;   // TRUNC(:P) of a date or of a number
            return k == ValueKind::Date || k == ValueKind::DateTime ? ValueKind::Date : ValueKind::Number;
        }
        // The month built-ins always return a date, even of a text or a parameter.
        if (isOneOf(fn, {"ADD_MONTHS", "LAST_DAY", "NEXT_DAY"}))
            return kindOf(args[0], scope) == ValueKind::DateTime ? ValueKind::DateTime : ValueKind::Date;
        if (isOneOf(fn, {"MIN", "MAX", "GREATEST", "LEAST", "ORA_GREATEST", "ORA_LEAST", "ORA_SINGLE_ROW"}))
            return kindOf(args[0], scope);
        // the server's form of ||: NULLIF(CONCAT(...), '')
        if (m_pg && fn == u"NULLIF")
            return kindOf(args[0], scope);
        // Oracle gives NVL and COALESCE the type of the first argument.
        if (isOneOf(fn, {"NVL", "COALESCE"}))
            return firstKind(args, scope);
        // NVL2(x, a, b) returns a or b, so x is left out.
        if (fn == u"NVL2")
            return firstKind(std::vector<Seq>(args.begin() + 1, args.end()), scope);
        if (fn == u"DECODE") {
            std::vector<Seq> results;
            // Results stand at 2, 4 and so on. An even number of arguments means that a default
            // closes the list: in "DECODE(x, 1, 'A', 'B')" there are four, with the result at 2
            // and the default at 3.
            for (size_t r = 2; r < args.size(); r += 2)
                results.push_back(args[r]);
            if (args.size() >= 4 && args.size() % 2 == 0)
                results.push_back(args.back());
            return firstKind(results, scope);
        }
        return ValueKind::None;
    }

    ValueKind caseKind(const Seq &e, const std::vector<Source> &scope)
    {
        int depth = 0;
        std::vector<Seq> results;
        Seq part;
        bool collecting = false;
        for (const Node &n : e) {
            // The first CASE only raises the depth from 0 to 1 and goes on below; a nested one is
            // copied into the part being collected.
            if (isWord(n, QLatin1String("CASE")) && depth++ > 0) {
                part.push_back(n);
                continue;
            }
            if (isWord(n, QLatin1String("END"))) {
                if (--depth > 0) {
                    part.push_back(n);
                    continue;
                }
                if (collecting)
                    results.push_back(part);   // the last THEN or the ELSE
                break;
            }
            // At depth one each of these words ends the part before it. The part is kept if THEN
            // or ELSE opened it and dropped if it was a condition.
            if (depth == 1 && (isWord(n, QLatin1String("WHEN")) || isWord(n, QLatin1String("ELSE"))
                               || isWord(n, QLatin1String("THEN")) || isWord(n, QLatin1String("END")))) {
                if (collecting)
                    results.push_back(part);
                part.clear();
                collecting = isWord(n, QLatin1String("THEN")) || isWord(n, QLatin1String("ELSE"));
                continue;
            }
            if (collecting)
                part.push_back(n);
        }
        // "CASE WHEN a = 1 THEN NULL ELSE 'x' END" has the results NULL and 'x', and the second
        // makes it a text.
        return firstKind(results, scope);
    }

    static bool hasParam(const Seq &e)
    {
        for (const Node &n : e)
            if (n.group ? hasParam(n.kids) : n.tok.kind == TokenKind::Param)
                return true;
        return false;
    }

    // Arithmetic: date + n and date - n are dates, date - date is a number of days.
    ValueKind arithmetic(const Seq &e, const std::vector<Source> &scope)
    {
        // Cuts the expression into terms at the binary plus and minus signs and keeps the sign
        // with each; the first term counts as added.
        std::vector<std::pair<int, Seq>> terms{{1, {}}};
        bool multiplies = false;
        for (size_t i = 0; i < e.size(); ++i) {
            const Node &n = e[i];
            const bool sign = isPunct(n, QLatin1String("+")) || isPunct(n, QLatin1String("-"));
            // A sign at the start, or behind another operator, belongs to its term: in "a * -1" no
            // new term begins.
            if (sign && i > 0 && endsOperand(e[i - 1])) {
                terms.push_back({isPunct(n, QLatin1String("-")) ? -1 : 1, {}});
                continue;
            }
            if (isPunct(n, QLatin1String("*")) || isPunct(n, QLatin1String("/")))
                multiplies = true;
            else if (!n.group && n.tok.kind == TokenKind::Punct && !sign && !n.tok.isPunct(QLatin1String(".")))
                return ValueKind::None;   // a comparison or something else we do not read
            if (isKeyword(n) && !isWord(n, QLatin1String("CASE")) && !isWord(n, QLatin1String("END")))
                return ValueKind::None;
            terms.back().second.push_back(n);
        }
        // A single term is a number if something is multiplied or divided in it. Otherwise its
        // shape is one that is not read here.
        if (terms.size() < 2)
            return multiplies ? ValueKind::Number : ValueKind::None;
        // Dates added count one, subtracted minus one: a date is left where they sum to one
        // (d + n, n + d, d - d + d), days where they sum to none.
        int dates = 0;
        ValueKind kind = ValueKind::None;
        // "d + 7" sums to 1 and keeps the kind of d; "d1 - d2" sums to 0 and is a number. Where a
        // Date and a DateTime both take part, DateTime wins, since the time of day can show in the
        // result.
        for (const auto &[sign, t] : terms) {
            const ValueKind k = kindOf(t, scope);
            if (k == ValueKind::Date || k == ValueKind::DateTime) {
                dates += sign;
                if (kind != ValueKind::DateTime)
                    kind = k;
            } else if (k == ValueKind::None && sign < 0 && hasParam(t)) {
                return ValueKind::None;   // date - :P is a date or a number: the text does not tell
            }
        }
        return dates == 1 ? kind : ValueKind::Number;
    }

    Catalog &m_catalog;
    // Held by reference, so the vector must live as long as the Typer.
    const std::vector<ValueKind> &m_paramKinds;
    bool m_pg;
};

// ------------------------------------------------------------------ emitting

class Emitter
{
public:
    Emitter(int sysdateSlot, Dialect dialect) : m_sysdateSlot(sysdateSlot), m_pg(dialect == Dialect::Postgres) {}

    AdaptedStatement statement(const Seq &s)
    {
        AdaptedStatement st;
        QString out;
        emitSeq(s, out, st);
        st.sql = out;
        // A parameter used twice in the text is listed once, and the set brings the indexes into
        // ascending order.
        std::set<int> unique(st.params.begin(), st.params.end());
        st.params.assign(unique.begin(), unique.end());
        return st;
    }

private:
    void emitSeq(const Seq &s, QString &out, AdaptedStatement &st)
    {
        const Node *prev = nullptr;
        for (size_t i = 0; i < s.size(); ++i) {
            const Node &n = s[i];
            // a sign stays with its operand: "-1", not "- 1"
            const bool afterUnarySign = prev && (isPunct(*prev, QLatin1String("-")) || isPunct(*prev, QLatin1String("+")))
                                        && (i < 2 || !endsOperand(s[i - 2]));
            // In "a - -1" the second minus follows a binary one, since a ends an operand. It
            // therefore gets its space, and no "--" arises that would start a comment.
            if (prev && !afterUnarySign && needsSpace(*prev, n))
                out += u' ';
            if (n.group) {
                out += u'(';
                emitSeq(n.kids, out, st);
                out += u')';
            } else {
                out += text(n, st);
            }
            prev = &n;
        }
    }

    static bool needsSpace(const Node &prev, const Node &n)
    {
        if (!prev.group && (prev.tok.isPunct(QLatin1String(".")) || prev.tok.isPunct(QLatin1String("("))))
            return false;
        if (!n.group && (n.tok.isPunct(QLatin1String(".")) || n.tok.isPunct(QLatin1String(","))
                         || n.tok.isPunct(QLatin1String(")")) || n.tok.isPunct(QLatin1String(";"))))
            return false;
        // A keyword keeps its space, as in "IN (1, 2)", while a function name takes its
        // parenthesis directly.
        if (n.group && !prev.group && (prev.tok.kind == TokenKind::Word && !isKeyword(prev)))
            return false;   // a call
        return true;
    }

    QString text(const Token &t, AdaptedStatement &st)
    {
        switch (t.kind) {
        case TokenKind::Word: {
            const QString up = t.text.toUpper();
            // Neither engine takes a # in a name without quotes. Quoting makes the case count, so
            // the name is given in upper case, as Oracle keeps unquoted names.
            if (up.contains(u'#'))
                return u'"' + up + u'"';
            return up;
        }
        case TokenKind::QuotedIdent:
        case TokenKind::Number:
        case TokenKind::Punct:
            return t.text;
        case TokenKind::String: {
            QString v = t.text;
            // The token holds the text without its outer quotes; a quote inside is doubled, so
            // that it's is printed as 'it''s'.
            v.replace(u'\'', QStringLiteral("''"));
            return u'\'' + v + u'\'';
        }
        case TokenKind::Param:
            st.params.push_back(t.param);
            // Indexes count from 0 and placeholders from 1. The number is written out, so a
            // parameter used in two places is bound once.
            return (m_pg ? u'$' : u'?') + QString::number(t.param + 1);
        case TokenKind::Sysdate:
            st.usesSysdate = true;
            // The cast gives the parameter a type, which the server cannot always infer from the
            // text, and whole seconds, as Oracle's SYSDATE has.
            if (m_pg)
                return QStringLiteral("CAST($%1 AS TIMESTAMP(0))").arg(m_sysdateSlot);
            return u'?' + QString::number(m_sysdateSlot);
        }
        return t.text;
    }

    QString text(const Node &n, AdaptedStatement &st)
    {
        // A date literal is a string token on the server and needs the cast to be compared as a
        // date. On SQLite it is a number and is printed as such.
        if (m_pg && n.literalKind != ValueKind::None && n.tok.kind == TokenKind::String)
            return QStringLiteral("CAST(%1 AS TIMESTAMP(0))").arg(text(n.tok, st));
        return text(n.tok, st);
    }

    int m_sysdateSlot;
    bool m_pg;
};

// ------------------------------------------------------------------ statements

void checkTokens(const std::vector<Token> &tokens)
{
    static const QSet<QString> allowed = [] {
        QSet<QString> a;
        for (const char *p : {"(", ")", ",", ".", ";", "+", "-", "*", "/", "=", "<", ">", "<=", ">=",
                              "<>", "!=", "^=", "~=", "||"})
            a.insert(QLatin1String(p));
        return a;
    }();
    // Looks at punctuation only. It runs before the tree is built, so that a sign the adapter
    // cannot carry over is named in the message and not met later as an unreadable operand.
    for (const Token &t : tokens) {
        if (t.kind != TokenKind::Punct || allowed.contains(t.text))
            continue;
        if (t.text == u":")
            fail(QStringLiteral("A literal colon (\"::\") outside strings and comments cannot be run"));
        if (t.text == u":=")
            fail(QStringLiteral("PL/SQL assignments (:=) are not supported"));
        if (t.text == u"@")
            fail(QStringLiteral("Database links (@) are not supported"));
        fail(QStringLiteral("Unexpected '%1' in the statement text").arg(t.text));
    }
}

AdaptedStatement plainStatement(Seq s, Catalog &catalog, int sysdateSlot, bool withKinds,
                                const std::vector<ValueKind> &paramKinds)
{
    if (s.empty())
        fail(QStringLiteral("Empty statement"));
    // Takes its own copy of the statement and changes it step by step; the rewriting has to be
    // complete before the Typer reads it.
    Rewriter(catalog).adapt(s);
    // Oracle lets FROM be left out after DELETE, the other two do not. The table's name is a
    // single word by now if it had a host schema.
    if (isWord(s.front(), QLatin1String("DELETE")) && !isWordAt(s, 1, QLatin1String("FROM")))
        s.insert(s.begin() + 1, word(QStringLiteral("FROM")));
    // INSERT, UPDATE and DELETE go without the Typer, so their implicit conversions are left to
    // the engine.
    if (isWord(s.front(), QLatin1String("SELECT")) || isWord(s.front(), QLatin1String("WITH")))
        Typer(catalog, paramKinds).convert(s);
    AdaptedStatement st = Emitter(sysdateSlot, catalog.dialect()).statement(s);
    if (withKinds && (isWord(s.front(), QLatin1String("SELECT")) || isWord(s.front(), QLatin1String("WITH")))) {
        // Read from the converted tree. With a star that could not be resolved the kinds would not
        // line up with the columns, so none are given.
        const SelectInfo info = Typer(catalog, paramKinds).select(s);
        if (!info.star)
            st.columnKinds = info.kinds;
    }
    return st;
}

void blockStatements(const Seq &s, Catalog &catalog, AdaptedText &out, const std::vector<ValueKind> &paramKinds)
{
    // BEGIN body END [label] [;]
    qsizetype end = qsizetype(s.size()) - 1;
    // `end` is moved back over a closing semicolon and a label until it stands on the END of the
    // block; the body lies between BEGIN and that node.
    if (end >= 0 && isPunct(s[end], QLatin1String(";")))
        --end;
    if (end >= 1 && !isWord(s[end], QLatin1String("END")) && isWord(s[end - 1], QLatin1String("END")))
        --end;   // END label
    if (end < 1 || !isWord(s[end], QLatin1String("END")))
        fail(QStringLiteral("BEGIN without END in the statement text"));
    const Seq body(s.begin() + 1, s.begin() + end);
    // Semicolons in strings are parts of tokens and do not split. The empty part behind the last
    // semicolon is passed over.
    for (const Seq &part : splitAt(body, QLatin1String(";"))) {
        if (part.empty())
            continue;
        const QString first = part.front().group ? QString() : part.front().tok.text.toUpper();
        // PL/SQL's NULL statement does nothing. A block of nothing else gives no statements, and
        // adapt() marks it as a no-op.
        if (part.size() == 1 && first == u"NULL")
            continue;
        if (first == u"INSERT" || first == u"UPDATE" || first == u"DELETE") {
            out.statements.push_back(plainStatement(part, catalog, out.sysdateSlot, false, paramKinds));
            continue;
        }
        static const QSet<QString> unsupported = [] {
            QSet<QString> u;
            for (const char *w : {"BEGIN", "DECLARE", "IF", "FOR", "WHILE", "LOOP", "EXCEPTION", "COMMIT",
                                  "ROLLBACK", "SELECT", "RETURN", "RAISE", "EXECUTE", "END", "NULL"})
                u.insert(QLatin1String(w));
            return u;
        }();
        Seq call = part;
        // Turns a routine's host name, dotted or not, into one word and adds the parentheses if
        // they are missing. The test below relies on this: a call is then a name with at most one
        // group behind it.
        Rewriter(catalog).adapt(call);
        // `first` comes from the text before the rewriting, so the words of unsupported PL/SQL are
        // recognised as they were written.
        const bool isCall = !call.front().group && call.front().tok.kind == TokenKind::Word
                            && !unsupported.contains(first)
                            && (call.size() == 1 || (call.size() == 2 && call[1].group));
        if (!isCall)
            fail(QStringLiteral("Only calls of stored routines, INSERT, UPDATE and DELETE can stand "
                                "inside BEGIN ... END"));
        // A name without a schema does not pass through hostName() and may still lack its
        // parentheses.
        if (call.size() == 1)
            call.push_back(groupOf({}));
        // the server's stored procedures are called; the embedded routines are functions
        call.insert(call.begin(), word(catalog.dialect() == Dialect::Postgres ? QStringLiteral("CALL")
                                                                              : QStringLiteral("SELECT")));
        out.statements.push_back(Emitter(out.sysdateSlot, catalog.dialect()).statement(call));
    }
}

} // namespace

// Tests for parts of the name, so the order counts: DATETIME contains DATE and has to be asked for
// first. "VARCHAR2(40)" is a text by its CHAR, and "NUMBER(10,2)" matches nothing and falls
// through to Number. No declared type, as for an expression, gives None.
ValueKind valueKindOfDeclType(const QString &declType)
{
    const QString up = declType.toUpper();
    if (up.isEmpty())
        return ValueKind::None;
    if (up.contains(u"TIMESTAMP") || up.contains(u"DATETIME"))
        return ValueKind::DateTime;
    if (up.contains(u"DATE"))
        return ValueKind::Date;
    if (up.contains(u"INT"))
        return ValueKind::Integer;
    if (up.contains(u"CHAR") || up.contains(u"CLOB") || up.contains(u"TEXT"))
        return ValueKind::Text;
    if (up.contains(u"BLOB") || up.contains(u"RAW"))
        return ValueKind::Blob;
    return ValueKind::Number;
}

// The way in: turns the tokens of one text into the statements to run. The result is one
// statement, several from a block, or none with `noop` set; whatever cannot be run throws a
// DbError.
AdaptedText adapt(const LexedText &text, Catalog &catalog, const std::vector<ValueKind> &paramKinds)
{
    if (!text.error.isEmpty())
        fail(text.error);
    AdaptedText out;
    // SYSDATE is bound behind the named parameters: with three names they are 1 to 3 and SYSDATE
    // is 4. The value must be set before any statement is printed.
    out.sysdateSlot = int(text.paramNames.size()) + 1;
    const std::vector<Token> &tokens = text.tokens;
    if (tokens.empty())
        fail(QStringLiteral("Empty statement"));

    // SQLite has no roles: enabling one is a no-op. Checked before anything else so that
    // the password never reaches a message.
    if (tokens.size() >= 2 && tokens[0].isWord(QLatin1String("SET")) && tokens[1].isWord(QLatin1String("ROLE"))) {
        out.noop = true;
        return out;
    }
    checkTokens(tokens);
    // There is at least one token here, so a tree without an error has at least one node and
    // front() may be used.
    Seq s = buildTree(tokens);

    if (isWord(s.front(), QLatin1String("DECLARE")))
        fail(QStringLiteral("PL/SQL blocks with declarations are not supported"));
    if (isWord(s.front(), QLatin1String("BEGIN"))) {
        out.block = true;
        blockStatements(s, catalog, out, paramKinds);
        if (out.statements.empty())
            out.noop = true;
        return out;
    }

    std::vector<Seq> parts = splitAt(s, QLatin1String(";"));
    // "SELECT 1;" splits into the statement and an empty part, which is dropped. One part is kept
    // in any case, and plainStatement() reports it if it is empty.
    while (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    if (parts.size() > 2 || (parts.size() == 2 && !parts.back().empty()))
        fail(QStringLiteral("A statement text holds one statement, or a BEGIN ... END block"));
    // The statement moves out of `parts`, which is not used again. Kinds are asked for here, but
    // not for the statements of a block, which return no rows to the caller.
    out.statements.push_back(plainStatement(std::move(parts.front()), catalog, out.sysdateSlot, true, paramKinds));
    return out;
}

// Gives back the text with passwords replaced by ***, for use in messages.
QString statementForError(const QString &text)
{
    // Mask what follows IDENTIFIED BY; a quoted password is masked as a whole.
    const qsizetype at = text.indexOf(QLatin1String("IDENTIFIED"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    const qsizetype by = text.indexOf(QLatin1String("BY"), at + 10, Qt::CaseInsensitive);
    // Without a BY it is not clear where the password stands, so everything behind IDENTIFIED, ten
    // letters long, is cut off.
    if (by < 0)
        return text.left(at + 10) + QStringLiteral(" ***");
    qsizetype start = by + 2;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    if (end < text.size() && text[end] == u'"') {
        // A quoted password may contain spaces and semicolons and runs to the closing quote; if
        // that is missing, the rest of the text is masked.
        const qsizetype close = text.indexOf(u'"', end + 1);
        end = close < 0 ? text.size() : close + 1;
    } else {
        while (end < text.size() && !text[end].isSpace() && text[end] != u';')
            ++end;
    }
    // The rest goes through the same steps, since a statement can name several passwords. It is
    // shorter than the text before, so the recursion ends.
    return text.left(start) + QStringLiteral("***") + statementForError(text.mid(end));
}

} // namespace est03::db::sql
