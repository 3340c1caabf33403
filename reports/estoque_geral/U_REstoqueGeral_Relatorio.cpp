// The report run of the EST03 window: checks, the database side of the filters, the
// choice of query and layout by break and form, preview or print.

#include "U_REstoqueGeral.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/PlanilhaEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/db/StatementProgress.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_RelatorioExportar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using est03::estoque::FiltroEstoque;
using est03::estoque::Quebra;
using est03::estoque::inteiroDoCampo;
using est03::estoque::inteiroOuZero;
using est03::estoque::numeroDoCampo;

namespace {

// The IN-list keys of the report's multi-valued filters.
constexpr int kChaveLote = 1, kChaveSIF = 2, kChaveEspecie = 3, kChaveMix = 4;

QString textoData(const est03::ui::DateField *campo)
{
    return campo->lineEdit()->text();
}

} // namespace

est03::estoque::RelatorioEstoque &TF_REstoqueGeral::relatorio()
{
    if (!m_relatorio)
        m_relatorio = std::make_unique<est03::estoque::RelatorioEstoque>();
    return *m_relatorio;
}

FiltroEstoque TF_REstoqueGeral::capturaFiltro() const
{
    FiltroEstoque f;
    f.quebra = cmbQuebra->currentIndex();
    f.analitico = rgTipoRelatorio->itemIndex() == 0;
    f.agruparEnderecadas = chkAgruparEnderecadas->isChecked();
    f.ordemAlfabetica = rgOrdenacao->itemIndex() != 0;

    auto numero = [](const QLineEdit *e, const QString &nome) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? 0.0 : double(inteiroDoCampo(t, nome));
    };
    f.empresa = numero(edt_empresa, u"Empresa"_s);
    f.linha = numero(edLinha, u"Linha"_s);
    f.sequencialLinha = v_sequencialLinha;
    f.camara = numero(edCamara, u"Câmara"_s);
    f.contrato = numero(edContrato, u"Contrato"_s);
    f.almoxarifado = numero(Edt_Almoxarifado, u"Almoxarifado"_s);
    f.conservacao = numero(edtConservacao, u"Tipo Conservação"_s);
    f.produto = numero(EdtProduto, u"Produto"_s);
    f.diasIni = numeroDoCampo(EdtDiasEstoqueIni->text(), u"Dias Estoque Inicial"_s);
    f.diasFim = numeroDoCampo(EdtDiasEstoqueFim->text(), u"Dias Estoque Final"_s);

    f.tendal = chkTendal->isChecked();
    f.desossa = chkDesossa->isChecked();
    f.miudos = chkMiudos->isChecked();
    f.subProduto = chkSubProduto->isChecked();

    f.periodo = Chk_Periodo->isChecked();
    f.dataInicial = DT_Inicial->date();
    f.dataFinal = DT_Final->date();
    f.textoDataInicial = textoData(DT_Inicial);
    f.textoDataFinal = textoData(DT_Final);
    f.embalagem = chk_dataEmbalagem->isChecked();
    f.embalagemInicio = DT_EmbalagemInicio->date();
    f.embalagemFim = DT_EmbalagemFim->date();
    f.textoEmbalagemInicio = textoData(DT_EmbalagemInicio);
    f.textoEmbalagemFim = textoData(DT_EmbalagemFim);
    f.dataBase = ckbDataBase->isChecked();
    f.valorDataBase = edtDataBase->date();
    f.textoDataBase = textoData(edtDataBase);
    f.somenteDisponivel = chkListarSomenteCaixasDisponivel->isChecked();
    f.producaoBloqueada = grpbxProducaoBloqueada->itemIndex();
    f.mix = ckbMixProduto->isChecked();

    f.utilizaFiltroLote = vUtilizaFiltroLote;
    f.utilizaFiltroSIF = vUtilizaFiltroSIF;
    f.utilizaFiltroEspecieMovimento = vUtilizaFiltroEspecieMovimento;
    f.utilizaFiltroMixProduto = vUtilizaFiltroMixProduto;
    f.utilizaFiltroDataBase = vUtilizaFiltroDataBase;
    f.cabecalhoSIF = cabecalhoSIF;
    f.cabecalhoEspecieMovimento = cabecalhoEspecieMovimento;
    f.cabecalhoMixProduto = cabecalhoMixProduto;

    f.textoEmpresa = {edt_empresa->text(), Label4->text()};
    f.textoLinha = {edLinha->text(), lblLinha->text()};
    f.textoCamara = {edCamara->text(), lblCamara->text()};
    f.textoContrato = {edContrato->text(), lblContrato->text()};
    f.textoConservacao = {edtConservacao->text(), txtConservacao->text()};
    f.textoProduto = {EdtProduto->text(), Label8->text()};
    f.textoAlmoxarifado = {Edt_Almoxarifado->text(), lbl_AlmoxarifadoDescricao->text()};
    f.textoDiasIni = EdtDiasEstoqueIni->text();
    f.textoDiasFim = EdtDiasEstoqueFim->text();

    f.estruturaEndereco = Pnl_EstruturaEndereco->isVisibleTo(const_cast<TF_REstoqueGeral *>(this));
    f.rua = Edt_CamaraRua->text();
    f.coluna = Edt_CamaraColuna->text();
    f.nivel = Edt_CamaraNivel->text();
    f.apto = Edt_CamaraApto->text();
    f.textoEndereco = {Edt_Endereco->text(), Lbl_Endereco->text()};
    f.endereco = numero(Edt_Endereco, u"Endereço"_s);
    f.idEnderecoAlmoxarifado = V_Id_EnderecoAlmoxarifado.trimmed().toDouble();
    f.usuarioBanco = UsuarioBanco();
    return f;
}

