#pragma once

#include "ui/lookup/ListSearchDialog.h"

#include <QStringList>

#include <optional>

class QToolButton;

// Multi-choice lookup: the single-choice dialog with a grid that marks several rows.
// The caller creates one for each use and deletes it afterwards.
class TF_PesquisaMultiplaSelecao5 : public est03::lookup::ListSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao5(QWidget *parent = nullptr);

    QToolButton *B_SelecionarTudo;
    est03::db::Query *const QueryConsulta;   // the dialog's query, under this dialog's name

    // The text of field ResultField (1-based) of every marked row, in row order; an empty
    // list when nothing is marked; nothing when cancelled. Errors of the caller's list pass on.
    std::optional<QStringList> Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    pgStyleMultiplaSelecao Style, const QString &OrderField = QString(),
                                    const est03::lookup::BoundValues &boundValues = est03::lookup::BoundValues());

    void B_SelecionarTudoClick();

protected:
    void confirmSingleRow() override;
    void goToFirstRow() override;
};
