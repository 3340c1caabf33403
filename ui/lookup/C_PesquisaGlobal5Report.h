#pragma once

#include "ui/lookup/SearchDialog.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QCheckBox;
class QToolButton;
class QSortFilterProxyModel;
class QTableView;

namespace est03::ui {
class QueryModel;
}

// The search parameters of TF_PesquisaGlobal5Report, set by the caller before every Open.
struct TParametrosPesquisa
{
    QString Sql;                       // the caller's list
    QVariant ResultField = 1;          // multiple selection: 0-based field returned per ticked row
    QVariant DefaultField = 2;         // 1-based, in the search column list
    QVariant DefaultOperator = 3;      // 1-based comparison; 3 is "Contendo"
    QString nomeCampoAtivo;            // field that flags active rows (1 active, 0 inactive)
    pgStyle Style = pgWordSearch;      // the dialog always shows its search panel
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
    est03::lookup::BoundValues boundValues;   // the list's own parameters
};

// List lookup driven by a parameter record: optional active-flag filter with inactive rows
// in red, optional tick column. Returns texts of the chosen row, or of the ticked rows.
class TF_PesquisaGlobal5Report : public est03::lookup::SearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    QWidget *Panel3;
    QWidget *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QWidget *pnlMultiplasSelecao;
    QToolButton *b_SelecionarTodos;
    QToolButton *b_DesmarcarTodos;
    QToolButton *b_InverterSelecao;
    QTableView *cxGrid1DBTableView1;

    void ReiniciaParametros();

    // Single selection: the text of every field of the chosen row (an empty list when OK is
    // pressed on an empty grid). Multiple selection: the text of field ResultField of every
    // ticked row in data order (a result of one row gives all its fields). Nothing when
    // cancelled. Never throws: an error ends in nothing (or the list as far as it was
    // filled), is shown through the application's exception handler, and the parameters go
    // back to their defaults, as they do after every use.
    std::optional<QStringList> Open();

    void MontaConsulta();
    void B_LocalizaClick() override;
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Grid helpers, in the grid's display order (0-based).
    int rowCount() const;
    int currentRow() const;                 // data row of the focused row, -1 when none
    bool isTicked(int dataRow) const;
    QString cellText(int dataRow, int field) const;

protected:
    QWidget *listWidget() const override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Tick { Set, Clear, Invert };
    void changeTicks(Tick how);
    void tickCurrentAndConfirm();
    void setBaseText();
    void configureColumns();
    void applyColumns();
    void initTicksFromQuery();
    void collectResult(QStringList &list) const;
    bool activeFilterShown() const;

    est03::ui::QueryModel *m_model;
    QSortFilterProxyModel *m_proxy;
    int m_activeField = -1;   // field index of the active flag, -1 when none
    int m_tickField = -1;     // field index of "SEL", -1 when none
    QString m_activeFieldName;
    std::vector<bool> m_columnVisible;   // by model column
    bool m_fitToContent = false;
    bool m_confirmedUnshown = false;     // the opening search left one row: no need to show
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
