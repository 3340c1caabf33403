#pragma once

#include "C_Form5.h"

#include <QPointer>

#include <memory>

namespace est03::db {
class Query;
}
namespace est03::report {
class DBPipeline;
class Label;
class Report;
} // namespace est03::report
namespace est03::ui {
class SummaryGrid;
class ToolDivider;
} // namespace est03::ui

// The accounting inconsistencies that the database recorded for an on-line accounting
// error, in a grid with their count and as a printable report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Shown in the report's header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    est03::ui::ToolDivider *ToolButton1 = nullptr;
    est03::ui::SpeedButton *B_Imprime = nullptr;
    est03::ui::SummaryGrid *cxGrid1 = nullptr;

    std::unique_ptr<est03::db::Query> Q_Inconsistencia;
    std::unique_ptr<est03::report::DBPipeline> Q_Relatorio;
    std::unique_ptr<est03::report::Report> Relatorio;

protected:
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint();

private:
    void montaRelatorio();

    est03::report::Label *pplbEmpresa = nullptr;
    est03::report::Label *pplbPeriodo = nullptr;
};

extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;
