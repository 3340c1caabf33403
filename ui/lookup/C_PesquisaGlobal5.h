#pragma once

#include "ui/lookup/ListSearchDialog.h"

// Single-choice lookup: the caller's list in a grid, searched on any column, re-sorted by
// a title click; returns one column of the chosen row.
class TF_PesquisaGlobal5 : public est03::lookup::ListSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // ResultField, DefaultField and DefaultOperator are 1-based. The result is the value of
    // field ResultField of the chosen row in the field's own type, or null when cancelled.
    // Errors of the caller's list pass on before the dialog shows. boundValues fills the
    // list's own parameters.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField = QString(),
                  const est03::lookup::BoundValues &boundValues = est03::lookup::BoundValues());
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
