/*
 * Builds the filter window of the physical stock report and keeps its fields consistent until a
 * run is asked for. Widgets are created first, then entered in a map of per-field handlers, so
 * setting the starting values runs no handler. One event filter serves the mapped fields: it
 * screens keys, opens lookups on F3 and runs the check of a field when the focus leaves it. Exit
 * handlers turn codes into captions, where "0" stands for no restriction. Company, chamber and
 * break also decide which panels show, and the window height follows the slaughter-lot panel.
 */
#include "U_REstoqueGeral.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/ValidacaoFiltro.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/Icons.h"
#include "ui/common/KeyPreview.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using est03::estoque::inteiroDoCampo;
using est03::estoque::inteiroOuZero;
using est03::estoque::numeroDoCampo;
using est03::ui::guarded;

// Cleared by the destructor when it points at the window being destroyed, so it does not dangle
// afterwards.
TF_REstoqueGeral *F_REstoqueGeral = nullptr;

namespace {

const QColor kNavy(0, 0, 128);
constexpr int kLargura = 614;
// Fields are 21 pixels high, so a line of 26 leaves a gap of 5 below each.
constexpr int kAlturaLinha = 26;
// Left edge of the entry fields. A label starts at 8 and is 114 wide by default, so it ends at
// 122, just short of this column.
constexpr int kColunaCampo = 124;

QString todas() { return est03::estoque::legendaTodas(); }
QString todos() { return est03::estoque::legendaTodos(); }

// The fixed height lets the window's vertical layout stack the panels without stretching them.
// Like the other widgets built here, the panel belongs to its Qt parent and is not deleted by
// hand.
QFrame *painel(QWidget *parent, const QString &name, int altura)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setFixedHeight(altura);
    return p;
}

// Takes the y of the whole line and moves the text down 3 pixels, so that its 16 pixels sit beside
// a field 21 high.
QLabel *rotulo(QWidget *parent, const QString &texto, int x, int y, int largura = 114)
{
    auto *l = new QLabel(texto, parent);
    l->setGeometry(x, y + 3, largura, 16);
    return l;
}

// The caption beside a code field: the name of what the code selects.
QLabel *legenda(QWidget *parent, const QString &name, const QString &texto, int x, int y, int largura)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kNavy);
    l->setPalette(p);
    l->setGeometry(x, y + 3, largura, 16);
    return l;
}

QLineEdit *campo(QWidget *parent, const QString &name, const QString &texto, int x, int y, int largura)
{
    auto *e = new QLineEdit(texto, parent);
    e->setObjectName(name);
    e->setGeometry(x, y, largura, 21);
    return e;
}

QToolButton *botaoPesquisa(QWidget *parent, const QString &name, int x, int y)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(est03::ui::icons::find());
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);   // a speed button never takes the focus from the fields
    b->setGeometry(x, y, 22, 21);
    return b;
}

QCheckBox *caixa(QWidget *parent, const QString &name, const QString &texto, int x, int y, int largura, bool marcada)
{
    auto *c = new QCheckBox(texto, parent);
    c->setObjectName(name);
    c->setChecked(marcada);
    c->setGeometry(x, y + 1, largura, 19);
    return c;
}

// Tab leaves the memo instead of entering a tab character, and without wrapping a long entry stays
// on one visible line.
QPlainTextEdit *memo(QWidget *parent, const QString &name, int x, int y, int largura, int altura)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setGeometry(x, y, largura, altura);
    m->setTabChangesFocus(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return m;
}

// Starts disabled: each date field depends on a check box that starts unchecked, and the handler
// of that box enables it.
est03::ui::DateField *campoData(QWidget *parent, const QString &name, int x, int y)
{
    auto *d = new est03::ui::DateField(parent);
    d->setObjectName(name);
    d->setGeometry(x, y, 104, 21);
    d->setEnabled(false);
    return d;
}

// Qt reports the main Enter key and the keypad one as different keys; both count.
bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Characters that a code field lets through; keys without a character always pass.
bool caractereAceito(QChar c, bool aceitaSinal)
{
    // Backspace, or the control character that Ctrl+V carries, is not printable, so editing keys
    // and shortcuts still reach a filtered field.
    if (!c.isPrint())
        return true;
    if (c >= u'0' && c <= u'9')
        return true;
    // Judges one character without regard to its position. The text as a whole is dealt with when
    // the focus leaves the field.
    return aceitaSinal && c == u'-';
}

} // namespace

// The order matters: montaTela creates the widgets that ligaEventos and defineOrdemTab use.
// Because the signals are connected only after the starting values are set, the handlers have not
// run yet, and the constructor calls those whose effect is needed at the start.
TF_REstoqueGeral::TF_REstoqueGeral(QWidget *parent, TF_REstoqueGeral **reference)
    : TF_Print_Form5(parent)
{
    // Set before the widgets are built, so code reached during construction already finds the
    // window through the caller's pointer. Null means that the caller keeps no such pointer.
    if (reference)
        *reference = this;
    setObjectName(QStringLiteral("F_REstoqueGeral"));
    setWindowTitle(QStringLiteral("EST03 - Estoque Físico de Produto Acabado"));

    // Lives as long as the window: ConfiguraLoteAbate reopens it with a new company instead of
    // building a query each time.
    Q_Parametros = new est03::db::Query();
    Q_Parametros->setSql({QStringLiteral("SELECT IMPRIME_LOTE_ABATE_TESTEIRA"),
                          QStringLiteral("  FROM KELDA_PCP.PARAMETROS"),
                          QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});

    montaTela();
    ligaEventos();
    defineOrdemTab();

    // The dependants start as their unchecked boxes leave them.
    Chk_PeriodoClick();
    chk_dataEmbalagemClick();
    ckbMixProdutoClick();
    edtDataBase->setEnabled(false);
    aplicaRegraAgrupamento();

    // Starts at the full height, with room for the slaughter-lot panel; ConfiguraLoteAbate
    // shortens the window if the company does not use it.
    setFixedSize(kLargura, AlturaComLote);
    B_Exportar->show();
}

TF_REstoqueGeral::~TF_REstoqueGeral()
{
    // The query is held by a plain pointer and has no Qt parent, so it is deleted here; the
    // widgets go with the window.
    delete Q_Parametros;
    // The comparison keeps a second instance from clearing a pointer that belongs to another
    // window.
    if (F_REstoqueGeral == this)
        F_REstoqueGeral = nullptr;
}

// ---------------------------------------------------------------------------------------
// Layout

