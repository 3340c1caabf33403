// The stock report by contract, run through the EST03 window as the plant runs it, to PDF,
// against the bare SQL of the same run: the main query read to the end, plus, in the
// analytic forms, each row's tag-list queries read to the end. Prints times, pages, pages
// per second and peak memory for the synthetic, analytic and grouped analytic forms.
// First, for each form, the time from "Visualiza" to page 1 on screen in the preview,
// against the main query alone (opened to its first row, and read to its end).
//
// In the analytic forms it also counts the tag-list openings (one per printed row) and their
// time each. Several breaks (--break 13,1) are measured one after the other in the same run,
// so that their figures compare; --plan 1 prints the main and tag-list statements' plans.
//
//   bench_estoque [--labels N] [--db FILE] [--forms synthetic,analytic,grouped] [--break N[,N...]]
//                 [--first-page-only 1] [--plan 1] [--replay 1]
//
// --replay 1 splits the report's time: its pages made again into display lists (the
// generation: queries and layout), those lists written to a PDF file as the report does
// (the replay, the bare drawing cost), and the same lists painted on a device that draws
// nothing (our painting code alone: the PDF writer's share is the difference), with the
// memory the lists take.
//
// The demo database is made by a child process when the file does not exist yet.

#include "tests/estoque_geral/ControlesJanela.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_Preview.h"
#include "platform/report/Document.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

long currentRssKb()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).section(u' ', 1, 1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// A device that takes every drawing call and draws nothing: what painting a page costs
// before any output device does its part.
class NullEngine final : public QPaintEngine
{
public:
    NullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

// An estimate of a leaner PDF writer: each page's text and rules as PDF content-stream
// operators (standard fonts by name, text as text) compressed with zlib, kept in memory. It
// writes no font, image or file structure: what it costs is a floor for such a writer.
class LeanPdfEngine final : public QPaintEngine
{
public:
    LeanPdfEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { flushPage(); return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = painter()->transform().map(p);
        m_page += "BT /F1 " + QByteArray::number(item.font().pointSizeF(), 'f', 1) + " Tf "
                  + QByteArray::number(at.x(), 'f', 2) + ' ' + QByteArray::number(at.y(), 'f', 2) + " Td (";
        for (QChar c : item.text()) {   // Latin-1 covers Portuguese; escape what PDF strings need
            const char b = c.unicode() < 256 ? char(c.unicode()) : '?';
            if (b == '(' || b == ')' || b == '\\')
                m_page += '\\';
            m_page += b;
        }
        m_page += ") Tj ET\n";
    }
    void drawRects(const QRectF *r, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const QRectF m = painter()->transform().mapRect(r[i]);
            m_page += QByteArray::number(m.x(), 'f', 2) + ' ' + QByteArray::number(m.y(), 'f', 2) + ' '
                      + QByteArray::number(m.width(), 'f', 2) + ' ' + QByteArray::number(m.height(), 'f', 2)
                      + " re S\n";
        }
    }
    void drawLines(const QLineF *l, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const QLineF m = painter()->transform().map(l[i]);
            m_page += QByteArray::number(m.x1(), 'f', 2) + ' ' + QByteArray::number(m.y1(), 'f', 2) + " m "
                      + QByteArray::number(m.x2(), 'f', 2) + ' ' + QByteArray::number(m.y2(), 'f', 2) + " l S\n";
        }
    }
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void flushPage()
    {
        if (!m_page.isEmpty())
            m_bytes += qCompress(m_page, 6).size();
        m_page.clear();
    }
    qint64 bytes() const { return m_bytes; }

private:
    QByteArray m_page;
    qint64 m_bytes = 0;
};

class NullDevice final : public QPaintDevice
{
public:
    explicit NullDevice(QPaintEngine *engine = nullptr) : m_other(engine) {}
    QPaintEngine *paintEngine() const override { return m_other ? m_other : &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 9921;    // A4 at 1200 dpi
        case PdmHeight: return 14031;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable NullEngine m_engine;
    QPaintEngine *m_other;
};

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray all = f.readAll();
    return int(all.count("/Type /Page\n") + all.count("/Type /Page\r") + all.count("/Type /Page ")
               + all.count("/Type /Page/") + all.count("/Type /Page>"));
}

// Sets the window up for one form of the break over every warehouse.
void setUp(TF_REstoqueGeral &w, int quebra, const QString &form)
{
    w.setAttribute(Qt::WA_DontShowOnScreen, true);
    w.show();
    controles(w).cmbQuebra->setCurrentIndex(quebra);
    if (!est03::estoque::quebra(quebra).somenteTendal.isEmpty()) {   // e.g. the slaughter classification
        controles(w).chkDesossa->setChecked(false);
        controles(w).chkMiudos->setChecked(false);
        controles(w).chkSubProduto->setChecked(false);
    }
    controles(w).Edt_Almoxarifado->setText(u"0"_s);
    w.Edt_AlmoxarifadoExit();
    controles(w).rgTipoRelatorio->setItemIndex(form == u"synthetic" ? 1 : 0);
    controles(w).chkAgruparEnderecadas->setChecked(form == u"grouped");
}

