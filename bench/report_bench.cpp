// Produces a grouped stock layout with totals and a four-column tag list over the labels
// of a demo plant database, then writes it to PDF. Prints pages per second and peak memory.
//
//   bench_report [--labels N] [--db file] [--pdf file] [--keep-pages BYTES]
//
// The demo database is made by a child process (when the file does not exist yet), so the
// figures of this process are those of the report alone.

#include "BenchSupport.h"

#include "tests/support/LayoutBuilder.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SubReport.h"
#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace est03::report;
using namespace layout;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both queries, their pipelines and the report built over them. Order of declaration matters: the
// pipelines hold the addresses of the queries, so the queries are built first and destroyed last.
// The beforePrint handlers capture this, so the object must stay where it is while the report is
// produced.
struct BenchLayout
{
    est03::db::Query main;
    est03::db::Query tags;
    DBPipeline mainPipe{&main};
    DBPipeline tagsPipe{&tags};
    Report report;
    // Goes up by one each time the tag list's detail band is about to print, so it is a figure of
    // the production run and stays 0 until then.
    qint64 tagRows = 0;

    BenchLayout()
    {
        // One row per line, product and production day. The sort starts with the line and then the
        // product, as the two groups break, because a group ends when its field changes: unsorted
        // rows would split one product into several groups with partial totals. The 6 in ORDER BY
        // is the sixth column, the truncated day.
        main.setSqlText(
            u"SELECT V.SEQUENCIAL_LINHA, NVL(L.DESCRICAO, 'Sem linha') DESCRICAO_LINHA, V.SEQUENCIAL_PRODUTO,\n"
            "       V.CODIGO_PRODUTO, V.DESCRICAO_PRODUTO, TRUNC(V.DATA_PRODUCAO) DATA_PRODUCAO,\n"
            "       COUNT(*) CAIXAS, SUM(V.QUANTIDADE) QUANTIDADE, SUM(V.PESO) PESO, USER USUARIO\n"
            "  FROM KELDA.V_POSICAO_ETIQUETA V\n"
            "  LEFT JOIN KELDA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = V.SEQUENCIAL_LINHA\n"
            " GROUP BY V.SEQUENCIAL_LINHA, L.DESCRICAO, V.SEQUENCIAL_PRODUTO, V.CODIGO_PRODUTO,\n"
            "          V.DESCRICAO_PRODUTO, TRUNC(V.DATA_PRODUCAO)\n"
            " ORDER BY V.SEQUENCIAL_LINHA, V.SEQUENCIAL_PRODUTO, 6"_s);
        // The day is a half-open range, from midnight up to but not including the next midnight,
        // so a label made at 23:59:59 is listed and one made at 00:00 the next day is not.
        // Comparing the bare column, instead of its TRUNC, lets the index made in main serve the
        // search.
        tags.setSqlText(
            u"SELECT V.DATA_PRODUCAO, V.NUMERO_CAIXA FROM KELDA.V_POSICAO_ETIQUETA V\n"
            " WHERE V.SEQUENCIAL_PRODUTO = :PRODUTO\n"
            "   AND V.DATA_PRODUCAO >= :DIA AND V.DATA_PRODUCAO < :DIA + 1\n"
            " ORDER BY V.NUMERO_CAIXA"_s);

        report.setPipeline(&mainPipe);
        report.pageSetup().setPaper(Paper::A4);
        addPageHeader();
        // The line is the outer break and the product the inner one, the same order as the first
        // two sort columns of the main query.
        Group &line = report.addGroup(u"ppGroupLinha"_s);
        line.setBreakField(u"SEQUENCIAL_LINHA"_s);
        line.header().setHeight(5);
        field(line.header(), u"dbLinha"_s, u"DESCRICAO_LINHA"_s, {0, 0.5, 100, 4.5}, {}, Qt::AlignLeft, arial(10, true));
        Group &product = report.addGroup(u"ppGroupProduto"_s);
        product.setBreakField(u"SEQUENCIAL_PRODUTO"_s);
        product.setKeepTogether(true);

        addDetail();
        // The same three sums are printed at three levels. The last argument says which group sets
        // them back to zero; with nullptr they run on to the end of the report and give the grand
        // total.
        addTotals(product.footer(), u"totProduto"_s, &product);
        addTotals(line.footer(), u"totLinha"_s, &line);
        addTotals(report.summary(), u"totGeral"_s, nullptr);

        Band &f = report.pageFooter();
        f.setHeight(5);
        stockFooter(f, 197.3, {45, 0.8, 40, 3.5}, {90, 0.8, 40, 3.5}, {140, 0.8, 57.3, 3.5});
        label(f, u"lblSoftware"_s, {0, 0.8, 40, 3.5}, u"TOLVERAN Software"_s);
    }

private:
    void addPageHeader()
    {
        Band &h = report.pageHeader();
        h.setHeight(30);
        h.setStretch(true);
        auto *image = h.add<Image>(u"ppImage1"_s);
        image->setGeometry(0, 0, 46.6, 14.6);
        // The caption is empty here because the handler at the end of this method fills it in for
        // every page.
        auto *title = label(h, u"lblTitulo"_s, {60, 2, 137.3, 7}, {}, Qt::AlignRight, arial(14, true));
        line(h, u"ppLine1"_s, {60, 10, 137.3, 1});
        auto *sif = h.add<Memo>(u"mmSIF"_s);
        sif->setGeometry(120, 16, 77, 3.5);
        sif->setText(u"SIF: 1234, 2345, 3456"_s);
        // The lefts and widths repeat those of the columns in addDetail: Kg, for instance, starts
        // at 140 and is 22 wide in both. A column moved in one place has to be moved in the other,
        // or the captions no longer stand over their figures.
        const struct { const char16_t *caption; double left, width; Qt::Alignment align; } columns[] = {
            {u"Produto", 0, 14, Qt::AlignRight}, {u"Descrição", 16, 70, Qt::AlignLeft},
            {u"Produção", 88, 18, Qt::AlignLeft}, {u"Cx", 108, 14, Qt::AlignRight},
            {u"Pçs", 124, 14, Qt::AlignRight}, {u"Kg", 140, 22, Qt::AlignRight}};
        for (const auto &c : columns) {
            const QString caption = QString::fromUtf16(c.caption);
            // Each caption is tied to the SIF memo, so its place depends on how far down the memo
            // reaches and not only on the fixed top of 25.
            label(h, caption, {c.left, 25, c.width, 3.5}, caption, c.align)->setShiftRelativeTo(sif);
        }
        // The handler keeps plain pointers to the two elements, so they must live as long as the
        // band. Drawing the logo again for each page is part of the cost that the produce figure
        // measures.
        h.beforePrint = [image, title](Band &) {
            // read again on every page, as the layouts do
            image->setPicture(logo(QSize(400, 120), QColor(20, 60, 140), QRect(20, 20, 80, 80)));
            title->setCaption(u"Estoque Físico por Linha de Produto (Analítico)"_s);
        };
    }

