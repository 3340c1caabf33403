/*
 * Builds the table of report breaks and serves it by index or as a caption list. montaQuebras
 * fills one row per break: SQL file, layout, header variant and the keys by which abreDetalhe
 * narrows a tag list to a main row. The table is made on the first call of quebras() and stays
 * constant, so references into it remain valid. Its rows keep pointers to the layout descriptions
 * of layoutsBloco(), which have to outlive it.
 */
#include "reports/estoque_geral/Quebras.h"

#include "reports/estoque_geral/LayoutEstoque.h"

#include "platform/report/Report.h"

#include <stdexcept>

namespace est03::estoque {

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

// Covers keys whose marker and parameter share one name. The texto flag cannot be set here, so
// keys bound as text are written out in full below.
ChaveDetalhe chave(const char16_t *campo, const char16_t *marcador, const char16_t *nulo = u"",
                   PassoJanela substitui = PassoJanela::Nenhum, bool data = false)
{
    return {s(campo), s(marcador), s(marcador), s(nulo), substitui, data};
}

// With PassoJanela::Linha the window's own line filter is left off when a tag list opens, and the
// row's line takes over the same P_LINHA marker and parameter.
const ChaveDetalhe kChaveLinha = chave(u"SEQUENCIAL_LINHA", u"P_LINHA", u"", PassoJanela::Linha);
const ChaveDetalhe kChaveProducao = chave(u"DATA_PRODUCAO", u"P_DATA_PRODUCAO", u"", PassoJanela::Nenhum, true);
const ChaveDetalhe kChaveFamilia = chave(u"CODIGO_FAMILIA", u"P_CODIGO_FAMILIA");
const ChaveDetalhe kChaveGrupo = chave(u"CODIGO_GRUPO", u"P_CODIGO_GRUPO");

// Millimetres per inch: the positions below are given in inches and PosicaoColuna holds
// millimetres, so 4.1353 becomes about 105.04.
constexpr double kPolegada = 25.4;

// The optional columns of the product layout for the row's grouping: caption and field of
// "SIF", "Data Validade", "Dias Produção" and "Dias Validade".
std::vector<PosicaoColuna> colunasProduto(const Quebra &q)
{
    auto par = [](const char16_t *rotulo, const char16_t *campo, bool visivel, double rotuloPol, double campoPol) {
        return std::vector<PosicaoColuna>{{s(rotulo), visivel, rotuloPol * kPolegada},
                                          {s(campo), visivel, campoPol * kPolegada}};
    };
    std::vector<std::vector<PosicaoColuna>> partes;
    // Validity is tested first and would win if both flags were set. The day columns make room for
    // what is shown: their first caption starts at 4.9826 inches beside the validity date, 4.7158
    // beside SIF and 4.1287 with neither.
    if (q.agrupaValidade)
        partes = {par(u"lblSif", u"dbSif", false, 4.1353, 4.1353),
                  par(u"lblDataValidade", u"dbDataValidade", true, 4.1458, 4.1458),
                  par(u"lblDiasProducao", u"dbDiasProducao", true, 4.9826, 5.2639),
                  par(u"lblDiasValidade", u"dbDiasValidade", true, 5.9020, 6.1840)};
    else if (q.agrupaSif)
        partes = {par(u"lblSif", u"dbSif", true, 4.1353, 4.1353),
                  par(u"lblDataValidade", u"dbDataValidade", false, 4.1458, 4.1458),
                  par(u"lblDiasProducao", u"dbDiasProducao", true, 4.7158, 4.9972),
                  par(u"lblDiasValidade", u"dbDiasValidade", true, 5.6359, 5.9172)};
    else
        partes = {par(u"lblSif", u"dbSif", false, 4.1353, 4.1353),
                  par(u"lblDataValidade", u"dbDataValidade", false, 4.1458, 4.1458),
                  par(u"lblDiasProducao", u"dbDiasProducao", true, 4.1287, 4.4126),
                  par(u"lblDiasValidade", u"dbDiasValidade", true, 4.9976, 5.2788)};
    std::vector<PosicaoColuna> todas;
    // For the day counts this overrides the field position given above: with validity grouping the
    // caption at 126.56 mm ends at 148.56, and the value, moved to 136.56, ends there too.
    for (auto &p : partes) {
        // The day counts end under the right edge of their captions (22 mm captions over
        // 12 mm values, both right-aligned).
        if (p[0].elemento.startsWith(s(u"lblDias")))
            p[1].esquerda = p[0].esquerda + 10;
        todas.insert(todas.end(), p.begin(), p.end());
    }
    return todas;
}

VarianteCabecalho titulo(const char16_t *analitico) { return {s(analitico), true, false, {}}; }

// Each of these two helpers sets just one way to make a layout. gravaPlanilha needs a stock-block
// description, so it refuses breaks made with proprio.
LayoutQuebra bloco(const LayoutBloco &l) { return {&l, nullptr}; }
LayoutQuebra proprio(LayoutQuebra::Construtor c) { return {nullptr, c}; }

std::vector<Quebra> montaQuebras()
{
    const LayoutsBloco &blocos = layoutsBloco();
    // Rows are reached by index, so they may be filled in any order, and the references that linha
    // returns stay valid because the vector never grows. An index above 16 needs a larger size
    // here.
    std::vector<Quebra> q(17);
    auto linha = [&](int i, const char16_t *legenda, const char16_t *arquivoSql, LayoutQuebra layout,
                     VarianteCabecalho variante) -> Quebra & {
        Quebra &r = q[size_t(i)];
        r.indice = i;
        r.legenda = s(legenda);
        r.arquivoSql = s(arquivoSql);
        r.layout = layout;
        r.cabecalho = std::move(variante);
        return r;
    };
    const ChaveDetalhe dia{s(u"DATA_PRODUCAO"), s(u"P_DATA_PRODUCAO"), s(u"P_DATA_PRODUCAO"), QString(),
                           PassoJanela::Nenhum, true};

    linha(0, u"por Linha de Produto", u"linha", bloco(blocos.linha),
          titulo(u"Estoque Físico por Linha de Produto (Analítico)"))
        .chaves = {kChaveLinha};

    // PassoJanela::Contrato holds back both contract pieces of the window; the row then switches
    // on P_CONTRATO, or SEM_CONTRATO when its ID_ORDEM_VENDA is NULL.
    linha(1, u"por Contrato", u"contrato", bloco(blocos.contrato), titulo(u"Estoque Físico por Contrato (Analítico)"))
        .chaves = {{s(u"ID_ORDEM_VENDA"), s(u"P_CONTRATO"), s(u"P_CONTRATO"), s(u"SEM_CONTRATO"), PassoJanela::Contrato}};

    linha(2, u"por Data de Produção", u"data", bloco(blocos.data),
          titulo(u"Estoque Físico por Data de Produção (Analítico)"))
        .chaves = {kChaveLinha, kChaveProducao};

    linha(3, u"por Data de Embalagem e Data de Produção", u"data_embalagem", bloco(blocos.embalagem),
          {s(u"Estoque Físico por Data de Embalagem / Produção (Analítico)"), true, true, {}})
        .chaves = {kChaveLinha, kChaveProducao, chave(u"DATA_ETIQUETA", u"P_DATA_ETIQUETA", u"", PassoJanela::Nenhum, true)};

    // Three breaks share the product statements and layout; the grouping parameters tell
    // them apart.
    for (int i : {4, 7, 8}) {
        Quebra &p = linha(i,
                          i == 4   ? u"por Produto e Data de Produção"
                          : i == 7 ? u"por Produto, Data de Produção e Validade"
                                   : u"por Produto, Data de Produção e SIF",
                          u"produto", proprio(montaLayoutProduto),
                          titulo(i == 4   ? u"Estoque Físico por Produto e Data de Produção (Analítico)"
                                 : i == 7 ? u"Estoque Físico Produto, Data Produção e Validade (Analítico)"
                                          : u"Estoque Físico Produto, Data Produção e SIF (Analítico)"));
        // The two AGRUPA_ parameters can be bound as 1 only while this is set; without it they are
        // 0 whatever the flags say.
        p.parametrosDeAgrupamento = true;
        p.agrupaSif = i == 8;
        p.agrupaValidade = i == 7;
        // Reads the two grouping flags, so it has to come after them.
        p.cabecalho.colunas = colunasProduto(p);
        p.chaves = {kChaveProducao, chave(u"DIAS_VALIDADE", u"P_DIAS_VALIDADE", u"P_SEM_VALIDADE")};
        if (p.agrupaValidade) {
            // Both validity keys name P_SEM_VALIDADE, so a NULL in either field switches it on.
            p.chaves.push_back(chave(u"DATA_VALIDADE", u"P_DATA_VALIDADE", u"P_SEM_VALIDADE", PassoJanela::Nenhum, true));
            // Break 7 has ordering pieces of its own in the shared statements. Opening a main
            // query switches off the orders of every break with the same SQL file before one goes
            // on, so an earlier break's order does not linger.
            p.ordemCodigo = s(u"P_ORDER_VALIDADECOD");
            p.ordemDescricao = s(u"P_ORDER_VALIDADEDESC");
        }
        if (p.agrupaSif)
            p.chaves.push_back(chave(u"CODIGO_SIF", u"P_CODIGO_SIF", u"P_SEM_SIF"));
    }

    Quebra &camara = linha(5, u"por Câmara", u"camara", bloco(blocos.camara),
                           titulo(u"Estoque Físico por Câmara (Analítico)"));
    camara.enderecadas = false;   // the layout has no addressed list
    // The row's marker P_ID_CAMARA differs from the window's P_CAMARA, which the Camara step holds
    // back along with P_SEM_CAMARA; a row without a chamber switches the latter on itself.
    camara.chaves = {chave(u"ID_CAMARA", u"P_ID_CAMARA", u"P_SEM_CAMARA", PassoJanela::Camara)};

    linha(6, u"por Código de Rastreabilidade", u"rastreabilidade", bloco(blocos.rastreabilidade),
          titulo(u"Estoque Físico por Código de Rastreabilidade (Analítico)"))
        .chaves = {kChaveLinha, {s(u"RASTREABILIDADE_ORIGINAL"), s(u"P_RASTREABILIDADE"), s(u"P_RASTREABILIDADE"),
                                 s(u"SEM_RASTREABILIDADE"), PassoJanela::Nenhum, false, true}};

    linha(9, u"por Família e Grupo", u"grupo", bloco(blocos.grupo),
          {s(u"Estoque Físico por Família e Grupo (Analítico)"), false, false, {}})
        .chaves = {kChaveFamilia, kChaveGrupo};

    // The window's filter uses the same P_ID_TIPO_CONSERVACAO and is not held back here; a row's
    // value still wins, because keys are bound after the filters.
    linha(10, u"por Tipo Conversão", u"tipo_conservacao", bloco(blocos.conservacao),
          {s(u"Estoque Físico por Tipo Conservação (Analítico)"), false, false, {}})
        .chaves = {kChaveFamilia, kChaveGrupo, chave(u"ID_TIPO_CONSERVACAO", u"P_ID_TIPO_CONSERVACAO")};

    Quebra &abate = linha(11, u"por Classificação Abate", u"linhaabate", bloco(blocos.abate),
                          {s(u"Estoque Físico por Classificação Abate (Analítico)"), false, false, {}});
    abate.somenteTendal = s(u"ATENÇÃO! A quebra por Classificação Abate só é possível para produtos do tipo Tendal.");
    abate.chaves = {kChaveLinha,
                    {s(u"ID_QUALIDADE_CARCACA"), s(u"P_QUALIDADE_CARCACA"), s(u"P_QUALIDADE_CARCACA"), QString()}};

    Quebra &nomenclatura = linha(12, u"por Nomenclatura e Linha de Produto", u"nomenclatura", bloco(blocos.nomenclatura),
                                 titulo(u"Estoque Físico por Nomenclatura e Linha Produto (Analítico)"));
    nomenclatura.recusaVazio = s(u"Não existe dados para Impressão");
    nomenclatura.chaves = {kChaveLinha,
                           {s(u"CODIGO_NOMENCLATURA"), s(u"P_CODIGO_NOMENCLATURA"), s(u"P_CODIGO_NOMENCLATURA"), QString()},
                           {s(u"NOMENCLATURA"), s(u"P_NOMENCLATURA"), s(u"P_NOMENCLATURA"), QString(),
                            PassoJanela::Nenhum, false, true}};

    Quebra &lote = linha(13, u"por Lote Separação", u"lotesep", proprio(montaLayoutLoteSeparacao),
                         titulo(u"Lote Separação (Analítico)"));
    lote.parametrosDeAgrupamento = true;
    lote.chaves = {{s(u"ETIQUETA_LOTE"), s(u"P_ETIQUETA_LOTE"), s(u"P_ETIQUETA_LOTE"), QString(), PassoJanela::Nenhum,
                    false, true},
                   dia};

    // Its layouts print no tag lists: the analytic form is a layout of its own.
    Quebra &endereco = linha(14, u"por Camara e Endereço", u"camaraendereco",
                             proprio(montaLayoutCamaraEnderecoSintetico), {});
    endereco.layoutAnalitico = proprio(montaLayoutCamaraEnderecoAnalitico);
    // This also rules out the addressed list, since temEnderecadas() asks for both flags and
    // enderecadas keeps its default of true.
    endereco.etiquetas = false;
    endereco.camaraEndereco = true;
    endereco.cabecalho.empresaEnderecoUsuario = true;
    endereco.recusaVazio = s(u"Atenção! Para os parâmetros informados não existe dados para ser impresso!");
    endereco.recusaVazioInformativa = true;

    linha(15, u"por Almoxarifado", u"almoxarifado", bloco(blocos.almoxarifado),
          titulo(u"Estoque Físico por Almoxarifado (Analítico)"))
        .chaves = {chave(u"CODIGO_ALMOXARIFADO", u"P_ALMOXARIFADO")};

    Quebra &fornecedor = linha(16, u"por Data de Produção e Fornecedor", u"datafornecedor",
                               proprio(montaLayoutDataFornecedor),
                               titulo(u"Estoque Físico por Data de Produção e Fornecedor (Analítico)"));
    fornecedor.cabecalho.repetidosSoNoSintetico = true;
    fornecedor.chaves = {kChaveLinha, dia,
                         {s(u"FORNECEDOR"), s(u"P_FORNECEDOR"), s(u"P_FORNECEDOR"), s(u"SEM_FORNECEDOR"),
                          PassoJanela::Nenhum, false, true}};
    return q;
}

} // namespace

