#include "LookupSql.h"

#include "platform/db/Query.h"

#include <stdexcept>

namespace est03::lookup {

QString whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

QString searchParamName()
{
    return QStringLiteral("PALAVRA_PESQUISA");
}

QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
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

QStringList comparisonItems()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

SearchClause buildSearchClause(const QString &fieldName, CaseMode mode, const QString &word,
                               const QString &comparison)
{
    const QString column = quotedIdentifier(fieldName);
    QString expression;
    QString value;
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
    value = value.trimmed();

    const QString param = QLatin1Char(':') + searchParamName();
    if (comparison == u"Contendo")
        return {expression + QStringLiteral(" LIKE ") + param, QLatin1Char('%') + value + QLatin1Char('%')};
    if (comparison == u"Iniciado")
        return {expression + QStringLiteral(" LIKE ") + param, value + QLatin1Char('%')};
    if (comparison == u"Finalizado")
        return {expression + QStringLiteral(" LIKE ") + param, QLatin1Char('%') + value};
    static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<"), QStringLiteral("<="),
                                          QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    // Only the panel's own operators reach the text; anything else is a programming error.
    if (!operators.contains(comparison))
        throw std::invalid_argument("unknown search comparison: " + comparison.toStdString());
    return {expression + QLatin1Char(' ') + comparison + QLatin1Char(' ') + param, value};
}

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

void replaceSearchClause(QStringList &lines, const QString &condition)
{
    int w = lastLineContaining(lines, whereMarker());
    const int o = lastLineContaining(lines, orderByMarker());
    if (w < 0)
        w = o >= 0 ? o : int(lines.size());
    // The WHERE marker and any earlier search clause go; the ORDER BY marker stays.
    if (o > w)
        lines.remove(w, o - w);
    lines.insert(w, whereMarker());
    lines.insert(w + 1, QStringLiteral("WHERE ") + condition);
}

void replaceSortClause(QStringList &lines, const QString &fieldName)
{
    const int o = lastLineContaining(lines, orderByMarker());
    if (o >= 0)
        lines.erase(lines.begin() + o, lines.end());
    else if (lastLineContaining(lines, whereMarker()) < 0)
        lines.append(whereMarker());
    lines.append(orderByMarker());
    lines.append(QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName));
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
            p.setText(v.toString());
            break;
        }
    }
}

} // namespace est03::lookup
