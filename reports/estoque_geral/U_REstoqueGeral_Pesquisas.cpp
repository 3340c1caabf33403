// The lookup buttons of the EST03 window: each opens a dialog on a list and writes the
// chosen code back into its field.

#include "U_REstoqueGeral.h"

#include "reports/estoque_geral/CampoNumerico.h"

#include "dbutil/U_KELDA.h"
#include "ui/common/EventGuard.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"
#include "ui/lookup/C_PesquisaMultiplaSelecao5.h"
#include "ui/lookup/LookupSql.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <memory>

using est03::estoque::inteiroDoCampo;
using est03::lookup::BoundValues;

namespace {

// The dialogs' default comparison, as its position in the search panel.
const int kIniciado = est03::lookup::comparisonItem(est03::db::sql::Comparison::StartsWith);
// Matches the typed text anywhere in the column; the conservation, slaughter lot and movement
// species lookups open with it, the others shown here start with kIniciado or leave the choice to
// their dialog.
const int kContendo = est03::lookup::comparisonItem(est03::db::sql::Comparison::Contains);

// The line break separates the SQL pieces, so a piece needs no trailing space to keep its last
// word apart from the next one.
QString texto(const QStringList &linhas)
{
    return linhas.join(u'\n');
}

} // namespace

// Lookups call this before they read other fields or open their dialog, so that whatever the exit
// handler of the field being left changes is already in place. When the field already has the
// focus, nothing is left and no exit handler runs.
void TF_REstoqueGeral::focaCampo(QWidget *campo)
{
    // The exit handler of the field being left runs now; if it fails, the lookup stops.
    est03::ui::propagateHandlerErrors([campo] { campo->setFocus(Qt::OtherFocusReason); });
}

// Common end of the single-choice lookups. Setting the text from code moves no focus and so raises
// no exit event; the field's exit handler is therefore passed in and called directly, after the
// text is in place, as if the user had typed the code and left.
void TF_REstoqueGeral::gravaCodigoPesquisado(QLineEdit *campo, const QVariant &codigo,
                                             void (TF_REstoqueGeral::*saida)())
{
    // A null code leaves the field as it was and skips the handler. Code 0 is not null, so picking
    // an "all" row does write "0" and run it.
    if (codigo.isNull())
        return;
    campo->setText(codigo.toString());
    (this->*saida)();
}

// Appends one line per value below what the memo already holds. Nothing is cleared or compared, so
// a value chosen in two visits appears twice.
void TF_REstoqueGeral::adicionaLinhasMemo(QPlainTextEdit *memo, const QStringList &valores)
{
    for (const QString &v : valores)
        memo->appendPlainText(v);
}

void TF_REstoqueGeral::btn_empresaClick()
{
    // Only companies for which the database function PERMISSAO_EMPRESA returns 1 are listed.
    const QString sql = texto({QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\""),
                               QStringLiteral("  FROM KELDA_FIS.EMPRESA"),
                               QStringLiteral(" WHERE KELDA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
                               QStringLiteral(" ORDER BY CODIGO_EMPRESA")});
    gravaCodigoPesquisado(edt_empresa, F_PesquisaGlobal5->Open(sql, 1, 2, kIniciado, pgWordSearch),
                          &TF_REstoqueGeral::edt_empresaExit);
}

void TF_REstoqueGeral::b_LinhaClick()
{
    focaCampo(edLinha);
    // The added row gives the user a way to pick code 0. Its leading space is there for the sort
    // by description, to bring it ahead of the real lines. The ORDER BY uses the alias of the
    // first SELECT, which names the columns of the whole union.
    const QString sql = texto({QStringLiteral("SELECT 0 \"Código\", ' <Todas>' \"Linha\" FROM DUAL"),
                               QStringLiteral("UNION ALL"),
                               QStringLiteral("SELECT CODIGO_LINHA, DESCRICAO FROM KELDA_VEN.LINHA"),
                               QStringLiteral(" ORDER BY \"Linha\"")});
    gravaCodigoPesquisado(edLinha, F_PesquisaGlobal5->Open(sql, 1, 2, kIniciado, pgWordSearch),
                          &TF_REstoqueGeral::edLinhaExit);
}

void TF_REstoqueGeral::b_CamaraClick()
{
    focaCampo(edCamara);
    // Two fixed rows precede the chambers: 0 for all and -1 for none. Two leading spaces against
    // one keep them in that order under the sort by name. Each branch must return three columns,
    // hence the NULL for the chamber number.
    const QString sql =
        texto({QStringLiteral("SELECT 0 \"Código\", '  <Todas>' \"Câmara\", NULL \"Número Câmara\" FROM DUAL"),
               QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT -1, ' <Sem Câmara>', NULL FROM DUAL"),
               QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT CODIGO_CAMARA, DESCRICAO || ' - ' || CODIGO_CAMARA, NUMERO_CAMARA"),
               QStringLiteral("  FROM KELDA_MAT.CAMARA"),
               QStringLiteral(" ORDER BY \"Câmara\"")});
    gravaCodigoPesquisado(edCamara, F_PesquisaGlobal5->Open(sql, 1, 2, kIniciado, pgWordSearch),
                          &TF_REstoqueGeral::edCamaraExit);
}