void TF_REstoqueGeral::Imprime_Visualiza(QObject *Sender)
{
    // One state of the plant from the preparation (IN-lists, as-of stock) to the last page,
    // whatever the scanners write meanwhile.
    const est03::db::ReadSnapshot instantaneo;
    preparaExecucao();
    if (est03::estoque::achaQuebra(cmbQuebra->currentIndex()))
        despacha(Sender);
}

void TF_REstoqueGeral::preparaExecucao()
{
    edtEspecieMovimento->setFocus(Qt::OtherFocusReason);

    if (ckbMixProduto->isChecked() && edtMixProduto->text().trimmed().isEmpty())
        est03::ui::refuse(u"ATENÇÃO! É necessário informar o Mix de Produto. Por favor verifique."_s,
                          est03::ui::MessageIcon::Warning, this);

    // Days in stock from the start of the production period to the server's date.
    if (Chk_Periodo->isChecked() && DT_Inicial->date().isValid()) {
        const QDate hoje = DataHoraServidor().date();
        EdtDiasEstoqueFim->setText(QString::number(DT_Inicial->date().daysTo(hoje)));
    }

    const int indiceQuebra = cmbQuebra->currentIndex();
    const Quebra *quebra = est03::estoque::achaQuebra(indiceQuebra);
    if (quebra && !quebra->somenteTendal.isEmpty()
        && !(chkTendal->isChecked() && !chkDesossa->isChecked() && !chkMiudos->isChecked()
             && !chkSubProduto->isChecked()))
        est03::ui::refuse(quebra->somenteTendal, est03::ui::MessageIcon::Warning, this);

    const QString linha = edLinha->text().trimmed();
    if (!linha.isEmpty() && linha != u"0") {
        const QVariant sequencial = BuscaCampo(u"KELDA_VEN.LINHA"_s, u"SEQUENCIAL_LINHA"_s, u"CODIGO_LINHA"_s,
                                               QString(), double(inteiroDoCampo(linha, u"Linha"_s)));
        if (sequencial.isNull())
            throw std::runtime_error(
                QStringLiteral("Linha de Produto %1 não cadastrada.").arg(linha).toStdString());
        v_sequencialLinha = sequencial.toDouble();
    } else {
        v_sequencialLinha = 0;
    }

    ValidaPeriodos();
    ValidaDiasEstoque();

    // A break whose statements are not built yet stops here, before anything is written.
    if (!quebra)
        return;
    const Quebra &q = *quebra;
    if (!q.construida())
        est03::ui::refuse(QStringLiteral("O relatório \"%1\" ainda não está disponível nesta versão.").arg(q.legenda),
                          est03::ui::MessageIcon::Information, this);

    vUtilizaFiltroLote = 0;
    vUtilizaFiltroSIF = 0;
    vUtilizaFiltroEspecieMovimento = 0;
    vUtilizaFiltroMixProduto = 0;
    vUtilizaFiltroDataBase = 0;
    for (int chave : {kChaveLote, kChaveSIF, kChaveEspecie, kChaveMix})
        LimpaClausulaIn(chave);
    cabecalhoSIF.clear();
    cabecalhoEspecieMovimento.clear();
    cabecalhoMixProduto.clear();

    preparaDataBase();
    preparaListas();

    if (ckbDataBase->isChecked()) {
        vUtilizaFiltroDataBase = 1;
        if (Edt_Almoxarifado->text().trimmed().isEmpty())
            Edt_Almoxarifado->setText(u"0"_s);
        const qint64 almoxarifado = inteiroOuZero(Edt_Almoxarifado->text());
        if (almoxarifado == 0)
            Edt_Almoxarifado->setText(u"0"_s);
        est03::db::Query q13;
        q13.addSql(u"SELECT COUNT(*) QTDE FROM KELDA_PCP.LOTE_ENTRADA L"_s);
        q13.addSql(u"  JOIN KELDA_MAT.ALMOXARIFADO A ON L.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"_s);
        q13.addSql(u" WHERE NVL(L.EXPEDIDO,0) + NVL(L.CANCELADO,0) > 0"_s);
        q13.addSql(u"   AND L.DATA_MOVIMENTACAO_SAIDA IS NULL"_s);
        q13.addSql(u"   AND L.DATA_PRODUCAO >= SYSDATE - 100"_s);
        q13.addSql(u"   AND L.CODIGO_ALMOXARIFADO = DECODE(:ALMOXARIFADO, 0, L.CODIGO_ALMOXARIFADO, :ALMOXARIFADO)"_s);
        q13.paramByName(u"ALMOXARIFADO"_s).setFloat(double(almoxarifado));
        q13.open();
        if (q13.fieldByName(u"QTDE"_s).asInteger() > 0)
            est03::ui::refuse(u"OPERAÇÃO NÃO PERMITIDA!  Não é possivel utilizar a opção de Filtro por Data Base "
                              u"existem etiquetas expedidas ou canceladas sem registro no campo data movimentação saída"_s,
                              est03::ui::MessageIcon::Warning, this);
    }
}

