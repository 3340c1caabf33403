/*
 * Raises errors the way a window's handler does and checks what the user gets: a translated
 * sentence, the raw text when no translation can be had, or a list of accounting inconsistencies.
 * Each test builds its own database, then sends an error through guarded() or straight to
 * Translate(). A ModalDriver is set up before the error is raised, because a modal window holds up
 * the test until it closes and can only be inspected from the driver's callback. init() points the
 * global F_Erro and the application's exception handler at a fresh window, and cleanup() detaches
 * that handler before the window is destroyed.
 */
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestPlant.h"

#include "ui/common/DBGrid.h"
#include "ui/common/EventGuard.h"
#include "ui/common/SummaryGrid.h"
#include "ui/common/U_Erro.h"
#include "ui/common/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QtTest>

using namespace est03::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// The plant file with the statements it runs kept; not installed: a bare SQLite file that
// can run none of the host's routines.
TestPlant::Options tracedPlant(bool installed = true)
{
    TestPlant::Options o;
    o.schema = o.routines = installed;
    o.traceStatements = true;
    return o;
}

// Runs a statement the way a window's handler does: its error goes to the handler.
void runGuarded(const QString &sql)
{
    // The query is local to the lambda, so when execSql() throws it is already destroyed by the
    // time the handler opens a modal window.
    guarded([&] {
        est03::db::Query q;
        q.setSqlText(sql);
        q.execSql();
    });
}

// Both texts are pasted into quoted literals, so they must not contain an apostrophe. Key "11"
// gives document DOC-11, which the report check looks for.
void recordInconsistency(TestPlant &db, const QString &key, const QString &description)
{
    db.exec(u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.INCLUI_INCONSISTENCIA(1, SYSDATE, '"_s + key
            + u"', 'NF', 'DOC-"_s + key + u"', '"_s + description + u"'); END;"_s);
}

bool traceHas(const QStringList &trace, const QString &what)
{
    return std::any_of(trace.cbegin(), trace.cend(),
                       [&](const QString &s) { return s.contains(what, Qt::CaseInsensitive); });
}

} // namespace

class TestErro : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void friendlySentenceAndTechnicalText();
    void untranslatableErrorShowsRawText();
    void inconsistenciesListedThenCleared();
    void noInconsistenciesShowNothing();
    void failingListStillClears();

private:
    // Null until a test builds the plant it needs; init() cannot do it because the options differ
    // between tests.
    std::unique_ptr<TestPlant> m_db;
    std::unique_ptr<TF_Erro> m_erro;
};

void TestErro::init()
{
    m_erro = std::make_unique<TF_Erro>();
    F_Erro = m_erro.get();
    setApplicationExceptionHandler([](std::exception_ptr e) { F_Erro->Translate(nullptr, e); });
}

void TestErro::cleanup()
{
    setApplicationExceptionHandler({});
    m_erro.reset();
    m_db.reset();
}

void TestErro::friendlySentenceAndTechnicalText()
{
    m_db = std::make_unique<TestPlant>(tracedPlant());
    // The stored text is only the code, while the raised message goes on with the constraint name,
    // so the lookup cannot depend on the whole message being equal.
    m_db->exec(u"insert into kelda.mensagem_erro (id_mensagem_erro, texto_erro, mensagem) "
               "values (1, 'ORA-00001', 'Registro já cadastrado. Verifique os dados informados.')"_s);
    const QString raw = u"ORA-00001: restrição exclusiva (KELDA.PK_PRODUTO) violada"_s;

    QString shown;
    QString clipboard;
    bool closedByEnter = false;
    ModalDriver watch([&](QWidget *w) {
        // A failed check returns from this lambda, not from the test. The values are therefore
        // copied out and compared once the window has closed.
        QCOMPARE(w, m_erro.get());
        QApplication::setActiveWindow(w);
        // The application has no focus widget until one of its windows is active, so the focus
        // check below has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(w));
        shown = m_erro->Memo1->toPlainText();
        QCOMPARE(QApplication::focusWidget(), m_erro->Memo1);
        m_erro->Copiarinformaestcnicas1->trigger();
        clipboard = QGuiApplication::clipboard()->text();
        // The key goes to the memo, which has the focus, and must still close the window as
        // accepted rather than stay in the text.
        QTest::keyClick(m_erro->Memo1, Qt::Key_Return);
        closedByEnter = !w->isVisible();
    });
    guarded([&] { throw est03::db::DbError(raw); });

    QVERIFY(watch.met());
    QCOMPARE(shown, u"Registro já cadastrado. Verifique os dados informados."_s);
    QCOMPARE(m_erro->mensagemTecnica(), raw);
    QCOMPARE(clipboard, u"****** Mensagem Exibida ******\r\n"
                        "Registro já cadastrado. Verifique os dados informados.\r\n"
                        "\r\n"
                        "****** Mensagem Técnica ******\r\n"_s
                            + raw + u"\r\n"_s);
    QVERIFY(closedByEnter);
    QCOMPARE(m_erro->result(), int(QDialog::Accepted));
}

