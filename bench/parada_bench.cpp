// bench_parada --db PLANT [--tries N] [--host PATH]
// How long est03-host takes to stop after SIGINT at each stage of the analytic contract
// report of every warehouse with its rows file and workbook: the statement, the rows
// file, the pages, the PDF, the workbook's rows and the workbook's final packaging (the
// library's one call, which runs to its end). A stage is seen by the partial file it
// writes. Prints the worst and the median of N tries per stage.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <sys/types.h>
#include <signal.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Etapa
{
    const char *nome;
    QString parcial;   // the partial file that shows the stage has begun; empty: at once
    bool comBytes;     // and that it already holds bytes
    int aposMs;        // for the statement: how long after the start
};

// The run has begun once the program catches SIGINT.
bool paradaPronta(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("SigCgt:"))
            return (linha.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// Milliseconds from the signal to the end of the process; -1 when the stage was missed.
double mede(const QString &host, const QString &planta, const Etapa &e, QString *falha)
{
    QTemporaryDir dir;
    const QString pasta = dir.path();
    QProcess p;
    p.start(host, {u"--db"_s, planta, u"--report"_s, pasta + u"/r.pdf"_s, u"--rows"_s, pasta + u"/r.tsv"_s,
                   u"--xlsx"_s, pasta + u"/r.xlsx"_s, u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s,
                   u"--warehouse"_s, u"0"_s});
    if (!p.waitForStarted())
        return -1;
    QElapsedTimer relogio;
    relogio.start();
    auto comecou = [&] {
        if (e.parcial.isEmpty())
            return paradaPronta(p.processId()) && relogio.elapsed() >= e.aposMs;
        const QFileInfoList l = QDir(pasta).entryInfoList({e.parcial + u".parcial*"_s}, QDir::Files);
        return !l.isEmpty() && (!e.comBytes || l.first().size() > 0);
    };
    while (!comecou()) {
        if (p.waitForFinished(1)) {
            *falha = u"the run ended first"_s;
            return -1;
        }
    }
    ::kill(pid_t(p.processId()), SIGINT);
    QElapsedTimer parada;
    parada.start();
    p.waitForFinished(600000);
    const double ms = double(parada.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 130) {
        *falha = QStringLiteral("exit %1").arg(p.exitCode());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString planta, host = QCoreApplication::applicationDirPath() + u"/est03-host"_s;
    int tentativas = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--db")
            planta = args[i + 1];
        else if (args[i] == u"--tries")
            tentativas = args[i + 1].toInt();
        else if (args[i] == u"--host")
            host = args[i + 1];
    }
    if (planta.isEmpty() || tentativas < 1) {
        std::fprintf(stderr, "usage: bench_parada --db PLANT [--tries N] [--host PATH]\n");
        return 2;
    }
    const Etapa etapas[] = {
        {"statement", QString(), false, 200},
        {"rows file", u"r.tsv"_s, false, 0},
        {"pages", u"r.pdf"_s, false, 0},
        {"PDF", u"r.pdf"_s, true, 0},
        {"workbook rows", u"r.xlsx"_s, false, 0},
        {"workbook packaging (the library's one call)", u"r.xlsx"_s, true, 0},
    };
    std::printf("stop after SIGINT, %d tries per stage, on %s\n", tentativas, qPrintable(planta));
    for (const Etapa &e : etapas) {
        std::vector<double> tempos;
        QString falha;
        for (int t = 0; t < tentativas; ++t) {
            const double ms = mede(host, planta, e, &falha);
            if (ms >= 0)
                tempos.push_back(ms);
        }
        if (tempos.empty()) {
            std::printf("%-45s missed: %s\n", e.nome, qPrintable(falha));
            continue;
        }
        std::sort(tempos.begin(), tempos.end());
        std::printf("%-45s worst %7.0f ms, median %7.0f ms (%zu of %d tries)\n", e.nome, tempos.back(),
                    tempos[tempos.size() / 2], tempos.size(), tentativas);
        std::fflush(stdout);
    }
    return 0;
}
