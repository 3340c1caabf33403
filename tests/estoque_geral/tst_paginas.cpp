// The page checker: every break in both forms on a demo plant with long names and a long
// SIF list, read from the engine's own record of what it placed. No text cut short, no
// heading left at the foot of a page, every page's rows under a heading, no band over
// the footer, "Página N de M" right on every page.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"

#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using est03::report::BandKind;
using est03::report::PlacedBand;

// Runs the stock report through its real window, off screen, and checks the pages in two ways: by
// the text read from the PDF and by the layout's record of the bands it placed. janela prepares a
// window, executa switches the record on, runs to PDF and returns one text per page, and the tests
// then read the record of that same run from ultimoLayout(). The record has to be on before the
// run. The clock shift, the plant and its SIF codes are set up once and shared by the tests, and
// the clock is put back at the end.
class tst_Paginas : public QObject
{
    Q_OBJECT

    std::unique_ptr<EstoqueFixture> fx;
    QTemporaryDir saida;
    QStringList sifs;   // the plant's SIF codes

    // Codes that no label has, after the plant's own, up to `total`.
    QString listaSif(int total) const
    {
        // With 5 codes in the plant and a total of 400, the loop adds 900000 to 900394. A plant
        // that already has enough codes keeps them all: nothing is cut.
        QStringList l = sifs;
        for (int i = 0; l.size() < total; ++i)
            l << QString::number(900000 + i);
        return l.join(u'\n');
    }

    // The caller owns the window and must let it go before cleanup, which fails on a top-level
    // window still visible.
    std::unique_ptr<TF_REstoqueGeral> janela(int quebra, bool analitico)
    {
        auto w = std::make_unique<TF_REstoqueGeral>();
        // With this attribute show() makes the window count as visible without putting it on the
        // screen.
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).cmbQuebra->setCurrentIndex(quebra);
        controles(w).rgTipoRelatorio->setItemIndex(analitico ? 0 : 1);
        controles(w).Edt_Almoxarifado->setText(u"0"_s);
        // setText moves no focus, so the leave handler is called by hand for the window to take in
        // the warehouse.
        w->Edt_AlmoxarifadoExit();
        // Such a break is run with Tendal as the only kind. Tendal is ticked before the others are
        // cleared, so one kind is ticked at each step.
        if (!est03::estoque::quebra(quebra).somenteTendal.isEmpty()) {
            controles(w).chkTendal->setChecked(true);
            controles(w).chkDesossa->setChecked(false);
            controles(w).chkMiudos->setChecked(false);
            controles(w).chkSubProduto->setChecked(false);
        }
        return w;
    }

    // Runs the window's report to PDF with the engine's record on; the PDF's pages' text.
    QStringList executa(TF_REstoqueGeral &w, int quebra, bool analitico, qint64 *linhas = nullptr)
    {
        const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
        // The record is switched on for one layout, so the break and form given here must be those
        // set in the window.
        w.relatorio().layout(q, analitico).setRecordPlacements(true);
        // Break 11 gives q11a.pdf or q11s.pdf, so the two forms do not overwrite each other.
        const QString pdf = saida.filePath(u"q%1%2.pdf"_s.arg(quebra).arg(analitico ? u"a"_s : u"s"_s));
        w.setArquivoPdf(pdf);
        // Counts the rows by walking the main query to its end, then returns to the first row;
        // without that return the report would start where the rows stop. Setting the count to 0
        // here also lets a caller's -1 show that the hook never ran.
        w.aoAbrirConsultaPrincipal = [linhas](est03::db::Query &c) {
            if (!linhas)
                return;
            *linhas = 0;
            for (c.first(); !c.eof(); c.next())
                ++*linhas;
            c.first();
        };
        w.Imprime_Visualiza(nullptr);
        // A form feed follows each page in the extracted text, so three pages split into four
        // pieces. The empty last one is dropped to make the size the number of pages.
        QStringList paginas = textoPdf(pdf).split(u'\f');
        if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
            paginas.removeLast();
        return paginas;
    }

