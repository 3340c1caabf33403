// The headless report on a plant server: the same demo plant (seed and date) as a file and
// on a private server, every break's rows file alike on both engines in a few filter
// states (the file's figures are checked against plain SQL by the other report tests),
// and a server that drops the connection in the middle of a run.

#include "PgCluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHost = QStringLiteral(EST03_BIN_DIR "/est03-host");
const QString kDbtool = QStringLiteral(EST03_BIN_DIR "/est03-dbtool");

struct Resultado
{
    int status = -1;
    QString erro;
};

QStringList linhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

// Two values of a rows file alike: the same text, or numbers equal to 13 significant
// digits (an unrounded average is the exact decimal on the server, a double's on the file).
bool mesmoValor(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && std::fabs(x - y) <= 1e-13 * std::max(std::fabs(x), std::fabs(y));
}

QString diferenca(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return u"%1 lines on the file, %2 on the server"_s.arg(a.size()).arg(b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QStringList ca = a[i].split(u'\t'), cb = b[i].split(u'\t');
        bool igual = ca.size() == cb.size();
        for (qsizetype c = 0; igual && c < ca.size(); ++c)
            igual = mesmoValor(ca[c], cb[c]);
        if (!igual)
            return u"line %1:\n  file:   %2\n  server: %3"_s.arg(i + 1).arg(a[i], b[i]);
    }
    return {};
}

} // namespace

class TestRelatorioServidor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_arquivo;
    QString m_servidor;

    Resultado roda(const QString &planta, const QStringList &opcoes, const QString &aplicacao = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        // In the sanitizer build, LeakSanitizer's exit-time tracer has crashed a host on a
        // loaded machine (a signal in the tracer, not in our code). The host's leaks are
        // checked by the other programs that run it; here the rows are the subject.
        env.insert(u"LSAN_OPTIONS"_s, u"detect_leaks=0"_s);
        if (!aplicacao.isEmpty())
            env.insert(u"PGAPPNAME"_s, aplicacao);
        p.setProcessEnvironment(env);
        p.start(kHost, QStringList{u"--db"_s, planta} + opcoes);
        Resultado r;
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
            r.erro = u"hung"_s;
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.erro = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        PG_CLUSTER_REQUIRED();
        QVERIFY(m_dir.isValid());
        m_arquivo = m_dir.filePath(u"planta.db"_s);
        m_servidor = PgCluster::instance().createDatabase();
        QVERIFY2(!m_servidor.isEmpty(), qPrintable(PgCluster::instance().error()));
        for (const QString &destino : {m_arquivo, m_servidor}) {
            QProcess p;
            p.start(kDbtool, {u"create-demo"_s, u"--labels"_s, u"4000"_s, u"--seed"_s, u"3"_s, u"--date"_s,
                              u"2024-06-14"_s, destino});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
    }

    void sameRowsOnBothEngines_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        // every break, both forms, the whole stock
        for (int quebra = 0; quebra <= 16; ++quebra)
            for (const QString &forma : {u"synthetic"_s, u"analytic"_s}) {
                QStringList o{u"--break"_s, QString::number(quebra), u"--form"_s, forma, u"--warehouse"_s, u"0"_s};
                if (quebra == 11)
                    o << u"--kinds"_s << u"tendal"_s;   // its only kind
                QTest::addRow("break %d %s", quebra, qPrintable(forma)) << o;
            }
        // filter states: the stock as of a date, one warehouse and periods, lists and blocked labels
        for (int quebra : {1, 4, 8, 13}) {
            QTest::addRow("break %d as of a date", quebra)
                << QStringList{u"--break"_s, QString::number(quebra), u"--warehouse"_s, u"1"_s, u"--as-of"_s,
                               u"01/06/2024"_s};
            QTest::addRow("break %d periods and lists", quebra)
                << QStringList{u"--break"_s, QString::number(quebra), u"--form"_s, u"analytic"_s, u"--warehouse"_s,
                               u"1"_s, u"--production"_s, u"01/04/2024:10/06/2024"_s, u"--days"_s, u"3:60"_s,
                               u"--species"_s, u"PRD,TRF"_s, u"--blocked"_s, u"exclude"_s, u"--available-only"_s};
        }
    }

    void sameRowsOnBothEngines()
    {
        QFETCH(QStringList, opcoes);
        const QString a = m_dir.filePath(u"arquivo.tsv"_s), b = m_dir.filePath(u"servidor.tsv"_s);
        QFile::remove(a);
        QFile::remove(b);
        const Resultado ra = roda(m_arquivo, QStringList{u"--report"_s, m_dir.filePath(u"a.pdf"_s), u"--rows"_s, a} + opcoes);
        QVERIFY2(ra.status == 0, qPrintable(ra.erro));
        const Resultado rb = roda(m_servidor, QStringList{u"--report"_s, m_dir.filePath(u"b.pdf"_s), u"--rows"_s, b} + opcoes);
        QVERIFY2(rb.status == 0, qPrintable(rb.erro));
        QStringList la = linhas(a), lb = linhas(b);
        QVERIFY(la.size() > 2);
        // The chamber-and-address break lists an address's tags in no order of its statement.
        if (opcoes.join(u' ').contains(u"--break 14 --form analytic"_s)) {
            la.sort();
            lb.sort();
        }
        const QString d = diferenca(la, lb);
        QVERIFY2(d.isEmpty(), qPrintable(d));
    }

    // The server drops the run's connection while its main statement waits: one clear line,
    // status 1, no output file.
    void serverGoneMidRun()
    {
        std::unique_ptr<PGconn, void (*)(PGconn *)> dba(PQconnectdb(m_servidor.toUtf8().constData()), PQfinish);
        QCOMPARE(PQstatus(dba.get()), CONNECTION_OK);
        auto exec = [&](const char *sql) {
            PGresult *r = PQexec(dba.get(), sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            const QString n = ok && PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
            PQclear(r);
            return n;
        };
        // The labels held by another session: the run's statement waits there.
        exec("BEGIN");
        exec("LOCK TABLE kelda_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE");
        std::unique_ptr<PGconn, void (*)(PGconn *)> watcher(PQconnectdb(m_servidor.toUtf8().constData()), PQfinish);
        const QString pdf = m_dir.filePath(u"parada.pdf"_s), rows = m_dir.filePath(u"parada.tsv"_s);
        QThread *killer = QThread::create([&] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60000) {
                PGresult *r = PQexec(watcher.get(), "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                    "WHERE application_name = 'est03-parada' AND wait_event_type = 'Lock'");
                const bool done = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
                PQclear(r);
                if (done)
                    return;
                QThread::msleep(20);
            }
        });
        killer->start();
        const Resultado r = roda(m_servidor, {u"--report"_s, pdf, u"--rows"_s, rows, u"--break"_s, u"1"_s,
                                              u"--warehouse"_s, u"0"_s}, u"est03-parada"_s);
        killer->wait();
        delete killer;
        exec("ROLLBACK");
        QCOMPARE(r.status, 1);
        QVERIFY2(r.erro.contains(u"A conexão com o servidor do banco de dados foi perdida"_s), qPrintable(r.erro));
        QVERIFY2(!r.erro.trimmed().contains(u'\n'), qPrintable(r.erro));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(rows));
        const QStringList left = QDir(m_dir.path()).entryList({u"parada*"_s});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestRelatorioServidor)
#include "tst_relatorio_servidor.moc"
