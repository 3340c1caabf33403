/*
 * Turns the codes typed in the filter into captions, and decides whether a filter state may run.
 * The caption functions convert the text, answer the "all" choices without a query, and look the
 * rest up in the plant database. validaFiltro chains the checks in a fixed order and completes the
 * same structure in place, so later checks see values that earlier steps wrote. There are two ways
 * to fail: a Recusa is returned for the caller to show, while bad numbers and unknown lines are
 * raised as exceptions. No state is kept between calls.
 */
#include "reports/estoque_geral/ValidacaoFiltro.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/Quebras.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

namespace {

// A caption read by its code, or none when the plant does not know the code.
std::optional<QString> busca(const QString &tabela, const QString &campo, const QString &chave, double codigo)
{
    const QVariant v = BuscaCampo(tabela, campo, chave, QString(), codigo);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// A blank code field reads as 0, as its exit handler writes it back.
QString ouZero(const QString &codigo)
{
    // Spaces alone give "0" and " 12 " gives "12", so callers need a single test for a field that
    // selects nothing.
    const QString t = codigo.trimmed();
    return t.isEmpty() ? u"0"_s : t;
}

} // namespace

QString legendaTodas() { return u"<Todas>"_s; }
QString legendaTodos() { return u"<Todos>"_s; }

std::optional<QString> legendaEmpresa(const QString &codigo)
{
    const qint64 empresa = inteiroDoCampo(ouZero(codigo), u"Empresa"_s);
    if (empresa == 0)
        return legendaTodas();
    return busca(u"KELDA_FIS.Empresa"_s, u"Razao_Social"_s, u"Codigo_empresa"_s, double(empresa));
}

// Looks up by CODIGO_LINHA, the code the user types. The tables are joined by SEQUENCIAL_LINHA
// instead, which validaFiltro resolves separately.
std::optional<QString> legendaLinha(const QString &codigo)
{
    const qint64 linha = inteiroDoCampo(ouZero(codigo), u"Linha de Produto"_s);
    if (linha == 0)
        return legendaTodas();
    return busca(u"KELDA_VEN.LINHA"_s, u"DESCRICAO"_s, u"CODIGO_LINHA"_s, double(linha));
}

std::optional<QString> legendaCamara(const QString &codigo)
{
    // A minus sign alone, as left by someone who began to type -1, reads as 0 and so gives
    // "<Todas>" instead of reaching the number conversion.
    const QString t = codigo.trimmed() == u"-" ? u"0"_s : ouZero(codigo);
    const qint64 camara = inteiroDoCampo(t, u"Câmara"_s);
    if (camara == 0)
        return legendaTodas();
    // -1 is a choice of its own and not a chamber code, so it is answered before the lookup, which
    // could report it as unknown.
    if (camara == -1)
        return u"<Sem Câmara>"_s;
    return busca(u"KELDA_MAT.CAMARA"_s, u"DESCRICAO"_s, u"CODIGO_CAMARA"_s, double(camara));
}

// Works as legendaCamara does, with the same reading of a lone minus sign and of -1.
std::optional<QString> legendaContrato(const QString &codigo)
{
    const QString t = codigo.trimmed() == u"-" ? u"0"_s : ouZero(codigo);
    const qint64 contrato = inteiroDoCampo(t, u"Contrato"_s);
    if (contrato == 0)
        return legendaTodos();
    if (contrato == -1)
        return u" <Sem Contrato>"_s;
    return busca(u"KELDA_VEN.ORDEM_VENDA"_s, u"DESCRICAO"_s, u"ID_ORDEM_VENDA"_s, double(contrato));
}

std::optional<QString> legendaConservacao(const QString &codigo)
{
    const qint64 tipo = inteiroDoCampo(ouZero(codigo), u"Tipo Conservação"_s);
    if (tipo == 0)
        return legendaTodos();
    return busca(u"KELDA_VEN.TIPO_CONSERVACAO"_s, u"DESCRICAO"_s, u"ID_TIPO_CONSERVACAO"_s, double(tipo));
}

std::optional<QString> legendaProduto(const QString &codigo, const QString &linha, const QString &conservacao)
{
    // Compared as text, so only a blank or a plain "0" means all products. A text such as "00"
    // goes on to the query.
    if (ouZero(codigo) == u"0")
        return legendaTodos();
    db::Query q;
    q.setSql({u"SELECT P.DESCRICAO"_s,
              u"  FROM KELDA_VEN.PRODUTO P"_s,
              u"  JOIN KELDA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA"_s,
              u" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s,
              u"   AND (:CODIGO_LINHA = 0 OR L.CODIGO_LINHA = :CODIGO_LINHA)"_s,
              u"   AND (:ID_TIPO_CONSERVACAO = 0 OR P.ID_TIPO_CONSERVACAO = :ID_TIPO_CONSERVACAO)"_s});
    q.paramByName(u"CODIGO_PRODUTO"_s).setFloat(numeroDoCampo(codigo, u"Código Produto"_s));
    q.paramByName(u"CODIGO_LINHA"_s).setFloat(numeroDoCampo(ouZero(linha), u"Linha de Produto"_s));
    q.paramByName(u"ID_TIPO_CONSERVACAO"_s).setFloat(numeroDoCampo(ouZero(conservacao), u"Tipo Conservação"_s));
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asString();
}

// An empty code gives an empty caption, which differs from no caption at all: the latter means the
// mix is unknown. Spaces are not treated as empty and go to the number conversion.
std::optional<QString> legendaMix(const QString &codigo)
{
    if (codigo.isEmpty())
        return QString();
    const double mix = numeroDoCampo(codigo, u"Mix de Produto"_s);
    return busca(u"KELDA_VEN.PRODUTO_MIX"_s, u"DESCRICAO"_s, u"ID_PRODUTO_MIX"_s, mix);
}

// Has to stay usable as a subquery, because almoxarifado wraps it. The quoted alias "Código" is
// used there in the condition and both aliases are read by name, so a rename must be made in both
// places. Whoever runs it must set CODIGO_EMPRESA.
QStringList sqlAlmoxarifados()
{
    // The active flag reads 1 for active rows, whatever way the plant stores it.
    return {u"SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\","_s,
            u"       DECODE(ATIVO, 'S', 1, 'N', 0, ATIVO) ATIVO"_s,
            u"  FROM KELDA_MAT.ALMOXARIFADO"_s,
            u" WHERE (:CODIGO_EMPRESA = 0 OR CODIGO_EMPRESA = :CODIGO_EMPRESA)"_s,
            u" ORDER BY CODIGO_ALMOXARIFADO"_s};
}

// A blank code is not read as 0 here: only "0" stands for every warehouse.
std::optional<CodigoDescricao> almoxarifado(int codigoEmpresa, const QString &codigo)
{
    const QString t = codigo.trimmed();
    if (t == u"0")
        return CodigoDescricao{u"0"_s, legendaTodos()};
    // Called for its check alone and the result is dropped: the code is bound as text below, so a
    // text that is not a number must be stopped here.
    inteiroDoCampo(t, u"Almoxarifado"_s);
    db::Query q;
    // The outer SELECT is needed because a WHERE clause cannot use a column alias of its own
    // level.
    q.setSql(QStringList{u"SELECT * FROM ("_s} + sqlAlmoxarifados() + QStringList{u") WHERE \"Código\" = :CODIGO"_s});
    q.paramByName(u"CODIGO_EMPRESA"_s).setFloat(double(codigoEmpresa));
    q.paramByName(u"CODIGO"_s).setText(t);
    q.open();
    if (q.eof())
        return std::nullopt;
    return CodigoDescricao{q.fieldByName(u"Código"_s).asString(), q.fieldByName(u"Descrição"_s).asString()};
}

// The text "0" takes the session's company. A company without a row in PARAMETROS gets "0", which
// almoxarifado reads as every warehouse.
QString almoxarifadoPadrao(const QString &codigoEmpresa)
{
    const double empresa = codigoEmpresa != u"0" ? double(inteiroDoCampo(codigoEmpresa, u"Empresa"_s))
                                                  : EmpresaAtual().toDouble();
    db::Query q;
    q.setSql({u"SELECT ALMOXARIFADO_PADRAO"_s,
              u"  FROM KELDA_VEN.PARAMETROS"_s,
              u" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s});
    q.paramByName(u"CODIGO_EMPRESA"_s).setFloat(empresa);
    q.open();
    return q.eof() ? u"0"_s : QString::number(q.field(0).asInteger());
}

// One complete pair of position and size is enough. A chamber with POSICAO_RUA filled and
// TAMANHO_RUA null has no structure on that account.
bool camaraTemEstruturaEndereco(double codigoCamara)
{
    db::Query q;
    q.setSql({u"SELECT COUNT(*) QUANTIDADE"_s,
              u"  FROM KELDA_MAT.CAMARA"_s,
              u" WHERE CODIGO_CAMARA = :CODIGO_CAMARA"_s,
              u"   AND ((POSICAO_CAMARA IS NOT NULL AND TAMANHO_CAMARA IS NOT NULL)"_s,
              u"     OR (POSICAO_RUA IS NOT NULL AND TAMANHO_RUA IS NOT NULL)"_s,
              u"     OR (POSICAO_COLUNA IS NOT NULL AND TAMANHO_COLUNA IS NOT NULL)"_s,
              u"     OR (POSICAO_NIVEL IS NOT NULL AND TAMANHO_NIVEL IS NOT NULL)"_s,
              u"     OR (POSICAO_APTO IS NOT NULL AND TAMANHO_APTO IS NOT NULL))"_s});
    q.paramByName(u"CODIGO_CAMARA"_s).setFloat(codigoCamara);
    q.open();
    return !q.eof() && q.field(0).asFloat() > 0;
}

// A period counts only when its box is ticked, so invalid dates in an unticked one do no harm.
// Production is looked at first, and only the first fault is reported.
std::optional<Recusa> recusaPeriodos(const FiltroEstoque &f)
{
    auto invalido = [](const QDate &ini, const QDate &fim) {
        // Both ends may be the same day: 10/06 to 10/06 passes, 10/06 to 09/06 does not.
        return !ini.isValid() || !fim.isValid() || fim < ini;
    };
    if (f.periodo && invalido(f.dataInicial, f.dataFinal))
        return Recusa{u"Período de Produção inválido!"_s, ui::MessageIcon::Error, Recusa::Campo::PeriodoProducao};
    if (f.embalagem && invalido(f.embalagemInicio, f.embalagemFim))
        return Recusa{u"Período de Embalagem inválido!"_s, ui::MessageIcon::Error, Recusa::Campo::PeriodoEmbalagem};
    return std::nullopt;
}

// Blanks are refused before any conversion, so they give a message that names the field instead of
// an exception.
std::optional<Recusa> recusaDiasEstoque(const FiltroEstoque &f)
{
    const QString ini = f.textoDiasIni.trimmed();
    const QString fim = f.textoDiasFim.trimmed();
    if (ini.isEmpty())
        return Recusa{u"ATENÇÃO! É necessário informar a quantidade de Dias Estoque Inicial. Por favor verifique."_s,
                      ui::MessageIcon::Warning, Recusa::Campo::DiasIni};
    if (fim.isEmpty())
        return Recusa{u"ATENÇÃO! É necessário informar a quantidade de Dias Estoque Final. Por favor verifique."_s,
                      ui::MessageIcon::Warning, Recusa::Campo::DiasFim};
    // Compared as numbers: 9 to 10 passes, though as texts "10" sorts before "9". Equal values
    // pass too.
    if (numeroDoCampo(fim, u"Dias Estoque"_s) < numeroDoCampo(ini, u"Dias Estoque"_s))
        return Recusa{u"ATENÇÃO! A quantidade de Dias Estoque Final não pode ser menor que a quantidade de Dias "
                      "Estoque Inicial. Por favor verifique."_s,
                      ui::MessageIcon::Warning, Recusa::Campo::DiasFim};
    return std::nullopt;
}

// Returns nullopt when the run may go on. The state is changed even when a refusal follows; with a
// production period from 01/06 and a server date of 14/06, the final days become 13, whatever was
// typed. The numeric codes are written only after every check has passed.
std::optional<Recusa> validaFiltro(FiltroEstoque &f, const Quebra *quebra)
{
    if (f.mix && f.textoMix.codigo.trimmed().isEmpty())
        return Recusa{u"ATENÇÃO! É necessário informar o Mix de Produto. Por favor verifique."_s,
                      ui::MessageIcon::Warning, Recusa::Campo::Mix};

    // Days in stock from the start of the production period to the server's date.
    if (f.periodo && f.dataInicial.isValid())
        f.textoDiasFim = QString::number(f.dataInicial.daysTo(DataHoraServidor().date()));

    // A break with a text in somenteTendal runs only with tendal ticked and the other three groups
    // clear, and that text is the refusal itself. Tendal together with desossa is refused.
    if (quebra && !quebra->somenteTendal.isEmpty() && !(f.tendal && !f.desossa && !f.miudos && !f.subProduto))
        return Recusa{quebra->somenteTendal, ui::MessageIcon::Warning, Recusa::Campo::Nenhum};

    const QString linha = f.textoLinha.codigo.trimmed();
    if (!linha.isEmpty() && linha != u"0") {
        const QVariant sequencial = BuscaCampo(u"KELDA_VEN.LINHA"_s, u"SEQUENCIAL_LINHA"_s, u"CODIGO_LINHA"_s,
                                               QString(), double(inteiroDoCampo(linha, u"Linha"_s)));
        if (sequencial.isNull())
            throw std::runtime_error(QStringLiteral("Linha de Produto %1 não cadastrada.").arg(linha).toStdString());
        f.sequencialLinha = sequencial.toDouble();
    } else {
        // Set explicitly, so that a state used before does not keep the sequential of an earlier
        // line.
        f.sequencialLinha = 0;
    }

    if (auto r = recusaPeriodos(f))
        return r;
    // Must follow the step that derives the final days, so the comparison uses the derived value
    // and not the typed one.
    if (auto r = recusaDiasEstoque(f))
        return r;

    // The as-of stock is prepared for one warehouse, or for all (0).
    if (f.dataBase && inteiroOuZero(f.textoAlmoxarifado.codigo) == 0)
        f.textoAlmoxarifado.codigo = u"0"_s;

    // Blank becomes 0, which stands for no restriction, and " 7 " becomes 7.
    auto numero = [](const QString &texto, const QString &nome) {
        const QString t = texto.trimmed();
        return t.isEmpty() ? 0.0 : double(inteiroDoCampo(t, nome));
    };
    // The index is taken from the break found. Without one, the captured index stays.
    f.quebra = quebra ? quebra->indice : f.quebra;
    f.empresa = numero(f.textoEmpresa.codigo, u"Empresa"_s);
    f.linha = numero(f.textoLinha.codigo, u"Linha"_s);
    f.camara = numero(f.textoCamara.codigo, u"Câmara"_s);
    f.contrato = numero(f.textoContrato.codigo, u"Contrato"_s);
    f.almoxarifado = numero(f.textoAlmoxarifado.codigo, u"Almoxarifado"_s);
    f.conservacao = numero(f.textoConservacao.codigo, u"Tipo Conservação"_s);
    f.produto = numero(f.textoProduto.codigo, u"Produto"_s);
    f.endereco = numero(f.textoEndereco.codigo, u"Endereço"_s);
    // The day fields need no blank case here, because recusaDiasEstoque has already refused
    // blanks.
    f.diasIni = numeroDoCampo(f.textoDiasIni, u"Dias Estoque Inicial"_s);
    f.diasFim = numeroDoCampo(f.textoDiasFim, u"Dias Estoque Final"_s);
    // A code left in the field counts for nothing while the box is unticked. When it is ticked,
    // the first check has made sure the text is not blank.
    f.mixProduto = f.mix ? double(inteiroDoCampo(f.textoMix.codigo, u"Mix de Produto"_s)) : 0;
    return std::nullopt;
}

} // namespace est03::estoque
