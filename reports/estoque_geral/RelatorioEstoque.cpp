#include "reports/estoque_geral/RelatorioEstoque.h"

#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/MontagemSql.h"
#include "reports/estoque_geral/PlanilhaEstoque.h"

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

// What one opening does to its query: the marker pieces switched on (after the whole
// off-list went off) and the parameters bound inside them. The text is rewritten once,
// and only when it changes, so reopening a tag list per row stays cheap.
class Abertura
{
public:
    void liga(const QString &marcador) { m_ligar << marcador; }
    void numero(const QString &nome, double v)
    {
        m_vinculos.push_back([nome, v](db::Query &c) { c.paramByName(nome).setFloat(v); });
    }
    void data(const QString &nome, const QDate &d)
    {
        m_vinculos.push_back([nome, d](db::Query &c) {
            if (d.isValid())
                c.paramByName(nome).setDate(d);
            else
                c.paramByName(nome).setNull();
        });
    }
    void texto(const QString &nome, const QString &t)
    {
        m_vinculos.push_back([nome, t](db::Query &c) { c.paramByName(nome).setText(t); });
    }
    void dataHora(const QString &nome, const QDate &d)
    {
        m_vinculos.push_back([nome, d](db::Query &c) {
            if (d.isValid())
                c.paramByName(nome).setDateTime(QDateTime(d, QTime(0, 0), Qt::UTC));
            else
                c.paramByName(nome).setNull();
        });
    }

    void aplica(db::Query &c, const QStringList &desliga) const
    {
        const QString antes = c.sqlText();
        const QString depois =
            HabilitaMarcadoresNoTexto(HabilitaMarcadoresNoTexto(antes, desliga, false), m_ligar, true);
        if (depois != antes)
            c.setSqlText(depois);
        for (const auto &v : m_vinculos)
            v(c);
    }

    // The list pieces and the live-stock pieces, alike in every opening.
    void listasEEstoque(const FiltroEstoque &f)
    {
        if (f.utilizaFiltroLote > 0)
            liga(u"P_LOTE_ABATE"_s);
        if (f.utilizaFiltroEspecieMovimento > 0)
            liga(u"P_ESPECIE_MOVIMENTO"_s);
        if (f.utilizaFiltroMixProduto > 0)
            liga(u"P_MIX_PRODUTO"_s);
    }
    void disponivel(const FiltroEstoque &f)
    {
        if (f.somenteDisponivel)
            liga(u"P_DISPONIVEL_VENDA"_s);
    }
    void estoqueVivo(const FiltroEstoque &f)
    {
        if (!f.dataBase) {
            liga(u"P_CANCELADO"_s);
            liga(u"P_EXPEDIDO"_s);
        }
    }
    // The parameters of the fixed rules (age, classes, SIF, blocked, as-of date).
    void regrasFixas(const FiltroEstoque &f)
    {
        for (const auto &[nome, valor] : f.parametrosDasRegras())
            numero(nome, valor);
    }

    // The window's code and period filters, each piece with its own value; a step that
    // the row's key replaces is left to the key.
    void filtrosDaJanela(const FiltroEstoque &f, const std::function<bool(PassoJanela)> &substituido)
    {
        if (f.empresa > 0) {
            liga(u"P_CODIGO_EMPRESA"_s);
            numero(u"P_CODIGO_EMPRESA"_s, f.empresa);
        }
        if (f.linha > 0 && !substituido(PassoJanela::Linha)) {
            liga(u"P_LINHA"_s);
            numero(u"P_LINHA"_s, f.sequencialLinha);
        }
        if (!substituido(PassoJanela::Contrato)) {
            if (f.contrato >= 1) {
                liga(u"P_CONTRATO"_s);
                numero(u"P_CONTRATO"_s, f.contrato);
            } else if (f.contrato == -1) {
                liga(u"SEM_CONTRATO"_s);
            }
        }
        if (!substituido(PassoJanela::Camara)) {
            if (f.camara >= 1) {
                liga(u"P_CAMARA"_s);
                numero(u"P_CAMARA"_s, f.camara);
            } else if (f.camara == -1) {
                liga(u"P_SEM_CAMARA"_s);
            }
        }
        if (f.periodo) {
            liga(u"P_DATA"_s);
            data(u"P_DATA_INICIAL"_s, f.dataInicial);
            data(u"P_DATA_FINAL"_s, f.dataFinal);
        }
        embalagem(f);
        almoxarifado(f);
    }

