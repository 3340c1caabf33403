#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"

#include "platform/db/ReadSnapshot.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace est03::db {
class Query;
}
namespace est03::report {
class Report;
struct RunProgress;
}

namespace est03::estoque {

class RelatorioEstoque;
struct Quebra;

// What a run tells the one who started it, and asks of it. The window shows message boxes
// over itself and its progress box; the headless command writes lines on standard error.
class RetornoExecucao
{
public:
    virtual ~RetornoExecucao() = default;
    // The parent of the run's message boxes (none: the application's message responder).
    virtual QWidget *janela() const { return nullptr; }
    // Progress while the main query opens and while printed pages are made; what it
    // throws stops the run (Cancel, a signal).
    virtual void progresso(const report::RunProgress &) {}
    // The main query is open, before anything prints (the statement for the DBA, the rows file).
    virtual void principalAberta(db::Query &) {}
};

// One run of the stock report: a break row and a filter state, taken once, from the
// preparation of its IN-lists and as-of stock to its last output. Every output (preview,
// printer, PDF file, workbook) reads one state of the plant, held from construction to
// destruction. The run never touches a widget: the window and the headless command are its
// two callers.
class ExecucaoEstoque
{
public:
    ExecucaoEstoque(RelatorioEstoque &relatorio, const Quebra &quebra, const FiltroEstoque &filtro,
                    RetornoExecucao &retorno);
    ~ExecucaoEstoque();
    ExecucaoEstoque(const ExecucaoEstoque &) = delete;
    ExecucaoEstoque &operator=(const ExecucaoEstoque &) = delete;

    // The IN-lists (lots, SIF, species, mix) and the as-of stock, with their flags and header
    // texts; a list line that does not convert is said and left out. Refuses an as-of run
    // that the plant's labels do not allow.
    void prepara();
    const FiltroEstoque &filtro() const { return m_filtro; }
    const Quebra &quebra() const { return m_quebra; }

    // The main query with every parameter of the filter state, open; a break that says so
    // refuses to print nothing. Opened again by each output, in the run's one snapshot.
    db::Query &abrePrincipal();
    // The layout of the form chosen, fed by the main query (open it first).
    report::Report &layout();

    // The preview: `previa` shows the layout, its main query open, and returns when closed.
    void visualiza(const std::function<void(report::Report &)> &previa);
    // The report as a PDF file, written whole or not at all.
    void gravaPdf(const QString &caminho);
    // The report on the printer (its dialog first).
    void imprime();
    // The workbook of a stock-block break (refused for the others).
    void gravaPlanilha(const QString &caminho);
    // Closes the report's queries (each output does when it ends).
    void fecha();

private:
    void preparaDataBase();
    void preparaListas();
    void verificaDataBase();
    // `avisa`: tells the caller the main query; `primeiraPaginaLogo`: the output shows its
    // first page while the rest is made.
    void produz(bool avisa, bool primeiraPaginaLogo, const std::function<void(db::Query &)> &saida,
                const std::function<void()> &depois = {});

    RelatorioEstoque &m_relatorio;
    const Quebra &m_quebra;
    FiltroEstoque m_filtro;
    RetornoExecucao &m_retorno;
    db::ReadSnapshot m_instantaneo;
};

} // namespace est03::estoque
