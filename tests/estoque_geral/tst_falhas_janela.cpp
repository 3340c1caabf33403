// The EST03 window under faults.
// A live writer: while another process labels, moves, ships and cancels boxes at a steady
// rate on the same plant file, the analytic report by contract shows one state of the plant
// (each row's counts equal its tag lists, the summary is the sum of the rows) and the
// writer is never held up or refused.
// An export that cannot be written: the error window names the file, nothing is left.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"

#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Viewer.h"
#include "ui/common/DateField.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/U_Preview.h"
#include "ui/common/U_RelatorioExportar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <map>
#include <set>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves both as the index in the window's cmbQuebra and as the argument of
// est03::estoque::quebra(). The two uses must mean the same break, or the tests would watch a
// different query from the one the window runs.
constexpr int kQuebraContrato = 1;

} // namespace

// Drives a real window against one database fixture that lives for the whole class, with a fresh
// window for each test. init() puts the window in a known state, the test runs a report or an
// export, and messages for the user gather in fx->errors. cleanup() fails a test that leaves a
// message there, so a test that provokes an error has to check the message and clear it itself.
class tst_FalhasJanela : public QObject
{
    Q_OBJECT

    std::unique_ptr<EstoqueFixture> fx;
    TF_REstoqueGeral *w = nullptr;

    // Counts the stock movements through the fixture's own connection, or gives -1 when the
    // statement cannot be run. One call before the report and one after it show by their
    // difference that the writer committed rows in between.
    qint64 movimentos()
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(fx->handle(), "SELECT COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA_MOVIMENTO", -1, &st, nullptr);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

private slots:
    void initTestCase() { fx = std::make_unique<EstoqueFixture>(3000); }
    void cleanupTestCase() { fx.reset(); }

    void init()
    {
        fx->setEmpresaAtual(1);
        w = new TF_REstoqueGeral();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        controles(w).cmbQuebra->setCurrentIndex(kQuebraContrato);
        controles(w).Edt_Almoxarifado->setText(u"0"_s);
        // Called by hand because setting the text from code does not move the focus out of the
        // field, so the exit handling would not follow from that.
        w->Edt_AlmoxarifadoExit();
        controles(w).rgTipoRelatorio->setItemIndex(0);
        fx->clearLog();
    }
    void cleanup()
    {
        // The hook captures locals of the test by reference, and they are gone once the test has
        // returned. It is dropped before anything else can call it.
        w->relatorio().aoLerLinha = nullptr;
        delete w;
        w = nullptr;
        // Last on purpose: a failed check returns at once, and the window must already be deleted
        // by then.
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    }

