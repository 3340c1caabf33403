// The headless report and est03-dbtool under faults: a damaged, missing or read-only plant
// file, a process killed half-way, an output that cannot be written, hostile option values.
// Each run is a real est03-host on a real demo plant; what is left on disk is checked.

#include "XlsxReader.h"

#include "plantdb/DemoPlant.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <functional>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <linux/capability.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// EST03_BIN_DIR has to be a string literal given by the build, as it is joined to the path at
// compile time. The tests therefore run the binaries of that folder, whatever PATH holds.
const QString kHost = QStringLiteral(EST03_BIN_DIR "/est03-host");
const QString kDbtool = QStringLiteral(EST03_BIN_DIR "/est03-dbtool");

// Handed to roda(), which applies them in the child alone, between fork and exec; the test process
// keeps its own limits and rights. The defaults restrict nothing.
struct Limites
{
    qint64 tamanhoArquivo = 0;   // RLIMIT_FSIZE in bytes, 0: none (a disk that fills up)
    bool semPrivilegios = false; // file permissions apply even to root
};

// The defaults describe a run that never ended by itself. roda() returns them unchanged after a
// timeout, so a test that compares only status still fails, since -1 matches no expected value.
struct Resultado
{
    bool normal = false;   // exited, not killed by a signal
    int status = -1;
    QString erro;
    QString saida;
};

// A missing file and an empty one both give an empty array. Comparing with a non-empty text
// therefore proves that the file exists too, but comparing two files needs a separate check that
// they hold something.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY needs a void function and returns only from this one: a failed open marks the test as
// failed while the caller carries on.
void gravaArquivo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// The partial files left in a folder.
QStringList parciais(const QString &pasta)
{
    // Two patterns, since a partial name may end in ".parcial" or carry a further suffix after it.
    // Subfolders are not searched, so a test that writes into one must ask for that folder as
    // well.
    return QDir(pasta).entryList({u"*.parcial"_s, u"*.parcial.*"_s}, QDir::Files | QDir::Hidden);
}

// Runs one statement and gives the first column of its first row, or -1 if the file cannot be
// opened, the statement does not compile or no row comes back. The SQL goes to SQLite directly, so
// tables take their physical names (KELDA_VEN__LINHA), not the KELDA_VEN.LINHA form that
// est03-dbtool accepts.
qint64 escalar(const QString &arquivo, const char *sql)
{
    sqlite3 *db = nullptr;
    qint64 r = -1;
    if (sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = sqlite3_column_int64(st, 0);
        // A failed prepare leaves st null, and finalizing null does nothing, so one call serves
        // both paths.
        sqlite3_finalize(st);
    }
    // SQLite normally hands out a handle even when opening fails, and it has to be closed then
    // too; hence the close stands outside the test above.
    sqlite3_close(db);
    return r;
}

// The run has begun once the program catches SIGINT (it does from its first statement on).
bool paradaPronta(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGINT is 2, so the mask is
    // shifted by 1: 4002 becomes 2001, whose lowest bit is set, and the signal is caught.
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("SigCgt:"))
            return (linha.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// Standard error without the progress lines of a long run.
QStringList mensagens(const QString &erro)
{
    // Empty parts are dropped so that the final line break does not count as a message. "10 rows
    // read\nerror\n" gives one entry, which is what the tests for exactly one line rely on.
    QStringList linhas = erro.split(u'\n', Qt::SkipEmptyParts);
    linhas.removeIf([](const QString &l) { return l.contains(u" rows read") || l.contains(u" rows, written in "); });
    return linhas;
}

// The statement of --sql without its bound values.
QString textoDoComando(const QString &saida)
{
    // Lines that begin with "-- :" carry the values. With them gone, two runs of different option
    // values give equal text only if no value was written into the statement itself.
    QStringList linhas = saida.split(u'\n');
    linhas.removeIf([](const QString &l) { return l.startsWith(u"-- :"); });
    return linhas.join(u'\n').trimmed();
}

} // namespace

// initTestCase() builds two plants that the tests share; a test that damages, locks or rewrites a
// plant works on a copy of it. Most runs go through roda(), which waits for the end, while the
// tests that must act on a living process drive QProcess themselves. Qt Test calls the slots in
// the order they are declared, and a slot ending in _data supplies the rows of the one named
// before the suffix.
class tst_Falhas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_planta;        // a small demo plant, never changed by a test
    QString m_plantaGrande;  // big enough for a run to be caught half-way
    // Set once in initTestCase(). It decides whether a child must give up capabilities before file
    // modes bind it; an ordinary user has none to give up.
    bool m_root = false;

    // Runs a program to its end and returns what it printed and how it ended. A run longer than
    // esperaMs is killed and comes back as "hung" with normal false, so a stuck program fails its
    // test instead of blocking the suite.
    Resultado roda(const QString &programa, const QStringList &args, const Limites &limites = {},
                   int esperaMs = 180000, const QString &configuracao = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A platform plugin chosen for the test program must not reach the child, which has to
        // manage with none chosen.
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (!configuracao.isEmpty())
            env.insert(u"EST03_CONFIG"_s, configuracao);
        // Whatever the child keeps in its runtime folder lands in the temporary folder and goes
        // away with it.
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        p.setProcessEnvironment(env);
        // The modifier runs in the child after fork and before exec, where only plain system calls
        // are fit to be made. The limits are captured by value, so the lambda depends on nothing
        // of the caller. An ignored signal stays ignored across exec, which a handler would not,
        // so the SIGXFSZ setting reaches the program.
        p.setChildProcessModifier([limites] {
            if (limites.tamanhoArquivo > 0) {
                // A full disk: writes past the limit fail with EFBIG instead of killing.
                std::signal(SIGXFSZ, SIG_IGN);
                // The limit holds for each file by itself, not for the sum of what is written.
                // Soft and hard limit are equal, so the program cannot raise its own again.
                const rlimit r{rlim_t(limites.tamanhoArquivo), rlim_t(limites.tamanhoArquivo)};
                setrlimit(RLIMIT_FSIZE, &r);
            }
            if (limites.semPrivilegios) {
                // Dropping from the bounding set shows at the exec that follows: root's new
                // program starts without the capability. Both must go, as one overrides read,
                // write and search permission and the other still overrides read and search.
                prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            }
        });
        p.start(programa, args);
        Resultado r;
        // False on a timeout and also when the program could not be started; either way the result
        // is the "hung" one.
        if (!p.waitForFinished(esperaMs)) {
            p.kill();
            p.waitForFinished();
            // Set in place of the program's own messages, so that the failure text of a test says
            // at once why the run has no status.
            r.erro = u"hung"_s;
            return r;
        }
        r.normal = p.exitStatus() == QProcess::NormalExit;
        r.status = p.exitCode();
        // QProcess keeps draining both pipes while it waits, so a long output cannot stall the
        // child and may be read after the end. Errors are decoded by the locale, standard output
        // as UTF-8.
        r.erro = QString::fromLocal8Bit(p.readAllStandardError());
        r.saida = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    }
    // The database and the PDF are always given, and the case's options follow them on the command
    // line.
    Resultado relatorio(const QString &planta, const QString &pdf, const QStringList &opcoes,
                        const Limites &limites = {})
    {
        return roda(kHost, QStringList{u"--db"_s, planta, u"--report"_s, pdf} + opcoes, limites);
    }

    // Permissions bind the child even under root: without the capability that overrides them.
    bool permissoesValem()
    {
        // Tries it instead of assuming it: a shell is told to create a file in a folder without
        // write permission, and its failure shows that modes count. Tests built on read-only files
        // or folders skip themselves when this says no, since their run would simply succeed.
        const QString pasta = m_dir.filePath(u"sonda"_s);
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta, QFile::ReadOwner | QFile::ExeOwner);
        // No size limit, and privileges dropped only under root, the same limits the tests that
        // rely on this answer use.
        const Resultado r = roda(u"/bin/sh"_s, {u"-c"_s, u"echo x > '%1/f'"_s.arg(pasta)}, {0, m_root});
        // Write permission comes back so that the temporary folder can be emptied and removed at
        // the end.
        QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only a shell that exited by itself counts; one that hung or was killed proves nothing
        // about permissions.
        return r.normal && r.status != 0;
    }

    // The analytic report by contract with its tags, and the sizes of its three outputs.
    const QStringList kAnalitico{u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s, u"--warehouse"_s, u"0"_s};
    // Empty until the first call of tamanhosDasSaidas(), which measures one successful run and
    // keeps the result for the later cases.
    QMap<QString, qint64> m_tamanhos;
    // The sizes serve as thresholds for the full-disk cases, so the plant and the options measured
    // here must stay the same as those of saidaQueNaoGrava(). With another form or plant, the
    // limit would fall in a different output.
    QMap<QString, qint64> tamanhosDasSaidas()
    {
        if (m_tamanhos.isEmpty()) {
            const QString base = m_dir.filePath(u"medida"_s);
            const Resultado r = relatorio(m_planta, base + u".pdf"_s,
                                          kAnalitico + QStringList{u"--rows"_s, base + u".tsv"_s, u"--xlsx"_s, base + u".xlsx"_s});
            // A function that returns a value cannot use the QVERIFY family, which leaves by a
            // plain return. qFatal ends the whole test program instead, as no full-disk case could
            // be set up without these sizes.
            if (r.status != 0)
                qFatal("the analytic report failed: %s", qPrintable(r.erro));
            m_tamanhos = {{u"report"_s, QFileInfo(base + u".pdf"_s).size()},
                          {u"rows"_s, QFileInfo(base + u".tsv"_s).size()},
                          {u"xlsx"_s, QFileInfo(base + u".xlsx"_s).size()}};
        }
        return m_tamanhos;
    }

    // Gives a test a plant of its own under the temporary folder. A name with a subfolder works
    // only if that subfolder exists already.
    QString copia(const QString &origem, const QString &nome)
    {
        const QString destino = m_dir.filePath(nome);
        // QFile::copy does not overwrite, so the old copy goes first. Its -wal and -shm files go
        // with it: SQLite would take a leftover log as belonging to the new file.
        QFile::remove(destino);
        QFile::remove(destino + u"-wal"_s);
        QFile::remove(destino + u"-shm"_s);
        if (!QFile::copy(origem, destino))
            qFatal("cannot copy the plant");
        // The copy must be writable by its owner whatever mode the source had.
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }

    // Asks est03-dbtool itself, so the check goes through the program's own opening of the file.
    // As with gravaArquivo(), a failure is recorded but returns only from here; callers place it
    // last or can carry on after it.
    void verificaIntegro(const QString &planta)
    {
        const Resultado r = roda(kDbtool, {u"check"_s, planta});
        QVERIFY2(r.normal && r.status == 0, qPrintable(r.erro + r.saida));
    }

