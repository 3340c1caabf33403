/*
 * Turns the state of the search panel into a WHERE condition and a separately bound value, and
 * binds the caller's own parameters. buildSearchClause works on text alone and touches no query;
 * bindSearchValue later puts its value on the query, once the new text is set. The captions tie
 * the two ends together: they fill the panel's list, and the caption picked there is matched back
 * to its comparison.
 */
#include "LookupSql.h"

#include "platform/db/Query.h"

#include <algorithm>
#include <stdexcept>

namespace est03::lookup {

QString searchParamName()
{
    return QStringLiteral("PALAVRA_PESQUISA");
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Tests against the plain letter range only, so "ação" becomes "AçãO".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    return out;
}

using est03::db::sql::Comparison;

QString comparisonCaption(Comparison comparison)
{
    switch (comparison) {
    case Comparison::StartsWith: return QStringLiteral("Iniciado");
    case Comparison::EndsWith: return QStringLiteral("Finalizado");
    case Comparison::Contains: return QStringLiteral("Contendo");
    case Comparison::Equal: return QStringLiteral("=");
    case Comparison::Less: return QStringLiteral("<");
    case Comparison::LessOrEqual: return QStringLiteral("<=");
    case Comparison::Greater: return QStringLiteral(">");
    case Comparison::GreaterOrEqual: return QStringLiteral(">=");
    case Comparison::NotEqual: return QStringLiteral("<>");
    }
    return QString();
}

namespace {
// The order is part of the interface, because callers pass a 1-based position as default operator:
// 1 is "Iniciado", 3 "Contendo", 9 "<>". Moving an entry changes what existing callers select.
constexpr Comparison kPanelOrder[] = {Comparison::StartsWith, Comparison::EndsWith, Comparison::Contains,
                                      Comparison::Equal,      Comparison::Less,     Comparison::LessOrEqual,
                                      Comparison::Greater,    Comparison::GreaterOrEqual, Comparison::NotEqual};
} // namespace

QStringList comparisonItems()
{
    QStringList items;
    for (Comparison c : kPanelOrder)
        items << comparisonCaption(c);
    return items;
}

int comparisonItem(Comparison comparison)
{
    // Contains sits at index 2 and gives 3. A comparison absent from the table would give 10, one
    // past the last position.
    const auto at = std::find(std::begin(kPanelOrder), std::end(kPanelOrder), comparison);
    return int(at - std::begin(kPanelOrder)) + 1;
}

SearchClause buildSearchClause(const QString &fieldName, CaseMode mode, const QString &word,
                               const QString &comparison)
{
    const QString column = est03::db::sql::quotedIdentifier(fieldName);
    QString expression;
    QString value;
    // Column and word are folded the same way, or not at all for Exact. In Upper mode the word
    // "silva " is compared as "SILVA" with UPPER of the quoted column.
    switch (mode) {
    case CaseMode::Upper:
        expression = QStringLiteral("UPPER(") + column + QLatin1Char(')');
        value = asciiUpper(word);
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("LOWER(") + column + QLatin1Char(')');
        value = asciiLower(word);
        break;
    case CaseMode::Exact:
        expression = column;
        value = word;
        break;
    }
    // Only the panel's own comparisons reach the text; anything else is a programming error.
    for (Comparison c : kPanelOrder) {
        if (comparisonCaption(c) == comparison) {
            // Outer blanks are dropped in every mode, Exact included. The parameter name must be
            // the one bindSearchValue uses, or the value finds no place in the text.
            const auto made = est03::db::sql::comparisonCondition(expression, c, searchParamName(), value.trimmed());
            return {made.text, made.value};
        }
    }
    throw std::invalid_argument("unknown search comparison: " + comparison.toStdString());
}

void bindSearchValue(est03::db::Query &query, const QString &value)
{
    query.paramByName(searchParamName()).setText(value);
}

void bindValues(est03::db::Query &query, const BoundValues &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        est03::db::Param &p = query.paramByName(it.key());
        const QVariant &v = it.value();
        // Tested before the type, so a variant that has a type but no value, such as an empty Int,
        // binds NULL and not 0.
        if (v.isNull() || !v.isValid()) {
            p.setNull();
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            p.setFloat(v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        // A bool travels as the integer 1 or 0.
        case QMetaType::Bool:
            p.setInteger(v.toLongLong());
            break;
        case QMetaType::QDate:
            p.setDate(v.toDate());
            break;
        case QMetaType::QDateTime:
            p.setDateTime(v.toDateTime());
            break;
        default:
            // Texts land here, as does any type without a case above, in its string form.
            p.setText(v.toString());
            break;
        }
    }
}

} // namespace est03::lookup
