// The breaks with their own sources (traceability, slaughter classification,
// nomenclature, separation lot, chamber and address, production day and supplier), run
// through the real EST03 window on a generated demo plant: every synthetic row against
// plain SQL over the plant tables, every analytic tag list against the row's labels, and
// what their pages show.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"

#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

// The labels one synthetic row counts, by the row's key.
struct Grupo
{
    // Labels without a chamber go to naoEnd and those with one to end. Ids are kept in sets while
    // peso is a plain sum, so a join that returned the same label twice would leave the box count
    // right and show up only as too much weight.
    std::set<qint64> naoEnd, end;
    double peso = 0;
    // The addressed flag comes from the label's own ID_CAMARA, so an id lands in one of the two
    // sets and the sizes can simply be added.
    qint64 caixas() const { return qint64(naoEnd.size() + end.size()); }
};
using Grupos = std::map<QString, Grupo>;

// The key of a synthetic row, made of its fields as text ("" for NULL), joined by '|'.
QString chaveDaLinha(est03::db::Query &q, const QStringList &campos)
{
    // The order of campos must be the order in which sqlDaQuebra joins its key. For break 14,
    // chamber 1 and product 20 give "1|20", and a row without a chamber gives "|20", since the
    // separator stays when a field is NULL.
    QStringList partes;
    for (const QString &c : campos) {
        const est03::db::Field &f = q.fieldByName(c);
        // Date fields are cut to the day in ISO form because that is the text SQLite's date()
        // returns for kDia; a time part or a local date format would make equal days differ as
        // keys.
        const bool data =
            f.type() == est03::db::FieldType::Date || f.type() == est03::db::FieldType::DateTime;
        partes << (f.isNull() ? QString() : data ? f.asDateTime().date().toString(Qt::ISODate) : f.asString());
    }
    return partes.join(u'|');
}

// The same key made by plain SQL: the expressions' values as text, dates as day counts.
const char *const kDia = "date((%1 - 25569) * 86400, 'unixepoch')";

} // namespace

// All tests share one generated plant, and each test row gets a window of its own. A test sets the
// window's controls, runs the report, then reopens the report's main query and compares its rows
// with groups that plain SQL builds from the same tables. The expected side reads the window's
// controls too, so they must still hold the run's settings when grupos() is called.
class tst_RelatorioFontes : public QObject
{
    Q_OBJECT

    std::unique_ptr<EstoqueFixture> fx;
    // Owned by the test: init() creates it and cleanup() deletes it, so it is valid only between
    // those two.
    TF_REstoqueGeral *w = nullptr;
    // Today as days since 30/12/1899, the numbering the plant's dates use, so that production days
    // can be subtracted from it directly.
    qint64 m_hoje = 0;

    // Runs the report to a PDF and returns its path. When the run is aborted, the AbortError
    // passes through to the caller and no path comes back.
    QString executa(const QString &nome = u"r"_s)
    {
        const QString pdf = fx->dir() + u'/' + nome + u".pdf"_s;
        // A file left by an earlier run is removed first; otherwise a test that checks for the PDF
        // would pass on the old one.
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        w->Imprime_Visualiza(nullptr);
        return pdf;
    }

    // Read from the combo on each call, so it follows the current choice; principal() and the
    // label lists depend on it.
    const est03::estoque::Quebra &quebra() { return est03::estoque::quebra(controles(w).cmbQuebra->currentIndex()); }
    est03::db::Query &principal() { return w->relatorio().consultaPrincipal(quebra()); }

    // In-stock labels by the family's rules for the window's class boxes and days, as L.
    QString etiquetas(bool liberacaoCaixas = false) const
    {
        // The class boxes choose the classifications of boxes (TIPO 'E'). Hung pieces (TIPO 'G')
        // carry no such test and follow the "Tendal" box alone, through %2 below.
        QStringList tipos;
        if (controles(w).chkTendal->isChecked())
            tipos << u"'CCO'"_s;
        if (controles(w).chkDesossa->isChecked())
            tipos << u"'CSO'"_s;
        if (controles(w).chkMiudos->isChecked())
            tipos << u"'MIU'"_s;
        if (controles(w).chkSubProduto->isChecked())
            tipos << u"'SUB'"_s;
        // The arg calls fill the lowest numbers still open: the first takes %1 and %2, the second
        // %3, the last %4 to %6, so their order matters. Days in stock are today minus the
        // production day, both ends included: a label produced yesterday counts 1 and passes for 0
        // to 10. Hung pieces must be released in and not out in any case, boxes only when
        // liberacaoCaixas asks for it.
        return u"SELECT * FROM KELDA_PCP__LOTE_ENTRADA WHERE EXPEDIDO = 0 AND CANCELADO = 0 "
               "AND ((TIPO = 'E' AND TIPO_CLASSIFICACAO IN (%1) %6) "
               "OR (TIPO = 'G' AND %2 AND LIBERADO_ENTRADA = 1 AND LIBERADO_SAIDA = 0)) "
               "AND %3 - CAST(DATA_PRODUCAO AS INTEGER) BETWEEN %4 AND %5"_s.arg(
                   tipos.isEmpty() ? u"''"_s : tipos.join(u','), controles(w).chkTendal->isChecked() ? u"1"_s : u"0"_s)
            .arg(m_hoje)
            .arg(controles(w).EdtDiasEstoqueIni->text(), controles(w).EdtDiasEstoqueFim->text(),
                 liberacaoCaixas ? u"AND LIBERADO_ENTRADA = 1 AND LIBERADO_SAIDA = 0"_s : QString());
    }

