#include "reports/estoque_geral/Quebras.h"

#include <stdexcept>

namespace est03::estoque {

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

ChaveDetalhe chave(const char16_t *campo, const char16_t *marcador, const char16_t *nulo = u"",
                   PassoJanela substitui = PassoJanela::Nenhum, bool data = false)
{
    return {s(campo), s(marcador), s(marcador), s(nulo), substitui, data};
}

const ChaveDetalhe kChaveLinha = chave(u"SEQUENCIAL_LINHA", u"P_LINHA", u"", PassoJanela::Linha);
const ChaveDetalhe kChaveProducao = chave(u"DATA_PRODUCAO", u"P_DATA_PRODUCAO", u"", PassoJanela::Nenhum, true);
const ChaveDetalhe kChaveFamilia = chave(u"CODIGO_FAMILIA", u"P_CODIGO_FAMILIA");
const ChaveDetalhe kChaveGrupo = chave(u"CODIGO_GRUPO", u"P_CODIGO_GRUPO");

constexpr double kPolegada = 25.4;

// The optional columns of the product layout by break: caption and field of "SIF",
// "Data Validade", "Dias Produção" and "Dias Validade".
std::vector<PosicaoColuna> colunasProduto(int indice)
{
    auto par = [](const char16_t *rotulo, const char16_t *campo, bool visivel, double rotuloPol, double campoPol) {
        return std::vector<PosicaoColuna>{{s(rotulo), visivel, rotuloPol * kPolegada},
                                          {s(campo), visivel, campoPol * kPolegada}};
    };
    std::vector<std::vector<PosicaoColuna>> partes;
    if (indice == 7)
        partes = {par(u"lblSif", u"dbSif", false, 4.1353, 4.1353),
                  par(u"lblDataValidade", u"dbDataValidade", true, 4.1458, 4.1458),
                  par(u"lblDiasProducao", u"dbDiasProducao", true, 4.9826, 5.2639),
                  par(u"lblDiasValidade", u"dbDiasValidade", true, 5.9020, 6.1840)};
    else if (indice == 8)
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

// The breaks with their own sources: their statements and the keys that narrow each
// row's tag lists to exactly the labels that the row counts.
void constroiQuebrasFontes(std::vector<Quebra> &q)
{
    const ChaveDetalhe linha{s(u"SEQUENCIAL_LINHA"), s(u"P_LINHA"), s(u"P_LINHA"), QString(), PassoJanela::Linha};
    const ChaveDetalhe dia{s(u"DATA_PRODUCAO"), s(u"P_DATA_PRODUCAO"), s(u"P_DATA_PRODUCAO"), QString(),
                           PassoJanela::Nenhum, true};

    Quebra &rastreabilidade = q[6];
    rastreabilidade.arquivoSql = s(u"rastreabilidade");
    rastreabilidade.chaves = {linha, {s(u"RASTREABILIDADE_ORIGINAL"), s(u"P_RASTREABILIDADE"), s(u"P_RASTREABILIDADE"),
                                      s(u"SEM_RASTREABILIDADE"), PassoJanela::Nenhum, false, true}};

    Quebra &abate = q[11];
    abate.arquivoSql = s(u"linhaabate");
    abate.chaves = {linha, {s(u"ID_QUALIDADE_CARCACA"), s(u"P_QUALIDADE_CARCACA"), s(u"P_QUALIDADE_CARCACA"), QString()}};

    Quebra &nomenclatura = q[12];
    nomenclatura.arquivoSql = s(u"nomenclatura");
    nomenclatura.chaves = {linha,
                           {s(u"CODIGO_NOMENCLATURA"), s(u"P_CODIGO_NOMENCLATURA"), s(u"P_CODIGO_NOMENCLATURA"), QString()},
                           {s(u"NOMENCLATURA"), s(u"P_NOMENCLATURA"), s(u"P_NOMENCLATURA"), QString(),
                            PassoJanela::Nenhum, false, true}};

    Quebra &lote = q[13];
    lote.arquivoSql = s(u"lotesep");
    lote.chaves = {{s(u"ETIQUETA_LOTE"), s(u"P_ETIQUETA_LOTE"), s(u"P_ETIQUETA_LOTE"), QString(), PassoJanela::Nenhum,
                    false, true},
                   dia};

    Quebra &endereco = q[14];
    endereco.arquivoSql = s(u"camaraendereco");
    endereco.cabecalho.empresaEnderecoUsuario = true;

    Quebra &fornecedor = q[16];
    fornecedor.arquivoSql = s(u"datafornecedor");
    fornecedor.cabecalho.repetidosSoNoSintetico = true;
    fornecedor.chaves = {linha, dia,
                         {s(u"FORNECEDOR"), s(u"P_FORNECEDOR"), s(u"P_FORNECEDOR"), s(u"SEM_FORNECEDOR"),
                          PassoJanela::Nenhum, false, true}};
}

std::vector<Quebra> montaQuebras()
{
    std::vector<Quebra> q(17);
    auto linha = [&](int i, const char16_t *legenda, const char16_t *consulta, const char16_t *layout,
                     const char16_t *cab, const char16_t *det, VarianteCabecalho variante) -> Quebra & {
        Quebra &r = q[size_t(i)];
        r.indice = i;
        r.legenda = s(legenda);
        r.consulta = s(consulta);
        r.consultaAna = r.consulta + u"Ana";
        r.consultaEnderecadas = r.consulta + u"AnaEnderecadas";
        r.layout = s(layout);
        r.handlerCabecalho = s(cab);
        r.handlerDetalhe = s(det);
        r.cabecalho = std::move(variante);
        return r;
    };

    Quebra &porLinha = linha(0, u"por Linha de Produto", u"Q_Linha", u"ppReport_Linha", u"ppHeaderBand2BeforePrint",
                             u"ppDetailBand2BeforePrint", titulo(u"Estoque Físico por Linha de Produto (Analítico)"));
    porLinha.arquivoSql = s(u"linha");
    porLinha.chaves = {kChaveLinha};

    Quebra &contrato = linha(1, u"por Contrato", u"Q_Contrato", u"ppReport_Contrato", u"ppHeaderBand1BeforePrint",
                             u"ppDetailBand1BeforePrint", titulo(u"Estoque Físico por Contrato (Analítico)"));
    contrato.arquivoSql = s(u"contrato");
    contrato.chaves = {{s(u"ID_ORDEM_VENDA"), s(u"P_CONTRATO"), s(u"P_CONTRATO"), s(u"SEM_CONTRATO"),
                        PassoJanela::Contrato}};

    Quebra &data = linha(2, u"por Data de Produção", u"Q_Data", u"ppReport_Data", u"ppHeaderBand4BeforePrint",
                         u"ppDetailBand4BeforePrint", titulo(u"Estoque Físico por Data de Produção (Analítico)"));
    data.arquivoSql = s(u"data");
    data.chaves = {kChaveLinha, kChaveProducao};
    Quebra &embalagem = linha(3, u"por Data de Embalagem e Data de Produção", u"Q_DataEmbalagem",
                              u"ppReport_DataEmbalagem", u"ppHeaderBand14BeforePrint", u"ppDetailBand35BeforePrint",
                              {s(u"Estoque Físico por Data de Embalagem / Produção (Analítico)"), true, true, {}});
    embalagem.arquivoSql = s(u"data_embalagem");
    embalagem.chaves = {kChaveLinha, kChaveProducao,
                        chave(u"DATA_ETIQUETA", u"P_DATA_ETIQUETA", u"", PassoJanela::Nenhum, true)};
    for (int i : {4, 7, 8}) {
        Quebra &p = linha(i, i == 4 ? u"por Produto e Data de Produção"
                             : i == 7 ? u"por Produto, Data de Produção e Validade"
                                      : u"por Produto, Data de Produção e SIF",
                          u"Q_Produto", u"ppReport_Produto", u"ppHeaderBand6BeforePrint", u"ppDetailBand15BeforePrint",
                          titulo(i == 4   ? u"Estoque Físico por Produto e Data de Produção (Analítico)"
                                 : i == 7 ? u"Estoque Físico Produto, Data Produção e Validade (Analítico)"
                                          : u"Estoque Físico Produto, Data Produção e SIF (Analítico)"));
        p.arquivoSql = s(u"produto");
        p.parametrosDeAgrupamento = true;
        p.agrupaSif = i == 8;
        p.agrupaValidade = i == 7;
        p.cabecalho.colunas = colunasProduto(i);
        p.chaves = {kChaveProducao, chave(u"DIAS_VALIDADE", u"P_DIAS_VALIDADE", u"P_SEM_VALIDADE")};
        if (i == 7) {
            p.chaves.push_back(chave(u"DATA_VALIDADE", u"P_DATA_VALIDADE", u"P_SEM_VALIDADE", PassoJanela::Nenhum, true));
            p.ordemCodigo = s(u"P_ORDER_VALIDADECOD");
            p.ordemDescricao = s(u"P_ORDER_VALIDADEDESC");
        }
        if (i == 8)
            p.chaves.push_back(chave(u"CODIGO_SIF", u"P_CODIGO_SIF", u"P_SEM_SIF"));
    }
    Quebra &camara = linha(5, u"por Câmara", u"Q_Camara", u"ppReport_Camara", u"ppHeaderBand3BeforePrint",
                           u"ppDetailBand3BeforePrint", titulo(u"Estoque Físico por Câmara (Analítico)"));
    camara.consultaEnderecadas.clear();   // the layout has no addressed list
    camara.arquivoSql = s(u"camara");
    camara.chaves = {chave(u"ID_CAMARA", u"P_ID_CAMARA", u"P_SEM_CAMARA", PassoJanela::Camara)};
    linha(6, u"por Código de Rastreabilidade", u"Q_Rastreabilidade", u"ppReport_Rastreabilidade",
          u"ppHeaderBand5BeforePrint", u"ppDetailBand5BeforePrint",
          titulo(u"Estoque Físico por Código de Rastreabilidade (Analítico)"));
    Quebra &grupo = linha(9, u"por Família e Grupo", u"Q_Grupo", u"ppReport_Grupo", u"ppHeaderBand7BeforePrint",
                          u"ppDetailBand18BeforePrint",
                          {s(u"Estoque Físico por Família e Grupo (Analítico)"), false, false, {}});
    grupo.arquivoSql = s(u"grupo");
    grupo.chaves = {kChaveFamilia, kChaveGrupo};
    Quebra &conservacao = linha(10, u"por Tipo Conversão", u"Q_TipoConservacao", u"ppReport_TipoConservacao",
                                u"ppHeaderBand8BeforePrint", u"ppDetailBand21BeforePrint",
                                {s(u"Estoque Físico por Tipo Conservação (Analítico)"), false, false, {}});
    conservacao.arquivoSql = s(u"tipo_conservacao");
    conservacao.chaves = {kChaveFamilia, kChaveGrupo, chave(u"ID_TIPO_CONSERVACAO", u"P_ID_TIPO_CONSERVACAO")};
    Quebra &abate = linha(11, u"por Classificação Abate", u"qryLinhaAbate", u"ppReport_LinhaAbate",
                          u"ppHeaderBand9BeforePrint", u"ppDetailBand24BeforePrint",
                          {s(u"Estoque Físico por Classificação Abate (Analítico)"), false, false, {}});
    abate.consultaAna = s(u"qryLinhaAbateAnalitico");
    abate.somenteTendal = s(u"ATENÇÃO! A quebra por Classificação Abate só é possível para produtos do tipo Tendal.");
    abate.consultaEnderecadas = s(u"qryLinhaAbateAnaliticoEnd");
    Quebra &nomenclatura = linha(12, u"por Nomenclatura e Linha de Produto", u"Q_Nomenclatura",
                                 u"ppReport_Nomenclatura", u"ppHeaderBand10BeforePrint", u"ppDetailBand27BeforePrint",
                                 titulo(u"Estoque Físico por Nomenclatura e Linha Produto (Analítico)"));
    nomenclatura.consultaEnderecadas = s(u"Q_NomenclaturaAnaEnderecada");
    nomenclatura.recusaVazio = s(u"Não existe dados para Impressão");
    Quebra &loteSeparacao = linha(13, u"por Lote Separação", u"Q_LoteSeparacao", u"ppReport_LoteSeparacao", u"ppHeaderBand11BeforePrint",
          u"ppDetailBand30BeforePrint", titulo(u"Lote Separação (Analítico)"));
    loteSeparacao.parametrosDeAgrupamento = true;
    Quebra &endereco = linha(14, u"por Camara e Endereço", u"Q_CamaraEndereco", u"ppR_CamaraEnderecoSintetico",
                             u"ppHeaderBand12BeforePrint", u"", {});
    endereco.layoutAnalitico = s(u"ppR_CamaraEnderecoAnalitico");
    endereco.consultaAna.clear();
    endereco.consultaEnderecadas.clear();
    endereco.parametrosDaExecucao = false;
    endereco.filtraEndereco = true;
    endereco.recusaVazio = s(u"Atenção! Para os parâmetros informados não existe dados para ser impresso!");
    endereco.recusaVazioInformativa = true;
    Quebra &almoxarifado = linha(15, u"por Almoxarifado", u"Q_Almoxarifado", u"ppReportAlmoxarifado",
                                 u"ppHeaderBand15BeforePrint", u"ppDetailBand38BeforePrint",
                                 titulo(u"Estoque Físico por Almoxarifado (Analítico)"));
    almoxarifado.arquivoSql = s(u"almoxarifado");
    almoxarifado.chaves = {chave(u"CODIGO_ALMOXARIFADO", u"P_ALMOXARIFADO")};
    Quebra &fornecedor = linha(16, u"por Data de Produção e Fornecedor", u"Q_DataFornecedor",
                               u"ppReport_DataFornecedor", u"ppHeaderBand16BeforePrint", u"ppDetailBand41BeforePrint",
                               titulo(u"Estoque Físico por Data de Produção e Fornecedor (Analítico)"));
    fornecedor.consultaAna = s(u"Q_DataAnaFornecedor");
    fornecedor.consultaEnderecadas = s(u"Q_DataAnaEnderecadasFornecedor");
    constroiQuebrasFontes(q);
    return q;
}

} // namespace

const std::vector<Quebra> &quebras()
{
    static const std::vector<Quebra> tabela = montaQuebras();
    return tabela;
}

const Quebra &quebra(int indice)
{
    return quebras().at(size_t(indice));
}

const Quebra *achaQuebra(int indice)
{
    return indice >= 0 && size_t(indice) < quebras().size() ? &quebras()[size_t(indice)] : nullptr;
}

QStringList legendasQuebras()
{
    QStringList l;
    for (const Quebra &q : quebras())
        l << q.legenda;
    return l;
}

} // namespace est03::estoque