void TF_REstoqueGeral::montaTela()
{
    // The panels are created first and then added from top to bottom. The layout gives a hidden
    // panel no space, so hiding pnlLote moves those below it up; the final stretch takes whatever
    // height is left.
    QWidget *area = clientArea();
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    montaFiltro();
    montaLote();

    pnlChekCamara = painel(area, QStringLiteral("pnlChekCamara"), kAlturaLinha);
    chkListarSomenteCaixasDisponivel =
        caixa(pnlChekCamara, QStringLiteral("chkListarSomenteCaixasDisponivel"),
              QStringLiteral("Listar Somente Caixas em Câmaras Disponíveis para Venda"), 8, 3, 400, false);

    pnlListarCaixasProducaoBloqueada = painel(area, QStringLiteral("pnlListarCaixasProducaoBloqueada"), 46);
    grpbxProducaoBloqueada = new est03::ui::RadioGroup(QStringLiteral("Produção Bloqueada"),
                                                       pnlListarCaixasProducaoBloqueada);
    grpbxProducaoBloqueada->setObjectName(QStringLiteral("grpbxProducaoBloqueada"));
    grpbxProducaoBloqueada->setItems({QStringLiteral("Listar"), QStringLiteral("Não Listar"),
                                      QStringLiteral("Lista somente bloqueadas")});
    grpbxProducaoBloqueada->setColumns(3);
    // Index 0, "Listar", is the starting choice. The index is what the printed header receives, so
    // the order of the items must not change on its own.
    grpbxProducaoBloqueada->setItemIndex(0);
    grpbxProducaoBloqueada->setGeometry(8, 2, kLargura - 16, 42);

    montaQuebra();

    v->addWidget(pnlFiltro);
    v->addWidget(pnlLote);
    v->addWidget(pnlChekCamara);
    v->addWidget(pnlListarCaixasProducaoBloqueada);
    v->addWidget(pnlquebra);
    v->addStretch(1);
}

void TF_REstoqueGeral::montaFiltro()
{
    pnlFiltro = painel(clientArea(), QStringLiteral("pnlFiltro"), 6 + 16 * kAlturaLinha);
    QWidget *p = pnlFiltro;
    const int xc = kColunaCampo;
    auto y = [](int linha) { return 6 + linha * kAlturaLinha; };

    // One code field per line: label, code, lookup button, caption.
    auto linhaCodigo = [&](int linha, const QString &texto, QLineEdit *&edit, const QString &nomeEdit,
                           QToolButton *&botao, const QString &nomeBotao, QLabel *&capt, const QString &nomeCapt,
                           const QString &legendaInicial) {
        // The widget pointers come in by reference, so one call both builds a line and fills the
        // window's members for it.
        rotulo(p, texto, 8, y(linha));
        // "0" means that nothing is selected, and the exit handlers put it back when the field is
        // left empty.
        edit = campo(p, nomeEdit, QStringLiteral("0"), xc, y(linha), 70);
        botao = botaoPesquisa(p, nomeBotao, xc + 72, y(linha));
        // The caption starts at 124 + 98 = 222 and is 614 - 124 - 106 = 384 wide, so it ends at
        // 606, 8 pixels from the window's edge.
        capt = legenda(p, nomeCapt, legendaInicial, xc + 98, y(linha), kLargura - xc - 106);
    };
    linhaCodigo(0, QStringLiteral("Empresa"), edt_empresa, QStringLiteral("edt_empresa"), btn_empresa,
                QStringLiteral("btn_empresa"), Label4, QStringLiteral("Label4"), todas());
    // The caption starts empty because FormShow loads the default warehouse, and
    // ValidaAlmoxarifado then writes the caption.
    linhaCodigo(1, QStringLiteral("Almoxarifado"), Edt_Almoxarifado, QStringLiteral("Edt_Almoxarifado"),
                b_almoxarifado, QStringLiteral("b_almoxarifado"), lbl_AlmoxarifadoDescricao,
                QStringLiteral("lbl_AlmoxarifadoDescricao"), QString());
    linhaCodigo(2, QStringLiteral("Linha de Produto"), edLinha, QStringLiteral("edLinha"), b_Linha,
                QStringLiteral("b_Linha"), lblLinha, QStringLiteral("lblLinha"), todas());
    edLinha->setMaxLength(10);
    linhaCodigo(3, QStringLiteral("Câmara"), edCamara, QStringLiteral("edCamara"), b_Camara,
                QStringLiteral("b_Camara"), lblCamara, QStringLiteral("lblCamara"), todas());
    linhaCodigo(4, QStringLiteral("Contrato"), edContrato, QStringLiteral("edContrato"), b_Contrato,
                QStringLiteral("b_Contrato"), lblContrato, QStringLiteral("lblContrato"), todos());
    linhaCodigo(5, QStringLiteral("Tipo Conservação"), edtConservacao, QStringLiteral("edtConservacao"),
                btnConservacao, QStringLiteral("btnConservacao"), txtConservacao, QStringLiteral("txtConservacao"),
                todos());
    linhaCodigo(6, QStringLiteral("Código Produto"), EdtProduto, QStringLiteral("EdtProduto"), SpeedButton1,
                QStringLiteral("SpeedButton1"), Label8, QStringLiteral("Label8"), todos());

    ckbMixProduto = caixa(p, QStringLiteral("ckbMixProduto"), QStringLiteral("    Mix de Produto"), 0, y(7),
                          xc - 2, false);
    ckbMixProduto->setLayoutDirection(Qt::RightToLeft);   // the box sits right of its text
    edtMixProduto = campo(p, QStringLiteral("edtMixProduto"), QString(), xc, y(7), 70);
    btnMixProduto = botaoPesquisa(p, QStringLiteral("btnMixProduto"), xc + 72, y(7));
    txtMixProduto = legenda(p, QStringLiteral("txtMixProduto"), QString(), xc + 98, y(7), kLargura - xc - 106);

    // SIF codes on the left, product kinds and the as-of date on the right.
    rotulo(p, QStringLiteral("SIF"), 8, y(8));
    MemoSIF = memo(p, QStringLiteral("MemoSIF"), xc, y(8), 92, 3 * kAlturaLinha - 5);
    MemoSIF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSIF->setTabChangesFocus(true);
    rotulo(p, QStringLiteral("Tipo Produto"), 236, y(8), 86);
    // The four product kinds start checked. From then on verificaTipoProduto keeps at least one of
    // them checked.
    chkTendal = caixa(p, QStringLiteral("chkTendal"), QStringLiteral("Tendal"), 330, y(8), 90, true);
    chkDesossa = caixa(p, QStringLiteral("chkDesossa"), QStringLiteral("Desossa"), 430, y(8), 90, true);
    chkMiudos = caixa(p, QStringLiteral("chkMiudos"), QStringLiteral("Miúdos"), 330, y(9), 90, true);
    chkSubProduto = caixa(p, QStringLiteral("chkSubProduto"), QStringLiteral("Sub-Produto"), 430, y(9), 100, true);
    ckbDataBase = caixa(p, QStringLiteral("ckbDataBase"), QStringLiteral("           Data Base"), 222, y(10), 106,
                        false);
    ckbDataBase->setLayoutDirection(Qt::RightToLeft);
    edtDataBase = campoData(p, QStringLiteral("edtDataBase"), 330, y(10));

    Chk_Periodo = caixa(p, QStringLiteral("Chk_Periodo"), QStringLiteral("    Data Produção"), 0, y(11), xc - 2,
                        false);
    Chk_Periodo->setLayoutDirection(Qt::RightToLeft);
    DT_Inicial = campoData(p, QStringLiteral("DT_Inicial"), xc, y(11));
    rotulo(p, QStringLiteral("a"), xc + 108, y(11), 12);
    DT_Final = campoData(p, QStringLiteral("DT_Final"), xc + 122, y(11));

    rotulo(p, QStringLiteral("Dias Estoque"), 8, y(12));
    EdtDiasEstoqueIni = campo(p, QStringLiteral("EdtDiasEstoqueIni"), QStringLiteral("0"), xc, y(12), 50);
    rotulo(p, QStringLiteral("à"), xc + 56, y(12), 12);
    // The starting range of 0 to 9999 days is wide open; the exit handlers of the two fields only
    // replace an empty text.
    EdtDiasEstoqueFim = campo(p, QStringLiteral("EdtDiasEstoqueFim"), QStringLiteral("9999"), xc + 70, y(12), 50);

    rotulo(p, QStringLiteral("Espécie Movimento"), 8, y(13));
    edtEspecieMovimento = memo(p, QStringLiteral("edtEspecieMovimento"), xc, y(13), 92, 2 * kAlturaLinha - 5);
    btnEspecieMovimento = botaoPesquisa(p, QStringLiteral("btnEspecieMovimento"), xc + 94, y(13));

    chk_dataEmbalagem = caixa(p, QStringLiteral("chk_dataEmbalagem"), QStringLiteral(" Data Embalagem"), 0, y(15),
                              xc - 2, false);
    chk_dataEmbalagem->setLayoutDirection(Qt::RightToLeft);
    DT_EmbalagemInicio = campoData(p, QStringLiteral("DT_EmbalagemInicio"), xc, y(15));
    rotulo(p, QStringLiteral("a"), xc + 108, y(15), 12);
    DT_EmbalagemFim = campoData(p, QStringLiteral("DT_EmbalagemFim"), xc + 122, y(15));
}

