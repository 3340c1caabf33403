/*
 * Drives the base windows and their grids with real key presses and mouse clicks, over a fresh
 * plant database for each test row. init() installs an application exception handler that collects
 * error messages, so a test can check which errors reached it and which did not. The groups cover
 * Enter and Escape, sorting by a click on a column title, the guard around a print run, switching
 * languages, the preview's lifetime, and a grid and its query keeping the same record. The windows
 * are shown and made active first, because focus and key handling depend on it.
 */
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestPlant.h"

#include "ui/common/C_Consult_Form5.h"
#include "ui/common/C_Form5.h"
#include "ui/common/C_Print_Form5.h"
#include "ui/common/DBGrid.h"
#include "ui/common/EventGuard.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/SummaryGrid.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "ui/common/U_Preview.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace est03::ui;
using est03::db::Query;
using namespace Qt::Literals::StringLiterals;

namespace {

// The species table with rows whose order by code differs from their order by name.
void fillSpecies(TestPlant &db)
{
    // By code the rows run A1, B2, C3; by name they run Abate, Transferência, Venda, which is B2,
    // C3, A1. A sort that did nothing therefore shows up.
    db.exec(u"insert into kelda_mat.especie (codigo_especie, descricao) values ('A1', 'Venda')"_s);
    db.exec(u"insert into kelda_mat.especie (codigo_especie, descricao) values ('B2', 'Abate')"_s);
    db.exec(u"insert into kelda_mat.especie (codigo_especie, descricao) values ('C3', 'Transferência')"_s);
}

// The controls every Enter case needs, in tab order.
struct Fields
{
    QLineEdit *edit1;
    QLineEdit *edit2;
    QPlainTextEdit *memo;
    DBGrid *grid;
    SummaryGrid *summary;
    QLineEdit *edit3;

    // Qt's tab order follows the order in which the children are created, so edit1 leads to edit2
    // and the summary grid leads to edit3. The Enter cases rely on this, so a new control must not
    // be put between those pairs.
    Fields(QWidget *client, Query *q)
    {
        auto *v = new QVBoxLayout(client);
        edit1 = new QLineEdit(client);
        edit2 = new QLineEdit(client);
        memo = new QPlainTextEdit(client);
        grid = new DBGrid(client);
        grid->setQuery(q);
        summary = new SummaryGrid(client);
        edit3 = new QLineEdit(client);
        for (QWidget *w : {static_cast<QWidget *>(edit1), static_cast<QWidget *>(edit2), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(grid), static_cast<QWidget *>(summary),
                           static_cast<QWidget *>(edit3)})
            v->addWidget(w);
    }
};

// Stands in for a report window: the click handler counts its runs and then calls whatever the
// test put in body. The count goes up before the body is called, so a run that throws is counted
// too.
class PrintWindow : public TF_Print_Form5
{
public:
    int runs = 0;
    std::function<void()> body;

protected:
    void B_VisualizaClick(QObject *) override
    {
        ++runs;
        if (body)
            body();
    }
};

// A field whose exit handler refuses the value.
class RefusingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent *e) override
    {
        // The base class handles the event first, so the edit has finished losing the focus when
        // the error is raised. The throw stays inside guarded() because Qt does not support
        // exceptions that leave an event handler; the message arrives at the application handler
        // instead.
        QLineEdit::focusOutEvent(e);
        guarded([] { throw est03::db::DbError(u"Código inválido"_s); });
    }
};

// A QVERIFY that fails in here marks the test as failed but returns from this helper alone, so the
// caller still runs on.
void showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row of one,
// so neither the database nor the collected messages carry over from row to row.
class TestBaseWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterKey_data();
    void enterKey();
    void escapeClosesThroughSair();

    void sortedText_data();
    void sortedText();
    void titleClicksLeaveOneOrderBy();

    void guardedRunIgnoresReentry();
    void guardedRunErrorReachesHandlerWithFlagReset();
    void exitHandlerErrorStopsRun();

    void translationsFollowDispatcher();
    void previewShowsReportAndReleases();

    void gridFollowsQueryRecord();

private:
    std::unique_ptr<TestPlant> m_db;
    // Messages that reached the application handler during the current test, in order; an empty
    // list means that no error got that far.
    QStringList m_handled;
};

