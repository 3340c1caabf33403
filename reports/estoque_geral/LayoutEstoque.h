#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/Quebras.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace est03::report {
class CheckBox;
class Label;
class Pipeline;
class Report;
}

namespace est03::estoque {

// An extra column of a stock-block layout, after "Descrição".
struct ColunaExtra
{
    QString legenda;
    QString campo;
    QString formato;
    double largura = 16;
    bool centralizada = false;
};

// One item of a group header line: a caption (campo empty) or a field.
struct ItemGrupo
{
    QString texto;
    QString campo;
    double largura = 30;
    bool quebraLinha = false;   // a memo that wraps
};

struct GrupoLayout
{
    QString nome;
    QString campoQuebra;
    bool quebraPeloTexto = false;   // a new group when the printed text of the first field changes
    std::vector<ItemGrupo> itens;
    bool manterJunto = false;
    bool semBandas = false;         // a group for sums only, with no printed header or footer
};

// What one stock-block layout changes in the shared column set (boxes, pieces and
// kilograms not addressed, addressed and in total, then the average).
struct LayoutBloco
{
    QString nome;
    bool paisagem = false;
    std::vector<ColunaExtra> extras;
    QString campoPecasNaoEnd = QStringLiteral("QTDE_NAO_ENDERECADAS");
    QString campoPecasEnd = QStringLiteral("QTDE_ENDERECADA");
    QString campoPecas = QStringLiteral("QUANTIDADE");
    QString legendaPecas = QStringLiteral("Pçs");
    QString formatoMedia = QStringLiteral("#,0.00;-#,0.00");
    bool mediaComZero = false;
    bool suprimeRepetidos = false;   // code and description only when they change
    bool diasSemDoisPontos = false;
    QString legendaDisponivel = QStringLiteral("Listar Somente Caixas em Câmaras Disponíveis para Venda");
    QString legendaEmissao = QStringLiteral("Emissão");
    QString campoUsuario = QStringLiteral("usuario");
    bool totalNoResumo = false;      // "TOTAL" caption at the left of the summary
    bool etiquetasComPeso = false;   // tag lists show "N." and "Peso"
    bool temEnderecadas = true;
    std::vector<GrupoLayout> grupos;
    // Break 14's frame: the company and the user are labels, and an "Endereço:" row.
    bool filtroEndereco = false;
};

// The stock-block layouts, each by what it groups on.
struct LayoutsBloco
{
    LayoutBloco contrato, linha, data, embalagem, camara, grupo, conservacao, almoxarifado;
    LayoutBloco rastreabilidade, abate, nomenclatura;   // LayoutProprio.cpp
};
const LayoutsBloco &layoutsBloco();
void layoutsBlocoFontes(LayoutsBloco &t);

// The layouts that are not stock blocks: separation lot, date and supplier, chamber and
// address in each form (these print no tag lists).
std::unique_ptr<report::Report> montaLayoutLoteSeparacao(report::Pipeline *principal, report::Pipeline *etiquetas,
                                                         report::Pipeline *enderecadas);
std::unique_ptr<report::Report> montaLayoutDataFornecedor(report::Pipeline *principal, report::Pipeline *etiquetas,
                                                          report::Pipeline *enderecadas);
std::unique_ptr<report::Report> montaLayoutCamaraEnderecoSintetico(report::Pipeline *principal, report::Pipeline *,
                                                                   report::Pipeline *);
std::unique_ptr<report::Report> montaLayoutCamaraEnderecoAnalitico(report::Pipeline *principal, report::Pipeline *,
                                                                   report::Pipeline *);

// Builds a stock-block layout over its main pipeline and its tag-list pipelines
// (enderecadas null when the layout has no addressed list).
std::unique_ptr<report::Report> montaLayoutBloco(const LayoutBloco &definicao, report::Pipeline *principal,
                                                 report::Pipeline *etiquetas, report::Pipeline *enderecadas);

// A printed column of a stock-block layout, as the workbook export lays it out.
struct ColunaImpressa
{
    QString bloco;       // "Não Endereçadas", "Endereçadas", "TOTAL" or empty
    QString legenda;
    QString campo;
    QString formato;     // the layout's display format; empty: text
    bool soma = false;   // totalled in group footers and the summary
};
std::vector<ColunaImpressa> colunasImpressas(const LayoutBloco &definicao);

// The texts of the filter block, one per filter, as the page header prints them and the
// workbook lists them.
struct TextosFiltro
{
    QString empresa, linha, camara, contrato, conservacao, produto, almoxarifado, sif, especie, mix, dataBase,
        producao, embalagem, dias;
};
TextosFiltro textosFiltro(const FiltroEstoque &filtro);

// The filter block of the page header as caption and value pairs, as it prints.
std::vector<std::pair<QString, QString>> blocoDeFiltros(const FiltroEstoque &filtro, const VarianteCabecalho &variante);
QString tituloDoRelatorio(const FiltroEstoque &filtro, const VarianteCabecalho &variante);

// The product layout (breaks 4, 7 and 8): one group per product, no stock blocks.
std::unique_ptr<report::Report> montaLayoutProduto(report::Pipeline *principal, report::Pipeline *etiquetas,
                                                   report::Pipeline *enderecadas);

// The blocked-production line of a header: shown and checked for "Listar" and "Lista
// somente bloqueadas" with their captions, hidden for "Não Listar".
void mostraProducaoBloqueada(int itemIndex, report::CheckBox &marca, report::Label &rotulo);

// The page-header steps common to every layout, with the layout's differences.
void preencheCabecalho(report::Report &layout, const FiltroEstoque &filtro, const VarianteCabecalho &variante,
                       const QImage &logo);

// The supplier layout's step: repeats suppressed and subtotals shown in the synthetic form only.
void repetidosSoNoSintetico(report::Report &layout, bool sintetico);
// Break 14's header: company label, address text, user label.
void empresaEnderecoUsuario(report::Report &layout, const FiltroEstoque &filtro);

// The detail-band steps: tag lists shown by form, reopened for the row about to print
// (reabreEtiquetas and reabreEnderecadas close and open their queries), retitled when
// addressed tags are grouped.
void preparaDetalhe(report::Report &layout, const FiltroEstoque &filtro, const std::function<void()> &reabreEtiquetas,
                    const std::function<void()> &reabreEnderecadas, bool retitula = true);

} // namespace est03::estoque