void TF_REstoqueGeral::montaLote()
{
    // ConfiguraLoteAbate takes this panel's height off the window when the panel is hidden, so
    // changing it here is enough.
    pnlLote = painel(clientArea(), QStringLiteral("pnlLote"), 62);
    rotulo(pnlLote, QStringLiteral("Lote Abate"), 8, 4);
    memoLoteAbate = memo(pnlLote, QStringLiteral("memoLoteAbate"), kColunaCampo, 4, 92, 54);
    btnLoteAbate = botaoPesquisa(pnlLote, QStringLiteral("btnLoteAbate"), kColunaCampo + 94, 4);
}

void TF_REstoqueGeral::montaQuebra()
{
    // Has no fixed height, unlike the other panels of the window, because the address line inside
    // it comes and goes with the chosen break.
    pnlquebra = new QFrame(clientArea());
    pnlquebra->setObjectName(QStringLiteral("pnlquebra"));
    auto *v = new QVBoxLayout(pnlquebra);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Pnl_Quebra = painel(pnlquebra, QStringLiteral("Pnl_Quebra"), 30);
    rotulo(Pnl_Quebra, QStringLiteral("Quebra"), 8, 4);
    cmbQuebra = new QComboBox(Pnl_Quebra);
    cmbQuebra->setObjectName(QStringLiteral("cmbQuebra"));
    cmbQuebra->setEditable(false);
    // The position in this list is what filtraEndereco hands to achaQuebra, so the captions must
    // stay in the order of the breaks; sorting them here would select the wrong one.
    cmbQuebra->addItems(est03::estoque::legendasQuebras());
    cmbQuebra->setMaxVisibleItems(17);
    cmbQuebra->setCurrentIndex(0);
    cmbQuebra->setGeometry(kColunaCampo, 4, 300, 22);

    // Two stacked sub-panels, one line high: the address code, or the four address parts.
    Pnl_CamaraEndereco = painel(pnlquebra, QStringLiteral("Pnl_CamaraEndereco"), kAlturaLinha);
    Pnl_Endereco = new QFrame(Pnl_CamaraEndereco);
    Pnl_Endereco->setObjectName(QStringLiteral("Pnl_Endereco"));
    Pnl_Endereco->setGeometry(0, 0, kLargura, kAlturaLinha);
    rotulo(Pnl_Endereco, QStringLiteral("Endereço"), 8, 2);
    Edt_Endereco = campo(Pnl_Endereco, QStringLiteral("Edt_Endereco"), QStringLiteral("0"), kColunaCampo, 2, 70);
    SpB_Endereco = botaoPesquisa(Pnl_Endereco, QStringLiteral("SpB_Endereco"), kColunaCampo + 72, 2);
    Lbl_Endereco = legenda(Pnl_Endereco, QStringLiteral("Lbl_Endereco"), todos(), kColunaCampo + 98, 2,
                           kLargura - kColunaCampo - 106);

    // Same geometry as Pnl_Endereco, so the two lie on top of each other and
    // ConfiguraEnderecoCamara must show one and hide the other.
    Pnl_EstruturaEndereco = new QFrame(Pnl_CamaraEndereco);
    Pnl_EstruturaEndereco->setObjectName(QStringLiteral("Pnl_EstruturaEndereco"));
    Pnl_EstruturaEndereco->setGeometry(0, 0, kLargura, kAlturaLinha);
    // Builds a label and a field in one step and returns the field. The field starts 46 pixels
    // after the label and is 60 wide, so "Rua" at 8 ends at 114 and leaves room for "Coluna" at
    // 124.
    auto parte = [&](const QString &texto, const QString &nome, int x) {
        rotulo(Pnl_EstruturaEndereco, texto, x, 2, 44);
        return campo(Pnl_EstruturaEndereco, nome, QString(), x + 46, 2, 60);
    };
    Edt_CamaraRua = parte(QStringLiteral("Rua"), QStringLiteral("Edt_CamaraRua"), 8);
    Edt_CamaraColuna = parte(QStringLiteral("Coluna"), QStringLiteral("Edt_CamaraColuna"), 124);
    Edt_CamaraNivel = parte(QStringLiteral("Nível"), QStringLiteral("Edt_CamaraNivel"), 240);
    Edt_CamaraApto = parte(QStringLiteral("Apto"), QStringLiteral("Edt_CamaraApto"), 356);
    Pnl_EstruturaEndereco->hide();
    // Hidden explicitly, since aplicaRegraAgrupamento reads this state already in the constructor.
    Pnl_CamaraEndereco->hide();

    Pnl_Opcao = painel(pnlquebra, QStringLiteral("Pnl_Opcao"), 70);
    rgTipoRelatorio = new est03::ui::RadioGroup(QStringLiteral("Opção"), Pnl_Opcao);
    rgTipoRelatorio->setObjectName(QStringLiteral("rgTipoRelatorio"));
    rgTipoRelatorio->setItems({QStringLiteral("Analítico"), QStringLiteral("Sintético")});
    // Starts on "Sintético", which also means that the grouping box starts disabled.
    rgTipoRelatorio->setItemIndex(1);
    rgTipoRelatorio->setGeometry(8, 2, 150, 62);
    rgOrdenacao = new est03::ui::RadioGroup(QString(), Pnl_Opcao);
    rgOrdenacao->setObjectName(QStringLiteral("rgOrdenacao"));
    rgOrdenacao->setItems({QStringLiteral("Ordem Código"), QStringLiteral("Ordem Alfabética")});
    rgOrdenacao->setItemIndex(0);
    rgOrdenacao->setGeometry(166, 2, 160, 62);
    chkAgruparEnderecadas = caixa(Pnl_Opcao, QStringLiteral("chkAgruparEnderecadas"),
                                  QStringLiteral("Agrupar Etiquetas Endereçadas"), 340, 26, 260, false);

    v->addWidget(Pnl_Quebra);
    v->addWidget(Pnl_CamaraEndereco);
    v->addWidget(Pnl_Opcao);
}