// "Visualiza" until page 1 is on screen; the preview is closed at once, which stops the
// rest of the pages. Then the main query alone, with the same parameters.
void firstPage(int quebra, const QString &form, bool print = true)
{
    TF_REstoqueGeral w;
    setUp(w, quebra, form);
    QElapsedTimer t;
    qint64 shownMs = -1;
    int pagesMade = 0;
    bool complete = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        if (!preview || preview->ppViewer1->absolutePageNo() != 1)
            return;
        shownMs = t.elapsed();
        pagesMade = preview->ppViewer1->pageCount();
        complete = preview->ppViewer1->document()->complete();
        poll.stop();
        preview->close();
    });
    poll.start();
    t.start();
    w.Imprime_Visualiza(w.B_Visualiza);
    poll.stop();

    const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
    est03::db::Query &main = w.relatorio().consultaPrincipal(q);
    main.close();
    t.restart();
    main.open();
    const double openS = t.elapsed() / 1000.0;
    qint64 rows = 0;
    for (; !main.eof(); main.next())
        ++rows;
    const double allS = t.elapsed() / 1000.0;
    main.close();
    if (!print)
        return;
    std::printf("%-9s first page in the preview %6.2f s (%d pages made then%s) | main query alone: first row "
                "%6.2f s, all %lld rows %6.2f s | ratio %.2f to the whole query\n",
                qPrintable(form), shownMs / 1000.0, pagesMade, complete ? ", report complete" : "", openS, rows,
                allS, shownMs / 1000.0 / allS);
    std::fflush(stdout);
}

