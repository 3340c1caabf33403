/*
 * Exports query rows to workbooks and a report to PDF, then opens the written files to check cell
 * types, formats, widths and sheet names, along with the messages shown on the way. Each test
 * starts from the same two rows in a new plant, whose folder also receives the exported files.
 * Messages are recorded and answered by a MessageRecorder, and the spreadsheet launchers are
 * replaced by functions that write to a shared log, so no outside program is started. The
 * launchers and the file chooser are set on the window classes, not on one window, so cleanup()
 * has to reset them for the next test.
 */
#include "LayoutBuilder.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestPlant.h"
#include "XlsxReader.h"

#include "ui/common/C_Print_Form5.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_RelatorioExportar.h"

#include "platform/datetime/DayCount.h"
#include "platform/db/Query.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace est03::ui;
using est03::db::Query;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDate kData(2024, 3, 15);   // serial 45366 in a spreadsheet

// Two inconsistency rows: an integer, a date, a number and texts, and a row of NULLs.
void fillRows(TestPlant &db)
{
    // The date goes into the table as a day count, not as text; the workbook tests expect it back
    // as a date cell with serial 45366.
    const QString day = QString::number(est03::datetime::toDayCount(kData));
    db.exec(u"insert into kelda_fis.inconsistencia_contabilizacao "
            "(codigo_empresa, data, chave, especie, documento, descricao_erro) values (7, "_s
            + day + u", 12.5, 'NF-e', '00123', 'Conta contábil sem centro de custo')"_s);
    db.exec(u"insert into kelda_fis.inconsistencia_contabilizacao (codigo_empresa) values (8)"_s);
}

QString selectRows()
{
    // The order fixes the cell addresses the tests use: below the header, company 7 is in row 2
    // and company 8 in row 3, with the selected fields in columns A to D.
    return u"select codigo_empresa, data, chave, especie from kelda_fis.inconsistencia_contabilizacao "
           "order by codigo_empresa"_s;
}

// A file that cannot be opened reads as empty, so a missing output fails the content checks
// instead of passing unnoticed.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, because QVERIFY leaves with a plain return. A failure is recorded, but the
// calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A one-band report over a query, enough to be written to a PDF file.
struct SmallReport
{
    // The order of these members matters: they are destroyed in reverse, so the report goes before
    // the pipeline it was given, and the pipeline before its query.
    Query query;
    est03::report::DBPipeline pipeline;
    est03::report::Report report;

    SmallReport()
    {
        query.setSqlText(selectRows());
        pipeline.setQuery(&query);
        report.setPipeline(&pipeline);
        report.pageHeader().setHeight(10);
        layout::label(report.pageHeader(), u"titulo"_s, {0, 0, 80, 6}, u"Inconsistências"_s);
        report.detail().setHeight(5);
        layout::field(report.detail(), u"especie"_s, u"ESPECIE"_s, {0, 0, 40, 5});
    }
};

struct LauncherLog
{
    // Tries of the desktop opener go here as URLs, tries of LibreOffice Calc below as plain paths;
    // each try is logged whether or not it succeeds.
    QList<QUrl> urls;
    QStringList calcFiles;
};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workbookTypedCells();
    void workbookTwiceAddsSheets();
    void workbookOpener_data();
    void workbookOpener();
    void workbookErrorIsOneMessage();

    void spreadsheetOverwriteNoLeavesFile();
    void spreadsheetTypedFromText();

    void pdfPath_data();
    void pdfPath();
    void pdfOverwriteNoLeavesFile();
    void exportWindowAsksForPath();

private:
    std::unique_ptr<TestPlant> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
    std::shared_ptr<LauncherLog> m_launched;
};

void TestExport::init()
{
    m_db = std::make_unique<TestPlant>();
    QVERIFY(m_db->ok());
    fillRows(*m_db);
    // No is the default answer, so an existing file is kept and a finished workbook is not opened
    // unless the test says Yes.
    m_messages = std::make_unique<MessageRecorder>(QMessageBox::No);
    m_launched = std::make_shared<LauncherLog>();
    // The lambdas capture their own shared pointer, so the log lives for as long as the launchers
    // are installed. Both return false, meaning that nothing was opened.
    auto log = m_launched;
    TF_Print_Form5::setSpreadsheetLaunchers({[log](const QUrl &u) { log->urls << u; return false; },
                                             [log](const QString &f) { log->calcFiles << f; return false; }});
}

void TestExport::cleanup()
{
    TF_Print_Form5::setSpreadsheetLaunchers({});
    TF_RelatorioExportar::setFileChooser({});
    m_messages.reset();
    m_db.reset();
}