void TF_REstoqueGeral::preparaDataBase()
{
    if (!ckbDataBase->isChecked())
        return;
    est03::db::Query bloco;
    bloco.addSql(u"BEGIN"_s);
    bloco.addSql(u"  kelda_pcp.pkg_lote_entrada_dtbase.gerar_estoque_data_base(:p_codigo_almoxaifado, :p_data_base);"_s);
    bloco.addSql(u"END;"_s);
    bloco.paramByName(u"p_codigo_almoxaifado"_s).setInteger(inteiroOuZero(Edt_Almoxarifado->text()));
    const QDate data = edtDataBase->date();
    if (data.isValid())
        bloco.paramByName(u"p_data_base"_s).setDateTime(QDateTime(data, QTime(0, 0), Qt::UTC));
    else
        bloco.paramByName(u"p_data_base"_s).setNull();
    try {
        bloco.execSql();
    } catch (const est03::db::DbError &e) {
        // Said as the plant staff know it: the stock of that date could not be made.
        throw est03::db::DbError(QStringLiteral("Não foi possível preparar o estoque na Data Base %1: %2")
                                     .arg(data.isValid() ? data.toString(u"dd/MM/yyyy"_s) : u"(em branco)"_s,
                                          e.message()),
                                 e.statement());
    }
}

