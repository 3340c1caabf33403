#pragma once

#include <QString>

namespace est03::db {
class Query;
}

namespace est03::estoque {

struct FiltroEstoque;
struct LayoutBloco;
struct VarianteCabecalho;

// The workbook of what a stock-block report shows: on the first sheet the filter block,
// then the main rows under the layout's captions, grouped as the layout groups them (a
// header row per group, its subtotals, the grand total; outline levels to fold the
// groups), numbers and dates as real cells with the layout's formats. In the analytic
// form a second sheet lists every tag with its row's keys, read through the same tag-list
// queries as the printed lists. `principal` is open; it is read from its first row.
// Throws on failure and leaves no file behind.
void gravaPlanilhaEstoque(const QString &caminho, const LayoutBloco &layout, const VarianteCabecalho &variante,
                          const FiltroEstoque &filtro, db::Query &principal, db::Query *etiquetas,
                          db::Query *enderecadas);

// The spreadsheet form of a layout number format ("#,0.000;-#,0.000" -> "#,##0.000;-#,##0.000").
QString formatoPlanilha(const QString &formatoLayout);

} // namespace est03::estoque