void TestErro::untranslatableErrorShowsRawText()
{
    // A bare SQLite file: the translation routine does not exist there.
    m_db = std::make_unique<TestPlant>(tracedPlant(false));
    // The file itself opens, so what fails below is the translation and not the connection.
    QVERIFY(m_db->ok());
    const QString raw = u"ORA-01722: número inválido"_s;

    QString shown;
    ModalDriver watch([&](QWidget *) { shown = m_erro->Memo1->toPlainText(); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^error message not translated"_s));
    guarded([&] { throw est03::db::DbError(raw); });

    QVERIFY(watch.met());
    QCOMPARE(shown, raw);
    QCOMPARE(m_erro->mensagemTecnica(), raw);
}

void TestErro::inconsistenciesListedThenCleared()
{
    m_db = std::make_unique<TestPlant>(tracedPlant());
    // The inconsistencies are recorded for company 1, so it is given a name and made current
    // first; that name is expected back in sEmpresaContabil.
    m_db->exec(u"insert into kelda_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Ação')"_s);
    m_db->exec(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(1); END;"_s);
    recordInconsistency(*m_db, u"10"_s, u"Conta contábil sem centro de custo"_s);
    recordInconsistency(*m_db, u"11"_s, u"Histórico padrão inexistente"_s);
    const QString hoje = est03::datetime::formatDate(est03::datetime::serverNow().date());

    // -1 cannot be taken for a real count if the callback never gets as far as the grid.
    int rows = -1;
    QString footer;
    QStringList titles;
    QString empresa;
    QString periodo;
    QString page;
    ModalDriver watch([&](QWidget *w) {
        auto *janela = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        QVERIFY(janela);
        QCOMPARE(janela->windowTitle(), u"Inconsistências Contábeis"_s);
        DBGrid *grid = janela->cxGrid1->view();
        rows = grid->model()->rowCount();
        footer = janela->cxGrid1->footerText(u"CODIGO_EMPRESA"_s);
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        empresa = janela->sEmpresaContabil;
        periodo = janela->sPeriodoContabil;
        // The report belongs to the window, so it is produced and dumped to text here; after the
        // modal loop the window's global pointer is expected to be null.
        auto doc = janela->Relatorio->produce();
        QVERIFY(doc && doc->pageCount() == 1);
        page = est03::report::Document::dump(*doc->page(0));
    });
    // The host's accounting check raises its error inside a handler.
    runGuarded(u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.VERIFICA_INCONSISTENCIA; END;"_s);

    QVERIFY(watch.met());
    QCOMPARE(rows, 2);
    QCOMPARE(footer, u"Total:2"_s);
    QCOMPARE(titles, (QStringList{u"Empresa"_s, u"Data"_s, u"Chave"_s, u"Espécie"_s, u"Documento"_s,
                                  u"Descrição"_s}));
    // Only the unaccented letters come back in upper case: "Frigorífico Ação" keeps its í, ç and ã
    // as they were.
    QCOMPARE(empresa, u"FRIGORíFICO AçãO"_s);
    // Both rows are stamped with SYSDATE, so the period starts and ends on the same day.
    QCOMPARE(periodo, hoje + u" a "_s + hoje);
    for (const QString &text : {u"Relação Inconsistências Contabilização"_s, empresa, periodo,
                                u"Conta contábil sem centro de custo"_s, u"Histórico padrão inexistente"_s,
                                u"DOC-11"_s, u"Kelda - Sistemas Corporativos - RB"_s})
        QVERIFY2(page.contains(text), qPrintable(text));
    // No error message on this path, and the recorded rows are gone.
    QVERIFY(m_erro->mensagemTecnica().isEmpty());
    QCOMPARE(m_db->scalar(u"select count(*) from kelda_fis.inconsistencia_contabilizacao"_s).toInt(), 0);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
}

void TestErro::noInconsistenciesShowNothing()
{
    m_db = std::make_unique<TestPlant>(tracedPlant());
    // Throws away the statements run while the plant was built, so the next trace holds only what
    // Translate() causes.
    m_db->takeTrace();
    ModalDriver watch;
    m_erro->Translate(nullptr, u"ORA-20500: CTB_ONLINE - falha na contabilização"_s);

    QVERIFY(!watch.met());
    const QStringList trace = m_db->takeTrace();
    // An empty table looks the same whether or not it was cleared, so the trace is the only
    // evidence that the routines ran.
    QVERIFY(traceHas(trace, u"GRAVA_INCONSISTENCIA"_s));
    QVERIFY(traceHas(trace, u"ZERA_INCONSISTENCIA"_s));
    QVERIFY(traceHas(trace, u"DELETE"_s));
    QVERIFY(m_erro->mensagemTecnica().isEmpty());
}

void TestErro::failingListStillClears()
{
    m_db = std::make_unique<TestPlant>(tracedPlant());
    // With one row recorded, the final count of zero proves that the clearing happened despite the
    // failure.
    recordInconsistency(*m_db, u"10"_s, u"Conta contábil sem centro de custo"_s);
    // The window cannot be made: the company name cannot be read.
    QCOMPARE(sqlite3_exec(m_db->handle(), "DROP TABLE KELDA_FIS__EMPRESA", nullptr, nullptr, nullptr), SQLITE_OK);

    ModalDriver watch;
    bool passedOn = false;
    try {
        // Called directly and not through guarded(), so the error from building the window comes
        // out to the catch below instead of going back to the handler.
        m_erro->Translate(nullptr, u"ORA-20500: CTB_ONLINE"_s);
    } catch (const est03::db::DbError &) {
        passedOn = true;
    }
    QVERIFY(passedOn);
    QVERIFY(!watch.met());
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
    QCOMPARE(m_db->scalar(u"select count(*) from kelda_fis.inconsistencia_contabilizacao"_s).toInt(), 0);
}

QTEST_MAIN(TestErro)
#include "tst_erro.moc"
