#pragma once

#include "ui/lookup/ListSearchDialog.h"

class QToolButton;

// The older single-choice lookup: as TF_PesquisaGlobal5 without order column, row
// counting or ROWID handling; its search button sits inside the search panel.
class TF_PesquisaGlobal2 : public est03::lookup::ListSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    QToolButton *B_Pesquisa;

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const est03::lookup::BoundValues &boundValues = est03::lookup::BoundValues());
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
