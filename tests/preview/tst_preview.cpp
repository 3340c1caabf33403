/*
 * Drives the report preview as a user would, with clicks and keys, while its pages are still being
 * made. Rows go from a scratch SQLite table through a query and a pipeline into a Report, and the
 * Viewer turns them into pages in slices run from the event loop. All tests but one do their
 * checks inside runInPreview, during the modal Execute; firstPageBeforeTheLast uses a Viewer
 * alone. init() gives each test a new database and a 240-row report, and the tests that must catch
 * the work half done build their own with 20000 rows.
 */
#include "ui/common/U_Preview.h"

#include "TestPlant.h"
#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "ui/common/EventGuard.h"
#include "ui/common/NumEdit.h"
#include "ui/common/SpeedButton.h"

#include "platform/i18n/FormatSettings.h"
#include "platform/report/Document.h"
#include "platform/report/Viewer.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace est03::report;
using namespace Qt::Literals::StringLiterals;

namespace {

// One row a line, about forty rows a page: a report of several A4 pages.
struct PagedReport
{
    // The order of these members matters: the pipeline points to the query and the report to the
    // pipeline. They are built in this order and destroyed in reverse, so none outlives what it
    // points to.
    est03::db::Query query;
    DBPipeline pipe{&query};
    Report report;
    // Counts the runs of the report, which lets a test prove that moving about in the preview does
    // not start it again.
    int productions = 0;