void TestBaseWindows::init()
{
    // The plant is adopted under the default connection name, where the queries of the tests and
    // windows find it.
    m_db = std::make_unique<TestPlant>();
    QVERIFY(m_db->ok());
    m_handled.clear();
    setApplicationExceptionHandler([this](std::exception_ptr e) { m_handled << exceptionMessage(e); });
}

void TestBaseWindows::cleanup()
{
    // The handler holds references to this object, and in one test to locals that are gone by now,
    // so it is removed before anything else is torn down.
    setApplicationExceptionHandler({});
    m_db.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || std::none_of(
        QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
        [](QWidget *w) { return w->isVisible(); }));
}

void TestBaseWindows::enterKey_data()
{
    QTest::addColumn<bool>("printWindow");
    QTest::addColumn<QString>("start");        // control that has the focus
    QTest::addColumn<int>("startColumn");      // grid column before Enter
    QTest::addColumn<QString>("focusAfter");   // control that has the focus afterwards
    QTest::addColumn<int>("columnAfter");      // grid column afterwards (-1: not a grid)

    // Both window kinds share these four cases, which makes eight rows; the two rows after the
    // loop hold the one difference between them, the summary grid.
    for (bool print : {false, true}) {
        const QByteArray w = print ? "print: " : "family: ";
        QTest::newRow(QByteArray(w + "edit moves on").constData()) << print << u"edit1"_s << -1 << u"edit2"_s << -1;
        QTest::newRow(QByteArray(w + "memo keeps Enter").constData()) << print << u"memo"_s << -1 << u"memo"_s << -1;
        QTest::newRow(QByteArray(w + "grid next column").constData()) << print << u"grid"_s << 0 << u"grid"_s << 1;
        // The query has two columns, so column 1 is the last one and Enter goes back to column 0
        // without leaving the grid.
        QTest::newRow(QByteArray(w + "grid last column wraps").constData()) << print << u"grid"_s << 1 << u"grid"_s << 0;
    }
    QTest::newRow("family: summary grid keeps Enter") << false << u"summary"_s << -1 << u"summary"_s << -1;
    // edit3 comes right after the summary grid in tab order, so that is where Enter leads in a
    // print window.
    QTest::newRow("print: summary grid moves on") << true << u"summary"_s << -1 << u"edit3"_s << -1;
}

void TestBaseWindows::enterKey()
{
    QFETCH(bool, printWindow);
    QFETCH(QString, start);
    QFETCH(int, startColumn);
    QFETCH(QString, focusAfter);
    QFETCH(int, columnAfter);

    fillSpecies(*m_db);
    Query q;
    q.setSqlText(u"select codigo_especie, descricao from kelda_mat.especie"_s);
    q.setBuffered(true);

    std::unique_ptr<QDialog> window;
    if (printWindow)
        window = std::make_unique<PrintWindow>();
    else
        window = std::make_unique<TF_Single_Form5>();
    // QDialog has no clientArea(), so the pointer is cast back to the class that was created just
    // above.
    QWidget *client = printWindow ? static_cast<TF_Print_Form5 *>(window.get())->clientArea()
                                  : static_cast<TF_Single_Form5 *>(window.get())->clientArea();
    if (printWindow)
        window->setFixedSize(480, 500);
    else
        window->resize(480, 500);
    Fields f(client, &q);
    q.open();
    // The summary grid is entered by its inner view, since that is the widget that holds the focus
    // and receives the key.
    const QHash<QString, QWidget *> byName{{u"edit1"_s, f.edit1}, {u"edit2"_s, f.edit2}, {u"memo"_s, f.memo},
                                           {u"grid"_s, f.grid},   {u"summary"_s, f.summary->view()},
                                           {u"edit3"_s, f.edit3}};
    showActive(window.get());

    QWidget *from = byName.value(start);
    from->setFocus();
    // Without the focus in place the key press would prove nothing, so this is checked before it
    // is sent.
    QCOMPARE(QApplication::focusWidget(), from);
    // The cell is chosen after the query was opened, because a grid without rows has no cell in
    // row 0.
    if (startColumn >= 0)
        f.grid->setCurrentIndex(f.grid->model()->index(0, startColumn));
    const QString memoBefore = f.memo->toPlainText();

    QTest::keyClick(from, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), byName.value(focusAfter));
    if (columnAfter >= 0)
        QCOMPARE(f.grid->currentIndex().column(), columnAfter);
    // Keeping the focus is not enough: the memo must also have taken the key as a line break, so
    // an empty memo now holds one newline.
    if (start == u"memo")
        QCOMPARE(f.memo->toPlainText(), memoBefore + u'\n');
    window->close();
    f.grid->setQuery(nullptr);
}