    // The row, and under it the row's tags in four columns.
    void addDetail()
    {
        Band &d = report.detail();
        // The row's figures take the top 3.5 and the tag list starts at 4 with a height of 8,
        // which makes 12. Stretching is on because the list grows with the number of tags.
        d.setHeight(12);
        d.setStretch(true);
        auto *shade = d.add<Shape>(u"shpAmarelo"_s);
        // Runs from 106 to 164, behind the three numeric columns, which span 108 to 162, with a
        // margin of 2 on either side.
        shade->setGeometry(106, 0, 58, 3.5);
        shade->setBrushColor(QColor(255, 255, 128));
        shade->setPenWidth(0);
        // The format also decides how zero is shown. A numeric format such as #,0;-#,0 prints zero
        // as blank; an empty format, used for code and description, and one starting with d, used
        // for dates, leave the value as it is.
        auto column = [&](const QString &name, double left, double width, const QString &format, Qt::Alignment a) {
            auto *f = field(d, u"db"_s + name, name, {left, 0, width, 3.5}, format, a, arial(7));
            f->setBlankWhenZero(!format.isEmpty() && !format.startsWith(u'd'));
            return f;
        };
        // A product with several production days has one row per day, and the sort keeps those
        // rows together, so the code and description are printed on the first of them and left out
        // on the repeats.
        column(u"CODIGO_PRODUTO"_s, 0, 14, QString(), Qt::AlignRight)->setSuppressRepeatedValues(true);
        column(u"DESCRICAO_PRODUTO"_s, 16, 70, QString(), Qt::AlignLeft)->setSuppressRepeatedValues(true);
        column(u"DATA_PRODUCAO"_s, 88, 18, u"dd/mm/yyyy"_s, Qt::AlignLeft);
        column(u"CAIXAS"_s, 108, 14, u"#,0;-#,0"_s, Qt::AlignRight);
        column(u"QUANTIDADE"_s, 124, 14, u"#,0;-#,0"_s, Qt::AlignRight);
        column(u"PESO"_s, 140, 22, u"#,0.000;-#,0.000"_s, Qt::AlignRight);
        auto *list = d.add<SubReport>(u"ppSRL"_s);
        list->setGeometry(0, 4, 197.3, 8);
        // There is one tag query for the whole report. The row's beforePrint below opens it again
        // with the values of the current row, so the list has to be read while that row is being
        // printed.
        list->setPipeline(&tagsPipe);
        // The four left edges are 49.32 or 49.33 apart, just over the column width of 49.3, so
        // neighbouring columns do not overlap.
        list->setColumns({6.35, 55.67, 105.00, 154.32}, 49.3);
        label(list->title(), u"lblEtiquetas"_s, {0, 0, 40, 3.2}, u"Etiquetas"_s, Qt::AlignLeft, arial(7, true));
        list->title().setHeight(3.2);
        // The captions start at 0 and 20, the same offsets as the date and number fields of the
        // tag band below.
        for (auto [caption, left] : {std::pair{u"Produção"_s, 0.0}, std::pair{u"Etiqueta"_s, 20.0}})
            label(list->columnHeader(), caption, {left, 0, 18, 3.2}, caption, Qt::AlignLeft, arial(7));
        list->columnHeader().setHeight(3.2);
        Band &tag = list->detail();
        field(tag, u"dbTagData"_s, u"DATA_PRODUCAO"_s, {0, 0, 16, 3.2}, u"dd/mm/yyyy"_s, Qt::AlignLeft, arial(7));
        label(tag, u"lblTraco"_s, {17, 0, 2, 3.2}, u"-"_s, Qt::AlignLeft, arial(7));
        field(tag, u"dbTagNumero"_s, u"NUMERO_CAIXA"_s, {20, 0, 20, 3.2}, {}, Qt::AlignLeft, arial(7));
        tag.setHeight(3.2);
        list->detail().beforePrint = [this](Band &) { ++tagRows; };
        // Runs before the row is laid out, so the sub-report finds the tags of this row and not
        // those of the one before. The query is closed first, given its new parameters and then
        // opened; this happens once for every row, and its cost belongs to the produce figure.
        d.beforePrint = [this](Band &) {
            tags.close();
            tags.paramByName(u"PRODUTO"_s).setFloat(mainPipe.value(u"SEQUENCIAL_PRODUTO"_s).toDouble());
            const QVariant day = mainPipe.value(u"DATA_PRODUCAO"_s);
            // The truncated day can arrive as a date-time or as a plain number. It is bound in the
            // kind it came in, so that the comparison with DATA_PRODUCAO and the sum :DIA + 1 work
            // on matching values.
            if (day.typeId() == QMetaType::QDateTime)
                tags.paramByName(u"DIA"_s).setDateTime(day.toDateTime());
            else
                tags.paramByName(u"DIA"_s).setFloat(day.toDouble());
            tags.open();
        };
    }

