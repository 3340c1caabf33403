// The stock report by sales contract, run through the real EST03 window on a generated
// demo plant: its figures against plain SQL over the label table, its tag lists, the
// printed frame, and the run's checks.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"
#include "XlsxReader.h"

#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_Preview.h"

#include <QCheckBox>

#include <sqlite3.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

// Statements of the connection still stepping: none once a run has ended, however it ended.
int instrucoesEmCurso(sqlite3 *db)
{
    int n = 0;
    // Walks the prepared statements of the connection; a null start gives the first one. A
    // statement is busy once it has been stepped and neither run to its end nor reset, so those
    // merely kept prepared do not count.
    for (sqlite3_stmt *st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        n += sqlite3_stmt_busy(st) ? 1 : 0;
    return n;
}

// Used both as the index in the window's cmbQuebra and as the argument of quebra(), so the two
// numberings have to agree.
constexpr int kQuebraContrato = 1;

// One synthetic row's figures, as plain SQL over the labels finds them.
struct Soma
{
    // The "NaoEnd" figures take labels without a chamber and the "End" ones labels with one;
    // esperado() decides by whether ID_CAMARA is NULL.
    qint64 cxNaoEnd = 0, cxEnd = 0;
    double kgNaoEnd = 0, kgEnd = 0, pcNaoEnd = 0, pcEnd = 0;
    // The label IDs themselves, so that a tag list can be checked for the right labels and not
    // merely for their number.
    std::set<qint64> naoEnd, end;
};
using Chave = std::pair<qint64, qint64>;   // contract (-1: none), product sequential

} // namespace

// The plant is made once for the whole class, while a window is made and deleted round each test
// row. Filters set in one row are therefore gone in the next, but changes to the labels stay, and
// tests that make them must put back what later ones read.
class tst_RelatorioContrato : public QObject
{
    Q_OBJECT

    std::unique_ptr<EstoqueFixture> fx;
    // Made in init() and deleted in cleanup(); the helpers below use it without a check, so they
    // work just inside a test.
    TF_REstoqueGeral *w = nullptr;
    // Days since 30 December 1899, the form in which the label table keeps dates: 14 June 2024 is
    // 45457.
    qint64 m_hoje = 0;   // server's day count

    // setText() moves no focus, so the exit handler the user would set off by leaving the field is
    // called directly.
    void digita(QLineEdit *campo, const QString &texto, void (TF_REstoqueGeral::*saida)())
    {
        campo->setText(texto);
        (w->*saida)();
    }

    // Runs the window's report to a PDF file, as "Imprime" does with a file as the device.
    QString executa(const QString &nome = u"r"_s)
    {
        const QString pdf = fx->dir() + u'/' + nome + u".pdf"_s;
        // A file left by an earlier run under the same name would make a check for its existence
        // pass wrongly.
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        w->Imprime_Visualiza(nullptr);
        return pdf;
    }

    // Hands out the report's query itself and not a copy: opening or moving it moves the cursor
    // that a report in progress would be using.
    est03::db::Query &principal() { return w->relatorio().consultaPrincipal(est03::estoque::quebra(kQuebraContrato)); }

    // Plain SQL over the label table for the state the window is in.
    std::map<Chave, Soma> esperado(const QString &condicao, const QDate &dataBase = QDate())
    {
        // An unticked kind gives an empty string, and the filter drops those, so that no stray
        // comma gets into the IN list. With Desossa and Miudos ticked it is 'CSO','MIU'.
        const QString tipos = QStringList{controles(w).chkTendal->isChecked() ? u"'CCO'"_s : QString(),
                                          controles(w).chkDesossa->isChecked() ? u"'CSO'"_s : QString(),
                                          controles(w).chkMiudos->isChecked() ? u"'MIU'"_s : QString(),
                                          controles(w).chkSubProduto->isChecked() ? u"'SUB'"_s : QString()}
                                  .filter(QRegularExpression(u"."_s))
                                  .join(u',');
        // Read from the window at the moment of the call, so callers must mind whether a run has
        // changed these fields before.
        const qint64 ini = controles(w).EdtDiasEstoqueIni->text().toLongLong(), fim = controles(w).EdtDiasEstoqueFim->text().toLongLong();
        // Stays empty without an as-of date, and that emptiness picks the branch in the two
        // choices below.
        const QString base = dataBase.isValid() ? QString::number(QDate(1899, 12, 30).daysTo(dataBase)) : QString();
        const QString caixas = base.isEmpty()
                                   ? u"SELECT * FROM KELDA_PCP__LOTE_ENTRADA WHERE EXPEDIDO = 0 AND CANCELADO = 0"_s
                                   : u"SELECT * FROM KELDA__V_POSICAO_ETIQUETA_DBASE"_s;
        // For an as-of date, a piece counts if it was labelled by that day and left later or has
        // not left. With base 45444, an exit on 45445 still counts and one on 45444 does not.
        const QString pecas =
            base.isEmpty()
                ? u"LIBERADO_ENTRADA = 1 AND LIBERADO_SAIDA = 0 AND EXPEDIDO = 0 AND CANCELADO = 0"_s
                : u"DATA_ETIQUETA <= %1 AND (DATA_MOVIMENTACAO_SAIDA > %1 OR DATA_MOVIMENTACAO_SAIDA IS NULL)"_s.arg(base);
        // The reading loop takes the columns by position: contract, product, label, whether it has
        // a chamber, weight and pieces. Pieces of TIPO 'G' join in just when Tendal is ticked,
        // through the 1 or 0 in %4. The production day is cut to a whole number first, so the hour
        // does not change the age: produced at 45447.6 and read on day 45457, a label is 10 days
        // old. The condition goes in last, so the other arguments are not searched for in its
        // text.
        const QString sql =
            u"SELECT IFNULL(L.ID_ORDEM_VENDA, -1), L.SEQUENCIAL_PRODUTO, L.ID, L.ID_CAMARA IS NOT NULL, "
            "IFNULL(L.PESO, 0), IFNULL(L.QUANTIDADE, 0) FROM ("
            "SELECT * FROM (%1) WHERE TIPO = 'E' AND TIPO_CLASSIFICACAO IN (%2) "
            "UNION ALL SELECT * FROM KELDA_PCP__LOTE_ENTRADA WHERE TIPO = 'G' AND %3 AND %4) L "
            "LEFT JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
            "LEFT JOIN KELDA_MAT__CAMARA C ON C.ID_CAMARA = L.ID_CAMARA "
            "WHERE %5 - CAST(L.DATA_PRODUCAO AS INTEGER) BETWEEN %6 AND %7 AND (%8)"_s.arg(
                caixas, tipos, pecas, controles(w).chkTendal->isChecked() ? u"1"_s : u"0"_s)
                .arg(m_hoje)
                .arg(ini)
                .arg(fim)
                .arg(condicao.isEmpty() ? u"1"_s : condicao);
        std::map<Chave, Soma> r;
        sqlite3_stmt *st = nullptr;
        // qFatal ends the program, as QVERIFY cannot be used in a function that returns a value.
        if (sqlite3_prepare_v2(fx->handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s\n%s", sqlite3_errmsg(fx->handle()), qPrintable(sql));
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The first label of a contract and product creates its entry with all figures at
            // zero.
            Soma &s = r[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}];
            const qint64 id = sqlite3_column_int64(st, 2);
            const double kg = sqlite3_column_double(st, 4), pc = sqlite3_column_double(st, 5);
            if (sqlite3_column_int(st, 3)) {
                ++s.cxEnd, s.kgEnd += kg, s.pcEnd += pc;
                s.end.insert(id);
            } else {
                ++s.cxNaoEnd, s.kgNaoEnd += kg, s.pcNaoEnd += pc;
                s.naoEnd.insert(id);
            }
        }
        // Until it is finalized, the statement would count in instrucoesEmCurso() and could hold a
        // read on the file.
        sqlite3_finalize(st);
        return r;
    }