    void relatorioComEscritor_data()
    {
        QTest::addColumn<bool>("previa");
        QTest::newRow("to PDF") << false;
        QTest::newRow("in the preview") << true;
    }
    // Starts the writer, runs the report with a hook that reads each row and its tags as they are
    // laid out, then stops the writer and judges both sides: its summary line and the rows
    // gathered. The PDF and the preview share the hook and the checks, except for the printed
    // totals.
    void relatorioComEscritor()
    {
        QFETCH(bool, previa);
        QProcess escritor;
        // The path is taken from the open connection, so the writer works on the very file that
        // the report reads.
        escritor.start(QStringLiteral(EST03_ESCRITOR),
                       {QString::fromUtf8(sqlite3_db_filename(fx->handle(), "main")), u"--rate"_s, u"50"_s});
        // The writer prints "ready" when it can begin. Without this wait the report could be over
        // before the first write.
        QVERIFY(escritor.waitForReadyRead(30000));
        QCOMPARE(escritor.readLine().trimmed(), QByteArray("ready"));
        QTest::qWait(300);

        // Each printed row against its own tag list, as the pages are made.
        est03::db::Query &principal = w->relatorio().consultaPrincipal(est03::estoque::quebra(kQuebraContrato));
        // A row may be laid out twice (a page break): kept once, by its keys.
        struct Linha
        {
            double caixas = 0, pecas = 0, peso = 0;
            std::set<qint64> etiquetas;
        };
        // Keyed by contract and product. A row without a contract gets -1 in place of the null.
        std::map<std::pair<qint64, qint64>, Linha> linhas;
        QStringList falhas;
        // Differences are collected in falhas and checked after the run. A QVERIFY in here would
        // only return from the lambda, and the report would carry on as if nothing had failed.
        w->relatorio().aoLerLinha = [&] {
            const std::pair<qint64, qint64> chave{
                principal.fieldByName(u"ID_ORDEM_VENDA"_s).isNull() ? -1
                                                                     : principal.fieldByName(u"ID_ORDEM_VENDA"_s).asInteger(),
                principal.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger()};
            Linha l;
            l.caixas = principal.fieldByName(u"CAIXAS"_s).asFloat();
            l.pecas = principal.fieldByName(u"QUANTIDADE_PECAS"_s).asFloat();
            l.peso = principal.fieldByName(u"PESO"_s).asFloat();
            est03::estoque::PasseioEtiquetas *ana =
                w->relatorio().consultas(est03::estoque::quebra(kQuebraContrato)).etiquetas;
            for (ana->first(); !ana->eof(); ana->next())
                l.etiquetas.insert(ana->value(u"ID"_s).toLongLong());
            // Puts the tag list back on its first entry, since the loop above leaves it at the
            // end.
            ana->first();
            const QString onde = QStringLiteral("contract %1 product %2").arg(chave.first).arg(chave.second);
            // For instance, a row read with CAIXAS 3 whose list was read after one box was shipped
            // would hold 2 tags, and is reported as "3 boxes, 2 tags".
            if (l.caixas != double(l.etiquetas.size()))
                falhas << QStringLiteral("%1: %2 boxes, %3 tags").arg(onde).arg(l.caixas).arg(l.etiquetas.size());
            // emplace() keeps the first reading when the key is already there, so a second layout
            // of the row is compared with the first and not added to the totals again.
            const auto [it, nova] = linhas.emplace(chave, l);
            if (!nova && (it->second.caixas != l.caixas || it->second.etiquetas != l.etiquetas))
                falhas << onde + u": laid out twice with different figures"_s;
        };

        const qint64 antes = movimentos();
        const QString pdf = fx->dir() + u"/escritor.pdf"_s;
        QFile::remove(pdf);
        if (previa) {
            bool aberta = false;
            // ExecutaVisualiza() blocks in the preview's modal loop, so the steps that watch and
            // close it are queued first and run inside that loop.
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(qobject_cast<TF_Preview *>(QApplication::activeModalWidget()));
                // Read to the last page while the scanners write.
                auto *viewer = QApplication::activeModalWidget()->findChild<est03::report::Viewer *>();
                QVERIFY(viewer);
                QTRY_VERIFY_WITH_TIMEOUT(!viewer->producing(), 120000);
                // Reached only when the preview opened and finished producing. A failed check
                // above merely leaves the lambda, and it is this flag that carries the failure to
                // the test.
                aberta = true;
                QApplication::activeModalWidget()->close();
            });
            w->ExecutaVisualiza(w->B_Visualiza);
            QVERIFY(aberta);
        } else {
            w->setArquivoPdf(pdf);
            w->Imprime_Visualiza(nullptr);
        }
        // Counted before the writer is stopped, so that only writes made up to the end of the
        // report are in the difference.
        const qint64 depois = movimentos();

        escritor.terminate();
        QVERIFY(escritor.waitForFinished(30000));
        const QString resumo = QString::fromUtf8(escritor.readAllStandardOutput()).trimmed();
        const QString erros = QString::fromUtf8(escritor.readAllStandardError());
        // The scanners never failed a write, and they wrote while the report ran.
        QCOMPARE(escritor.exitStatus(), QProcess::NormalExit);
        QVERIFY2(escritor.exitCode() == 0, qPrintable(resumo + u'\n' + erros));
        // A line such as "writes 412 failed 0 seconds 8.3 rate 49.6" gives 412 as the first
        // capture and 0 as the second.
        const QRegularExpressionMatch m =
            QRegularExpression(u"^writes (\\d+) failed (\\d+) seconds ([\\d.]+) rate ([\\d.]+)$"_s).match(resumo);
        QVERIFY2(m.hasMatch(), qPrintable(resumo));
        QCOMPARE(m.captured(2).toInt(), 0);
        QVERIFY(m.captured(1).toInt() > 0);
        QVERIFY2(depois > antes, "no write while the report ran");

        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.mid(0, 10).join(u'\n')));
        // Guards the checks below, which an empty or tiny report would pass without proving
        // anything.
        QVERIFY(linhas.size() > 10);
        double caixas = 0, pecas = 0, peso = 0;
        std::set<qint64> todas;
        for (const auto &[chave, l] : linhas) {
            caixas += l.caixas, pecas += l.pecas, peso += l.peso;
            // insert() reports false for a tag already seen, which means that a box moved between
            // rows while the report ran. With rows of 3 and 2 boxes, todas must end with 5 tags.
            for (qint64 id : l.etiquetas)
                QVERIFY2(todas.insert(id).second, qPrintable(QStringLiteral("tag %1 under two rows").arg(id)));
        }
        QCOMPARE(double(todas.size()), caixas);
        if (!previa) {
            // The summary's three totals, the last figures on their line.
            const QString texto = textoPdf(pdf);
            // The figures are escaped so that a dot in them matches only a dot. The multiline
            // option lets $ match at the end of each line and not just at the end of the text.
            const QRegularExpression total(u"\\s"_s + QRegularExpression::escape(br(caixas, 0)) + u"\\s+"_s
                                               + QRegularExpression::escape(br(pecas, 0)) + u"\\s+"_s
                                               + QRegularExpression::escape(br(peso, 3)) + u"\\s*$"_s,
                                           QRegularExpression::MultilineOption);
            QVERIFY2(texto.contains(total), qPrintable(br(caixas, 0) + u' ' + br(pecas, 0) + u' ' + br(peso, 3)));
        }
    }

    void exportacaoQueFalha_data()
    {
        QTest::addColumn<int>("formato");   // the window's list: 0 workbook, 1 PDF
        QTest::addColumn<bool>("discoCheio");
        QTest::addColumn<bool>("sobrePlanta");   // the target is the plant database itself
        QTest::newRow("workbook, folder missing") << 0 << false << false;
        QTest::newRow("workbook, disk full") << 0 << true << false;
        QTest::newRow("workbook over the plant database") << 0 << false << true;
        QTest::newRow("PDF, folder missing") << 1 << false << false;
        QTest::newRow("PDF, disk full") << 1 << true << false;
    }
    // Fills the export dialog with a target that cannot be written, runs the export and expects
    // exactly one message naming that target. What must remain on disk depends on the case: the
    // plant file as it was, or no output file.
    void exportacaoQueFalha()
    {
        QFETCH(int, formato);
        QFETCH(bool, discoCheio);
        QFETCH(bool, sobrePlanta);
        // Only the disk-full case gets its folder created; the other folder has to stay missing,
        // since its absence is the fault.
        const QString pasta = fx->dir() + (discoCheio ? u"/cheio"_s : u"/nao-existe"_s);
        if (discoCheio)
            QVERIFY(QDir().mkpath(pasta));
        const QString alvo = sobrePlanta ? fx->path() : pasta + (formato == 0 ? u"/estoque.xlsx"_s : u"/estoque.pdf"_s);
        const qint64 plantaAntes = sobrePlanta ? QFileInfo(alvo).size() : 0;
        bool aberta = false;
        // Set up before the export starts, because the dialog is modal and the call below does not
        // return until it is closed.
        whenModal<TF_RelatorioExportar>(
            [&](TF_RelatorioExportar *e) {
                e->cxComboFormaExportar->setCurrentIndex(formato);
                e->caminho->setText(alvo);
                e->B_Localiza->click();
            },
            &aberta);
        // A full disk: writes past 64 KiB fail (EFBIG) for this process until restored.
        rlimit antes{};
        getrlimit(RLIMIT_FSIZE, &antes);
        // By default SIGXFSZ ends the process. With it ignored, the write that passes the limit
        // returns an error that the export can handle.
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        if (discoCheio) {
            rlimit cheio = antes;
            // Only the soft limit is lowered. The hard limit stays as it was, so the process may
            // raise the soft one again afterwards.
            cheio.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &cheio);
        }
        w->ExecutaExporta(w->B_Exportar);
        // Restored before the first check, as a failing check returns from the test and would
        // leave the limit in force for the tests after it.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);
        QVERIFY(aberta);
        QCOMPARE(fx->errors.size(), 1);
        QVERIFY2(fx->errors.first().contains(u"Não foi possível gravar o arquivo "_s + alvo), qPrintable(fx->errors.first()));
        if (sobrePlanta) {
            QVERIFY2(fx->errors.first().contains(u"banco de dados da planta"_s), qPrintable(fx->errors.first()));
            // Still the plant: the export never touched it.
            QCOMPARE(QFileInfo(alvo).size(), plantaAntes);
            QFile planta(alvo);
            QVERIFY(planta.open(QIODevice::ReadOnly));
            // The header of an SQLite file is 16 bytes long: the 15 characters of the text and the
            // zero byte that ends it.
            QCOMPARE(planta.read(16), QByteArray("SQLite format 3", 16));
            QCOMPARE(QDir(fx->dir()).entryList({u"*.parcial.*"_s, u"*.anterior.*"_s}, QDir::Files | QDir::Hidden),
                     QStringList());
        }
        fx->errors.clear();
        // Over the plant database the target must of course still exist, so its absence is asked
        // only in the other cases.
        QVERIFY(sobrePlanta || !QFile::exists(alvo));
        if (discoCheio)
            QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The as-of-date stock cannot be prepared (the disk fills up under the session's own
    // rows): the run ends in the error window with a plain message, and writes no file.
    void dataBaseSemEspaco()
    {
        // A small cache: the session's rows go to their scratch file at once.
        QCOMPARE(sqlite3_exec(fx->handle(), "PRAGMA temp.cache_size = 4", nullptr, nullptr, nullptr), SQLITE_OK);
        controles(w).ckbDataBase->setChecked(true);
        controles(w).edtDataBase->setDate(QDate(2024, 6, 1));
        const QString pdf = fx->dir() + u"/database.pdf"_s;
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        rlimit antes{};
        getrlimit(RLIMIT_FSIZE, &antes);
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cheio = antes;
        cheio.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &cheio);
        w->B_Imprime->click();
        // The limit and the signal handler go back before the checks, for the same reason as in
        // exportacaoQueFalha().
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);
        // SQLite reads a positive cache size as pages and a negative one as KiB: 4 pages during
        // the run, about 2000 KiB from here on.
        sqlite3_exec(fx->handle(), "PRAGMA temp.cache_size = -2000", nullptr, nullptr, nullptr);
        QCOMPARE(fx->errors.size(), 1);
        QVERIFY2(fx->errors.first().startsWith(u"Não foi possível preparar o estoque na Data Base 01/06/2024: "_s),
                 qPrintable(fx->errors.first()));
        fx->errors.clear();
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(pdf + u".parcial"_s));
    }
};

QTEST_MAIN(tst_FalhasJanela)
#include "tst_falhas_janela.moc"
