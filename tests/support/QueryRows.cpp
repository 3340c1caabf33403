/*
 * Flattens a query's result into one string by walking it from open to eof; rows (1, NULL) and (2,
 * x) give "1|-;2|x".
 */
#include "QueryRows.h"

#include "platform/db/Query.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString rowsOf(est03::db::Query &q)
{
    QStringList rows;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i)
            cols << (q.field(i).isNull() ? u"-"_s : q.field(i).asString());
        rows << cols.join(u'|');
    }
    q.close();
    return rows.join(u';');
}