void TF_REstoqueGeral::b_ContratoClick()
{
    focaCampo(edContrato);
    // Read after the focus change, so that if the company field was the one being left, its exit
    // handler has already run.
    const double empresa = double(inteiroDoCampo(edt_empresa->text(), QStringLiteral("Empresa")));
    // Company 0 makes the first half of the condition true and lists the orders of every company;
    // company 3 lists only its own.
    const QString sql =
        texto({QStringLiteral("SELECT 0 \"Id\", '  <Todos>' \"Ordem venda\", ' ' \"Número ref.\" FROM DUAL"),
               QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT -1, ' <Sem Contrato>', ' ' FROM DUAL"),
               QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT ID_ORDEM_VENDA, SUBSTR(DESCRICAO, 1, 55),"),
               QStringLiteral("       KELDA_PCP.NUMERO_REFERENCIA_CLIENTE(ID_ORDEM_VENDA)"),
               QStringLiteral("  FROM KELDA_VEN.ORDEM_VENDA"),
               QStringLiteral(" WHERE (:CODIGO_EMPRESA = 0 OR CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
               QStringLiteral(" ORDER BY \"Ordem venda\"")});
    const BoundValues valores{{QStringLiteral("CODIGO_EMPRESA"), empresa}};
    gravaCodigoPesquisado(edContrato,
                          F_PesquisaGlobal5->Open(sql, 1, 2, kIniciado, pgWordSearch, QString(), valores),
                          &TF_REstoqueGeral::edContratoExit);
}

void TF_REstoqueGeral::btnConservacaoClick()
{
    focaCampo(edtConservacao);
    const QString sql = texto({QStringLiteral("SELECT ID_TIPO_CONSERVACAO \"Código\", DESCRICAO \"Descrição\""),
                               QStringLiteral("  FROM KELDA_VEN.TIPO_CONSERVACAO"),
                               QStringLiteral(" ORDER BY ID_TIPO_CONSERVACAO")});
    gravaCodigoPesquisado(edtConservacao, F_PesquisaGlobal5->Open(sql, 1, 2, kContendo, pgWordSearch),
                          &TF_REstoqueGeral::edtConservacaoExit);
}

void TF_REstoqueGeral::SpeedButton1Click()
{
    // The code is quoted because both branches of the union need the same type. Codes thus sort as
    // text, with "10" before "9". WHERE 1 = 1 lets each later condition begin with AND.
    QStringList linhas{QStringLiteral("SELECT '0' \"Código Produto\", '<Todos>' \"Descrição\" FROM DUAL"),
                       QStringLiteral("UNION ALL"),
                       QStringLiteral("SELECT P.CODIGO_PRODUTO, P.DESCRICAO"),
                       QStringLiteral("  FROM KELDA_VEN.PRODUTO P"),
                       QStringLiteral("  JOIN KELDA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA"),
                       QStringLiteral(" WHERE 1 = 1")};
    BoundValues valores;
    // Condition and value are added together, so the bound names always match the placeholders in
    // the SQL. With line "5" and conservation "0", only CODIGO_LINHA is in the text and only 5 is
    // bound.
    if (edLinha->text() != u"0") {
        linhas << QStringLiteral("   AND L.CODIGO_LINHA = :CODIGO_LINHA");
        valores.insert(QStringLiteral("CODIGO_LINHA"),
                       double(inteiroDoCampo(edLinha->text(), QStringLiteral("Linha de Produto"))));
    }
    if (edtConservacao->text() != u"0") {
        linhas << QStringLiteral("   AND P.ID_TIPO_CONSERVACAO = :ID_TIPO_CONSERVACAO");
        valores.insert(QStringLiteral("ID_TIPO_CONSERVACAO"),
                       double(inteiroDoCampo(edtConservacao->text(), QStringLiteral("Tipo Conservação"))));
    }
    linhas << QStringLiteral(" ORDER BY \"Código Produto\"");
    gravaCodigoPesquisado(EdtProduto,
                          F_PesquisaGlobal5->Open(texto(linhas), 1, 2, kIniciado, pgWordSearch, QString(), valores),
                          &TF_REstoqueGeral::EdtProdutoExit);
}

void TF_REstoqueGeral::btnMixProdutoClick()
{
    // F3 reaches here too: with the mix filter off the field takes no code.
    if (!btnMixProduto->isEnabled())
        return;
    const QString sql = texto({QStringLiteral("SELECT ID_PRODUTO_MIX \"Código\", DESCRICAO \"Descrição\""),
                               QStringLiteral("  FROM KELDA_VEN.PRODUTO_MIX"),
                               QStringLiteral(" ORDER BY ID_PRODUTO_MIX ASC")});
    gravaCodigoPesquisado(edtMixProduto, F_PesquisaGlobal5->Open(sql, 1, 2, kIniciado, pgWordSearch),
                          &TF_REstoqueGeral::edtMixProdutoExit);
}

// Company for the lot list, whose SQL has no "all companies" case. A blank field or "0" gives way
// to EmpresaAtual(), while "3" gives 3.
double TF_REstoqueGeral::empresaParaLote() const
{
    const QString empresa = edt_empresa->text().trimmed();
    if (empresa.isEmpty() || empresa == u"0")
        return EmpresaAtual().toDouble();
    return double(inteiroDoCampo(empresa, QStringLiteral("Empresa")));
}

void TF_REstoqueGeral::btnLoteAbateClick()
{
    focaCampo(memoLoteAbate);
    const QString sql =
        texto({QStringLiteral("SELECT LA.NUMERO_LOTE \"Número Lote\", LA.DATA \"Data Abate\", LA.SEQUENCIA \"Sequência\""),
               QStringLiteral("  FROM KELDA_PEC.LOTE_ABATE LA"),
               QStringLiteral("  JOIN KELDA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"),
               QStringLiteral(" WHERE OC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
               QStringLiteral(" ORDER BY LA.DATA DESC")});
    const BoundValues valores{{QStringLiteral("CODIGO_EMPRESA"), empresaParaLote()}};
    // This dialog is made for one click and destroyed when the handler returns, unlike the shared
    // F_PesquisaGlobal5.
    auto dialogo = std::make_unique<TF_PesquisaMultiplaSelecao5>();
    const std::optional<QStringList> escolha =
        dialogo->Open(sql, 1, 2, kContendo, pgWordSearchMultiplaSelecao, QString(), valores);
    // Without a result the memo keeps its lines; otherwise the chosen values are added below them.
    if (escolha)
        adicionaLinhasMemo(memoLoteAbate, *escolha);
}

void TF_REstoqueGeral::btnEspecieMovimentoClick()
{
    focaCampo(edtEspecieMovimento);
    const QString sql = texto({QStringLiteral("SELECT CODIGO_ESPECIE \"Espécie\", DESCRICAO \"Descrição\""),
                               QStringLiteral("  FROM KELDA_MAT.ESPECIE"),
                               QStringLiteral(" ORDER BY CODIGO_ESPECIE")});
    auto dialogo = std::make_unique<TF_PesquisaMultiplaSelecao5>();
    const std::optional<QStringList> escolha = dialogo->Open(sql, 1, 2, kContendo, pgWordSearchMultiplaSelecao);
    if (escolha)
        adicionaLinhasMemo(edtEspecieMovimento, *escolha);
}

void TF_REstoqueGeral::SpB_EnderecoClick()
{
    focaCampo(Edt_Endereco);
    // A blank code becomes 0, which the query reads as no restriction. Warehouse "12" with a blank
    // chamber lists the addresses of every chamber in warehouse 12.
    auto codigo = [](QLineEdit *e, const QString &nome) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? 0.0 : double(inteiroDoCampo(t, nome));
    };
    const BoundValues valores{
        {QStringLiteral("CODIGO_ALMOXARIFADO"), codigo(Edt_Almoxarifado, QStringLiteral("Almoxarifado"))},
        {QStringLiteral("CODIGO_CAMARA"), codigo(edCamara, QStringLiteral("Câmara"))}};
    // A reference to the shared dialog's own parameters: what is set here stays there after the
    // call, so both the SQL and its bound values must be replaced before Open().
    TParametrosPesquisa &p = F_PesquisaGlobal5Report->parametrosPesquisa;
    // The inner join leaves out addresses that have no matching chamber. DECODE turns S into 1 and
    // N into 0 and passes other values through.
    p.Sql = texto({QStringLiteral("SELECT E.BUSCA \"Código\", E.DESCRICAO \"Descrição\","),
                   QStringLiteral("       DECODE(E.ATIVO, 'S', 1, 'N', 0, E.ATIVO) ATIVO"),
                   QStringLiteral("  FROM KELDA_MAT.ENDERECO_ALMOXARIFADO E"),
                   QStringLiteral("  JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"),
                   QStringLiteral(" WHERE (:CODIGO_ALMOXARIFADO = 0 OR E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO)"),
                   QStringLiteral("   AND (:CODIGO_CAMARA = 0 OR C.CODIGO_CAMARA = :CODIGO_CAMARA)"),
                   QStringLiteral(" ORDER BY E.DESCRICAO")});
    p.boundValues = valores;
    const std::optional<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    // The empty list is tested as well, because first() needs at least one element.
    if (!escolha || escolha->isEmpty())
        return;
    // Only the first value returned is used. The exit handler is called by hand for the same
    // reason as in gravaCodigoPesquisado.
    Edt_Endereco->setText(escolha->first());
    Edt_EnderecoExit();
}
