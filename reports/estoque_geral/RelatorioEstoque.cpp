#include "reports/estoque_geral/RelatorioEstoque.h"

#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/MontagemSql.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/PlanilhaEstoque.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/report/Band.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"

#include <stdexcept>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

// A break's queries with their pipelines, and its layouts. The tag lists print from the
// two walks; the per-row statements keyed by a row's full key are kept for the DBA.
struct RelatorioEstoque::Conjunto
{
    db::Query principal, analitica, enderecadas;
    report::DBPipeline pipePrincipal{&principal};
    PasseioEtiquetas passeioEtiquetas, passeioEnderecadas;
    QHash<const void *, std::shared_ptr<report::Report>> layouts;   // by builder
};

namespace {

// Which statement of a break an opening is for.
enum class Lista { Principal, Etiquetas, Enderecadas };

struct Abrindo
{
    const FiltroEstoque &f;
    const Quebra &q;
    Lista lista;
};

// A bound value: a number, a date (a day), a date-time or a text; an invalid date binds NULL.
using Valor = std::variant<double, QDate, QDateTime, QString>;

struct Parametro
{
    const char16_t *nome;
    Valor (*valor)(const Abrindo &);
};

// One filter as every statement of the family takes it: its marker piece, switched on when
// the filter holds (a step that a tag list's own key replaces is left to the key), and its
// parameters, bound wherever a statement names them (in a piece, in an echo of the select
// list, in a rule). A row without a marker is a parameter alone.
struct PecaFiltro
{
    const char16_t *marcador;
    PassoJanela passo;
    bool (*ligada)(const Abrindo &);
    std::vector<Parametro> parametros;
};

QDateTime meiaNoite(const QDate &d) { return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime(); }

const std::vector<PecaFiltro> &pecasFiltro()
{
    using A = const Abrindo &;
    constexpr auto nunca = [](A) { return false; };
    constexpr PassoJanela N = PassoJanela::Nenhum;
    static const std::vector<PecaFiltro> t = {
        {u"P_CODIGO_EMPRESA", N, [](A a) { return a.f.empresa > 0; },
         {{u"P_CODIGO_EMPRESA", [](A a) -> Valor { return a.f.empresa; }}}},
        {u"P_LINHA", PassoJanela::Linha, [](A a) { return a.f.linha > 0; },
         {{u"P_LINHA", [](A a) -> Valor { return a.f.sequencialLinha; }}}},
        {u"P_CONTRATO", PassoJanela::Contrato, [](A a) { return a.f.contrato >= 1; },
         {{u"P_CONTRATO", [](A a) -> Valor { return a.f.contrato; }}}},
        {u"SEM_CONTRATO", PassoJanela::Contrato, [](A a) { return a.f.contrato == -1; }, {}},
        {u"P_CAMARA", PassoJanela::Camara, [](A a) { return a.f.camara >= 1; },
         {{u"P_CAMARA", [](A a) -> Valor { return a.f.camara; }}}},
        {u"P_SEM_CAMARA", PassoJanela::Camara, [](A a) { return a.f.camara == -1; }, {}},
        {u"P_DATA", N, [](A a) { return a.f.periodo; },
         {{u"P_DATA_INICIAL", [](A a) -> Valor { return a.f.dataInicial; }},
          {u"P_DATA_FINAL", [](A a) -> Valor { return a.f.dataFinal; }}}},
        {u"P_DATA_EMBALAGEM", N, [](A a) { return a.f.embalagem; },
         {{u"P_DATA_EMBALAGEM_INI", [](A a) -> Valor { return a.f.embalagemInicio; }},
          {u"P_DATA_EMBALAGEM_FIM", [](A a) -> Valor { return a.f.embalagemFim; }}}},
        {u"P_ALMOXARIFADO", N, [](A a) { return a.f.almoxarifado > 0; },
         {{u"P_ALMOXARIFADO", [](A a) -> Valor { return a.f.almoxarifado; }}}},
        {u"P_ID_TIPO_CONSERVACAO", N, [](A a) { return a.f.conservacao > 0; },
         {{u"P_ID_TIPO_CONSERVACAO", [](A a) -> Valor { return a.f.conservacao; }}}},
        {u"P_LOTE_ABATE", N, [](A a) { return a.f.utilizaFiltroLote > 0; }, {}},
        {u"P_ESPECIE_MOVIMENTO", N, [](A a) { return a.f.utilizaFiltroEspecieMovimento > 0; }, {}},
        {u"P_MIX_PRODUTO", N, [](A a) { return a.f.utilizaFiltroMixProduto > 0; }, {}},
        {u"P_DATA_BASE", N, [](A a) { return a.f.utilizaFiltroDataBase > 0; },
         {{u"DATA_BASE", [](A a) -> Valor { return meiaNoite(a.f.valorDataBase); }}}},
        {u"P_DISPONIVEL_VENDA", N, [](A a) { return a.f.somenteDisponivel; }, {}},
        // The live stock: labels shipped or cancelled are out, unless the as-of stock is read.
        {u"P_CANCELADO", N, [](A a) { return !a.f.dataBase; }, {}},
        {u"P_EXPEDIDO", N, [](A a) { return !a.f.dataBase; }, {}},
        {u"P_QUEBRA_ENDERECAMENTO", N, [](A a) { return a.lista == Lista::Etiquetas && a.f.agruparEnderecadas; }, {}},
        // The chamber's address (the chamber-and-address break).
        {u"P_ENDERECO_ALMOXARIFADO", N, [](A a) { return a.f.endereco > 0; },
         {{u"ID_ENDERECO_ALMOXARIFADO", [](A a) -> Valor { return a.f.idEnderecoAlmoxarifado; }}}},
        {u"P_PESQUISA_CAMARA_RUA", N, [](A a) { return a.f.estruturaEndereco && !a.f.rua.trimmed().isEmpty(); },
         {{u"P_PESQUISA_CAMARA_RUA", [](A a) -> Valor { return a.f.rua; }}}},
        {u"P_PESQUISA_CAMARA_COLUNA", N, [](A a) { return a.f.estruturaEndereco && !a.f.coluna.trimmed().isEmpty(); },
         {{u"P_PESQUISA_CAMARA_COLUNA", [](A a) -> Valor { return a.f.coluna; }}}},
        {u"P_PESQUISA_CAMARA_NIVEL", N, [](A a) { return a.f.estruturaEndereco && !a.f.nivel.trimmed().isEmpty(); },
         {{u"P_PESQUISA_CAMARA_NIVEL", [](A a) -> Valor { return a.f.nivel; }}}},
        {u"P_PESQUISA_CAMARA_APTO", N, [](A a) { return a.f.estruturaEndereco && !a.f.apto.trimmed().isEmpty(); },
         {{u"P_PESQUISA_CAMARA_APTO", [](A a) -> Valor { return a.f.apto; }}}},
        // The fixed rules (product, age, classes, SIF, as-of date, blocked production) and
        // the break's own parameters.
        {nullptr, N, nunca,
         {{u"P_CODIGO_PRODUTO", [](A a) -> Valor { return a.f.produto; }},
          {u"P_DIA_ESTOQUE_INI", [](A a) -> Valor { return a.f.diasIni; }},
          {u"P_DIA_ESTOQUE_FIM", [](A a) -> Valor { return a.f.diasFim; }},
          {u"P_TENDAL", [](A a) -> Valor { return a.f.tendal ? 1.0 : 0.0; }},
          {u"P_DESOSSA", [](A a) -> Valor { return a.f.desossa ? 1.0 : 0.0; }},
          {u"P_MIUDO", [](A a) -> Valor { return a.f.miudos ? 1.0 : 0.0; }},
          {u"P_SUBPRODUTO", [](A a) -> Valor { return a.f.subProduto ? 1.0 : 0.0; }},
          {u"FILTRA_SIF", [](A a) -> Valor { return a.f.utilizaFiltroSIF; }},
          {u"FILTRA_DATA_BASE", [](A a) -> Valor { return a.f.utilizaFiltroDataBase; }},
          {u"FILTRA_PROD_BLOQ", [](A a) -> Valor { return double(a.f.producaoBloqueada); }},
          {u"TIPO_RELATORIO", [](A a) -> Valor { return a.f.analitico ? 0.0 : 1.0; }},
          {u"AGRUPA_SIF", [](A a) -> Valor { return a.q.parametrosDeAgrupamento && a.q.agrupaSif ? 1.0 : 0.0; }},
          {u"AGRUPA_VALIDADE",
           [](A a) -> Valor { return a.q.parametrosDeAgrupamento && a.q.agrupaValidade ? 1.0 : 0.0; }}}},
    };
    return t;
}

QString texto(const char16_t *t) { return QString::fromUtf16(t); }

// The table's parameters by the statements' key for a name.
const QHash<QString, const Parametro *> &parametrosFiltro()
{
    static const QHash<QString, const Parametro *> porNome = [] {
        QHash<QString, const Parametro *> h;
        for (const PecaFiltro &p : pecasFiltro())
            for (const Parametro &par : p.parametros)
                h.insert(db::sql::paramKey(texto(par.nome)), &par);
        return h;
    }();
    return porNome;
}

// The marker names of the table, switched off by every opening before its own go on.
const QStringList &marcadoresFiltro()
{
    static const QStringList nomes = [] {
        QStringList l;
        for (const PecaFiltro &p : pecasFiltro())
            if (p.marcador)
                l << texto(p.marcador);
        return l;
    }();
    return nomes;
}

void vincula(db::Param &p, const Valor &v)
{
    if (const double *n = std::get_if<double>(&v))
        p.setFloat(*n);
    else if (const QDate *d = std::get_if<QDate>(&v))
        d->isValid() ? p.setDate(*d) : p.setNull();
    else if (const QDateTime *dt = std::get_if<QDateTime>(&v))
        dt->isValid() ? p.setDateTime(*dt) : p.setNull();
    else
        p.setText(std::get<QString>(v));
}

// What one opening does to its statement: every marker piece of the table and of the keys
// off, those that hold on, and the table's parameters bound wherever the final text names
// them; then the row's own key. The text is rewritten once, and only when it changes, so
// reopening a tag list per row stays cheap.
class Abertura
{
public:
    Abertura(const FiltroEstoque &f, const Quebra &q, Lista lista) : m_a{f, q, lista} {}

