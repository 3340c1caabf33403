// The EST03 window driven as the user drives it, on a small demo plant: typed codes, Tab,
// F3, Enter, clicks on check boxes and lookup buttons.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"

#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"
#include "ui/lookup/C_PesquisaMultiplaSelecao5.h"
#include "ui/lookup/SearchDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using est03::ui::AbortError;

namespace {

// The break that filters on the chamber's address.
int quebraCamaraEndereco()
{
    // Takes the index from the table of breaks, so the tests that use it need no fixed position.
    // The result goes straight to the combo box, where -1 would clear the selection.
    for (const est03::estoque::Quebra &q : est03::estoque::quebras())
        if (q.camaraEndereco)
            return q.indice;
    return -1;
}

} // namespace

// Each test function, and each data row, gets a new window on a shared fixture. Input goes through
// the real controls so that the focus and exit handlers run; results are then read from captions,
// control states and the fixture's record of messages and errors. Tests that call a validation
// method directly do so to reach states which the exit handlers would correct first.
class tst_REstoqueGeral : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EstoqueFixture> fx;
    // Owned by this class: created in init() and deleted in cleanup(), so no field value carries
    // over from one row to the next.
    TF_REstoqueGeral *w = nullptr;

    // Focus the field, type the text over what it holds, leave it with Tab.
    void digitaESai(QLineEdit *campo, const QString &texto)
    {
        // Taking the focus also makes the previously focused field lose it, so that field's exit
        // handler runs before the typing starts.
        campo->setFocus(Qt::TabFocusReason);
        campo->selectAll();
        // Typing an empty text would send no key and leave the old content in place; Delete
        // removes the selection instead.
        if (texto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            typeText(campo, texto);
        // Tab moves the focus away, which triggers the field's exit handler. Callers read the
        // outcome straight after this.
        QTest::keyClick(campo, Qt::Key_Tab);
    }

    // Data rows name their controls by object name, since a row is built before its window exists.
    // An unknown name gives a null pointer.
    QLineEdit *campoPorNome(const QString &nome) { return w->findChild<QLineEdit *>(nome); }
    QLabel *legendaPorNome(const QString &nome) { return w->findChild<QLabel *>(nome); }
    QCheckBox *caixaPorNome(const QString &nome) { return w->findChild<QCheckBox *>(nome); }
    // Packs the four boxes into one string with fixed positions, so a comparison shows the whole
    // state: "-D--" means that only Desossa is checked.
    QString tiposMarcados() const
    {
        return QString::fromLatin1("%1%2%3%4")
            .arg(controles(w).chkTendal->isChecked() ? 'T' : '-')
            .arg(controles(w).chkDesossa->isChecked() ? 'D' : '-')
            .arg(controles(w).chkMiudos->isChecked() ? 'M' : '-')
            .arg(controles(w).chkSubProduto->isChecked() ? 'S' : '-');
    }

private slots:
    void initTestCase() { fx = std::make_unique<EstoqueFixture>(); }
    void cleanupTestCase() { fx.reset(); }

    void init()
    {
        // Set before the window is built, because its opening values come from the session's
        // company.
        fx->setEmpresaAtual(1);
        w = new TF_REstoqueGeral();
        w->show();
        QApplication::setActiveWindow(w);
        // Without an active window the fields would not really hold the keyboard focus, and the
        // exit handlers that these tests rely on would not run.
        QVERIFY(QTest::qWaitForWindowActive(w));
        controles(w).edt_empresa->setFocus(Qt::OtherFocusReason);
        // Cleared last, so a test counts only what is reported after the window is ready.
        fx->clearLog();
    }

    void cleanup()
    {
        // Deleted before the loop below, which would otherwise find this window still visible.
        delete w;
        w = nullptr;
        // A dialog or pop-up left open by a test would disturb the next one, so it fails here with
        // its object name as the message.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }

    void showLoadsCompanyDefaults()
    {
        QCOMPARE(w->windowTitle(), u"EST03 - Estoque Físico de Produto Acabado"_s);
        // Seventeen entries mean indexes 0 to 16; the chamber and address break sits at 14, which
        // the grouping test uses as a literal.
        QCOMPARE(controles(w).cmbQuebra->count(), 17);
        QCOMPARE(controles(w).cmbQuebra->itemText(14), u"por Camara e Endereço"_s);
        // The session's company 1: default warehouse 1 and the slaughter-lot panel.
        QCOMPARE(controles(w).Edt_Almoxarifado->text(), u"1"_s);
        QCOMPARE(controles(w).lbl_AlmoxarifadoDescricao->text(), u"Almoxarifado Central"_s);
        QVERIFY(controles(w).pnlLote->isVisible());
        // Retries while events are processed, because the new height may only take effect after
        // the window system has handled the resize.
        QTRY_COMPARE(w->height(), 727);
        QVERIFY(!controles(w).Pnl_CamaraEndereco->isVisible());
        QCOMPARE(controles(w).EdtDiasEstoqueFim->text(), u"9999"_s);
        // The period dates stay disabled until their check box is clicked, which is why the date
        // tests click it first.
        QVERIFY(!controles(w).DT_Inicial->isEnabled());
        QVERIFY(controles(w).edtMixProduto->isReadOnly());
        QVERIFY(!controles(w).btnMixProduto->isEnabled());
        QVERIFY(!controles(w).chkAgruparEnderecadas->isEnabled());   // "Sintético" by default
        QVERIFY(fx->messages.isEmpty());
        QVERIFY(fx->errors.isEmpty());
    }

    void productKindRing_data()
    {
        QTest::addColumn<QString>("desmarcados");   // unchecked in this order
        QTest::addColumn<QString>("esperado");
        // The last box unchecked hands its tick to the next one in the order Tendal, Desossa,
        // Miúdos, Sub-Produto and back to Tendal. Here D, M and S go first, then clearing T, the
        // last one, checks D.
        QTest::newRow("Tendal last checks Desossa") << u"DMST"_s << u"-D--"_s;
        QTest::newRow("Desossa last checks Miúdos") << u"TMSD"_s << u"--M-"_s;
        QTest::newRow("Miúdos last checks Sub-Produto") << u"TDSM"_s << u"---S"_s;
        QTest::newRow("Sub-Produto last checks Tendal") << u"TDMS"_s << u"T---"_s;
        // With two boxes still checked the rule does not act, so Miúdos and Sub-Produto stay as
        // they were.
        QTest::newRow("two left alone") << u"TD"_s << u"--MS"_s;
    }
    void productKindRing()
    {
        QFETCH(QString, desmarcados);
        QFETCH(QString, esperado);
        for (QChar c : desmarcados) {
            QCheckBox *box = c == u'T' ? controles(w).chkTendal : c == u'D' ? controles(w).chkDesossa : c == u'M' ? controles(w).chkMiudos
                                                                                           : controles(w).chkSubProduto;
            // A click toggles, so a box that was already unchecked would be checked instead and
            // the row would test another sequence.
            QVERIFY(box->isChecked());
            // Aims near the left edge, where the indicator is. The centre of a stretched check box
            // can lie outside the area that reacts to clicks.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
        QCOMPARE(tiposMarcados(), esperado);
    }

    void dataBaseUnchecksTendal()
    {
        controles(w).chkDesossa->click();
        controles(w).chkMiudos->click();
        controles(w).chkSubProduto->click();
        // Tendal must be the only box left, so that the next click also has to trigger the ring.
        QCOMPARE(tiposMarcados(), u"T---"_s);
        // Turning the base date on removes Tendal. As that was the last tick, the ring passes it
        // to Desossa.
        controles(w).ckbDataBase->click();
        QCOMPARE(tiposMarcados(), u"-D--"_s);
        QVERIFY(controles(w).edtDataBase->isEnabled());
        controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
        // Turning it off both disables and empties the date, unlike the period check boxes, which
        // keep their dates.
        controles(w).ckbDataBase->click();
        QVERIFY(!controles(w).edtDataBase->isEnabled());
        QVERIFY(controles(w).edtDataBase->isBlank());
    }

    void leavingACodeField_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QString>("valorLegenda");
        // In the chamber and contract fields -1 selects the records without one, while 0 stands
        // for no restriction.
        QTest::newRow("chamber -1") << u"edCamara"_s << u"-1"_s << u"-1"_s << u"lblCamara"_s << u"<Sem Câmara>"_s;
        // A lone minus passes the key filter but is no number; leaving the field turns it into 0,
        // just like an empty field.
        QTest::newRow("chamber lone -") << u"edCamara"_s << u"-"_s << u"0"_s << u"lblCamara"_s << u"<Todas>"_s;
        QTest::newRow("chamber empty") << u"edCamara"_s << u""_s << u"0"_s << u"lblCamara"_s << u"<Todas>"_s;
        QTest::newRow("chamber 2") << u"edCamara"_s << u"2"_s << u"2"_s << u"lblCamara"_s << u"Congelados"_s;
        // An unknown chamber keeps its code and gets an empty caption without a message, whereas
        // an unknown warehouse is reported.
        QTest::newRow("chamber unknown") << u"edCamara"_s << u"99"_s << u"99"_s << u"lblCamara"_s << u""_s;
        // The leading space in this caption is part of the expected text.
        QTest::newRow("contract -1") << u"edContrato"_s << u"-1"_s << u"-1"_s << u"lblContrato"_s
                                     << u" <Sem Contrato>"_s;
        QTest::newRow("contract lone -") << u"edContrato"_s << u"-"_s << u"0"_s << u"lblContrato"_s << u"<Todos>"_s;
        QTest::newRow("contract 2") << u"edContrato"_s << u"2"_s << u"2"_s << u"lblContrato"_s
                                    << u"Pedido Supermercados Pão de Mel 4471"_s;
        QTest::newRow("line 20") << u"edLinha"_s << u"20"_s << u"20"_s << u"lblLinha"_s
                                 << u"Cortes Bovinos Congelados"_s;
        QTest::newRow("line empty") << u"edLinha"_s << u""_s << u"0"_s << u"lblLinha"_s << u"<Todas>"_s;
        QTest::newRow("conservation 3") << u"edtConservacao"_s << u"3"_s << u"3"_s << u"txtConservacao"_s
                                        << u"Salgado"_s;
        QTest::newRow("warehouse empty") << u"Edt_Almoxarifado"_s << u""_s << u"0"_s
                                         << u"lbl_AlmoxarifadoDescricao"_s << u"<Todos>"_s;
        // The session is on company 1, yet a warehouse of company 2 is accepted and described.
        QTest::newRow("warehouse of another company") << u"Edt_Almoxarifado"_s << u"3"_s << u"3"_s
                                                      << u"lbl_AlmoxarifadoDescricao"_s
                                                      << u"Câmaras Frias São João"_s;
        QTest::newRow("product empty") << u"EdtProduto"_s << u""_s << u"0"_s << u"Label8"_s << u"<Todos>"_s;
        QTest::newRow("product 1001") << u"EdtProduto"_s << u"1001"_s << u"1001"_s << u"Label8"_s
                                      << u"Picanha Bovina Resfriada"_s;
        // An empty caption name marks a field that has no caption, and the test then skips that
        // comparison.
        QTest::newRow("days empty") << u"EdtDiasEstoqueFim"_s << u""_s << u"0"_s << u""_s << u""_s;
    }
    void leavingACodeField()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        QFETCH(QString, legenda);
        QFETCH(QString, valorLegenda);
        QLineEdit *e = campoPorNome(campo);
        // Guards against a misspelt name in the table, which would otherwise be used as a null
        // pointer.
        QVERIFY(e);
        digitaESai(e, digitado);
        QCOMPARE(e->text(), texto);
        if (!legenda.isEmpty())
            QCOMPARE(legendaPorNome(legenda)->text(), valorLegenda);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QVERIFY(fx->messages.isEmpty());
    }

    void keyFilters_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        // The filter drops the unwanted keys one by one and keeps the rest: 1, -, a, 2 leaves
        // "12".
        QTest::newRow("line: digits only") << u"edLinha"_s << u"1-a2"_s << u"12"_s;
        // Fields that accept -1 let the minus through as well. The filter does not look at its
        // position, so "5-" can still be typed and is only caught on exit.
        QTest::newRow("chamber: digits and minus") << u"edCamara"_s << u"x-1b"_s << u"-1"_s;
        QTest::newRow("contract") << u"edContrato"_s << u"a-7."_s << u"-7"_s;
        QTest::newRow("days") << u"EdtDiasEstoqueIni"_s << u"1.5"_s << u"15"_s;
        QTest::newRow("address") << u"Edt_Endereco"_s << u"R5"_s << u"5"_s;
        // This field has no key filter, so letters stay until the exit handler looks at them.
        QTest::newRow("product: any text") << u"EdtProduto"_s << u"1a-"_s << u"1a-"_s;
    }
    void keyFilters()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        QLineEdit *e = campoPorNome(campo);
        // The address field is on a panel that is hidden under the other breaks, and a hidden
        // field cannot take the focus.
        if (campo == u"Edt_Endereco")
            controles(w).cmbQuebra->setCurrentIndex(quebraCamaraEndereco());
        e->setFocus(Qt::TabFocusReason);
        e->clear();
        typeText(e, digitado);
        // Read while the field still has the focus, because its exit handler could change the text
        // or raise an error.
        QCOMPARE(e->text(), texto);
    }

    // Text that is not a number stops the action in the error window; nothing else changes.
    void nonNumericCodeStopsTheAction_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("nomeNaMensagem");
        QTest::newRow("company") << u"edt_empresa"_s << u"abc"_s << u"Empresa"_s;
        QTest::newRow("warehouse") << u"Edt_Almoxarifado"_s << u"x1"_s << u"Almoxarifado"_s;
        // Each character is allowed by the key filter, but "1-" as a whole does not convert to a
        // number.
        QTest::newRow("conservation, misplaced minus") << u"edtConservacao"_s << u"1-"_s << u"Tipo Conservação"_s;
        QTest::newRow("chamber, misplaced minus") << u"edCamara"_s << u"5-"_s << u"Câmara"_s;
        QTest::newRow("product") << u"EdtProduto"_s << u"12a"_s << u"Código Produto"_s;
    }
    void nonNumericCodeStopsTheAction()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, nomeNaMensagem);
        // Captions of the fields whose handlers could react, saved beforehand to prove that the
        // failed conversion touched none of them.
        const QStringList legendas{u"Label4"_s, u"lbl_AlmoxarifadoDescricao"_s, u"lblCamara"_s, u"txtConservacao"_s,
                                   u"Label8"_s};
        QStringList antes;
        for (const QString &l : legendas)
            antes << legendaPorNome(l)->text();
        const QString almoxarifado = controles(w).Edt_Almoxarifado->text();

        digitaESai(campoPorNome(campo), digitado);

        // Exactly one error, naming both the field and the text typed, so that the user can find
        // what to correct.
        QCOMPARE(fx->errors.size(), 1);
        QVERIFY2(fx->errors.first().contains(nomeNaMensagem) && fx->errors.first().contains(digitado),
                 qPrintable(fx->errors.first()));
        QVERIFY(fx->messages.isEmpty());
        // The wrong text stays in the field instead of being replaced by 0.
        QCOMPARE(campoPorNome(campo)->text(), digitado);
        for (int i = 0; i < legendas.size(); ++i)
            QCOMPARE(legendaPorNome(legendas[i])->text(), antes[i]);
        // Leaving the company field normally loads that company's default warehouse; a failed
        // conversion must stop before that. The warehouse row is left out because it typed into
        // this very field.
        if (campo != u"Edt_Almoxarifado")
            QCOMPARE(controles(w).Edt_Almoxarifado->text(), almoxarifado);
        QVERIFY(controles(w).pnlLote->isVisible());
    }

    void warehouseNotFound()
    {
        // No warehouse has this code. Besides the message, the handler must bring the focus back
        // although Tab has already moved it.
        digitaESai(controles(w).Edt_Almoxarifado, u"98"_s);
        QCOMPARE(fx->messages.size(), 1);
        QCOMPARE(fx->messages.first().text, u"Almoxarifado não localizado!"_s);
        QCOMPARE(fx->messages.first().title, u"..:: Atenção ::.."_s);
        QCOMPARE(fx->messages.first().icon, est03::ui::MessageIcon::Warning);
        QVERIFY(controles(w).Edt_Almoxarifado->hasFocus());
        QCOMPARE(controles(w).lbl_AlmoxarifadoDescricao->text(), QString());
    }

    void slaughterLotPanelByCompany_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<bool>("painel");
        QTest::addColumn<int>("altura");
        QTest::addColumn<QString>("almoxarifado");
        QTest::addColumn<QString>("legendaEmpresa");
        // With the slaughter-lot panel the window is 727 high, without it 665, so the panel
        // accounts for 62.
        QTest::newRow("parameter 1") << u"1"_s << true << 727 << u"1"_s << u"Frigorífico Ação Ltda"_s;
        QTest::newRow("parameter 0") << u"2"_s << false << 665 << u"3"_s << u"Frigorífico São João S.A."_s;
        // A company without a parameter row behaves like one with parameter 0, and having no
        // default warehouse it gets 0.
        QTest::newRow("no parameter row") << u"3"_s << false << 665 << u"0"_s << u"Carnes Boa Vista Ltda"_s;
        // The caption says that no company is chosen, but the panel and the warehouse still follow
        // the session's company, which is 1.
        QTest::newRow("0: the session's company") << u"0"_s << true << 727 << u"1"_s << u"<Todas>"_s;
    }
    void slaughterLotPanelByCompany()
    {
        QFETCH(QString, empresa);
        QFETCH(bool, painel);
        QFETCH(int, altura);
        QFETCH(QString, almoxarifado);
        QFETCH(QString, legendaEmpresa);
        digitaESai(controles(w).edt_empresa, u"2"_s);   // start from the other height
        digitaESai(controles(w).edt_empresa, empresa);
        QCOMPARE(controles(w).Label4->text(), legendaEmpresa);
        QCOMPARE(controles(w).pnlLote->isVisible(), painel);
        // The height is polled because the resize can arrive later than the change of the panel.
        QTRY_COMPARE(w->height(), altura);
        QCOMPARE(controles(w).Edt_Almoxarifado->text(), almoxarifado);
        QVERIFY(fx->errors.isEmpty());
    }

    void break14FollowsTheChamber_data()
    {
        QTest::addColumn<QString>("camara");
        QTest::addColumn<bool>("estrutura");
        // The chamber decides which input is offered: separate parts where it has an address
        // structure, otherwise a single address code. Chamber 0 counts as having no structure.
        QTest::newRow("with address structure") << u"1"_s << true;
        QTest::newRow("without structure") << u"3"_s << false;
        QTest::newRow("chamber 0") << u"0"_s << false;
    }
    void break14FollowsTheChamber()
    {
        QFETCH(QString, camara);
        QFETCH(bool, estrutura);
        digitaESai(controles(w).edCamara, camara);
        // The analytic type enables the grouping box, so that its disabling by the break can be
        // seen further down.
        controles(w).rgTipoRelatorio->setItemIndex(0);
        QVERIFY(controles(w).chkAgruparEnderecadas->isEnabled());
        controles(w).cmbQuebra->setCurrentIndex(quebraCamaraEndereco());
        QVERIFY(controles(w).Pnl_CamaraEndereco->isVisible());
        QCOMPARE(controles(w).Pnl_CamaraEndereco->height(), 26);
        // Exactly one of the two address panels is shown, hence the opposite expectations.
        QCOMPARE(controles(w).Pnl_EstruturaEndereco->isVisible(), estrutura);
        QCOMPARE(controles(w).Pnl_Endereco->isVisible(), !estrutura);
        QCOMPARE(controles(w).Edt_Endereco->text(), u"0"_s);
        // The window remembers the chamber for which the panel was set up; a later exit from the
        // chamber field can then tell a real change from the same code.
        QCOMPARE(w->V_CodigoCamara, camara);
        QVERIFY(!controles(w).chkAgruparEnderecadas->isEnabled());
        // Going back to another break hides the whole address area again.
        controles(w).cmbQuebra->setCurrentIndex(0);
        QVERIFY(!controles(w).Pnl_CamaraEndereco->isVisible());
    }

    void changingTheChamberUnderBreak14()
    {
        // Selected before a chamber is typed, so the changes below go through the chamber field's
        // exit handler and not through the combo box.
        controles(w).cmbQuebra->setCurrentIndex(quebraCamaraEndereco());
        digitaESai(controles(w).edCamara, u"3"_s);
        digitaESai(controles(w).Edt_Endereco, u"3002"_s);
        QCOMPARE(controles(w).Lbl_Endereco->text(), u"Box 02 - Túnel de Congelamento"_s);
        const QString id = w->V_Id_EnderecoAlmoxarifado;
        // A found address also stores its internal id, which is a different value from the code
        // the user types.
        QVERIFY(id.toInt() > 0);

        digitaESai(controles(w).edCamara, u"3"_s);   // the same chamber keeps the address
        QCOMPARE(controles(w).Edt_Endereco->text(), u"3002"_s);

        digitaESai(controles(w).edCamara, u"6"_s);   // another chamber without structure resets it
        QVERIFY(controles(w).Pnl_Endereco->isVisible());
        QCOMPARE(controles(w).Edt_Endereco->text(), u"0"_s);
        QCOMPARE(controles(w).Lbl_Endereco->text(), u"<Todos>"_s);

        digitaESai(controles(w).edCamara, u"1"_s);   // a chamber with structure shows the four parts
        QVERIFY(controles(w).Pnl_EstruturaEndereco->isVisible());
        QVERIFY(!controles(w).Pnl_Endereco->isVisible());
        // Something must be in one of the parts, otherwise the emptiness check after the switch
        // would prove nothing.
        digitaESai(controles(w).Edt_CamaraRua, u"01"_s);
        digitaESai(controles(w).edCamara, u"3"_s);   // and back: the parts are emptied
        QVERIFY(controles(w).Pnl_Endereco->isVisible());
        QCOMPARE(controles(w).Edt_CamaraRua->text(), QString());
        QCOMPARE(w->V_CodigoCamara, u"3"_s);
        QVERIFY(fx->messages.isEmpty());
    }

    void groupingRule_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("quebra");
        QTest::addColumn<bool>("habilitado");
        // Grouping is allowed only when the report is analytic and the break is not the one by
        // chamber and address; failing either condition disables the box.
        QTest::newRow("analytic, break 0") << 0 << 0 << true;
        QTest::newRow("analytic, break 16") << 0 << 16 << true;
        QTest::newRow("analytic, break 14") << 0 << 14 << false;
        QTest::newRow("synthetic, break 0") << 1 << 0 << false;
    }
    void groupingRule()
    {
        QFETCH(int, tipo);
        QFETCH(int, quebra);
        QFETCH(bool, habilitado);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        // Checked from the start, so that the test can see whether the rule also removes the tick
        // and not just the access.
        controles(w).chkAgruparEnderecadas->setChecked(true);
        // A real click, so the handler of the radio button runs. The break is set afterwards and
        // the rule is applied again with both values.
        controles(w).rgTipoRelatorio->button(tipo)->click();
        controles(w).cmbQuebra->setCurrentIndex(quebra);
        QCOMPARE(controles(w).chkAgruparEnderecadas->isEnabled(), habilitado);
        // A disabled box must not stay checked, or the report would still group although the user
        // could not turn it off.
        QCOMPARE(controles(w).chkAgruparEnderecadas->isChecked(), habilitado);
        // Right after the break goes back to one without addresses, the box is offered again.
        controles(w).cmbQuebra->setCurrentIndex(3);
        // Only the access comes back, and only for the analytic type. Whether the tick returns is
        // not tested.
        QCOMPARE(controles(w).chkAgruparEnderecadas->isEnabled(), tipo == 0);
    }

    void blockedProductionRadioAppliesTheRule()
    {
        controles(w).rgTipoRelatorio->setItemIndex(0);
        controles(w).chkAgruparEnderecadas->setChecked(true);
        // Showing the panel directly leaves the combo box out of it, so only the click on the
        // radio button can have removed the tick.
        controles(w).Pnl_CamaraEndereco->show();   // as if break 14 had just been set up
        controles(w).grpbxProducaoBloqueada->button(2)->click();
        QVERIFY(!controles(w).chkAgruparEnderecadas->isChecked());
    }

    void dateFieldTyping_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QDate>("data");
        // Leaving the field parses the typed text as day, month, year. Leading zeros are optional:
        // 05/06/2024 and 5/6/2024 both give 5 June.
        QTest::newRow("dd/mm/yyyy") << u"05/06/2024"_s << QDate(2024, 6, 5);
        QTest::newRow("d/m/yyyy") << u"5/6/2024"_s << QDate(2024, 6, 5);
        // February has no 31st, so the field goes back to the date set before the typing, 2
        // January 2024.
        QTest::newRow("impossible date keeps the last one") << u"31/02/2024"_s << QDate(2024, 1, 2);
        QTest::newRow("erased is blank") << u""_s << QDate();
    }
    void dateFieldTyping()
    {
        QFETCH(QString, digitado);
        QFETCH(QDate, data);
        // The field is disabled until the period is switched on and could not take the focus
        // before that.
        controles(w).Chk_Periodo->click();
        // A known earlier date, so that keeping the last one and becoming blank are
        // distinguishable results.
        controles(w).DT_Inicial->setDate(QDate(2024, 1, 2));
        digitaESai(controles(w).DT_Inicial->lineEdit(), digitado);
        QCOMPARE(controles(w).DT_Inicial->date(), data);
        QCOMPARE(controles(w).DT_Inicial->isBlank(), !data.isValid());
    }

    void dateFieldCalendarPopUp()
    {
        controles(w).Chk_Periodo->click();
        controles(w).DT_Inicial->lineEdit()->setFocus(Qt::TabFocusReason);
        // F4 in the text part opens the calendar without the mouse.
        QTest::keyClick(controles(w).DT_Inicial->lineEdit(), Qt::Key_F4);
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        auto *calendario = popup->findChild<QCalendarWidget *>();
        QVERIFY(calendario);
        // This only moves the selection; the Return key below confirms it and closes the pop-up.
        calendario->setSelectedDate(QDate(2024, 6, 20));
        // Sent to whichever widget holds the focus inside the pop-up, since the calendar may pass
        // it to an inner view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(controles(w).DT_Inicial->date(), QDate(2024, 6, 20));
        QCOMPARE(controles(w).DT_Inicial->lineEdit()->text(), u"20/06/2024"_s);
    }

    void periodValidation_data()
    {
        QTest::addColumn<bool>("embalagem");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QString>("mensagem");
        const QDate d5(2024, 6, 5), d10(2024, 6, 10);
        // A period is valid when both dates are filled in and the start is not after the end. 10
        // to 5 fails, while 5 to 5 is a valid single day.
        QTest::newRow("production 10 to 5") << false << d10 << d5 << u"Período de Produção inválido!"_s;
        QTest::newRow("production 5 to 5") << false << d5 << d5 << QString();
        QTest::newRow("production blank end") << false << d5 << QDate() << u"Período de Produção inválido!"_s;
        QTest::newRow("production blank start") << false << QDate() << d5 << u"Período de Produção inválido!"_s;
        QTest::newRow("packaging 10 to 5") << true << d10 << d5 << u"Período de Embalagem inválido!"_s;
        // With the box checked, two blank dates are an error and do not mean an open period.
        QTest::newRow("packaging blank") << true << QDate() << QDate() << u"Período de Embalagem inválido!"_s;
        QTest::newRow("packaging 5 to 10") << true << d5 << d10 << QString();
    }
    void periodValidation()
    {
        QFETCH(bool, embalagem);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(QString, mensagem);
        QCheckBox *caixa = embalagem ? controles(w).chk_dataEmbalagem : controles(w).Chk_Periodo;
        est03::ui::DateField *ini = embalagem ? controles(w).DT_EmbalagemInicio : controles(w).DT_Inicial;
        est03::ui::DateField *fim_ = embalagem ? controles(w).DT_EmbalagemFim : controles(w).DT_Final;
        // Dates can be set by code while the fields are disabled, so the unchecked case below runs
        // with the same values as the checked one.
        ini->setDate(inicio);
        fim_->setDate(fim);
        w->ValidaPeriodos();   // the box unchecked: no check at all
        caixa->click();
        QVERIFY(ini->isEnabled());
        if (mensagem.isEmpty()) {
            w->ValidaPeriodos();
            QVERIFY(fx->messages.isEmpty());
            return;
        }
        // The validation shows its message and then throws, which stops whatever action called it.
        // The focus goes to the start date, even when it is the end date that is missing.
        QVERIFY_THROWS_EXCEPTION(AbortError, w->ValidaPeriodos());
        QCOMPARE(fx->messageTexts(), QStringList{mensagem});
        QCOMPARE(fx->messages.first().icon, est03::ui::MessageIcon::Error);
        QVERIFY(ini->hasFocus());
        caixa->click();
        QVERIFY(!ini->isEnabled());
        QCOMPARE(ini->date(), inicio);   // disabling keeps the dates
    }

    void daysInStockValidation_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // The end may not be below the start, and the focus goes to the end field because that
        // value is taken as the wrong one.
        QTest::newRow("10 to 5") << u"10"_s << u"5"_s
                                 << u"ATENÇÃO! A quantidade de Dias Estoque Final não pode ser menor que a quantidade "
                                    "de Dias Estoque Inicial. Por favor verifique."_s
                                 << u"EdtDiasEstoqueFim"_s;
        QTest::newRow("5 to 5") << u"5"_s << u"5"_s << QString() << QString();
        // Negative days are allowed as long as the order holds: -3 is not greater than 0.
        QTest::newRow("-3 to 0") << u"-3"_s << u"0"_s << QString() << QString();
        // A single space counts as blank, so the value is not judged by its length alone.
        QTest::newRow("initial blank") << u" "_s << u"5"_s
                                       << u"ATENÇÃO! É necessário informar a quantidade de Dias Estoque Inicial. "
                                          "Por favor verifique."_s
                                       << u"EdtDiasEstoqueIni"_s;
        QTest::newRow("final blank") << u"5"_s << u""_s
                                     << u"ATENÇÃO! É necessário informar a quantidade de Dias Estoque Final. "
                                        "Por favor verifique."_s
                                     << u"EdtDiasEstoqueFim"_s;
    }
    void daysInStockValidation()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, final);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // Set by code and not typed, because leaving an emptied field would turn it into 0 and the
        // blank case could not be reached.
        controles(w).EdtDiasEstoqueIni->setText(inicial);
        controles(w).EdtDiasEstoqueFim->setText(final);
        if (mensagem.isEmpty()) {
            w->ValidaDiasEstoque();
            QVERIFY(fx->messages.isEmpty());
            return;
        }
        QVERIFY_THROWS_EXCEPTION(AbortError, w->ValidaDiasEstoque());
        QCOMPARE(fx->messageTexts(), QStringList{mensagem});
        QCOMPARE(fx->messages.first().icon, est03::ui::MessageIcon::Warning);
        QVERIFY(campoPorNome(foco)->hasFocus());
    }

    void emptiedDaysInStockAreZeroToZero()
    {
        // The way a user empties the fields: each exit writes 0, so the validation sees the valid
        // range 0 to 0 and not two blanks.
        digitaESai(controles(w).EdtDiasEstoqueIni, QString());
        digitaESai(controles(w).EdtDiasEstoqueFim, QString());
        QCOMPARE(controles(w).EdtDiasEstoqueIni->text(), u"0"_s);
        QCOMPARE(controles(w).EdtDiasEstoqueFim->text(), u"0"_s);
        w->ValidaDiasEstoque();
        QVERIFY(fx->messages.isEmpty());
    }

    // The chosen code goes into the field and its exit handler fills the caption; the field
    // left before the button ran its own exit handler first.
    void singleLookupWritesTheCode()
    {
        // Focused and emptied on purpose. Only its exit handler turns the empty text into 0, which
        // later proves that the handler ran.
        controles(w).edLinha->setFocus(Qt::TabFocusReason);
        controles(w).edLinha->clear();
        bool shown = false;
        QString lista;
        // Prepared before the click, because the click returns only after the modal dialog has
        // closed.
        whenModal<TF_PesquisaGlobal5>(
            [&](TF_PesquisaGlobal5 *d) {
                // Copied while the dialog exists; the text is checked after it has closed.
                lista = d->Query->sqlText();
                d->Word_Search->setFocus();
                typeText(d->Word_Search, u"Estocagem"_s);
                QTest::keyClick(d->Word_Search, Qt::Key_Return);   // one row left: chosen
            },
            &shown);
        controles(w).b_Camara->click();
        QVERIFY(shown);
        QCOMPARE(controles(w).edLinha->text(), u"0"_s);   // focus first: edLinha's exit ran
        // Asks the window for its own focus widget, which is valid even if the window has not
        // become active again after the dialog.
        QCOMPARE(w->focusWidget(), controles(w).edCamara);
        QVERIFY(lista.contains(u"<Sem Câmara>"_s));
        QCOMPARE(controles(w).edCamara->text(), u"6"_s);
        QCOMPARE(controles(w).lblCamara->text(), u"Estocagem Congelados"_s);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    }

    // Every lookup list runs on the plant database, with its pseudo rows first and the
    // restrictions the window's fields put on it.
    void everyLookupListRuns_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QStringList>("preparo");   // field=value pairs typed first
        QTest::addColumn<QStringList>("primeiros");  // first codes, in order
        QTest::addColumn<QString>("presente");
        QTest::addColumn<QString>("ausente");
        QTest::newRow("company") << u"btn_empresa"_s << QStringList{} << QStringList{u"1"_s, u"2"_s, u"3"_s}
                                 << u"2"_s << u"0"_s;
        QTest::newRow("line") << u"b_Linha"_s << QStringList{} << QStringList{u"0"_s} << u"60"_s << u"-1"_s;
        QTest::newRow("chamber") << u"b_Camara"_s << QStringList{} << QStringList{u"0"_s, u"-1"_s} << u"7"_s
                                 << u"99"_s;
        // The company typed first restricts the list: contract 6 appears and contract 1 does not.
        QTest::newRow("contract of company 2") << u"b_Contrato"_s << QStringList{u"edt_empresa=2"_s}
                                               << QStringList{u"0"_s, u"-1"_s} << u"6"_s << u"1"_s;
        QTest::newRow("conservation") << u"btnConservacao"_s << QStringList{} << QStringList{u"1"_s, u"2"_s}
                                      << u"3"_s << u"0"_s;
        // Line and conservation type work together: 2001 is listed, 1001 is filtered out.
        QTest::newRow("product of line 20, frozen") << u"SpeedButton1"_s
                                                    << QStringList{u"edLinha=20"_s, u"edtConservacao=2"_s}
                                                    << QStringList{u"0"_s} << u"2001"_s << u"1001"_s;
        // This entry is a marker and not a field with a value: the mix button stays disabled until
        // its check box is clicked.
        QTest::newRow("product mix") << u"btnMixProduto"_s << QStringList{u"mix"_s}
                                     << QStringList{u"1"_s, u"2"_s, u"3"_s} << u"3"_s << u"0"_s;
        // No codes are fixed for this list. The test checks that it has at least two rows and that
        // they are in order.
        QTest::newRow("slaughter lots") << u"btnLoteAbate"_s << QStringList{} << QStringList{} << QString()
                                        << QString();
        QTest::newRow("movement species") << u"btnEspecieMovimento"_s << QStringList{}
                                          << QStringList{u"DEV"_s, u"PRD"_s} << u"TRF"_s << u"X"_s;
        // The address list depends on warehouse and chamber, so both are typed first. 3001 and
        // 3002 lead the list and 6001 must not appear.
        QTest::newRow("addresses of chamber 3") << u"SpB_Endereco"_s
                                                << QStringList{u"Edt_Almoxarifado=1"_s, u"edCamara=3"_s}
                                                << QStringList{u"3001"_s, u"3002"_s} << u"3006"_s << u"6001"_s;
    }
    void everyLookupListRuns()
    {
        QFETCH(QString, botao);
        QFETCH(QStringList, preparo);
        QFETCH(QStringList, primeiros);
        QFETCH(QString, presente);
        QFETCH(QString, ausente);
        for (const QString &p : preparo) {
            // Other entries are split at the equals sign: "edLinha=20" types 20 into edLinha and
            // leaves it with Tab.
            if (p == u"mix")
                controles(w).ckbMixProduto->click();
            else
                digitaESai(campoPorNome(p.section(u'=', 0, 0)), p.section(u'=', 1));
        }
        // Chosen after the chamber has been typed, so the address panel is set up for that chamber
        // and its button can be reached.
        if (botao == u"SpB_Endereco")
            controles(w).cmbQuebra->setCurrentIndex(quebraCamaraEndereco());
        // Errors from the preparation must show up here and not be blamed on the lookup.
        QVERIFY(fx->errors.isEmpty());

        QStringList codigos;
        QVariantList segundaColuna;
        bool shown = false;
        // Waits for the base class, so the same handler serves the different lookup dialogs opened
        // by these buttons.
        whenModal<est03::lookup::SearchDialog>(
            [&](est03::lookup::SearchDialog *d) {
                est03::db::Query *q = d->Query;
                // The rows are copied while the dialog is open. An inactive query yields none, and
                // the row count check below then fails.
                for (int r = 0; q->active() && r < q->recordCount(); ++r) {
                    codigos << q->value(r, 0).toString();
                    segundaColuna << q->value(r, 1);
                }
                d->B_Cancela->click();
            },
            &shown);
        w->findChild<QToolButton *>(botao)->click();
        // Checked before the dialog itself, so a list that cannot be opened fails with the error
        // text instead of just "not shown".
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QVERIFY(shown);
        // Also keeps the order check for the slaughter lots meaningful, since it needs a pair to
        // compare.
        QVERIFY(codigos.size() >= 2);
        QCOMPARE(codigos.mid(0, primeiros.size()), primeiros);
        if (!presente.isEmpty())
            QVERIFY2(codigos.contains(presente), qPrintable(codigos.join(u' ')));
        if (!ausente.isEmpty())
            QVERIFY2(!codigos.contains(ausente), qPrintable(codigos.join(u' ')));
        if (botao == u"btnLoteAbate") {   // newest slaughter date first
            // Compares neighbouring rows of the second column; equal dates are accepted, so lots
            // of the same day may come in any order.
            for (int i = 1; i < segundaColuna.size(); ++i)
                QVERIFY(segundaColuna[i - 1].toDateTime() >= segundaColuna[i].toDateTime());
        }
    }

    void cancelledLookupChangesNothing()
    {
        // Cancelling here keeps the code. The warehouse lookup behaves differently and resets its
        // field to 0.
        controles(w).edContrato->setText(u"2"_s);
        whenModal<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5 *d) { d->B_Cancela->click(); });
        controles(w).b_Contrato->click();
        QCOMPARE(controles(w).edContrato->text(), u"2"_s);
        QVERIFY(fx->errors.isEmpty());
    }

    void f3OpensTheFieldsLookup()
    {
        QString lista;
        whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) { lista = d->Query->sqlText(); });
        controles(w).edtConservacao->setFocus(Qt::TabFocusReason);
        QTest::keyClick(controles(w).edtConservacao, Qt::Key_F3);
        // The table name in the list's query shows that F3 opened the lookup belonging to the
        // focused field and not another one.
        QVERIFY(lista.contains(u"KELDA_VEN.TIPO_CONSERVACAO"_s));
        QCOMPARE(controles(w).edtConservacao->text(), u"0"_s);
    }

    void multipleLookupAppendsLines()
    {
        // A line typed earlier must survive, because the selected codes are appended and do not
        // replace the text.
        controles(w).edtEspecieMovimento->setPlainText(u"XYZ"_s);
        whenModal<TF_PesquisaMultiplaSelecao5>([](TF_PesquisaMultiplaSelecao5 *d) {
            d->B_SelecionarTudoClick();
            d->B_OK->click();
        });
        controles(w).btnEspecieMovimento->click();
        // One code per line after the existing one: XYZ, then the five selected species in list
        // order.
        QCOMPARE(controles(w).edtEspecieMovimento->toPlainText().split(u'\n'),
                 (QStringList{u"XYZ"_s, u"DEV"_s, u"PRD"_s, u"REC"_s, u"RPC"_s, u"TRF"_s}));
        QCOMPARE(w->focusWidget(), controles(w).edtEspecieMovimento);
    }

    void warehouseLookup_data()
    {
        QTest::addColumn<QString>("palavra");   // empty: the dialog is cancelled
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("legenda");
        // A word that leaves one row selects it on Return, and its code and description go to the
        // window.
        QTest::newRow("one row found") << u"Central"_s << u"1"_s << u"Almoxarifado Central"_s;
        // Cancelling this lookup is not neutral: the 2 typed before becomes 0 and the caption says
        // that no warehouse is chosen.
        QTest::newRow("cancelled") << QString() << u"0"_s << u"<Todos>"_s;
    }
    void warehouseLookup()
    {
        QFETCH(QString, palavra);
        QFETCH(QString, codigo);
        QFETCH(QString, legenda);
        // Starts from a warehouse that neither row expects at the end, so an untouched field would
        // be noticed.
        digitaESai(controles(w).Edt_Almoxarifado, u"2"_s);
        F_PesquisaGlobal5Report->Word_Search->clear();   // the global dialog keeps the last word
        whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
            if (palavra.isEmpty()) {
                d->B_Cancela->click();
                return;
            }
            d->Word_Search->setFocus();
            // The dialog is a shared global one that remembers its last word, so the typing has to
            // replace whatever is there.
            d->Word_Search->selectAll();
            typeText(d->Word_Search, palavra);
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
        });
        controles(w).b_almoxarifado->click();
        QCOMPARE(controles(w).Edt_Almoxarifado->text(), codigo);
        QCOMPARE(controles(w).lbl_AlmoxarifadoDescricao->text(), legenda);
        QVERIFY(fx->messages.isEmpty());
    }

    void addressSearch_data()
    {
        QTest::addColumn<QString>("almoxarifado");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<bool>("encontrado");
        QTest::newRow("found") << u"1"_s << u"3001"_s << u"Box 01 - Túnel de Congelamento"_s << true;
        // Address 6001 exists, but not in warehouse 1. The next row finds it once the warehouse is
        // 0, which lifts the restriction.
        QTest::newRow("other warehouse") << u"1"_s << u"6001"_s << QString() << false;
        QTest::newRow("any warehouse") << u"0"_s << u"6001"_s << u"Box 01 - Estocagem Congelados"_s << true;
        // Code 0 means no address filter: the caption says so, and the test expects no search
        // result for it.
        QTest::newRow("zero") << u"1"_s << u"0"_s << u"<Todos>"_s << false;
    }
    void addressSearch()
    {
        QFETCH(QString, almoxarifado);
        QFETCH(QString, endereco);
        QFETCH(QString, legenda);
        QFETCH(bool, encontrado);
        controles(w).cmbQuebra->setCurrentIndex(quebraCamaraEndereco());
        // An artificial id that makes a change visible: a found address must replace it with
        // another positive id, a failed search with 0.
        w->V_Id_EnderecoAlmoxarifado = u"77"_s;
        // Typed before the address, because the address search takes the warehouse from this
        // field.
        digitaESai(controles(w).Edt_Almoxarifado, almoxarifado);
        digitaESai(controles(w).Edt_Endereco, endereco);
        QCOMPARE(controles(w).Lbl_Endereco->text(), legenda);
        if (encontrado) {
            QVERIFY(w->V_Id_EnderecoAlmoxarifado.toInt() > 0);
            QVERIFY(w->V_Id_EnderecoAlmoxarifado != u"77"_s);
            QVERIFY(fx->messages.isEmpty());
        } else if (endereco != u"0") {
            QCOMPARE(fx->messageTexts(), QStringList{u"Endereço inválido ou não cadastrado."_s});
            QCOMPARE(w->V_Id_EnderecoAlmoxarifado, u"0"_s);
            // The focus comes back to the wrong code although Tab had moved on.
            QVERIFY(controles(w).Edt_Endereco->hasFocus());
        }
    }

    void productMustBelongToTheLine()
    {
        digitaESai(controles(w).edLinha, u"20"_s);
        digitaESai(controles(w).EdtProduto, u"2001"_s);
        QCOMPARE(controles(w).Label8->text(), u"Picanha Bovina Congelada"_s);
        digitaESai(controles(w).EdtProduto, u"1001"_s);
        QCOMPARE(fx->messageTexts(),
                 QStringList{u"Produto não encontrado para esta linha ou não cadastrado no sistema!"_s});
        // After the message the field holds 0, a valid value, so leaving it again does not repeat
        // the message.
        QCOMPARE(controles(w).EdtProduto->text(), u"0"_s);
        QCOMPARE(controles(w).Label8->text(), u"<Todos>"_s);
        QVERIFY(controles(w).EdtProduto->hasFocus());
    }

    void productMix()
    {
        controles(w).ckbMixProduto->click();
        QVERIFY(!controles(w).edtMixProduto->isReadOnly());
        // The check box unlocks both the field and its lookup button.
        QVERIFY(controles(w).btnMixProduto->isEnabled());
        QVERIFY(controles(w).txtMixProduto->isVisible());
        digitaESai(controles(w).edtMixProduto, u"2"_s);
        QCOMPARE(controles(w).txtMixProduto->text(), u"Mix Exportação China"_s);
        digitaESai(controles(w).edtMixProduto, u"9"_s);
        QCOMPARE(fx->messageTexts(), QStringList{u"Mix de Produto não encontrado ou não cadastrado no sistema!"_s});
        // An unknown mix empties the field instead of writing 0, and the caption is emptied with
        // it.
        QCOMPARE(controles(w).edtMixProduto->text(), QString());
        QCOMPARE(controles(w).txtMixProduto->text(), QString());
        // Filled with a valid mix first, so that switching the option off has something to clear.
        digitaESai(controles(w).edtMixProduto, u"3"_s);
        controles(w).ckbMixProduto->click();
        QVERIFY(controles(w).edtMixProduto->isReadOnly());
        QCOMPARE(controles(w).edtMixProduto->text(), QString());
        QVERIFY(!controles(w).txtMixProduto->isVisible());
        QVERIFY(!controles(w).btnMixProduto->isEnabled());
    }

    // Enter leaves the two list memos without breaking the line; the window's key preview
    // is off only while one of them has the focus. The SIF memo keeps Enter.
    void enterInTheListMemos()
    {
        controles(w).memoLoteAbate->setFocus(Qt::TabFocusReason);
        // With key preview on, the window would handle Enter before the memo could.
        QVERIFY(!w->keyPreview());
        typeText(controles(w).memoLoteAbate, u"123"_s);
        QTest::keyClick(controles(w).memoLoteAbate, Qt::Key_Return);
        // No line break was added: Enter was taken as the order to move on, and the focus is now
        // on the next control.
        QCOMPARE(controles(w).memoLoteAbate->toPlainText(), u"123"_s);
        QVERIFY(controles(w).chkListarSomenteCaixasDisponivel->hasFocus());
        // Leaving the memo must switch the preview on again, otherwise Enter and the function keys
        // would stop working in the other fields.
        QVERIFY(w->keyPreview());

        controles(w).edtEspecieMovimento->setFocus(Qt::TabFocusReason);
        QTest::keyClick(controles(w).edtEspecieMovimento, Qt::Key_Return);
        QVERIFY(controles(w).chk_dataEmbalagem->hasFocus());

        controles(w).MemoSIF->setFocus(Qt::TabFocusReason);
        typeText(controles(w).MemoSIF, u"12"_s);
        // Here Enter is an ordinary character of the text, so several numbers can be entered on
        // separate lines.
        QTest::keyClick(controles(w).MemoSIF, Qt::Key_Return);
        typeText(controles(w).MemoSIF, u"34"_s);
        QCOMPARE(controles(w).MemoSIF->toPlainText(), u"12\n34"_s);
        QVERIFY(controles(w).MemoSIF->hasFocus());

        // In an edit, Enter moves on like Tab.
        controles(w).edCamara->setFocus(Qt::TabFocusReason);
        QTest::keyClick(controles(w).edCamara, Qt::Key_Return);
        QVERIFY(controles(w).edContrato->hasFocus());
    }

    void previewRunsTheFieldExitFirst()
    {
        controles(w).edCamara->setFocus(Qt::TabFocusReason);
        controles(w).edCamara->clear();
        // Left unfinished in the field when the preview button is clicked. The 0 and the caption
        // expected below can come only from the field's exit handler.
        typeText(controles(w).edCamara, u"-"_s);
        bool previa = false;
        // Accepts the first dialog that the preview opens, so that the blocking click can return.
        whenModal<QDialog>([](QDialog *d) { d->accept(); }, &previa);
        w->B_Visualiza->click();
        QVERIFY(previa);
        QCOMPARE(controles(w).edCamara->text(), u"0"_s);
        QCOMPARE(controles(w).lblCamara->text(), u"<Todas>"_s);
        // The window marks a button action while it runs; the mark must be cleared once the
        // preview has finished.
        QVERIFY(!w->botaoClicado());
        QVERIFY(fx->errors.isEmpty());
    }

    void blockedProductionMark_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("Listar") << 0 << true << u"Listar Caixas com produção \"Bloqueada\""_s;
        // Not listing blocked boxes needs no note on the report, so both the mark and its label
        // disappear and the caption is emptied.
        QTest::newRow("Não Listar") << 1 << false << QString();
        QTest::newRow("somente bloqueadas") << 2 << true << u"Listar Caixas somente com produção \"Bloqueada\""_s;
    }
    void blockedProductionMark()
    {
        QFETCH(int, item);
        QFETCH(bool, visivel);
        QFETCH(QString, rotulo);
        // Separate report elements are enough here, because the method works on the two objects it
        // receives.
        est03::report::CheckBox marca(u"marca"_s);
        est03::report::Label label(u"rotulo"_s);
        // Starts from the opposite of the expected state, so a property that the method forgets to
        // set makes the row fail.
        marca.setChecked(!visivel);
        marca.setVisible(!visivel);
        // A placeholder caption, which shows that the label is really emptied when nothing is to
        // be listed.
        label.setCaption(u"x"_s);
        // The choice must be made first, since the method derives the mark and the caption from
        // the selected radio button.
        controles(w).grpbxProducaoBloqueada->button(item)->click();
        w->MostraProducaoBloqueada(marca, label);
        QCOMPARE(marca.visible(), visivel);
        QCOMPARE(marca.checked(), visivel);
        QCOMPARE(label.visible(), visivel);
        QCOMPARE(label.caption(), rotulo);
    }
};

QTEST_MAIN(tst_REstoqueGeral)
#include "tst_estoque_geral.moc"
