// One workstation of the load check (bench/bench_carga.sh): the analytic report by contract
// previewed to its last page, again and again, on a plant file or a plant's server while
// others write and print. Each printed row is checked against its own tag list as the pages
// are made: as many tags as boxes, no tag under two rows, and the rows' boxes equal to all
// the tags listed. Prints one line when done:
//   runs R rows N tags T mismatches M seconds S
// Exit status 0 when every run completed and agreed, 1 otherwise, 2 on bad arguments.
//
//   bench_carga_previa --db FILE|postgresql://… [--seconds S]

#include "tests/estoque_geral/ControlesJanela.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Viewer.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kContrato = 1;

struct Conferencia
{
    qint64 linhas = 0, etiquetas = 0, divergencias = 0;
    bool completa = false;
};

// One preview of the contract break, read to its last page, every row checked.
Conferencia umaPrevia()
{
    TF_REstoqueGeral w;
    w.setAttribute(Qt::WA_DontShowOnScreen, true);
    w.show();
    controles(w).cmbQuebra->setCurrentIndex(kContrato);
    controles(w).Edt_Almoxarifado->setText(u"0"_s);
    w.Edt_AlmoxarifadoExit();
    controles(w).rgTipoRelatorio->setItemIndex(0);

    const est03::estoque::Quebra &q = est03::estoque::quebra(kContrato);
    est03::db::Query &principal = w.relatorio().consultaPrincipal(q);
    Conferencia c;
    // A row laid out twice (a page break) counts once, by its keys.
    std::map<std::pair<qint64, qint64>, std::set<qint64>> linhas;
    double caixas = 0;
    w.relatorio().aoLerLinha = [&] {
        const std::pair<qint64, qint64> chave{
            principal.fieldByName(u"ID_ORDEM_VENDA"_s).isNull() ? -1
                                                                 : principal.fieldByName(u"ID_ORDEM_VENDA"_s).asInteger(),
            principal.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger()};
        const double caixasDaLinha = principal.fieldByName(u"CAIXAS"_s).asFloat();
        std::set<qint64> ids;
        est03::estoque::PasseioEtiquetas *ana = w.relatorio().consultas(q).etiquetas;
        for (ana->first(); !ana->eof(); ana->next())
            ids.insert(ana->value(u"ID"_s).toLongLong());
        ana->first();
        if (caixasDaLinha != double(ids.size()))
            ++c.divergencias;
        const auto [it, nova] = linhas.emplace(chave, ids);
        if (nova)
            caixas += caixasDaLinha;
        else if (it->second != ids)
            ++c.divergencias;
    };
    // Polled, never waited on: the run's own progress box turns the event loop before the
    // preview opens.
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto *previa = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        if (!previa || previa->ppViewer1->producing())
            return;
        c.completa = previa->ppViewer1->document()->complete();
        vigia.stop();
        previa->close();
    });
    vigia.start();
    w.Imprime_Visualiza(w.B_Visualiza);
    vigia.stop();
    std::set<qint64> todas;
    for (const auto &[chave, ids] : linhas)
        for (qint64 id : ids)
            if (!todas.insert(id).second)
                ++c.divergencias;   // a tag under two rows
    if (double(todas.size()) != caixas)
        ++c.divergencias;
    c.linhas = qint64(linhas.size());
    c.etiquetas = qint64(todas.size());
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    double segundos = 60;
    const bench::PlantOptions opcoes = bench::plantOptions(argc, argv, 0, [&](const QByteArray &opt, const QByteArray &v) {
        if (opt == "--seconds")
            segundos = v.toDouble();
    });
    if (opcoes.db.isEmpty() || segundos <= 0) {
        std::fputs("usage: bench_carga_previa --db FILE|postgresql://... [--seconds S]\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    bool falhou = false;
    est03::ui::setMessageResponder([&](const est03::ui::MessageRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        falhou = true;
        return QMessageBox::Ok;
    });
    const bool servidor = opcoes.db.startsWith(u"postgres"_s) || opcoes.db.contains(u'=');
    sqlite3 *arquivo = nullptr;
    PGconn *pg = nullptr;
    est03::db::Database db;
    db.setDatabaseName(u"Data_Base"_s);
    try {
        if (servidor) {
            pg = PQconnectdb(opcoes.db.toUtf8().constData());
            if (PQstatus(pg) != CONNECTION_OK) {
                std::fprintf(stderr, "bench_carga_previa: the server: %s", PQerrorMessage(pg));
                PQfinish(pg);
                return 2;
            }
            db.adoptServerHandle(pg);
        } else {
            arquivo = bench::openPlant(opcoes.db);
            if (!arquivo)
                return 2;
            db.adoptHandle(arquivo);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_carga_previa: %s\n", e.what());
        return 2;
    }

    Conferencia total;
    qint64 execucoes = 0;
    bool incompleta = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < segundos * 1000) {
        try {
            const Conferencia c = umaPrevia();
            total.linhas += c.linhas;
            total.etiquetas += c.etiquetas;
            total.divergencias += c.divergencias;
            incompleta = incompleta || !c.completa;
            ++execucoes;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_carga_previa: %s\n", e.what());
            falhou = true;
            break;
        }
    }
    std::printf("runs %lld rows %lld tags %lld mismatches %lld seconds %.1f\n", execucoes, total.linhas,
                total.etiquetas, total.divergencias, t.elapsed() / 1000.0);
    std::fflush(stdout);
    db.dropHandle();
    sqlite3_close(arquivo);
    if (pg)
        PQfinish(pg);
    return falhou || incompleta || total.divergencias > 0 || execucoes == 0 ? 1 : 0;
}
