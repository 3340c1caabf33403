// The window and the headless command build one filter state from the same choices: the
// window from its widgets set as a user sets them, the command from its options with no
// window, both through the same checks; and their runs write the same rows.

#include "EstoqueFixture.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/RelatorioSemTela.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "ui/common/DateField.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using est03::estoque::FiltroEstoque;

namespace {

// Feeds one list of option strings down two routes, the window's widgets and the command's option
// parser, and requires equal filter states and then equal row files. The data function builds the
// lists from codes found in the demo plant, escolhe replays a list on the widgets through the
// typing and ticking helpers, and mesmoEstado compares the states, makes both runs and reads both
// files back. One plant serves the whole class, while each case gets a new window. The states are
// compared before either run, so a difference of choices is reported as such and not as a
// difference of rows.
QString dia(const QDate &d) { return d.toString(u"dd/MM/yyyy"_s); }

// Every field of a state, one per line, so that a difference reads at once.
QString descreve(const FiltroEstoque &f)
{
    // The verdict comes from the state's own ==, not from this text. A field added to the state
    // must be added here too, or two states could differ while their descriptions look the same.
    QStringList l;
    // The code and its description are both shown, with a bar between, so that a right code with a
    // wrong description can still be told apart.
    auto cd = [](const est03::estoque::CodigoDescricao &c) -> QString { return c.codigo + u'|' + c.descricao; };
    l << QStringLiteral("quebra %1 analitico %2 agrupar %3 alfa %4")
             .arg(f.quebra).arg(f.analitico).arg(f.agruparEnderecadas).arg(f.ordemAlfabetica);
    l << QStringLiteral("numeros %1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(f.empresa).arg(f.linha).arg(f.sequencialLinha).arg(f.camara).arg(f.contrato).arg(f.almoxarifado)
             .arg(f.conservacao).arg(f.produto).arg(f.mixProduto);
    // The numbers go in first and the two typed texts last, in one call: that call fills both
    // markers at once, so a % inside a typed text is not taken for a marker.
    l << QStringLiteral("dias %1 %2 [%3] [%4]").arg(f.diasIni).arg(f.diasFim).arg(f.textoDiasIni, f.textoDiasFim);
    l << QStringLiteral("tipos %1%2%3%4").arg(f.tendal).arg(f.desossa).arg(f.miudos).arg(f.subProduto);
    l << QStringLiteral("producao %1 %2 %3 [%4] [%5]")
             .arg(f.periodo).arg(f.dataInicial.toString(), f.dataFinal.toString(), f.textoDataInicial, f.textoDataFinal);
    l << QStringLiteral("embalagem %1 %2 %3 [%4] [%5]")
             .arg(f.embalagem)
             .arg(f.embalagemInicio.toString(), f.embalagemFim.toString(), f.textoEmbalagemInicio, f.textoEmbalagemFim);
    l << QStringLiteral("base %1 %2 [%3]").arg(f.dataBase).arg(f.valorDataBase.toString(), f.textoDataBase);
    l << QStringLiteral("disponivel %1 bloqueada %2 mix %3 [%4]")
             .arg(f.somenteDisponivel).arg(f.producaoBloqueada).arg(f.mix).arg(cd(f.textoMix));
    // The joins keep the order of each list, so the same codes in another order show as a
    // difference.
    l << u"listas "_s + f.lotes.join(u',') + u" / "_s + f.sifs.join(u',') + u" / "_s + f.especies.join(u',');
    l << u"textos "_s
             + QStringList{cd(f.textoEmpresa), cd(f.textoLinha), cd(f.textoCamara), cd(f.textoContrato),
                           cd(f.textoConservacao), cd(f.textoProduto), cd(f.textoAlmoxarifado)}
                   .join(u" ; "_s);
    l << QStringLiteral("endereco %1 [%2 %3 %4 %5] %6 %7 %8 usuario %9")
             .arg(f.estruturaEndereco)
             .arg(f.rua, f.coluna, f.nivel, f.apto, cd(f.textoEndereco))
             .arg(f.endereco)
             .arg(f.idEnderecoAlmoxarifado)
             .arg(f.usuarioBanco);
    return l.join(u'\n');
}

} // namespace

// The helpers stay out of the slots section because QtTest runs the private slots that take no
// arguments as tests, apart from the init, cleanup and _data functions.
class tst_MesmoFiltro : public QObject
{
    Q_OBJECT

    std::unique_ptr<EstoqueFixture> fx;
    // Owned here by hand: made in init, deleted and set back to null in cleanup. The helpers use
    // it unchecked, so they may be called only while a case runs.
    TF_REstoqueGeral *w = nullptr;

