// The headless report as a plant's script runs it: the options it is given, and only
// those, make the run; each case is checked against plain SQL over the plant file or
// against what the command printed.

#include "XlsxReader.h"

#include "plantdb/DemoPlant.h"
#include "platform/datetime/DayCount.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the host program as a separate process with a list of options, then judges its exit
// status, its two output streams and the files it leaves behind. One demo plant is built before
// the cases and shared by them through the member path, while everything written goes to one
// temporary directory. Table-driven cases pass their options through the runner, read the rows
// file back as maps, and compare sums or whole rows. The last case works on its own copy of the
// plant, because another process writes to it during the run.
const QString kHost = QStringLiteral(EST03_BIN_DIR "/est03-host");
const QDate kHoje = QDate::currentDate();

struct Resultado
{
    // Stays -1 for a hang and is set to -1 for a crash, so neither can pass for an exit code that
    // a case expects.
    int status = -1;
    QString erro;
    QString saida;
};

// First column of the first row, or -1 when the open, the prepare or the step fails. A count is
// never negative, so a broken query shows up as a mismatch and not as zero boxes.
double escalar(const QString &arquivo, const QString &sql)
{
    sqlite3 *db = nullptr;
    double r = -1;
    if (sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            r = sqlite3_column_double(st, 0);
        // Must come before the close, which refuses while a statement is still open. After a
        // failed prepare the pointer is null and this does nothing.
        sqlite3_finalize(st);
    }
    // Reached after a failed open too, since SQLite usually hands out a handle even then and it
    // has to be released.
    sqlite3_close(db);
    return r;
}

// The rows file as a header and its lines, each a map of column to text.
QList<QHash<QString, QString>> leLinhas(const QString &tsv)
{
    QFile f(tsv);
    QList<QHash<QString, QString>> linhas;
    // An unreadable file gives the same empty list as one with a header alone, so callers check
    // for emptiness before they compare.
    if (!f.open(QIODevice::ReadOnly))
        return linhas;
    const QStringList cabecalho = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
    while (!f.atEnd()) {
        // Only the line end is cut, so each line must have one. Trimming would also eat the tabs
        // around empty cells: "A", tab, tab must give three values, and an empty first cell must
        // not shift the others left.
        const QStringList valores = QString::fromUtf8(f.readLine()).chopped(1).split(u'\t');
        QHash<QString, QString> l;
        for (qsizetype i = 0; i < cabecalho.size() && i < valores.size(); ++i)
            l.insert(cabecalho[i], valores[i]);
        linhas << l;
    }
    return linhas;
}

// A missing or non-numeric CAIXAS counts as 0.
double somaCaixas(const QList<QHash<QString, QString>> &linhas)
{
    double s = 0;
    for (const auto &l : linhas)
        s += l.value(u"CAIXAS"_s).toDouble();
    return s;
}

QString dia(const QDate &d) { return d.toString(u"dd/MM/yyyy"_s); }
QString diaSql(const QDate &d) { return QString::number(est03::datetime::toDayCount(d), 'f', 0); }

// The boxes in stock of these classes, every company's (as the headless report runs by
// default), as a plain count over the label table.
QString caixasEmEstoque(const QString &classes, const QString &condicao)
{
    // Both arguments are pasted in as SQL text: classes as a list already quoted, condicao free to
    // use the aliases L, A and LI. The joins are inner, so a label without a matching warehouse or
    // line is not counted.
    return u"SELECT COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA L "
           "JOIN KELDA_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
           "JOIN KELDA_VEN__LINHA LI ON LI.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA "
           "WHERE L.TIPO = 'E' AND L.EXPEDIDO = 0 AND L.CANCELADO = 0 "
           "AND L.TIPO_CLASSIFICACAO IN ("_s
           + classes + u") AND "_s + condicao;
}

} // namespace

