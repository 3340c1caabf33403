// The EST03 window's side of a report run: its checks, the filter state it captures, and
// the run object (ExecucaoEstoque) that it hands them to for preview, print or export.

#include "U_REstoqueGeral.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/ExecucaoEstoque.h"
#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/ValidacaoFiltro.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_RelatorioExportar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using est03::estoque::FiltroEstoque;
using est03::estoque::Quebra;

namespace {

// Returns the text held by the editor, not a parsed date, so capturaFiltro can keep both forms of
// each date.
QString textoData(const est03::ui::DateField *campo)
{
    return campo->lineEdit()->text();
}

} // namespace

// Built on the first call and kept in m_relatorio, so preview, print, export and spreadsheet runs
// of this window all work on the same object.
est03::estoque::RelatorioEstoque &TF_REstoqueGeral::relatorio()
{
    if (!m_relatorio)
        m_relatorio = std::make_unique<est03::estoque::RelatorioEstoque>();
    return *m_relatorio;
}

// Only reads the widgets: nothing is checked here. Codes stay as texts paired with the caption
// beside them, and their numeric counterparts (empresa, linha, camara and so on) are filled later
// by validaFiltro, so a run must take its state through validaExecucao and not straight from here.
FiltroEstoque TF_REstoqueGeral::capturaFiltro() const
{
    FiltroEstoque f;
    f.quebra = cmbQuebra->currentIndex();
    // Item 0 is the analytic report, and any other index is not. The ordering below is tested the
    // other way round: any index but 0 is alphabetical.
    f.analitico = rgTipoRelatorio->itemIndex() == 0;
    f.agruparEnderecadas = chkAgruparEnderecadas->isChecked();
    f.ordemAlfabetica = rgOrdenacao->itemIndex() != 0;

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
    f.textoMix = {edtMixProduto->text(), txtMixProduto->text()};
    // A blank memo holds no line.
    auto linhas = [](const QPlainTextEdit *memo) {
        const QString todo = memo->toPlainText();
        // Blank lines between others are kept: "12\n\n15" gives three entries with an empty one in
        // the middle, while a memo of spaces alone gives an empty list.
        return todo.trimmed().isEmpty() ? QStringList() : todo.split(u'\n');
    };
    f.lotes = linhas(memoLoteAbate);
    f.sifs = linhas(MemoSIF);
    f.especies = linhas(edtEspecieMovimento);

    f.textoEmpresa = {edt_empresa->text(), Label4->text()};
    f.textoLinha = {edLinha->text(), lblLinha->text()};
    f.textoCamara = {edCamara->text(), lblCamara->text()};
    f.textoContrato = {edContrato->text(), lblContrato->text()};
    f.textoConservacao = {edtConservacao->text(), txtConservacao->text()};
    f.textoProduto = {EdtProduto->text(), Label8->text()};
    f.textoAlmoxarifado = {Edt_Almoxarifado->text(), lbl_AlmoxarifadoDescricao->text()};
    f.textoDiasIni = EdtDiasEstoqueIni->text();
    f.textoDiasFim = EdtDiasEstoqueFim->text();

    // isVisibleTo asks whether the panel would show if the window did, so the answer also holds
    // while the window itself is hidden. isVisible would be false then.
    f.estruturaEndereco = Pnl_EstruturaEndereco->isVisibleTo(const_cast<TF_REstoqueGeral *>(this));
    f.rua = Edt_CamaraRua->text();
    f.coluna = Edt_CamaraColuna->text();
    f.nivel = Edt_CamaraNivel->text();
    f.apto = Edt_CamaraApto->text();
    f.textoEndereco = {Edt_Endereco->text(), Lbl_Endereco->text()};
    // Blank or non-numeric text gives 0 here without an error, unlike the code fields that
    // validaFiltro converts.
    f.idEnderecoAlmoxarifado = V_Id_EnderecoAlmoxarifado.trimmed().toDouble();
    f.usuarioBanco = UsuarioBanco();
    return f;
}

