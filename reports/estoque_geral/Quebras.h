#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace est03::report {
class Pipeline;
class Report;
}

namespace est03::estoque {

struct LayoutBloco;

// A window step of the detail handlers that a break's own key replaces.
enum class PassoJanela { Nenhum, Linha, Contrato, Camara };

// A key that a detail query takes from the synthetic row: when the row's field holds a
// value, the marker is switched on and the parameter bound to it; when it is NULL,
// the marker for "none" is switched on (if any).
struct ChaveDetalhe
{
    QString campo;
    QString marcador;
    QString parametro;
    QString marcadorNulo;
    PassoJanela substitui = PassoJanela::Nenhum;
    bool data = false;   // bound as a date rather than a number
    bool texto = false;  // bound as text rather than a number
};

// Where the header handler puts one element of a layout that several breaks share:
// shown or hidden, and its left edge (mm from the printable area) when shown.
struct PosicaoColuna
{
    QString elemento;
    bool visivel = true;
    double esquerda = 0;
};

// What a layout's page-header handler does beyond the common steps.
struct VarianteCabecalho
{
    QString tituloAnalitico;           // the synthetic title ends "(Sintético)" instead
    bool passo10 = true;               // the as-of date hides "Estoque em:"
    bool estoqueEmComPeriodo = false;  // the production period leaves "Estoque em:" shown
    std::vector<PosicaoColuna> colunas;   // set on every page, so a later break puts them back
    // An empty title: the layout keeps its own (break 14).
    bool empresaEnderecoUsuario = false;   // break 14: company and user labels, the address row
    bool repetidosSoNoSintetico = false;   // code and description suppressed, subtotals shown: synthetic only
};

// How a break's layout is made: from a stock-block row (which the workbook writes too), or
// by a builder of its own. Built over the break's main pipeline and its tag-list pipelines
// (enderecadas null when the break has no addressed list).
struct LayoutQuebra
{
    using Construtor = std::unique_ptr<report::Report> (*)(report::Pipeline *principal, report::Pipeline *etiquetas,
                                                           report::Pipeline *enderecadas);
    const LayoutBloco *bloco = nullptr;
    Construtor constroi = nullptr;

    bool vazio() const { return !bloco && !constroi; }
    std::unique_ptr<report::Report> monta(report::Pipeline *principal, report::Pipeline *etiquetas,
                                          report::Pipeline *enderecadas) const;
};

// One row of the break list ("Quebra"): its queries, its layout and its handlers'
// differences. A break is added here as a row, not as code.
struct Quebra
{
    int indice = 0;
    QString legenda;
    // The break's SQL (a resource of sql/); breaks that name the same file share its queries.
    QString arquivoSql;
    bool etiquetas = true;      // a tag-list query for the analytic form
    bool enderecadas = true;    // and one for the addressed tags, listed apart
    LayoutQuebra layout;
    LayoutQuebra layoutAnalitico;   // empty: the same layout for both forms
    VarianteCabecalho cabecalho;
    std::vector<ChaveDetalhe> chaves;
    // The grouping parameters of the queries that several breaks share (AGRUPA_SIF and
    // AGRUPA_VALIDADE), bound when parametrosDeAgrupamento.
    bool parametrosDeAgrupamento = false;
    bool agrupaSif = false;
    bool agrupaValidade = false;
    // The synthetic query's ordering pieces for "Ordem Código" and "Ordem Alfabética".
    QString ordemCodigo = QStringLiteral("P_ORDER_CODIGO");
    QString ordemDescricao = QStringLiteral("P_ORDER_DESCRICAO");
    // One query serves both forms, told apart by TIPO_RELATORIO, with the chamber's
    // address filter (which the window shows for it).
    bool camaraEndereco = false;
    // Its own rules: runs with Tendal alone (the refusal's text when not), and what it
    // says, as a warning or as information, instead of an empty report.
    QString somenteTendal;
    QString recusaVazio;
    bool recusaVazioInformativa = false;

    const LayoutQuebra &layoutDaForma(bool analitico) const
    {
        return analitico && !layoutAnalitico.vazio() ? layoutAnalitico : layout;
    }
    bool temEnderecadas() const { return etiquetas && enderecadas; }
};

// The 17 breaks, by item index of the break list.
const std::vector<Quebra> &quebras();
const Quebra &quebra(int indice);   // throws std::out_of_range outside 0..16
const Quebra *achaQuebra(int indice);   // null outside 0..16: a run of no break makes nothing
QStringList legendasQuebras();

} // namespace est03::estoque
