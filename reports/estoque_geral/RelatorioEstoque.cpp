#include "reports/estoque_geral/RelatorioEstoque.h"

#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/MontagemSql.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

// A break's three queries with their pipelines, and its layouts.
struct RelatorioEstoque::Conjunto
{
    db::Query principal, analitica, enderecadas;
    report::DBPipeline pipePrincipal{&principal}, pipeAnalitica{&analitica}, pipeEnderecadas{&enderecadas};
    QHash<QString, std::shared_ptr<report::Report>> layouts;
};

namespace {

// Marker names that every opening of the family switches off first.
const QStringList &marcadoresFamilia()
{
    static const QStringList nomes = {
        u"P_LINHA"_s, u"P_CONTRATO"_s, u"SEM_CONTRATO"_s, u"P_CAMARA"_s, u"P_SEM_CAMARA"_s, u"P_DATA"_s,
        u"P_CODIGO_EMPRESA"_s, u"P_ALMOXARIFADO"_s, u"P_LOTE_ABATE"_s, u"P_ESPECIE_MOVIMENTO"_s,
        u"P_MIX_PRODUTO"_s, u"P_DATA_BASE"_s, u"P_ID_TIPO_CONSERVACAO"_s, u"P_DISPONIVEL_VENDA"_s,
        u"P_DATA_EMBALAGEM"_s, u"P_CANCELADO"_s, u"P_EXPEDIDO"_s};
    return nomes;
}

void liga(db::Query &c, const QString &marcador) { HabilitaMarcadores(c, {marcador}, true); }

void defineData(db::Query &c, const QString &nome, const QDate &data)
{
    if (data.isValid())
        c.paramByName(nome).setDate(data);
    else
        c.paramByName(nome).setNull();
}

// The list pieces and the choice between the live stock and the as-of-date stock,
// alike in every opening.
void ligaListasEOrigem(db::Query &c, const FiltroEstoque &f)
{
    if (f.utilizaFiltroLote > 0)
        liga(c, u"P_LOTE_ABATE"_s);
    if (f.utilizaFiltroEspecieMovimento > 0)
        liga(c, u"P_ESPECIE_MOVIMENTO"_s);
    if (f.utilizaFiltroMixProduto > 0)
        liga(c, u"P_MIX_PRODUTO"_s);
}

void ligaDisponivelEVivo(db::Query &c, const FiltroEstoque &f)
{
    if (f.somenteDisponivel)
        liga(c, u"P_DISPONIVEL_VENDA"_s);
}

void ligaEstoqueVivo(db::Query &c, const FiltroEstoque &f)
{
    if (!f.dataBase) {
        liga(c, u"P_CANCELADO"_s);
        liga(c, u"P_EXPEDIDO"_s);
    }
}

void ligaEmbalagem(db::Query &c, const FiltroEstoque &f)
{
    if (f.embalagem) {
        liga(c, u"P_DATA_EMBALAGEM"_s);
        defineData(c, u"P_DATA_EMBALAGEM_INI"_s, f.embalagemInicio);
        defineData(c, u"P_DATA_EMBALAGEM_FIM"_s, f.embalagemFim);
    }
}

} // namespace

RelatorioEstoque::RelatorioEstoque() = default;
RelatorioEstoque::~RelatorioEstoque() = default;

RelatorioEstoque::Conjunto &RelatorioEstoque::conjunto(const Quebra &q)
{
    if (!q.construida())
        throw std::logic_error("break not built: " + q.legenda.toStdString());
    auto it = m_conjuntos.find(q.consulta);
    if (it != m_conjuntos.end())
        return **it;
    auto c = std::make_shared<Conjunto>();
    c->principal.setSqlText(montaSql(q.arquivoSql, u"sintetico"_s));
    const QString pecaData = u"peca_data"_s, pecaDataDetalhe = u"peca_data_detalhe"_s;
    c->analitica.setSqlText(montaSql(q.arquivoSql, u"detalhe"_s,
                                     {{u"enderecamento"_s, u"enderecamento_analitico"_s}, {pecaData, pecaDataDetalhe}}));
    c->pipePrincipal.setName(q.consulta);
    c->pipeAnalitica.setName(q.consultaAna);
    if (q.temEnderecadas()) {
        c->enderecadas.setSqlText(
            montaSql(q.arquivoSql, u"detalhe"_s,
                     {{u"enderecamento"_s, u"enderecamento_enderecado"_s}, {pecaData, pecaDataDetalhe}}));
        c->pipeEnderecadas.setName(q.consultaEnderecadas);
    }
    // Several breaks share one set of queries (the product break): the handlers act for
    // the break being run.
    Conjunto *raw = c.get();
    c->principal.beforeOpen = [this](db::Query &query) { abreSintetico(query, quebra(m_filtro.quebra)); };
    c->analitica.beforeOpen = [this, raw](db::Query &query) {
        abreDetalhe(query, quebra(m_filtro.quebra), true, raw->principal);
    };
    c->enderecadas.beforeOpen = [this, raw](db::Query &query) {
        abreDetalhe(query, quebra(m_filtro.quebra), false, raw->principal);
    };
    m_conjuntos.insert(q.consulta, c);
    return *c;
}