    // Finds a widget by object name and class together. A wrong name or class ends the whole
    // program through qFatal, since the callers use the result without a check.
    template<typename T>
    T *widget(const char *nome) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(nome));
        if (!c)
            qFatal("no widget %s", nome);
        return c;
    }

    // Focus the field, type over what it holds, leave it with Tab.
    static void digita(QLineEdit *campo, const QString &texto)
    {
        campo->setFocus(Qt::TabFocusReason);
        // Typing replaces a selected text; without the selection the new characters would join the
        // old ones. An empty text has no key that would do the replacing, which is why Delete is
        // pressed for it.
        campo->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            typeText(campo, texto);
        // Moving the focus on sets off the work tied to leaving the field, which setText would not
        // do.
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    // A click toggles the box, so it is made only when the state differs: clicking a box that is
    // already ticked would clear it. Unlike setChecked, click() also emits clicked.
    static void marca(QCheckBox *caixa, bool marcada)
    {
        if (caixa->isChecked() != marcada)
            caixa->click();
    }
    // The value is two dates with a colon between them, as in 01/06/2024:10/06/2024. Both parts
    // must be there, because they are taken by index.
    void periodo(const char *caixa, const char *ini, const char *fim, const QString &valor)
    {
        // Ticked before the dates are typed, so that whatever the box does to the date fields
        // comes first and cannot replace what was typed.
        marca(widget<QCheckBox>(caixa), true);
        const QStringList partes = valor.split(u':');
        digita(widget<est03::ui::DateField>(ini)->lineEdit(), partes[0]);
        digita(widget<est03::ui::DateField>(fim)->lineEdit(), partes[1]);
    }

    // The choices of the options, made on the window in their order, as a user makes them.
    void escolhe(const QStringList &opcoes)
    {
        // The loop visits values as well as option names. A value such as 0 or analytic matches no
        // name and falls through to the continue, so options without a value need no special step;
        // for them v holds the next option and is not used.
        for (qsizetype i = 0; i < opcoes.size(); ++i) {
            const QString o = opcoes[i];
            const QString v = i + 1 < opcoes.size() ? opcoes[i + 1] : QString();
            auto radio = [&](const char *grupo, int item) { widget<est03::ui::RadioGroup>(grupo)->button(item)->click(); };
            // The option separates its codes with commas, the memo with line breaks: 337,2020
            // becomes two lines.
            auto memo = [&](const char *nome) {
                widget<QPlainTextEdit>(nome)->setPlainText(v.split(u',').join(u'\n'));
            };
            if (o == u"--break")
                widget<QComboBox>("cmbQuebra")->setCurrentIndex(v.toInt());
            else if (o == u"--form")
                radio("rgTipoRelatorio", v == u"analytic" ? 0 : 1);
            else if (o == u"--group-addressed")
                marca(widget<QCheckBox>("chkAgruparEnderecadas"), true);
            else if (o == u"--order")
                radio("rgOrdenacao", v == u"alpha" ? 1 : 0);
            else if (o == u"--blocked")
                radio("grpbxProducaoBloqueada", v == u"exclude" ? 1 : v == u"only" ? 2 : 0);
            else if (o == u"--available-only")
                marca(widget<QCheckBox>("chkListarSomenteCaixasDisponivel"), true);
            else if (o == u"--warehouse")
                digita(widget<QLineEdit>("Edt_Almoxarifado"), v);
            else if (o == u"--line")
                digita(widget<QLineEdit>("edLinha"), v);
            else if (o == u"--chamber")
                digita(widget<QLineEdit>("edCamara"), v);
            else if (o == u"--contract")
                digita(widget<QLineEdit>("edContrato"), v);
            else if (o == u"--conservation")
                digita(widget<QLineEdit>("edtConservacao"), v);
            else if (o == u"--product")
                digita(widget<QLineEdit>("EdtProduto"), v);
            else if (o == u"--mix") {
                // One option of the command is two steps in the window, the tick and then the
                // code.
                marca(widget<QCheckBox>("ckbMixProduto"), true);
                digita(widget<QLineEdit>("edtMixProduto"), v);
            } else if (o == u"--sif")
                memo("MemoSIF");
            else if (o == u"--species")
                memo("edtEspecieMovimento");
            else if (o == u"--lots")
                memo("memoLoteAbate");
            else if (o == u"--as-of") {
                // Again a tick and then a value. The date goes in as typed text, so the field has
                // to read it as it would read a user's.
                marca(widget<QCheckBox>("ckbDataBase"), true);
                digita(widget<est03::ui::DateField>("edtDataBase")->lineEdit(), v);
            } else if (o == u"--kinds") {
                const std::pair<const char *, const char16_t *> caixas[] = {
                    {"chkTendal", u"tendal"}, {"chkDesossa", u"desossa"}, {"chkMiudos", u"miudos"},
                    {"chkSubProduto", u"subproduto"}};
                const QStringList tipos = v.split(u',');
                for (const auto &[nome, tipo] : caixas)   // ticked first: the window keeps one ticked
                    if (tipos.contains(QString::fromUtf16(tipo)))
                        marca(widget<QCheckBox>(nome), true);
                // The boxes not named are cleared after the named ones are ticked. For
                // desossa,miudos those two are ticked first, so the four are never all empty on
                // the way.
                for (const auto &[nome, tipo] : caixas)
                    if (!tipos.contains(QString::fromUtf16(tipo)))
                        marca(widget<QCheckBox>(nome), false);
            } else if (o == u"--days") {
                // From 2:40 the two sections are 2 and 40. A missing part gives an empty text, for
                // which digita clears the field.
                digita(widget<QLineEdit>("EdtDiasEstoqueIni"), v.section(u':', 0, 0));
                digita(widget<QLineEdit>("EdtDiasEstoqueFim"), v.section(u':', 1, 1));
            } else if (o == u"--production")
                periodo("Chk_Periodo", "DT_Inicial", "DT_Final", v);
            else if (o == u"--packing")
                periodo("chk_dataEmbalagem", "DT_EmbalagemInicio", "DT_EmbalagemFim", v);
            else
                continue;
        }
    }

    // Writes the code as a plain integer, as the options take it. MIN over no rows is NULL and
    // would come out as 0, so the plant needs at least one row for each of these queries.
    QString codigo(const QString &sql) { return QString::number(fx->scalar(sql).toLongLong()); }

    // A file that cannot be opened gives the single entry "none", which fails the size check made
    // on the command's file.
    QStringList linhas(const QString &tsv)
    {
        QFile f(tsv);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n') : QStringList{u"none"_s};
    }

private slots:
    // QtTest calls this before the _data function, which reads its codes from the plant made here.
    void initTestCase() { fx = std::make_unique<EstoqueFixture>(600); }
    void cleanupTestCase() { fx.reset(); }

    void init()
    {
        // Set before the window is made, and equal to the --company 1 given to the command, so
        // both routes work for the same company.
        fx->setEmpresaAtual(1);
        w = new TF_REstoqueGeral();
        w->show();
        QApplication::setActiveWindow(w);
        // Key clicks and focus changes act as a user's do only in an active window, so the case
        // stops here if it does not become active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Cleared last, so that the check for messages covers the choices and not the opening of
        // the window.
        fx->clearLog();
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
    }

    void mesmoEstado_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        const QDate hoje = QDate::currentDate();
        const QString linha = codigo(u"SELECT MIN(CODIGO_LINHA) FROM KELDA_VEN__LINHA"_s);
        // The product is taken from the line found just above, so that the case asking for both
        // does not contradict itself.
        const QString produto =
            codigo(u"SELECT MIN(P.CODIGO_PRODUTO) FROM KELDA_VEN__PRODUTO P JOIN KELDA_VEN__LINHA L "
                   "ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA WHERE L.CODIGO_LINHA = "_s
                   + linha);
        // Needs both the row position and the row size filled in; the lowest chamber of the table
        // might have neither.
        const QString camaraEnderecada =
            codigo(u"SELECT MIN(CODIGO_CAMARA) FROM KELDA_MAT__CAMARA WHERE POSICAO_RUA IS NOT NULL "
                   "AND TAMANHO_RUA IS NOT NULL"_s);
        const QString mix = codigo(u"SELECT MIN(ID_PRODUTO_MIX) FROM KELDA_VEN__PRODUTO_MIX"_s);
        const QString conservacao = codigo(u"SELECT MIN(ID_TIPO_CONSERVACAO) FROM KELDA_VEN__TIPO_CONSERVACAO"_s);
        const QString contrato = codigo(u"SELECT MIN(ID_ORDEM_VENDA) FROM KELDA_VEN__ORDEM_VENDA"_s);
        // Ten days ago to two days ago, joined with the colon that periodo() splits on.
        const QString periodo = dia(hoje.addDays(-10)) + u':' + dia(hoje.addDays(-2));

        // With no options, the window's opening values are held against the command's own
        // defaults.
        QTest::newRow("the window as it opens") << QStringList();
        QTest::newRow("analytic by contract, addressed apart, alphabetical")
            << QStringList{u"--break"_s, u"1"_s, u"--form"_s, u"analytic"_s, u"--group-addressed"_s, u"--order"_s,
                           u"alpha"_s};
        QTest::newRow("every warehouse, a line and its product")
            << QStringList{u"--warehouse"_s, u"0"_s, u"--line"_s, linha, u"--product"_s, produto};
        // -1 asks for labels without the thing, where 0, as in the warehouse case, asks for every
        // one.
        QTest::newRow("no chamber, no contract, a conservation type")
            << QStringList{u"--chamber"_s, u"-1"_s, u"--contract"_s, u"-1"_s, u"--conservation"_s, conservacao};
        QTest::newRow("a contract, a mix") << QStringList{u"--contract"_s, contrato, u"--mix"_s, mix};
        QTest::newRow("as-of alone") << QStringList{u"--as-of"_s, dia(hoje.addDays(-5))};
        QTest::newRow("as-of, break 11 with Tendal")
            << QStringList{u"--break"_s, u"11"_s, u"--as-of"_s, dia(hoje.addDays(-3)), u"--kinds"_s, u"tendal"_s};
        QTest::newRow("two kinds, days") << QStringList{u"--kinds"_s, u"desossa,miudos"_s, u"--days"_s, u"2:40"_s};
        QTest::newRow("production period") << QStringList{u"--break"_s, u"3"_s, u"--production"_s, periodo};
        QTest::newRow("packing period, only blocked")
            << QStringList{u"--packing"_s, periodo, u"--blocked"_s, u"only"_s};
        QTest::newRow("SIF, lot and species lists")
            << QStringList{u"--sif"_s, u"337,2020"_s, u"--lots"_s, u"1,2,3"_s, u"--species"_s, u"PRD,DEV"_s};
        QTest::newRow("blocked left out, available only")
            << QStringList{u"--blocked"_s, u"exclude"_s, u"--available-only"_s, u"--break"_s, u"8"_s};
        QTest::newRow("chamber and address, addressed chamber")
            << QStringList{u"--break"_s, u"14"_s, u"--chamber"_s, camaraEnderecada};
    }
    void mesmoEstado()
    {
        QFETCH(QStringList, opcoes);
        escolhe(opcoes);
        // Looked at before the run's checks, so a message brought up by leaving a field is not
        // mistaken for one of theirs.
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        FiltroEstoque janela;
        QVERIFY(w->validaExecucao(janela));
        // --report goes first so that its file name is at index 1, where the real path is put for
        // the process further down.
        const QStringList comando = QStringList{u"--report"_s, u"x.pdf"_s} + opcoes;
        FiltroEstoque semTela;
        try {
            semTela = est03::estoque::filtroDasOpcoes(QStringList{u"est03-host"_s} + comando);
        } catch (const est03::estoque::OpcaoInvalida &e) {
            QFAIL(qPrintable(e.mensagem));
        }
        QVERIFY2(janela == semTela, qPrintable(u"window:\n"_s + descreve(janela) + u"\nheadless:\n"_s + descreve(semTela)));

        // The window's run and the command's write the same rows.
        const QString tsvJanela = fx->dir() + u"/janela.tsv"_s, tsvComando = fx->dir() + u"/comando.tsv"_s;
        // The file names are the same for every case: without the removal, a run that wrote
        // nothing would be judged by the rows of the case before.
        QFile::remove(tsvJanela);
        QFile::remove(tsvComando);
        w->setArquivoPdf(fx->dir() + u"/janela.pdf"_s);
        w->aoProgredir = [](const est03::report::RunProgress &) {};
        // The window's rows are taken from its own main query as it opens. The hook refers to
        // tsvJanela, which lives until the run has returned.
        w->aoAbrirConsultaPrincipal = [&](est03::db::Query &q) { est03::estoque::gravaLinhas(q, tsvJanela); };
        w->Imprime_Visualiza(nullptr);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must not inherit a Qt platform chosen for the test, since it is meant to run
        // with no window.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, fx->dir());
        p.setProcessEnvironment(env);
        QStringList argumentos = comando;
        argumentos[1] = fx->dir() + u"/comando.pdf"_s;
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                QStringList{u"--db"_s, fx->path(), u"--company"_s, u"1"_s, u"--rows"_s, tsvComando} + argumentos);
        // False after two minutes or if the process never started; the exit code means something
        // only once it has finished.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QStringList doComando = linhas(tsvComando);
        // Two missing files would read as equal lists, so the command's file must hold more than
        // one entry before they are compared.
        QVERIFY(doComando.size() > 1);
        QCOMPARE(linhas(tsvJanela), doComando);
    }
};

// The generated .moc is included below because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(tst_MesmoFiltro)
#include "tst_mesmo_filtro.moc"
