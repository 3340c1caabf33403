#pragma once

// Query-text surgery shared by the lookup dialogs. A lookup text ends with the comment
// lines "/* Clausula WHERE */" and "/* Clausula ORDER BY */": the search clause sits
// between them and the sort clause after the second. The searched word never enters the
// text: it is bound as the parameter searchParamName().

#include "ui/lookup/PesquisaStyle.h"

#include <QString>
#include <QStringList>

namespace est03::db {
class Query;
}

namespace est03::lookup {

enum class CaseMode { Upper, Lower, Exact };

QString whereMarker();     // "/* Clausula WHERE */"
QString orderByMarker();   // "/* Clausula ORDER BY */"
QString searchParamName(); // name of the bound search value

// A field name as a double-quoted identifier, embedded double quotes doubled.
QString quotedIdentifier(const QString &name);

// Only the letters a to z change case; accented letters stay as typed.
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);

// The comparisons of the search panel, in the order of the single-choice dialog.
QStringList comparisonItems();

struct SearchClause
{
    QString condition;   // what follows "WHERE ", with the parameter in place of the value
    QString value;       // the text to bind to searchParamName()
};

// Column expression, search value and comparison as the search panel gives them.
// Throws std::invalid_argument for an unknown comparison.
SearchClause buildSearchClause(const QString &fieldName, CaseMode mode, const QString &word,
                               const QString &comparison);

// Index of the last line containing the marker, -1 when none.
int lastLineContaining(const QStringList &lines, const QString &marker);

// Replaces any previous search clause by "WHERE " + condition between the markers;
// a sort clause after the second marker stays.
void replaceSearchClause(QStringList &lines, const QString &condition);

// Replaces the second marker and everything after it by the marker and
// "ORDER BY <quoted field>"; the search clause stays.
void replaceSortClause(QStringList &lines, const QString &fieldName);

// Puts the bound search value on the query (after its text was set).
void bindSearchValue(est03::db::Query &query, const QString &value);

// Binds the caller's values to the list's parameters, each with its own type.
// Throws DbError when the text has no parameter of a given name.
void bindValues(est03::db::Query &query, const BoundValues &values);

} // namespace est03::lookup