    void almoxarifado(const FiltroEstoque &f)
    {
        if (f.almoxarifado > 0) {
            liga(u"P_ALMOXARIFADO"_s);
            numero(u"P_ALMOXARIFADO"_s, f.almoxarifado);
        }
    }
    void conservacao(const FiltroEstoque &f)
    {
        if (f.conservacao > 0) {
            liga(u"P_ID_TIPO_CONSERVACAO"_s);
            numero(u"P_ID_TIPO_CONSERVACAO"_s, f.conservacao);
        }
    }
    void embalagem(const FiltroEstoque &f)
    {
        if (f.embalagem) {
            liga(u"P_DATA_EMBALAGEM"_s);
            data(u"P_DATA_EMBALAGEM_INI"_s, f.embalagemInicio);
            data(u"P_DATA_EMBALAGEM_FIM"_s, f.embalagemFim);
        }
    }

private:
    QStringList m_ligar;
    std::vector<std::function<void(db::Query &)>> m_vinculos;
};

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
    c->pipePrincipal.setName(q.consulta);
    const QString pecaData = u"peca_data"_s, pecaDataDetalhe = u"peca_data_detalhe"_s;
    if (!q.consultaAna.isEmpty()) {
        c->analitica.setSqlText(montaSql(q.arquivoSql, u"detalhe"_s,
                                         {{u"enderecamento"_s, u"enderecamento_analitico"_s}, {pecaData, pecaDataDetalhe}}));
        c->pipeAnalitica.setName(q.consultaAna);
    }
    if (q.temEnderecadas()) {
        c->enderecadas.setSqlText(
            montaSql(q.arquivoSql, u"detalhe"_s,
                     {{u"enderecamento"_s, u"enderecamento_enderecado"_s}, {pecaData, pecaDataDetalhe}}));
        c->pipeEnderecadas.setName(q.consultaEnderecadas);
    }
    // Several breaks share one set of queries (the product break): the handlers act for
    // the break being run.
    Conjunto *raw = c.get();
    c->principal.beforeOpen.connect([this](db::Query &query) { abreSintetico(query, quebra(m_filtro.quebra)); });
    c->analitica.beforeOpen.connect([this, raw](db::Query &query) {
        abreDetalhe(query, quebra(m_filtro.quebra), true, raw->principal);
    });
    c->enderecadas.beforeOpen.connect([this, raw](db::Query &query) {
        abreDetalhe(query, quebra(m_filtro.quebra), false, raw->principal);
    });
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

void RelatorioEstoque::gravaPlanilha(const QString &caminho, const Quebra &q, db::Query &principal)
{
    const LayoutBloco *definicao = layoutBloco(q.layout);
    if (!definicao)
        throw std::logic_error("no workbook for layout " + q.layout.toStdString());
    gravaPlanilhaEstoque(caminho, *definicao, q.cabecalho, m_filtro, principal, consulta(q.consultaAna),
                         q.temEnderecadas() ? consulta(q.consultaEnderecadas) : nullptr);
}

void RelatorioEstoque::fechaConsultas()
{
    for (const auto &c : std::as_const(m_conjuntos)) {
        c->principal.close();
        c->analitica.close();
        c->enderecadas.close();
    }
}