private slots:
    void initTestCase()
    {
        // Each path of the suite is built on this folder, so nothing can run without it.
        QVERIFY(m_dir.isValid());
        m_root = geteuid() == 0;
        m_planta = m_dir.filePath(u"planta.db"_s);
        // The same options object serves both plants, so they differ in the number of labels
        // alone: 4000 keeps the many short runs quick, 120000 makes a run last.
        plantdb::DemoOptions options;
        options.labels = 4000;
        plantdb::createDemoDatabase(m_planta, options);
        m_plantaGrande = m_dir.filePath(u"grande.db"_s);
        options.labels = 120000;
        plantdb::createDemoDatabase(m_plantaGrande, options);
    }

    // ---- output that cannot be written ----

    void saidaQueNaoGrava_data()
    {
        QTest::addColumn<QString>("opcao");      // which output: report, rows or xlsx
        QTest::addColumn<QString>("onde");       // "sem-pasta", "sem-permissao" or "disco-cheio"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("motivo");
        // Three outputs by three causes, nine rows. A bad folder is expected to be refused with
        // status 2, while a disk that fills up shows only during the writing and gives status 1.
        for (const QString &opcao : {u"report"_s, u"rows"_s, u"xlsx"_s}) {
            QTest::addRow("%s, folder missing", qPrintable(opcao)) << opcao << u"sem-pasta"_s << 2 << u"não existe"_s;
            QTest::addRow("%s, folder not writable", qPrintable(opcao))
                << opcao << u"sem-permissao"_s << 2 << u"sem permissão de escrita"_s;
            // No reason is given for this cause: contains() accepts an empty text, so only the
            // line naming the file is checked.
            QTest::addRow("%s, disk full", qPrintable(opcao)) << opcao << u"disco-cheio"_s << 1 << QString();
        }
    }
    void saidaQueNaoGrava()
    {
        QFETCH(QString, opcao);
        QFETCH(QString, onde);
        QFETCH(int, status);
        QFETCH(QString, motivo);
        // One folder for each pair of output and cause, emptied first, so no case can find the
        // files of another.
        const QString pasta = m_dir.filePath(u"saidas-"_s + opcao + u'-' + onde);
        QDir(pasta).removeRecursively();
        QVERIFY(QDir().mkpath(pasta));
        const QString extensao = opcao == u"report" ? u"pdf"_s : opcao == u"rows" ? u"tsv"_s : u"xlsx"_s;
        // The output under test has the subfolder to itself. Taking away that folder's write
        // permission then hits this output and leaves the other two writable.
        QString alvo = pasta + u"/propria/saida."_s + extensao;
        Limites limites;
        if (onde == u"sem-pasta") {
            alvo = pasta + u"/nao-existe/saida."_s + extensao;
        } else if (onde == u"sem-permissao") {
            // Asked before anything is set up: where modes do not bind, the run would succeed and
            // the case would mean nothing.
            if (!permissoesValem())
                QSKIP("file permissions do not bind a child process here");
            QVERIFY(QDir().mkpath(pasta + u"/propria"_s));
            // An ordinary user is bound by the folder's mode as it is.
            limites.semPrivilegios = m_root;
        } else {
            QVERIFY(QDir().mkpath(pasta + u"/propria"_s));
            // The disk fills up inside this output: the ones written before it fit. The
            // rows come first, then the PDF, then the workbook (whose scratch files are
            // larger than the PDF).
            const QMap<QString, qint64> tamanhos = tamanhosDasSaidas();
            // For example, with a PDF of 300000 bytes: the report case stops at 298976, so only
            // the end of the PDF fails, while the workbook case stops at 316384, so the PDF still
            // fits and the workbook does not. This works because the limit counts for each file
            // alone.
            limites.tamanhoArquivo = opcao == u"xlsx" ? tamanhos[u"report"_s] + 16 * 1024 : tamanhos[opcao] - 1024;
            QVERIFY(limites.tamanhoArquivo > 40 * 1024);   // room for the session rows' log
        }
        // Every output has a previous file of its name that must survive a failed run.
        QMap<QString, QString> saidas{{u"report"_s, pasta + u"/r.pdf"_s},
                                      {u"rows"_s, pasta + u"/r.tsv"_s},
                                      {u"xlsx"_s, pasta + u"/r.xlsx"_s}};
        // Only the output under test points at the faulty place; the other two stay directly in
        // the case's folder.
        saidas[opcao] = alvo;
        // With the folder missing there is nowhere to put a previous file, so that output is
        // passed over here and again in the comparison after the run.
        for (const QString &s : saidas)
            if (QFileInfo(s).absoluteDir().exists())
                gravaArquivo(s, "anterior\n");
        // Comes after the previous files are written, since the one in this folder could not be
        // created once the permission is gone.
        if (onde == u"sem-permissao")
            QFile::setPermissions(pasta + u"/propria"_s, QFile::ReadOwner | QFile::ExeOwner);
        const Resultado r = relatorio(m_planta, saidas[u"report"_s],
                                      kAnalitico + QStringList{u"--rows"_s, saidas[u"rows"_s], u"--xlsx"_s, saidas[u"xlsx"_s]},
                                      limites);
        // Restored before the first check, because a failing check returns at once and would leave
        // a folder that cannot be emptied. Where the folder does not exist, the call has no
        // effect.
        QFile::setPermissions(pasta + u"/propria"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(r.normal, qPrintable(r.erro));
        QCOMPARE(r.status, status);
        // One line that names the file, and the reason.
        QCOMPARE(mensagens(r.erro).size(), 1);
        QVERIFY2(r.erro.contains(u"Não foi possível gravar o arquivo "_s + alvo), qPrintable(r.erro));
        QVERIFY2(r.erro.contains(motivo), qPrintable(r.erro));
        // Nothing half-written, every previous file as it was.
        QCOMPARE(parciais(pasta), QStringList());
        // parciais() looks at one folder only, and the output under test would leave its partial
        // file in this one.
        QCOMPARE(parciais(pasta + u"/propria"_s), QStringList());
        for (const QString &s : saidas)
            if (QFileInfo(s).absoluteDir().exists())
                QCOMPARE(leArquivo(s), QByteArray("anterior\n"));
        // Also covers the missing folder, which the loop passes over: there the file must not have
        // come into being at all.
        QVERIFY(!QFile::exists(alvo) || leArquivo(alvo) == "anterior\n");
    }

    // ---- outputs that must not be written where they point ----

    // Each case runs in a folder of its own with a copy of the plant and previous outputs;
    // "{D}" stands for that folder. A refused case leaves the plant whole, the previous
    // outputs byte for byte and no other file; a case that runs writes what it was asked.
    void saidasProibidas_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QString>("preparo");       // what the case puts in its folder first
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("nomeados");   // in the one line of standard error
        QTest::addColumn<QStringList>("novos");      // files the run adds to the folder

        // Qt Test compares the type of each value with that of its column, so the lists must be
        // QStringList and not a bare initializer list.
        auto o = [](std::initializer_list<QString> l) { return QStringList(l); };
        const QString r = u"{D}/r.pdf"_s;
        QTest::newRow("rows over the plant")
            << o({u"--report"_s, r, u"--rows"_s, u"{D}/planta.db"_s}) << QString() << 2
            << o({u"{D}/planta.db"_s, u"banco de dados da planta"_s}) << QStringList();
        // The case puts no such log there: the name that belongs to the plant has to be refused
        // all the same.
        QTest::newRow("workbook over the plant's log")
            << o({u"--report"_s, r, u"--xlsx"_s, u"{D}/planta.db-wal"_s}) << QString() << 2
            << o({u"{D}/planta.db-wal"_s, u"banco de dados da planta"_s}) << QStringList();
        QTest::newRow("report over the plant through a link")
            << o({u"--report"_s, u"{D}/atalho.pdf"_s}) << u"link-planta"_s << 2
            << o({u"{D}/atalho.pdf"_s, u"banco de dados da planta"_s}) << QStringList();
        QTest::newRow("rows over the settings")
            << o({u"--report"_s, r, u"--rows"_s, u"{D}/config.ini"_s}) << u"config"_s << 2
            << o({u"{D}/config.ini"_s, u"configurações"_s}) << QStringList();
        QTest::newRow("a device") << o({u"--report"_s, r, u"--rows"_s, u"/dev/null"_s}) << QString() << 2
                                  << o({u"/dev/null"_s, u"dispositivo"_s}) << QStringList();
        QTest::newRow("a FIFO") << o({u"--report"_s, r, u"--rows"_s, u"{D}/fila"_s}) << u"fifo"_s << 2
                                << o({u"{D}/fila"_s, u"FIFO"_s}) << QStringList();
        QTest::newRow("a folder") << o({u"--report"_s, r, u"--xlsx"_s, u"{D}/pasta.xlsx"_s}) << u"pasta"_s << 2
                                  << o({u"{D}/pasta.xlsx"_s, u"é uma pasta"_s}) << QStringList();
        // The placeholder is replaced in the expected messages as well, so this one reads as the
        // full path of r.pdf on both sides of the phrase.
        QTest::newRow("report and rows one name") << o({u"--report"_s, r, u"--rows"_s, r}) << QString() << 2
                                                  << o({u"{D}/r.pdf: é o mesmo arquivo que {D}/r.pdf"_s})
                                                  << QStringList();
        // Neither name exists before the run, so there is no file on disk to compare; the clash
        // has to be found from the names.
        QTest::newRow("report and workbook one new name")
            << o({u"--report"_s, u"{D}/x.pdf"_s, u"--xlsx"_s, u"{D}/x.pdf"_s}) << QString() << 2
            << o({u"{D}/x.pdf: é o mesmo arquivo que {D}/x.pdf"_s}) << QStringList();
        QTest::newRow("rows through a link to the report")
            << o({u"--report"_s, r, u"--rows"_s, u"{D}/link.tsv"_s}) << u"link-pdf"_s << 2
            << o({u"{D}/link.tsv: é o mesmo arquivo que {D}/r.pdf"_s}) << QStringList();
        // A hard link has no target to follow and differs in name: only the identity of the file
        // on disk shows that both outputs are one.
        QTest::newRow("workbook a hard link of the rows")
            << o({u"--report"_s, r, u"--rows"_s, u"{D}/r.tsv"_s, u"--xlsx"_s, u"{D}/duro.xlsx"_s}) << u"hardlink"_s << 2
            << o({u"{D}/duro.xlsx: é o mesmo arquivo que {D}/r.tsv"_s}) << QStringList();
        // With no path to quote, the message has to name the option instead.
        QTest::newRow("empty workbook name") << o({u"--report"_s, r, u"--xlsx"_s, QString()}) << QString() << 2
                                             << o({u"--xlsx"_s}) << QStringList();
        // 248 letters and ".tsv" make 252 characters, within the usual 255 for a file name, but
        // ".parcial" takes it to 260. The name is thus valid in itself and fails only for the
        // partial file that has to stand beside it.
        const QString longo = u"{D}/"_s + QString(248, u'n') + u".tsv"_s;
        QTest::newRow("name too long with the partial suffix")
            << o({u"--report"_s, r, u"--rows"_s, longo}) << QString() << 2
            << o({longo, u"File name too long"_s}) << QStringList();
        QTest::newRow("missing folder") << o({u"--report"_s, u"{D}/nada/r.pdf"_s}) << QString() << 2
                                        << o({u"{D}/nada/r.pdf"_s, u"não existe"_s}) << QStringList();
        // Once clashes of the fixed partial name; now plain names like any other.
        QTest::newRow("rows named as the report's old partial")
            << o({u"--report"_s, r, u"--rows"_s, u"{D}/r.pdf.parcial"_s}) << QString() << 0 << QStringList()
            << o({u"r.pdf.parcial"_s});
        // The folder is not expected among the new entries because the final listing holds files
        // only.
        QTest::newRow("a folder of the old partial name")
            << o({u"--report"_s, r}) << u"pasta-parcial"_s << 0 << QStringList() << QStringList();
    }
    void saidasProibidas()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QString, preparo);
        QFETCH(int, status);
        QFETCH(QStringList, nomeados);
        QFETCH(QStringList, novos);
        // Named after the data row, so each case has a folder to itself.
        const QString pasta = m_dir.filePath(u"proibidas/"_s + QString::fromUtf8(QTest::currentDataTag()));
        QDir(pasta).removeRecursively();
        QVERIFY(QDir().mkpath(pasta));
        const QString planta = pasta + u"/planta.db"_s;
        // A copy for each case, as several of them aim an output at the plant itself.
        QVERIFY(QFile::copy(m_planta, planta));
        QFile::setPermissions(planta, QFile::ReadOwner | QFile::WriteOwner);
        // Three different texts, so that outputs written under each other's names would show as
        // well.
        const QMap<QString, QByteArray> anteriores{{u"r.pdf"_s, "pdf anterior\n"},
                                                   {u"r.tsv"_s, "linhas anteriores\n"},
                                                   {u"r.xlsx"_s, "planilha anterior\n"}};
        for (auto it = anteriores.begin(); it != anteriores.end(); ++it)
            gravaArquivo(pasta + u'/' + it.key(), it.value());
        // Sets a mode that a newly created file would not normally have, for the check that a
        // replaced report keeps it.
        QFile::setPermissions(pasta + u"/r.pdf"_s, QFile::ReadOwner | QFile::WriteOwner);
        // Joined to the expected listing at the end. The folders made below are left out of it, as
        // that listing does not show folders.
        QStringList outros;   // what the case puts there besides
        if (preparo == u"link-planta") {
            // QFile::link makes a symbolic link, so the report's name resolves to the plant.
            QVERIFY(QFile::link(planta, pasta + u"/atalho.pdf"_s));
            outros << u"atalho.pdf"_s;
        } else if (preparo == u"link-pdf") {
            QVERIFY(QFile::link(pasta + u"/r.pdf"_s, pasta + u"/link.tsv"_s));
            outros << u"link.tsv"_s;
        } else if (preparo == u"hardlink") {
            // Qt offers only symbolic links, hence the system call. It needs r.tsv to exist, which
            // the loop above has seen to.
            QCOMPARE(::link(QFile::encodeName(pasta + u"/r.tsv"_s).constData(),
                            QFile::encodeName(pasta + u"/duro.xlsx"_s).constData()), 0);
            outros << u"duro.xlsx"_s;
        } else if (preparo == u"config") {
            gravaArquivo(pasta + u"/config.ini"_s, "[Database]\n");
            outros << u"config.ini"_s;
        } else if (preparo == u"fifo") {
            // A run that opened the FIFO to write with nobody reading would block, and roda()
            // would report it as hung.
            QCOMPARE(::mkfifo(QFile::encodeName(pasta + u"/fila"_s).constData(), 0600), 0);
            outros << u"fila"_s;
        } else if (preparo == u"pasta") {
            QVERIFY(QDir().mkpath(pasta + u"/pasta.xlsx"_s));
        } else if (preparo == u"pasta-parcial") {
            QVERIFY(QDir().mkpath(pasta + u"/r.pdf.parcial"_s));
        }
        QStringList argumentos{u"--db"_s, planta};
        for (const QString &a : opcoes)
            argumentos << QString(a).replace(u"{D}"_s, pasta);
        // The default timeout is repeated only to reach the last parameter. An empty settings path
        // leaves EST03_CONFIG as the test's own environment has it.
        const Resultado res = roda(kHost, argumentos, {}, 180000,
                                   preparo == u"config" ? pasta + u"/config.ini"_s : QString());
        QVERIFY2(res.normal, qPrintable(res.erro));
        QVERIFY2(res.status == status, qPrintable(QStringLiteral("status %1: %2").arg(res.status).arg(res.erro)));
        // A refusal must be one line, so that a user sees the reason at once, and must name the
        // path as it was given.
        if (status != 0) {
            QVERIFY2(mensagens(res.erro).size() == 1, qPrintable(res.erro));
            for (const QString &n : nomeados)
                QVERIFY2(res.erro.contains(QString(n).replace(u"{D}"_s, pasta)), qPrintable(res.erro));
            for (auto it = anteriores.begin(); it != anteriores.end(); ++it)
                QCOMPARE(leArquivo(pasta + u'/' + it.key()), it.value());
        } else {
            // The previous content did not begin with "%PDF", so this also shows that the file was
            // really replaced.
            QVERIFY(leArquivo(pasta + u"/r.pdf"_s).startsWith("%PDF"));
            // A replaced file keeps its mode.
            QCOMPARE(QFile::permissions(pasta + u"/r.pdf"_s) & QFile::Permissions(0x7077),
                     QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
            // A tab in the first line tells the rows file from an empty or foreign one.
            for (const QString &n : novos)
                QVERIFY2(leArquivo(pasta + u'/' + n).split('\n').first().contains('\t'), qPrintable(n));
        }
        // QDir::System is needed for the FIFO to be listed; without it the case would miss a file
        // that it expects.
        QStringList depois = QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // The plant's -wal and -shm files may be there or not after a run, so the whole family is
        // left out and judged by verificaIntegro() instead.
        depois.removeIf([](const QString &f) { return f.startsWith(u"planta.db"); });
        QStringList esperados = anteriores.keys() + outros + novos;
        // The map's keys come sorted, but the names added behind them do not, and the listing is
        // ordered by name.
        esperados.sort();
        QCOMPARE(depois, esperados);
        verificaIntegro(planta);
    }

    // Two runs writing the same names at once: both finish, one's files stand, no partial
    // file is left.
    void duasExecucoesAoMesmoTempo()
    {
        const QString pasta = m_dir.filePath(u"ao-mesmo-tempo"_s);
        QVERIFY(QDir().mkpath(pasta));
        const QStringList args{u"--db"_s, m_planta, u"--report"_s, pasta + u"/c.pdf"_s, u"--rows"_s,
                               pasta + u"/c.tsv"_s, u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s};
        QProcess a, b;
        // Both are started before either is waited for, so that their work overlaps.
        a.start(kHost, args);
        b.start(kHost, args);
        QVERIFY(a.waitForFinished(180000) && b.waitForFinished(180000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        // Comparing the whole listing shows at once that both files are there and that nothing
        // else was left behind.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{u"c.pdf"_s, u"c.tsv"_s}));
        QVERIFY(leArquivo(pasta + u"/c.pdf"_s).startsWith("%PDF"));
    }

    // ---- a stop at each stage ----

    // SIGINT or SIGTERM when a stage has begun (seen by the partial file it writes): exit
    // 130, no new file, the previous files as they were.
    void paradaEmCadaEtapa_data()
    {
        QTest::addColumn<QString>("etapa");
        QTest::addColumn<int>("sinal");
        QTest::newRow("query") << u"query"_s << int(SIGINT);
        QTest::newRow("rows file") << u"rows"_s << int(SIGTERM);
        QTest::newRow("pages") << u"pages"_s << int(SIGINT);
        QTest::newRow("PDF") << u"pdf"_s << int(SIGTERM);
        QTest::newRow("workbook rows") << u"xlsx"_s << int(SIGINT);
    }
    void paradaEmCadaEtapa()
    {
        QFETCH(QString, etapa);
        QFETCH(int, sinal);
        const QString pasta = m_dir.filePath(u"parada-"_s + etapa);
        QDir(pasta).removeRecursively();
        QVERIFY(QDir().mkpath(pasta));
        const QStringList anteriores{u"r.pdf"_s, u"r.tsv"_s, u"r.xlsx"_s};
        for (const QString &f : anteriores)
            gravaArquivo(pasta + u'/' + f, "anterior\n");
        QProcess p;
        // Started here and not through roda(), which returns only after the end, while this test
        // has to send a signal in the middle.
        p.start(kHost, QStringList{u"--db"_s, m_plantaGrande, u"--report"_s, pasta + u"/r.pdf"_s, u"--rows"_s,
                                   pasta + u"/r.tsv"_s, u"--xlsx"_s, pasta + u"/r.xlsx"_s}
                           + kAnalitico);
        QVERIFY(p.waitForStarted());
        // The stage has begun when its partial file is there (the PDF's holds bytes once
        // its pages are made and painting starts); the statement, as soon as the run is.
        auto comecou = [&] {
            // The query writes no file that could be watched, so the caught SIGINT stands for its
            // beginning. Sending the signal earlier would kill the program by default instead of
            // stopping it.
            if (etapa == u"query")
                return paradaPronta(p.processId());
            // The stages "pages" and "pdf" both watch r.pdf and differ in its size: an empty
            // partial file is enough for the first, the second waits for content.
            const QString alvo = etapa == u"rows" ? u"r.tsv"_s : etapa == u"xlsx" ? u"r.xlsx"_s : u"r.pdf"_s;
            const QFileInfoList parciais =
                QDir(pasta).entryInfoList({alvo + u".parcial.*"_s}, QDir::Files | QDir::Hidden);
            if (parciais.isEmpty())
                return false;
            return etapa != u"pdf" || parciais.first().size() > 0;
        };
        QElapsedTimer espera;
        espera.start();
        // Polls every 2 ms because a stage can be short. The loop also ends when the program does,
        // which the next check turns into a clear failure.
        while (!comecou() && p.state() == QProcess::Running && espera.elapsed() < 120000)
            QTest::qWait(2);
        QVERIFY2(p.state() == QProcess::Running, "the run ended before the stage could be stopped");
        ::kill(pid_t(p.processId()), sinal);
        QVERIFY(p.waitForFinished(60000));
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 130 is 128 plus SIGINT's number 2, as shells report it. It is expected for SIGTERM as
        // well, where that rule would give 143, so the status means "stopped" and does not tell
        // the signals apart.
        QVERIFY2(p.exitCode() == 130, qPrintable(erro));
        QVERIFY2(erro.contains(u"interrupted; no file written"_s), qPrintable(erro));
        // An exact comparison: a partial file of any name, or a lost previous file, would make it
        // fail.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name), anteriores);
        for (const QString &f : anteriores)
            QCOMPARE(leArquivo(pasta + u'/' + f), QByteArray("anterior\n"));
    }

    // ---- texts that carry what a file format must not break on ----

    // Product descriptions with tabs, line breaks, a backslash, a NUL, control characters
    // and literal "_xHHHH_": the rows file (undone by the documented escapes) and the
    // workbook's cells give each back as the database holds it.
    void textosHostis()
    {
        const QString planta = copia(m_planta, u"hostil.db"_s);
        // The _s literals keep their length, so the NUL does not cut its text short. "_x0041_"
        // matters for the workbook, where that pattern is itself an escape: written unchanged, it
        // would be read back as "A".
        const QStringList textos{u"tab\there"_s, u"cr\rlf\nfim"_s, u"barra\\n não é quebra"_s,
                                 QString(u"nul\0meio"_s), u"_x0041_ literal"_s, u"_x005F_ e _xABCD_"_s,
                                 u"ctl\x01\x1b\x1f."_s, u"Ações €😀"_s};
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(planta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QList<qint64> produtos;
            sqlite3_stmt *st = nullptr;
            // Takes one product for each text, from labels with both flags at 0, so that the
            // report has rows in which the texts can appear.
            sqlite3_prepare_v2(db, "SELECT DISTINCT SEQUENCIAL_PRODUTO FROM KELDA_PCP__LOTE_ENTRADA "
                                   "WHERE CANCELADO = 0 AND EXPEDIDO = 0 ORDER BY 1", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW && produtos.size() < textos.size())
                produtos << sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            // With fewer products, the last texts would never be stored and the loops below would
            // run past the list.
            QCOMPARE(produtos.size(), textos.size());
            for (qsizetype i = 0; i < textos.size(); ++i) {
                const QByteArray utf8 = textos[i].toUtf8();
                // The description is held in both tables, so both are changed and the text is met
                // whichever of them the report reads.
                for (const char *sql : {"UPDATE KELDA_VEN__PRODUTO SET DESCRICAO = ?1 WHERE SEQUENCIAL_PRODUTO = ?2",
                                        "UPDATE KELDA_PCP__LOTE_ENTRADA SET DESCRICAO_PRODUTO = ?1 "
                                        "WHERE SEQUENCIAL_PRODUTO = ?2"}) {
                    QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
                    // The length is passed explicitly, as -1 would end the text at its NUL.
                    // SQLITE_TRANSIENT makes SQLite take its own copy.
                    sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int64(st, 2, produtos[i]);
                    QCOMPARE(sqlite3_step(st), SQLITE_DONE);
                    sqlite3_finalize(st);
                }
            }
            // Closed before the run, so that the program meets the changed file with no other
            // connection on it.
            sqlite3_close(db);
        }
        const QString base = m_dir.filePath(u"hostil"_s);
        const Resultado r = relatorio(planta, base + u".pdf"_s,
                                      {u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s, u"--rows"_s, base + u".tsv"_s,
                                       u"--xlsx"_s, base + u".xlsx"_s});
        QVERIFY2(r.status == 0, qPrintable(r.erro));

        // Every field of the rows file, its escapes undone.
        QSet<QString> campos;
        // Splitting comes before unescaping: inside a field, tabs and line breaks are written as
        // escapes, so the raw bytes can only be separators.
        const QList<QByteArray> linhas = leArquivo(base + u".tsv"_s).split('\n');
        for (const QByteArray &linha : linhas) {
            // A raw carriage return or NUL would mean that a character went out without its
            // escape.
            QVERIFY2(!linha.contains('\r') && !linha.contains('\0'), linha.constData());
            for (const QByteArray &campo : linha.split('\t')) {
                const QString c = QString::fromUtf8(campo);
                QString texto;
                for (qsizetype i = 0; i < c.size(); ++i) {
                    // Decoded from left to right, one escape at a time. The text barra\n, with a
                    // real backslash, stands in the file as barra\\n: the first backslash takes
                    // the second as its character, and the n is then copied as a letter. Replacing
                    // "\n" throughout would wrongly make a line break of it. A backslash at the
                    // very end is kept.
                    if (c[i] != u'\\' || i + 1 == c.size()) {
                        texto += c[i];
                        continue;
                    }
                    const QChar e = c[++i];
                    texto += e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n')
                           : e == u'0' ? QChar(u'\0') : e;
                }
                // Fields are gathered without regard to row or column, as the test asks only
                // whether each text comes back exactly.
                campos.insert(texto);
            }
        }
        QSet<QString> celulas;
        const XlsxReader planilha(base + u".xlsx"_s);
        QVERIFY2(planilha.ok(), qPrintable(planilha.error()));
        for (const XlsxReader::Cell &c : planilha.cells(0))
            celulas.insert(c.value);
        for (const QString &t : textos) {
            QVERIFY2(campos.contains(t), qPrintable(u"rows file lacks "_s + t));
            QVERIFY2(celulas.contains(t), qPrintable(u"workbook lacks "_s + t));
        }
    }

    // ---- the database tool reads only; the plant file's faults said plainly ----

    void ferramentaEPlanta_data()
    {
        QTest::addColumn<QString>("programa");   // "dbtool" or "host"
        QTest::addColumn<QStringList>("args");   // "{P}": a copy of the plant
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("nomeados");
        QTest::addColumn<int>("linhas");         // lines of KELDA_VEN__LINHA afterwards; -1: as before

        auto o = [](std::initializer_list<QString> l) { return QStringList(l); };
        QTest::newRow("query that deletes")
            << u"dbtool"_s << o({u"query"_s, u"{P}"_s, u"DELETE FROM KELDA_VEN.LINHA"_s}) << QString() << 2
            << o({u"{P}"_s, u"writes to the plant database"_s, u"--write"_s}) << -1;
        QTest::newRow("query that updates")
            << u"dbtool"_s << o({u"query"_s, u"{P}"_s, u"UPDATE KELDA_VEN.LINHA SET DESCRICAO = 'x'"_s}) << QString() << 2
            << o({u"{P}"_s, u"UPDATE"_s}) << -1;
        QTest::newRow("query that sets a pragma")
            << u"dbtool"_s << o({u"query"_s, u"{P}"_s, u"PRAGMA user_version = 7"_s}) << QString() << 2
            << o({u"{P}"_s, u"PRAGMA"_s}) << -1;
        // A temporary table does not touch the plant file, so this statement is accepted without
        // --write.
        QTest::newRow("query on a temporary table")
            << u"dbtool"_s << o({u"query"_s, u"{P}"_s, u"CREATE TEMP TABLE T AS SELECT 1 X FROM DUAL"_s}) << QString()
            << 0 << QStringList() << -1;
        // The one case that may change the plant: the count afterwards has to be 0, which shows
        // that --write takes effect.
        QTest::newRow("query that deletes, --write")
            << u"dbtool"_s << o({u"query"_s, u"{P}"_s, u"DELETE FROM KELDA_VEN.LINHA"_s, u"--write"_s}) << QString()
            << 0 << QStringList() << 0;
        // The 0.3 s of the message is the 300 ms that the test sets through EST03_BUSY_TIMEOUT_MS.
        QTest::newRow("check on a locked plant") << u"dbtool"_s << o({u"check"_s, u"{P}"_s}) << u"preso"_s << 2
                                                 << o({u"{P}"_s, u"locked by another program (waited 0.3 s"_s}) << -1;
        QTest::newRow("check on a folder") << u"dbtool"_s << o({u"check"_s, u"{D}"_s}) << QString() << 2
                                           << o({u"{D}"_s, u"is a folder"_s}) << -1;
        QTest::newRow("query on a device") << u"dbtool"_s << o({u"query"_s, u"/dev/null"_s, u"SELECT 1 FROM DUAL"_s})
                                           << QString() << 2 << o({u"/dev/null"_s, u"is a device"_s}) << -1;
        QTest::newRow("host on a FIFO") << u"host"_s << o({u"--db"_s, u"{D}/fila"_s, u"--report"_s, u"{D}/x.pdf"_s}) << u"fifo"_s << 2
                                        << o({u"{D}/fila"_s, u"is a FIFO"_s}) << -1;
        QTest::newRow("host on a locked plant") << u"host"_s << o({u"--db"_s, u"{P}"_s, u"--report"_s, u"{D}/x.pdf"_s}) << u"preso"_s
                                                << 2 << o({u"{P}"_s, u"locked by another program"_s}) << -1;
    }
    void ferramentaEPlanta()
    {
        QFETCH(QString, programa);
        QFETCH(QStringList, args);
        QFETCH(QString, preparo);
        QFETCH(int, status);
        QFETCH(QStringList, nomeados);
        QFETCH(int, linhas);
        const QString pasta = m_dir.filePath(u"ferramenta"_s);
        QDir(pasta).removeRecursively();
        QVERIFY(QDir().mkpath(pasta));
        // copia() does not create folders, so the subfolder has to exist by now.
        const QString planta = copia(m_planta, u"ferramenta/planta.db"_s);
        // Counted before the run as the measure for the rows marked -1. It must be above zero, or
        // a deletion that did go through would look like no change.
        const qint64 antes = escalar(planta, "SELECT COUNT(*) FROM KELDA_VEN__LINHA");
        QVERIFY(antes > 0);
        if (preparo == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(pasta + u"/fila"_s).constData(), 0600), 0);
        sqlite3 *trava = nullptr;
        if (preparo == u"preso") {
            // Another program holds the file: nobody else may even read it.
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(planta).constData(), &trava, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // The journal mode is changed first because in WAL mode others can still read beside
            // an exclusive transaction. The update sets each value to itself: it makes the
            // transaction a writing one without altering data, and the rollback later discards it.
            QCOMPARE(sqlite3_exec(trava, "PRAGMA journal_mode = DELETE; PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                         "UPDATE KELDA_VEN__LINHA SET DESCRICAO = DESCRICAO",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        for (QString &a : args)
            a.replace(u"{P}"_s, planta).replace(u"{D}"_s, pasta);
        // roda() starts from the test's own environment, so the variable reaches the child from
        // here. It is removed right after the run, so that later runs wait as usual.
        qputenv("EST03_BUSY_TIMEOUT_MS", "300");
        const Resultado r = roda(programa == u"host" ? kHost : kDbtool, args);
        qunsetenv("EST03_BUSY_TIMEOUT_MS");
        // The lock has to go before the count and the integrity check below, which could not read
        // the file either.
        if (trava) {
            sqlite3_exec(trava, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(trava);
        }
        QVERIFY2(r.normal, qPrintable(r.erro));
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(r.erro)));
        if (status != 0) {
            QVERIFY2(mensagens(r.erro).size() == 1, qPrintable(r.erro));
            for (const QString &n : nomeados)
                QVERIFY2(r.erro.contains(QString(n).replace(u"{P}"_s, planta).replace(u"{D}"_s, pasta)), qPrintable(r.erro));
        }
        QCOMPARE(escalar(planta, "SELECT COUNT(*) FROM KELDA_VEN__LINHA"), linhas < 0 ? antes : qint64(linhas));
        verificaIntegro(planta);
    }

    // ---- the plant file ----

    // A file damaged at the page level: one Portuguese line, status 1, no file.
    void plantaDanificada()
    {
        const QString planta = copia(m_planta, u"danificada.db"_s);
        // Garbage over the root pages of the label table and its indexes: every read of the
        // labels meets it.
        QList<qint64> raizes;
        {
            // In sqlite_schema, tbl_name is the table's name for its indexes too, so one query
            // finds the root pages of all of them.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(planta).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE tbl_name = 'KELDA_PCP__LOTE_ENTRADA'", -1,
                               &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                raizes << sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        const qint64 pagina = escalar(planta, "PRAGMA page_size");
        // More than one root page means that the table and at least one index are hit, so a plan
        // that reads an index alone meets the damage too.
        QVERIFY(raizes.size() > 1 && pagina > 0);
        QFile f(planta);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (qint64 raiz : raizes) {
            // Pages count from 1. With 4096-byte pages, root 5 starts at 16384; the garbage begins
            // at 16392 and is 4080 bytes long, so the first and last 8 bytes of the page stay. Its
            // header fields thus still look plausible, while the entries behind them do not.
            QVERIFY(f.seek((raiz - 1) * pagina + 8));
            f.write(QByteArray(pagina - 16, '\x5a'));
        }
        // QFile buffers its writes, so the file must be closed before the program reads it.
        f.close();
        const QString pdf = m_dir.filePath(u"danificada.pdf"_s);
        const Resultado r = relatorio(planta, pdf, {u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s});
        QVERIFY2(r.normal, qPrintable(r.erro));
        QCOMPARE(r.status, 1);
        QCOMPARE(mensagens(r.erro).size(), 1);
        QVERIFY2(r.erro.contains(u"está danificado"_s), qPrintable(r.erro));
        QVERIFY(!QFile::exists(pdf));
        // Looks at the shared folder, not one of this test's own, so a partial file left there by
        // an earlier test would fail here too. mortoDuranteADataBase(), which may leave one, is
        // declared after the tests that check this.
        QCOMPARE(parciais(m_dir.path()), QStringList());
    }

    // A file that goes away before or during the run: a clear line, or the report of the
    // state that was open; never a crash, a hang or a partial file.
    void plantaQueSome_data()
    {
        QTest::addColumn<int>("aposMs");   // -1: before the run
        QTest::newRow("before the run") << -1;
        QTest::newRow("during the run") << 700;
    }
    void plantaQueSome()
    {
        QFETCH(int, aposMs);
        const QString planta = copia(m_plantaGrande, u"some.db"_s);
        const QString pdf = m_dir.filePath(u"some.pdf"_s);
        // Both rows of this test use the same name; a report from the earlier one must not be
        // taken for this run's.
        QFile::remove(pdf);
        if (aposMs < 0) {
            QFile::remove(planta);
            const Resultado r = relatorio(planta, pdf, {u"--break"_s, u"1"_s});
            QVERIFY(r.normal);
            QCOMPARE(r.status, 2);
            QVERIFY2(r.erro.contains(planta) && r.erro.contains(u"no such database file"_s), qPrintable(r.erro));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QProcess p;
        p.start(kHost, {u"--db"_s, planta, u"--report"_s, pdf, u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s,
                        u"--warehouse"_s, u"0"_s});
        QVERIFY(p.waitForStarted());
        QTest::qWait(aposMs);
        // Removing an open file on Linux takes away its name only: a process that has it open can
        // go on reading. The empty suffix stands for the database file itself.
        for (const QString &s : {QString(), u"-wal"_s, u"-shm"_s})
            QFile::remove(planta + s);
        // The state is asked first because waitForFinished() also returns false for a process that
        // has already ended, which qWait() may have noticed by now.
        QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(180000), "the run hung");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(parciais(m_dir.path()), QStringList());
        // Both endings are accepted, as the delay does not say how far the run had got. Each has
        // its own rule: success needs a report of real size, failure needs the message and no PDF.
        if (p.exitCode() == 0) {
            // The open file still holds the state the run started from.
            QVERIFY(QFileInfo(pdf).size() > 10000);
        } else {
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(erro.contains(u"banco de dados da planta"_s), qPrintable(erro));
            QVERIFY(!QFile::exists(pdf));
        }
    }

    // A read-only plant file: the session cannot be adopted (its rows are written and
    // consumed), so the as-of-date run stops there with one clear line, and the file is
    // left as it was.
    void plantaSomenteLeitura()
    {
        if (!permissoesValem())
            QSKIP("file permissions do not bind a child process here");
        const QString planta = copia(m_planta, u"leitura.db"_s);
        // The whole content is kept in memory, so that the comparison at the end is byte by byte
        // and not a mere integrity check.
        const QByteArray antes = leArquivo(planta);
        // Only the file loses its write permission. The folder stays writable, so the PDF could
        // still be created and the plant's mode alone decides the outcome.
        QFile::setPermissions(planta, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QString pdf = m_dir.filePath(u"leitura.pdf"_s);
        const Resultado r = relatorio(planta, pdf,
                                      {u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s, u"--as-of"_s,
                                       QDate::currentDate().addDays(-20).toString(u"dd/MM/yyyy"_s)},
                                      {0, m_root});
        // Restored before the checks, so that a failing one does not leave the file read-only.
        QFile::setPermissions(planta, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(r.normal, qPrintable(r.erro));
        QCOMPARE(r.status, 1);
        QCOMPARE(mensagens(r.erro).size(), 1);
        QVERIFY2(r.erro.contains(u"O banco de dados da planta está aberto somente para leitura"_s), qPrintable(r.erro));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(leArquivo(planta), antes);
    }

    // The as-of-date stock cannot be prepared (the disk fills up under the session's own
    // rows): the run says so in Portuguese, status 1, and leaves no file.
    void dataBaseQueNaoPrepara()
    {
        const QString pdf = m_dir.filePath(u"database.pdf"_s);
        // A limit of 262144 bytes for each file. It stops writes beyond that size but not reading,
        // so a larger plant can still be opened. The run works on the shared plant and not on a
        // copy, hence the integrity check at the end.
        const Resultado r = relatorio(m_plantaGrande, pdf,
                                      {u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s, u"--as-of"_s,
                                       QDate::currentDate().addDays(-1).toString(u"dd/MM/yyyy"_s)},
                                      {256 * 1024, false});
        QVERIFY2(r.normal, qPrintable(r.erro));
        QCOMPARE(r.status, 1);
        QCOMPARE(mensagens(r.erro).size(), 1);
        QVERIFY2(r.erro.contains(u"Não foi possível preparar o estoque na Data Base"_s), qPrintable(r.erro));
        QVERIFY(!QFile::exists(pdf));
        verificaIntegro(m_plantaGrande);
    }

    // SIGKILL at any moment of an as-of-date run: the file stays whole and the next run
    // gives the same rows as before.
    void mortoDuranteADataBase()
    {
        const QString planta = copia(m_plantaGrande, u"morto.db"_s);
        // One list for all the runs: the rows before and after can only be compared if the date is
        // the same.
        const QStringList opcoes{u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s, u"--as-of"_s,
                                 QDate::currentDate().addDays(-30).toString(u"dd/MM/yyyy"_s)};
        const QString antes = m_dir.filePath(u"antes.tsv"_s), depois = m_dir.filePath(u"depois.tsv"_s);
        // The reference rows are taken before the first kill, from the very copy that is then
        // killed repeatedly.
        QCOMPARE(relatorio(planta, m_dir.filePath(u"antes.pdf"_s), opcoes + QStringList{u"--rows"_s, antes}).status, 0);
        const QString pdf = m_dir.filePath(u"morto.pdf"_s);
        // Different delays reach different moments of the run. The copy is not renewed in between,
        // so each run also starts from whatever the last kill left.
        for (int ms : {150, 400, 800, 1500}) {
            QProcess p;
            p.start(kHost, QStringList{u"--db"_s, planta, u"--report"_s, pdf} + opcoes);
            QVERIFY(p.waitForStarted());
            QTest::qWait(ms);
            p.kill();
            // The second condition covers a run that was already over, for which waitForFinished()
            // returns false.
            QVERIFY(p.waitForFinished(30000) || p.state() == QProcess::NotRunning);
            verificaIntegro(planta);
        }
        // A kill while the pages are written may leave the partial file; the next run of
        // that name takes its place and leaves none.
        QCOMPARE(relatorio(planta, pdf, opcoes + QStringList{u"--rows"_s, depois}).status, 0);
        QVERIFY(QFile::exists(pdf));
        QVERIFY(!QFile::exists(pdf + u".parcial"_s));
        QCOMPARE(leArquivo(depois), leArquivo(antes));
        // leArquivo() gives the same empty array for two missing files, so the equality above
        // means something only if the rows are really there.
        QVERIFY(leArquivo(antes).count('\n') > 10);
    }

    // create-demo killed half-way leaves no file under the name asked for; the name is
    // free for the next try, which makes a whole plant.
    void createDemoMorto()
    {
        const QString arquivo = m_dir.filePath(u"nova.db"_s);
        QProcess p;
        // Enough labels for the creation to be still at work when the kill comes; the check after
        // the wait makes sure of it.
        p.start(kDbtool, {u"create-demo"_s, u"--labels"_s, u"400000"_s, arquivo});
        QVERIFY(p.waitForStarted());
        QTest::qWait(1500);
        QVERIFY2(p.state() == QProcess::Running, "create-demo finished before it could be killed");
        p.kill();
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(!QFile::exists(arquivo));
        // The check must report the missing file and not create an empty database under that name.
        const Resultado check = roda(kDbtool, {u"check"_s, arquivo});
        QCOMPARE(check.status, 2);
        QVERIFY(check.erro.contains(u"no such file"_s));
        // What the killed run left is under a temporary name only.
        for (const QString &f : QDir(m_dir.path()).entryList({u"nova.db*"_s}, QDir::Files))
            QVERIFY2(f.endsWith(u".tmp"_s), qPrintable(f));
        // A small plant is enough here: what counts is that leftovers of the killed run do not
        // stand in the way of the same name.
        const Resultado outra = roda(kDbtool, {u"create-demo"_s, u"--labels"_s, u"300"_s, arquivo});
        QCOMPARE(outra.status, 0);
        verificaIntegro(arquivo);
    }

    // ---- hostile option values ----

    void valoresHostis_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");    // on standard error; empty: none asked for
        QTest::addColumn<QStringList>("sadio");   // same statement text expected; empty: not compared

        // Three probes: one that would widen a condition if it were pasted into the statement, one
        // that would close a quoted text, and one with control characters, among them a terminal
        // escape sequence.
        const QString sql = u"1) OR (1=1"_s, aspas = u"x' OR 'a'='a"_s, controle = u"a\tb\rc\x01\x1b[2J"_s;
        // 100000 characters stay below the 131072 bytes that Linux allows for a single argument,
        // so the program does receive the value.
        const QString longo(100000, u'9');
        // Twenty digits, above even the largest unsigned 64-bit number, 18446744073709551615, so a
        // conversion must report failure and not wrap round.
        const QString enorme = u"99999999999999999999"_s;
        // 10000 codes, about 49 KB once joined. The row expects the same statement as for a single
        // code, so the text must not grow with the list.
        QStringList milSifs;
        for (int i = 1; i <= 10000; ++i)
            milSifs << QString::number(i);
        auto o = [](std::initializer_list<QString> l) { return QStringList(l); };

        QTest::newRow("break text") << o({u"--break"_s, u"abc"_s}) << 2 << u"--break must be 0 to 16"_s << QStringList();
        QTest::newRow("break huge") << o({u"--break"_s, enorme}) << 2 << u"--break must be 0 to 16"_s << QStringList();
        QTest::newRow("break negative") << o({u"--break"_s, u"-1"_s}) << 2 << u"--break"_s << QStringList();
        QTest::newRow("form sql") << o({u"--form"_s, sql}) << 2 << u"--form"_s << QStringList();
        QTest::newRow("order quote") << o({u"--order"_s, aspas}) << 2 << u"--order"_s << QStringList();
        QTest::newRow("blocked control") << o({u"--blocked"_s, controle}) << 2 << u"--blocked"_s << QStringList();
        // Five options with the same four probes, twenty rows. For the huge and long values only
        // the refusal and some message are asked for.
        for (const char *campo : {"warehouse", "chamber", "contract", "conservation", "mix"}) {
            const QString c = u"--"_s + QString::fromLatin1(campo);
            QTest::addRow("%s text", campo) << o({c, u"abc"_s}) << 2 << u"abc"_s << QStringList();
            QTest::addRow("%s sql", campo) << o({c, sql}) << 2 << sql << QStringList();
            QTest::addRow("%s huge", campo) << o({c, enorme}) << 2 << QString() << QStringList();
            QTest::addRow("%s long", campo) << o({c, longo}) << 2 << QString() << QStringList();
        }
        QTest::newRow("product sql") << o({u"--product"_s, sql}) << 2 << sql << QStringList();
        QTest::newRow("product quote") << o({u"--product"_s, aspas}) << 2 << aspas << QStringList();
        QTest::newRow("product long") << o({u"--product"_s, longo}) << 2 << QString() << QStringList();
        QTest::newRow("line sql") << o({u"--line"_s, sql}) << 2 << sql << QStringList();
        QTest::newRow("line quote") << o({u"--line"_s, aspas}) << 2 << u"Linha de Produto"_s << QStringList();
        // The invalid part of the list is reported, yet the run goes on and succeeds. The
        // statement must be the one that a plain "12" gives.
        QTest::newRow("sif sql") << o({u"--sif"_s, u"12,"_s + sql}) << 0 << u"Campo Inválido: "_s + sql
                                 << o({u"--sif"_s, u"12"_s});
        QTest::newRow("sif huge") << o({u"--sif"_s, enorme}) << 0 << QString() << o({u"--sif"_s, u"12"_s});
        QTest::newRow("sif 10000 codes") << o({u"--sif"_s, milSifs.join(u',')}) << 0 << QString()
                                         << o({u"--sif"_s, u"12"_s});
        QTest::newRow("lots quote") << o({u"--lots"_s, aspas}) << 0 << u"Campo Inválido: "_s + aspas
                                    << o({u"--lots"_s, u"1"_s});
        // Contains a complete DELETE. Besides the comparison of statements, the label count at the
        // end of the test would show if it had been carried out.
        QTest::newRow("species sql") << o({u"--species"_s, u"x'); DELETE FROM KELDA_PCP__LOTE_ENTRADA; --"_s}) << 0
                                     << QString() << o({u"--species"_s, u"A"_s});
        QTest::newRow("species control") << o({u"--species"_s, controle}) << 0 << QString()
                                         << o({u"--species"_s, u"A"_s});
        QTest::newRow("species long") << o({u"--species"_s, longo}) << 0 << QString() << o({u"--species"_s, u"A"_s});
        QTest::newRow("kinds sql") << o({u"--kinds"_s, u"tendal,"_s + sql}) << 2 << u"--kinds"_s << QStringList();
        QTest::newRow("days text") << o({u"--days"_s, u"a:b"_s}) << 2 << u"--days"_s << QStringList();
        QTest::newRow("days huge") << o({u"--days"_s, u"0:"_s + enorme}) << 2 << u"--days"_s << QStringList();
        // Negative numbers are valid here, unlike a range whose start lies after its end, which
        // the row "days inverted" expects to be refused.
        QTest::newRow("days negative") << o({u"--days"_s, u"-30:-1"_s}) << 0 << QString()
                                       << o({u"--days"_s, u"1:30"_s});
        QTest::newRow("days inverted") << o({u"--days"_s, u"30:1"_s}) << 2 << QString() << QStringList();
        // The right shape but no such day: the date has to be checked against the calendar, not
        // merely by its pattern.
        QTest::newRow("production 31/02") << o({u"--production"_s, u"31/02/2026:01/03/2026"_s}) << 2
                                          << u"is not a date"_s << QStringList();
        QTest::newRow("production 00/00/0000") << o({u"--production"_s, u"00/00/0000:01/03/2026"_s}) << 2
                                               << u"is not a date"_s << QStringList();
        QTest::newRow("packing sql") << o({u"--packing"_s, sql}) << 2 << u"--packing"_s << QStringList();
        QTest::newRow("as-of 31/02") << o({u"--as-of"_s, u"31/02/2026"_s}) << 2 << u"is not a date"_s << QStringList();
        QTest::newRow("as-of 00/00/0000") << o({u"--as-of"_s, u"00/00/0000"_s}) << 2 << u"is not a date"_s
                                          << QStringList();
        QTest::newRow("as-of far future") << o({u"--as-of"_s, u"31/12/9999"_s}) << 0 << QString()
                                          << o({u"--as-of"_s, u"01/01/2020"_s});
    }
    void valoresHostis()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, sadio);
        // --sql prints the statement on standard output, which is what textoDoComando() compares.
        const QStringList base{u"--break"_s, u"1"_s, u"--sql"_s};
        const QString pdf = m_dir.filePath(u"hostil.pdf"_s);
        QFile::remove(pdf);
        const qint64 etiquetas = escalar(m_planta, "SELECT COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA");
        const Resultado r = relatorio(m_planta, pdf, base + opcoes);
        // The messages are cut to 500 characters because some values are 100000 long and would
        // flood the test's output.
        QVERIFY2(r.normal, qPrintable(u"killed by a signal: "_s + r.erro.left(500)));
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(r.erro.left(500))));
        // A PDF must exist exactly when the run succeeded: a refusal that left one fails, and so
        // does a success without one.
        QCOMPARE(QFile::exists(pdf), status == 0);
        if (status != 0)
            QVERIFY2(!r.erro.trimmed().isEmpty(), "no message");
        if (!mensagem.isEmpty())
            QVERIFY2(r.erro.contains(mensagem), qPrintable(r.erro.left(500)));
        // A second run with a harmless value gives the expected text, so the test holds no copy of
        // the statement that would have to follow its changes.
        if (!sadio.isEmpty()) {
            const Resultado s = relatorio(m_planta, m_dir.filePath(u"sadio.pdf"_s), base + sadio);
            QCOMPARE(s.status, 0);
            QCOMPARE(textoDoComando(r.saida), textoDoComando(s.saida));
        }
        // These cases run on the shared plant, so an altered label count would show here, at the
        // case that caused it.
        QCOMPARE(escalar(m_planta, "SELECT COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA"), etiquetas);
    }
    // Called by Qt Test after the last test. Many tests run on this plant directly, so it has to
    // be whole at the end too.
    void cleanupTestCase() { verificaIntegro(m_planta); }
};

// The class is declared in a source file and not in a header, so the code that moc generates for
// it has to be included after it.
QTEST_MAIN(tst_Falhas)
#include "tst_falhas.moc"
