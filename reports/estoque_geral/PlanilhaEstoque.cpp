/*
 * Writes one run of a stock report to a workbook by following the walk of the printed layout's
 * bands and putting them on sheet rows. The order is fixed: heading, tag sheet when there is one,
 * bands, save. The handlers read the main query and the band's totals as the walk has left them
 * and write at m_linha, which only grows. The texts of the open groups form a stack that a header
 * pushes and its footer pops; its depth gives the outline levels.
 */
#include "reports/estoque_geral/PlanilhaEstoque.h"

#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/LayoutEstoque.h"

#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/WorkbookWriter.h"

#include <QFile>


using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

QString formatoPlanilha(const QString &formatoLayout)
{
    QString f = formatoLayout;
    // Replaces every occurrence, so the negative section after the semicolon changes too. "#,##0"
    // does not itself contain "#,0", so a format already in spreadsheet form passes through
    // unchanged.
    f.replace(u"#,0"_s, u"#,##0"_s);
    return f;
}

namespace {

// The field's type decides the cell's type, so numbers and dates stay usable in sums and sorting;
// types outside the cases go in as text. NULL leaves the cell unwritten, which keeps a missing
// value apart from a real zero.
void escreveValor(ui::WorkbookWriter &xls, int linha, int coluna, const db::Field &campo, const QString &formato,
                  bool negrito = false)
{
    if (campo.isNull())
        return;
    switch (campo.type()) {
    case db::FieldType::Number:
    case db::FieldType::Integer:
        xls.writeNumber(linha, coluna, campo.asFloat(), formatoPlanilha(formato), negrito);
        break;
    case db::FieldType::Date:
        xls.writeDateTime(linha, coluna, campo.asDateTime(), false);
        break;
    case db::FieldType::DateTime:
        xls.writeDateTime(linha, coluna, campo.asDateTime(), true);
        break;
    default:
        xls.writeText(linha, coluna, campo.asString(), negrito);
        break;
    }
}

// Joins fixed texts and field values with single spaces: the text "Linha" and a field holding " 12
// " give "Linha 12". A field the query does not have is skipped, and simplified() closes the gaps
// that empty parts leave.
QString textoDoGrupo(db::Query &q, const GrupoLayout &g)
{
    QStringList partes;
    for (const ItemGrupo &i : g.itens) {
        if (i.campo.isEmpty())
            partes << i.texto;
        else if (const db::Field *f = q.findField(i.campo))
            partes << f->asString().trimmed();
    }
    return partes.join(u' ').simplified();
}

// The workbook of one run: the report sheet with the layout's groups, and in the analytic
// form the tag sheet, both written top to bottom as the layout's walk meets its bands.
class Planilha
{
public:
    // The filter and the layout are kept by reference and must outlive this object.
    Planilha(const QString &arquivo, const LayoutBloco &layout, const FiltroEstoque &filtro)
        : m_xls(arquivo, ui::WorkbookWriter::RowOrder::InOrder), m_filtro(filtro), m_layout(layout),
          m_colunas(colunasImpressas(layout))
    {
        m_xls.addSheet(u"Relatório"_s);
    }

    void cabecalho(const VarianteCabecalho &variante, db::Query &principal);
    void abreFolhaEtiquetas();
    void banda(report::Report &impresso, report::Band &banda, int grupo, db::Query &principal, report::Pipeline *etiquetas,
               report::Pipeline *enderecadas);
    void fim();

private:
    void grupo(const GrupoLayout &g, db::Query &principal);
    void linha(db::Query &principal);
    void totais(const QString &legenda, const report::Band &banda, int nivel);
    void etiquetasDaLinha(db::Query &principal, report::Pipeline &etiquetas, report::Pipeline *enderecadas);