// The local static is built once, even when several threads make the first call. The key constants
// above are set at program start, so another file's static initialiser must not call this.
const std::vector<Quebra> &quebras()
{
    static const std::vector<Quebra> tabela = montaQuebras();
    return tabela;
}

// A stock-block description goes before a builder if both are set. An empty layoutAnalitico is no
// error, as layoutDaForma() falls back to the common layout before this call.
std::unique_ptr<report::Report> LayoutQuebra::monta(report::Pipeline *principal, report::Pipeline *etiquetas,
                                                   report::Pipeline *enderecadas) const
{
    if (bloco)
        return montaLayoutBloco(*bloco, principal, etiquetas, enderecadas);
    if (constroi)
        return constroi(principal, etiquetas, enderecadas);
    throw std::logic_error("a break without a layout");
}

// The cast turns a negative index into a very large one, so at() throws for -1 just as for 17.
const Quebra &quebra(int indice)
{
    return quebras().at(size_t(indice));
}

// The sign is tested before the cast; 16 is the last index that gives a row, and 17 gives null.
const Quebra *achaQuebra(int indice)
{
    return indice >= 0 && size_t(indice) < quebras().size() ? &quebras()[size_t(indice)] : nullptr;
}

// The captions keep the table's order, so a position in this list is the index that quebra()
// expects.
QStringList legendasQuebras()
{
    QStringList l;
    for (const Quebra &q : quebras())
        l << q.legenda;
    return l;
}

} // namespace est03::estoque