void TF_REstoqueGeral::preparaListas()
{
    // Each list line goes to the IN-list table; a line that does not convert or insert is
    // reported and left out, and the rest go on.
    auto lista = [this](QPlainTextEdit *memo, int chave, double &flag, QString *cabecalho, bool numerica) {
        const QString todo = memo->toPlainText();
        if (todo.trimmed().isEmpty()) {
            if (cabecalho)
                *cabecalho = u"<Todos>"_s;
            return;
        }
        for (const QString &linha : todo.split(u'\n')) {
            if (linha.trimmed().isEmpty())
                continue;
            flag = 1;
            try {
                if (numerica)
                    InsereClausulaIn(chave, numeroDoCampo(linha, QString()));
                else
                    InsereClausulaIn(chave, linha);
                if (cabecalho)
                    *cabecalho += cabecalho->isEmpty() ? linha : u", "_s + linha.trimmed();
            } catch (const est03::ui::AbortError &) {
                throw;
            } catch (const std::exception &) {
                est03::ui::warning(u"Campo Inválido: "_s + linha, this);
            }
        }
    };
    if (!memoLoteAbate->toPlainText().trimmed().isEmpty())
        lista(memoLoteAbate, kChaveLote, vUtilizaFiltroLote, nullptr, true);
    lista(MemoSIF, kChaveSIF, vUtilizaFiltroSIF, &cabecalhoSIF, true);
    lista(edtEspecieMovimento, kChaveEspecie, vUtilizaFiltroEspecieMovimento, &cabecalhoEspecieMovimento, false);

    if (ckbMixProduto->isChecked()) {
        vUtilizaFiltroMixProduto = 1;
        cabecalhoMixProduto = edtMixProduto->text() + u" - "_s + txtMixProduto->text();
        est03::db::Query itens;
        itens.addSql(u"SELECT SEQUENCIAL_PRODUTO FROM KELDA_VEN.PRODUTO_MIX_ITEM"_s);
        itens.addSql(u" WHERE ID_PRODUTO_MIX = DECODE(:MIX, 0, ID_PRODUTO_MIX, :MIX)"_s);
        itens.paramByName(u"MIX"_s).setFloat(double(inteiroDoCampo(edtMixProduto->text(), u"Mix de Produto"_s)));
        for (itens.open(); !itens.eof(); itens.next())
            InsereClausulaIn(kChaveMix, itens.field(0).asFloat());
    }
}

est03::db::Query &TF_REstoqueGeral::abreConsultaPrincipal(const Quebra &q, const FiltroEstoque &filtro)
{
    est03::estoque::RelatorioEstoque &rel = relatorio();
    rel.setFiltro(filtro);
    rel.setLogo(LogotipoEmpresa());

    est03::db::Query &principal = rel.consultaPrincipal(q);
    principal.close();
    if (q.parametrosDaExecucao) {
        auto numero = [&principal](const QString &nome, double v) { principal.paramByName(nome).setFloat(v); };
        auto data = [&principal](const QString &nome, const QDate &d) {
            if (d.isValid())
                principal.paramByName(nome).setDate(d);
            else
                principal.paramByName(nome).setNull();
        };
        numero(u"P_CODIGO_EMPRESA"_s, filtro.empresa);
        numero(u"P_CODIGO_PRODUTO"_s, filtro.produto);
        numero(u"P_LINHA"_s, filtro.sequencialLinha);
        numero(u"P_CAMARA"_s, filtro.camara);
        numero(u"P_CONTRATO"_s, filtro.contrato);
        data(u"P_DATA_INICIAL"_s, filtro.dataInicial);
        data(u"P_DATA_FINAL"_s, filtro.dataFinal);
        for (const auto &[nome, valor] : filtro.parametrosDasRegras())
            numero(nome, valor);
        if (filtro.valorDataBase.isValid())
            principal.paramByName(u"DATA_BASE"_s).setDateTime(QDateTime(filtro.valorDataBase, QTime(0, 0), Qt::UTC));
        else
            principal.paramByName(u"DATA_BASE"_s).setNull();
        numero(u"P_ID_TIPO_CONSERVACAO"_s, filtro.conservacao);
        if (q.parametrosDeAgrupamento) {
            numero(u"AGRUPA_SIF"_s, q.agrupaSif ? 1 : 0);
            numero(u"AGRUPA_VALIDADE"_s, q.agrupaValidade ? 1 : 0);
        }
    }
    principal.open();

    if (!q.recusaVazio.isEmpty() && principal.eof())
        est03::ui::refuse(q.recusaVazio,
                          q.recusaVazioInformativa ? est03::ui::MessageIcon::Information : est03::ui::MessageIcon::Warning,
                          this);
    return principal;
}

