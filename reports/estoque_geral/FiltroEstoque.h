#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace est03::estoque {

// A filter as the printed header echoes it: the code field's text and the caption shown
// beside it ("0 - <Todas>" when unset).
struct CodigoDescricao
{
    QString codigo;
    QString descricao;
    QString texto() const { return codigo + QStringLiteral(" - ") + descricao; }
    bool operator==(const CodigoDescricao &) const = default;
};

// The window's filter state, taken once by the run after its checks and preparation.
// Opening handlers, layouts and band handlers read this, never the window's widgets: the
// preview is modal, so the state cannot change while pages are made.
struct FiltroEstoque
{
    int quebra = 0;
    bool analitico = false;            // "Analítico" (item 0) rather than "Sintético"
    bool agruparEnderecadas = false;
    bool ordemAlfabetica = false;      // rgOrdenacao not on item 0

    // Codes as numbers (0: no restriction; -1 for chamber and contract: labels with none).
    double empresa = 0;
    double linha = 0;                  // the code typed in edLinha
    double sequencialLinha = 0;        // the line's sequential, resolved by the run
    double camara = 0;
    double contrato = 0;
    double almoxarifado = 0;
    double conservacao = 0;
    double produto = 0;
    double diasIni = 0;
    double diasFim = 0;

    bool tendal = false;
    bool desossa = false;
    bool miudos = false;
    bool subProduto = false;

    bool periodo = false;
    QDate dataInicial, dataFinal;
    QString textoDataInicial, textoDataFinal;
    bool embalagem = false;
    QDate embalagemInicio, embalagemFim;
    QString textoEmbalagemInicio, textoEmbalagemFim;
    bool dataBase = false;             // ckbDataBase
    QDate valorDataBase;               // invalid when the field is blank
    QString textoDataBase;
    bool somenteDisponivel = false;
    int producaoBloqueada = 0;         // 0 list all, 1 leave out blocked, 2 only blocked
    bool mix = false;
    double mixProduto = 0;             // the mix chosen, when mix
    CodigoDescricao textoMix;
    // The list filters as typed, a line each (none when blank); the run puts them in the
    // IN-list table.
    QStringList lotes, sifs, especies;

    // Flags and header texts written by the run's preparation.
    double utilizaFiltroLote = 0;
    double utilizaFiltroSIF = 0;
    double utilizaFiltroEspecieMovimento = 0;
    double utilizaFiltroMixProduto = 0;
    double utilizaFiltroDataBase = 0;
    QString cabecalhoSIF;
    QString cabecalhoEspecieMovimento;
    QString cabecalhoMixProduto;

    // Header texts of the filters.
    CodigoDescricao textoEmpresa, textoLinha, textoCamara, textoContrato, textoConservacao, textoProduto,
        textoAlmoxarifado;
    QString textoDiasIni, textoDiasFim;

    // Address filter of the chamber-and-address break.
    bool estruturaEndereco = false;
    QString rua, coluna, nivel, apto;
    CodigoDescricao textoEndereco;
    double endereco = 0;               // the code typed in Edt_Endereco
    double idEnderecoAlmoxarifado = 0; // the address's id, resolved by the window
    QString usuarioBanco;              // the database user, for the layouts that print it as a label

    bool operator==(const FiltroEstoque &) const = default;

    // The fixed rules' parameters (age, classes, SIF, as-of date, blocked), bound alike on a
    // break's main query and on its tag lists.
    std::vector<std::pair<QString, double>> parametrosDasRegras() const
    {
        return {{QStringLiteral("P_DIA_ESTOQUE_INI"), diasIni},
                {QStringLiteral("P_DIA_ESTOQUE_FIM"), diasFim},
                {QStringLiteral("P_TENDAL"), tendal ? 1 : 0},
                {QStringLiteral("P_DESOSSA"), desossa ? 1 : 0},
                {QStringLiteral("P_MIUDO"), miudos ? 1 : 0},
                {QStringLiteral("P_SUBPRODUTO"), subProduto ? 1 : 0},
                {QStringLiteral("FILTRA_SIF"), utilizaFiltroSIF},
                {QStringLiteral("FILTRA_DATA_BASE"), utilizaFiltroDataBase},
                {QStringLiteral("FILTRA_PROD_BLOQ"), double(producaoBloqueada)}};
    }
};

} // namespace est03::estoque