    // Runs `sql` (columns: key, label id, addressed, weight) over L and groups by key.
    Grupos grupos(const QString &sql, bool liberacaoCaixas = false)
    {
        // The label filter becomes the common table L, so each break's SQL only says how labels
        // are joined and keyed, and all breaks share one definition of what is in stock.
        const QString texto = u"WITH L AS (%1) "_s.arg(etiquetas(liberacaoCaixas)) + sql;
        Grupos r;
        sqlite3_stmt *st = nullptr;
        // A statement that does not compile stops the whole program with its text. An empty result
        // here would otherwise look like a plant without labels.
        if (sqlite3_prepare_v2(fx->handle(), texto.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s\n%s", sqlite3_errmsg(fx->handle()), qPrintable(texto));
        while (sqlite3_step(st) == SQLITE_ROW) {
            // In SQL a NULL joined with || makes the whole key NULL, which would arrive here as an
            // empty key. That is why the optional parts in sqlDaQuebra are wrapped in IFNULL.
            Grupo &g = r[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))];
            (sqlite3_column_int(st, 2) ? g.end : g.naoEnd).insert(sqlite3_column_int64(st, 1));
            // Added for each result row, not for each distinct id, so labels multiplied by a join
            // are noticed in comparaLinhas.
            g.peso += sqlite3_column_double(st, 3);
        }
        sqlite3_finalize(st);
        return r;
    }

    // Every synthetic row against its group; in the analytic form every tag list too.
    void comparaLinhas(const Grupos &esperados, const QStringList &campos, bool analitico, bool agrupadas)
    {
        // A failed check returns from this function only: the test is marked as failed, but the
        // caller goes on with its next statement.
        est03::db::Query &q = principal();
        est03::estoque::PasseioEtiquetas *ana = w->relatorio().consultas(quebra()).etiquetas;
        est03::estoque::PasseioEtiquetas *end = w->relatorio().consultas(quebra()).enderecadas;
        // The rows read again from the first, each list walked beside its row.
        auto ids = [&q](est03::estoque::PasseioEtiquetas &d) {
            std::set<qint64> s;
            // The walk is given the main query while that stands on the row under test, and only
            // then read from its first label. Calling it after q.next() would read the labels of
            // another row.
            d.avanca(q);
            for (d.first(); !d.eof(); d.next())
                s.insert(d.value(u"ID"_s).toLongLong());
            return s;
        };
        // Both lists are closed before the main query goes back to its first row, because they are
        // walked again beside it from there. Either pointer may be null.
        for (auto *d : {ana, end})
            if (d)
                d->fecha();
        std::set<QString> vistas;
        for (q.close(), q.open(); !q.eof(); q.next()) {
            const QString k = chaveDaLinha(q, campos);
            // insert() reports false for a key seen before, so a group split over two rows fails
            // here even if the two parts add up to the right totals.
            QVERIFY2(vistas.insert(k).second, qPrintable(u"twice: "_s + k));
            auto it = esperados.find(k);
            QVERIFY2(it != esperados.end(), qPrintable(u"unexpected row: "_s + k));
            QCOMPARE(q.fieldByName(u"CAIXAS"_s).asInteger(), it->second.caixas());
            // The weights are sums of floating-point numbers that may be added in another order on
            // each side, so they are compared within a millionth and not for equality.
            QVERIFY2(qAbs(q.fieldByName(u"PESO"_s).asFloat() - it->second.peso) < 1e-6, qPrintable(k));
            // Synthetic rows are done here. The label lists are demanded only below, since a
            // synthetic run need not have them.
            if (!analitico)
                continue;
            QVERIFY(ana);
            // With the addressed labels apart, the two lists must split the group exactly: ana
            // holds those without a chamber, end those with one. Otherwise ana alone must hold the
            // union, and end is not looked at.
            if (agrupadas) {
                QVERIFY(end);
                QCOMPARE(ids(*ana), it->second.naoEnd);
                QCOMPARE(ids(*end), it->second.end);
            } else {
                std::set<qint64> todas = it->second.naoEnd;
                todas.insert(it->second.end.begin(), it->second.end.end());
                QCOMPARE(ids(*ana), todas);
            }
        }
        // The rows had distinct keys and each key was expected, so equal counts prove that no
        // expected group is missing: 12 different known rows out of 12 groups leave none over.
        QCOMPARE(vistas.size(), esperados.size());
    }

    // Selects a break and, for one limited to "Tendal", also sets the four class boxes to match.
    // etiquetas() reads those boxes, so the expected labels follow the same limit.
    void quebraEm(int indice)
    {
        controles(w).cmbQuebra->setCurrentIndex(indice);
        if (!est03::estoque::quebra(indice).somenteTendal.isEmpty()) {
            controles(w).chkTendal->setChecked(true);
            controles(w).chkDesossa->setChecked(false);
            controles(w).chkMiudos->setChecked(false);
            controles(w).chkSubProduto->setChecked(false);
        }
    }