void TestExport::workbookTypedCells()
{
    const QString path = m_db->dir() + u"/estoque.xlsx"_s;
    Query q;
    q.setSqlText(selectRows());
    q.open();
    TF_Print_Form5 window;
    window.exportar_excel2(&q, path);

    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].title, u".:: Processo Concluído ::."_s);
    QCOMPARE(m_messages->messages[0].text, u"Exportação concluída! \r\nDeseja visualizar a planilha?"_s);
    QCOMPARE(m_messages->messages[0].icon, MessageIcon::Question);
    QVERIFY(m_launched->urls.isEmpty());   // answered No

    XlsxReader x(path);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QCOMPARE(x.sheetNames(), (QStringList{u"Relatório"_s, u"Sheet2"_s}));
    const auto cells = x.cells(0);
    // The reader gives "s" for a text cell and "n" for a number; a date is also "n" and is told
    // apart only by its format.
    QCOMPARE(cells.value(u"A1"_s).type, u"s"_s);
    QCOMPARE(cells.value(u"A1"_s).value, u"CODIGO_EMPRESA"_s);
    QCOMPARE(cells.value(u"D1"_s).value, u"ESPECIE"_s);

    QCOMPARE(cells.value(u"A2"_s).type, u"n"_s);   // integer
    QCOMPARE(cells.value(u"A2"_s).value, u"7"_s);
    QCOMPARE(cells.value(u"B2"_s).type, u"n"_s);   // date: a serial with a date format
    QCOMPARE(cells.value(u"B2"_s).value.toDouble(), 45366.0);
    QCOMPARE(cells.value(u"B2"_s).format, u"dd/mm/yyyy"_s);
    QCOMPARE(cells.value(u"C2"_s).type, u"n"_s);   // floating-point
    QCOMPARE(cells.value(u"C2"_s).value.toDouble(), 12.5);
    QCOMPARE(cells.value(u"C2"_s).format, u"General"_s);
    QCOMPARE(cells.value(u"D2"_s).type, u"s"_s);
    QCOMPARE(cells.value(u"D2"_s).value, u"NF-e"_s);

    // NULLs stay blank rather than zero.
    QCOMPARE(cells.value(u"A3"_s).value, u"8"_s);
    for (const char *ref : {"B3", "C3", "D3"})
        QVERIFY2(!cells.contains(QLatin1String(ref)), ref);
    // The header and two records end at row 3, so anything in row 4 would be an extra row.
    QVERIFY(!cells.contains(u"A4"_s));
}

void TestExport::workbookTwiceAddsSheets()
{
    const QString path = m_db->dir() + u"/estoque.xlsx"_s;
    TF_Print_Form5 window;
    Query q;
    q.setSqlText(selectRows());
    q.open();
    window.exportar_excel2(&q, path);

    Query one;
    one.setSqlText(u"select especie from kelda_fis.inconsistencia_contabilizacao where codigo_empresa = 7"_s);
    one.open();
    // Same window and same path as the first export, but now a single field and a single record.
    window.exportar_excel2(&one, path);

    XlsxReader x(path);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QCOMPARE(x.sheetNames(), (QStringList{u"Relatório"_s, u"Sheet2"_s, u"Sheet3"_s}));
    const auto cells = x.cells(0);
    // The first export filled A1 to D2 and A3. Finding exactly A1 and A2 shows that none of those
    // older cells remain on the first sheet.
    QCOMPARE(cells.keys(), (QStringList{u"A1"_s, u"A2"_s}));
    QCOMPARE(cells.value(u"A2"_s).value, u"NF-e"_s);
    QVERIFY(x.cells(2).isEmpty());
}

void TestExport::workbookOpener_data()
{
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("calcStarts");
    QTest::addColumn<bool>("calcTried");
    QTest::addColumn<bool>("warned");

    // The launchers form a chain: Calc is tried only when the desktop opener returns false, and
    // the warning comes only when both do.
    QTest::newRow("desktop opener") << true << false << false << false;
    QTest::newRow("LibreOffice Calc") << false << true << true << false;
    QTest::newRow("neither: warning") << false << false << true << true;
}

