#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"
#include "ui/common/C_Print_Form5.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace est03::db {
class Query;
}
namespace est03::report {
class CheckBox;
class Label;
class Report;
struct RunProgress;
}
namespace est03::estoque {
class RelatorioEstoque;
struct Quebra;
struct Recusa;
}
namespace est03::ui {
class DateField;
class RadioGroup;
}

// EST03 - the finished-goods physical stock report window: the filters, their lookups and
// rules. Its controls are its own: a run takes the filter state that the window captures,
// and the tests find the controls by name, as the user finds them on screen.
class TF_REstoqueGeral : public TF_Print_Form5
{
    Q_OBJECT
public:
    // reference, when given, receives the window before its own creation handlers run.
    explicit TF_REstoqueGeral(QWidget *parent = nullptr, TF_REstoqueGeral **reference = nullptr);
    ~TF_REstoqueGeral() override;

    // The address chosen.
    QString V_Id_EnderecoAlmoxarifado = QStringLiteral("0");
    QString V_CodigoCamara;

    static constexpr int AlturaComLote = 727;

    // Handlers, as the controls' events run them (each one guarded).
    void FormShow() override;
    void Chk_PeriodoClick();
    void chk_dataEmbalagemClick();
    void ckbDataBaseClick();
    void ckbMixProdutoClick();
    void chkTendalClick();
    void chkDesossaClick();
    void chkMiudosClick();
    void chkSubProdutoClick();
    void rgTipoRelatorioClick();
    void cmbQuebraChange();
    void cmbQuebraCloseUp();

    void edt_empresaExit();
    void Edt_AlmoxarifadoExit();
    void edLinhaExit();
    void edCamaraExit();
    void edContratoExit();
    void edtConservacaoExit();
    void EdtProdutoExit();
    void edtMixProdutoExit();
    void Edt_EnderecoExit();
    void EdtDiasEstoqueIniExit();
    void EdtDiasEstoqueFimExit();

    void btn_empresaClick();
    void b_almoxarifadoClick();
    void b_LinhaClick();
    void b_CamaraClick();
    void b_ContratoClick();
    void btnConservacaoClick();
    void SpeedButton1Click();
    void btnMixProdutoClick();
    void btnLoteAbateClick();
    void btnEspecieMovimentoClick();
    void SpB_EnderecoClick();

    void memoLoteAbateEnter();
    void memoLoteAbateExit();
    void edtEspecieMovimentoEnter();
    void edtEspecieMovimentoExit();

    // The window sees keys before its controls (on by default); off while a list memo
    // has the focus.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    // The report run behind "Visualiza" and "Imprime".
    void Imprime_Visualiza(QObject *Sender);

    // The report's queries and layouts (made on the first run of each break).
    est03::estoque::RelatorioEstoque &relatorio();
    // The filter state as the widgets hold it (texts, boxes, dates, lists), before the checks.
    est03::estoque::FiltroEstoque capturaFiltro() const;
    // The window's checks before a run on the state it captures, the ones the headless
    // command runs (each refusal shows its message, focuses its field and stops silently);
    // `filtro` as the run takes it, and the break chosen, or null when none is (a run of
    // no break makes nothing). A code field whose text is not a number raises its error.
    const est03::estoque::Quebra *validaExecucao(est03::estoque::FiltroEstoque &filtro);
    // The progress of a run: the hook below when set, else the window's progress box.
    std::function<void(const est03::report::RunProgress &)> progressoDaExecucao();
    // When set, a run that does not preview writes the report to this PDF file instead of
    // the printer (the headless report); the file appears only when complete.
    void setArquivoPdf(const QString &caminho) { m_arquivoPdf = caminho; }
    // Called with the main query once it is open, before the layout prints.
    std::function<void(est03::db::Query &)> aoAbrirConsultaPrincipal;
    // Progress of a run while its main query opens (no rows yet) and while a printed or
    // written report is made: what it throws stops the run, queries closed. Unset, the
    // window shows its own progress box with Cancel once a run has lasted
    // atrasoProgresso milliseconds.
    std::function<void(const est03::report::RunProgress &)> aoProgredir;
    void setAtrasoProgresso(int ms) { m_atrasoProgresso = ms; }
    // The workbook of the last run's report (its filter state and IN-lists, read again in
    // one snapshot).
    void gravaPlanilha(const QString &caminho);
    // The layout that the last run printed or previewed, or null.
    est03::report::Report *ultimoLayout() const { return m_ultimoLayout; }

    // Checks before a run; each shows its message, focuses the field and stops silently.
    void ValidaPeriodos();
    void ValidaDiasEstoque();

    void ValidaAlmoxarifado(int codigoEmpresa, const QString &codigoAlmoxarifado, bool abrirPesquisa);
    void CarregaAlmoxarifadoPadrao(const QString &codigoEmpresa);
    void ConfiguraLoteAbate(double codigoEmpresa);
    void ConfiguraEnderecoCamara(bool mostrar);
    bool CamaraTemEstruturaEndereco(double codigoCamara);

    // The blocked-production mark of a report header.
    void MostraProducaoBloqueada(est03::report::CheckBox &marca, est03::report::Label &rotulo) const;

protected:
    void B_VisualizaClick(QObject *Sender) override;
    void B_ImprimeClick(QObject *Sender) override;
    // Same checks and preparation as the run, then the export window on its query and layout.
    void B_ExportarClick(QObject *Sender) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Panels, top to bottom.
    QFrame *pnlFiltro = nullptr;
    QFrame *pnlLote = nullptr;
    QFrame *pnlChekCamara = nullptr;
    QFrame *pnlListarCaixasProducaoBloqueada = nullptr;
    QFrame *pnlquebra = nullptr;
    QFrame *Pnl_Quebra = nullptr;
    QFrame *Pnl_CamaraEndereco = nullptr;
    QFrame *Pnl_Endereco = nullptr;
    QFrame *Pnl_EstruturaEndereco = nullptr;
    QFrame *Pnl_Opcao = nullptr;

