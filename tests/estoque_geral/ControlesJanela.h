/*
 * Collects typed pointers to the controls of a window by searching its tree for their object
 * names. Constructing a ControlesJanela does the whole search at once: acha() takes the type from
 * the member it fills, and the first control not found ends the construction with an exception. An
 * object that exists therefore has all its pointers set. The controles() overloads let a test pass
 * a window, a raw pointer or a smart pointer and read a member straight from the result. The
 * window keeps ownership, so the pointers are good only while its controls live.
 */
#pragma once

// The EST03 window's controls as its user finds them on screen: by name in the window's
// tree. The window keeps its controls to itself; the tests that drive it reach them here.

#include "ui/common/DateField.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

#include <stdexcept>
#include <string>

// A plain set of borrowed pointers, cheap to copy. It does not follow later changes: a control
// that the window deletes or creates again needs a new ControlesJanela.
struct ControlesJanela
{
    // The window must be non-null and have its controls built already, since the search happens
    // here and is not repeated. A const window is enough, because findChild() is a const method
    // that returns non-const children.
    explicit ControlesJanela(const QWidget *janela) : m_janela(janela)
    {
        // The text must equal the control's object name, letter case included. A new control needs
        // both a member below and a line here; without the line its pointer would stay null and no
        // exception would tell.
        acha(pnlFiltro, "pnlFiltro");
        acha(pnlLote, "pnlLote");
        acha(pnlChekCamara, "pnlChekCamara");
        acha(pnlListarCaixasProducaoBloqueada, "pnlListarCaixasProducaoBloqueada");
        acha(pnlquebra, "pnlquebra");
        acha(Pnl_Quebra, "Pnl_Quebra");
        acha(Pnl_CamaraEndereco, "Pnl_CamaraEndereco");
        acha(Pnl_Endereco, "Pnl_Endereco");
        acha(Pnl_EstruturaEndereco, "Pnl_EstruturaEndereco");
        acha(Pnl_Opcao, "Pnl_Opcao");
        acha(edt_empresa, "edt_empresa");
        acha(btn_empresa, "btn_empresa");
        acha(Label4, "Label4");
        acha(Edt_Almoxarifado, "Edt_Almoxarifado");
        acha(b_almoxarifado, "b_almoxarifado");
        acha(lbl_AlmoxarifadoDescricao, "lbl_AlmoxarifadoDescricao");
        acha(edLinha, "edLinha");
        acha(b_Linha, "b_Linha");
        acha(lblLinha, "lblLinha");
        acha(edCamara, "edCamara");
        acha(b_Camara, "b_Camara");
        acha(lblCamara, "lblCamara");
        acha(edContrato, "edContrato");
        acha(b_Contrato, "b_Contrato");
        acha(lblContrato, "lblContrato");
        acha(edtConservacao, "edtConservacao");
        acha(btnConservacao, "btnConservacao");
        acha(txtConservacao, "txtConservacao");
        acha(EdtProduto, "EdtProduto");
        acha(SpeedButton1, "SpeedButton1");
        acha(Label8, "Label8");
        acha(ckbMixProduto, "ckbMixProduto");
        acha(edtMixProduto, "edtMixProduto");
        acha(btnMixProduto, "btnMixProduto");
        acha(txtMixProduto, "txtMixProduto");
        acha(MemoSIF, "MemoSIF");
        acha(chkTendal, "chkTendal");
        acha(chkDesossa, "chkDesossa");
        acha(chkMiudos, "chkMiudos");
        acha(chkSubProduto, "chkSubProduto");
        acha(ckbDataBase, "ckbDataBase");
        acha(edtDataBase, "edtDataBase");
        acha(Chk_Periodo, "Chk_Periodo");
        acha(DT_Inicial, "DT_Inicial");
        acha(DT_Final, "DT_Final");
        acha(EdtDiasEstoqueIni, "EdtDiasEstoqueIni");
        acha(EdtDiasEstoqueFim, "EdtDiasEstoqueFim");
        acha(edtEspecieMovimento, "edtEspecieMovimento");
        acha(btnEspecieMovimento, "btnEspecieMovimento");
        acha(chk_dataEmbalagem, "chk_dataEmbalagem");
        acha(DT_EmbalagemInicio, "DT_EmbalagemInicio");
        acha(DT_EmbalagemFim, "DT_EmbalagemFim");
        acha(memoLoteAbate, "memoLoteAbate");
        acha(btnLoteAbate, "btnLoteAbate");
        acha(chkListarSomenteCaixasDisponivel, "chkListarSomenteCaixasDisponivel");
        acha(grpbxProducaoBloqueada, "grpbxProducaoBloqueada");
        acha(cmbQuebra, "cmbQuebra");
        acha(Edt_Endereco, "Edt_Endereco");
        acha(SpB_Endereco, "SpB_Endereco");
        acha(Lbl_Endereco, "Lbl_Endereco");
        acha(Edt_CamaraRua, "Edt_CamaraRua");
        acha(Edt_CamaraColuna, "Edt_CamaraColuna");
        acha(Edt_CamaraNivel, "Edt_CamaraNivel");
        acha(Edt_CamaraApto, "Edt_CamaraApto");
        acha(rgTipoRelatorio, "rgTipoRelatorio");
        acha(rgOrdenacao, "rgOrdenacao");
        acha(chkAgruparEnderecadas, "chkAgruparEnderecadas");
    }