db::Query &RelatorioEstoque::consultaPrincipal(const Quebra &q)
{
    return conjunto(q).principal;
}

db::Query *RelatorioEstoque::consulta(const QString &nome) const
{
    for (const auto &c : m_conjuntos) {
        if (c->pipePrincipal.name() == nome)
            return &c->principal;
        if (c->pipeAnalitica.name() == nome)
            return &c->analitica;
        if (c->pipeEnderecadas.name() == nome)
            return &c->enderecadas;
    }
    return nullptr;
}

report::Report &RelatorioEstoque::layout(const Quebra &q, bool analitico)
{
    Conjunto &c = conjunto(q);
    const QString nome = analitico && !q.layoutAnalitico.isEmpty() ? q.layoutAnalitico : q.layout;
    auto it = c.layouts.find(nome);
    if (it != c.layouts.end())
        return **it;
    std::shared_ptr<report::Report> r =
        montaLayout(nome, &c.pipePrincipal, &c.pipeAnalitica, q.temEnderecadas() ? &c.pipeEnderecadas : nullptr);
    report::Report *raw = r.get();
    r->pageHeader().beforePrint = [this, raw](report::Band &) {
        preencheCabecalho(*raw, m_filtro, quebra(m_filtro.quebra).cabecalho, m_logo);
    };
    Conjunto *cj = &c;
    r->detail().beforePrint = [this, raw, cj](report::Band &) {
        preparaDetalhe(
            *raw, m_filtro,
            [cj] {
                cj->analitica.close();
                cj->analitica.open();
            },
            [cj] {
                cj->enderecadas.close();
                cj->enderecadas.open();
            });
        if (aoLerLinha)
            aoLerLinha();
    };
    c.layouts.insert(nome, r);
    return *r;
}

// Opening of a synthetic query: the filters' pieces on, the others off.
void RelatorioEstoque::abreSintetico(db::Query &c, const Quebra &q)
{
    const FiltroEstoque &f = m_filtro;
    QStringList desliga = marcadoresFamilia();
    desliga << u"P_ORDER_CODIGO"_s << u"P_ORDER_DESCRICAO"_s << u"P_ORDER_VALIDADECOD"_s << u"P_ORDER_VALIDADEDESC"_s;
    HabilitaMarcadores(c, desliga, false);
    if (f.empresa > 0)
        liga(c, u"P_CODIGO_EMPRESA"_s);
    if (f.linha > 0)
        liga(c, u"P_LINHA"_s);
    if (f.contrato >= 1)
        liga(c, u"P_CONTRATO"_s);
    else if (f.contrato == -1)
        liga(c, u"SEM_CONTRATO"_s);
    if (f.camara >= 1)
        liga(c, u"P_CAMARA"_s);
    else if (f.camara == -1)
        liga(c, u"P_SEM_CAMARA"_s);
    if (f.periodo)
        liga(c, u"P_DATA"_s);
    ligaEmbalagem(c, f);
    ligaListasEOrigem(c, f);
    if (f.utilizaFiltroDataBase > 0)
        liga(c, u"P_DATA_BASE"_s);
    if (f.almoxarifado > 0) {
        liga(c, u"P_ALMOXARIFADO"_s);
        c.paramByName(u"P_ALMOXARIFADO"_s).setFloat(f.almoxarifado);
    }
    if (f.conservacao > 0) {
        liga(c, u"P_ID_TIPO_CONSERVACAO"_s);
        c.paramByName(u"P_ID_TIPO_CONSERVACAO"_s).setFloat(f.conservacao);
    }
    ligaDisponivelEVivo(c, f);
    liga(c, f.ordemAlfabetica ? q.ordemDescricao : q.ordemCodigo);
    ligaEstoqueVivo(c, f);
}