class tst_RelatorioScript : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_planta;

    Resultado roda(const QStringList &opcoes, const QString &planta = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The host has to manage without a display platform named in its environment, whatever the
        // test run itself was given.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        p.setProcessEnvironment(env);
        p.start(kHost, QStringList{u"--db"_s, planta.isEmpty() ? m_planta : planta} + opcoes);
        Resultado r;
        // False after five minutes, or at once if the host could not start. The second wait reaps
        // the killed process before p is destroyed, and status keeps its -1.
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
            r.erro = u"hung"_s;
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.erro = QString::fromLocal8Bit(p.readAllStandardError());
        r.saida = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_planta = m_dir.filePath(u"planta.db"_s);
        plantdb::DemoOptions options;
        options.labels = 4000;
        plantdb::createDemoDatabase(m_planta, options);
    }

    // What the options turn into: the statement's bound values (--sql), or a refusal
    // naming the bad value, with nothing written.
    void opcoes_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");      // on standard error
        QTest::addColumn<QStringList>("vinculos");  // "-- :NAME = value" lines of --sql

        const QString asOf = dia(kHoje.addDays(-5));
        // Read with the next row: --as-of alone binds P_TENDAL to 0, so the 1 here can only come
        // from --kinds.
        QTest::newRow("as-of, then explicit kinds win")
            << QStringList{u"--kinds"_s, u"tendal"_s, u"--as-of"_s, asOf} << 0 << QString()
            << QStringList{u"P_TENDAL = 1"_s, u"P_DESOSSA = 0"_s, u"FILTRA_DATA_BASE = 1"_s};
        QTest::newRow("as-of alone: the kinds the window shows with Data Base ticked")
            << QStringList{u"--as-of"_s, asOf} << 0 << QString() << QStringList{u"P_TENDAL = 0"_s};
        QTest::newRow("kinds trimmed")
            << QStringList{u"--kinds"_s, u"tendal, desossa"_s} << 0 << QString()
            << QStringList{u"P_TENDAL = 1"_s, u"P_DESOSSA = 1"_s, u"P_MIUDO = 0"_s, u"P_SUBPRODUTO = 0"_s};
        QTest::newRow("kinds trimmed, tendal not among them")
            << QStringList{u"--kinds"_s, u"miudos , subproduto"_s} << 0 << QString()
            << QStringList{u"P_TENDAL = 0"_s, u"P_DESOSSA = 0"_s, u"P_MIUDO = 1"_s, u"P_SUBPRODUTO = 1"_s};
        // One bad name refuses the whole list although tendal is valid. The quotes in the expected
        // text show that the blank after the comma is dropped before the name is reported.
        QTest::newRow("unknown kind") << QStringList{u"--kinds"_s, u"tendal, carne"_s} << 2 << u"'carne'"_s
                                      << QStringList();
        QTest::newRow("unknown product") << QStringList{u"--product"_s, u"99999"_s} << 2 << u"--product 99999"_s
                                         << QStringList();
        QTest::newRow("unknown warehouse") << QStringList{u"--warehouse"_s, u"999"_s} << 2 << u"--warehouse 999"_s
                                           << QStringList();
        // The value begins with a dash, yet it must be taken as the value of --line and then
        // refused, not read as another option.
        QTest::newRow("line -1") << QStringList{u"--line"_s, u"-1"_s} << 2 << u"--line -1"_s << QStringList();
        QTest::newRow("unknown chamber") << QStringList{u"--chamber"_s, u"999"_s} << 2 << u"--chamber 999"_s
                                         << QStringList();
        QTest::newRow("unknown contract") << QStringList{u"--contract"_s, u"99999"_s} << 2
                                          << u"--contract 99999"_s << QStringList();
        QTest::newRow("unknown mix") << QStringList{u"--mix"_s, u"999"_s} << 2 << u"--mix 999"_s << QStringList();
    }
    void opcoes()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, vinculos);
        const QString pdf = m_dir.filePath(u"opcoes.pdf"_s);
        // All rows share this file name, so a PDF left by an earlier row would spoil the existence
        // check below.
        QFile::remove(pdf);
        // The row's options come last. In the unknown warehouse row --warehouse is therefore given
        // twice, and the 999 must still be refused.
        const Resultado r = roda(QStringList{u"--report"_s, pdf, u"--warehouse"_s, u"0"_s, u"--sql"_s} + opcoes);
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(r.erro)));
        // Checked both ways: success must leave a PDF, and a refusal must leave none.
        QCOMPARE(QFile::exists(pdf), status == 0);
        if (!mensagem.isEmpty()) {
            QVERIFY2(r.erro.contains(mensagem), qPrintable(r.erro));
            QCOMPARE(r.erro.trimmed().count(u'\n'), 0);   // one line
        }
        // The line breaks on both sides pin the whole line, so "P_TENDAL = 1" is not satisfied by
        // "P_TENDAL = 10".
        for (const QString &v : vinculos)
            QVERIFY2(r.saida.contains(u"\n-- :"_s + v + u'\n'), qPrintable(v + u"\n"_s + r.saida.right(800)));
    }

    // The rows file's boxes against a plain count, or against the same run asked plainly.
    void figuras_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QString>("contagem");    // plain SQL; empty: compare with `igual`
        QTest::addColumn<QStringList>("igual");   // options of a run that must give the same rows

        const QDate fim = kHoje.addDays(-3), inicio = kHoje.addDays(-8);
        // Has to name the same stock as the kinds in semTendal below, as one feeds the plain count
        // and the other the run.
        const QString classes = u"'CSO', 'MIU', 'SUB'"_s;
        const QStringList semTendal{u"--kinds"_s, u"desossa,miudos,subproduto"_s, u"--warehouse"_s, u"0"_s};
        const QString periodo = dia(inicio) + u':' + dia(fim);
        // The upper bound is the start of the day after the last one. If the last day is N, a
        // label at N + 0.75 is still inside, where "<= N" would lose it.
        const QString dentro = QStringLiteral("L.%1 >= %2 AND L.%1 < %3 + 1");
        // The break only changes how boxes are grouped, so each of these must add up to the same
        // plain count.
        for (int quebra : {0, 2, 3, 4, 7, 8})
            QTest::addRow("production period holds its last day, break %d", quebra)
                << QStringList{u"--break"_s, QString::number(quebra), u"--production"_s, periodo} + semTendal
                << caixasEmEstoque(classes, dentro.arg(u"DATA_PRODUCAO"_s, diaSql(inicio), diaSql(fim)))
                << QStringList();
        QTest::newRow("packing period holds its last day")
            << QStringList{u"--packing"_s, periodo} + semTendal
            << caixasEmEstoque(classes, dentro.arg(u"DATA_ETIQUETA"_s, diaSql(inicio), diaSql(fim))) << QStringList();
        QTest::newRow("species trimmed")
            << QStringList{u"--species"_s, u" PRD , DEV"_s} + semTendal << QString()
            << QStringList{u"--species"_s, u"PRD,DEV"_s} + semTendal;
        QTest::newRow("sif trimmed") << QStringList{u"--sif"_s, u"337 , 2020"_s} + semTendal << QString()
                                     << QStringList{u"--sif"_s, u"337,2020"_s} + semTendal;
    }
    void figuras()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QString, contagem);
        QFETCH(QStringList, igual);
        const QString tsv = m_dir.filePath(u"figuras.tsv"_s);
        const Resultado r = roda(QStringList{u"--report"_s, m_dir.filePath(u"figuras.pdf"_s), u"--rows"_s, tsv} + opcoes);
        QVERIFY2(r.status == 0, qPrintable(r.erro));
        const auto linhas = leLinhas(tsv);
        // Without this, two empty files would compare equal, and an empty one would match a count
        // of zero.
        QVERIFY(!linhas.isEmpty());
        if (!contagem.isEmpty()) {
            QCOMPARE(somaCaixas(linhas), escalar(m_planta, contagem));
            return;
        }
        const QString outro = m_dir.filePath(u"igual.tsv"_s);
        const Resultado s = roda(QStringList{u"--report"_s, m_dir.filePath(u"igual.pdf"_s), u"--rows"_s, outro} + igual);
        QVERIFY2(s.status == 0, qPrintable(s.erro));
        // Compares each column's text and the order of the rows, not just the totals.
        QCOMPARE(linhas, leLinhas(outro));
    }

    // Dates bound by the run and echoed by the statement stay dates in the rows file.
    void ecosDeDatas()
    {
        // With the end date of today these make three different dates, so an echo landing in the
        // wrong column is noticed.
        const QDate asOf = kHoje.addDays(-5), inicio = kHoje.addDays(-20);
        const QString tsv = m_dir.filePath(u"ecos.tsv"_s);
        const Resultado r =
            roda({u"--report"_s, m_dir.filePath(u"ecos.pdf"_s), u"--rows"_s, tsv, u"--warehouse"_s, u"1"_s,
                  u"--as-of"_s, dia(asOf), u"--production"_s, dia(inicio) + u':' + dia(kHoje)});
        QVERIFY2(r.status == 0, qPrintable(r.erro));
        const auto linhas = leLinhas(tsv);
        QVERIFY(!linhas.isEmpty());
        QCOMPARE(linhas.first().value(u"ECO_DATA_BASE"_s), dia(asOf));
        QCOMPARE(linhas.first().value(u"ECO_DATA_INICIAL"_s), dia(inicio));
        QCOMPARE(linhas.first().value(u"ECO_DATA_FINAL"_s), dia(kHoje));
    }

    // The PDF, the rows file and the workbook of one run come from one state of the plant,
    // while the scanners write.
    void umEstadoParaTodasAsSaidas()
    {
        const QString planta = m_dir.filePath(u"escrita.db"_s);
        // The writer changes its plant, and the other cases count over m_planta, so it gets a
        // copy.
        QVERIFY(QFile::copy(m_planta, planta));
        QFile::setPermissions(planta, QFile::ReadOwner | QFile::WriteOwner);
        QProcess escritor;
        escritor.start(QStringLiteral(EST03_ESCRITOR), {planta, u"--rate"_s, u"200"_s});
        // The run starts only once the writer has reported that it is ready.
        QVERIFY(escritor.waitForReadyRead(30000));
        QCOMPARE(escritor.readLine().trimmed(), QByteArray("ready"));

        const QString base = m_dir.filePath(u"um_estado"_s);
        const Resultado r = roda({u"--report"_s, base + u".pdf"_s, u"--rows"_s, base + u".tsv"_s, u"--xlsx"_s,
                                  base + u".xlsx"_s, u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s,
                                  u"--warehouse"_s, u"0"_s},
                                 planta);
        // Stopped only after the host has ended, and before the run's status is checked, since a
        // failed check returns from the function at once.
        escritor.terminate();
        QVERIFY(escritor.waitForFinished(30000));
        QVERIFY2(r.status == 0, qPrintable(r.erro));

        const double caixas = somaCaixas(leLinhas(base + u".tsv"_s));
        QVERIFY(caixas > 0);
        XlsxReader planilha(base + u".xlsx"_s);
        QVERIFY2(planilha.ok(), qPrintable(planilha.error()));
        const auto celulas = planilha.cells(0);
        QString linhaTotal;
        // Keys are cell references, so dropping the single column letter leaves the row: a label
        // in "A57" gives "57", and the boxes are then read from "I57".
        for (auto it = celulas.cbegin(); it != celulas.cend(); ++it)
            if (it.value().value == u"Total Geral")
                linhaTotal = it.key().mid(1);
        QVERIFY(!linhaTotal.isEmpty());
        QCOMPARE(celulas.value(u"I"_s + linhaTotal).value.toDouble(), caixas);

        QProcess texto;
        texto.start(u"pdftotext"_s, {u"-layout"_s, base + u".pdf"_s, u"-"_s});
        QVERIFY(texto.waitForFinished(60000));
        const QString pdf = QString::fromUtf8(texto.readAllStandardOutput());
        // The summary's boxes, the first of the last line's three figures.
        const QString total = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(caixas));
        // The total is written the Brazilian way, 4000 as "4.000", so its dot must be escaped. The
        // leading blank keeps it from matching inside "14.000", and the multiline option lets $
        // match at the end of each line.
        const QRegularExpression resumo(u"\\s"_s + QRegularExpression::escape(total) + u"\\s+[\\d.]+\\s+[\\d.,]+\\s*$"_s,
                                        QRegularExpression::MultilineOption);
        QVERIFY2(pdf.contains(resumo), qPrintable(total));
    }
};

QTEST_MAIN(tst_RelatorioScript)
#include "tst_relatorio_script.moc"