// The report of one form to PDF, then the bare SQL of the same run: the main query read to
// its end and, in the analytic forms, the walks of its tags read beside it.
bool runForm(int quebra, const QString &form, const QTemporaryDir &tmp, bool planos, bool replay)
{
    const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
    TF_REstoqueGeral w;
    setUp(w, quebra, form);
    const QString pdf = tmp.filePath(form + u".pdf"_s);
    w.setArquivoPdf(pdf);

    QElapsedTimer t;
    t.start();
    double cpu = bench::cpuSeconds();
    try {
        w.Imprime_Visualiza(nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(form), e.what());
        return false;
    }
    const double reportS = t.elapsed() / 1000.0, reportCpu = bench::cpuSeconds() - cpu;
    const int pages = pdfPages(pdf);
    const long rssReport = currentRssKb();

    est03::estoque::RelatorioEstoque &rel = w.relatorio();
    est03::db::Query &main = rel.consultaPrincipal(q);
    est03::estoque::PasseioEtiquetas *ana = rel.consultas(q).etiquetas;
    est03::estoque::PasseioEtiquetas *end = rel.consultas(q).enderecadas;
    const bool detalhes = form != u"synthetic" && ana;
    for (auto *p : {ana, end})
        if (p)
            p->fecha();
    auto le = [&main](est03::estoque::PasseioEtiquetas &p) {
        p.avanca(main);
        qint64 n = 0;
        for (p.first(); !p.eof(); p.next())
            ++n;
        return n;
    };
    t.restart();
    cpu = bench::cpuSeconds();
    qint64 rows = 0, tags = 0, passeios = 0, detalheNs = 0;
    double detalheCpu = 0;
    QElapsedTimer td;
    for (main.close(), main.open(); !main.eof(); main.next()) {
        ++rows;
        td.start();
        const double cpu0 = bench::cpuSeconds();
        if (detalhes) {
            tags += le(*ana);
            passeios = 1;
        }
        if (form == u"grouped" && end) {
            tags += le(*end);
            passeios = 2;
        }
        detalheNs += td.nsecsElapsed();
        detalheCpu += bench::cpuSeconds() - cpu0;
    }
    const double bareS = t.elapsed() / 1000.0, bareCpu = bench::cpuSeconds() - cpu;
    std::printf("%-9s report %6.2f s wall %6.2f s cpu, %5d pages (%4.0f pages/s, %.3f s/page), rss %ld KB | "
                "bare SQL %6.2f s wall %6.2f s cpu (%lld rows, %lld tags) | ratio %.2f wall %.2f cpu\n",
                qPrintable(form), reportS, reportCpu, pages, pages / reportS, pages ? reportS / pages : 0.0,
                rssReport, bareS, bareCpu, rows, tags, reportS / bareS, reportCpu / bareCpu);
    if (passeios > 0)
        std::printf("%-9s tag walks %lld, %.2f s wall %.2f s cpu in all\n", qPrintable(form), passeios,
                    detalheNs / 1e9, detalheCpu);
    if (replay) {
        est03::report::Report *l = w.ultimoLayout();
        const long rss0 = currentRssKb();
        t.restart();
        cpu = bench::cpuSeconds();
        const std::shared_ptr<est03::report::Document> doc = l->produce();
        const double genS = t.elapsed() / 1000.0, genCpu = bench::cpuSeconds() - cpu;
        const long listsKb = currentRssKb() - rss0;
        main.close();
        t.restart();
        cpu = bench::cpuSeconds();
        est03::report::writePdf(*doc, tmp.filePath(form + u"-replay.pdf"_s));
        const double pdfS = t.elapsed() / 1000.0, pdfCpu = bench::cpuSeconds() - cpu;
        NullDevice nothing;
        t.restart();
        cpu = bench::cpuSeconds();
        {
            QPainter painter(&nothing);
            est03::report::TextCache texts;
            for (int i = 0; i < doc->pageCount(); ++i) {
                painter.setTransform(QTransform::fromScale(1200 / 25.4, 1200 / 25.4));
                est03::report::paintPage(*doc->page(i), painter, texts);
            }
        }
        const double nullS = t.elapsed() / 1000.0, nullCpu = bench::cpuSeconds() - cpu;
        LeanPdfEngine lean;
        NullDevice leanDevice(&lean);
        t.restart();
        cpu = bench::cpuSeconds();
        {
            QPainter painter(&leanDevice);
            est03::report::TextCache texts;
            for (int i = 0; i < doc->pageCount(); ++i) {
                painter.setTransform(QTransform::fromScale(72 / 25.4, 72 / 25.4));
                est03::report::paintPage(*doc->page(i), painter, texts);
                lean.flushPage();
            }
        }
        const double leanS = t.elapsed() / 1000.0, leanCpu = bench::cpuSeconds() - cpu;
        std::printf("%-9s generation %6.2f s wall %6.2f s cpu (%d pages, lists %ld KB) | replay to PDF %6.2f s "
                    "wall %6.2f s cpu (%4.0f pages/s) | painting alone %6.2f s wall %6.2f s cpu | lean content "
                    "streams %6.2f s wall %6.2f s cpu (%lld KB) | report cpu / (bare SQL + replay) %.2f\n",
                    qPrintable(form), genS, genCpu, doc->pageCount(), listsKb, pdfS, pdfCpu,
                    doc->pageCount() / pdfS, nullS, nullCpu, leanS, leanCpu, lean.bytes() / 1024,
                    reportCpu / (bareCpu + pdfCpu));
    }
    if (planos) {
        auto mostra = [](const char *nome, est03::db::Query &c) {
            std::printf("plan of the %s statement:\n", nome);
            for (const QString &linha : c.plan())
                std::printf("  %s\n", qPrintable(linha));
        };
        mostra("main", main);
        if (detalhes) {
            mostra("tag walk", ana->consulta());
            main.close();
            main.open();   // the per-row statement the walk stands for, keyed by the first row
            mostra("per-row tag-list", rel.detalheDaLinha(q, false));
        }
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QList<int> listaQuebras{1};
    QStringList formas{u"synthetic"_s, u"analytic"_s, u"grouped"_s};
    bool firstPageOnly = false;
    bool planos = false;
    bool replay = false;
    const bench::PlantOptions opcoes =
        bench::plantOptions(argc, argv, 1000000, [&](const QByteArray &opt, const QByteArray &valor) {
            if (opt == "--forms") {
                formas = QString::fromLocal8Bit(valor).split(u',');
            } else if (opt == "--break") {
                listaQuebras.clear();
                for (const QByteArray &b : valor.split(','))
                    listaQuebras << b.toInt();
            } else if (opt == "--first-page-only") {
                firstPageOnly = valor != "0";
            } else if (opt == "--plan") {
                planos = valor != "0";
            } else if (opt == "--replay") {
                replay = valor != "0";
            }
        });
    QTemporaryDir tmp;
    const QString dbPath = bench::plantFile(opcoes, tmp.path());
    if (dbPath.isEmpty())
        return 1;

    QApplication app(argc, argv);
    sqlite3 *raw = bench::openPlant(dbPath);
    if (!raw)
        return 1;
    est03::ui::setMessageResponder([](const est03::ui::MessageRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return QMessageBox::Ok;
    });
    int rc = 0;
    {
        est03::db::Database db;
        db.setDatabaseName(u"Data_Base"_s);
        db.adoptHandle(raw);
        for (int quebra : listaQuebras) {
            const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
            std::printf("break %d \"%s\", every warehouse, start rss %ld KB\n", quebra, qPrintable(q.legenda),
                        currentRssKb());
            QStringList forms = formas;
            // Once to bring the plant file into the cache, as for the report runs below.
            if (!forms.isEmpty())
                firstPage(quebra, forms.first(), false);
            for (const QString &form : forms)
                firstPage(quebra, form);
            if (firstPageOnly)
                forms.clear();
            for (const QString &form : forms)
                if (!runForm(quebra, form, tmp, planos, replay))
                    rc = 1;
        }
    }
    std::printf("peak rss %ld KB\n", bench::peakRssKb());
    sqlite3_close(raw);
    return rc;
}