    // The prefix keeps element names apart between bands: totProduto with CAIXAS gives
    // totProdutoCAIXAS, while the line footer has totLinhaCAIXAS. A null reset means the sums are
    // not restarted by any group.
    static void addTotals(Band &band, const QString &prefix, Group *reset)
    {
        band.setHeight(5);
        layout::line(band, prefix + u"Linha"_s, {106, 0, 58, 1});
        const struct { const char16_t *field; double left, width; const char16_t *format; } cols[] = {
            {u"CAIXAS", 108, 14, u"#,0;-#,0"}, {u"QUANTIDADE", 124, 14, u"#,0;-#,0"},
            {u"PESO", 140, 22, u"#,0.000;-#,0.000"}};
        for (const auto &c : cols) {
            const QString name = QString::fromUtf16(c.field);
            total(band, prefix + name, name, {c.left, 0.8, c.width, 3.5}, QString::fromUtf16(c.format), reset,
                  arial(7, true))
                ->setBlankWhenZero(true);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must be set
    // before that. It lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString pdfPath;
    // -1 means the option was not given and the engine keeps its own bound. Zero is a real value,
    // which is why the test further down is >= 0.
    qint64 keepBytes = -1;
    const bench::PlantOptions opcoes =
        bench::plantOptions(argc, argv, 20000, [&](const QByteArray &opt, const QByteArray &valor) {
            if (opt == "--pdf")
                pdfPath = QString::fromLocal8Bit(valor);
            else if (opt == "--keep-pages")
                keepBytes = valor.toLongLong();
        });
    QTemporaryDir tmp;
    const QString dbPath = bench::plantFile(opcoes, tmp.path(), QDate(2024, 6, 3));
    if (dbPath.isEmpty())
        return 1;
    if (pdfPath.isEmpty())
        pdfPath = tmp.filePath(u"report.pdf"_s);

    QApplication app(argc, argv);
    // Set before anything is produced, so that the bound applies from the first page.
    if (keepBytes >= 0)
        setPageStoreMemoryBound(keepBytes);
    // Read after the application object exists, so the starting figure already includes Qt itself.
    // A peak never falls, so the later readings can only be equal or higher.
    const long rssStart = bench::peakRssKb();

    sqlite3 *raw = bench::openPlant(dbPath);
    if (!raw)
        return 1;
    // The tag list reads one product's labels of one day; an index for that keeps the
    // figures about the report engine rather than the scan of the label table.
    sqlite3_exec(raw, "CREATE INDEX IF NOT EXISTS BENCH_ETIQUETA_PRODUTO_DIA ON KELDA_PCP__LOTE_ENTRADA"
                      " (SEQUENCIAL_PRODUTO, DATA_PRODUCAO)", nullptr, nullptr, nullptr);
    int rc = 0;
    {
        // This inner block makes the queries and the database object go away before sqlite3_close
        // below, which refuses to close a handle that still has open statements. Adopting the
        // handle does not relieve main of closing it.
        est03::db::Database db;
        db.setDatabaseName(u"Data_Base"_s);
        db.adoptHandle(raw);
        BenchLayout layout;
        // Opened before the clocks start, so the cost of this opening is not counted in the
        // produce figure. The tag query is opened inside production and is counted.
        layout.main.open();

        // Wall clock and processor time: the machine may be shared.
        QElapsedTimer t;
        t.start();
        double cpu = bench::cpuSeconds();
        const std::shared_ptr<Document> doc = layout.report.produce();
        const double produceS = t.elapsed() / 1000.0;
        const double produceCpu = bench::cpuSeconds() - cpu;
        const long rssProduced = bench::peakRssKb();
        // Both clocks start again, so the PDF figures cover only the writing of pages already
        // produced.
        t.restart();
        cpu = bench::cpuSeconds();
        writePdf(*doc, pdfPath);
        const double pdfS = t.elapsed() / 1000.0;
        const double pdfCpu = bench::cpuSeconds() - cpu;

        const int pages = doc->pageCount();
        std::printf("rows: %lld tag lines: %lld pages: %d\n", qint64(layout.main.recordCount()), layout.tagRows, pages);
        // The two rates differ when the process had to wait: 300 pages in 2 s of wall time and 1.5
        // s of processor time print as 150 and 200 pages/s.
        std::printf("produce: %.2f s wall, %.2f s cpu (%.0f pages/s wall, %.0f pages/s cpu)\n", produceS, produceCpu,
                    pages / produceS, pages / produceCpu);
        std::printf("pdf:     %.2f s wall, %.2f s cpu (%.0f pages/s wall, %.0f pages/s cpu), %lld KB\n", pdfS, pdfCpu,
                    pages / pdfS, pages / pdfCpu, QFileInfo(pdfPath).size() / 1024);
        // The pages are divided by the sum of both times, not averaged over the two rates: 300
        // pages with 2 s to produce and 1 s to write give 100 pages/s.
        std::printf("total:   %.0f pages/s wall, %.0f pages/s cpu\n", pages / (produceS + pdfS),
                    pages / (produceCpu + pdfCpu));
        std::printf("page store: %lld KB in memory, %d of %d pages in the temporary file\n",
                    doc->memoryBytes() / 1024, doc->spilledPages(), pages);
        std::printf("peak memory: %ld KB (at start %ld KB, after producing %ld KB)\n", bench::peakRssKb(), rssStart, rssProduced);
        // A report without pages counts as a failed run, so a script sees exit code 1 even though
        // the figures were printed.
        if (pages == 0)
            rc = 1;
    }
    sqlite3_close(raw);
    return rc;
}
