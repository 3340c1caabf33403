/*
 * Statement text is cut and spliced here as plain strings, with the lexer deciding where a cut may
 * fall. clauseTokens finds the top-level keywords as token indexes; topLevelClauses turns them
 * into text positions for replaceOrderBy, while appendCondition works on the tokens directly. The
 * marker functions do not lex: they search for fixed comment texts, in a whole template or in a
 * list of lines. Nothing is kept between calls, and the functions on line lists change the list
 * they are given.
 */
#include "platform/db/SqlText.h"

#include "platform/db/SqlLexer.h"

#include <stdexcept>

namespace est03::db::sql {

QString replaceAll(const QString &text, const QString &from, const QString &to)
{
    // An empty from would be found at the current position without moving it on, so the loop below
    // would never end.
    if (from.isEmpty())
        return text;
    QString result;
    qsizetype at = 0;
    for (;;) {
        const qsizetype found = text.indexOf(from, at, Qt::CaseSensitive);
        if (found < 0) {
            result += QStringView(text).mid(at);
            return result;
        }
        result += QStringView(text).mid(at, found - at);
        result += to;
        // The search goes on in the source text, not in the result, so inserted text is not
        // searched again. That is why ":" can be replaced by "::" and the loop still ends; "::::"
        // with "::" replaced by ":" gives "::".
        at = found + from.size();
    }
}

QString switchMarkers(const QString &texto, const QStringList &names, bool on)
{
    QString text = texto;
    const QString colon = QStringLiteral(":");
    const QString colons = QStringLiteral("::");
    for (const QString &name : names) {
        const QString on1 = QLatin1String("/*") + name + QLatin1String("(I)*/");
        const QString on2 = QLatin1String("/*") + name + QLatin1String("(F)*/");
        const QString off1 = QLatin1String("/*") + name + QLatin1String("(R)");
        const QString off2 = name + QLatin1String("(R)*/");
        const QString &s = on ? off1 : on1;
        const QString &e = on ? off2 : on2;
        const QString &newS = on ? on1 : off1;
        const QString &newE = on ? on2 : off2;

        // One piece per pass, first to last. The search resumes after the piece just
        // turned over, so a text that breaks the marker rules (an end marker before its
        // start) still ends; on well-formed templates this is the search from the start.
        qsizetype from = 0;
        for (;;) {
            const qsizetype start = text.indexOf(s, from);
            if (start < 0)
                break;
            const qsizetype end = text.indexOf(e, start + s.size());
            if (end < 0)
                break;
            const qsizetype spanEnd = end + e.size();
            QString span = text.mid(start, spanEnd - start);
            span = replaceAll(span, s, newS);
            span = replaceAll(span, e, newE);
            // The lexer reads ":NAME" as a parameter inside comments too, so commenting a piece
            // out is not enough to remove its parameters; the doubled colon does that. Only the
            // span is changed, so colons elsewhere in the template keep their meaning.
            span = on ? replaceAll(span, colons, colon) : replaceAll(span, colon, colons);
            text = text.left(start) + span + text.mid(spanEnd);
            from = start + span.size();
        }
    }
    return text;
}

namespace {

// Token indexes of the first top-level WHERE, GROUP BY and ORDER BY (-1 when none).
struct ClauseTokens
{
    int where = -1;
    int groupBy = -1;
    int orderBy = -1;
};

// Parentheses are counted and keywords are looked at only at depth 0, so in "where b in (select c
// from u where d = 1) order by a" the inner WHERE is passed over. A surplus ")" takes the depth to
// -1, and keywords after it are not seen until it is back at 0.
ClauseTokens clauseTokens(const std::vector<Token> &t)
{
    ClauseTokens k;
    int depth = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        if (t[i].isPunct(QLatin1String("("))) {
            ++depth;
            continue;
        }
        if (t[i].isPunct(QLatin1String(")"))) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        // GROUP and ORDER count only when BY is the next token; this also guarantees that the
        // second token exists when spanOf is asked for two.
        const bool by = i + 1 < n && t[i + 1].isWord(QLatin1String("BY"));
        if (k.where < 0 && t[i].isWord(QLatin1String("WHERE")))
            k.where = i;
        else if (k.groupBy < 0 && by && t[i].isWord(QLatin1String("GROUP")))
            k.groupBy = i;
        else if (k.orderBy < 0 && by && t[i].isWord(QLatin1String("ORDER")))
            k.orderBy = i;
    }
    return k;
}

// The span runs from the start of the first token to the end of the last, so blanks or comments
// between GROUP and BY belong to it.
Span spanOf(const std::vector<Token> &t, int first, int count)
{
    if (first < 0)
        return {};
    return {t[first].pos, t[first + count - 1].end};
}

// A condition in parentheses; a trailing line comment gets its own line first.
QString parenthesized(const QString &condition)
{
    const QString c = condition.trimmed();
    const LexedText lx = lex(c);
    const qsizetype lastEnd = lx.tokens.empty() ? 0 : lx.tokens.back().end;
    // Comments are not tokens, so what follows the last token is blanks and comments; a "--"
    // inside a string literal lies before lastEnd and does not count. "A = 1 -- old" becomes "(A =
    // 1 -- old", a line break and ")", since the comment would otherwise swallow the parenthesis.
    const bool lineComment = QStringView(c).mid(lastEnd).contains(QLatin1String("--"));
    return QLatin1Char('(') + c + (lineComment ? QLatin1String("\n)") : QLatin1String(")"));
}

} // namespace