    void desliga(const QString &marcador) { m_desligar << marcador; }
    void liga(const QString &marcador) { m_ligar << marcador; }
    void vinculo(const QString &nome, Valor v) { m_chave.emplace_back(nome, std::move(v)); }

    // The table's pieces, but the window steps that the row's key replaces.
    void filtros(const std::function<bool(PassoJanela)> &substituido)
    {
        m_desligar << marcadoresFiltro();
        for (const PecaFiltro &p : pecasFiltro())
            if (p.marcador && p.ligada(m_a) && (p.passo == PassoJanela::Nenhum || !substituido(p.passo)))
                liga(texto(p.marcador));
    }

    // `ultima`: the statement's last opening, whose text needs no switching again when the
    // same pieces go on (most rows of a tag list).
    void aplica(db::Query &c, AberturaAnterior &ultima) const
    {
        const QString antes = c.sqlText();
        if (ultima.ligadas != m_ligar || ultima.desligadas != m_desligar || ultima.texto != antes) {
            const QString depois =
                HabilitaMarcadoresNoTexto(HabilitaMarcadoresNoTexto(antes, m_desligar, false), m_ligar, true);
            if (depois != antes)
                c.setSqlText(depois);
            ultima = {m_ligar, m_desligar, c.sqlText()};
        }
        // One pass over the statement's parameters: a tag list reopens for every row.
        for (db::Param &param : c.params())
            if (const Parametro *par = parametrosFiltro().value(db::sql::paramKey(param.name())))
                vincula(param, par->valor(m_a));
        for (const auto &[nome, valor] : m_chave)
            vincula(c.paramByName(nome), valor);
    }

private:
    Abrindo m_a;
    QStringList m_desligar, m_ligar;
    std::vector<std::pair<QString, Valor>> m_chave;
};

} // namespace