    ui::WorkbookWriter m_xls;
    const FiltroEstoque &m_filtro;
    const LayoutBloco &m_layout;
    const std::vector<ColunaImpressa> m_colunas;
    int m_linha = 0;
    // The printed groups open, outer first, with their header texts.
    std::vector<QString> m_textos;
    // A sheet number of -1 means no tag sheet, and banda then skips the tags. The tag row runs on
    // across the main rows, independent of m_linha.
    int m_folhaEtiquetas = -1, m_linhaEtiqueta = 0;
};

// The title, the filter block and the two caption rows.
void Planilha::cabecalho(const VarianteCabecalho &variante, db::Query &principal)
{
    m_xls.writeText(m_linha++, 0, tituloDoRelatorio(m_filtro, variante), true);
    principal.first();
    for (auto [legenda, valor] : blocoDeFiltros(m_filtro, variante)) {
        // The company comes from the query's first row; with no rows or no such field, the value
        // from the filter block stays.
        if (legenda == u"Empresa:" && !principal.eof())
            if (const db::Field *e = principal.findField(u"P_EMPRESA"_s))
                valor = e->asString();
        m_xls.writeText(m_linha, 0, legenda, true);
        m_xls.writeText(m_linha++, 1, valor);
    }
    ++m_linha;
    for (size_t c = 0; c < m_colunas.size(); ++c)
        m_xls.writeText(m_linha, int(c), m_colunas[c].bloco, true);
    ++m_linha;
    for (size_t c = 0; c < m_colunas.size(); ++c)
        m_xls.writeText(m_linha, int(c), m_colunas[c].legenda, true);
    ++m_linha;
    m_xls.setColumnWidth(1, 40);
}

// Has to run before the walk, since the rows write their tags as they are met. Sheet 0 is selected
// again at the end because the bands write there.
void Planilha::abreFolhaEtiquetas()
{
    m_folhaEtiquetas = m_xls.addSheet(u"Etiquetas"_s);
    // etiquetasDaLinha fills these columns by number, 0 to 7, so a change of order or count here
    // has to be made there too.
    const QStringList titulos = {u"Lista"_s, u"Grupo"_s, u"Produto"_s, u"Descrição"_s, u"Etiqueta"_s,
                                 u"ID"_s, u"Produção"_s, u"Peso"_s};
    for (int c = 0; c < titulos.size(); ++c)
        m_xls.writeText(0, c, titulos[c], true);
    m_linhaEtiqueta = 1;
    m_xls.selectSheet(0);
}

// One band of the layout's walk: a group's header or footer, a main row, the summary. A
// group for sums only (no printed bands) writes nothing.
void Planilha::banda(report::Report &impresso, report::Band &banda, int grupo, db::Query &principal,
                     report::Pipeline *etiquetas, report::Pipeline *enderecadas)
{
    const GrupoLayout *g = nullptr;
    if (grupo >= 0) {
        const QString nome = impresso.groups()[size_t(grupo)]->name();
        for (const GrupoLayout &l : m_layout.grupos)
            if (l.nome == nome)
                g = &l;
        // Leaving here for both the header and the footer of such a group keeps m_textos balanced:
        // nothing was pushed, so nothing may be popped.
        if (!g || g->semBandas)
            return;
    }
    switch (banda.kind()) {
    case report::BandKind::GroupHeader:
        this->grupo(*g, principal);
        break;
    case report::BandKind::GroupFooter:
        // The level is taken before the pop and so equals the header's: with two groups open, the
        // inner one has 2 - 1 = 1 in both places.
        totais(u"Total "_s + m_textos.back(), banda, int(m_textos.size()) - 1);
        m_textos.pop_back();
        break;
    case report::BandKind::Detail:
        linha(principal);
        if (m_folhaEtiquetas >= 0 && etiquetas)
            etiquetasDaLinha(principal, *etiquetas, enderecadas);
        break;
    case report::BandKind::Summary:
        totais(u"Total Geral"_s, banda, -1);
        break;
    default:
        break;
    }
}

void Planilha::grupo(const GrupoLayout &g, db::Query &principal)
{
    m_textos.push_back(textoDoGrupo(principal, g));
    m_xls.writeText(m_linha, 0, m_textos.back(), true);
    m_xls.setRowLevel(m_linha, int(m_textos.size()) - 1);
    ++m_linha;
}

void Planilha::linha(db::Query &principal)
{
    for (size_t c = 0; c < m_colunas.size(); ++c)
        if (const db::Field *f = principal.findField(m_colunas[c].campo))
            escreveValor(m_xls, m_linha, int(c), *f, m_colunas[c].formato);
    // Rows lie one level below the innermost header: under two open groups the headers have levels
    // 0 and 1 and the row has 2.
    m_xls.setRowLevel(m_linha, int(m_textos.size()));
    ++m_linha;
}

// A footer's or the summary's totals, as its Total elements print them.
void Planilha::totais(const QString &legenda, const report::Band &banda, int nivel)
{
    m_xls.writeText(m_linha, 1, legenda, true);
    for (size_t c = 0; c < m_colunas.size(); ++c) {
        if (!m_colunas[c].soma)
            continue;
        // The sums are not worked out again: the first Total element on the column's field
        // supplies the value. With no such element the cell stays empty.
        for (const auto &e : banda.elements()) {
            if (e->kind() != report::ElementKind::Total)
                continue;
            const auto &t = static_cast<const report::Total &>(*e);
            if (t.dataField() == m_colunas[c].campo) {
                m_xls.writeNumber(m_linha, int(c), t.value(), formatoPlanilha(m_colunas[c].formato), true);
                break;
            }
        }
    }
    if (nivel >= 0)
        m_xls.setRowLevel(m_linha, nivel);
    ++m_linha;
}

// The row's tags on the tag sheet, with the row's keys: the lists the row's handler has
// just opened for its printed tag lists.
void Planilha::etiquetasDaLinha(db::Query &principal, report::Pipeline &etiquetas, report::Pipeline *enderecadas)
{
    const QString grupo = m_textos.empty() ? QString() : m_textos.back();
    const QString produto = principal.fieldByName(u"CODIGO_PRODUTO"_s).asString();
    const QString descricao = principal.fieldByName(u"DESCRICAO_PRODUTO"_s).asString();
    m_xls.selectSheet(m_folhaEtiquetas);
    // Reads one list from its first tag to its end. The row counter is shared by reference, so a
    // second list goes on below the first.
    auto le = [&](report::Pipeline &d, const QString &lista) {
        for (d.first(); !d.eof(); d.next(), ++m_linhaEtiqueta) {
            const QVariant numero = d.value(u"NUMERO_CAIXA"_s), producao = d.value(u"DATA_PRODUCAO"_s),
                           peso = d.value(u"PESO"_s);
            m_xls.writeText(m_linhaEtiqueta, 0, lista);
            m_xls.writeText(m_linhaEtiqueta, 1, grupo);
            m_xls.writeText(m_linhaEtiqueta, 2, produto);
            m_xls.writeText(m_linhaEtiqueta, 3, descricao);
            // A missing tag number, date or weight leaves its cell empty instead of turning into
            // 0.
            if (!numero.isNull())
                m_xls.writeNumber(m_linhaEtiqueta, 4, numero.toDouble(), u"0"_s);
            m_xls.writeNumber(m_linhaEtiqueta, 5, d.value(u"ID"_s).toDouble(), u"0"_s);
            if (!producao.isNull())
                m_xls.writeDateTime(m_linhaEtiqueta, 6, producao.toDateTime(), false);
            if (!peso.isNull())
                m_xls.writeNumber(m_linhaEtiqueta, 7, peso.toDouble(), u"#,##0.000"_s);
        }
    };
    // The split needs both the filter's option and the second list; otherwise one list goes out as
    // "Etiquetas" and the addressed one is not read.
    const bool agrupa = m_filtro.agruparEnderecadas && enderecadas;
    le(etiquetas, agrupa ? u"Não Endereçadas"_s : u"Etiquetas"_s);
    if (agrupa)
        le(*enderecadas, u"Endereçadas"_s);
    m_xls.selectSheet(0);
}

void Planilha::fim()
{
    m_xls.save();
}

} // namespace

void gravaPlanilhaEstoque(const QString &caminho, const LayoutBloco &layout, const VarianteCabecalho &variante,
                          const FiltroEstoque &filtro, report::Report &impresso, db::Query &principal,
                          report::Pipeline *etiquetas, report::Pipeline *enderecadas)
{
    // The workbook is written under the path the helper hands in, not directly under caminho.
    // Planilha lives inside the callback, so the writer is destroyed before the helper carries on.
    ui::gravaArquivo(caminho, [&](const QString &parcial) {
        Planilha planilha(parcial, layout, filtro);
        planilha.cabecalho(variante, principal);
        if (filtro.analitico && etiquetas)
            planilha.abreFolhaEtiquetas();
        impresso.walk([&](report::Band &b, int grupo) {
            planilha.banda(impresso, b, grupo, principal, etiquetas, enderecadas);
        });
        planilha.fim();
    });
}

} // namespace est03::estoque