Clauses topLevelClauses(const QString &text)
{
    const LexedText lx = lex(text);
    const ClauseTokens k = clauseTokens(lx.tokens);
    return {spanOf(lx.tokens, k.where, 1), spanOf(lx.tokens, k.groupBy, 2), spanOf(lx.tokens, k.orderBy, 2)};
}

QString replaceOrderBy(const QString &text, const QString &orderBy)
{
    const Clauses k = topLevelClauses(text);
    QString base = text;
    QString condition;
    if (k.where.found()) {
        base = text.left(k.where.start);
        // Without an ORDER BY its start is -1, which is below any WHERE position, so the condition
        // then runs to the end of the text.
        const qsizetype end = k.orderBy.start > k.where.start ? k.orderBy.start : text.size();
        condition = text.mid(k.where.end, end - k.where.end).trimmed();
    } else if (k.orderBy.found()) {
        base = text.left(k.orderBy.start);
    }
    QString out = base;
    // A WHERE with nothing after it leaves an empty condition, and the keyword is dropped with it.
    if (!condition.isEmpty())
        out += QStringLiteral(" where ") + condition;
    out += QStringLiteral("\r\n order by ") + orderBy;
    return out;
}

QString appendCondition(const QString &text, const QString &condition)
{
    const LexedText lx = lex(text);
    const std::vector<Token> &t = lx.tokens;
    const ClauseTokens k = clauseTokens(t);
    // The WHERE clause ends where the first top-level GROUP BY or ORDER BY after it begins.
    int next = -1;
    // Without a WHERE, k.where is -1, so any clause found qualifies, and next becomes the place
    // before which a new WHERE has to go.
    for (int c : {k.groupBy, k.orderBy}) {
        if (c > k.where && (next < 0 || c < next))
            next = c;
    }
    const int stop = next >= 0 ? next : int(t.size());
    if (k.where >= 0 && stop > k.where + 1) {
        const qsizetype from = t[k.where + 1].pos;
        const qsizetype to = t[stop - 1].end;
        // "where b = 1 or c = 2 order by a" with "d = 3" becomes "where (b = 1 or c = 2) AND (d =
        // 3) order by a". The cut is at the last condition token, so a comment after it stays
        // behind the new condition.
        return text.left(from) + parenthesized(text.mid(from, to - from)) + QStringLiteral(" AND ")
               + parenthesized(condition) + text.mid(to);
    }
    if (k.where >= 0) {   // a bare WHERE: the condition is its first
        const qsizetype at = t[k.where].end;
        return text.left(at) + QLatin1Char(' ') + parenthesized(condition) + text.mid(at);
    }
    if (next >= 0) {
        const qsizetype at = t[next].pos;
        return text.left(at) + QStringLiteral("WHERE ") + parenthesized(condition) + QLatin1Char(' ') + text.mid(at);
    }
    // After the last token, so that trailing comments stay last.
    const qsizetype at = t.empty() ? text.size() : t.back().end;
    return text.left(at) + QStringLiteral(" WHERE ") + parenthesized(condition) + text.mid(at);
}