void TestBaseWindows::escapeClosesThroughSair()
{
    TF_Single_Form5 window;
    int sairClicks = 0;
    // Counting the clicks tells closing through the button apart from a dialog that Escape merely
    // rejects, which would also end up hidden.
    connect(window.B_Sair, &QToolButton::clicked, this, [&] { ++sairClicks; });
    auto *edit = new QLineEdit(window.clientArea());
    showActive(&window);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(sairClicks, 1);
    QVERIFY(!window.isVisible());
}

void TestBaseWindows::sortedText_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");

    const QString select = u"select codigo, nome from t"_s;
    // Without a marker both markers are appended, and the new clause follows with the field name
    // in quotes.
    QTest::newRow("no marker")
        << QStringList{select} << u"NOME"_s
        << QStringList{select, u"/* Clausula WHERE */"_s, u"/* Clausula ORDER BY */"_s, u"ORDER BY \"NOME\""_s};
    // Everything behind the marker is dropped, so "order by codigo" gives way to the new clause.
    // No WHERE marker is added in this case.
    QTest::newRow("marker replaces the old clause")
        << QStringList{select, u"where x = 1"_s, u"/* Clausula ORDER BY */"_s, u"order by codigo"_s}
        << u"NOME"_s
        << QStringList{select, u"where x = 1"_s, u"/* Clausula ORDER BY */"_s, u"ORDER BY \"NOME\""_s};
    // The text is cut at the second marker. Cutting at the first would lose the other half of the
    // union.
    QTest::newRow("last marker counts")
        << QStringList{select, u"/* Clausula ORDER BY */"_s, u"union all"_s, select, u"/* Clausula ORDER BY */"_s,
                       u"order by 1"_s}
        << u"CODIGO"_s
        << QStringList{select, u"/* Clausula ORDER BY */"_s, u"union all"_s, select, u"/* Clausula ORDER BY */"_s,
                       u"ORDER BY \"CODIGO\""_s};
    QTest::newRow("marker on the first line is kept")
        << QStringList{u"/* Clausula ORDER BY */ select 1 x"_s} << u"X"_s
        << QStringList{u"/* Clausula ORDER BY */ select 1 x"_s, u"/* Clausula WHERE */"_s,
                       u"/* Clausula ORDER BY */"_s, u"ORDER BY \"X\""_s};
    // The field A"B turns into "A""B", which SQL still reads as one quoted name.
    QTest::newRow("quote doubled")
        << QStringList{select} << u"A\"B"_s
        << QStringList{select, u"/* Clausula WHERE */"_s, u"/* Clausula ORDER BY */"_s, u"ORDER BY \"A\"\"B\""_s};
}

void TestBaseWindows::sortedText()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(TF_Consult_Form5::textoOrdenado(sql, field), expected);
}

void TestBaseWindows::titleClicksLeaveOneOrderBy()
{
    fillSpecies(*m_db);
    TF_Consult_Form5 window;
    Query q;
    q.setSql({u"select codigo_especie, descricao"_s, u"  from kelda_mat.especie"_s});
    auto *grid = new DBGrid(window.clientArea());
    (new QVBoxLayout(window.clientArea()))->addWidget(grid);
    grid->setQuery(&q);
    window.ligaCliqueTitulo(grid);
    q.open();
    showActive(&window);

    auto clickTitle = [&](const QString &field) {
        QHeaderView *header = grid->horizontalHeader();
        const int col = grid->queryModel()->columnOfField(field);
        QVERIFY(col >= 0);
        // The middle of the title, away from the edges where a press would start resizing the
        // column. A section at 80 that is 100 wide is clicked at x 130.
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    auto firstColumn = [&] {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, 0).data().toString();
        return values;
    };

    clickTitle(u"DESCRICAO"_s);
    QCOMPARE(firstColumn(), (QStringList{u"B2"_s, u"C3"_s, u"A1"_s}));   // sorted on the first click
    // This click meets the marker and clause left by the first one, so it has to replace the
    // clause and not add a second.
    clickTitle(u"CODIGO_ESPECIE"_s);
    QCOMPARE(firstColumn(), (QStringList{u"A1"_s, u"B2"_s, u"C3"_s}));

    // Read after both clicks: one line of each kind shows that repeated sorting does not make the
    // text grow.
    const QStringList lines = q.sql();
    auto countLines = [&](const QString &start) {
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(start); });
    };
    QCOMPARE(countLines(u"ORDER BY"_s), 1);
    QCOMPARE(countLines(u"/* Clausula ORDER BY */"_s), 1);
    QCOMPARE(countLines(u"/* Clausula WHERE */"_s), 1);
    QCOMPARE(q.sql().constLast(), u"ORDER BY \"CODIGO_ESPECIE\""_s);
    QVERIFY(m_handled.isEmpty());

    // A re-open that fails reaches the handler; the query keeps the new text, closed.
    q.setSql({u"select codigo_especie, descricao"_s, u"  from kelda_mat.especie"_s});
    q.open();
    bool failed = false;
    try {
        window.CliqueTitulo(grid, u"SEM_COLUNA"_s);   // called directly, the error leaves it
    } catch (const est03::db::DbError &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(!q.active());
    QCOMPARE(q.sql().constLast(), u"ORDER BY \"SEM_COLUNA\""_s);
    // The query stayed closed after the failed open, so the grid must not go on showing the old
    // rows.
    QCOMPARE(grid->model()->rowCount(), 0);
    // q is declared after the window and so is destroyed before the grid inside it; the grid has
    // to let go of it first.
    grid->setQuery(nullptr);
}

