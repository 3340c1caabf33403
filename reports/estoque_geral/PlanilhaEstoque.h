#pragma once

#include <QString>

namespace est03::db {
class Query;
}
namespace est03::report {
class Pipeline;
class Report;
}

namespace est03::estoque {

struct FiltroEstoque;
struct LayoutBloco;
struct VarianteCabecalho;

// The workbook of what a stock-block report shows: on the first sheet the filter block,
// then the main rows under the layout's captions, in the groups of the printed layout
// `impresso` with the totals it prints (a header row per group, its subtotals, the grand
// total; outline levels to fold the groups), numbers and dates as real cells with the
// layout's formats. The layout's rows are walked, not printed. In the analytic form a
// second sheet lists every tag with its row's keys, from the tag lists that each row's
// handler reads for the printed lists. `principal` (the layout's main query) is open; it
// is read from its first row. Throws on failure and leaves no file behind.
void gravaPlanilhaEstoque(const QString &caminho, const LayoutBloco &layout, const VarianteCabecalho &variante,
                          const FiltroEstoque &filtro, report::Report &impresso, db::Query &principal,
                          report::Pipeline *etiquetas, report::Pipeline *enderecadas);

// The spreadsheet form of a layout number format ("#,0.000;-#,0.000" -> "#,##0.000;-#,##0.000").
QString formatoPlanilha(const QString &formatoLayout);

} // namespace est03::estoque