    explicit PagedReport(int rows)
    {
        // Each N gives one line, so the ATE parameter sets the length: 240 rows at about forty a
        // page make some six pages, and 20000 make around five hundred.
        query.setSqlText(u"SELECT N, 'Linha ' || N AS TEXTO FROM NUMEROS WHERE N <= :ATE ORDER BY N"_s);
        query.paramByName(u"ATE"_s).setFloat(rows);
        report.setPipeline(&pipe);
        // The handler keeps a pointer to this object, so a PagedReport has to stay where it was
        // built; a copy or a move would leave the count going to the old place.
        report.beforePrint = [this](Report &) { ++productions; };
        report.pageHeader().setHeight(10);
        auto *title = report.pageHeader().add<Label>(u"lblTitulo"_s);
        title->setGeometry(0, 0, 100, 6);
        title->setCaption(u"Relatório de Teste"_s);
        report.detail().setHeight(6);
        auto *text = report.detail().add<DataField>(u"dbTexto"_s);
        text->setGeometry(0, 0, 80, 5);
        text->setDataField(u"TEXTO"_s);
        report.pageFooter().setHeight(5);
        auto *page = report.pageFooter().add<SystemVariable>(u"ppSystemVariable1"_s);
        page->setGeometry(100, 0, 97, 4);
        // Prints the page number with the total, the "Página N de M" text that footerText() looks
        // for.
        page->setVariable(SystemVariableKind::PageSetDesc);
        page->setAlignment(Qt::AlignRight);
    }
};

// Joins the dumps of all pages in order, so that two documents can be compared as a whole with one
// string comparison.
QString allPages(const Document &doc)
{
    QString out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out += Document::dump(*doc.page(i));
    return out;
}

// The footer's "Página N de M" text of a page.
QString footerText(const Page &page)
{
    // The title and the "Linha" texts do not start with this word, so the first match is the
    // footer. A page without one gives an empty string, which then fails the caller's comparison.
    for (const DrawItem &it : page.items) {
        if (it.kind == ItemKind::Text && it.text.startsWith(u"Página "_s))
            return it.text;
    }
    return QString();
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void producesOnceAndNavigates();
    void pageKeysScroll();
    void zoomItems_data();
    void zoomItems();
    void errorWhileProducingKeepsPages();
    void printAsksForThePrinter();
    void firstPageBeforeTheLast();
    void closingStopsTheWork();
    void cancelStopsTheWork();

private:
    // Runs body while the window is shown modally by Execute, then closes it.
    void runInPreview(TF_Preview &preview, Report &report, const std::function<void()> &body);

    // Declared before the report so that it is destroyed after it, as the report's query reads
    // from this database.
    std::unique_ptr<TestPlant> m_fx;
    std::unique_ptr<PagedReport> m_report;
};

void TestPreview::initTestCase()
{
    est03::i18n::defaultFormatSettings().decimalSeparator = u',';
}

void TestPreview::init()
{
    m_fx = std::make_unique<TestPlant>(TestPlant::scratch());
    m_fx->run(u"CREATE TABLE NUMEROS (N INTEGER);"
              "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 500)"
              " INSERT INTO NUMEROS SELECT N FROM C;"_s);
    // Goes on at 501 where the first insert stopped at 500, so N runs to 20000 without gaps or
    // duplicates and a report asking for that many rows gets exactly that many.
    m_fx->run(u"WITH RECURSIVE C(N) AS (SELECT 501 UNION ALL SELECT N + 1 FROM C WHERE N < 20000)"
              " INSERT INTO NUMEROS SELECT N FROM C;"_s);
    m_report = std::make_unique<PagedReport>(240);
}

// Also runs after a failed test. The handler goes first, because the one set by
// errorWhileProducingKeepsPages refers to local variables of that test, and the report goes before
// its database.
void TestPreview::cleanup()
{
    est03::ui::setApplicationExceptionHandler({});
    m_report.reset();
    m_fx.reset();
    // A window still visible here would take focus and keys from the next test, so it is reported
    // by name.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + u" left open"_s));
}

void TestPreview::runInPreview(TF_Preview &preview, Report &report, const std::function<void()> &body)
{
    bool ran = false;
    // Execute blocks until the window closes, so the body is queued beforehand and runs inside the
    // modal event loop. Capturing by reference works because the locals stay alive until Execute
    // returns.
    QTimer::singleShot(0, &preview, [&] {
        ran = true;
        if (QTest::qWaitForWindowActive(&preview))
            body();
        else
            QFAIL("the preview window did not become active");
        // A failed check in body returns from body only, so this line is still reached and Execute
        // can come back.
        preview.close();
    });
    preview.Execute(&report);
    // If Execute returned without running the queued call, no check would have been made and the
    // test would pass for nothing.
    QVERIFY(ran);
}

void TestPreview::producesOnceAndNavigates()
{
    TF_Preview preview;
    runInPreview(preview, m_report->report, [&] {
        Viewer *viewer = preview.ppViewer1;
        // Waits instead of checking at once, because the report is run from the event loop after
        // the window is shown.
        QTRY_VERIFY(preview.executed());
        QTRY_VERIFY(!viewer->producing());
        QCOMPARE(m_report->productions, 1);
        // 240 rows at about forty a page give around six, so five leaves room for small
        // differences in layout.
        QVERIFY(viewer->pageCount() >= 5);
        QCOMPARE(viewer->absolutePageNo(), 1);
        QVERIFY(preview.L_Status->text().contains(u"de %1"_s.arg(viewer->pageCount())));

        // Leaving the page field and coming back does not produce again.
        preview.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        preview.NumEdit1->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_report->productions, 1);

        QTest::keyClicks(preview.NumEdit1, u"3"_s);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        QCOMPARE(viewer->absolutePageNo(), 3);
        QCOMPARE(preview.NumEdit1->text(), u"3"_s);
        // page() counts from 0 and number from 1, so the third page is page(2).
        QCOMPARE(std::as_const(*viewer->document()->page(2)).number, 3);

        // The four buttons are next, last, previous and first. From page 3 the viewer goes to 4,
        // to the last, to the one before it and to 1, and the page field follows.
        preview.SpeedButton5->click();
        QCOMPARE(viewer->absolutePageNo(), 4);
        QCOMPARE(preview.NumEdit1->Value(), 4.0);
        preview.SpeedButton6->click();
        QCOMPARE(viewer->absolutePageNo(), viewer->pageCount());
        preview.SpeedButton4->click();
        QCOMPARE(viewer->absolutePageNo(), viewer->pageCount() - 1);
        preview.SpeedButton3->click();
        QCOMPARE(preview.NumEdit1->Value(), 1.0);

        // A page beyond the report goes to the last one.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, u"99"_s);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        QCOMPARE(viewer->absolutePageNo(), viewer->pageCount());
        QCOMPARE(preview.NumEdit1->Value(), double(viewer->pageCount()));
    });
}