    // The main query's rows against the plain figures; the order by contract, then code.
    void comparaLinhas(const std::map<Chave, Soma> &esperadas)
    {
        // A failed check in this helper returns from the helper alone; the test is marked as
        // failed, but its caller carries on.
        est03::db::Query &q = principal();
        std::set<Chave> vistas;
        for (q.open(); !q.eof(); q.next()) {
            const Chave k{q.fieldByName(u"ID_ORDEM_VENDA"_s).isNull() ? -1 : q.fieldByName(u"ID_ORDEM_VENDA"_s).asInteger(),
                          q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger()};
            const QString onde = QStringLiteral("contract %1 product %2").arg(k.first).arg(k.second);
            // insert() reports false for a key already present, so a group split over two rows is
            // caught here and not mistaken for two groups.
            QVERIFY2(vistas.insert(k).second, qPrintable(u"twice: "_s + onde));
            auto it = esperadas.find(k);
            QVERIFY2(it != esperadas.end(), qPrintable(u"unexpected row: "_s + onde));
            const Soma &s = it->second;
            auto numero = [&q](const char16_t *c) { return q.fieldByName(QString::fromUtf16(c)).asFloat(); };
            QCOMPARE(numero(u"CAIXAS_NAO_END"), double(s.cxNaoEnd));
            QCOMPARE(numero(u"CAIXAS_END"), double(s.cxEnd));
            QCOMPARE(numero(u"CAIXAS"), double(s.cxNaoEnd + s.cxEnd));
            // Sums of doubles depend on the order in which they are added, so weights are compared
            // within a millionth.
            QVERIFY2(qAbs(numero(u"PESO_NAO_END") - s.kgNaoEnd) < 1e-6, qPrintable(onde));
            QVERIFY2(qAbs(numero(u"PESO_END") - s.kgEnd) < 1e-6, qPrintable(onde));
            QVERIFY2(qAbs(numero(u"PESO") - (s.kgNaoEnd + s.kgEnd)) < 1e-6, qPrintable(onde));
            QVERIFY2(qAbs(numero(u"QUANTIDADE_PECAS") - (s.pcNaoEnd + s.pcEnd)) < 1e-6, qPrintable(onde));
            // The divisor cannot be zero, because an entry exists only where at least one label
            // was read.
            QVERIFY2(qAbs(numero(u"MEDIA") - (s.kgNaoEnd + s.kgEnd) / (s.cxNaoEnd + s.cxEnd)) < 1e-6, qPrintable(onde));
            // A side with no labels has no weight at all, not zero.
            QCOMPARE(q.fieldByName(u"PESO_NAO_END"_s).isNull(), s.cxNaoEnd == 0);
            QCOMPARE(q.fieldByName(u"PESO_END"_s).isNull(), s.cxEnd == 0);
        }
        // The rows seen are all expected and all different, so equal sizes mean that no expected
        // row is missing.
        QCOMPARE(vistas.size(), esperadas.size());
    }

    // Every main row's tag lists hold exactly that row's labels.
    void comparaEtiquetas(const std::map<Chave, Soma> &esperadas, bool agrupadas)
    {
        est03::db::Query &q = principal();
        // Holds all of a row's labels in the plain analytic form, but just those without a chamber
        // when the addressed ones are listed apart; the second list then has the rest.
        est03::estoque::PasseioEtiquetas *ana = w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas;
        est03::estoque::PasseioEtiquetas *end =
            w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).enderecadas;
        QVERIFY(ana && end);
        // The rows read again from the first, each list walked beside its row.
        auto ids = [&q](est03::estoque::PasseioEtiquetas &d) {
            std::set<qint64> s;
            // Brings the list to the main query's present row. It is called once per row and in
            // order, since the list moves along beside the query.
            d.avanca(q);
            for (d.first(); !d.eof(); d.next())
                s.insert(d.value(u"ID"_s).toLongLong());
            return s;
        };
        // Both lists are closed before the main query is opened again; otherwise they would stand
        // where the finished run left them while the rows start from the first.
        ana->fecha();
        end->fecha();
        int linhas = 0;
        for (q.open(); !q.eof(); q.next(), ++linhas) {
            const Chave k{q.fieldByName(u"ID_ORDEM_VENDA"_s).isNull() ? -1 : q.fieldByName(u"ID_ORDEM_VENDA"_s).asInteger(),
                          q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger()};
            const Soma &s = esperadas.at(k);
            if (agrupadas) {
                QCOMPARE(ids(*ana), s.naoEnd);
                QCOMPARE(ids(*end), s.end);
            } else {
                // Ungrouped, the single list must equal the two sets joined.
                std::set<qint64> todas = s.naoEnd;
                todas.insert(s.end.begin(), s.end.end());
                QCOMPARE(ids(*ana), todas);
            }
        }
        // With no rows the loop would compare nothing and still pass.
        QVERIFY(linhas > 0);
    }