private slots:
    void initTestCase()
    {
        // The shift is the number of seconds from now to noon of the plant's demo day, so the
        // labels' ages do not grow with the real date. It is set before the plant is made.
        est03::datetime::setClockShiftSeconds(
            est03::datetime::localNow().secsTo(est03::datetime::wallClock(TestPlant::demoDay(), QTime(12, 0))));
        fx = std::make_unique<EstoqueFixture>(1500, true);
        QVERIFY(saida.isValid());
        // GROUP_CONCAT puts commas between the codes, hence the split.
        const QVariant todos = fx->scalar(u"SELECT GROUP_CONCAT(DISTINCT CODIGO_SIF) FROM KELDA_PCP.LOTE_ENTRADA"_s);
        sifs = todos.toString().split(u',');
        QVERIFY(!sifs.isEmpty());
    }

    void cleanupTestCase()
    {
        fx.reset();
        est03::datetime::setClockShiftSeconds(0);
    }

    void init() { fx->clearLog(); }

    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }

    void everyBreakBothForms_data()
    {
        QTest::addColumn<int>("quebra");
        QTest::addColumn<bool>("analitico");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("deveMostrar");   // text the pages must show whole
        // Breaks 0 to 16 in two forms make 34 rows. A row gets at most one extra state, and the
        // contract case is tried before the chamber one.
        for (int quebra = 0; quebra < 17; ++quebra) {
            for (bool analitico : {false, true}) {
                QString estado, mostra;
                if (quebra == 1 && analitico) {
                    estado = u"contrato"_s;   // the long contract name in the filter block
                    mostra = u"Certificação Sanitária Internacional"_s;
                } else if (est03::estoque::quebra(quebra).camaraEndereco) {
                    estado = u"câmara"_s;     // the address row of a chamber with structure
                    mostra = u"Apto:"_s;
                }
                QTest::addRow("%d %s", quebra, analitico ? "analitico" : "sintetico")
                    << quebra << analitico << estado << mostra;
            }
        }
    }

    void everyBreakBothForms()
    {
        QFETCH(int, quebra);
        QFETCH(bool, analitico);
        QFETCH(QString, estado);
        QFETCH(QString, deveMostrar);
        auto w = janela(quebra, analitico);
        // A long list makes the page header taller, which leaves less room for the rows below it.
        controles(w).MemoSIF->setPlainText(listaSif(400));
        if (estado == u"contrato") {
            controles(w).edContrato->setText(u"1"_s);
            w->edContratoExit();
        } else if (estado == u"câmara") {
            controles(w).edCamara->setText(u"1"_s);
            w->edCamaraExit();
            // Leaving the chamber field must have brought up the address panel; otherwise the
            // pages would have no address row to show.
            QVERIFY(controles(w).Pnl_EstruturaEndereco->isVisibleTo(w.get()));
        }
        const QStringList paginas = executa(*w, quebra, analitico);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));

        est03::report::Report &layout = *w->ultimoLayout();
        const est03::report::RunRecord &registro = layout.runRecord();
        // The verdict is clippedCount. This list only explains a failure, with the first eight
        // texts and the width each needed and had.
        QStringList cortados;
        for (const auto &c : registro.clipped)
            cortados << u"p%1 \"%2\" (%3 of %4 mm)"_s.arg(c.page).arg(c.text).arg(c.textWidth, 0, 'f', 1).arg(c.frameWidth, 0, 'f', 1);
        QVERIFY2(registro.clippedCount == 0, qPrintable(cortados.mid(0, 8).join(u"; "_s)));

        const int n = int(paginas.size());
        QVERIFY(n >= 1);
        const auto &setup = layout.pageSetup();
        // The lowest point a body band may reach, measured from the top of the page: a page 297
        // high with a bottom margin of 10 and a footer of 12 would give 275.
        const double fundo = setup.pageSize().height() - setup.marginBottom - layout.pageFooter().height();
        // Where no group has a visible header with some height, the heading rule cannot apply, so
        // sobCabecalho starts true on each page.
        bool temCabecalhos = false;
        for (const auto &g : layout.groups())
            temCabecalhos = temCabecalhos || (g->header().visible() && g->header().height() > 0);
        for (int p = 1; p <= n; ++p) {
            const QString rotulo = u"page %1 of %2"_s.arg(p).arg(n);
            QVERIFY2(paginas[p - 1].contains(u"Página %1 de %2"_s.arg(p).arg(n)), qPrintable(rotulo));
            std::vector<PlacedBand> corpo;
            // Bands without height are left out; one placed last would hide a heading left at the
            // foot of the page.
            for (const PlacedBand &b : registro.placed) {
                if (b.page == p && b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter
                    && b.bottom - b.top > 0.01)
                    corpo.push_back(b);
            }
            QVERIFY2(!corpo.empty(), qPrintable(rotulo + u": nothing on it"_s));
            const BandKind ultima = corpo.back().kind;
            QVERIFY2(ultima != BandKind::GroupHeader && ultima != BandKind::Title && ultima != BandKind::ColumnHeader,
                     qPrintable(rotulo + u": ends with a heading"_s));
            // Starts again on each page, so a group that runs over a page break needs its heading
            // repeated before its next rows.
            bool sobCabecalho = !temCabecalhos;
            for (const PlacedBand &b : corpo) {
                QVERIFY2(b.bottom <= fundo + 1e-6, qPrintable(rotulo + u": a band over the footer"_s));
                if (b.kind == BandKind::GroupHeader)
                    sobCabecalho = true;
                if (b.kind == BandKind::Detail || b.kind == BandKind::GroupFooter)
                    QVERIFY2(sobCabecalho, qPrintable(rotulo + u": rows under no heading"_s));
            }
        }
        // The last band recorded lies on the last page of the PDF, so the record and the file
        // agree on the number of pages.
        QCOMPARE(registro.placed.back().page, n);
        if (!deveMostrar.isEmpty())
            QVERIFY2(paginas.join(u' ').contains(deveMostrar), qPrintable(deveMostrar));
    }

    // A thousand SIF codes: the header stays within its bound and names the codes it
    // leaves out; every row of the main query prints, above the footer.
    void thousandSifCodesPrintEveryRow()
    {
        auto w = janela(0, false);
        controles(w).MemoSIF->setPlainText(listaSif(1000));
        qint64 linhas = -1;
        const QStringList paginas = executa(*w, 0, false, &linhas);
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        QVERIFY(linhas > 10);
        const est03::report::Report &layout = *w->ultimoLayout();
        const auto &registro = layout.runRecord();
        qint64 detalhes = 0;
        double cabecalho = 0;
        for (const PlacedBand &b : registro.placed) {
            // A row split between two pages is placed in pieces, the later ones marked continued.
            // Leaving those out counts each row once.
            detalhes += b.kind == BandKind::Detail && !b.continued;
            if (b.kind == BandKind::PageHeader)
                cabecalho = std::max(cabecalho, b.bottom - b.top);
        }
        QCOMPARE(detalhes, linhas);
        // The two eighths make a quarter of the printable height: for a height of 277 the bound is
        // 55 + 69.25 = 124.25.
        const QRectF util = layout.pageSetup().printableRect();
        // The frame's fixed rows and captions, and the two list memos at an eighth each.
        QVERIFY2(cabecalho < 55 + util.height() / 4, qPrintable(QString::number(cabecalho)));
        const QRegularExpression resto(u"… e mais (\\d+)"_s);
        const auto m = resto.match(paginas.first());
        QVERIFY2(m.hasMatch(), qPrintable(paginas.first()));
        // More than 900 of the 1000 codes must be left out, so the header names fewer than a
        // hundred.
        QVERIFY(m.captured(1).toInt() > 900);
        QVERIFY(paginas.size() < linhas);   // not a page per row
    }
};

QTEST_MAIN(tst_Paginas)
#include "tst_paginas.moc"