    // The declared type is part of the search, because acha() deduces T from it. Changing QFrame
    // to another class here changes which children can match.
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
    // The members from here to Label8 come in runs of a line edit, a tool button and a label, such
    // as edt_empresa, btn_empresa and Label4.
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
    // A QPlainTextEdit holds several lines and is read with toPlainText(), unlike the line edits
    // around it.
    QPlainTextEdit *MemoSIF = nullptr;
    QCheckBox *chkTendal = nullptr;
    QCheckBox *chkDesossa = nullptr;
    QCheckBox *chkMiudos = nullptr;
    QCheckBox *chkSubProduto = nullptr;
    QCheckBox *ckbDataBase = nullptr;
    // The project's own field type; a search for a standard Qt date editor would not find it
    // unless DateField derives from that editor.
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
    QPlainTextEdit *memoLoteAbate = nullptr;
    QToolButton *btnLoteAbate = nullptr;
    QCheckBox *chkListarSomenteCaixasDisponivel = nullptr;
    est03::ui::RadioGroup *grpbxProducaoBloqueada = nullptr;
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

private:
    // Takes the pointer by reference so that it can fill the member, and deduces T from it, which
    // spares the constructor from repeating types.
    template<typename T>
    void acha(T *&controle, const char *nome)
    {
        // Searches the whole tree below the window, not just its direct children, so controls
        // inside nested panels are found. Both name and type must fit: a control with the right
        // name but another class counts as missing.
        controle = m_janela->findChild<T *>(QString::fromLatin1(nome));
        // Failing here names the missing control in the message; a null pointer would surface
        // later, in some test that happens to use it.
        if (!controle)
            throw std::logic_error(std::string("the window has no control ") + nome);
    }
    // Declared last but set in the initializer list, so it is ready before the constructor's body
    // calls acha().
    const QWidget *m_janela;
};

// controles(w).cmbQuebra, for a window, a pointer to one or a smart pointer to one.
inline ControlesJanela controles(const QWidget *janela) { return ControlesJanela(janela); }
// Takes windows held by value, such as a local variable in a test.
inline ControlesJanela controles(const QWidget &janela) { return ControlesJanela(&janela); }
// Accepts whatever dereferences to a QWidget, which covers raw and smart pointers to derived
// windows. A window object itself has no such operator, so the constraint removes this overload
// and the reference version above is chosen.
template<typename P>
    requires requires(const P &p) { static_cast<const QWidget *>(&*p); }
ControlesJanela controles(const P &janela)
{
    // Dereferencing and taking the address again gives a raw pointer for either kind of P, so the
    // pointer must not be empty.
    return ControlesJanela(&*janela);
}
