#include "reports/estoque_geral/RelatorioSemTela.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/ExecucaoEstoque.h"
#include "reports/estoque_geral/OpcoesRelatorio.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

namespace {

void diz(const QString &linha)
{
    std::fprintf(stderr, "est03-host: %s\n", qPrintable(linha));
    std::fflush(stderr);
}

// SIGINT and SIGTERM stop the run at the next row; the partial file goes with it.
volatile std::sig_atomic_t g_sinal = 0;

extern "C" void aoSinal(int sinal)
{
    g_sinal = sinal;
}

struct Interrompido : std::runtime_error
{
    Interrompido() : std::runtime_error("interrupted") {}
};

class Sinais
{
public:
    Sinais()
    {
        g_sinal = 0;
        struct sigaction acao = {};
        acao.sa_handler = aoSinal;
        sigemptyset(&acao.sa_mask);
        sigaction(SIGINT, &acao, &m_int);
        sigaction(SIGTERM, &acao, &m_term);
    }
    ~Sinais()
    {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }

private:
    struct sigaction m_int = {}, m_term = {};
};

// A headless run's messages go to the message responder (standard error); its progress
// and its main query to the command.
struct RetornoSemTela : RetornoExecucao
{
    std::function<void(const report::RunProgress &)> progredir;
    std::function<void(db::Query &)> aberta;
    void progresso(const report::RunProgress &p) override { progredir(p); }
    void principalAberta(db::Query &q) override { aberta(q); }
};

struct OpcaoInvalida
{
    QString mensagem;
};

[[noreturn]] void invalida(const QString &mensagem) { throw OpcaoInvalida{mensagem}; }

QDate data(const QString &texto, const QString &opcao)
{
    const QDate d = QDate::fromString(texto.trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid())
        invalida(QStringLiteral("--%1: '%2' is not a date DD/MM/YYYY").arg(opcao, texto));
    return d;
}

std::pair<QDate, QDate> periodo(const QString &texto, const QString &opcao)
{
    const QStringList partes = texto.split(u':');
    if (partes.size() != 2)
        invalida(QStringLiteral("--%1: '%2' is not DD/MM/YYYY:DD/MM/YYYY").arg(opcao, texto));
    return {data(partes[0], opcao), data(partes[1], opcao)};
}

// The items of a list option, trimmed; empty items are dropped.
QStringList itens(const QString &texto)
{
    QStringList l;
    for (const QString &item : texto.split(u','))
        if (!item.trimmed().isEmpty())
            l << item.trimmed();
    return l;
}

QString lista(const QString &texto) { return itens(texto).join(u'\n'); }

// While set, the window's message boxes are kept here instead of said: a code field's
// exit handler that warns has refused the option's value.
QStringList *g_avisosRetidos = nullptr;

struct RetemAvisos
{
    explicit RetemAvisos(QStringList &avisos) { g_avisosRetidos = &avisos; }
    ~RetemAvisos() { g_avisosRetidos = nullptr; }
};

// A text whole on one line of its column: tab, CR, LF, backslash and NUL as \t, \r, \n,
// \\ and \0, which a script undoes in one pass.
QString escapaTsv(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'\t': r += u"\\t"_s; break;
        case u'\r': r += u"\\r"_s; break;
        case u'\n': r += u"\\n"_s; break;
        case u'\\': r += u"\\\\"_s; break;
        case 0: r += u"\\0"_s; break;
        default: r += c;
        }
    }
    return r;
}

// The value as the rows file writes it: dates dd/mm/yyyy, numbers with a dot.
QString textoTsv(const db::Field &campo)
{
    if (campo.isNull())
        return QString();
    switch (campo.type()) {
    case db::FieldType::Date:
        return campo.asDateTime().date().toString(u"dd/MM/yyyy"_s);
    case db::FieldType::DateTime: {
        // A date bound with its time (the as-of date) echoes as the date it is.
        const QDateTime dt = campo.asDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(u"dd/MM/yyyy"_s) : dt.toString(u"dd/MM/yyyy hh:mm:ss"_s);
    }
    case db::FieldType::Number:
        return QString::number(campo.asFloat(), 'g', 15);
    default:
        return escapaTsv(campo.asString());
    }
}

