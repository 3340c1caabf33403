// The analytic stock workbook of the contract report, every warehouse, written through the
// EST03 window: seconds, tags per second and peak memory before and after the export. Run it
// on plants of two sizes to see that memory does not grow with the row count.
//
//   bench_planilha [--labels N] [--db FILE]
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
#include "plantdb/PlantDb.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    const bench::PlantOptions opcoes = bench::plantOptions(argc, argv, 200000, [](const QByteArray &, const QByteArray &) {});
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
        TF_REstoqueGeral w;
        w.setAttribute(Qt::WA_DontShowOnScreen, true);
        w.show();
        controles(w).cmbQuebra->setCurrentIndex(1);
        controles(w).Edt_Almoxarifado->setText(u"0"_s);
        w.Edt_AlmoxarifadoExit();
        // An analytic run prepares the run (lists, header texts) as the window does before
        // an export; the workbook is of that run's state, so analytic too.
        controles(w).rgTipoRelatorio->setItemIndex(0);
        w.setArquivoPdf(tmp.filePath(u"a.pdf"_s));
        try {
            w.Imprime_Visualiza(nullptr);
            const long before = bench::peakRssKb();
            QElapsedTimer t;
            t.start();
            const double cpu = bench::cpuSeconds();
            w.gravaPlanilha(tmp.filePath(u"estoque.xlsx"_s));
            const double s = t.elapsed() / 1000.0, cpuS = bench::cpuSeconds() - cpu;
            const long after = bench::peakRssKb();

            // The rows and tags it wrote, counted by the bare queries of the same run.
            const est03::estoque::Quebra &q = est03::estoque::quebra(1);
            est03::estoque::RelatorioEstoque &rel = w.relatorio();
            est03::db::Query &main = rel.consultaPrincipal(q);
            est03::estoque::PasseioEtiquetas *ana = rel.consultas(q).etiquetas;
            qint64 rows = 0, tags = 0;
            ana->fecha();
            for (main.close(), main.open(); !main.eof(); main.next()) {
                ++rows;
                ana->avanca(main);
                for (ana->first(); !ana->eof(); ana->next())
                    ++tags;
            }
            std::printf("analytic workbook: %lld rows, %lld tags in %.2f s wall %.2f s cpu (%.0f tags/s), "
                        "%.1f MB | peak rss before %ld KB, after %ld KB (+%ld KB)\n",
                        rows, tags, s, cpuS, tags / s, QFileInfo(tmp.filePath(u"estoque.xlsx"_s)).size() / 1e6,
                        before, after, after - before);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
        }
    }
    sqlite3_close(raw);
    return rc;
}
