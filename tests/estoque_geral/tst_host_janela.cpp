// est03-host opening EST03 through the library's export, as the plant runs it.

#include "plantdb/DemoPlant.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Runs est03-host as a child process, the way a user would start it, and judges it from outside by
// its exit code, its output and the files it leaves. All tests work in one temporary folder, where
// the databases are made with createDemoDatabase() and each run writes its pictures, PDFs or row
// files. Since the folder is shared, tests use their own file names or remove an old file first,
// so that a check for a missing file is not misled by an earlier run.
class tst_HostJanela : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The small demo plant, made once in initTestCase() and used by the tests that need neither
    // many labels nor a fixed date.
    QString m_demo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder also serves as XDG_RUNTIME_DIR, which has to belong to the user alone (mode
        // 0700).
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_demo = m_dir.filePath(u"demo.db"_s);
        plantdb::DemoOptions options;
        options.labels = 300;
        plantdb::createDemoDatabase(m_demo, options);
    }

    void screenshotOfTheOpenedWindow_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<qint64>("relogio");   // server clock shift, seconds
        QTest::addColumn<int>("saida");
        QTest::addColumn<QSize>("tamanho");    // empty: no picture
        QTest::newRow("modal, company with slaughter lots") << QStringList{} << qint64(0) << 0 << QSize(614, 727);
        QTest::newRow("non-modal, company without") << QStringList{u"--non-modal"_s, u"--company"_s, u"2"_s}
                                                    << qint64(0) << 0 << QSize(614, 665);
        // The same clock shift has two outcomes: the modal opening ends with status 1 and no
        // picture, while the non-modal one in the next row still opens and is drawn.
        QTest::newRow("modal, server a day ahead") << QStringList{} << qint64(86400) << 1 << QSize();
        QTest::newRow("non-modal, server a day ahead") << QStringList{u"--non-modal"_s} << qint64(86400) << 0
                                                       << QSize(614, 727);
    }
    // Opens the window in a child process that saves a picture of it, then checks the picture's
    // size and content. For the row without a size it expects the clock message on standard error
    // and no file.
    void screenshotOfTheOpenedWindow()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(qint64, relogio);
        QFETCH(int, saida);
        QFETCH(QSize, tamanho);
        // Named after the data row, so each row has its own file: "modal, server a day ahead"
        // becomes "modal,_server_a_day_ahead.png".
        const QString png = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u".png"_s);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        env.insert(u"EST03_CLOCK_SHIFT_SECONDS"_s, QString::number(relogio));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                QStringList{u"--db"_s, m_demo, u"--screenshot"_s, png} + opcoes);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), saida);

        // A default QSize is -1 by -1 and so not valid, which is how the data marks a row that
        // must produce no picture.
        if (!tamanho.isValid()) {
            QVERIFY2(err.contains(u"Data/hora do servidor é muito diferente do computador local."_s), qPrintable(err));
            QVERIFY(!QFile::exists(png));
            return;
        }
        const QImage image(png);
        QVERIFY2(!image.isNull(), qPrintable(err));
        QCOMPARE(image.size(), tamanho);
        // A drawn window, not an empty frame: many colours (text, frames, icons).
        QSet<QRgb> cores;
        // Every third pixel in both directions is enough and keeps the loop short: 205 by 243
        // samples for a picture of 614 by 727.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                cores.insert(image.pixel(x, y));
        QVERIFY(cores.size() > 20);
    }

    // The headless report: a PDF that reads back, or one line and a status with no file.
    void relatorioSemTela_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<int>("saida");
        QTest::addColumn<QString>("texto");   // in the PDF on success, on standard error otherwise
        QTest::newRow("synthetic") << QStringList{u"--break"_s, u"1"_s} << 0
                                   << u"Estoque Físico por Contrato (Sintético)"_s;
        QTest::newRow("analytic, addressed apart")
            << QStringList{u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s, u"--group-addressed"_s,
                           u"--warehouse"_s, u"0"_s, u"--kinds"_s, u"desossa,miudos"_s, u"--blocked"_s, u"exclude"_s}
            << 0 << u"Não Endereçadas"_s;
        // The first value past the upper end of the range.
        QTest::newRow("break out of range") << QStringList{u"--break"_s, u"17"_s} << 2 << u"--break must be 0 to 16"_s;
        // Well formed, but no such day exists, so a check of the pattern alone would let it
        // through.
        QTest::newRow("malformed date") << QStringList{u"--break"_s, u"1"_s, u"--as-of"_s, u"31/02/2024"_s} << 2
                                        << u"is not a date"_s;
        QTest::newRow("text in a code field") << QStringList{u"--break"_s, u"1"_s, u"--contract"_s, u"abc"_s} << 2
                                              << u"abc"_s;
        // The period is given as start:end, and here it starts on 10 June and ends on 1 June.
        QTest::newRow("inverted period, refused by the window")
            << QStringList{u"--break"_s, u"1"_s, u"--production"_s, u"10/06/2024:01/06/2024"_s} << 2
            << u"Período de Produção inválido!"_s;
        QTest::newRow("unknown line, a bad option") << QStringList{u"--break"_s, u"1"_s, u"--line"_s, u"987654"_s}
                                                    << 2 << u"--line 987654"_s;
    }
    // Runs one report with the row's options. On success the text is looked for in the PDF as read
    // back by pdftotext; otherwise it is looked for on standard error, and neither the PDF nor its
    // ".parcial" file may exist.
    void relatorioSemTela()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(int, saida);
        QFETCH(QString, texto);
        const QString pdf = m_dir.filePath(u"relatorio.pdf"_s);
        // All rows write to the same name, so the PDF of an earlier success would make the check
        // for a missing file fail.
        QFile::remove(pdf);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);   // no display needed
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"), QStringList{u"--db"_s, m_demo, u"--report"_s, pdf} + opcoes);
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), saida);
        if (saida != 0) {
            QVERIFY2(err.contains(texto), qPrintable(err));
            QVERIFY(!QFile::exists(pdf));
            QVERIFY(!QFile::exists(pdf + u".parcial"_s));
            return;
        }
        QProcess leitura;
        // Needs pdftotext on the path. The "-" sends the text to standard output, and -layout
        // keeps words of one printed line together.
        leitura.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(leitura.waitForFinished(60000));
        const QString paginas = QString::fromUtf8(leitura.readAllStandardOutput());
        QVERIFY2(paginas.contains(texto), qPrintable(err));
        QVERIFY(paginas.contains(u"TOLVERAN Software"_s));
    }

    // SIGTERM while the report is being made: it stops, and no file is left, partial or not.
    void interrompidoNaoDeixaArquivo()
    {
        const QString grande = m_dir.filePath(u"grande.db"_s);
        if (!QFile::exists(grande)) {
            plantdb::DemoOptions options;
            // Enough labels to keep the report busy for a while, so that the signal can arrive
            // before it is done.
            options.labels = 40000;
            plantdb::createDemoDatabase(grande, options);
        }
        const QString pdf = m_dir.filePath(u"interrompido.pdf"_s);
        QFile::remove(pdf);
        QProcess p;
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                {u"--db"_s, grande, u"--report"_s, pdf, u"--break"_s, u"1"_s, u"--warehouse"_s, u"0"_s, u"--form"_s,
                 u"analytic"_s, u"--group-addressed"_s});
        QVERIFY(p.waitForStarted());
        // The signal lands once the output is being written: a fixed delay raced a fast machine.
        const QDir pasta(m_dir.path());
        // The wildcard takes in the PDF itself and any name that adds a suffix to it, such as a
        // partial file.
        const QStringList restos{u"interrompido.pdf*"_s};
        QElapsedTimer espera;
        espera.start();
        // Ends as soon as a file appears, the process stops by itself, or a minute has passed.
        while (p.state() != QProcess::NotRunning && pasta.entryList(restos, QDir::Files).isEmpty()
               && espera.elapsed() < 60000)
            QTest::qWait(10);
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            QVERIFY(p.waitForFinished(120000));
        }
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // A fast machine may finish the report before the signal takes effect. The PDF is then
        // rightly there and the run says nothing about an interruption.
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            QSKIP("the report was written before the signal arrived");
        QVERIFY2(pasta.entryList(restos, QDir::Files).isEmpty(), qPrintable(pasta.entryList(restos).join(u' ')));
        // Asked only when the program ended by its own exit. If the signal itself killed it, there
        // is no exit code to compare, and the check for leftover files above is the one that
        // counts.
        if (p.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(p.exitCode(), 130);
            QVERIFY2(err.contains(u"interrupted; no file written"_s), qPrintable(err));
        }
    }

    // Two workstations print as-of-date reports of different warehouses and dates at the
    // same moment: each prints what it prints alone.
    void dataBaseSimultanea()
    {
        const QString plant = m_dir.filePath(u"simultanea.db"_s);
        plantdb::DemoOptions options;
        options.labels = 20000;
        // A fixed today keeps the demo data in step with the dates asked below, which fall 9 and 5
        // days before it.
        options.today = QDate(2026, 12, 10);
        plantdb::createDemoDatabase(plant, options);
        const QStringList a{u"--warehouse"_s, u"1"_s, u"--as-of"_s, u"01/12/2026"_s};
        const QStringList b{u"--warehouse"_s, u"2"_s, u"--as-of"_s, u"05/12/2026"_s};
        // Only starts the process and returns, which is what lets two of them run side by side.
        // The caller has to wait for each.
        auto inicia = [&](QProcess &p, const QStringList &filtro, const QString &nome) {
            p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                    QStringList{u"--db"_s, plant, u"--report"_s, m_dir.filePath(nome + u".pdf"_s), u"--break"_s,
                                u"1"_s, u"--rows"_s, m_dir.filePath(nome + u".tsv"_s)} + filtro);
        };
        // Gives the row file as raw bytes, so that any difference in values or order shows. A file
        // that cannot be opened gives an empty array, which the check on the number of lines
        // rejects.
        auto linhas = [&](const QString &nome) {
            QFile f(m_dir.filePath(nome + u".tsv"_s));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QByteArray sozinhoA, sozinhoB;
        // Each report runs by itself first, and its rows are stored through the pointer in the
        // tuple as the reference for the rounds below.
        for (const auto &[filtro, nome, saida] : {std::tuple{a, u"a"_s, &sozinhoA}, std::tuple{b, u"b"_s, &sozinhoB}}) {
            QProcess p;
            inicia(p, filtro, nome);
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            *saida = linhas(nome);
        }
        // More than one line break means a header and at least one row, so two empty reports
        // cannot pass as equal.
        QVERIFY(sozinhoA.count('\n') > 1 && sozinhoB.count('\n') > 1);
        // The two references have to differ, or one report printing the other's rows would go
        // unnoticed.
        QVERIFY(sozinhoA != sozinhoB);
        // Repeated because the overlap of the two processes varies from run to run, and one round
        // could miss a clash.
        for (int vez = 0; vez < 3; ++vez) {
            QProcess pa, pb;
            inicia(pa, a, u"a2"_s);
            inicia(pb, b, u"b2"_s);
            QVERIFY(pa.waitForFinished(120000) && pb.waitForFinished(120000));
            QVERIFY2(pa.exitCode() == 0, pa.readAllStandardError().constData());
            QVERIFY2(pb.exitCode() == 0, pb.readAllStandardError().constData());
            QCOMPARE(linhas(u"a2"_s), sozinhoA);
            QCOMPARE(linhas(u"b2"_s), sozinhoB);
        }
    }

    // The DBA's view: the final statement with its bound values, and the rows as printed.
    void sqlELinhas()
    {
        const QString pdf = m_dir.filePath(u"sql.pdf"_s), tsv = m_dir.filePath(u"linhas.tsv"_s);
        QProcess p;
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                {u"--db"_s, m_demo, u"--report"_s, pdf, u"--break"_s, u"1"_s, u"--contract"_s, u"-1"_s, u"--sql"_s,
                 u"--rows"_s, tsv});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QString sql = QString::fromUtf8(p.readAllStandardOutput());
        // The condition has to stand between its two markers as live SQL, not inside a comment.
        QVERIFY2(sql.contains(u"/*SEM_CONTRATO(I)*/ AND V.ID_ORDEM_VENDA IS NULL /*SEM_CONTRATO(F)*/"_s), qPrintable(sql));
        QVERIFY(sql.contains(u"/*P_CONTRATO(R)"_s));
        // The value asked for is still listed below the statement, although the condition above
        // tests for null and does not use it.
        QVERIFY(sql.contains(u"-- :P_CONTRATO = -1"_s));
        QFile f(tsv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(linhas.size() > 1);
        const QStringList cabecalho = linhas[0].split(u'\t');
        // Columns are found by their name in the header, so the test does not depend on their
        // order.
        const int contrato = int(cabecalho.indexOf(u"ID_ORDEM_VENDA"_s)), peso = int(cabecalho.indexOf(u"PESO"_s));
        QVERIFY(contrato >= 0 && peso >= 0);
        for (const QString &l : linhas.mid(1)) {
            const QStringList c = l.split(u'\t');
            // A null contract is written as an empty field, so any text here is a label that has a
            // contract.
            QCOMPARE(c[contrato], QString());          // labels without contract only
            QVERIFY(!c[peso].contains(u','));          // numbers with a dot
        }
    }

    // In the analytic form --sql also gives one row's tag-list statement, keyed by the first
    // row's full key: run as printed, it lists as many labels as that row counts.
    void sqlDaListaDeEtiquetas()
    {
        const QString pdf = m_dir.filePath(u"sql-etiquetas.pdf"_s), tsv = m_dir.filePath(u"linhas-etiquetas.tsv"_s);
        QProcess p;
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                {u"--db"_s, m_demo, u"--report"_s, pdf, u"--break"_s, u"3"_s, u"--warehouse"_s, u"0"_s, u"--form"_s,
                 u"analytic"_s, u"--sql"_s, u"--rows"_s, tsv});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList saida = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        const qsizetype marca = saida.indexOf(u"-- Etiquetas de cada linha (valores da primeira linha):"_s);
        // indexOf() gives -1 when the heading is absent, and 0 would mean that no main statement
        // was printed before it.
        QVERIFY(marca > 0);
        QStringList texto;
        QStringList argumentos{u"query"_s, m_demo};
        for (const QString &l : saida.mid(marca + 1)) {
            // Lines that begin with "-- :" carry a bound value; the others belong to the statement
            // and are kept in order.
            if (!l.startsWith(u"-- :")) {
                texto << l;
                continue;
            }
            // As --sql writes a value, as est03-dbtool query takes it.
            const QString nome = l.mid(4).section(u" = "_s, 0, 0);
            // Takes everything after the first " = ", so a value containing the same characters
            // stays whole. For example, "-- :P_DATA_PRODUCAO = DATE '2024-06-01'" ends as the
            // parameter P_DATA_PRODUCAO=01/06/2024. A TO_DATE gives the text between its first
            // quotes, NULL becomes empty, quoted text loses its quotes and a plain number passes
            // unchanged.
            QString valor = l.section(u" = "_s, 1);
            static const QRegularExpression data(u"^DATE '(\\d{4})-(\\d{2})-(\\d{2})'$"_s);
            if (const auto m = data.match(valor); m.hasMatch())
                valor = m.captured(3) + u'/' + m.captured(2) + u'/' + m.captured(1);
            else if (valor.startsWith(u"TO_DATE('"))
                valor = valor.section(u'\'', 1, 1);
            else if (valor == u"NULL")
                valor.clear();
            else if (valor.startsWith(u'\''))
                valor = valor.mid(1, valor.size() - 2);
            argumentos << u"--param"_s << nome + u'=' + valor;
        }
        const QString comando = texto.join(u'\n').trimmed();
        QVERIFY2(comando.contains(u"AND V.DATA_PRODUCAO >= :P_DATA_PRODUCAO"_s), qPrintable(comando));
        QVERIFY2(comando.contains(u"AND TRUNC(V.DATA_ETIQUETA) = :P_DATA_ETIQUETA"_s), qPrintable(comando));
        // Position 2 puts the statement right after "query" and the database path, ahead of the
        // --param pairs already added.
        argumentos.insert(2, comando);

        QFile f(tsv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(linhas.size() > 1);
        const qsizetype caixas = linhas[0].split(u'\t').indexOf(u"CAIXAS"_s);
        QVERIFY(caixas >= 0);

        QProcess consulta;
        consulta.start(QStringLiteral(EST03_BIN_DIR "/est03-dbtool"), argumentos);
        QVERIFY(consulta.waitForFinished(120000));
        QVERIFY2(consulta.exitCode() == 0, consulta.readAllStandardError().constData());
        const QStringList etiquetas =
            QString::fromUtf8(consulta.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // One line of the output is the header, hence the -1. linhas[1] is the first data row, the
        // one whose key values were printed with the statement.
        QCOMPARE(double(etiquetas.size() - 1), linhas[1].split(u'\t').at(caixas).toDouble());
    }
};

QTEST_MAIN(tst_HostJanela)
#include "tst_host_janela.moc"
