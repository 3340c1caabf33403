#include "reports/estoque_geral/ExecucaoEstoque.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RunWatch.h"
#include "platform/db/StatementProgress.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

namespace {

// The IN-list keys of the report's multi-valued filters.
constexpr int kChaveLote = 1, kChaveSIF = 2, kChaveEspecie = 3, kChaveMix = 4;

// The progress of one output, from the opening of its main query to its last page. A long
// statement calls it between the engine's steps; nothing may be thrown through the engine,
// so what it throws there is kept and thrown again when the statement's error comes out.
class Progresso
{
public:
    explicit Progresso(RetornoExecucao &retorno)
        : m_retorno(retorno),
          m_instrucoes([this] {
              try {
                  m_retorno.progresso(m_atual);
                  return true;
              } catch (...) {
                  m_motivo = std::current_exception();
                  return false;
              }
          }),
          // Between the layout's own steps too (rows of a tag list, pages painted, rows and
          // cells written): a Cancel or a stop acts at once at every stage.
          m_vigia([this] { m_retorno.progresso(m_atual); })
    {
    }

    void operator()(const report::RunProgress &p)
    {
        m_atual = p;
        m_retorno.progresso(p);
    }
    // The reason a statement was stopped, thrown in place of the statement's error.
    void lancaMotivo() const
    {
        if (m_motivo)
            std::rethrow_exception(m_motivo);
    }

private:
    RetornoExecucao &m_retorno;
    report::RunProgress m_atual;
    std::exception_ptr m_motivo;
    db::StatementProgress m_instrucoes;
    db::RunWatch m_vigia;
};

// The layout's progress hook for the time an output lasts.
struct LigaProgresso
{
    report::Report &layout;
    ~LigaProgresso() { layout.onProgress = nullptr; }
};

// Closes the report's queries when an output ends, also on failure: an open cursor would
// keep reading after the run.
struct FechaConsultas
{
    RelatorioEstoque &rel;
    ~FechaConsultas() { rel.fechaConsultas(); }
};

} // namespace

ExecucaoEstoque::ExecucaoEstoque(RelatorioEstoque &relatorio, const Quebra &quebra, const FiltroEstoque &filtro,
                                 RetornoExecucao &retorno)
    : m_relatorio(relatorio), m_quebra(quebra), m_filtro(filtro), m_retorno(retorno)
{
    m_filtro.quebra = quebra.indice;
}

ExecucaoEstoque::~ExecucaoEstoque()
{
    m_relatorio.fechaConsultas();
}

void ExecucaoEstoque::prepara()
{
    FiltroEstoque &f = m_filtro;
    f.utilizaFiltroLote = 0;
    f.utilizaFiltroSIF = 0;
    f.utilizaFiltroEspecieMovimento = 0;
    f.utilizaFiltroMixProduto = 0;
    f.utilizaFiltroDataBase = 0;
    for (int chave : {kChaveLote, kChaveSIF, kChaveEspecie, kChaveMix})
        LimpaClausulaIn(chave);
    f.cabecalhoSIF.clear();
    f.cabecalhoEspecieMovimento.clear();
    f.cabecalhoMixProduto.clear();

    preparaDataBase();
    preparaListas();
    if (f.dataBase) {
        f.utilizaFiltroDataBase = 1;
        verificaDataBase();
    }
}

void ExecucaoEstoque::preparaDataBase()
{
    if (!m_filtro.dataBase)
        return;
    db::Query bloco;
    bloco.addSql(u"BEGIN"_s);
    bloco.addSql(u"  kelda_pcp.pkg_lote_entrada_dtbase.gerar_estoque_data_base(:p_codigo_almoxaifado, :p_data_base);"_s);
    bloco.addSql(u"END;"_s);
    bloco.paramByName(u"p_codigo_almoxaifado"_s).setInteger(qint64(m_filtro.almoxarifado));
    const QDate data = m_filtro.valorDataBase;
    if (data.isValid())
        bloco.paramByName(u"p_data_base"_s).setDateTime(QDateTime(data, QTime(0, 0), Qt::UTC));
    else
        bloco.paramByName(u"p_data_base"_s).setNull();
    try {
        bloco.execSql();
    } catch (const db::DbError &e) {
        // Said as the plant staff know it: the stock of that date could not be made.
        throw db::DbError(QStringLiteral("Não foi possível preparar o estoque na Data Base %1: %2")
                              .arg(data.isValid() ? data.toString(u"dd/MM/yyyy"_s) : u"(em branco)"_s, e.message()),
                          e.statement());
    }
}