void gravaLinhas(db::Query &q, const QString &caminho)
{
    ui::gravaArquivo(caminho, [&q](const QString &parcial) {
        QFile arquivo(parcial);
        auto grava = [&arquivo](const QStringList &valores) {
            const QByteArray linha = valores.join(u'\t').toUtf8() + '\n';
            if (arquivo.write(linha) != linha.size())
                throw std::runtime_error(arquivo.errorString().toStdString());
        };
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(arquivo.errorString().toStdString());
        grava(q.fieldNames());
        for (q.first(); !q.eof(); q.next()) {
            QStringList valores;
            for (int i = 0; i < q.fieldCount(); ++i)
                valores << textoTsv(q.field(i));
            grava(valores);
        }
        q.first();
        if (!arquivo.flush())
            throw std::runtime_error(arquivo.errorString().toStdString());
        arquivo.close();
        if (arquivo.error() != QFileDevice::NoError)
            throw std::runtime_error(arquivo.errorString().toStdString());
    });
}

void imprimeSql(db::Query &q)
{
    QString texto = q.sqlText() + u"\n"_s;
    for (const db::Param &p : q.params()) {
        const QVariant v = p.value();
        QString valor;
        if (p.type() == db::ParamType::Null || v.isNull())
            valor = u"NULL"_s;
        else if (p.type() == db::ParamType::Date)
            valor = u"DATE '"_s + v.toDate().toString(u"yyyy-MM-dd"_s) + u"'"_s;
        else if (p.type() == db::ParamType::DateTime)
            valor = u"TO_DATE('"_s + v.toDateTime().toString(u"dd/MM/yyyy hh:mm:ss"_s) + u"','DD/MM/YYYY HH24:MI:SS')"_s;
        else if (p.type() == db::ParamType::Text)
            valor = u"'"_s + v.toString().replace(u'\'', u"''"_s) + u"'"_s;
        else
            valor = v.toString();
        texto += QStringLiteral("-- :%1 = %2\n").arg(p.name(), valor);
    }
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Fills the window from the options, as a user would type them.
void preencheJanela(TF_REstoqueGeral &w, const QCommandLineParser &p)
{
    auto valor = [&p](const char *nome) { return p.value(QString::fromLatin1(nome)); };
    auto tem = [&p](const char *nome) { return p.isSet(QString::fromLatin1(nome)); };
    // A code the window does not know (its exit handler warns, or finds no description)
    // is a bad option for a script: nothing is run.
    auto campo = [&](const char *opcao, QLineEdit *e, void (TF_REstoqueGeral::*saida)(), const QLabel *descricao) {
        const QString texto = valor(opcao).trimmed();
        e->setText(texto);
        QStringList avisos;
        {
            const RetemAvisos retem(avisos);
            (w.*saida)();
        }
        if (!avisos.isEmpty() || descricao->text().trimmed().isEmpty())
            invalida(QStringLiteral("--%1 %2: %3")
                         .arg(QString::fromLatin1(opcao), texto,
                              avisos.isEmpty() ? u"unknown code"_s : avisos.first()));
    };

    if (tem("break")) {
        bool ok = false;
        const int q = valor("break").toInt(&ok);
        if (!ok || q < 0 || q > 16)
            invalida(QStringLiteral("--break must be 0 to 16, not '%1'").arg(valor("break")));
        w.cmbQuebra->setCurrentIndex(q);
    }
    const QString forma = tem("form") ? valor("form") : u"synthetic"_s;
    if (forma != u"analytic" && forma != u"synthetic")
        invalida(QStringLiteral("--form must be analytic or synthetic, not '%1'").arg(forma));
    w.rgTipoRelatorio->setItemIndex(forma == u"analytic" ? 0 : 1);
    if (tem("group-addressed")) {
        if (!w.chkAgruparEnderecadas->isEnabled())
            invalida(u"--group-addressed needs --form analytic on a break with addressed lists"_s);
        w.chkAgruparEnderecadas->setChecked(true);
    }
    const QString ordem = tem("order") ? valor("order") : u"code"_s;
    if (ordem != u"code" && ordem != u"alpha")
        invalida(QStringLiteral("--order must be code or alpha, not '%1'").arg(ordem));
    w.rgOrdenacao->setItemIndex(ordem == u"alpha" ? 1 : 0);

    if (tem("warehouse"))
        campo("warehouse", w.Edt_Almoxarifado, &TF_REstoqueGeral::Edt_AlmoxarifadoExit, w.lbl_AlmoxarifadoDescricao);
    if (tem("line"))
        campo("line", w.edLinha, &TF_REstoqueGeral::edLinhaExit, w.lblLinha);
    if (tem("chamber"))
        campo("chamber", w.edCamara, &TF_REstoqueGeral::edCamaraExit, w.lblCamara);
    if (tem("contract"))
        campo("contract", w.edContrato, &TF_REstoqueGeral::edContratoExit, w.lblContrato);
    if (tem("conservation"))
        campo("conservation", w.edtConservacao, &TF_REstoqueGeral::edtConservacaoExit, w.txtConservacao);
    if (tem("product"))
        campo("product", w.EdtProduto, &TF_REstoqueGeral::EdtProdutoExit, w.Label8);
    if (tem("mix")) {
        w.ckbMixProduto->setChecked(true);
        campo("mix", w.edtMixProduto, &TF_REstoqueGeral::edtMixProdutoExit, w.txtMixProduto);
    }
    if (tem("sif"))
        w.MemoSIF->setPlainText(lista(valor("sif")));
    if (tem("species"))
        w.edtEspecieMovimento->setPlainText(lista(valor("species")));
    if (tem("lots"))
        w.memoLoteAbate->setPlainText(lista(valor("lots")));
    // The Data Base box unticks Tendal when clicked, as the window shows it; explicit
    // --kinds come after it and win.
    if (tem("as-of")) {
        w.ckbDataBase->setChecked(true);
        w.edtDataBase->setDate(data(valor("as-of"), u"as-of"_s));
    }
    if (tem("kinds")) {
        const QStringList tipos = itens(valor("kinds"));
        const std::pair<const char16_t *, QCheckBox *> caixas[] = {
            {u"tendal", w.chkTendal}, {u"desossa", w.chkDesossa}, {u"miudos", w.chkMiudos},
            {u"subproduto", w.chkSubProduto}};
        for (const QString &t : tipos) {
            bool conhecido = false;
            for (const auto &[nome, caixa] : caixas)
                conhecido = conhecido || t == QString::fromUtf16(nome);
            if (!conhecido)
                invalida(QStringLiteral("--kinds: unknown kind '%1' (tendal, desossa, miudos, subproduto)").arg(t));
        }
        if (tipos.isEmpty())
            invalida(u"--kinds needs at least one kind"_s);
        // Checked first, then the others unchecked: the window never lets all four go.
        for (const auto &[nome, caixa] : caixas)
            if (tipos.contains(QString::fromUtf16(nome)))
                caixa->setChecked(true);
        for (const auto &[nome, caixa] : caixas)
            if (!tipos.contains(QString::fromUtf16(nome)))
                caixa->setChecked(false);
    }
    if (tem("days")) {
        const QStringList partes = valor("days").split(u':');
        bool ok1 = false, ok2 = false;
        if (partes.size() == 2) {
            partes[0].trimmed().toInt(&ok1);
            partes[1].trimmed().toInt(&ok2);
        }
        if (!ok1 || !ok2)
            invalida(QStringLiteral("--days must be FROM:TO in whole days, not '%1'").arg(valor("days")));
        w.EdtDiasEstoqueIni->setText(partes[0].trimmed());
        w.EdtDiasEstoqueFim->setText(partes[1].trimmed());
    }
    if (tem("production")) {
        const auto [ini, fim] = periodo(valor("production"), u"production"_s);
        w.Chk_Periodo->setChecked(true);
        w.DT_Inicial->setDate(ini);
        w.DT_Final->setDate(fim);
    }
    if (tem("packing")) {
        const auto [ini, fim] = periodo(valor("packing"), u"packing"_s);
        w.chk_dataEmbalagem->setChecked(true);
        w.DT_EmbalagemInicio->setDate(ini);
        w.DT_EmbalagemFim->setDate(fim);
    }
    if (tem("available-only"))
        w.chkListarSomenteCaixasDisponivel->setChecked(true);
    if (tem("blocked")) {
        const QString b = valor("blocked");
        const int i = b == u"list" ? 0 : b == u"exclude" ? 1 : b == u"only" ? 2 : -1;
        if (i < 0)
            invalida(QStringLiteral("--blocked must be list, exclude or only, not '%1'").arg(b));
        w.grpbxProducaoBloqueada->setItemIndex(i);
    }
}

} // namespace