// The name A"B comes out as "A""B".
QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString whereMarkerLine()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString orderByMarkerLine()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    // Searching from the end finds the closing marker lines even if an earlier line holds the same
    // text.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

// With the lines statement, WHERE marker, "WHERE A = 1", ORDER BY marker, "ORDER BY B", w is 1 and
// o is 3: two lines go, the marker and the new condition take places 1 and 2, and the sort clause
// follows unchanged. Without a WHERE marker, the pair goes before the ORDER BY marker, or at the
// end when that is absent too.
void replaceMarkedWhere(QStringList &lines, const QString &condition)
{
    int w = lastLineContaining(lines, whereMarkerLine());
    const int o = lastLineContaining(lines, orderByMarkerLine());
    if (w < 0)
        w = o >= 0 ? o : int(lines.size());
    // The WHERE marker and any earlier search clause go; the ORDER BY marker stays.
    if (o > w)
        lines.remove(w, o - w);
    lines.insert(w, whereMarkerLine());
    lines.insert(w + 1, QStringLiteral("WHERE ") + condition);
}

void replaceMarkedOrderBy(QStringList &lines, const QString &orderBy)
{
    // A marker on the first line is part of the statement itself, not a clause marker.
    const int o = lastLineContaining(lines, orderByMarkerLine());
    if (o > 0)
        lines.erase(lines.begin() + o, lines.end());
    else if (lastLineContaining(lines, whereMarkerLine()) < 0)
        lines.append(whereMarkerLine());
    lines.append(orderByMarkerLine());
    lines.append(QStringLiteral("ORDER BY ") + orderBy);
}

QString boundValue(Comparison comparison, const QString &value)
{
    switch (comparison) {
    case Comparison::StartsWith: return value + QLatin1Char('%');
    case Comparison::EndsWith: return QLatin1Char('%') + value;
    case Comparison::Contains: return QLatin1Char('%') + value + QLatin1Char('%');
    default: return value;
    }
}

// For Contains with expression NAME, parameter P and value AB, the result is the text "NAME LIKE
// :P" and the value "%AB%". The expression is spliced in as given, so it must already be valid
// SQL.
Condition comparisonCondition(const QString &expression, Comparison comparison, const QString &paramName,
                              const QString &value)
{
    const QString param = QLatin1Char(':') + paramName;
    const QString bound = boundValue(comparison, value);
    auto op = [&](const char *symbol) {
        return Condition{expression + QLatin1Char(' ') + QLatin1String(symbol) + QLatin1Char(' ') + param, bound};
    };
    switch (comparison) {
    case Comparison::StartsWith:
    case Comparison::EndsWith:
    case Comparison::Contains: return op("LIKE");
    case Comparison::Equal: return op("=");
    case Comparison::Less: return op("<");
    case Comparison::LessOrEqual: return op("<=");
    case Comparison::Greater: return op(">");
    case Comparison::GreaterOrEqual: return op(">=");
    case Comparison::NotEqual: return op("<>");
    }
    // Reached only with a value outside the enumerators, which boundValue passes through
    // unchanged.
    throw std::invalid_argument("unknown comparison");
}

} // namespace est03::db::sql