void TestExport::workbookOpener()
{
    QFETCH(bool, desktopOpens);
    QFETCH(bool, calcStarts);
    QFETCH(bool, calcTried);
    QFETCH(bool, warned);

    auto log = m_launched;
    TF_Print_Form5::setSpreadsheetLaunchers(
        {[log, desktopOpens](const QUrl &u) { log->urls << u; return desktopOpens; },
         [log, calcStarts](const QString &f) { log->calcFiles << f; return calcStarts; }});
    // The launchers are reached only after a Yes to the question about viewing the workbook.
    m_messages->defaultAnswer = QMessageBox::Yes;

    const QString path = m_db->dir() + u"/estoque.xlsx"_s;
    Query q;
    q.setSqlText(selectRows());
    q.open();
    TF_Print_Form5 window;
    window.exportar_excel2(&q, path);

    QCOMPARE(m_launched->urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(m_launched->calcFiles, calcTried ? QStringList{path} : QStringList());
    // The question about viewing is always the first message; the warning, when there is one, is
    // the second.
    QCOMPARE(m_messages->messages.size(), warned ? 2 : 1);
    if (warned) {
        const MessageRequest &w = m_messages->messages.last();
        QCOMPARE(w.title, u".:: Advertência ::."_s);
        QCOMPARE(w.icon, MessageIcon::Warning);
        QCOMPARE(w.text, u"Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                         "Verifique se algum destes softwares estão instalado!"_s);
    }
}

void TestExport::workbookErrorIsOneMessage()
{
    Query q;
    q.setSqlText(selectRows());
    q.open();
    TF_Print_Form5 window;
    // The folders in this path do not exist, so the write fails. The failure must end in this
    // single message, with no exception leaving the call and no question about viewing.
    window.exportar_excel2(&q, m_db->dir() + u"/sem/pasta/estoque.xlsx"_s);
    QCOMPARE(m_messages->messageTexts(),
             QStringList{u"Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                         "Office ou OpenOffice."_s});
    QCOMPARE(m_messages->messages[0].icon, MessageIcon::Information);
}

void TestExport::spreadsheetOverwriteNoLeavesFile()
{
    const QString path = m_db->dir() + u"/antigo.xlsx"_s;
    writeFile(path, "conteudo anterior");
    Query q;
    q.setSqlText(selectRows());
    q.open();
    TF_Print_Form5 window;
    window.exportar_excel(&q, path, 0);

    QCOMPARE(readAll(path), QByteArray("conteudo anterior"));
    QCOMPARE(m_messages->messageTexts(),
             QStringList{u"O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"_s});
    QCOMPARE(m_messages->messages[0].icon, MessageIcon::Warning);
}

void TestExport::spreadsheetTypedFromText()
{
    const QString path = m_db->dir() + u"/planilha.xlsx"_s;
    writeFile(path, "sera substituido");
    // The file written above already exists, so this Yes goes to the overwrite question.
    m_messages->answers = {QMessageBox::Yes};
    Query q;
    q.setSqlText(u"select codigo_empresa, data, documento, descricao_erro, especie "
                 "from kelda_fis.inconsistencia_contabilizacao order by codigo_empresa"_s);
    q.open();
    TF_Print_Form5 window;
    // Five fields are selected and 4 is passed, so columns A to D are written and E stays empty.
    window.exportar_excel(&q, path, 4);   // the last field is left out

    QCOMPARE(m_messages->messageTexts().constLast(), u"Relatório exportado com sucesso"_s);
    XlsxReader x(path);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    QCOMPARE(x.sheetNames().size(), 1);
    const auto cells = x.cells(0);
    QCOMPARE(cells.value(u"A1"_s).value, u"CODIGO_EMPRESA"_s);
    QVERIFY(!cells.contains(u"E1"_s));
    QCOMPARE(cells.value(u"A2"_s).type, u"n"_s);
    QCOMPARE(cells.value(u"B2"_s).value.toDouble(), 45366.0);
    QCOMPARE(cells.value(u"B2"_s).format, u"dd/mm/yyyy"_s);
    // Text that reads as a number becomes a number.
    QCOMPARE(cells.value(u"C2"_s).type, u"n"_s);
    // The leading zeros are lost: "00123" is stored as 123.
    QCOMPARE(cells.value(u"C2"_s).value.toDouble(), 123.0);
    QCOMPARE(cells.value(u"D2"_s).type, u"s"_s);

    // Widths: a header longer than the default gets its length + 3, a longer value its
    // length + 10; the writer stores them with its padding.
    const auto widths = x.columnWidths(0);
    QVERIFY(qAbs(widths.value(0) - (14 + 3)) < 1);    // "CODIGO_EMPRESA"
    // The date is measured as the ten characters shown, not as its five-digit serial, hence 10 +
    // 10 = 20.
    QVERIFY(qAbs(widths.value(1) - (10 + 10)) < 1);   // "15/03/2024"
    QVERIFY(qAbs(widths.value(2) - (9 + 3)) < 1);     // "DOCUMENTO"; "00123" fits
    QVERIFY(qAbs(widths.value(3) - (34 + 10)) < 1);   // the description
}

void TestExport::pdfPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << u"estoque"_s << u"estoque.pdf"_s;
    QTest::newRow("with extension") << u"estoque.pdf"_s << u"estoque.pdf"_s;
    // The extension is recognised in either case and the typed name is kept as it is; a different
    // extension is not replaced but gets .pdf added after it.
    QTest::newRow("upper-case extension") << u"estoque.PDF"_s << u"estoque.PDF"_s;
    QTest::newRow("other extension") << u"estoque.xlsx"_s << u"estoque.xlsx.pdf"_s;
}

void TestExport::pdfPath()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    SmallReport r;
    Query q;
    q.setSqlText(selectRows());
    q.open();

    TF_Print_Form5 owner;
    // The export window is modal: fill it in and save from inside its loop.
    ModalDriver watch([&](QWidget *w) {
        auto *exportar = qobject_cast<TF_RelatorioExportar *>(w);
        QVERIFY(exportar);
        QCOMPARE(exportar->cxComboFormaExportar->currentText(), u"Excel"_s);
        // Index 0 is Excel, the initial choice; index 1 selects PDF, as the header of the written
        // file confirms.
        exportar->cxComboFormaExportar->setCurrentIndex(1);
        exportar->caminho->setText(m_db->dir() + u'/' + typed);
        // This button starts the export, using the path typed above.
        exportar->B_Localiza->click();
    });
    owner.exportar_relatorio(&q, &r.report, 0);

    QVERIFY(watch.met());
    QCOMPARE(watch.windowClass(), u"TF_RelatorioExportar"_s);
    QCOMPARE(m_messages->messageTexts(), QStringList{u"Relatório exportado com sucesso"_s});
    QVERIFY(readAll(m_db->dir() + u'/' + written).startsWith("%PDF"));
    // The pattern also catches a file under the name as typed or any leftover beside it, so
    // exactly one output may exist.
    QCOMPARE(QDir(m_db->dir()).entryList({u"estoque*"_s}), QStringList{written});
}

void TestExport::pdfOverwriteNoLeavesFile()
{
    const QString path = m_db->dir() + u"/estoque.pdf"_s;
    writeFile(path, "anterior");
    SmallReport r;
    TF_Print_Form5 window;
    window.exportar_pdf(&r.report, path);
    QCOMPARE(readAll(path), QByteArray("anterior"));
    QCOMPARE(m_messages->messageTexts(),
             QStringList{u"O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"_s});

    // Clearing the record leaves only the second run's messages, so the last one checked below
    // cannot come from the refused run.
    m_messages->messages.clear();
    m_messages->answers = {QMessageBox::Yes};
    window.exportar_pdf(&r.report, path);
    QVERIFY(readAll(path).startsWith("%PDF"));
    QCOMPARE(m_messages->messageTexts().constLast(), u"Relatório exportado com sucesso"_s);
}

void TestExport::exportWindowAsksForPath()
{
    Query q;
    q.setSqlText(selectRows());
    q.open();
    TF_RelatorioExportar window;
    // The window is opened directly and not through exportar_relatorio(), so the test has to hand
    // it the query itself. It is shown without a modal loop, so its buttons can be clicked from
    // here.
    window.Q_Registro = &q;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.B_Localiza->click();
    QCOMPARE(m_messages->messageTexts(),
             QStringList{u"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"_s});
    QCOMPARE(m_messages->messages[0].icon, MessageIcon::Information);
    // Asks the window for its own focus widget, which works even when the window is not the active
    // one.
    QCOMPARE(window.focusWidget(), window.caminho);

    // The save dialog's choice goes into the path; Excel writes it unchanged.
    const QString chosen = m_db->dir() + u"/escolhido.xlsx"_s;
    // Stands in for the save dialog, which would otherwise wait for a user; it returns the chosen
    // path at once.
    TF_RelatorioExportar::setFileChooser([chosen](QWidget *, const QString &) { return chosen; });
    window.b_arquivo->click();
    QCOMPARE(window.caminho->text(), chosen);
    // The format was left at its initial choice, Excel, and the chosen file does not exist yet, so
    // no overwrite question comes up.
    window.B_Localiza->click();
    QVERIFY(XlsxReader(chosen).ok());
    window.close();
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