int relatorioSemTela(const QStringList &argumentos)
{
    QCommandLineParser p;
    p.addOptions(opcoesRelatorio());
    // The host's own options pass through.
    for (const char *host : {"db", "company", "language"})
        p.addOption(QCommandLineOption(QString::fromLatin1(host), QString(), u"V"_s));
    if (!p.parse(argumentos)) {
        diz(p.errorText());
        return SaidaRecusado;
    }
    const QString pdf = p.value(u"report"_s);
    if (pdf.isEmpty() || !pdf.endsWith(u".pdf"_s, Qt::CaseInsensitive)) {
        diz(QStringLiteral("--report needs a file name ending in .pdf, not '%1'").arg(pdf));
        return SaidaRecusado;
    }
    // Outputs are checked before the run touches the database; the PDF, rows and workbook
    // then replace their previous files together, or none does.
    ui::ConjuntoSaidas saidas;
    for (const char *saida : {"report", "rows", "xlsx"}) {
        const QString opcao = QString::fromLatin1(saida);
        if (!p.isSet(opcao))
            continue;
        if (p.value(opcao).trimmed().isEmpty()) {
            diz(QStringLiteral("--%1 needs a file name").arg(opcao));
            return SaidaRecusado;
        }
        try {
            saidas.adiciona(p.value(opcao));
        } catch (const std::exception &e) {
            diz(QString::fromUtf8(e.what()));
            return SaidaRecusado;
        }
    }

    // Message boxes become lines on standard error; errors are remembered for the status.
    bool houveErro = false;
    ui::setMessageResponder([](const ui::MessageRequest &r) {
        if (g_avisosRetidos) {
            *g_avisosRetidos << r.text;
            return QMessageBox::Ok;
        }
        diz(r.text);
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::No : QMessageBox::Ok;
    });
    const ui::ExceptionHandler anterior = ui::applicationExceptionHandler();
    ui::setApplicationExceptionHandler([&houveErro](std::exception_ptr e) {
        houveErro = true;
        diz(ui::exceptionMessage(e));
    });
    struct Restaura
    {
        ui::ExceptionHandler anterior;
        ~Restaura()
        {
            ui::setMessageResponder({});
            ui::setApplicationExceptionHandler(anterior);
        }
    } restaura{anterior};

    int status = SaidaGravado;
    const Sinais sinais;
    auto janela = std::make_unique<TF_REstoqueGeral>(nullptr, &F_REstoqueGeral);
    janela->setAttribute(Qt::WA_DontShowOnScreen, true);
    janela->show();
    try {
        preencheJanela(*janela, p);
        if (houveErro)
            return SaidaRecusado;
        QElapsedTimer relogio;
        relogio.start();
        qint64 linhas = 0, ultimo = 0;
        // The run's progress, as the window's box shows it; a signal stops the run at its
        // next row (or between the steps of a long statement).
        RetornoSemTela retorno;
        retorno.progredir = [&](const report::RunProgress &progresso) {
            if (g_sinal)
                throw Interrompido();
            linhas = progresso.rows;
            if (relogio.elapsed() - ultimo >= 2000) {
                ultimo = relogio.elapsed();
                if (linhas > 0)
                    diz(QStringLiteral("%1 rows read, %2 pages").arg(linhas).arg(progresso.pages));
            }
        };
        const QString linhasTsv = p.value(u"rows"_s);
        const bool sql = p.isSet(u"sql"_s);
        retorno.aberta = [&](db::Query &q) {
            if (sql)
                imprimeSql(q);
            if (!linhasTsv.isEmpty())
                gravaLinhas(q, linhasTsv);
        };
        const Quebra *quebra = janela->validaExecucao();
        if (!quebra)
            invalida(QStringLiteral("--break must be 0 to 16"));
        {
            // One run: the PDF, the rows and the workbook are made from one state of the
            // plant, from the run's preparation on, whatever the scanners write meanwhile.
            ExecucaoEstoque execucao(janela->relatorio(), *quebra, janela->capturaFiltro(), retorno);
            execucao.prepara();
            execucao.gravaPdf(pdf);
            if (g_sinal)
                throw Interrompido();
            // Every text the pages had to cut short is counted: a plant's script can see it.
            const report::RunRecord &registro = execucao.layout().runRecord();
            if (registro.clippedCount > 0)
                diz(QStringLiteral("%1 texts clipped (the first on page %2: \"%3\")")
                        .arg(registro.clippedCount)
                        .arg(registro.clipped.front().page)
                        .arg(registro.clipped.front().text));
            if (p.isSet(u"xlsx"_s))
                execucao.gravaPlanilha(p.value(u"xlsx"_s));
        }
        if (g_sinal)
            throw Interrompido();
        saidas.confirma();
        if (relogio.elapsed() > 2000)
            diz(QStringLiteral("%1 rows, written in %2 s").arg(linhas).arg(relogio.elapsed() / 1000.0, 0, 'f', 1));
    } catch (const Interrompido &) {
        // Files the run completed before the signal arrived go with the rest: nothing half-asked.
        diz(u"interrupted; no file written"_s);
        status = SaidaInterrompido;
    } catch (const CampoInvalido &e) {
        diz(QString::fromUtf8(e.what()));
        status = SaidaRecusado;
    } catch (const OpcaoInvalida &e) {
        diz(e.mensagem);
        status = SaidaRecusado;
    } catch (const ui::AbortError &) {
        status = SaidaRecusado;   // the window told why, on standard error
    } catch (...) {
        diz(ui::exceptionMessage(std::current_exception()));
        status = SaidaErro;
    }
    janela->close();
    return status;
}

} // namespace est03::estoque