void TF_REstoqueGeral::defineOrdemTab()
{
    // Radio groups are listed by their buttons, which are the widgets that take the focus. A new
    // field has to be added at its place in this list.
    const QList<QWidget *> ordem{
        edt_empresa, Edt_Almoxarifado, edLinha, edCamara, edContrato, edtConservacao, EdtProduto,
        ckbMixProduto, edtMixProduto, MemoSIF, chkTendal, chkDesossa, chkMiudos, chkSubProduto, ckbDataBase,
        edtDataBase, Chk_Periodo, DT_Inicial, DT_Final, EdtDiasEstoqueIni, EdtDiasEstoqueFim,
        edtEspecieMovimento, chk_dataEmbalagem, DT_EmbalagemInicio, DT_EmbalagemFim, memoLoteAbate,
        chkListarSomenteCaixasDisponivel, grpbxProducaoBloqueada->button(0), grpbxProducaoBloqueada->button(1),
        grpbxProducaoBloqueada->button(2), cmbQuebra, Edt_Endereco, Edt_CamaraRua, Edt_CamaraColuna,
        Edt_CamaraNivel, Edt_CamaraApto, rgTipoRelatorio->button(0), rgTipoRelatorio->button(1),
        rgOrdenacao->button(0), rgOrdenacao->button(1), chkAgruparEnderecadas};
    // Qt sets the order in pairs, each call placing the second widget after the first, so the
    // pairs must run in list order: first with second, second with third, and so on.
    for (int i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem.at(i - 1), ordem.at(i));
}

// ---------------------------------------------------------------------------------------
// Events

TF_REstoqueGeral::Controle &TF_REstoqueGeral::controle(QWidget *w)
{
    // Installing the filter and creating the map entry belong together: eventFilter passes on
    // events of a widget that has no entry. The reference points into the map, and each caller
    // here fills it in before the next widget is registered.
    w->installEventFilter(this);
    return m_controles[w];
}