RelatorioEstoque::RelatorioEstoque() = default;
RelatorioEstoque::~RelatorioEstoque() = default;

RelatorioEstoque::Conjunto &RelatorioEstoque::conjunto(const Quebra &q)
{
    if (q.arquivoSql.isEmpty())
        throw std::logic_error("break without statements: " + q.legenda.toStdString());
    auto it = m_conjuntos.find(q.arquivoSql);
    if (it != m_conjuntos.end())
        return **it;
    auto c = std::make_shared<Conjunto>();
    c->principal.setSqlText(montaSql(q.arquivoSql, u"sintetico"_s));
    const QString pecaData = u"peca_data"_s, pecaDataDetalhe = u"peca_data_detalhe"_s;
    if (q.etiquetas)
        c->analitica.setSqlText(montaSql(q.arquivoSql, u"detalhe"_s,
                                         {{u"enderecamento"_s, u"enderecamento_analitico"_s}, {pecaData, pecaDataDetalhe}}));
    if (q.temEnderecadas())
        c->enderecadas.setSqlText(
            montaSql(q.arquivoSql, u"detalhe"_s,
                     {{u"enderecamento"_s, u"enderecamento_enderecado"_s}, {pecaData, pecaDataDetalhe}}));
    if (q.etiquetas) {
        // The key as both statements name its columns (the end of their ORDER BY).
        QStringList chaves;
        for (const QString &k : montaSql(q.arquivoSql, u"ordem_chave"_s).split(u','))
            chaves << k.trimmed();
        auto passeio = [&](PasseioEtiquetas &p, const QString &enderecamento) {
            p.consulta().setSqlText(montaSql(q.arquivoSql, u"passeio"_s,
                                             {{u"enderecamento"_s, enderecamento},
                                              {u"colunas_etiqueta"_s, u"colunas_etiqueta_passeio"_s},
                                              {u"ordem_etiqueta"_s, u"ordem_etiqueta_passeio"_s}}));
            p.setChaves(chaves);
        };
        passeio(c->passeioEtiquetas, u"enderecamento_analitico"_s);
        c->passeioEtiquetas.setDetalhe(&c->analitica);
        if (q.temEnderecadas()) {
            passeio(c->passeioEnderecadas, u"enderecamento_enderecado"_s);
            c->passeioEnderecadas.setDetalhe(&c->enderecadas);
        }
    }
    // Several breaks share one set of queries (the product statements): the handlers act
    // for the break being run.
    Conjunto *raw = c.get();
    c->principal.beforeOpen.connect([this](db::Query &query) { abreSintetico(query); });
    c->analitica.beforeOpen.connect([this, raw](db::Query &query) { abreDetalhe(query, true, raw->principal); });
    c->enderecadas.beforeOpen.connect([this, raw](db::Query &query) { abreDetalhe(query, false, raw->principal); });
    c->passeioEtiquetas.consulta().beforeOpen.connect([this](db::Query &query) { abrePasseio(query, true); });
    c->passeioEnderecadas.consulta().beforeOpen.connect([this](db::Query &query) { abrePasseio(query, false); });
    m_conjuntos.insert(q.arquivoSql, c);
    return *c;
}