void TestBaseWindows::guardedRunIgnoresReentry()
{
    PrintWindow window;
    window.body = [&] {
        // The flag is already set while the run's own code executes; this is what turns the second
        // click away.
        QVERIFY(window.botaoClicado());
        // The second click of a quick double click arrives while the run processes events.
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        QApplication::processEvents();
    };
    showActive(&window);
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    // If the inner click got through, it would call this same body again, which clicks again, and
    // the count would go past 1.
    QCOMPARE(window.runs, 1);
    QVERIFY(!window.botaoClicado());
    QVERIFY(m_handled.isEmpty());
}

void TestBaseWindows::guardedRunErrorReachesHandlerWithFlagReset()
{
    PrintWindow window;
    // Starts as true, so the false expected below can only come from the handler having run after
    // the flag was reset.
    bool flagInHandler = true;
    // Replaces the handler from init() for this test, to read the flag at the moment the error
    // arrives.
    setApplicationExceptionHandler([&](std::exception_ptr e) {
        flagInHandler = window.botaoClicado();
        m_handled << exceptionMessage(e);
    });
    window.body = [] { throw est03::db::DbError(u"ORA-01722: invalid number"_s); };
    showActive(&window);

    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    QCOMPARE(m_handled, QStringList{u"ORA-01722: invalid number"_s});
    QVERIFY(!flagInHandler);

    // The silent stop reaches nobody, and the next click runs again.
    window.body = [] { abortSilently(); };
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    // The failed run counts as the first, so 2 means that neither the error nor the silent stop
    // left the button blocked.
    QCOMPARE(window.runs, 2);
    // Still the one message from the first click.
    QCOMPARE(m_handled.size(), 1);
}

void TestBaseWindows::exitHandlerErrorStopsRun()
{
    PrintWindow window;
    auto *edit = new RefusingEdit(window.clientArea());
    showActive(&window);
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);

    // The click makes the edit lose the focus, and its exit handler refuses the value. The error
    // must be reported once, the run must not start, and the flag must be off again.
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    QCOMPARE(window.runs, 0);
    QCOMPARE(m_handled, QStringList{u"Código inválido"_s});
    QVERIFY(!window.botaoClicado());
}