    // pnlFiltro
    QLineEdit *edt_empresa = nullptr;
    QToolButton *btn_empresa = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Edt_Almoxarifado = nullptr;
    QToolButton *b_almoxarifado = nullptr;
    QLabel *lbl_AlmoxarifadoDescricao = nullptr;
    QLineEdit *edLinha = nullptr;
    QToolButton *b_Linha = nullptr;
    QLabel *lblLinha = nullptr;
    QLineEdit *edCamara = nullptr;
    QToolButton *b_Camara = nullptr;
    QLabel *lblCamara = nullptr;
    QLineEdit *edContrato = nullptr;
    QToolButton *b_Contrato = nullptr;
    QLabel *lblContrato = nullptr;
    QLineEdit *edtConservacao = nullptr;
    QToolButton *btnConservacao = nullptr;
    QLabel *txtConservacao = nullptr;
    QLineEdit *EdtProduto = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label8 = nullptr;
    QCheckBox *ckbMixProduto = nullptr;
    QLineEdit *edtMixProduto = nullptr;
    QToolButton *btnMixProduto = nullptr;
    QLabel *txtMixProduto = nullptr;
    QPlainTextEdit *MemoSIF = nullptr;
    QCheckBox *chkTendal = nullptr;
    QCheckBox *chkDesossa = nullptr;
    QCheckBox *chkMiudos = nullptr;
    QCheckBox *chkSubProduto = nullptr;
    QCheckBox *ckbDataBase = nullptr;
    est03::ui::DateField *edtDataBase = nullptr;
    QCheckBox *Chk_Periodo = nullptr;
    est03::ui::DateField *DT_Inicial = nullptr;
    est03::ui::DateField *DT_Final = nullptr;
    QLineEdit *EdtDiasEstoqueIni = nullptr;
    QLineEdit *EdtDiasEstoqueFim = nullptr;
    QPlainTextEdit *edtEspecieMovimento = nullptr;
    QToolButton *btnEspecieMovimento = nullptr;
    QCheckBox *chk_dataEmbalagem = nullptr;
    est03::ui::DateField *DT_EmbalagemInicio = nullptr;
    est03::ui::DateField *DT_EmbalagemFim = nullptr;

    // pnlLote, pnlChekCamara, pnlListarCaixasProducaoBloqueada
    QPlainTextEdit *memoLoteAbate = nullptr;
    QToolButton *btnLoteAbate = nullptr;
    QCheckBox *chkListarSomenteCaixasDisponivel = nullptr;
    est03::ui::RadioGroup *grpbxProducaoBloqueada = nullptr;

    // pnlquebra
    QComboBox *cmbQuebra = nullptr;
    QLineEdit *Edt_Endereco = nullptr;
    QToolButton *SpB_Endereco = nullptr;
    QLabel *Lbl_Endereco = nullptr;
    QLineEdit *Edt_CamaraRua = nullptr;
    QLineEdit *Edt_CamaraColuna = nullptr;
    QLineEdit *Edt_CamaraNivel = nullptr;
    QLineEdit *Edt_CamaraApto = nullptr;
    est03::ui::RadioGroup *rgTipoRelatorio = nullptr;
    est03::ui::RadioGroup *rgOrdenacao = nullptr;
    QCheckBox *chkAgruparEnderecadas = nullptr;

    // The company's slaughter-lot parameter; left open after ConfiguraLoteAbate.
    est03::db::Query *Q_Parametros = nullptr;


    enum class FiltroTecla { Livre, Digitos, DigitosSinal };
    struct Controle
    {
        FiltroTecla filtro = FiltroTecla::Livre;
        std::function<void()> onEnter;
        std::function<void()> onExit;
        std::function<void()> onF3;
        bool enterNextControl = false;   // Enter leaves the memo for the next control
    };

    void montaTela();
    void montaFiltro();
    void montaLote();
    void montaQuebra();
    void ligaEventos();
    void defineOrdemTab();
    Controle &controle(QWidget *w);

    void aplicaRegraAgrupamento();
    [[noreturn]] void recusa(const est03::estoque::Recusa &r);   // says it, focuses its field, stops
    bool filtraEndereco() const;   // the chosen break shows the chamber's address filter
    void verificaTipoProduto(QCheckBox *proximo);
    void defineAlturaJanela(int altura);
    void focaCampo(QWidget *campo);   // focus first: the exit handler of the field left runs now
    void gravaCodigoPesquisado(QLineEdit *campo, const QVariant &codigo, void (TF_REstoqueGeral::*saida)());
    void adicionaLinhasMemo(QPlainTextEdit *memo, const QStringList &valores);
    double empresaParaLote() const;

    std::unique_ptr<est03::estoque::RelatorioEstoque> m_relatorio;
    est03::estoque::FiltroEstoque m_ultimoFiltro;   // the last run's, prepared
    QString m_arquivoPdf;
    int m_atrasoProgresso = 1000;
    est03::report::Report *m_ultimoLayout = nullptr;
    QHash<QObject *, Controle> m_controles;
    QObject *m_saidaEmCurso = nullptr;   // the field whose exit handler is running
    bool m_keyPreview = true;
};

// The EST03 window most recently created by the entry point.
extern TF_REstoqueGeral *F_REstoqueGeral;