db::Query &RelatorioEstoque::consultaPrincipal(const Quebra &q)
{
    return conjunto(q).principal;
}

RelatorioEstoque::Consultas RelatorioEstoque::consultas(const Quebra &q)
{
    Conjunto &c = conjunto(q);
    return {c.principal, q.etiquetas ? &c.passeioEtiquetas : nullptr,
            q.temEnderecadas() ? &c.passeioEnderecadas : nullptr};
}

void RelatorioEstoque::gravaPlanilha(const QString &caminho, const Quebra &q, db::Query &principal)
{
    const LayoutBloco *definicao = q.layout.bloco;
    if (!definicao)
        throw std::logic_error("no workbook for break " + q.legenda.toStdString());
    const Consultas c = consultas(q);
    gravaPlanilhaEstoque(caminho, *definicao, q.cabecalho, m_filtro, layout(q, m_filtro.analitico), principal,
                         c.etiquetas, c.enderecadas);
}

db::Query &RelatorioEstoque::detalheDaLinha(const Quebra &q, bool enderecadas)
{
    Conjunto &c = conjunto(q);
    db::Query &d = enderecadas ? c.enderecadas : c.analitica;
    abreDetalhe(d, !enderecadas, c.principal);
    return d;
}

void RelatorioEstoque::fechaConsultas()
{
    for (const auto &c : std::as_const(m_conjuntos)) {
        c->principal.close();
        c->analitica.close();
        c->enderecadas.close();
        c->passeioEtiquetas.fecha();
        c->passeioEnderecadas.fecha();
    }
}