    // Plain SQL of each break: key, label id, addressed, weight. The keys are built as the
    // rows' fields print them with chaveDaLinha.
    static QString sqlDaQuebra(int indice)
    {
        // 25569 is the day count of 01/01/1970, so the difference times 86400 is a Unix time. For
        // day 45444: 45444 - 25569 = 19875 days, or 1717200000 seconds, which prints as
        // 2024-06-01. The CAST drops any time of day first.
        const QString dia = QString::fromLatin1(kDia).arg(u"CAST(L.DATA_PRODUCAO AS INTEGER)"_s);
        // Supplies the last three of the four columns grupos() reads by position, and the FROM. A
        // key expression goes before it and the joins after it.
        const QString resto = u", L.ID, L.ID_CAMARA IS NOT NULL, IFNULL(L.PESO, 0) FROM L "_s;
        // The kind of join decides which labels are expected at all: an inner join drops labels
        // without a partner, while a LEFT JOIN or a subquery under IFNULL keeps them with a blank
        // or zero in the key.
        switch (indice) {
        case 6:
            return u"SELECT L.SEQUENCIAL_LINHA||'|'||L.SEQUENCIAL_PRODUTO||'|'||IFNULL(I.RASTREABILIDADE,'')"_s + resto
                   + u"JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA "
                     "LEFT JOIN KELDA_PCP__ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"_s;
        // Two halves joined with UNION ALL. They cannot share a label, since one takes TIPO 'E'
        // and the other TIPO 'G', so nothing is counted twice. Only 'CCO' boxes take part, and a
        // label without a known quality is dropped by the inner joins.
        case 11:
            // A box through its quarter's carcass weighing, whatever the band; a hung piece its own quality.
            return u"SELECT L.SEQUENCIAL_LINHA||'|'||L.SEQUENCIAL_PRODUTO||'|'||CP.ID_QUALIDADE_CARCACA"_s + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA "
                     "JOIN KELDA_PCP__QUARTEIO Q ON Q.ID_LOTE_ENTRADA = L.ID "
                     "JOIN KELDA_PEC__REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE "
                     "JOIN KELDA_PEC__CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = R.ID_CARCACA_PESAGEM "
                     "JOIN KELDA_PEC__QUALIDADE_CARCACA QC ON QC.ID_QUALIDADE_CARCACA = CP.ID_QUALIDADE_CARCACA "
                     "WHERE L.TIPO = 'E' AND L.TIPO_CLASSIFICACAO = 'CCO' UNION ALL "
                     "SELECT L.SEQUENCIAL_LINHA||'|'||L.SEQUENCIAL_PRODUTO||'|'||QC.ID_QUALIDADE_CARCACA"_s
                   + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA "
                     "JOIN KELDA_PEC__QUALIDADE_CARCACA QC ON QC.ID_QUALIDADE_CARCACA = L.ID_QUALIDADE_CARCACA "
                     "WHERE L.TIPO = 'G'"_s;
        case 12:
            // A hung piece has its own nomenclature; a box takes it from the slaughter record of
            // its quarter. Band 1 or no band reads the first code, another band the B code, or the
            // first one when B is NULL. So band 2 with no B value gives the same code as band 1.
            // As these are subqueries, a label with no match is kept under code 0 and not lost.
            return u"SELECT L.SEQUENCIAL_LINHA||'|'||L.SEQUENCIAL_PRODUTO||'|'||IFNULL(CASE WHEN L.TIPO = 'G' THEN "
                   "(SELECT N.CODIGO_NOMENCLATURA FROM KELDA_PEC__NOMENCLATURA_ABATE N "
                   "WHERE N.ID_NOMENCLATURA_ABATE = L.ID_NOMENCLATURA_ABATE) ELSE "
                   "(SELECT N.CODIGO_NOMENCLATURA FROM KELDA_PCP__QUARTEIO Q JOIN KELDA_PEC__REGISTRO_ABATE R "
                   "ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE JOIN KELDA_PEC__NOMENCLATURA_ABATE N "
                   "ON N.ID_NOMENCLATURA_ABATE = CASE WHEN IFNULL(Q.BANDA, 1) = 1 THEN R.ID_NOMENCLATURA_ABATE "
                   "ELSE IFNULL(R.ID_NOMENCLATURA_ABATE_B, R.ID_NOMENCLATURA_ABATE) END "
                   "WHERE Q.ID_LOTE_ENTRADA = L.ID) END, 0)"_s
                   + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s;
        case 13:
            // The lot's text comes from an SQL function. SQLite stores no functions in the
            // database, so it has to be registered on the connection grupos() uses. The inner
            // joins keep only labels that reach a separation lot through a pre-label of the same
            // product, a table item, its sales order and a destination, which supplies the lot's
            // format.
            return u"SELECT KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE(S.DATA_LOTE, L.CODIGO_PRODUTO, "
                   "S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE)||'|'||L.SEQUENCIAL_PRODUTO||'|'||"_s
                   + dia + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA "
                     "JOIN KELDA_PCP__PRODUCAO_AUTOMATICA PA ON PA.ID_LOTE_ENTRADA = L.ID "
                     "JOIN KELDA_PCP__PRE_ETIQUETA T ON T.ID_PRE_ETIQUETA = PA.ID_PRE_ETIQUETA "
                     "AND T.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
                     "JOIN KELDA_PCP__ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = T.ID_TABELA_PCP "
                     "AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO "
                     "JOIN KELDA_VEN__ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA "
                     "JOIN KELDA_PEC__DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE "
                     "JOIN KELDA_PCP__LOTE_SEPARACAO S ON S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO"_s;
        case 14:
            // This SQL must go on ending in a WHERE clause: pesquisaDeEndereco appends " AND ..."
            // to it, using the aliases C and E. The join to the address table adds nothing to the
            // key and is there for those conditions. Hung pieces are left out, and boxes without a
            // chamber stay under an empty code.
            return u"SELECT IFNULL(C.CODIGO_CAMARA,'')||'|'||L.SEQUENCIAL_PRODUTO"_s + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "LEFT JOIN KELDA_MAT__CAMARA C ON C.ID_CAMARA = L.ID_CAMARA "
                     "LEFT JOIN KELDA_MAT__ENDERECO_ALMOXARIFADO E "
                     "ON E.ID_ENDERECO_ALMOXARIFADO = L.ID_ENDERECO_ALMOXARIFADO WHERE L.TIPO = 'E'"_s;
        default:   // 16
            // The supplier of a returned label is the customer of its return record; any other
            // label takes the entity of its reception. The movement decides, so a returned label
            // whose customer is not found gets an empty name and does not fall back to the
            // reception. Two blanks part the number from the name, which must match the report's
            // field exactly.
            return u"SELECT L.SEQUENCIAL_LINHA||'|'||L.SEQUENCIAL_PRODUTO||'|'||"_s + dia
                   + u"||'|'||IFNULL(CASE WHEN L.ESPECIE_MOVIMENTO = 'DEV' AND L.ID_ITEM_LOTE_DEVOLUCAO > 0 THEN "
                     "(SELECT C.ID_ENTIDADE||'  '||C.RAZAO_SOCIAL FROM KELDA_VEN__ITEM_LOTE_DEVOLUCAO I "
                     "JOIN KELDA_VEN__BOLETIM_OCORRENCIA_DEV_ITEM BI "
                     "ON BI.ID_BOLETIM_OCORRENCIA_DEV_ITEM = I.ID_BOLETIM_OCORRENCIA_DEV_ITEM "
                     "JOIN KELDA_VEN__BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV "
                     "JOIN KELDA_FIN__CLIENTE C ON C.CODIGO_CLIENTE = BO.CODIGO_CLIENTE "
                     "WHERE I.ID_ITEM_LOTE_DEVOLUCAO = L.ID_ITEM_LOTE_DEVOLUCAO) ELSE "
                     "(SELECT RP.ID_ENTIDADE||'  '||E.NOME FROM KELDA_VEN__ITEM_RECEPCAO_PRODUTO IR "
                     "JOIN KELDA_VEN__RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO "
                     "JOIN KELDA_VEN__ENTIDADE E ON E.ID_ENTIDADE = RP.ID_ENTIDADE "
                     "WHERE IR.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO AND RP.ID_ENTIDADE > 0) END, '')"_s
                   + resto
                   + u"JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
                     "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s;
        }
    }