namespace {

// Closes the report's queries when a run ends, also on failure, before its snapshot ends:
// the next statements read today's state.
struct FechaConsultas
{
    est03::estoque::RelatorioEstoque &rel;
    ~FechaConsultas() { rel.fechaConsultas(); }
};

// The window's progress box: shown once a run has lasted a moment, with Cancel, which
// ends the run by the silent abort.
class ProgressoJanela
{
public:
    ProgressoJanela(QWidget *janela, int atrasoMs) : m_janela(janela), m_atraso(atrasoMs) { m_relogio.start(); }

    void operator()(const est03::report::RunProgress &p)
    {
        if (p.finished) {
            m_caixa.reset();   // the pages are made: the printer dialog comes next
            return;
        }
        const qint64 agora = m_relogio.elapsed();
        if (m_ultimo >= 0 && agora - m_ultimo < 100)
            return;   // the box is brought up to date ten times a second
        m_ultimo = agora;
        if (!m_caixa) {
            if (agora < m_atraso)
                return;
            m_caixa = std::make_shared<QProgressDialog>(m_janela);
            m_caixa->setWindowTitle(m_janela->windowTitle());
            m_caixa->setWindowModality(Qt::WindowModal);
            m_caixa->setCancelButtonText(u"Cancelar"_s);
            m_caixa->setRange(0, 0);
            m_caixa->setAutoClose(false);
            m_caixa->setAutoReset(false);
            m_caixa->show();
        }
        m_caixa->setLabelText(p.rows == 0 && p.pages == 0
                                  ? u"Lendo o estoque..."_s
                                  : QStringLiteral("Linhas lidas: %L1\nPáginas geradas: %L2").arg(p.rows).arg(p.pages));
        QCoreApplication::processEvents();
        if (m_caixa->wasCanceled())
            est03::ui::abortSilently();
    }

private:
    QWidget *m_janela;
    int m_atraso;
    QElapsedTimer m_relogio;
    qint64 m_ultimo = -1;
    std::shared_ptr<QProgressDialog> m_caixa;
};

// The progress of one run, from the opening of its main query to its last page. A long
// statement calls it between the engine's steps; nothing may be thrown through the engine,
// so what it throws there is kept and thrown again when the statement's error comes out.
class Progresso
{
public:
    explicit Progresso(std::function<void(const est03::report::RunProgress &)> progredir)
        : m_progredir(std::move(progredir)),
          m_instrucoes([this] {
              try {
                  m_progredir(m_atual);
                  return true;
              } catch (...) {
                  m_motivo = std::current_exception();
                  return false;
              }
          })
    {
    }

    void operator()(const est03::report::RunProgress &p)
    {
        m_atual = p;
        m_progredir(p);
    }
    // The reason a statement was stopped, thrown in place of the statement's error.
    void lancaMotivo() const
    {
        if (m_motivo)
            std::rethrow_exception(m_motivo);
    }

private:
    std::function<void(const est03::report::RunProgress &)> m_progredir;
    est03::report::RunProgress m_atual;
    std::exception_ptr m_motivo;
    est03::db::StatementProgress m_instrucoes;
};

// The report's progress hook for the time a print run lasts.
struct LigaProgresso
{
    est03::report::Report &layout;
    ~LigaProgresso() { layout.onProgress = nullptr; }
};

} // namespace