report::Report &RelatorioEstoque::layout(const Quebra &q, bool analitico)
{
    Conjunto &c = conjunto(q);
    const LayoutQuebra &forma = q.layoutDaForma(analitico);
    const void *chave = forma.bloco ? static_cast<const void *>(forma.bloco) : reinterpret_cast<const void *>(forma.constroi);
    auto it = c.layouts.find(chave);
    if (it != c.layouts.end())
        return **it;
    std::shared_ptr<report::Report> r =
        forma.monta(&c.pipePrincipal, &c.passeioEtiquetas, q.temEnderecadas() ? &c.passeioEnderecadas : nullptr);
    report::Report *raw = r.get();
    r->pageHeader().beforePrint = [this, raw](report::Band &) {
        preencheCabecalho(*raw, m_filtro, m_quebra->cabecalho, m_logo);
    };
    Conjunto *cj = &c;
    if (q.etiquetas) {
        r->detail().beforePrint = [this, raw, cj](report::Band &) {
            preparaDetalhe(
                *raw, m_filtro, [this, cj] { cj->passeioEtiquetas.avanca(cj->principal, m_primeiraPaginaLogo); },
                [this, cj] { cj->passeioEnderecadas.avanca(cj->principal, m_primeiraPaginaLogo); });
            if (aoLerLinha)
                aoLerLinha();
        };
    }
    c.layouts.insert(chave, r);
    return *r;
}

namespace {

// The filters' pieces on, the others off, the order chosen: the main query and the walks
// of its tags open alike, so that they read the same labels in the same order.
void abreComoPrincipal(Abertura &a, const Quebra &q, const FiltroEstoque &f)
{
    a.filtros([](PassoJanela) { return false; });
    // Every order of the statements, which the product breaks share.
    for (const Quebra &outra : quebras()) {
        if (outra.arquivoSql == q.arquivoSql) {
            a.desliga(outra.ordemCodigo);
            a.desliga(outra.ordemDescricao);
        }
    }
    a.liga(f.ordemAlfabetica ? q.ordemDescricao : q.ordemCodigo);
}

} // namespace

// Opening of a main query.
void RelatorioEstoque::abreSintetico(db::Query &c)
{
    Abertura a(m_filtro, *m_quebra, Lista::Principal);
    abreComoPrincipal(a, *m_quebra, m_filtro);
    a.aplica(c, m_ultimas[&c]);
}

// Opening of a walk of tags: the main query's filters and order, the addressed split of
// its list.
void RelatorioEstoque::abrePasseio(db::Query &c, bool etiquetas)
{
    Abertura a(m_filtro, *m_quebra, etiquetas ? Lista::Etiquetas : Lista::Enderecadas);
    abreComoPrincipal(a, *m_quebra, m_filtro);
    a.aplica(c, m_ultimas[&c]);
}

// Opening of a tag list for the main row about to print: the window's filters, then the
// row's own key, so that the list holds exactly the labels the row counts.
void RelatorioEstoque::abreDetalhe(db::Query &c, bool etiquetas, db::Query &principal)
{
    const Quebra &q = *m_quebra;
    Abertura a(m_filtro, q, etiquetas ? Lista::Etiquetas : Lista::Enderecadas);
    // The key pieces of every break that shares these statements.
    for (const Quebra &outra : quebras()) {
        if (outra.arquivoSql != q.arquivoSql)
            continue;
        for (const ChaveDetalhe &k : outra.chaves) {
            a.desliga(k.marcador);
            if (!k.marcadorNulo.isEmpty())
                a.desliga(k.marcadorNulo);
        }
    }
    a.filtros([&q](PassoJanela passo) {
        for (const ChaveDetalhe &k : q.chaves)
            if (k.substitui == passo)
                return true;
        return false;
    });

    a.vinculo(u"P_SEQUENCIAL_PRODUTO"_s, principal.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asFloat());
    for (const ChaveDetalhe &k : q.chaves) {
        const db::Field &campo = principal.fieldByName(k.campo);
        if (!campo.isNull()) {
            a.liga(k.marcador);
            if (k.data)
                a.vinculo(k.parametro, campo.asDateTime().date());
            else if (k.texto)
                a.vinculo(k.parametro, campo.asString());
            else
                a.vinculo(k.parametro, campo.asFloat());
        } else if (!k.marcadorNulo.isEmpty()) {
            a.liga(k.marcadorNulo);
        }
    }
    a.aplica(c, m_ultimas[&c]);
}

} // namespace est03::estoque