    static QStringList camposDaQuebra(int indice)
    {
        // The fields stand in the same order as the parts of the key in sqlDaQuebra; a change to
        // one needs the same change in the other.
        switch (indice) {
        case 6:
            // The original code is compared, not the printed RASTREABILIDADE, because that one
            // reads "-" where the code is missing while the SQL key is blank.
            return {u"SEQUENCIAL_LINHA"_s, u"SEQUENCIAL_PRODUTO"_s, u"RASTREABILIDADE_ORIGINAL"_s};
        case 11:
            return {u"SEQUENCIAL_LINHA"_s, u"SEQUENCIAL_PRODUTO"_s, u"ID_QUALIDADE_CARCACA"_s};
        case 12:
            return {u"SEQUENCIAL_LINHA"_s, u"SEQUENCIAL_PRODUTO"_s, u"CODIGO_NOMENCLATURA"_s};
        case 13:
            return {u"ETIQUETA_LOTE"_s, u"SEQUENCIAL_PRODUTO"_s, u"DATA_PRODUCAO"_s};
        case 14:
            return {u"CODIGO_CAMARA"_s, u"SEQUENCIAL_PRODUTO"_s};
        default:
            return {u"SEQUENCIAL_LINHA"_s, u"SEQUENCIAL_PRODUTO"_s, u"DATA_PRODUCAO"_s, u"FORNECEDOR"_s};
        }
    }

private slots:
    void initTestCase()
    {
        // Built once for all tests, so a change a test makes to the tables, such as the address
        // edited in pesquisaDeEndereco, is still there for the tests that run later.
        fx = std::make_unique<EstoqueFixture>(3000);
        // For example, 01/06/2024 is day 45444 by this count.
        m_hoje = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    }
    // cleanup() has deleted the last window by now, so the plant goes after its users.
    void cleanupTestCase() { fx.reset(); }

    void init()
    {
        fx->setEmpresaAtual(1);
        // init() runs before each data row too, so control settings never carry over from one row
        // to the next.
        w = new TF_REstoqueGeral();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        controles(w).cmbQuebra->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Setting the text from code does not leave the field, so the exit handler that takes the
        // value in is called by hand. edCamaraExit() is called the same way later.
        controles(w).Edt_Almoxarifado->setText(u"0"_s);
        w->Edt_AlmoxarifadoExit();
        // What the set-up itself logged is dropped, so the test starts from an empty log.
        fx->clearLog();
    }

    void cleanup()
    {
        // The window goes first, so errors raised while it closes are counted below, and it is
        // deleted even when that check fails.
        delete w;
        w = nullptr;
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    }

