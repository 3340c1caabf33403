#pragma once

// Every cut and splice of statement text follows the rules of this unit: the template
// markers, the top-level clauses of a statement, the marker lines of the consultation
// and lookup texts, and the comparisons of the lookup search. Clauses are found with
// the statement lexer, so quotes, comments and parentheses hide what is inside them.
// Values never enter the text: a comparison names a parameter and gives the value to bind.

#include <QString>
#include <QStringList>

namespace est03::db::sql {

// ---------------------------------------------------------------- template markers
// A switchable piece of a template is "/*NAME(I)*/ text /*NAME(F)*/" when on and
// "/*NAME(R) text NAME(R)*/" when off; switching it off doubles the colons of the piece,
// so that its parameters leave the statement, and switching it on undoes that.

// Every occurrence of from replaced by to, left to right, without overlap; an empty
// from finds nothing.
QString replaceAll(const QString &text, const QString &from, const QString &to);

// The pieces of the given names switched on or off; other names' pieces stay as they are.
QString switchMarkers(const QString &text, const QStringList &names, bool on);

// ---------------------------------------------------------------- top-level clauses

// Where a keyword stands in the text, [start, end); start is -1 when there is none.
struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return start >= 0; }
};

// The first WHERE, GROUP BY and ORDER BY of the outermost statement. Inside
// parentheses (sub-selects, function calls), quotes and comments they belong to
// something else. A text that does not lex is read up to its fault.
struct Clauses
{
    Span where;
    Span groupBy;
    Span orderBy;
};
Clauses topLevelClauses(const QString &text);

// The text sorted by orderBy (what follows "order by"): the top-level WHERE condition is
// kept (trimmed, GROUP BY included), any ORDER BY goes, and the new clause comes on a
// line of its own so that a trailing line comment cannot swallow it.
QString replaceOrderBy(const QString &text, const QString &orderBy);

// condition joined to the statement with AND: inside its top-level WHERE (the old
// condition in parentheses, so that an OR in it stays apart), or as a new WHERE before
// any GROUP BY and ORDER BY. For a single select, not for a UNION.
QString appendCondition(const QString &text, const QString &condition);

// A name as a double-quoted identifier, embedded double quotes doubled.
QString quotedIdentifier(const QString &name);

// ---------------------------------------------------------------- marker lines
// Consultation and lookup texts end with the comment lines "/* Clausula WHERE */" and
// "/* Clausula ORDER BY */": a search clause sits between them, the sort clause after
// the second.

QString whereMarkerLine();     // "/* Clausula WHERE */"
QString orderByMarkerLine();   // "/* Clausula ORDER BY */"

// Index of the last line containing marker, -1 when none.
int lastLineContaining(const QStringList &lines, const QString &marker);

// Any earlier search clause replaced by "WHERE " + condition between the markers; a
// sort clause after the second marker stays.
void replaceMarkedWhere(QStringList &lines, const QString &condition);

// The last ORDER BY marker line (unless it is the first line, part of the statement
// itself) and all after it replaced by the marker and "ORDER BY " + orderBy. Without one,
// the WHERE marker is added first when the text lacks it. The search clause stays.
void replaceMarkedOrderBy(QStringList &lines, const QString &orderBy);

// ---------------------------------------------------------------- lookup comparisons

enum class Comparison {
    StartsWith,
    EndsWith,
    Contains,
    Equal,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    NotEqual,
};

struct Condition
{
    QString text;    // "<expression> <operator> :<param>"
    QString value;   // what to bind to the parameter (a LIKE pattern for the text searches)
};

// The value to bind for a comparison: the searched text wrapped in '%' as a LIKE pattern
// for the text searches, as it is for the others.
QString boundValue(Comparison comparison, const QString &value);

// expression compared with the parameter; value is the searched text as typed, which
// the pattern comparisons wrap in '%'.
Condition comparisonCondition(const QString &expression, Comparison comparison, const QString &paramName,
                              const QString &value);

} // namespace est03::db::sql