// Opening of a detail query for the synthetic row about to print: the window's filters,
// then the row's own key, so that the list holds exactly the labels the row counts.
void RelatorioEstoque::abreDetalhe(db::Query &c, const Quebra &q, bool analitico, db::Query &principal)
{
    const FiltroEstoque &f = m_filtro;
    QStringList desliga = marcadoresFamilia();
    desliga << u"P_QUEBRA_ENDERECAMENTO"_s;
    // The key pieces of every break that shares these queries.
    for (const Quebra &outra : quebras()) {
        if (outra.consulta != q.consulta)
            continue;
        for (const ChaveDetalhe &k : outra.chaves) {
            desliga << k.marcador;
            if (!k.marcadorNulo.isEmpty())
                desliga << k.marcadorNulo;
        }
    }
    desliga.removeDuplicates();
    HabilitaMarcadores(c, desliga, false);

    auto substituido = [&q](PassoJanela passo) {
        for (const ChaveDetalhe &k : q.chaves)
            if (k.substitui == passo)
                return true;
        return false;
    };
    c.paramByName(u"P_SEQUENCIAL_PRODUTO"_s).setFloat(principal.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asFloat());
    c.paramByName(u"P_DIA_ESTOQUE_INI"_s).setFloat(f.diasIni);
    c.paramByName(u"P_DIA_ESTOQUE_FIM"_s).setFloat(f.diasFim);
    c.paramByName(u"P_TENDAL"_s).setFloat(f.tendal ? 1 : 0);
    c.paramByName(u"P_DESOSSA"_s).setFloat(f.desossa ? 1 : 0);
    c.paramByName(u"P_MIUDO"_s).setFloat(f.miudos ? 1 : 0);
    c.paramByName(u"P_SUBPRODUTO"_s).setFloat(f.subProduto ? 1 : 0);
    c.paramByName(u"FILTRA_SIF"_s).setFloat(f.utilizaFiltroSIF);
    c.paramByName(u"FILTRA_DATA_BASE"_s).setFloat(f.utilizaFiltroDataBase);
    c.paramByName(u"FILTRA_PROD_BLOQ"_s).setFloat(f.producaoBloqueada);

    if (f.empresa > 0) {
        liga(c, u"P_CODIGO_EMPRESA"_s);
        c.paramByName(u"P_CODIGO_EMPRESA"_s).setFloat(f.empresa);
    }
    if (f.linha > 0 && !substituido(PassoJanela::Linha)) {
        liga(c, u"P_LINHA"_s);
        c.paramByName(u"P_LINHA"_s).setFloat(f.sequencialLinha);
    }
    if (!substituido(PassoJanela::Contrato)) {
        if (f.contrato >= 1) {
            liga(c, u"P_CONTRATO"_s);
            c.paramByName(u"P_CONTRATO"_s).setFloat(f.contrato);
        } else if (f.contrato == -1) {
            liga(c, u"SEM_CONTRATO"_s);
        }
    }
    if (!substituido(PassoJanela::Camara)) {
        if (f.camara >= 1) {
            liga(c, u"P_CAMARA"_s);
            c.paramByName(u"P_CAMARA"_s).setFloat(f.camara);
        } else if (f.camara == -1) {
            liga(c, u"P_SEM_CAMARA"_s);
        }
    }
    if (f.periodo && !substituido(PassoJanela::Periodo)) {
        liga(c, u"P_DATA"_s);
        defineData(c, u"P_DATA_INICIAL"_s, f.dataInicial);
        defineData(c, u"P_DATA_FINAL"_s, f.dataFinal);
    }
    ligaEmbalagem(c, f);
    if (f.almoxarifado > 0) {
        liga(c, u"P_ALMOXARIFADO"_s);
        c.paramByName(u"P_ALMOXARIFADO"_s).setFloat(f.almoxarifado);
    }
    if (analitico && f.agruparEnderecadas)
        liga(c, u"P_QUEBRA_ENDERECAMENTO"_s);
    ligaListasEOrigem(c, f);
    if (f.utilizaFiltroDataBase > 0)
        liga(c, u"P_DATA_BASE"_s);
    if (f.conservacao > 0) {
        liga(c, u"P_ID_TIPO_CONSERVACAO"_s);
        c.paramByName(u"P_ID_TIPO_CONSERVACAO"_s).setFloat(f.conservacao);
    }
    ligaDisponivelEVivo(c, f);
    ligaEstoqueVivo(c, f);

    // The row's own key.
    for (const ChaveDetalhe &k : q.chaves) {
        const db::Field &campo = principal.fieldByName(k.campo);
        if (!campo.isNull()) {
            liga(c, k.marcador);
            if (k.data)
                c.paramByName(k.parametro).setDate(campo.asDateTime().date());
            else
                c.paramByName(k.parametro).setFloat(campo.asFloat());
        } else if (!k.marcadorNulo.isEmpty()) {
            liga(c, k.marcadorNulo);
        }
    }
    // The as-of date, wherever a piece left on reads it (a key may read it too).
    if (db::Param *dataBase = c.findParam(u"DATA_BASE"_s)) {
        if (f.utilizaFiltroDataBase > 0 && f.valorDataBase.isValid())
            dataBase->setDateTime(QDateTime(f.valorDataBase, QTime(0, 0)));
        else
            dataBase->setNull();
    }
}

} // namespace est03::estoque
