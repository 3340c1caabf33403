/*
 * Runs a modal lookup in which several rows can be marked, and returns one field's text for the
 * marked rows. Open has the base class build and open the list, waits for the dialog to close,
 * then moves the query to each marked row to read it. A search in the base class ends in the two
 * overrides at the bottom, which settle what happens when one row or several are left.
 */
#include "C_PesquisaMultiplaSelecao5.h"

#include "ui/lookup/MultiMarkGrid.h"

#include "ui/common/EventGuard.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/ToolBarPanel.h"

#include "platform/db/Query.h"

#include <stdexcept>

namespace {
// The cast is unchecked; it holds because the constructor hands the base class a MultiMarkGrid.
est03::lookup::MultiMarkGrid *markGrid(est03::ui::DBGrid *grid)
{
    return static_cast<est03::lookup::MultiMarkGrid *>(grid);
}
} // namespace

TF_PesquisaMultiplaSelecao5::TF_PesquisaMultiplaSelecao5(QWidget *parent)
    : ListSearchDialog(parent, new est03::lookup::MultiMarkGrid), QueryConsulta(Query)
{
    setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao5"));
    resize(506, 360);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // The ROWID field is not offered for searching, but its column stays.
    setBehaviour({.countRows = true, .hideRowId = false, .offerRowId = false, .toolBarSearchButton = true});

    auto *button = new est03::ui::SpeedButton(QStringLiteral("Selecionar &Tudo"), QString(), QIcon(), ToolBar2);
    button->setFixedWidth(120);
    B_SelecionarTudo = button;
    Panel_ToolBar->insertWidget(Panel_ToolBar->indexOf(B_Cancela) + 1, B_SelecionarTudo);
    connect(B_SelecionarTudo, &QAbstractButton::clicked, this,
            [this] { est03::ui::guarded([this] { B_SelecionarTudoClick(); }); });
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao5::Open(const QString &SQL, int ResultField, int DefaultField,
                                                             int DefaultOperator, pgStyleMultiplaSelecao Style,
                                                             const QString &OrderField,
                                                             const est03::lookup::BoundValues &boundValues)
{
    // Closes the query on every way out of Open, be it a cancel, a result or an exception, so the
    // texts are read while it is still open.
    struct CloseOnExit
    {
        est03::db::Query *query;
        ~CloseOnExit() { query->close(); }
    } closer{QueryConsulta};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearchMultiplaSelecao, OrderField, boundValues);
    // The field count is known only once prepare has opened the list. With 4 fields, 1 to 4 pass,
    // while 0 and 5 throw before the dialog shows.
    if (ResultField < 1 || ResultField > QueryConsulta->fieldCount())
        throw std::invalid_argument("lookup result field out of range");
    if (!runModal())
        return std::nullopt;

    QStringList result;
    // With one mark, that row (the current one after a plain click, not necessarily otherwise).
    for (int row : DBGrid1->selectedRows()) {
        // Grid rows count from 0 and query records from 1, so row 0 is record 1; ResultField 1 is
        // likewise field 0.
        QueryConsulta->seek(row + 1);
        result.append(QueryConsulta->field(ResultField - 1).asString());
    }
    return result;
}

void TF_PesquisaMultiplaSelecao5::B_SelecionarTudoClick()
{
    markGrid(DBGrid1)->markAll();
}

void TF_PesquisaMultiplaSelecao5::confirmSingleRow()
{
    // The one row left by a search is the choice, even though nobody marked it.
    DBGrid1->setCurrentRow(0);
    B_OK->click();
}

void TF_PesquisaMultiplaSelecao5::goToFirstRow()
{
    // moveTo leaves the marks alone, so going back to the top adds no row to the result.
    markGrid(DBGrid1)->moveTo(0);
}
