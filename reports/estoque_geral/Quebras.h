#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace est03::estoque {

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

// One row of the break list ("Quebra"): its queries, its layout and its handlers'
// differences. A break is added here as a row, not as code.
struct Quebra
{
    int indice = 0;
    QString legenda;
    // The break's SQL (a resource of sql/); empty while its statements are not built.
    QString arquivoSql;
    QString consulta, consultaAna, consultaEnderecadas;   // empty addressed: none
    QString layout;                                       // break 14: the synthetic one
    QString layoutAnalitico;                              // break 14 only
    QString handlerCabecalho, handlerDetalhe;
    VarianteCabecalho cabecalho;
    std::vector<ChaveDetalhe> chaves;
    bool agrupaSif = false;
    bool agrupaValidade = false;
    // The synthetic query's ordering pieces for "Ordem Código" and "Ordem Alfabética".
    QString ordemCodigo = QStringLiteral("P_ORDER_CODIGO");
    QString ordemDescricao = QStringLiteral("P_ORDER_DESCRICAO");
    // The run binds the common parameters (all but break 14).
    bool parametrosDaExecucao = true;
    // The run binds AGRUPA_SIF and AGRUPA_VALIDADE (the queries that several breaks share).
    bool parametrosDeAgrupamento = false;
    // Its own rules: runs with Tendal alone (the refusal's text when not), and what it
    // says, as a warning or as information, instead of an empty report.
    QString somenteTendal;
    QString recusaVazio;
    bool recusaVazioInformativa = false;
    // The window shows the chamber's address filter for it.
    bool filtraEndereco = false;

    bool construida() const { return !arquivoSql.isEmpty(); }
    bool temEnderecadas() const { return !consultaEnderecadas.isEmpty(); }
};

// The 17 breaks, by item index of the break list.
const std::vector<Quebra> &quebras();
const Quebra &quebra(int indice);   // throws std::out_of_range outside 0..16
const Quebra *achaQuebra(int indice);   // null outside 0..16: a run of no break makes nothing
QStringList legendasQuebras();

} // namespace est03::estoque