void ExecucaoEstoque::preparaListas()
{
    FiltroEstoque &f = m_filtro;
    // Each list line goes to the IN-list table; a line that does not convert or insert is
    // said and left out, and the rest go on.
    auto lista = [this](const QStringList &linhas, int chave, double &flag, QString *cabecalho, bool numerica) {
        bool alguma = false;
        for (const QString &linha : linhas) {
            if (linha.trimmed().isEmpty())
                continue;
            alguma = true;
            flag = 1;
            try {
                if (numerica)
                    InsereClausulaIn(chave, numeroDoCampo(linha, QString()));
                else
                    InsereClausulaIn(chave, linha);
                if (cabecalho)
                    *cabecalho += cabecalho->isEmpty() ? linha : u", "_s + linha.trimmed();
            } catch (const ui::AbortError &) {
                throw;
            } catch (const std::exception &) {
                ui::warning(u"Campo Inválido: "_s + linha, m_retorno.janela());
            }
        }
        if (!alguma && cabecalho)
            *cabecalho = u"<Todos>"_s;
    };
    lista(f.lotes, kChaveLote, f.utilizaFiltroLote, nullptr, true);
    lista(f.sifs, kChaveSIF, f.utilizaFiltroSIF, &f.cabecalhoSIF, true);
    lista(f.especies, kChaveEspecie, f.utilizaFiltroEspecieMovimento, &f.cabecalhoEspecieMovimento, false);

    if (f.mix) {
        f.utilizaFiltroMixProduto = 1;
        f.cabecalhoMixProduto = f.textoMix.texto();
        db::Query itens;
        itens.addSql(u"SELECT SEQUENCIAL_PRODUTO FROM KELDA_VEN.PRODUTO_MIX_ITEM"_s);
        itens.addSql(u" WHERE ID_PRODUTO_MIX = DECODE(:MIX, 0, ID_PRODUTO_MIX, :MIX)"_s);
        itens.paramByName(u"MIX"_s).setFloat(f.mixProduto);
        for (itens.open(); !itens.eof(); itens.next())
            InsereClausulaIn(kChaveMix, itens.field(0).asFloat());
    }
}

void ExecucaoEstoque::verificaDataBase()
{
    db::Query q;
    q.addSql(u"SELECT COUNT(*) QTDE FROM KELDA_PCP.LOTE_ENTRADA L"_s);
    q.addSql(u"  JOIN KELDA_MAT.ALMOXARIFADO A ON L.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"_s);
    q.addSql(u" WHERE NVL(L.EXPEDIDO,0) + NVL(L.CANCELADO,0) > 0"_s);
    q.addSql(u"   AND L.DATA_MOVIMENTACAO_SAIDA IS NULL"_s);
    q.addSql(u"   AND L.DATA_PRODUCAO >= SYSDATE - 100"_s);
    q.addSql(u"   AND L.CODIGO_ALMOXARIFADO = DECODE(:ALMOXARIFADO, 0, L.CODIGO_ALMOXARIFADO, :ALMOXARIFADO)"_s);
    q.paramByName(u"ALMOXARIFADO"_s).setFloat(m_filtro.almoxarifado);
    q.open();
    if (q.fieldByName(u"QTDE"_s).asInteger() > 0)
        ui::refuse(u"OPERAÇÃO NÃO PERMITIDA!  Não é possivel utilizar a opção de Filtro por Data Base "
                   u"existem etiquetas expedidas ou canceladas sem registro no campo data movimentação saída"_s,
                   ui::MessageIcon::Warning, m_retorno.janela());
}