void TestPreview::pageKeysScroll()
{
    TF_Preview preview;
    runInPreview(preview, m_report->report, [&] {
        QTRY_VERIFY(preview.executed());
        Viewer *viewer = preview.ppViewer1;
        QScrollBar *bar = viewer->scrollBox()->verticalScrollBar();
        // The steps below need something to scroll; if the whole page fitted, the bar would stay
        // at 0 and the key checks would mean nothing.
        QVERIFY2(bar->maximum() > 0, "page width zoom shows only part of the page");
        TNumEdit *field = preview.NumEdit1;
        const int step = bar->singleStep();

        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(bar->value(), step);
        QTest::keyClick(field, Qt::Key_PageDown);
        // Down moves one step and Page Down ten, so with a step of 20 the bar goes from 20 to 220.
        // This needs at least eleven steps of hidden page, otherwise the bar stops at its maximum.
        QCOMPARE(bar->value(), step + 10 * step);
        QCOMPARE(viewer->absolutePageNo(), 1);

        // At the bottom of page 1, Page Down shows page 2 from its top.
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(viewer->absolutePageNo(), 2);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(field->text(), u"2"_s);
        // At the top of page 2, Page Up shows page 1 from its bottom.
        QTest::keyClick(field, Qt::Key_PageUp);
        QCOMPARE(viewer->absolutePageNo(), 1);
        QCOMPARE(bar->value(), bar->maximum());

        // Ctrl alone moves between pages; with Shift as well Home and End only scroll. The
        // last page is the report's once it is made (a slow machine may still be making it).
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->producing(), 60000);
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), viewer->pageCount());
        // The bar goes to the top of the last page, but the page stays; the next key, without
        // Shift, goes to page 1.
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(viewer->absolutePageNo(), viewer->pageCount());
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), 1);

        // Ctrl+G puts the focus back in the page field; Esc closes the window.
        preview.AdrockComboBox1->setFocus();
        QTest::keyClick(&preview, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    });
}

void TestPreview::zoomItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("percent");
    QTest::newRow("normal size") << u"Tamanho Normal"_s << 100;
    QTest::newRow("100%") << u"100%"_s << 100;
    QTest::newRow("25%") << u"25%"_s << 25;
    QTest::newRow("150%") << u"150%"_s << 150;
}

void TestPreview::zoomItems()
{
    QFETCH(QString, item);
    QFETCH(int, percent);
    TF_Preview preview;
    runInPreview(preview, m_report->report, [&] {
        QTRY_VERIFY(preview.executed());
        QComboBox *zoom = preview.AdrockComboBox1;
        QCOMPARE(zoom->currentText(), u"Largura da Página"_s);
        QCOMPARE(preview.ppViewer1->zoomSetting(), ZoomSetting::PageWidth);
        // Depends on the size of the window, so it is read here and used as the reference for the
        // later comparisons instead of a fixed number.
        const int pageWidthZoom = preview.ppViewer1->zoomPercentage();
        // The combo gets the focus first, so the check below proves that choosing an item hands it
        // back to the page field.
        zoom->setFocus();
        zoom->setCurrentText(item);
        QCOMPARE(preview.ppViewer1->zoomPercentage(), percent);
        QVERIFY(preview.NumEdit1->hasFocus());
        zoom->setCurrentText(u"Página Inteira"_s);
        QCOMPARE(preview.ppViewer1->zoomSetting(), ZoomSetting::WholePage);
        // Fitting the height as well needs a smaller scale than fitting the width alone, and it
        // leaves nothing to scroll.
        QVERIFY(preview.ppViewer1->zoomPercentage() < pageWidthZoom);
        QCOMPARE(preview.ppViewer1->scrollBox()->verticalScrollBar()->maximum(), 0);
        zoom->setCurrentText(u"Largura da Página"_s);
        QCOMPARE(preview.ppViewer1->zoomPercentage(), pageWidthZoom);
    });
}