    // Every synthetic row against plain SQL; in the analytic forms every row's tag lists
    // hold exactly its labels.
    void linhasEEtiquetas_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<int>("forma");   // 0 synthetic, 1 analytic, 2 analytic with addressed apart
        QTest::addColumn<bool>("alfabetica");
        // Break 14 is not in this list because its analytic form has one row per label and no tag
        // lists; camaraEnderecoAnalitico checks that form.
        for (int i : {6, 11, 12, 13, 16}) {
            const QByteArray n = QByteArray::number(i);
            QTest::newRow(QByteArray(n + " synthetic").constData()) << i << 0 << false;
            QTest::newRow(QByteArray(n + " analytic").constData()) << i << 1 << false;
            // The third form also switches the order to alphabetical, which covers that option
            // without doubling the rows. The order is not checked itself: the comparison goes by
            // key.
            QTest::newRow(QByteArray(n + " analytic, addressed apart, alphabetical").constData()) << i << 2 << true;
        }
        QTest::newRow("14 synthetic") << 14 << 0 << false;
        QTest::newRow("14 synthetic, alphabetical") << 14 << 0 << true;
    }
    void linhasEEtiquetas()
    {
        QFETCH(int, indice);
        QFETCH(int, forma);
        QFETCH(bool, alfabetica);
        quebraEm(indice);
        // The radio group counts the other way from forma: item 0 is analytic and item 1
        // synthetic.
        controles(w).rgTipoRelatorio->setItemIndex(forma == 0 ? 1 : 0);
        controles(w).chkAgruparEnderecadas->setChecked(forma == 2);
        controles(w).rgOrdenacao->setItemIndex(alfabetica ? 1 : 0);
        const QString pdf = executa();
        QVERIFY(QFile::exists(pdf));
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        // Built after the run, from the boxes and days the window still shows. Only the chamber
        // and address break also asks boxes to be released in and not out.
        const Grupos esperados = grupos(sqlDaQuebra(indice), est03::estoque::quebra(indice).camaraEndereco);
        // Without some groups to compare, the row-by-row check would prove little.
        QVERIFY(esperados.size() > 3);
        comparaLinhas(esperados, camposDaQuebra(indice), forma > 0, forma == 2);
    }

    // Break 14 analytic: one row per label, each chamber's and the report's totals on
    // every row, and the captions of what is missing.
    void camaraEnderecoAnalitico()
    {
        quebraEm(14);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        executa();
        const Grupos esperados = grupos(sqlDaQuebra(14), true);
        // Totals by chamber come from the first part of the key: "1|20" and "1|35" both add to
        // "1", and labels without a chamber add to the empty key.
        std::map<QString, qint64> porCamara;
        qint64 total = 0;
        for (const auto &[k, g] : esperados) {
            porCamara[k.section(u'|', 0, 0)] += g.caixas();
            total += g.caixas();
        }
        est03::db::Query &q = principal();
        std::map<QString, qint64> linhas;
        std::set<QString> descricoes;
        for (q.close(), q.open(); !q.eof(); q.next()) {
            QCOMPARE(q.fieldByName(u"CAIXAS"_s).asInteger(), 1);
            const QString camara = q.fieldByName(u"CODIGO_CAMARA"_s).asString();
            ++linhas[camara + u'|' + q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asString()];
            // The chamber's total is repeated on each of its rows. at() throws for a chamber the
            // plain SQL does not know, so an unexpected one cannot pass as zero.
            QCOMPARE(q.fieldByName(u"TOTAL_CAIXA_CAMARA"_s).asInteger(), porCamara.at(camara));
            QCOMPARE(q.fieldByName(u"TOTAL_GERAL_CAIXA"_s).asInteger(), total);
            const bool semCamara = q.fieldByName(u"ID_CAMARA"_s).isNull();
            // Compared as two truth values, so the caption must be there when the chamber is
            // missing and must not be there otherwise. The pallet is checked the same way, with id
            // 0 as missing.
            QCOMPARE(q.fieldByName(u"DESCRICAO_CAMARA"_s).asString() == u"Sem Câmara", semCamara);
            QCOMPARE(q.fieldByName(u"DESCRICAO_PALLET"_s).asString() == u"Sem Pallet",
                     q.fieldByName(u"ID_PALLET"_s).asInteger() == 0);
            descricoes.insert(q.fieldByName(u"DESCRICAO_ENDERECO"_s).asString());
        }
        // linhas[k] creates an entry of 0 for a key the report never gave, and that fails against
        // its box count. When the loop passes, linhas holds every expected key, so equal sizes
        // below mean there was no extra one.
        for (const auto &[k, g] : esperados)
            QCOMPARE(linhas[k], g.caixas());
        QCOMPARE(linhas.size(), esperados.size());
        // Makes sure the plant has a label without an address, so that caption is really met.
        QVERIFY(descricoes.count(u"Sem Endereço"_s));
    }

    // Break 14 analytic on paper: the address of the first line of every page prints,
    // also when it continues from the page before.
    void enderecoNoTopoDaPagina()
    {
        quebraEm(14);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        executa();
        auto doc = w->ultimoLayout()->produce();
        QVERIFY(doc->pageCount() > 3);
        // Detail lines are told from headings by a day/month/year text such as 01/06/2024 in the
        // date column.
        const QRegularExpression data(u"^\\d\\d/\\d\\d/\\d{4}$"_s);
        int continuadas = 0;
        // Starts at the second page, as the first has none before it to continue from.
        for (int i = 1; i < doc->pageCount(); ++i) {
            const auto &itens = doc->page(i)->items;
            // The smallest top among the dates found is the first detail line of the page. 1e9
            // lies below any real position and stands for "none found".
            double topo = 1e9;
            for (const auto &it : itens)
                if (it.kind == est03::report::ItemKind::Text && it.rect.left() > 85 && it.rect.left() < 114
                    && data.match(it.text).hasMatch())
                    topo = std::min(topo, it.rect.top());
            if (topo >= 1e9)
                continue;   // the summary alone on the last page
            // Headings are looked for between this position and the first detail line; the
            // captions themselves must not count.
            double legendas = 0;   // the column captions of the page header
            for (const auto &it : itens)
                if (it.kind == est03::report::ItemKind::Text && it.text == u"Data Validade")
                    legendas = it.rect.top();
            QString endereco;
            bool cabecalhoAntes = false;   // a chamber or product heading above the first line
            for (const auto &it : itens) {
                if (it.kind != est03::report::ItemKind::Text)
                    continue;
                // The address is the text at the left margin on the same line as the first date.
                // Half a unit of play allows for small differences in position within one line.
                if (qAbs(it.rect.top() - topo) < 0.5 && it.rect.left() < 10)
                    endereco = it.text;
                // The margins of 1 and 0.5 keep the caption row and the detail line itself out of
                // the search.
                if (it.rect.top() > legendas + 1 && it.rect.top() < topo - 0.5
                    && (it.text == u"Produto:" || it.text == u"Câmara:"))
                    cabecalhoAntes = true;
            }
            QVERIFY2(!endereco.isEmpty(), qPrintable(QString::number(i)));
            // A page that goes on with a product starts under its repeated heading.
            QVERIFY2(cabecalhoAntes, qPrintable(QString::number(i)));
            for (const auto &it : itens)
                continuadas += it.kind == est03::report::ItemKind::Text && it.text == u"(continuação)";
        }
        QVERIFY(continuadas > 0);   // some pages go on with the product of the page before
    }

    // Break 14's address search: the parts of a structured chamber compared trimmed and in
    // capitals; blank parts add nothing. The header reads the parts or their placeholders.
    void pesquisaDeEndereco_data()
    {
        // condicao is the plain SQL for the same search. "1" filters nothing and "0" marks a
        // search that must find nothing.
        QTest::addColumn<QString>("rua");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QString>("cabecalho");
        QTest::newRow("all blank") << u" "_s << u""_s << u"1"_s
                                   << u"Rua:  <Todas>  Coluna:  <Todas>  Nível:  <Todos>  Apto:  <Todos> "_s;
        // The search trims the street but the header shows it as typed: "Rua: " followed by " 02 "
        // gives two blanks on each side of the number.
        QTest::newRow("street trimmed") << u" 02 "_s << u""_s << u"SUBSTR(E.DESCRICAO, 2, 2) = '02'"_s
                                        << u"Rua:  02  Coluna:  <Todas>  Nível:  <Todos>  Apto:  <Todos> "_s;
        QTest::newRow("street and level, no match") << u"01"_s << u"3"_s << u"0"_s
                                                    << u"Rua: 01 Coluna:  <Todas>  Nível: 3 Apto:  <Todos> "_s;
        // The condition looks for the small letters as they stand in the table, while the report
        // gets " ab" with a leading blank; both must find the same labels.
        QTest::newRow("level in lower case") << u""_s << u" ab"_s << u"SUBSTR(E.DESCRICAO, 8, 2) = 'ab'"_s
                                             << u"Rua:  <Todas>  Coluna:  <Todas>  Nível:  ab Apto:  <Todos> "_s;
    }
    // The level stands at characters 8 and 9 of the address text, so the update keeps 1 to 7, puts
    // in 'ab' and goes on from 10. It runs again for each data row; ties in the count are settled
    // by the id, and an address already holding 'ab' is left alone.
    void pesquisaDeEndereco()
    {
        QFETCH(QString, rua);
        QFETCH(QString, nivel);
        QFETCH(QString, condicao);
        QFETCH(QString, cabecalho);
        // The busiest address of chamber 1 gets letters where the level stands.
        fx->exec(u"UPDATE KELDA_MAT.ENDERECO_ALMOXARIFADO SET DESCRICAO = SUBSTR(DESCRICAO, 1, 7)||'ab'||SUBSTR(DESCRICAO, 10) "
                 "WHERE ID_ENDERECO_ALMOXARIFADO = (SELECT L.ID_ENDERECO_ALMOXARIFADO FROM KELDA_PCP.LOTE_ENTRADA L "
                 "WHERE L.ID_CAMARA = 1 AND L.TIPO = 'E' AND L.EXPEDIDO = 0 AND L.CANCELADO = 0 "
                 "AND L.ID_ENDERECO_ALMOXARIFADO IS NOT NULL "
                 "GROUP BY L.ID_ENDERECO_ALMOXARIFADO ORDER BY COUNT(*) DESC, 1 LIMIT 1) "
                 "AND SUBSTR(DESCRICAO, 8, 2) <> 'ab'"_s);
        quebraEm(14);
        controles(w).edCamara->setText(u"1"_s);
        w->edCamaraExit();
        // The street and level fields belong to a structured chamber, so the panel must have
        // opened after the chamber was entered.
        QVERIFY(controles(w).Pnl_EstruturaEndereco->isVisibleTo(w));
        controles(w).Edt_CamaraRua->setText(rua);
        controles(w).Edt_CamaraNivel->setText(nivel);
        controles(w).rgTipoRelatorio->setItemIndex(1);
        // Entering the chamber may have logged something; clearing here leaves only what the run
        // itself says.
        fx->clearLog();
        const bool vazio = condicao == u"0";
        if (vazio) {
            // Nothing matches: the run says so and prints nothing.
            QVERIFY_THROWS_EXCEPTION(est03::ui::AbortError, executa());
            QCOMPARE(fx->messageTexts(),
                     QStringList{u"Atenção! Para os parâmetros informados não existe dados para ser impresso!"_s});
            return;
        }
        executa();
        // The extra conditions can be added with AND because break 14's SQL ends in a WHERE clause
        // and names the tables C and E.
        const Grupos esperados =
            grupos(sqlDaQuebra(14) + u" AND C.CODIGO_CAMARA = 1 AND "_s + condicao, true);
        // A filter that matched nothing would make the comparison below meaningless.
        QVERIFY(!esperados.empty());
        comparaLinhas(esperados, camposDaQuebra(14), false, false);
        auto doc = w->ultimoLayout()->produce();
        QVERIFY(doc->pageCount() > 0);
        QCOMPARE(w->ultimoLayout()->find<est03::report::Label>(u"vlEndereco"_s)->caption(), cabecalho);
        QCOMPARE(w->ultimoLayout()->find<est03::report::Label>(u"vlEmpresa"_s)->caption(),
                 u"( "_s + controles(w).edt_empresa->text() + u" ) - "_s + controles(w).Label4->text());
    }

    // Rows of the edge cases: "-" for a missing code, "Não Identificada" for a missing
    // quality (a single blank) or nomenclature (code 0), on those rows only.
    void legendasDasLinhas_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("falta");   // the key's text on the rows that lack it
        // Each row names the printed field, its caption, and the key field with the value that
        // marks a row as lacking the data. For break 6 that value is blank, because a NULL code
        // reads as empty text.
        QTest::newRow("6") << 6 << u"RASTREABILIDADE"_s << u"-"_s << u"RASTREABILIDADE_ORIGINAL"_s << u""_s;
        QTest::newRow("11") << 11 << u"DESCRICAO_LINHA"_s << u"Não Identificada"_s << u"ID_QUALIDADE_CARCACA"_s
                            << u"4"_s;
        QTest::newRow("12") << 12 << u"NOMENCLATURA"_s << u"Não Identificada"_s << u"CODIGO_NOMENCLATURA"_s << u"0"_s;
    }
    void legendasDasLinhas()
    {
        QFETCH(int, indice);
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, chave);
        QFETCH(QString, falta);
        quebraEm(indice);
        controles(w).rgTipoRelatorio->setItemIndex(1);
        executa();
        int achadas = 0, linhas = 0;
        est03::db::Query &q = principal();
        for (q.close(), q.open(); !q.eof(); q.next(), ++linhas) {
            // Both sides are truth values, so a caption on a row that has its data fails just like
            // a missing caption.
            const bool legenda = q.fieldByName(campo).asString() == texto;
            QCOMPARE(legenda, q.fieldByName(chave).asString() == falta);
            achadas += legenda;
        }
        QVERIFY(achadas > 0);
        // Both kinds of row must occur; if each row had the caption, or none did, the comparison
        // would show nothing.
        QVERIFY(linhas > achadas);
    }

    // With the as-of date, hung pieces of the classification break still need to be not
    // released out, unlike every other break's.
    void abateComDataBase()
    {
        // The as-of date unchecks "Tendal": the break and its kinds are set after it.
        controles(w).ckbDataBase->setChecked(true);
        // The same day as 45444 in the SQL below; change both together.
        controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
        quebraEm(11);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        executa();
        // Gathers the labels of all rows in one set, since only presence in the report matters
        // here, not the row a label is under.
        std::set<qint64> listadas;
        est03::db::Query &q = principal();
        est03::estoque::PasseioEtiquetas *ana = w->relatorio().consultas(quebra()).etiquetas;
        QVERIFY(ana);
        // The list is closed before the main query restarts, as in comparaLinhas, because it is
        // then walked again from the first row.
        ana->fecha();
        for (q.close(), q.open(); !q.eof(); q.next()) {
            ana->avanca(q);
            for (ana->first(); !ana->eof(); ana->next())
                listadas.insert(ana->value(u"ID"_s).toLongLong());
        }
        auto ids = [this](const char *sql) {
            std::set<qint64> r;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(fx->handle(), sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                r.insert(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            return r;
        };
        // Hung pieces in stock on 01/06/2024 (day 45444) with a quality, by whether released out.
        const char *const pecas = "SELECT ID FROM KELDA_PCP__LOTE_ENTRADA WHERE TIPO = 'G' AND DATA_ETIQUETA <= 45444 "
                                  "AND (DATA_MOVIMENTACAO_SAIDA > 45444 OR DATA_MOVIMENTACAO_SAIDA IS NULL) "
                                  "AND ID_QUALIDADE_CARCACA IS NOT NULL AND LIBERADO_SAIDA = %1 "
                                  "AND CODIGO_ALMOXARIFADO IN (SELECT CODIGO_ALMOXARIFADO FROM KELDA_MAT__ALMOXARIFADO)";
        // The two sets differ only in LIBERADO_SAIDA, 1 or 0, so a difference in the listing can
        // come only from that flag. Both must hold pieces, or the loops below would pass without
        // testing anything.
        const std::set<qint64> liberadas = ids(QByteArray(pecas).replace("%1", "1").constData());
        const std::set<qint64> presas = ids(QByteArray(pecas).replace("%1", "0").constData());
        QVERIFY(!liberadas.empty());
        QVERIFY(!presas.empty());
        for (qint64 id : liberadas)
            QVERIFY2(!listadas.count(id), qPrintable(QString::number(id)));
        for (qint64 id : presas)
            QVERIFY2(listadas.count(id), qPrintable(QString::number(id)));
    }

    // The supplier layout: subtotals per line only in the synthetic form; code and
    // description repeat on every analytic row.
    void fornecedorRodapes()
    {
        quebraEm(16);
        const Grupos esperados = grupos(sqlDaQuebra(16));
        // Boxes and weight by line, the line being the first part of the key: "3|20|..." and
        // "3|21|..." both go into "3".
        std::map<QString, std::pair<qint64, double>> porLinha;
        for (const auto &[k, g] : esperados) {
            auto &l = porLinha[k.section(u'|', 0, 0)];
            l.first += g.caixas();
            l.second += g.peso;
        }
        QVERIFY(porLinha.size() > 1);
        // Counts the lines whose subtotal stands alone in a text line of the PDF: the boxes, at
        // most one other column, then the weight with three decimals. The multiline option makes ^
        // and $ match at each text line. A line adds at most 1, however often its subtotal
        // appears.
        auto temSomas = [&](const QString &texto) {
            int n = 0;
            for (const auto &[linha, s] : porLinha) {
                const QRegularExpression re(u"^\\s*"_s + QRegularExpression::escape(br(double(s.first), 0))
                                                + u"\\s+(\\S+\\s+)?"_s + QRegularExpression::escape(br(s.second, 3))
                                                + u"\\s*$"_s,
                                            QRegularExpression::MultilineOption);
                n += texto.contains(re);
            }
            return n;
        };
        controles(w).rgTipoRelatorio->setItemIndex(1);
        const QString sintetico = textoPdf(executa(u"sintetico"_s));
        QVERIFY(sintetico.contains(u"Estoque Físico por Data de Produção e Fornecedor (Sintético)"_s));
        // One match for each line is required in the synthetic form; the analytic form below must
        // have none, so the same search proves both.
        QCOMPARE(temSomas(sintetico), int(porLinha.size()));
        controles(w).rgTipoRelatorio->setItemIndex(0);
        const QString analitico = textoPdf(executa(u"analitico"_s));
        QVERIFY(analitico.contains(u"(Analítico)"_s));
        QCOMPARE(temSomas(analitico), 0);
        QVERIFY(analitico.contains(u"Etiquetas"_s));
    }

    // What the other layouts show: the landscape traceability page, the lot headings, the
    // chamber layouts' titles, address row and footer user.
    void paginas_data()
    {
        QTest::addColumn<int>("indice");
        // Here forma is the radio group's own index, 0 analytic and 1 synthetic, unlike in
        // linhasEEtiquetas, where 0 means synthetic.
        QTest::addColumn<int>("forma");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("6") << 6 << 0
                           << QStringList{u"Estoque Físico por Código de Rastreabilidade (Analítico)"_s,
                                          u"Rastreabilidade"_s, u"Etiquetas"_s, u"Pc"_s};
        QTest::newRow("11") << 11 << 1
                            << QStringList{u"Estoque Físico por Classificação Abate (Sintético)"_s,
                                           u"Classificação Abate"_s, u"Dias Estoque 0"_s};
        QTest::newRow("12") << 12 << 1
                            << QStringList{u"Estoque Físico por Nomenclatura e Linha Produto (Sintético)"_s,
                                           u"Nomenclatura:"_s, u"TOTAL"_s};
        QTest::newRow("13") << 13 << 0
                            << QStringList{u"Lote Separação (Analítico)"_s, u"Lote:"_s, u"Qtde Caixas"_s,
                                           u"Total Geral"_s, u"Etiqueta"_s};
        QTest::newRow("14 synthetic") << 14 << 1
                                      << QStringList{u"Estoque Físico por Câmara e Endereço (Sintético)"_s,
                                                     u"SALDO ESTOQUE"_s, u"Total Câmara:"_s, u"Sem Câmara"_s,
                                                     u"Endereço: 0 - <Todos>"_s, u"TOTAL:"_s};
        QTest::newRow("14 analytic") << 14 << 0
                                     << QStringList{u"Estoque Físico por Câmara e Endereço (Analítico)"_s,
                                                    u"Sem Pallet"_s, u"Sem Endereço"_s, u"Produto:"_s};
    }
    void paginas()
    {
        QFETCH(int, indice);
        QFETCH(int, forma);
        QFETCH(QStringList, textos);
        quebraEm(indice);
        controles(w).rgTipoRelatorio->setItemIndex(forma);
        const QString texto = textoPdf(executa());
        for (const QString &t : textos)
            QVERIFY2(texto.contains(t), qPrintable(t));
        est03::report::Report *layout = w->ultimoLayout();
        // Sizes are in millimetres: 297 by 210 is A4 on its side, and 215.9 by 279.4 is Letter
        // upright.
        const QSizeF pagina = layout->pageSetup().pageSize();
        const est03::estoque::Quebra &q = est03::estoque::quebra(indice);
        // A layout may have no block, so the pointer is tested before its landscape flag is read.
        if (q.layout.bloco && q.layout.bloco->paisagem)
            QCOMPARE(pagina, QSizeF(297, 210));
        if (q.camaraEndereco) {
            QCOMPARE(pagina, QSizeF(215.9, 279.4));
            const QString usuario = w->relatorio().filtro().usuarioBanco;
            // An empty user name would let the pattern below match the bare "Usuário:" label, so a
            // name is demanded first.
            QVERIFY(!usuario.isEmpty());
            QVERIFY(texto.contains(QRegularExpression(u"Usuário:\\s+"_s + QRegularExpression::escape(usuario))));
        }
    }

    // Nothing to print: breaks 12 and 14 say so and leave no file.
    void semDados_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("12") << 12 << u"Não existe dados para Impressão"_s;
        QTest::newRow("14") << 14 << u"Atenção! Para os parâmetros informados não existe dados para ser impresso!"_s;
    }
    void semDados()
    {
        QFETCH(int, indice);
        QFETCH(QString, mensagem);
        quebraEm(indice);
        // No label is in stock for 9000 days, more than 24 years, so the day range leaves nothing
        // to print.
        controles(w).EdtDiasEstoqueIni->setText(u"9000"_s);
        controles(w).EdtDiasEstoqueFim->setText(u"9999"_s);
        const QString pdf = fx->dir() + u"/vazio.pdf"_s;
        // The path is set up here and not through executa(), which would not return it when the
        // run aborts. The old file is removed so that the last check speaks of this run only.
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        QVERIFY_THROWS_EXCEPTION(est03::ui::AbortError, w->Imprime_Visualiza(nullptr));
        QCOMPARE(fx->messageTexts(), QStringList{mensagem});
        QVERIFY(!QFile::exists(pdf));
    }
};

// The class is declared in this .cpp, so the moc output has to be included here, after the class
// it refers to.
QTEST_MAIN(tst_RelatorioFontes)
#include "tst_relatorio_fontes.moc"