private slots:
    void initTestCase()
    {
        // Made once, with 3000 labels instead of the default 200, so that the filters and the page
        // breaks have enough to work on.
        fx = std::make_unique<EstoqueFixture>(3000);
        m_hoje = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    }
    void cleanupTestCase() { fx.reset(); }

    void init()
    {
        // Set before the window is created, so that the window starts with company 1 as the
        // session's.
        fx->setEmpresaAtual(1);
        w = new TF_REstoqueGeral();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        controles(w).cmbQuebra->setCurrentIndex(kQuebraContrato);
        // Leaving the company field reloads the default warehouse: done before the filters.
        QApplication::setActiveWindow(w);
        controles(w).cmbQuebra->setFocus(Qt::TabFocusReason);
        // Delivers the focus events now. Left in the queue, they would run the company field's
        // exit during the test and could overwrite the warehouse that it sets.
        QCoreApplication::processEvents();
        // Messages from opening the window are dropped, so a test can compare the log with exactly
        // its own.
        fx->clearLog();
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        // Checked after the window is deleted, so that errors raised while it closes count as
        // well.
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    }

    // Every row of the synthetic query against plain SQL, for many filter states.
    void figurasPorEstado_data()
    {
        // Filter settings as "key=value" parts split by semicolons, which figurasPorEstado()
        // carries out on the window. An empty text leaves the defaults.
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("condicao");   // on the labels L, warehouse A, chamber C
        QTest::newRow("window defaults (warehouse 1)") << u""_s << u"L.CODIGO_ALMOXARIFADO = 1"_s;
        QTest::newRow("every warehouse") << u"almox=0"_s << u""_s;
        QTest::newRow("company 1") << u"empresa=1;almox=0"_s << u"A.CODIGO_EMPRESA = 1"_s;
        // In the chamber field, -1 asks for labels without a chamber, which is why the condition
        // tests for NULL and not for a number.
        QTest::newRow("no chamber") << u"almox=0;camara=-1"_s << u"L.ID_CAMARA IS NULL"_s;
        QTest::newRow("chamber 2") << u"almox=0;camara=2"_s << u"C.CODIGO_CAMARA = 2"_s;
        QTest::newRow("no contract") << u"almox=0;contrato=-1"_s << u"L.ID_ORDEM_VENDA IS NULL"_s;
        QTest::newRow("contract 3") << u"almox=0;contrato=3"_s << u"L.ID_ORDEM_VENDA = 3"_s;
        // The letters after the equals sign are not read; the key alone ticks Desossa and Miudos
        // and clears the other two. The condition stays empty because esperado() reads the ticks
        // itself.
        QTest::newRow("kinds without Tendal") << u"almox=0;tipos=DM"_s << u""_s;
        QTest::newRow("days in stock") << u"almox=0;dias=DIAS"_s << u""_s;
        QTest::newRow("blocked left out") << u"almox=0;bloq=1"_s << u"L.BLOQUEADO = 0"_s;
        QTest::newRow("blocked only") << u"almox=0;bloq=2"_s << u"L.BLOQUEADO = 1"_s;
        // The line "xx" is left out of the condition, and the test further expects one message
        // that names it.
        QTest::newRow("SIF list with a bad line") << u"almox=0;sif=1234,xx,2020"_s << u"L.CODIGO_SIF IN (1234, 2020)"_s;
        QTest::newRow("species") << u"almox=0;especie=PRD,DEV"_s << u"L.ESPECIE_MOVIMENTO IN ('PRD','DEV')"_s;
        QTest::newRow("mix 2") << u"almox=0;mix=2"_s
                               << u"L.SEQUENCIAL_PRODUTO IN (SELECT SEQUENCIAL_PRODUTO FROM "
                                  "KELDA_VEN__PRODUTO_MIX_ITEM WHERE ID_PRODUTO_MIX = 2)"_s;
        QTest::newRow("available for sale") << u"almox=0;disponivel"_s << u"IFNULL(C.NAO_DISPONIVEL_VENDA, 0) = 0"_s;
        QTest::newRow("slaughter lots") << u"almox=0;lotes=LOTES"_s << u"L.NUMERO_LOTE_ABATE IN (LOTES)"_s;
        // PERIODO, like EMBALAGEM and LOTES, is a word that the test replaces by SQL once the
        // values are known.
        QTest::newRow("production period") << u"almox=0;periodo"_s << u"PERIODO"_s;
        QTest::newRow("packing period") << u"almox=0;embalagem"_s << u"EMBALAGEM"_s;
        QTest::newRow("as-of date, warehouse 1") << u"database"_s << u"L.CODIGO_ALMOXARIFADO = 1"_s;
    }
    void figurasPorEstado()
    {
        QFETCH(QString, estado);
        QFETCH(QString, condicao);
        QDate dataBase;
        // Real values of the plant for the lot and period states.
        const QString lotes = [&] {
            // Takes up to three lot numbers that are in stock, so that the filter is sure to match
            // labels.
            QStringList l;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(fx->handle(),
                               "SELECT DISTINCT NUMERO_LOTE_ABATE FROM KELDA_PCP__LOTE_ENTRADA "
                               "WHERE NUMERO_LOTE_ABATE IS NOT NULL AND EXPEDIDO = 0 AND CANCELADO = 0 "
                               "ORDER BY 1 LIMIT 3",
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                l << QString::number(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            return l.join(u',');
        }();
        // An empty list would turn the condition into IN (), which selects nothing.
        QVERIFY(!lotes.isEmpty());
        condicao.replace(u"LOTES"_s, lotes);
        // The demo plant's labels are a few years old by now: a range around their ages.
        const qint64 idade = QDate(2024, 6, 14).daysTo(QDate::currentDate());
        // Labels made between 5 and 40 days before the plant's own date. If that date lies 900
        // days back, the text becomes "905:940".
        estado.replace(u"DIAS"_s, QStringLiteral("%1:%2").arg(idade + 5).arg(idade + 40));
        const QDate ini(2024, 5, 1), fim(2024, 6, 10);
        // 1 May 2024 is day 45413 and 10 June is 45453, so the condition ends below 45454 and
        // takes in labels made late on 10 June.
        const qint64 d0 = QDate(1899, 12, 30).daysTo(ini), d1 = QDate(1899, 12, 30).daysTo(fim);
        // A period holds its first and last day whole.
        condicao.replace(u"PERIODO"_s, u"L.DATA_PRODUCAO >= %1 AND L.DATA_PRODUCAO < %2 + 1"_s.arg(d0).arg(d1));
        condicao.replace(u"EMBALAGEM"_s, u"L.DATA_ETIQUETA >= %1 AND L.DATA_ETIQUETA < %2 + 1"_s.arg(d0).arg(d1));

        for (const QString &parte : estado.split(u';', Qt::SkipEmptyParts)) {
            // A part without an equals sign, such as "periodo", gives an empty value, and the key
            // alone decides.
            const QString k = parte.section(u'=', 0, 0), v = parte.section(u'=', 1);
            if (k == u"almox")
                digita(controles(w).Edt_Almoxarifado, v, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
            else if (k == u"empresa")
                digita(controles(w).edt_empresa, v, &TF_REstoqueGeral::edt_empresaExit);
            else if (k == u"camara")
                digita(controles(w).edCamara, v, &TF_REstoqueGeral::edCamaraExit);
            else if (k == u"contrato")
                digita(controles(w).edContrato, v, &TF_REstoqueGeral::edContratoExit);
            else if (k == u"tipos") {
                controles(w).chkDesossa->setChecked(true);
                controles(w).chkMiudos->setChecked(true);
                controles(w).chkTendal->setChecked(false);
                controles(w).chkSubProduto->setChecked(false);
            } else if (k == u"dias") {
                controles(w).EdtDiasEstoqueIni->setText(v.section(u':', 0, 0));
                controles(w).EdtDiasEstoqueFim->setText(v.section(u':', 1));
            } else if (k == u"bloq")
                controles(w).grpbxProducaoBloqueada->setItemIndex(v.toInt());
            else if (k == u"sif")
                controles(w).MemoSIF->setPlainText(v.split(u',').join(u'\n'));
            else if (k == u"especie")
                controles(w).edtEspecieMovimento->setPlainText(v.split(u',').join(u'\n'));
            else if (k == u"lotes")
                controles(w).memoLoteAbate->setPlainText(lotes.split(u',').join(u'\n'));
            else if (k == u"mix") {
                controles(w).ckbMixProduto->setChecked(true);
                digita(controles(w).edtMixProduto, v, &TF_REstoqueGeral::edtMixProdutoExit);
            } else if (k == u"disponivel")
                controles(w).chkListarSomenteCaixasDisponivel->setChecked(true);
            else if (k == u"periodo") {
                controles(w).Chk_Periodo->setChecked(true);
                controles(w).DT_Inicial->setDate(ini);
                controles(w).DT_Final->setDate(fim);
            } else if (k == u"embalagem") {
                controles(w).chk_dataEmbalagem->setChecked(true);
                controles(w).DT_EmbalagemInicio->setDate(ini);
                controles(w).DT_EmbalagemFim->setDate(fim);
            } else if (k == u"database") {
                // Kept in the variable as well as in the field, since esperado() takes the as-of
                // date as an argument and does not read it from the window.
                dataBase = QDate(2024, 6, 1);
                controles(w).ckbDataBase->setChecked(true);
                controles(w).edtDataBase->setDate(dataBase);
            }
        }
        executa();
        // The production period rewrites the final days from the server's date.
        if (estado.contains(u"periodo"))
            QCOMPARE(controles(w).EdtDiasEstoqueFim->text(), QString::number(ini.daysTo(QDate::currentDate())));
        // Must come after the run: esperado() reads the days in stock from the window, and a
        // production period makes the run rewrite them.
        const auto esperadas = esperado(condicao, dataBase);
        // Guards against a filter that matches nothing, where both sides would agree on an empty
        // result.
        QVERIFY(!esperadas.empty());
        comparaLinhas(esperadas);
        if (estado.contains(u"sif"))
            QCOMPARE(fx->messageTexts(), QStringList{u"Campo Inválido: xx"_s});
        else
            QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
    }

    // In the analytic forms each row's lists hold exactly its labels.
    void etiquetasDeCadaLinha_data()
    {
        // Whether addressed labels get a list of their own. The last row combines that with labels
        // that have no chamber, so there the addressed list has to come out empty.
        QTest::addColumn<bool>("agrupadas");
        QTest::addColumn<QString>("camara");
        QTest::newRow("analytic") << false << u"0"_s;
        QTest::newRow("analytic, addressed apart") << true << u"0"_s;
        QTest::newRow("analytic, addressed apart, no chamber") << true << u"-1"_s;
    }
    void etiquetasDeCadaLinha()
    {
        QFETCH(bool, agrupadas);
        QFETCH(QString, camara);
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        digita(controles(w).edCamara, camara, &TF_REstoqueGeral::edCamaraExit);
        // Item 0 is the analytic form, the one that has tag lists.
        controles(w).rgTipoRelatorio->setItemIndex(0);
        controles(w).chkAgruparEnderecadas->setChecked(agrupadas);
        const QString pdf = executa(u"analitico"_s);
        QVERIFY(QFile::exists(pdf));
        // The condition has to follow the chamber typed above: NULL for -1, and no restriction for
        // 0.
        comparaEtiquetas(esperado(camara == u"-1" ? u"L.ID_CAMARA IS NULL"_s : QString()), agrupadas);
    }

    // Scanners ship every label while the analytic report prints: the tag lists made
    // afterwards still show the stock the report started from.
    void umSoEstadoDaPlanta()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        // Taken before the run, because the hook below marks the whole stock as shipped.
        const auto esperadas = esperado(QString());
        sqlite3 *outro = nullptr;
        // A second connection to the same file stands in for the scanners; a write through the
        // plant's own handle would not be separate from the report's reading.
        QCOMPARE(sqlite3_open_v2(sqlite3_db_filename(fx->handle(), "main"), &outro, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        int linhas = 0, conferidas = 0;
        QString falha;
        w->relatorio().aoLerLinha = [&] {
            // The first row does the writing and checks nothing; the comparisons begin with the
            // second row, when the change is already committed.
            if (++linhas == 1) {
                char *erro = nullptr;
                if (sqlite3_exec(outro, "UPDATE KELDA_PCP__LOTE_ENTRADA SET EXPEDIDO = 1 WHERE EXPEDIDO = 0", nullptr,
                                 nullptr, &erro)
                    != SQLITE_OK)
                    falha = QString::fromUtf8(erro);
                // Releases SQLite's message text; after a successful write the pointer is null,
                // which sqlite3_free accepts.
                sqlite3_free(erro);
                return;
            }
            est03::db::Query &q = principal();
            const Chave k{q.fieldByName(u"ID_ORDEM_VENDA"_s).isNull() ? -1 : q.fieldByName(u"ID_ORDEM_VENDA"_s).asInteger(),
                          q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger()};
            est03::estoque::PasseioEtiquetas *ana =
                w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas;
            size_t n = 0;
            for (ana->first(); !ana->eof(); ana->next())
                ++n;
            // Counting left the list at its end, so it is taken back to its first tag for the
            // report, which has yet to print it.
            ana->first();
            const Soma &s = esperadas.at(k);
            // The first mismatch is kept in a string and checked after the run, as a QVERIFY
            // inside the lambda would leave just the lambda.
            if (n != s.naoEnd.size() + s.end.size() && falha.isEmpty())
                falha = QStringLiteral("row %1: %2 tags, %3 expected").arg(linhas).arg(n).arg(s.naoEnd.size() + s.end.size());
            ++conferidas;
        };
        executa(u"instantaneo"_s);
        // The hook refers to local variables of this test and must not outlive them.
        w->relatorio().aoLerLinha = nullptr;
        // The write went through while the report was open, and is seen afterwards.
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        // Shows that the hook really ran for a good number of rows; with no calls, the failure
        // text would stay empty too.
        QVERIFY(conferidas > 10);
        est03::db::Query depois;
        depois.setSqlText(u"SELECT COUNT(*) FROM KELDA.V_POSICAO_ETIQUETA WHERE EXPEDIDO = 0"_s);
        depois.open();
        QCOMPARE(depois.field(0).asInteger(), 0);
        // Puts the stock back for the tests that follow. The write above gave no exit dates, so
        // the labels without one are those to restore.
        sqlite3_exec(outro, "UPDATE KELDA_PCP__LOTE_ENTRADA SET EXPEDIDO = 0 WHERE DATA_MOVIMENTACAO_SAIDA IS NULL",
                     nullptr, nullptr, nullptr);
        sqlite3_close(outro);
    }

    // The workbook: rows under the captions as real numbers, a header and subtotals per
    // contract, the grand total, folding levels, and every tag on the second sheet.
    void planilha()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        controles(w).chkAgruparEnderecadas->setChecked(true);
        executa(u"planilha"_s);
        const QString xlsx = fx->dir() + u"/estoque.xlsx"_s;
        w->gravaPlanilha(xlsx);
        XlsxReader r(xlsx);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.sheetNames(), (QStringList{u"Relatório"_s, u"Etiquetas"_s}));
        const auto celulas = r.cells(0);
        QCOMPARE(celulas.value(u"A1"_s).value, u"Estoque Físico por Contrato (Analítico)"_s);
        // Computed from the same window state as the workbook, so its totals can be compared
        // without figures written into the test.
        const auto esperadas = esperado(QString());
        qint64 caixas = 0, etiquetas = 0;
        double kg = 0;
        for (const auto &[k, s] : esperadas) {
            caixas += s.cxNaoEnd + s.cxEnd;
            kg += s.kgNaoEnd + s.kgEnd;
            etiquetas += qint64(s.naoEnd.size() + s.end.size());
        }
        // The grand total row: "Total Geral", boxes under "Cx" of TOTAL (column I), kg in K.
        QString linhaTotal;
        int subtotais = 0;
        for (auto it = celulas.cbegin(); it != celulas.cend(); ++it) {
            // Cell names are a column letter and a row number, so "A57" without its first
            // character gives "57", which then finds the other cells of the row.
            if (it.value().value == u"Total Geral")
                linhaTotal = it.key().mid(1);
            if (it.value().value.startsWith(u"Total Contrato"))
                ++subtotais;
        }
        QVERIFY(!linhaTotal.isEmpty());
        // Type "n" is a numeric cell; a figure stored as text would look right and still fail
        // here.
        QCOMPARE(celulas.value(u"I"_s + linhaTotal).type, u"n"_s);
        QCOMPARE(celulas.value(u"I"_s + linhaTotal).value.toLongLong(), caixas);
        QVERIFY(qAbs(celulas.value(u"K"_s + linhaTotal).value.toDouble() - kg) < 1e-6);
        QCOMPARE(celulas.value(u"K"_s + linhaTotal).format, u"#,##0.000;-#,##0.000"_s);
        std::set<qint64> contratos;
        // Labels without a contract form a group under -1, which counts as one more subtotal.
        for (const auto &[k, s] : esperadas)
            contratos.insert(k.first);
        QCOMPARE(subtotais, int(contratos.size()));
        // One row per tag, with a real number and date.
        const auto tags = r.cells(1);
        int linhasTags = 0;
        // Counts the filled cells of column F below the heading, which stands for the number of
        // tag rows.
        for (auto it = tags.cbegin(); it != tags.cend(); ++it)
            if (it.key().startsWith(u'F') && it.key() != u"F1")
                ++linhasTags;
        QCOMPARE(linhasTags, int(etiquetas));
        QCOMPARE(tags.value(u"G2"_s).format, u"dd/mm/yyyy"_s);
        QFile pacote(xlsx);
        QVERIFY(pacote.open(QIODevice::ReadOnly));
        QProcess unzip;
        // Reads the sheet's raw XML for the folding level. It needs an unzip program on the
        // machine, and without one the wait below fails.
        unzip.start(u"unzip"_s, {u"-p"_s, xlsx, u"xl/worksheets/sheet1.xml"_s});
        QVERIFY(unzip.waitForFinished(30000));
        QVERIFY(unzip.readAllStandardOutput().contains("outlineLevel=\"1\""));
    }

    // Another process holds the plant's write lock with uncommitted changes: the as-of-date
    // report still runs at once (it writes nothing to the file) and reads the committed state.
    void comOutroEscrevendo()
    {
        sqlite3 *outro = nullptr;
        QCOMPARE(sqlite3_open_v2(sqlite3_db_filename(fx->handle(), "main"), &outro, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once and holds it. The update marks all labels
        // as shipped, so a report that saw uncommitted data would give visibly other figures.
        QCOMPARE(sqlite3_exec(outro, "BEGIN IMMEDIATE; UPDATE KELDA_PCP__LOTE_ENTRADA SET EXPEDIDO = 1", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        controles(w).ckbDataBase->setChecked(true);
        controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
        executa(u"ocupado"_s);
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        // esperado() reads through the plant's own connection, so it too sees the committed state
        // while the lock is held.
        comparaLinhas(esperado(u"L.CODIGO_ALMOXARIFADO = 1"_s, QDate(2024, 6, 1)));
        // Undoes the update and frees the lock; the labels are then as the next test expects them.
        sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(outro);
    }

    // What the pages show: the filter block, the blocks, the footers and the summary.
    void paginasSinteticas()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        const QString texto = textoPdf(executa(u"sintetico"_s));
        for (const QString &t : {u"Estoque Físico por Contrato (Sintético)"_s, u"Linha: 0 - <Todas>"_s,
                                 u"Câmara: 0 - <Todas>"_s, u"SIF: <Todos>"_s, u"Dias Estoque: 0 à 9999"_s,
                                 u"Não Endereçadas"_s, u"Endereçadas"_s, u"TOTAL"_s, u"Estoque em:"_s,
                                 u"Listar Caixas com produção \"Bloqueada\""_s, u"EST03"_s, u"TOLVERAN Software"_s,
                                 u"Página 1 de "_s})
            QVERIFY2(texto.contains(t), qPrintable(t));
        // No production period is set, so its line must be missing from the filter block. The same
        // goes for the as-of date below.
        QVERIFY(!texto.contains(u"Produção:"_s));
        // The contract layout's own caption, two blanks included.
        bool legenda = false;
        // The document and its page held here: a range-for keeps only its last temporary.
        const auto documento = w->ultimoLayout()->produce();
        const auto pagina = documento->page(0);
        for (const auto &item : pagina->items)
            legenda = legenda || item.text == u"Listar Somente Caixas em Câmaras  Disponíveis para Venda";
        QVERIFY(legenda);
        QVERIFY(!texto.contains(u"Data Base:"_s));
        QVERIFY(!texto.contains(u"(Analítico)"_s));

        // Each contract's footer and the summary: the nine sums alone on their line.
        const auto esperadas = esperado(QString());
        std::map<qint64, Soma> porContrato;
        Soma geral;
        for (const auto &[k, s] : esperadas) {
            // Adds the row to its contract and to the grand total in one pass, so the footers and
            // the summary are checked against the same figures.
            for (Soma *alvo : {&porContrato[k.first], &geral}) {
                alvo->cxNaoEnd += s.cxNaoEnd, alvo->cxEnd += s.cxEnd;
                alvo->kgNaoEnd += s.kgNaoEnd, alvo->kgEnd += s.kgEnd;
                alvo->pcNaoEnd += s.pcNaoEnd, alvo->pcEnd += s.pcEnd;
            }
        }
        auto linhaDeSomas = [&texto](const Soma &s) {
            QStringList v;
            // A sum of zero is left out of the pattern, so the page must print nothing for it. The
            // text is escaped because the thousands point would otherwise match any character: 12
            // boxes, no pieces and 1234.5 kg give 12\s+1\.234,500.
            auto junta = [&v](double x, int casas) {
                if (x != 0)
                    v << QRegularExpression::escape(br(x, casas));
            };
            junta(s.cxNaoEnd, 0), junta(s.pcNaoEnd, 0), junta(s.kgNaoEnd, 3);
            junta(s.cxEnd, 0), junta(s.pcEnd, 0), junta(s.kgEnd, 3);
            junta(s.cxNaoEnd + s.cxEnd, 0), junta(s.pcNaoEnd + s.pcEnd, 0), junta(s.kgNaoEnd + s.kgEnd, 3);
            // The multiline option lets ^ and $ match at the ends of lines within the text.
            // Nothing but blanks may stand beside the sums, so a row that begins with a product
            // name does not pass for a footer.
            const QRegularExpression re(u"^\\s*"_s + v.join(u"\\s+"_s) + u"\\s*$"_s,
                                        QRegularExpression::MultilineOption);
            return texto.contains(re);
        };
        for (const auto &[contrato, s] : porContrato)
            QVERIFY2(linhaDeSomas(s), qPrintable(QStringLiteral("footer of contract %1").arg(contrato)));
        QVERIFY2(linhaDeSomas(geral), "summary");
        // With one or two contracts, the footers could hardly be told from the summary.
        QVERIFY(porContrato.size() > 3);
    }

    // A full filter state in the header; a long SIF list pushes the captions down on
    // every page; the tag lists' four columns at their places.
    void cabecalhoEColunas()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        executa(u"curto"_s);
        // Gives the height of the column captions on a page, or -1 if the caption is missing, so a
        // page without captions fails the comparisons made with it.
        auto topoLegendas = [](const est03::report::Page &p) {
            for (const auto &item : p.items)
                if (item.kind == est03::report::ItemKind::Text && item.text == u"Descrição")
                    return item.rect.top();
            return -1.0;
        };
        est03::report::Report *layout = w->ultimoLayout();
        QVERIFY(layout);
        auto doc = layout->produce();
        QVERIFY(doc->pageCount() >= 2);
        const double curto = topoLegendas(*doc->page(0));
        QVERIFY(curto > 0);
        // The four tag columns.
        std::set<int> colunas;
        // The left edges are taken in hundredths and rounded, so tiny differences in floating
        // point vanish. The set melts many tags into their distinct columns, which must be these
        // four and no others.
        for (const auto &item : doc->page(0)->items)
            if (item.kind == est03::report::ItemKind::Text && item.text == u"Etiqueta")
                colunas.insert(qRound((item.rect.left() - 21) * 100));
        QCOMPARE(colunas, (std::set<int>{635, 5567, 10500, 15432}));

        QStringList sif;
        // Codes 1000 to 1059, followed by 1234: 61 lines, enough for the list to wrap in the
        // header.
        for (int i = 0; i < 60; ++i)
            sif << QString::number(1000 + i);
        sif << u"1234"_s;
        controles(w).MemoSIF->setPlainText(sif.join(u'\n'));
        digita(controles(w).edCamara, u"2"_s, &TF_REstoqueGeral::edCamaraExit);
        controles(w).Chk_Periodo->setChecked(true);
        controles(w).DT_Inicial->setDate(QDate(2024, 1, 1));
        controles(w).DT_Final->setDate(QDate(2024, 12, 31));
        controles(w).ckbDataBase->setChecked(true);
        controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
        // Item 1 leaves blocked boxes out, and the check further down expects that the caption
        // about blocked production then disappears.
        controles(w).grpbxProducaoBloqueada->setItemIndex(1);
        const QString texto = textoPdf(executa(u"longo"_s));
        for (const QString &t : {u"Câmara: 2 - "_s, u"Produção: 01/01/2024 a 31/12/2024"_s, u"Data Base: 01/06/2024"_s,
                                 u"1000, 1001, 1002"_s, u"(Analítico)"_s})
            QVERIFY2(texto.contains(t), qPrintable(t));
        // With an as-of date, the header shows "Data Base:" in place of "Estoque em:".
        QVERIFY(!texto.contains(u"Estoque em:"_s));
        QVERIFY(!texto.contains(u"Bloqueada"_s));
        auto longo = w->ultimoLayout()->produce();
        QVERIFY(longo->pageCount() >= 1);
        // The captions must be lower by more than 3 units on all pages, not just on the first,
        // where the short run was measured.
        for (int i = 0; i < longo->pageCount(); ++i)
            QVERIFY2(topoLegendas(*longo->page(i)) > curto + 3, qPrintable(QString::number(i)));
    }

    // The run's refusals, with what they leave written.
    void recusas_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("mensagem");
        // Whether the run had already cleared the old list rows when it refused. The first three
        // refusals come before that step, the as-of date's comes after it.
        QTest::addColumn<bool>("listasApagadas");
        QTest::newRow("mix without a mix") << u"mix"_s
                                           << u"ATENÇÃO! É necessário informar o Mix de Produto. Por favor verifique."_s
                                           << false;
        QTest::newRow("slaughter class without Tendal alone")
            << u"abate"_s << u"ATENÇÃO! A quebra por Classificação Abate só é possível para produtos do tipo Tendal."_s
            << false;
        QTest::newRow("inverted production period") << u"periodo"_s << u"Período de Produção inválido!"_s << false;
        QTest::newRow("as-of date with shipped labels without exit date")
            << u"database"_s
            << u"OPERAÇÃO NÃO PERMITIDA!  Não é possivel utilizar a opção de Filtro por Data Base existem etiquetas "
               "expedidas ou canceladas sem registro no campo data movimentação saída"_s
            << true;
    }
    void recusas()
    {
        QFETCH(QString, estado);
        QFETCH(QString, mensagem);
        QFETCH(bool, listasApagadas);
        fx->exec(u"DELETE FROM KELDA.CLAUSULA_IN"_s);
        // A marker row under key 2, the key that the SIF list is written to; whether it is still
        // there after the refusal shows how far the run got.
        fx->exec(u"INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 999)"_s);
        qint64 etiqueta = 0;
        if (estado == u"mix") {
            controles(w).ckbMixProduto->setChecked(true);
        } else if (estado == u"abate") {
            // Chooses another break than the contract one; ticking Desossa then breaks its rule
            // that Tendal stands alone.
            controles(w).cmbQuebra->setCurrentIndex(11);
            controles(w).chkDesossa->setChecked(true);
        } else if (estado == u"periodo") {
            controles(w).Chk_Periodo->setChecked(true);
            controles(w).DT_Inicial->setDate(QDate(2024, 6, 10));
            controles(w).DT_Final->setDate(QDate(2024, 6, 1));
        } else {
            controles(w).ckbDataBase->setChecked(true);
            controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
            etiqueta = 1;
            // Makes one label of warehouse 1 shipped without an exit date, the state that the
            // as-of filter refuses. The recent production date lets the restoring statement at the
            // end find it, as the plant's other labels are much older.
            fx->exec(u"UPDATE KELDA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1, DATA_MOVIMENTACAO_SAIDA = NULL, "
                     "DATA_PRODUCAO = SYSDATE - 2 WHERE ID = (SELECT MIN(ID) FROM KELDA_PCP.LOTE_ENTRADA "
                     "WHERE CODIGO_ALMOXARIFADO = 1)"_s);
        }
        const QString pdf = fx->dir() + u"/recusa.pdf"_s;
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        // executa() is not used here, because the exception would pass through it; the path is set
        // by hand and the call is wrapped directly.
        QVERIFY_THROWS_EXCEPTION(est03::ui::AbortError, w->Imprime_Visualiza(nullptr));
        QCOMPARE(fx->messageTexts(), QStringList{mensagem});
        QVERIFY(!QFile::exists(pdf));
        est03::db::Query q;
        q.setSqlText(u"SELECT COUNT(*) N FROM KELDA.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = 999"_s);
        q.open();
        QCOMPARE(q.field(0).asInteger(), listasApagadas ? 0 : 1);
        // Takes the label out of the shipped state again, or later runs with an as-of date would
        // be refused as well.
        if (etiqueta)
            fx->exec(u"UPDATE KELDA_PCP.LOTE_ENTRADA SET EXPEDIDO = 0 WHERE EXPEDIDO = 1 AND "
                     "DATA_MOVIMENTACAO_SAIDA IS NULL AND DATA_PRODUCAO > SYSDATE - 3"_s);
    }

    // The list memos: blank lines skipped, bad lines reported and left out.
    void listasDaJanela()
    {
        // One good line, an empty one, a bad one and one with a leading blank: 12 and 34 have to
        // survive, and the empty line must give no message.
        controles(w).MemoSIF->setPlainText(u"12\n\nabc\n 34"_s);
        controles(w).memoLoteAbate->setPlainText(u"x"_s);
        executa();
        // The order matters: the lot list is read before the SIF list, so its bad line is reported
        // first.
        QCOMPARE(fx->messageTexts(), (QStringList{u"Campo Inválido: x"_s, u"Campo Inválido: abc"_s}));
        const est03::estoque::FiltroEstoque &f = w->relatorio().filtro();
        QCOMPARE(f.cabecalhoSIF, u"12, 34"_s);
        QCOMPARE(f.cabecalhoEspecieMovimento, u"<Todos>"_s);
        QCOMPARE(f.utilizaFiltroSIF, 1.0);
        // The lot filter counts as in use although its one line was bad, and the table below holds
        // no row for it.
        QCOMPARE(f.utilizaFiltroLote, 1.0);
        est03::db::Query q;
        q.setSqlText(u"SELECT CHAVE, NUMERO FROM KELDA.CLAUSULA_IN ORDER BY CHAVE, NUMERO"_s);
        QStringList linhas;
        for (q.open(); !q.eof(); q.next())
            linhas << q.field(0).asString() + u':' + q.field(1).asString();
        // Just the two SIF codes are left under key 2; rows from earlier runs must be gone.
        QCOMPARE(linhas, (QStringList{u"2:12"_s, u"2:34"_s}));
    }

    // A line code that matches no line ends the run with an error.
    void linhaInexistenteEQuebraPorFazer()
    {
        controles(w).edLinha->setText(u"987654"_s);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->Imprime_Visualiza(nullptr));
        // Taken back to 0 so that the second half is not stopped by the same error.
        controles(w).edLinha->setText(u"0"_s);
        // A break outside the list makes nothing, and says nothing.
        fx->clearLog();
        controles(w).cmbQuebra->setCurrentIndex(-1);
        const QString pdf = fx->dir() + u"/nenhuma.pdf"_s;
        w->setArquivoPdf(pdf);
        w->Imprime_Visualiza(nullptr);
        // The exception check above ran without a path being set here, so this file's absence
        // speaks for the second run alone.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(fx->messages.isEmpty());
    }

    // "Visualiza" previews in a window that is released on close; "Imprime" goes to the
    // printer and makes no preview.
    void visualizaEImprime()
    {
        {
            // Set up before the call, since ExecutaVisualiza() returns only when the preview has
            // closed. The inner block ends the driver before the printer dialog gets its own.
            ModalDriver previa(TF_Preview::staticMetaObject, {});
            w->ExecutaVisualiza(w->B_Visualiza);
            QVERIFY(previa.met());
        }
        QVERIFY(F_Preview.isNull());
        QCOMPARE(w->ultimoLayout()->deviceType(), est03::report::DeviceType::Screen);

        // Starts as true, so that the check below fails if the printer dialog never calls back.
        bool previaAberta = true;
        ModalDriver dialogo(QPrintDialog::staticMetaObject, [&](QWidget *) { previaAberta = !F_Preview.isNull(); });
        // An empty path sends the run to the printer instead of to a file.
        w->setArquivoPdf(QString());
        w->ExecutaImprime(w->B_Imprime);
        QVERIFY(dialogo.met());
        QVERIFY(!previaAberta);
        QCOMPARE(w->ultimoLayout()->deviceType(), est03::report::DeviceType::Printer);
    }

    // The preview shows page 1 while the rest are made; closing it stops the run and the
    // queries close. Left open, it ends with the pages that printing makes.
    void previaMostraAPrimeiraPaginaJa()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        est03::report::Report &layout = w->relatorio().layout(est03::estoque::quebra(kQuebraContrato), true);
        // A fixed time of printing, because the pages of two runs are compared as text further
        // down and would differ in their clock line.
        layout.clock = [] { return QDateTime(QDate(2026, 11, 30), QTime(8, 0)); };
        bool primeiraAntes = false;
        int feitas = 0;
        // Queued before the preview is opened: the call below blocks in the preview's own event
        // loop, and the timer fires inside it.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<TF_Preview *>(QApplication::activeModalWidget()));
            est03::report::Viewer *v = F_Preview->ppViewer1;
            QCOMPARE(v->absolutePageNo(), 1);
            // True if the preview is up while pages are still being made. It is carried out of the
            // lambda, so that the failure can be reported with its own message.
            primeiraAntes = v->producing() && !v->document()->ended();
            // The main query must be open exactly as long as pages are still being made.
            QCOMPARE(principal().active(), primeiraAntes);
            F_Preview->close();
            // The number of pages made when the preview was closed; the complete run later must
            // have more.
            feitas = v->document()->pageCount();
            QVERIFY(!v->producing());
        });
        w->ExecutaVisualiza(w->B_Visualiza);
        QVERIFY2(primeiraAntes, "the preview came up after its last page was made");
        QVERIFY(feitas >= 1);
        QVERIFY(!principal().active());
        QVERIFY(!w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas->consulta().active());
        // Besides the two queries checked above, no other statement of the connection may be left
        // half read.
        QCOMPARE(instrucoesEmCurso(fx->handle()), 0);

        QString previa, umaPassada;
        int paginas = 0;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<TF_Preview *>(QApplication::activeModalWidget()));
            est03::report::Viewer *v = F_Preview->ppViewer1;
            // Keeps handling events while it waits, which the making of the remaining pages needs,
            // and gives up after a minute.
            QTRY_VERIFY_WITH_TIMEOUT(!v->producing(), 60000);
            QVERIFY(v->document()->complete());
            // Left open after its last page, the preview holds no cursor and no read state.
            QVERIFY(!principal().active());
            // Autocommit is on just when no transaction is open, so this shows that the reading
            // transaction has ended too.
            QVERIFY(sqlite3_get_autocommit(fx->handle()));
            paginas = v->pageCount();
            for (int i = 0; i < paginas; ++i)
                previa += est03::report::Document::dump(*v->document()->page(i));
            // The same layout made in one pass while the preview is still open; its pages must
            // match those made piece by piece.
            const auto doc = layout.produce();
            for (int i = 0; i < doc->pageCount(); ++i)
                umaPassada += est03::report::Document::dump(*doc->page(i));
            F_Preview->close();
        });
        w->ExecutaVisualiza(w->B_Visualiza);
        // Proves that closing the first preview really cut the run short.
        QVERIFY(paginas > feitas);
        QVERIFY(previa == umaPassada);
        // Gives the layout its own clock back.
        layout.clock = nullptr;
    }

    // The preview reads its first rows' tags by statements of their own, so that page 1
    // waits for no reading of every label; a file is made whole, and walks from row 1.
    void primeirasLinhasPorSaida()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        est03::estoque::RelatorioEstoque &rel = w->relatorio();
        std::vector<bool> passeio;   // whether the walk was open, row by row
        // Notes for each row read whether the tag walk was already open; the same hook serves the
        // preview and then the file.
        rel.aoLerLinha = [&] {
            passeio.push_back(rel.consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas->consulta().active());
        };
        {
            ModalDriver previa(TF_Preview::staticMetaObject, {});
            w->ExecutaVisualiza(w->B_Visualiza);
            QVERIFY(previa.met());
        }
        QVERIFY(!passeio.empty());
        // The preview's first row must have got its tags without the walk.
        QVERIFY(!passeio.front());
        // Drops the preview's entries, so that what follows describes the file run alone.
        passeio.clear();
        const QString pdf = executa(u"passeio"_s);
        rel.aoLerLinha = nullptr;
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(passeio.size() > 1);
        // In a file run the walk is open from the first row on, so a single false entry is a
        // failure.
        QVERIFY(std::all_of(passeio.cbegin(), passeio.cend(), [](bool aberto) { return aberto; }));
        QVERIFY(fx->messages.isEmpty());
    }

    // Cancel in the progress box ends a written run at once: no error, no file, the
    // queries closed, and the window runs again.
    void cancelaNaJanela()
    {
        digita(controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        // With no delay the box appears at once; otherwise a short run could end before there was
        // anything to cancel.
        w->setAtrasoProgresso(0);
        const QString pdf = fx->dir() + u"/cancelado.pdf"_s;
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        bool cancelou = false;
        // Fires while the run handles its events. If the box is not there yet, cancelou stays
        // false and the check after the click fails.
        QTimer::singleShot(0, this, [&] {
            if (auto *caixa = w->findChild<QProgressDialog *>()) {
                QVERIFY(caixa->isVisible());
                caixa->cancel();
                cancelou = true;
            }
        });
        // click() returns when the run is over, so the checks below see its final state.
        w->B_Imprime->click();
        QVERIFY(cancelou);
        QVERIFY(!QFile::exists(pdf));
        // The unfinished output kept under this ending must be cleared away as well, not just the
        // final name.
        QVERIFY(!QFile::exists(pdf + u".parcial"_s));
        QVERIFY(!principal().active());
        QVERIFY(!w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas->consulta().active());
        QCOMPARE(instrucoesEmCurso(fx->handle()), 0);
        QVERIFY(fx->messages.isEmpty());
        QVERIFY(w->findChild<QProgressDialog *>() == nullptr);

        // A delay of a minute keeps the box away, so this second run goes through in the same
        // window and writes the file that was cancelled before.
        w->setAtrasoProgresso(1000 * 60);
        w->B_Imprime->click();
        QVERIFY(QFileInfo(pdf).size() > 0);

        // On the printer, the box goes once the pages are made, before the printer dialog.
        w->setAtrasoProgresso(0);
        w->setArquivoPdf(QString());
        // caixaNoDialogo starts as true and is cleared just by seeing the dialog without a box, so
        // a dialog that never came cannot pass.
        bool caixaVista = false, caixaNoDialogo = true, dialogo = false;
        QTimer vigia;
        // An interval of 0 fires on each pass of the event loop, often enough to see both the
        // short life of the box and the moment of the dialog.
        vigia.setInterval(0);
        connect(&vigia, &QTimer::timeout, this, [&] {
            caixaVista = caixaVista || w->findChild<QProgressDialog *>() != nullptr;
            if (auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                dialogo = true;
                caixaNoDialogo = w->findChild<QProgressDialog *>() != nullptr;
                // Turns the printer dialog down, so that nothing is printed and the click below
                // can return.
                d->reject();
            }
        });
        vigia.start();
        w->B_Imprime->click();
        // Stopped at once, since its slot writes to the local variables read below.
        vigia.stop();
        QVERIFY(caixaVista);
        QVERIFY(dialogo);
        QVERIFY(!caixaNoDialogo);
        w->setAtrasoProgresso(1000);
    }
};

// A full QApplication is needed here, as the tests open real windows and dialogs.
QTEST_MAIN(tst_RelatorioContrato)
#include "tst_relatorio_contrato.moc"