void TestPreview::errorWhileProducingKeepsPages()
{
    QStringList errors;
    est03::ui::setApplicationExceptionHandler([&](std::exception_ptr e) { errors << est03::ui::exceptionMessage(e); });
    int rows = 0;
    // Called before each detail line, so the error comes at row 100. At about forty rows a page,
    // two pages are finished by then and a third is begun, which is why at least two must remain.
    m_report->report.detail().beforePrint = [&](Band &) {
        if (++rows == 100)
            throw std::runtime_error("falha ao gerar");
    };
    TF_Preview preview;
    runInPreview(preview, m_report->report, [&] {
        QTRY_VERIFY(preview.executed());
        // The error arrives through the handler and not as an exception from Execute, since the
        // pages are made from the event loop. The window stays open with the finished pages.
        QTRY_COMPARE(errors, QStringList{u"falha ao gerar"_s});
        QVERIFY(!preview.ppViewer1->producing());
        QVERIFY(preview.isVisible());
        QVERIFY(preview.ppViewer1->pageCount() >= 2);
        preview.SpeedButton5->click();
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
        // Entering the field again does not run the failing report again.
        preview.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        preview.NumEdit1->setFocus(Qt::TabFocusReason);
        QCOMPARE(errors.size(), 1);
    });
}

void TestPreview::printAsksForThePrinter()
{
    TF_Preview preview;
    runInPreview(preview, m_report->report, [&] {
        QTRY_VERIFY(preview.executed());
        // Ctrl+P clicks "Imprime", which opens the printer dialog; cancelling it prints nothing.
        QString dialogClass;
        // Queued before the key is sent, because keyClick does not return while the dialog is
        // open. The call then runs inside the dialog's own event loop and ends it with reject().
        QTimer::singleShot(0, &preview, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog && dialog != &preview) {
                // The name is kept as text because the check comes after the dialog has closed.
                dialogClass = QString::fromLatin1(dialog->metaObject()->className());
                static_cast<QDialog *>(dialog)->reject();
            }
        });
        QTest::keyClick(preview.NumEdit1, Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(dialogClass.contains(u"PrintDialog"_s), qPrintable(dialogClass));
        QVERIFY(preview.isVisible());
        // Cancelling must not run the report again either.
        QCOMPARE(m_report->productions, 1);
    });
}

// Page 1 shows as soon as it is made; the rest are made from the event loop, and the
// finished pages are those of the one-pass generation that printing uses.
void TestPreview::firstPageBeforeTheLast()
{
    PagedReport big(20000);
    // Declared after the report, so it is destroyed first and never holds a pointer to a report
    // already gone. The other big tests keep the same order.
    Viewer viewer;
    viewer.resize(800, 600);
    viewer.setSliceDuration(0);   // one row a turn of the event loop
    viewer.setReport(&big.report);
    viewer.produce();
    // The viewer goes on adding pages to this same document, so doc shows the progress without
    // being fetched again.
    const std::shared_ptr<Document> doc = viewer.document();
    QCOMPARE(viewer.absolutePageNo(), 1);
    QVERIFY(viewer.producing());
    QVERIFY(!doc->ended());
    QCOMPARE(doc->pageCount(), 1);
    // While the total is unknown the footer has an ellipsis in its place.
    QCOMPARE(footerText(*doc->page(0)), u"Página 1 de \u2026"_s);
    QVERIFY2(viewer.statusText().contains(u"Gerando páginas… (1 até agora"_s), qPrintable(viewer.statusText()));

    // The last page is shown when it is made; going to a page made forgets the wait.
    viewer.lastPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
    QVERIFY(viewer.statusText().contains(u"Aguardando a última página"_s));
    // The second condition ends the loop if the work stops early; the check after it then fails
    // instead of the test hanging.
    while (viewer.pageCount() < 3 && viewer.producing())
        QCoreApplication::processEvents();
    QVERIFY(viewer.producing());
    QCOMPARE(viewer.absolutePageNo(), 1);
    // Page 2 is already made, so it shows at once and drops the wait for the last page.
    viewer.gotoPage(2);
    QCOMPARE(viewer.absolutePageNo(), 2);
    // Page 100 is not made yet: the viewer stays on 2 and moves by itself once the page exists.
    viewer.gotoPage(100);
    QCOMPARE(viewer.absolutePageNo(), 2);
    while (viewer.absolutePageNo() != 100 && viewer.producing())
        QCoreApplication::processEvents();
    QCOMPARE(viewer.absolutePageNo(), 100);
    QVERIFY(viewer.producing());
    QCOMPARE(footerText(*doc->page(99)), u"Página 100 de \u2026"_s);

    // Longer slices handle many rows a turn, so the remaining pages do not need one turn of the
    // event loop for each row.
    viewer.setSliceDuration(40);
    viewer.lastPage();
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.producing(), 60000);
    QVERIFY(doc->complete());
    const int pages = doc->pageCount();
    QVERIFY(pages > 100);
    QCOMPARE(viewer.absolutePageNo(), pages);
    QCOMPARE(viewer.statusText(), u"Página %1 de %1"_s.arg(pages));
    // The same page that had the ellipsis now has the real total, so the pages already made are
    // completed at the end.
    QCOMPARE(footerText(*doc->page(0)), u"Página 1 de %1"_s.arg(pages));
    // Has to come before the next line, because producing the report again raises the count.
    QCOMPARE(big.productions, 1);

    const std::shared_ptr<Document> onePass = big.report.produce();
    QCOMPARE(onePass->pageCount(), pages);
    // Compares every page, so making the report in slices must give the same content as making it
    // in one go.
    QCOMPARE(allPages(*doc), allPages(*onePass));
}