void TF_REstoqueGeral::ligaEventos()
{
    // A null exit or lookup method leaves its handler empty, and eventFilter tests for that before
    // calling. The two stock-day fields have no lookup, so F3 is not consumed there.
    auto ligaCodigo = [this](QLineEdit *e, FiltroTecla filtro, void (TF_REstoqueGeral::*saida)(),
                             void (TF_REstoqueGeral::*pesquisa)()) {
        Controle &c = controle(e);
        c.filtro = filtro;
        if (saida)
            c.onExit = [this, saida] { (this->*saida)(); };
        if (pesquisa)
            c.onF3 = [this, pesquisa] { (this->*pesquisa)(); };
    };
    ligaCodigo(edt_empresa, FiltroTecla::Livre, &TF_REstoqueGeral::edt_empresaExit,
               &TF_REstoqueGeral::btn_empresaClick);
    ligaCodigo(Edt_Almoxarifado, FiltroTecla::Livre, &TF_REstoqueGeral::Edt_AlmoxarifadoExit,
               &TF_REstoqueGeral::b_almoxarifadoClick);
    // Digits only, so "-" is dropped while typing; the chamber and contract fields let it through.
    ligaCodigo(edLinha, FiltroTecla::Digitos, &TF_REstoqueGeral::edLinhaExit, &TF_REstoqueGeral::b_LinhaClick);
    ligaCodigo(edCamara, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::edCamaraExit,
               &TF_REstoqueGeral::b_CamaraClick);
    ligaCodigo(edContrato, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::edContratoExit,
               &TF_REstoqueGeral::b_ContratoClick);
    ligaCodigo(edtConservacao, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::edtConservacaoExit,
               &TF_REstoqueGeral::btnConservacaoClick);
    ligaCodigo(EdtProduto, FiltroTecla::Livre, &TF_REstoqueGeral::EdtProdutoExit,
               &TF_REstoqueGeral::SpeedButton1Click);
    ligaCodigo(edtMixProduto, FiltroTecla::Livre, &TF_REstoqueGeral::edtMixProdutoExit,
               &TF_REstoqueGeral::btnMixProdutoClick);
    ligaCodigo(EdtDiasEstoqueIni, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::EdtDiasEstoqueIniExit, nullptr);
    ligaCodigo(EdtDiasEstoqueFim, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::EdtDiasEstoqueFimExit, nullptr);
    ligaCodigo(Edt_Endereco, FiltroTecla::DigitosSinal, &TF_REstoqueGeral::Edt_EnderecoExit,
               &TF_REstoqueGeral::SpB_EnderecoClick);

    {
        // The memos take Enter as a move to the next control, not as a new line. They also need a
        // handler on entry, to switch the key preview off while they have the focus.
        Controle &c = controle(memoLoteAbate);
        c.enterNextControl = true;
        c.onF3 = [this] { btnLoteAbateClick(); };
        c.onEnter = [this] { memoLoteAbateEnter(); };
        c.onExit = [this] { memoLoteAbateExit(); };
    }
    {
        Controle &c = controle(edtEspecieMovimento);
        c.enterNextControl = true;
        c.onF3 = [this] { btnEspecieMovimentoClick(); };
        c.onEnter = [this] { edtEspecieMovimentoEnter(); };
        c.onExit = [this] { edtEspecieMovimentoExit(); };
    }

    // The button does not take the focus, so a click leaves the field current and its exit handler
    // has not run when the lookup starts.
    auto clique = [this](QToolButton *b, void (TF_REstoqueGeral::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { guarded([&] { (this->*h)(); }); });
    };
    clique(btn_empresa, &TF_REstoqueGeral::btn_empresaClick);
    clique(b_almoxarifado, &TF_REstoqueGeral::b_almoxarifadoClick);
    clique(b_Linha, &TF_REstoqueGeral::b_LinhaClick);
    clique(b_Camara, &TF_REstoqueGeral::b_CamaraClick);
    clique(b_Contrato, &TF_REstoqueGeral::b_ContratoClick);
    clique(btnConservacao, &TF_REstoqueGeral::btnConservacaoClick);
    clique(SpeedButton1, &TF_REstoqueGeral::SpeedButton1Click);
    clique(btnMixProduto, &TF_REstoqueGeral::btnMixProdutoClick);
    clique(btnLoteAbate, &TF_REstoqueGeral::btnLoteAbateClick);
    clique(btnEspecieMovimento, &TF_REstoqueGeral::btnEspecieMovimentoClick);
    clique(SpB_Endereco, &TF_REstoqueGeral::SpB_EnderecoClick);

    // Check boxes: the handler runs whenever the state changes, also when a rule sets it.
    auto marca = [this](QCheckBox *c, void (TF_REstoqueGeral::*h)()) {
        connect(c, &QCheckBox::toggled, this, [this, h] { guarded([&] { (this->*h)(); }); });
    };
    marca(Chk_Periodo, &TF_REstoqueGeral::Chk_PeriodoClick);
    marca(chk_dataEmbalagem, &TF_REstoqueGeral::chk_dataEmbalagemClick);
    marca(ckbDataBase, &TF_REstoqueGeral::ckbDataBaseClick);
    marca(ckbMixProduto, &TF_REstoqueGeral::ckbMixProdutoClick);
    marca(chkTendal, &TF_REstoqueGeral::chkTendalClick);
    marca(chkDesossa, &TF_REstoqueGeral::chkDesossaClick);
    marca(chkMiudos, &TF_REstoqueGeral::chkMiudosClick);
    marca(chkSubProduto, &TF_REstoqueGeral::chkSubProdutoClick);

    connect(rgTipoRelatorio, &est03::ui::RadioGroup::itemIndexChanged, this,
            [this] { guarded([this] { rgTipoRelatorioClick(); }); });
    connect(grpbxProducaoBloqueada, &est03::ui::RadioGroup::itemIndexChanged, this,
            [this] { guarded([this] { rgTipoRelatorioClick(); }); });
    // Runs for a change of index, whether the user or the code made it.
    connect(cmbQuebra, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cmbQuebraChange(); }); });
    // Runs when the user picks an entry, even the one already selected. Picking a new entry
    // therefore configures the address line twice, and the second pass finds it already set.
    connect(cmbQuebra, &QComboBox::activated, this, [this] { guarded([this] { cmbQuebraCloseUp(); }); });
}

// Returning true swallows the event. Otherwise the handler has run before the widget itself sees
// the event, which then goes on to the base class.
bool TF_REstoqueGeral::eventFilter(QObject *watched, QEvent *event)
{
    const auto it = m_controles.constFind(watched);
    if (it == m_controles.constEnd())
        return TF_Print_Form5::eventFilter(watched, event);
    const Controle &c = it.value();

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tested before the character filter. Without a lookup the key falls through, as F3
        // carries no text that the filter could refuse.
        if (key->key() == Qt::Key_F3 && c.onF3) {
            guarded(c.onF3);
            return true;
        }
        if (c.enterNextControl && isEnter(key)) {
            est03::ui::focusNextControl(this);
            return true;
        }
        // One refused character drops the whole key press. With Digitos a "-" is swallowed; with
        // DigitosSinal it passes.
        if (c.filtro != FiltroTecla::Livre) {
            const bool sinal = c.filtro == FiltroTecla::DigitosSinal;
            for (QChar ch : key->text()) {
                if (!caractereAceito(ch, sinal))
                    return true;   // dropped
            }
        }
        break;
    }
    case QEvent::FocusIn:
        // Entry handlers run whatever the reason for the focus, also on return from another
        // window. That is harmless for the memos, because setKeyPreview ignores a request for the
        // state it is already in.
        if (c.onEnter)
            guarded(c.onEnter);
        break;
    case QEvent::FocusOut: {
        // Leaving the field for another control of this window; switching to another
        // window or opening a pop-up is not leaving it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !c.onExit)
            break;
        // A field that an exit handler sends the focus back from does not run its own.
        if (m_saidaEmCurso)
            break;
        // Example: EdtProdutoExit refuses a code and takes the focus back. The field that had just
        // received the focus loses it again while this mark is set, so its own check does not run.
        m_saidaEmCurso = watched;
        guarded(c.onExit);
        // Reached only if guarded returns. If an exception passed through it, the mark would stay
        // set and no exit handler would run again.
        m_saidaEmCurso = nullptr;
        break;
    }
    default:
        break;
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

void TF_REstoqueGeral::B_VisualizaClick(QObject *Sender)
{
    // Preview and print share one path here; the sender passed on is the only difference between
    // them.
    Imprime_Visualiza(Sender);
}

void TF_REstoqueGeral::B_ImprimeClick(QObject *Sender)
{
    Imprime_Visualiza(Sender);
}

// ---------------------------------------------------------------------------------------
// Show