// The message comes first, then the focus, and the silent abort last, because it ends the run.
// Callers rely on that: they have no branch of their own for a refused state.
void TF_REstoqueGeral::recusa(const est03::estoque::Recusa &r)
{
    using Campo = est03::estoque::Recusa::Campo;
    est03::ui::showMessage({r.icone, QString(), r.mensagem, QMessageBox::Ok, QMessageBox::Ok}, this);
    // A day field that is hidden or disabled is passed over, and the focus then stays where it
    // was.
    auto foca = [](QWidget *w) {
        if (w->isVisible() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    };
    switch (r.campo) {
    case Campo::PeriodoProducao: DT_Inicial->setFocus(Qt::OtherFocusReason); break;
    case Campo::PeriodoEmbalagem: DT_EmbalagemInicio->setFocus(Qt::OtherFocusReason); break;
    case Campo::DiasIni: foca(EdtDiasEstoqueIni); break;
    case Campo::DiasFim: foca(EdtDiasEstoqueFim); break;
    case Campo::Mix:
    case Campo::Nenhum: break;
    }
    est03::ui::abortSilently();
}

// Captures a fresh state on each call, so it can be used apart from a run. The rule itself is the
// one validaFiltro applies.
void TF_REstoqueGeral::ValidaPeriodos()
{
    if (const auto r = est03::estoque::recusaPeriodos(capturaFiltro()))
        recusa(*r);
}

// A text that is not a number raises from the conversion inside the check instead of coming back
// as a refusal.
void TF_REstoqueGeral::ValidaDiasEstoque()
{
    if (const auto r = est03::estoque::recusaDiasEstoque(capturaFiltro()))
        recusa(*r);
}

namespace {

// The window's progress box: shown once a run has lasted a moment, with Cancel, which
// ends the run by the silent abort.
class ProgressoJanela
{
public:
    // The clock starts here, so the delay counts from construction and each run needs an object of
    // its own.
    ProgressoJanela(QWidget *janela, int atrasoMs) : m_janela(janela), m_atraso(atrasoMs) { m_relogio.start(); }

    void operator()(const est03::report::RunProgress &p)
    {
        if (p.finished) {
            m_caixa.reset();   // the pages are made: the printer dialog comes next
            return;
        }
        const qint64 agora = m_relogio.elapsed();
        // A first call has m_ultimo at -1 and passes. After one at 0 ms, a call at 40 ms is
        // dropped and one at 100 ms goes through.
        if (m_ultimo >= 0 && agora - m_ultimo < 100)
            return;   // the box is brought up to date ten times a second
        m_ultimo = agora;
        if (!m_caixa) {
            // The throttle above also counts calls that end here. With a delay of 500, a call at
            // 480 ms returns, one at 520 ms is throttled, and the box opens with the first call
            // from 580 ms on.
            if (agora < m_atraso)
                return;
            m_caixa = std::make_shared<QProgressDialog>(m_janela);
            m_caixa->setWindowTitle(m_janela->windowTitle());
            m_caixa->setWindowModality(Qt::WindowModal);
            m_caixa->setCancelButtonText(u"Cancelar"_s);
            // A range of 0 to 0 shows a busy bar, as the total is not known while rows are still
            // being read.
            m_caixa->setRange(0, 0);
            m_caixa->setAutoClose(false);
            m_caixa->setAutoReset(false);
            m_caixa->show();
        }
        m_caixa->setLabelText(p.rows == 0 && p.pages == 0
                                  ? u"Lendo o estoque..."_s
                                  : QStringLiteral("Linhas lidas: %L1\nPáginas geradas: %L2").arg(p.rows).arg(p.pages));
        // Without this the box would neither repaint nor receive the click on Cancel, since the
        // run keeps the thread busy. It must come before wasCanceled, and the window modality set
        // above keeps input away from the report window meanwhile.
        QCoreApplication::processEvents();
        if (m_caixa->wasCanceled())
            est03::ui::abortSilently();
    }

private:
    QWidget *m_janela;
    int m_atraso;
    QElapsedTimer m_relogio;
    qint64 m_ultimo = -1;
    // Shared, not unique: std::function takes only copyable callables, and this object is returned
    // as one.
    std::shared_ptr<QProgressDialog> m_caixa;
};

// What a run of the window tells it: message boxes over the window, its progress box (or
// the hook a test or the headless report set).
class RetornoJanela : public est03::estoque::RetornoExecucao
{
public:
    // Both hooks may be empty, and are tested before each call. The window is held by reference,
    // so it must outlive this object.
    RetornoJanela(TF_REstoqueGeral &janela, std::function<void(const est03::report::RunProgress &)> progredir,
                  std::function<void(est03::db::Query &)> aberta)
        : m_janela(janela), m_progredir(std::move(progredir)), m_aberta(std::move(aberta))
    {
    }
    QWidget *janela() const override { return &m_janela; }
    void progresso(const est03::report::RunProgress &p) override
    {
        if (m_progredir)
            m_progredir(p);
    }
    void principalAberta(est03::db::Query &q) override
    {
        if (m_aberta)
            m_aberta(q);
    }

private:
    TF_REstoqueGeral &m_janela;
    std::function<void(const est03::report::RunProgress &)> m_progredir;
    std::function<void(est03::db::Query &)> m_aberta;
};

} // namespace

// A hook set in aoProgredir replaces the box altogether. Otherwise each call makes a new
// ProgressoJanela, whose delay starts now.
std::function<void(const est03::report::RunProgress &)> TF_REstoqueGeral::progressoDaExecucao()
{
    if (aoProgredir)
        return aoProgredir;
    return ProgressoJanela(this, m_atrasoProgresso);
}

// Checks the state, prepares the run, then sends it to one of three outputs: the preview for
// B_Visualiza, and for any other sender the PDF file or the printer.
void TF_REstoqueGeral::Imprime_Visualiza(QObject *Sender)
{
    FiltroEstoque filtro;
    const Quebra *q = validaExecucao(filtro);
    if (!q)
        return;
    // Declared before execucao, so that it is destroyed after the run it is handed to.
    RetornoJanela retorno(*this, progressoDaExecucao(), aoAbrirConsultaPrincipal);
    // One state of the plant from the preparation (IN-lists, as-of stock) to the last page,
    // whatever the scanners write meanwhile, the preview's pages included.
    est03::estoque::ExecucaoEstoque execucao(relatorio(), *q, filtro, retorno);
    execucao.prepara();
    // Taken from the run and after prepara, not from the local filtro, because gravaPlanilha later
    // relies on the IN-lists being in it.
    m_ultimoFiltro = execucao.filtro();
    if (Sender == B_Visualiza) {
        // The preview shows its own progress and Cancel as it makes the pages.
        execucao.visualiza([&](est03::report::Report &layout) {
            m_ultimoLayout = &layout;
            layout.setDeviceType(est03::report::DeviceType::Screen);
            layout.setAllowPrintToFile(true);
            Preview(Sender, &layout);
        });
        return;
    }
    m_ultimoLayout = &execucao.layout();
    // A path in m_arquivoPdf diverts the output from the printer to that file.
    if (!m_arquivoPdf.isEmpty())
        execucao.gravaPdf(m_arquivoPdf);
    else
        execucao.imprime();
}

// Fills filtro for the caller and returns the break chosen, or null when the index matches none,
// in which case the callers stop without a message.
const Quebra *TF_REstoqueGeral::validaExecucao(FiltroEstoque &filtro)
{
    edtEspecieMovimento->setFocus(Qt::OtherFocusReason);   // the field left runs its exit handler
    // Captured after the focus has moved, so that what an exit handler writes back to its field is
    // part of the state.
    filtro = capturaFiltro();
    const Quebra *quebra = est03::estoque::achaQuebra(filtro.quebra);
    const std::optional<est03::estoque::Recusa> r = est03::estoque::validaFiltro(filtro, quebra);
    // The window shows what the checks completed.
    EdtDiasEstoqueFim->setText(filtro.textoDiasFim);
    // Both fields are written before the refusal is acted on, since recusa does not come back: the
    // user sees the completed values even when the run is turned down.
    Edt_Almoxarifado->setText(filtro.textoAlmoxarifado.codigo);
    if (r)
        recusa(*r);
    return quebra;
}

// Needs an earlier run to have left its state in m_ultimoFiltro. prepara is not called, as that
// state already went through it, and the current content of the window plays no part.
void TF_REstoqueGeral::gravaPlanilha(const QString &caminho)
{
    const Quebra *q = est03::estoque::achaQuebra(m_ultimoFiltro.quebra);
    if (!q)
        return;
    // The last run's filter state and IN-lists, read again in one state of the plant.
    RetornoJanela retorno(*this, progressoDaExecucao(), nullptr);
    est03::estoque::ExecucaoEstoque execucao(relatorio(), *q, m_ultimoFiltro, retorno);
    execucao.gravaPlanilha(caminho);
}

// Follows the same path as a print up to prepara, then opens the main query and hands it with the
// layout to the export window.
void TF_REstoqueGeral::B_ExportarClick(QObject *)
{
    FiltroEstoque filtro;
    const Quebra *q = validaExecucao(filtro);
    if (!q)
        return;
    RetornoJanela retorno(*this, progressoDaExecucao(), nullptr);
    est03::estoque::ExecucaoEstoque execucao(relatorio(), *q, filtro, retorno);
    execucao.prepara();
    m_ultimoFiltro = execucao.filtro();
    est03::db::Query &principal = execucao.abrePrincipal();
    est03::report::Report &layout = execucao.layout();
    m_ultimoLayout = &layout;
    std::unique_ptr<TF_RelatorioExportar> janela(new TF_RelatorioExportar(this));
    F_RelatorioExportar = janela.get();
    janela->Q_Registro = &principal;
    janela->ppRelatorio = &layout;
    janela->NumeroTotalColunas = principal.fieldCount();
    // Only a break whose layout has a bloco gets the spreadsheet writer. The lambda holds execucao
    // by reference, which works because exec returns before the locals go.
    if (q->layout.bloco)
        janela->gravaPlanilha = [&](const QString &caminho) { execucao.gravaPlanilha(caminho); };
    janela->exec();
}
