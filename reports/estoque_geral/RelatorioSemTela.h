#pragma once

#include <QStringList>

namespace est03::estoque {

// Exit statuses of the headless report.
constexpr int SaidaGravado = 0;
constexpr int SaidaErro = 1;        // a database or library error
constexpr int SaidaRecusado = 2;    // a bad option, or a run refused by the window's checks
constexpr int SaidaInterrompido = 130;   // SIGINT or SIGTERM: stopped, nothing written

// The headless report: fills an EST03 window's controls from the options (OpcoesRelatorio.h),
// passes the window's checks, and hands the filter state it captures to one report run
// (ExecucaoEstoque) for the PDF file, the rows and the workbook. Messages go to standard
// error, one line each. No partial file is left on failure.
int relatorioSemTela(const QStringList &argumentos);

} // namespace est03::estoque