void TF_REstoqueGeral::FormShow()
{
    // The address line is settled before the base class runs its own show step.
    ConfiguraEnderecoCamara(filtraEndereco());
    TF_Print_Form5::FormShow();
    // Puts the default warehouse back each time the window is shown, replacing an earlier choice,
    // and fills in its caption.
    CarregaAlmoxarifadoPadrao(edt_empresa->text());
    rgTipoRelatorioClick();
    // Uses the current company, as edt_empresaExit does for company "0". This step also sets the
    // final window height.
    ConfiguraLoteAbate(EmpresaAtual().toDouble());
}

void TF_REstoqueGeral::defineAlturaJanela(int altura)
{
    setFixedSize(kLargura, altura);
}

// ---------------------------------------------------------------------------------------
// Check boxes, radio groups, the break

void TF_REstoqueGeral::Chk_PeriodoClick()
{
    // Only enables or disables the two dates; this handler leaves their values alone, unlike
    // ckbDataBaseClick, which clears its date.
    const bool on = Chk_Periodo->isChecked();
    DT_Inicial->setEnabled(on);
    DT_Final->setEnabled(on);
}

void TF_REstoqueGeral::chk_dataEmbalagemClick()
{
    const bool on = chk_dataEmbalagem->isChecked();
    DT_EmbalagemInicio->setEnabled(on);
    DT_EmbalagemFim->setEnabled(on);
}

void TF_REstoqueGeral::ckbDataBaseClick()
{
    if (ckbDataBase->isChecked()) {
        edtDataBase->setEnabled(true);
        // This fires chkTendalClick in turn: if Tendal was the only kind checked, Desossa is
        // checked in its place. Unchecking the date box later does not bring Tendal back.
        chkTendal->setChecked(false);
    } else {
        edtDataBase->setEnabled(false);
        // An unused date does not stay behind in the disabled field.
        edtDataBase->clear();
    }
}

void TF_REstoqueGeral::ckbMixProdutoClick()
{
    const bool on = ckbMixProduto->isChecked();
    // Read-only instead of disabled, so the field can still take the focus; edtMixProdutoExit
    // therefore tests the check box itself. The button colour makes it look disabled.
    edtMixProduto->setReadOnly(!on);
    QPalette p = edtMixProduto->palette();
    p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    edtMixProduto->setPalette(p);
    // Cleared in both directions, so checking the box starts from an empty code.
    edtMixProduto->clear();
    txtMixProduto->clear();
    txtMixProduto->setVisible(on);
    btnMixProduto->setEnabled(on);
}

// When the last kind is unchecked, the next one in the ring Tendal, Desossa, Miúdos, Sub-Produto,
// Tendal is checked. That check calls the handler of the next box, which finds one kind checked
// and stops there. Passing a box to its own check would make it impossible to uncheck as the last
// one.
void TF_REstoqueGeral::verificaTipoProduto(QCheckBox *proximo)
{
    if (!chkTendal->isChecked() && !chkDesossa->isChecked() && !chkMiudos->isChecked()
        && !chkSubProduto->isChecked())
        proximo->setChecked(true);
}

void TF_REstoqueGeral::chkTendalClick() { verificaTipoProduto(chkDesossa); }
void TF_REstoqueGeral::chkDesossaClick() { verificaTipoProduto(chkMiudos); }
void TF_REstoqueGeral::chkMiudosClick() { verificaTipoProduto(chkSubProduto); }
void TF_REstoqueGeral::chkSubProdutoClick() { verificaTipoProduto(chkTendal); }

void TF_REstoqueGeral::rgTipoRelatorioClick()
{
    aplicaRegraAgrupamento();
}

void TF_REstoqueGeral::aplicaRegraAgrupamento()
{
    // Grouping needs "Analítico" (index 0) and no address line. isHidden reads the panel's own
    // state, so it also answers correctly before the window is on screen, when isVisible would be
    // false for everything.
    const bool pode = rgTipoRelatorio->itemIndex() == 0 && Pnl_CamaraEndereco->isHidden();
    chkAgruparEnderecadas->setEnabled(pode);
    // Unchecked as well as disabled, so a choice made earlier does not stay in force where it does
    // not apply.
    if (!pode)
        chkAgruparEnderecadas->setChecked(false);
}

bool TF_REstoqueGeral::filtraEndereco() const
{
    // The result may be null, and then there is no address filter.
    const est03::estoque::Quebra *q = est03::estoque::achaQuebra(cmbQuebra->currentIndex());
    return q && q->camaraEndereco;
}

void TF_REstoqueGeral::cmbQuebraChange()
{
    ConfiguraEnderecoCamara(filtraEndereco());
}

void TF_REstoqueGeral::cmbQuebraCloseUp()
{
    ConfiguraEnderecoCamara(filtraEndereco());
}

// ---------------------------------------------------------------------------------------
// Chamber address

void TF_REstoqueGeral::ConfiguraEnderecoCamara(bool mostrar)
{
    // Chooses between the address code and the four address parts by the chamber in edCamara.
    // Whichever is hidden gets emptied, so the two forms of address are not filled in together.
    Pnl_CamaraEndereco->setVisible(mostrar);
    if (mostrar) {
        Pnl_CamaraEndereco->setFixedHeight(kAlturaLinha);
        if (CamaraTemEstruturaEndereco(double(inteiroOuZero(edCamara->text())))) {
            Pnl_EstruturaEndereco->show();
            Pnl_Endereco->hide();
            Edt_Endereco->setText(QStringLiteral("0"));
            Lbl_Endereco->setText(todos());
        } else {
            // V_CodigoCamara is the chamber that the address was last set up for. Going from
            // chamber 5 to 7 resets the address, while coming back with 5 unchanged keeps what was
            // typed.
            if (V_CodigoCamara != edCamara->text()) {
                Edt_Endereco->setText(QStringLiteral("0"));
                Lbl_Endereco->setText(todos());
            }
            Pnl_Endereco->show();
            Pnl_EstruturaEndereco->hide();
            Edt_CamaraRua->clear();
            Edt_CamaraColuna->clear();
            Edt_CamaraNivel->clear();
            Edt_CamaraApto->clear();
        }
        V_CodigoCamara = edCamara->text();
    } else {
        Edt_Endereco->setText(QStringLiteral("0"));
        // With "0" in the field this takes the short branch: it restores the caption without a
        // query or a warning.
        Edt_EnderecoExit();
    }
    // Must come last, because the rule reads whether the address panel is hidden.
    aplicaRegraAgrupamento();
}