db::Query &ExecucaoEstoque::abrePrincipal()
{
    m_relatorio.setExecucao(m_quebra, m_filtro);
    m_relatorio.setLogo(LogotipoEmpresa());
    // Its opening switches the pieces and binds the parameters of the filter state.
    db::Query &principal = m_relatorio.consultaPrincipal(m_quebra);
    principal.close();
    principal.open();
    if (!m_quebra.recusaVazio.isEmpty() && principal.eof())
        ui::refuse(m_quebra.recusaVazio,
                   m_quebra.recusaVazioInformativa ? ui::MessageIcon::Information : ui::MessageIcon::Warning,
                   m_retorno.janela());
    return principal;
}

report::Report &ExecucaoEstoque::layout()
{
    return m_relatorio.layout(m_quebra, m_filtro.analitico);
}

// The opening of every output: the main query opened under the progress watch, told to the
// caller when `avisa`; `saida` runs with the watch on and the layout's progress hooked,
// `depois` after the watch (the preview shows its own progress); the queries are closed when
// the output ends, also on failure.
void ExecucaoEstoque::produz(bool avisa, bool primeiraPaginaLogo, const std::function<void(db::Query &)> &saida,
                             const std::function<void()> &depois)
{
    const FechaConsultas fecha{m_relatorio};
    m_relatorio.setPrimeiraPaginaLogo(primeiraPaginaLogo);
    {
        Progresso progresso(m_retorno);
        try {
            db::Query &principal = abrePrincipal();
            if (avisa)
                m_retorno.principalAberta(principal);
            report::Report &l = layout();
            const LigaProgresso liga{l};
            l.onProgress = [&progresso](const report::RunProgress &p) { progresso(p); };
            saida(principal);
        } catch (...) {
            progresso.lancaMotivo();
            throw;
        }
    }
    if (depois)
        depois();
}

void ExecucaoEstoque::visualiza(const std::function<void(report::Report &)> &previa)
{
    produz(true, true, [](db::Query &) {}, [&] {
        report::Report &l = layout();
        // Once the last page is made, a preview left open holds no cursor and no read
        // state of the plant (on a server, no transaction).
        l.onRunEnded = [this] {
            m_relatorio.fechaConsultas();
            m_instantaneo.end();
        };
        struct Solta
        {
            report::Report &l;
            ~Solta() { l.onRunEnded = nullptr; }
        } solta{l};
        previa(l);
    });
}

void ExecucaoEstoque::gravaPdf(const QString &caminho)
{
    produz(true, false, [&](db::Query &) {
        // Written beside the target and renamed when complete: no partial file is left.
        ui::gravaArquivo(caminho, [&](const QString &parcial) {
            report::Report &l = layout();
            l.setDeviceType(report::DeviceType::PdfFile);
            l.setTextFileName(parcial);
            l.setShowPrintDialog(false);
            report::printReport(l, m_retorno.janela());
        });
    });
}

void ExecucaoEstoque::imprime()
{
    produz(true, false, [&](db::Query &) {
        report::Report &l = layout();
        l.setDeviceType(report::DeviceType::Printer);
        l.setShowPrintDialog(true);
        report::printReport(l, m_retorno.janela());
    });
}

void ExecucaoEstoque::gravaPlanilha(const QString &caminho)
{
    if (!m_quebra.layout.bloco)
        ui::refuse(QStringLiteral("A exportação para planilha do relatório \"%1\" ainda não está disponível.")
                       .arg(m_quebra.legenda),
                   ui::MessageIcon::Information, m_retorno.janela());
    // The main query was told to the caller by the run's first output.
    produz(false, false, [&](db::Query &principal) { m_relatorio.gravaPlanilha(caminho, m_quebra, principal); });
}

void ExecucaoEstoque::fecha()
{
    m_relatorio.fechaConsultas();
}

} // namespace est03::estoque
