#pragma once

// The search of the lookup dialogs. A lookup text ends with the marker lines of
// platform/db/SqlText.h: the search clause sits between them and the sort clause after
// the second. The searched word never enters the text: it is bound as the parameter
// searchParamName().

#include "ui/lookup/PesquisaStyle.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QStringList>

namespace est03::db {
class Query;
}

namespace est03::lookup {

enum class CaseMode { Upper, Lower, Exact };

QString searchParamName(); // name of the bound search value

// Only the letters a to z change case; accented letters stay as typed.
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);

// The caption of a comparison in the search panel ("Iniciado", "Contendo", "=", ...).
QString comparisonCaption(est03::db::sql::Comparison comparison);
// The comparisons of the search panel, in the order of the single-choice dialog.
QStringList comparisonItems();
// A comparison's 1-based position in that list (the dialogs' DefaultOperator).
int comparisonItem(est03::db::sql::Comparison comparison);

struct SearchClause
{
    QString condition;   // what follows "WHERE ", with the parameter in place of the value
    QString value;       // the text to bind to searchParamName()
};

// Column expression, search value and comparison as the search panel gives them.
// Throws std::invalid_argument for an unknown comparison.
SearchClause buildSearchClause(const QString &fieldName, CaseMode mode, const QString &word,
                               const QString &comparison);

// Puts the bound search value on the query (after its text was set).
void bindSearchValue(est03::db::Query &query, const QString &value);

// Binds the caller's values to the list's parameters, each with its own type.
// Throws DbError when the text has no parameter of a given name.
void bindValues(est03::db::Query &query, const BoundValues &values);

} // namespace est03::lookup