void TF_REstoqueGeral::despacha(QObject *Sender)
{
    const Quebra &q = est03::estoque::quebra(cmbQuebra->currentIndex());
    const FiltroEstoque filtro = capturaFiltro();
    // The main query and every tag list opened while pages are made, in the preview too,
    // read the run's one state of the plant (Imprime_Visualiza holds it).
    est03::estoque::RelatorioEstoque &rel = relatorio();
    const FechaConsultas fecha{rel};
    auto progresso = std::make_unique<Progresso>(
        aoProgredir ? aoProgredir : std::function<void(const est03::report::RunProgress &)>(
                                        ProgressoJanela(this, m_atrasoProgresso)));
    try {
        est03::db::Query &principal = abreConsultaPrincipal(q, filtro);
        if (aoAbrirConsultaPrincipal)
            aoAbrirConsultaPrincipal(principal);
        est03::report::Report &layout = rel.layout(q, filtro.analitico);
        m_ultimoLayout = &layout;
        if (Sender == B_Visualiza) {
            // The preview shows its own progress and Cancel as it makes the pages.
            progresso.reset();
            layout.setDeviceType(est03::report::DeviceType::Screen);
            layout.setAllowPrintToFile(true);
            Preview(Sender, &layout);
            return;
        }
        const LigaProgresso liga{layout};
        layout.onProgress = [&progresso](const est03::report::RunProgress &p) { (*progresso)(p); };
        imprime(layout);
    } catch (...) {
        if (progresso)
            progresso->lancaMotivo();
        throw;
    }
}

void TF_REstoqueGeral::imprime(est03::report::Report &layout)
{
    if (!m_arquivoPdf.isEmpty()) {
        // Written beside the target and renamed when complete: no partial file is left.
        est03::ui::gravaArquivo(m_arquivoPdf, [&](const QString &parcial) {
            layout.setDeviceType(est03::report::DeviceType::PdfFile);
            layout.setTextFileName(parcial);
            layout.setShowPrintDialog(false);
            est03::report::printReport(layout, this);
        });
        return;
    }
    layout.setDeviceType(est03::report::DeviceType::Printer);
    layout.setShowPrintDialog(true);
    est03::report::printReport(layout, this);
}

void TF_REstoqueGeral::gravaPlanilha(const QString &caminho)
{
    const Quebra *quebra = est03::estoque::achaQuebra(cmbQuebra->currentIndex());
    if (!quebra)
        return;
    const Quebra &q = *quebra;
    const FiltroEstoque filtro = capturaFiltro();
    const est03::estoque::LayoutBloco *definicao = est03::estoque::layoutBloco(q.layout);
    if (!definicao)
        est03::ui::refuse(QStringLiteral("A exportação para planilha do relatório \"%1\" ainda não está disponível.")
                              .arg(q.legenda),
                          est03::ui::MessageIcon::Information, this);
    const est03::db::ReadSnapshot instantaneo;
    est03::estoque::RelatorioEstoque &rel = relatorio();
    const FechaConsultas fecha{rel};
    est03::db::Query &principal = abreConsultaPrincipal(q, filtro);
    rel.gravaPlanilha(caminho, q, principal);
}

void TF_REstoqueGeral::B_ExportarClick(QObject *)
{
    const est03::db::ReadSnapshot instantaneo;
    preparaExecucao();
    const Quebra *quebra = est03::estoque::achaQuebra(cmbQuebra->currentIndex());
    if (!quebra)
        return;
    const Quebra &q = *quebra;
    const FiltroEstoque filtro = capturaFiltro();
    est03::estoque::RelatorioEstoque &rel = relatorio();
    const FechaConsultas fecha{rel};
    est03::db::Query &principal = abreConsultaPrincipal(q, filtro);
    est03::report::Report &layout = rel.layout(q, filtro.analitico);
    m_ultimoLayout = &layout;
    std::unique_ptr<TF_RelatorioExportar> janela(new TF_RelatorioExportar(this));
    F_RelatorioExportar = janela.get();
    janela->Q_Registro = &principal;
    janela->ppRelatorio = &layout;
    janela->NumeroTotalColunas = principal.fieldCount();
    if (est03::estoque::layoutBloco(q.layout))
        janela->gravaPlanilha = [&](const QString &caminho) { rel.gravaPlanilha(caminho, q, principal); };
    janela->exec();
}
