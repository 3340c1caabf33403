/*
 * Holds the fixed list of host schemas, matched without regard to case, and joins the dotted parts
 * of a name into one upper-cased identifier with double underscores: kelda and so_numero give
 * KELDA__SO_NUMERO.
 */
#include "plantdb/PlantDb.h"

namespace plantdb {

const QStringList &hostSchemas()
{
    static const QStringList schemas{
        QStringLiteral("KELDA"),     QStringLiteral("KELDA_VEN"), QStringLiteral("KELDA_MAT"),
        QStringLiteral("KELDA_FIS"), QStringLiteral("KELDA_PCP"), QStringLiteral("KELDA_PEC"),
        QStringLiteral("KELDA_FIN")};
    return schemas;
}

bool isHostSchema(const QString &name)
{
    return hostSchemas().contains(name.trimmed(), Qt::CaseInsensitive);
}

QString objectName(const QStringList &parts)
{
    QStringList upper;
    upper.reserve(parts.size());
    for (const QString &p : parts)
        upper << p.trimmed().toUpper();
    return upper.join(QStringLiteral("__"));
}

} // namespace plantdb
