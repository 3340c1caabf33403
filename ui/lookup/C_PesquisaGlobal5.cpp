/*
 * Runs a single-choice lookup on top of ListSearchDialog, which does the searching and the
 * display; Open() adds the check of the result column and the reading of the chosen value.
 */
#include "C_PesquisaGlobal5.h"

#include "ui/common/DBGrid.h"

#include "platform/db/Query.h"

#include <stdexcept>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {
// Closes the query when the call ends, also by an error: no rows stay loaded between calls.
struct CloseOnExit
{
    est03::db::Query *query;
    ~CloseOnExit() { query->close(); }
};
} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : ListSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField,
                                  const est03::lookup::BoundValues &boundValues)
{
    // The returned value is built before closer is destroyed, so valueAt() still reads an open
    // query.
    CloseOnExit closer{Query};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearch, OrderField, boundValues);
    // ResultField counts from 1 and valueAt() from 0, hence the subtraction below.
    if (ResultField < 1 || ResultField > Query->fieldCount())
        throw std::invalid_argument("lookup result field out of range");
    if (!runModal())
        return QVariant();
    return valueAt(DBGrid1->currentRow(), ResultField - 1);
}
