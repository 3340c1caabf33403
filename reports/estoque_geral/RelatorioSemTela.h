#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"

#include <QStringList>

namespace est03::db {
class Query;
}

namespace est03::estoque {

// Exit statuses of the headless report.
constexpr int SaidaGravado = 0;
constexpr int SaidaErro = 1;        // a database or library error
constexpr int SaidaRecusado = 2;    // a bad option, or a run refused by the window's checks
constexpr int SaidaInterrompido = 130;   // SIGINT or SIGTERM: stopped, nothing written

// A bad option, or a filter state that the window's checks refuse: one line that says why.
struct OpcaoInvalida
{
    QString mensagem;
};

// The filter state that the options (OpcoesRelatorio.h) describe, as the run takes it: the
// window's defaults where an option is not given and the window's own checks
// (ValidacaoFiltro.h), with no window. Raises OpcaoInvalida, or CampoInvalido for a code
// that is not a number.
FiltroEstoque filtroDasOpcoes(const QStringList &argumentos);

// The rows file of --rows: the query's rows, tab-separated under a header of its columns,
// written whole or not at all.
void gravaLinhas(db::Query &q, const QString &caminho);

// The headless report: the filter state of the options handed to one report run
// (ExecucaoEstoque) for the PDF file, the rows and the workbook. Messages go to standard
// error, one line each. No partial file is left on failure.
int relatorioSemTela(const QStringList &argumentos);

} // namespace est03::estoque