void TestBaseWindows::translationsFollowDispatcher()
{
    auto &dispatcher = est03::i18n::mainDispatcher();
    PrintWindow window;
    // The dispatcher is shared by the whole program, and a failed QCOMPARE returns at once. The
    // destructor puts language 1 back on either way out, so later tests do not start in another
    // language.
    struct Restore
    {
        ~Restore() { est03::i18n::mainDispatcher().setActiveLanguage(1); }
    } restore;

    // The window was built before this call, so the texts checked here show that an open window is
    // translated in place.
    dispatcher.setActiveLanguage(3);
    QCOMPARE(window.windowTitle(), u"Report"_s);
    QCOMPARE(window.B_Visualiza->text(), u"&View"_s);
    QCOMPARE(window.B_Sair->text(), u"E&xit"_s);
    QCOMPARE(window.B_Sair->hint(), u"Close the window"_s);
    QCOMPARE(messageTitle(MessageIcon::Question), u"Confirm"_s);

    dispatcher.setActiveLanguage(2);
    QCOMPARE(window.windowTitle(), u"Reporte"_s);
    QCOMPARE(window.B_Sair->text(), u"&Salir"_s);
    QCOMPARE(window.B_Imprime->hint(), u"Imprimir el informe"_s);
    QCOMPARE(messageTitle(MessageIcon::Warning), u"Advertencia"_s);
    QCOMPARE(messageButtonText(QMessageBox::Yes), u"&Sí"_s);
    QCOMPARE(messageButtonText(QMessageBox::Ignore), u"&Pasar por alto"_s);

    // Going back to the first language must bring the first texts back. The Yes button is expected
    // as "&Yes" here, although the window's own texts are Portuguese.
    dispatcher.setActiveLanguage(1);
    QCOMPARE(window.windowTitle(), u"Relatorio"_s);
    QCOMPARE(messageTitle(MessageIcon::Warning), u"Aviso"_s);
    QCOMPARE(messageButtonText(QMessageBox::Yes), u"&Yes"_s);
    QCOMPARE(window.B_Visualiza->text(), u"&Visualiza"_s);
    QCOMPARE(window.B_Visualiza->hint(), u"Exibir o relatório em vídeo"_s);
}

void TestBaseWindows::previewShowsReportAndReleases()
{
    fillSpecies(*m_db);
    Query q;
    q.setSqlText(u"select codigo_especie from kelda_mat.especie"_s);
    // The query, the pipeline and the report point to each other in this order, so they are
    // declared in it and destroyed in reverse.
    est03::report::DBPipeline pipeline(&q);
    est03::report::Report report;
    report.setPipeline(&pipeline);
    report.detail().setHeight(5);
    report.detail().add<est03::report::DataField>(u"codigo"_s)->setDataField(u"CODIGO_ESPECIE"_s);

    PrintWindow window;
    QPointer<TF_Preview> seen;
    // The watcher has to be in place before Preview(), since the checks right after that call
    // already expect the window to be gone.
    ModalDriver watch([&](QWidget *w) { seen = qobject_cast<TF_Preview *>(w); });
    window.Preview(&window, &report);
    QVERIFY(watch.met());
    // A null "seen" could also mean that the cast failed; the class name shows that a preview did
    // open, so null below means it was deleted.
    QCOMPARE(watch.windowClass(), u"TF_Preview"_s);
    QVERIFY(!seen);   // released when the preview closed
    QVERIFY(!F_Preview);
}

void TestBaseWindows::gridFollowsQueryRecord()
{
    fillSpecies(*m_db);
    Query q;
    q.setSqlText(u"select codigo_especie, descricao from kelda_mat.especie order by codigo_especie"_s);
    DBGrid grid;
    grid.setQuery(&q);
    // The last name is not a field of the query. The check column and the two real fields make the
    // three columns expected below, so the unknown name gets none.
    grid.queryModel()->setFieldColumns({u"DESCRICAO"_s, u"CODIGO_ESPECIE"_s, u"NAO_EXISTE"_s});
    grid.setCheckColumn(true);
    q.open();

    // The model follows the open: fixed columns in their order behind the check column.
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->columnCount(), 3);
    QCOMPARE(grid.queryModel()->fieldName(1), u"DESCRICAO"_s);
    QCOMPARE(grid.model()->index(0, 2).data().toString(), u"A1"_s);

    // Grid rows count from 0 and records from 1, so row 2 is record 3, and after seek(2) the grid
    // stands on row 1.
    grid.setCurrentRow(2);
    QCOMPARE(q.recNo(), 3);
    QCOMPARE(q.fieldByName(u"CODIGO_ESPECIE"_s).asString(), u"C3"_s);
    q.seek(2);
    // Carries the position the other way, from the query back to the grid.
    grid.syncFromQuery();
    QCOMPARE(grid.currentRow(), 1);

    // Column 0 is the check column, so this ticks the second row, which checkedRows() reports as
    // 1.
    QVERIFY(grid.model()->setData(grid.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(grid.queryModel()->checkedRows(), QList<int>{1});

    // Closing empties the grid and its ticks.
    q.close();
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(grid.queryModel()->checkedRows().isEmpty());
    grid.setQuery(nullptr);
}

// Creates the QApplication that the windows need and runs the private slots. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestBaseWindows)
#include "tst_basewindows.moc"