// Closing the window mid-way stops the generation at once: no more rows read, no more
// pages, and the pipeline lets its last row go.
void TestPreview::closingStopsTheWork()
{
    PagedReport big(20000);
    TF_Preview preview;
    preview.ppViewer1->setSliceDuration(0);
    // Taken right after close() and compared once Execute has returned, to show that nothing was
    // added in between.
    int madeAtClose = 0;
    qint64 rowsAtClose = 0;
    runInPreview(preview, big.report, [&] {
        Viewer *viewer = preview.ppViewer1;
        QVERIFY(preview.executed());
        while (viewer->pageCount() < 2 && viewer->producing())
            QCoreApplication::processEvents();
        // The test means something only if work is still left when the window closes.
        QVERIFY(viewer->producing());
        preview.close();
        madeAtClose = viewer->pageCount();
        rowsAtClose = viewer->progress().rows;
    });
    QVERIFY(!preview.ppViewer1->producing());
    // Gives the event loop time to run, so a slice still queued would show up as extra pages or
    // rows.
    QTest::qWait(100);
    const std::shared_ptr<Document> doc = preview.ppViewer1->document();
    QCOMPARE(doc->pageCount(), madeAtClose);
    QCOMPARE(preview.ppViewer1->progress().rows, rowsAtClose);
    QVERIFY(rowsAtClose < 20000);
    // Ended and complete are different: the document gets no more pages, yet the report did not
    // reach its last row.
    QVERIFY(doc->ended());
    QVERIFY(!doc->complete());
    QVERIFY(!big.pipe.pinned());
    QVERIFY(!big.pipe.eof());   // the rest of the rows were never read
}

void TestPreview::cancelStopsTheWork()
{
    PagedReport big(20000);
    TF_Preview preview;
    preview.ppViewer1->setSliceDuration(0);
    runInPreview(preview, big.report, [&] {
        Viewer *viewer = preview.ppViewer1;
        QVERIFY(preview.executed());
        while (viewer->pageCount() < 3 && viewer->producing())
            QCoreApplication::processEvents();
        QVERIFY(viewer->producing());
        // Cancelling ends the work before click() returns and hides the button, while the window
        // stays open.
        preview.B_Cancela->click();
        QVERIFY(!viewer->producing());
        QVERIFY(!preview.B_Cancela->isVisible());
        // The count at this point becomes the total: if 3 pages were made, the footer of the first
        // reads "Página 1 de 3" in place of the ellipsis.
        const int made = viewer->pageCount();
        QTest::qWait(100);
        QCOMPARE(viewer->pageCount(), made);
        QVERIFY(preview.isVisible());
        QVERIFY(viewer->statusText().contains(u"interrompida"_s));
        // The pages made stay readable, their count being the pages made.
        preview.SpeedButton6->click();
        QCOMPARE(viewer->absolutePageNo(), made);
        QCOMPARE(footerText(*viewer->document()->page(0)), u"Página 1 de %1"_s.arg(made));
    });
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