report::Report &RelatorioEstoque::layout(const Quebra &q, bool analitico)
{
    Conjunto &c = conjunto(q);
    const QString nome = analitico && !q.layoutAnalitico.isEmpty() ? q.layoutAnalitico : q.layout;
    auto it = c.layouts.find(nome);
    if (it != c.layouts.end())
        return **it;
    std::shared_ptr<report::Report> r =
        montaLayoutProprio(nome, &c.pipePrincipal, &c.pipeAnalitica, q.temEnderecadas() ? &c.pipeEnderecadas : nullptr);
    if (!r)
        r = montaLayout(nome, &c.pipePrincipal, &c.pipeAnalitica, q.temEnderecadas() ? &c.pipeEnderecadas : nullptr);
    report::Report *raw = r.get();
    r->pageHeader().beforePrint = [this, raw](report::Band &) {
        preencheCabecalho(*raw, m_filtro, quebra(m_filtro.quebra).cabecalho, m_logo);
    };
    Conjunto *cj = &c;
    if (q.handlerDetalhe.isEmpty()) {
        c.layouts.insert(nome, r);
        return *r;
    }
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
    if (!q.parametrosDaExecucao) {
        abreCamaraEndereco(c);
        return;
    }
    const FiltroEstoque &f = m_filtro;
    Abertura a;
    a.filtrosDaJanela(f, [](PassoJanela) { return false; });
    a.listasEEstoque(f);
    if (f.utilizaFiltroDataBase > 0)
        a.liga(u"P_DATA_BASE"_s);
    a.conservacao(f);
    a.disponivel(f);
    a.liga(f.ordemAlfabetica ? q.ordemDescricao : q.ordemCodigo);
    a.estoqueVivo(f);
    a.aplica(c, marcadoresFamilia()
                    + QStringList{u"P_ORDER_CODIGO"_s, u"P_ORDER_DESCRICAO"_s, u"P_ORDER_VALIDADECOD"_s,
                                  u"P_ORDER_VALIDADEDESC"_s});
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

    auto substituido = [&q](PassoJanela passo) {
        for (const ChaveDetalhe &k : q.chaves)
            if (k.substitui == passo)
                return true;
        return false;
    };
    Abertura a;
    a.numero(u"P_SEQUENCIAL_PRODUTO"_s, principal.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asFloat());
    a.regrasFixas(f);

    a.filtrosDaJanela(f, substituido);
    if (analitico && f.agruparEnderecadas)
        a.liga(u"P_QUEBRA_ENDERECAMENTO"_s);
    a.listasEEstoque(f);
    if (f.utilizaFiltroDataBase > 0)
        a.liga(u"P_DATA_BASE"_s);
    a.conservacao(f);
    a.disponivel(f);
    a.estoqueVivo(f);

    // The row's own key.
    for (const ChaveDetalhe &k : q.chaves) {
        const db::Field &campo = principal.fieldByName(k.campo);
        if (!campo.isNull()) {
            a.liga(k.marcador);
            if (k.data)
                a.data(k.parametro, campo.asDateTime().date());
            else if (k.texto)
                a.texto(k.parametro, campo.asString());
            else
                a.numero(k.parametro, campo.asFloat());
        } else if (!k.marcadorNulo.isEmpty()) {
            a.liga(k.marcadorNulo);
        }
    }
    a.aplica(c, desliga);
    // The as-of date, wherever a piece left on reads it (a key may read it too).
    if (db::Param *dataBase = c.findParam(u"DATA_BASE"_s)) {
        if (f.utilizaFiltroDataBase > 0 && f.valorDataBase.isValid())
            dataBase->setDateTime(QDateTime(f.valorDataBase, QTime(0, 0), Qt::UTC));
        else
            dataBase->setNull();
    }
}

// The chamber-and-address query serves both forms (TIPO_RELATORIO) and is opened with
// nothing bound by the run: its handler switches and binds everything from the window.
void RelatorioEstoque::abreCamaraEndereco(db::Query &c)
{
    const FiltroEstoque &f = m_filtro;
    Abertura a;
    a.filtrosDaJanela(f, [](PassoJanela) { return false; });
    if (f.endereco > 0) {
        a.liga(u"P_ENDERECO_ALMOXARIFADO"_s);
        a.numero(u"ID_ENDERECO_ALMOXARIFADO"_s, f.idEnderecoAlmoxarifado);
    }
    if (f.estruturaEndereco) {
        const std::pair<const char16_t *, const QString *> partes[] = {{u"P_PESQUISA_CAMARA_RUA", &f.rua},
                                                                       {u"P_PESQUISA_CAMARA_COLUNA", &f.coluna},
                                                                       {u"P_PESQUISA_CAMARA_NIVEL", &f.nivel},
                                                                       {u"P_PESQUISA_CAMARA_APTO", &f.apto}};
        for (const auto &[nome, valor] : partes) {
            if (valor->trimmed().isEmpty())
                continue;
            a.liga(QString::fromUtf16(nome));
            a.texto(QString::fromUtf16(nome), *valor);
        }
    }
    a.listasEEstoque(f);
    if (f.utilizaFiltroDataBase > 0) {
        a.liga(u"P_DATA_BASE"_s);
        a.dataHora(u"DATA_BASE"_s, f.valorDataBase);
    }
    a.conservacao(f);
    a.disponivel(f);
    a.liga(f.ordemAlfabetica ? u"P_ORDER_DESCRICAO"_s : u"P_ORDER_CODIGO"_s);
    a.numero(u"P_CODIGO_PRODUTO"_s, f.produto);
    a.regrasFixas(f);
    a.numero(u"TIPO_RELATORIO"_s, f.analitico ? 0 : 1);
    a.estoqueVivo(f);
    a.aplica(c, marcadoresFamilia()
                    + QStringList{u"P_ORDER_CODIGO"_s, u"P_ORDER_DESCRICAO"_s, u"P_ENDERECO_ALMOXARIFADO"_s,
                                  u"P_PESQUISA_CAMARA_RUA"_s, u"P_PESQUISA_CAMARA_COLUNA"_s,
                                  u"P_PESQUISA_CAMARA_NIVEL"_s, u"P_PESQUISA_CAMARA_APTO"_s});
}

} // namespace est03::estoque