bool TF_REstoqueGeral::CamaraTemEstruturaEndereco(double codigoCamara)
{
    return est03::estoque::camaraTemEstruturaEndereco(codigoCamara);
}

void TF_REstoqueGeral::Edt_EnderecoExit()
{
    const qint64 endereco = inteiroOuZero(Edt_Endereco->text());
    // Zero means all addresses, so nothing is looked up.
    if (endereco == 0) {
        Edt_Endereco->setText(QStringLiteral("0"));
        Lbl_Endereco->setText(todos());
        return;
    }
    est03::db::Query q;
    // The typed number is matched against BUSCA, within the chosen chamber and warehouse. A 0 in
    // either of those parameters switches its condition off.
    q.setSql({QStringLiteral("SELECT E.ID_ENDERECO_ALMOXARIFADO, E.DESCRICAO"),
              QStringLiteral("  FROM KELDA_MAT.ENDERECO_ALMOXARIFADO E"),
              QStringLiteral("  JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"),
              QStringLiteral(" WHERE E.BUSCA = :BUSCA"),
              QStringLiteral("   AND (:CODIGO_CAMARA = 0 OR C.CODIGO_CAMARA = :CODIGO_CAMARA)"),
              QStringLiteral("   AND (:CODIGO_ALMOXARIFADO = 0 OR E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO)")});
    q.paramByName(QStringLiteral("BUSCA")).setFloat(double(endereco));
    q.paramByName(QStringLiteral("CODIGO_CAMARA")).setFloat(double(inteiroOuZero(edCamara->text())));
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setFloat(double(inteiroOuZero(Edt_Almoxarifado->text())));
    q.open();
    if (!q.eof()) {
        // Keeps the row's identifier, not the number typed. If several rows match, the first one
        // is taken.
        V_Id_EnderecoAlmoxarifado = QString::number(q.field(0).asInteger());
        Lbl_Endereco->setText(q.field(1).asString());
        return;
    }
    est03::ui::warning(QStringLiteral("Endereço inválido ou não cadastrado."), this);
    V_Id_EnderecoAlmoxarifado = QStringLiteral("0");
    Lbl_Endereco->clear();
    // The refused number stays in the field for correction, while the identifier is already back
    // to "0".
    Edt_Endereco->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// Company, warehouse, slaughter-lot panel

void TF_REstoqueGeral::edt_empresaExit()
{
    if (edt_empresa->text().isEmpty())
        edt_empresa->setText(QStringLiteral("0"));
    // Without a caption for the code the label goes blank; no warning is given here.
    Label4->setText(est03::estoque::legendaEmpresa(edt_empresa->text()).value_or(QString()));
    // Company "0" has no parameters of its own to read, so the current company decides whether the
    // lot panel shows.
    ConfiguraLoteAbate(edt_empresa->text() == u"0" ? EmpresaAtual().toDouble()
                                                   : double(inteiroDoCampo(edt_empresa->text(), QStringLiteral("Empresa"))));
    // Runs on each exit from the company field, so the warehouse has to be chosen after the
    // company.
    CarregaAlmoxarifadoPadrao(edt_empresa->text());
}

void TF_REstoqueGeral::Edt_AlmoxarifadoExit()
{
    if (Edt_Almoxarifado->text().isEmpty())
        Edt_Almoxarifado->setText(QStringLiteral("0"));
    ValidaAlmoxarifado(int(inteiroDoCampo(edt_empresa->text(), QStringLiteral("Empresa"))),
                       Edt_Almoxarifado->text(), false);
}

void TF_REstoqueGeral::b_almoxarifadoClick()
{
    ValidaAlmoxarifado(int(inteiroDoCampo(edt_empresa->text(), QStringLiteral("Empresa"))),
                       Edt_Almoxarifado->text(), true);
}

// Shared by typing, the lookup button and the default warehouse. With abrirPesquisa the typed code
// is ignored and the choice made in the lookup takes its place; from there both ways go through
// the same check against the company.
void TF_REstoqueGeral::ValidaAlmoxarifado(int codigoEmpresa, const QString &codigoAlmoxarifado, bool abrirPesquisa)
{
    QString codigo = codigoAlmoxarifado.trimmed();
    // The common case of all warehouses ends here without a query.
    if (!abrirPesquisa && codigo == u"0") {
        lbl_AlmoxarifadoDescricao->setText(todos());
        return;
    }

    const est03::lookup::BoundValues valores{{QStringLiteral("CODIGO_EMPRESA"), double(codigoEmpresa)}};

    if (abrirPesquisa) {
        F_PesquisaGlobal5Report->parametrosPesquisa.Sql = est03::estoque::sqlAlmoxarifados().join(u'\n');
        F_PesquisaGlobal5Report->parametrosPesquisa.boundValues = valores;
        const std::optional<QStringList> escolha = F_PesquisaGlobal5Report->Open();
        // The first value of the chosen row is the code. Closing the lookup without a choice gives
        // "0", which selects all warehouses again, whatever the field held before.
        codigo = escolha && !escolha->isEmpty() ? escolha->first().trimmed() : QStringLiteral("0");
    }

    if (codigo != u"0") {
        if (const auto achado = est03::estoque::almoxarifado(codigoEmpresa, codigo)) {
            lbl_AlmoxarifadoDescricao->setText(achado->descricao);
            // The code of the record found replaces the text in the field, so the field and the
            // caption come from the same record.
            Edt_Almoxarifado->setText(achado->codigo);
        } else {
            est03::ui::showMessage({est03::ui::MessageIcon::Warning, QStringLiteral("..:: Atenção ::.."),
                                    QStringLiteral("Almoxarifado não localizado!"), QMessageBox::Ok,
                                    QMessageBox::Ok},
                                   this);
            // The refused code stays in the field and gets the focus, with a blank caption, so
            // that the user can correct it.
            Edt_Almoxarifado->setFocus(Qt::OtherFocusReason);
            lbl_AlmoxarifadoDescricao->clear();
        }
    } else {
        lbl_AlmoxarifadoDescricao->setText(todos());
        Edt_Almoxarifado->setText(QStringLiteral("0"));
    }
}

void TF_REstoqueGeral::CarregaAlmoxarifadoPadrao(const QString &codigoEmpresa)
{
    // The text is set first and then checked like a typed code. A default that the company does
    // not have therefore brings up the same warning.
    Edt_Almoxarifado->setText(est03::estoque::almoxarifadoPadrao(codigoEmpresa));
    ValidaAlmoxarifado(int(inteiroDoCampo(codigoEmpresa, QStringLiteral("Empresa"))), Edt_Almoxarifado->text(),
                       false);
}

void TF_REstoqueGeral::ConfiguraLoteAbate(double codigoEmpresa)
{
    // Closed before the parameter changes, because the query is still open from the previous
    // company.
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(codigoEmpresa);
    // Buffering is chosen before opening, so that the rows can be fetched in full below.
    Q_Parametros->setBuffered(true);
    Q_Parametros->open();
    // Every row fetched: the query stays open without holding a cursor, which would keep
    // the connection on an old state of the plant and hold the scanners' writes off.
    Q_Parametros->recordCount();
    // Only a value of 1 shows the panel. No row for the company, a null or another number hides
    // it.
    const bool mostra = !Q_Parametros->eof() && !Q_Parametros->field(0).isNull()
                        && Q_Parametros->field(0).asFloat() == 1;
    pnlLote->setVisible(mostra);
    // The height follows the panel: hidden, it takes its 62 pixels off the window, so no empty
    // band remains at the bottom.
    defineAlturaJanela(mostra ? AlturaComLote : AlturaComLote - pnlLote->height());
}

// ---------------------------------------------------------------------------------------
// Code fields

void TF_REstoqueGeral::edLinhaExit()
{
    if (edLinha->text().isEmpty())
        edLinha->setText(QStringLiteral("0"));
    // An unknown line only blanks the caption, without the warning and the return of the focus
    // that a product gets.
    lblLinha->setText(est03::estoque::legendaLinha(edLinha->text()).value_or(QString()));
}

void TF_REstoqueGeral::edCamaraExit()
{
    // The key filter lets "-" through, and a minus alone is not a number, so it is treated like an
    // empty field.
    if (edCamara->text().isEmpty() || edCamara->text() == u"-")
        edCamara->setText(QStringLiteral("0"));
    lblCamara->setText(est03::estoque::legendaCamara(edCamara->text()).value_or(QString()));
    // Another chamber may use the other form of address, so the address line is set up again, but
    // only while the chosen break shows it.
    if (filtraEndereco())
        ConfiguraEnderecoCamara(true);
}

void TF_REstoqueGeral::edContratoExit()
{
    if (edContrato->text().isEmpty() || edContrato->text() == u"-")
        edContrato->setText(QStringLiteral("0"));
    lblContrato->setText(est03::estoque::legendaContrato(edContrato->text()).value_or(QString()));
}

void TF_REstoqueGeral::edtConservacaoExit()
{
    if (edtConservacao->text().isEmpty())
        edtConservacao->setText(QStringLiteral("0"));
    txtConservacao->setText(est03::estoque::legendaConservacao(edtConservacao->text()).value_or(QString()));
}

void TF_REstoqueGeral::EdtProdutoExit()
{
    if (EdtProduto->text().isEmpty())
        EdtProduto->setText(QStringLiteral("0"));
    // The product is looked up together with the line and the conservation type as they stand in
    // their fields, so the same code can be accepted with one line and refused with another.
    if (const auto legenda = est03::estoque::legendaProduto(EdtProduto->text(), edLinha->text(), edtConservacao->text())) {
        Label8->setText(*legenda);
        return;
    }
    est03::ui::warning(QStringLiteral("Produto não encontrado para esta linha ou não cadastrado no sistema!"), this);
    // Unlike an unknown warehouse, the refused product is replaced by "0", so the window is left
    // with a valid filter even if the user moves on.
    EdtProduto->setText(QStringLiteral("0"));
    Label8->setText(todos());   // the caption follows the "0" put back
    EdtProduto->setFocus(Qt::OtherFocusReason);
}

void TF_REstoqueGeral::edtMixProdutoExit()
{
    // With the box unchecked the field is empty and read-only, but the focus can still pass
    // through it; without this test leaving it would end in a warning.
    if (!ckbMixProduto->isChecked())
        return;
    if (const auto legenda = est03::estoque::legendaMix(edtMixProduto->text())) {
        txtMixProduto->setText(*legenda);
        return;
    }
    est03::ui::warning(QStringLiteral("Mix de Produto não encontrado ou não cadastrado no sistema!"), this);
    // The field is emptied, but the focus is not sent back, so the user is free to uncheck the box
    // or go on.
    edtMixProduto->clear();
    txtMixProduto->clear();
}

void TF_REstoqueGeral::EdtDiasEstoqueIniExit()
{
    if (EdtDiasEstoqueIni->text().isEmpty())
        EdtDiasEstoqueIni->setText(QStringLiteral("0"));
}

void TF_REstoqueGeral::EdtDiasEstoqueFimExit()
{
    // An emptied upper limit becomes 0, not the 9999 it starts with.
    if (EdtDiasEstoqueFim->text().isEmpty())
        EdtDiasEstoqueFim->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------
// The two list memos

void TF_REstoqueGeral::setKeyPreview(bool on)
{
    // Entry handlers may repeat without an exit between them, so a request for the state already
    // in force does nothing.
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    // The window's key preview is an application event filter: taking it off the
    // application is what turns it off.
    const auto previews = findChildren<est03::ui::KeyPreview *>(Qt::FindDirectChildrenOnly);
    // Only previews owned directly by this window are touched; those of other windows stay
    // installed.
    for (est03::ui::KeyPreview *kp : previews) {
        // Removed in both cases, so switching on cannot install a preview twice. Qt ignores the
        // removal of a filter that is not installed.
        qApp->removeEventFilter(kp);
        if (on)
            qApp->installEventFilter(kp);
    }
}

void TF_REstoqueGeral::memoLoteAbateEnter()
{
    // Qt runs application filters before those of the widget, so with the preview on it would get
    // the memo's keys ahead of eventFilter.
    setKeyPreview(false);
}

void TF_REstoqueGeral::memoLoteAbateExit()
{
    // Switched on again when the focus moves to another control, so the preview is back for the
    // other fields.
    setKeyPreview(true);
}

void TF_REstoqueGeral::edtEspecieMovimentoEnter()
{
    setKeyPreview(false);
}

void TF_REstoqueGeral::edtEspecieMovimentoExit()
{
    setKeyPreview(true);
}

// ---------------------------------------------------------------------------------------
// Printed header

void TF_REstoqueGeral::MostraProducaoBloqueada(est03::report::CheckBox &marca, est03::report::Label &rotulo) const
{
    // Passes on the index of the radio group, 0 to 2 in the order in which montaTela lists the
    // items. The parameter rotulo hides the helper function of that name inside this method.
    est03::estoque::mostraProducaoBloqueada(grpbxProducaoBloqueada->itemIndex(), marca, rotulo);
}
