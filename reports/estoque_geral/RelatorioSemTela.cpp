#include "reports/estoque_geral/RelatorioSemTela.h"

#include "reports/estoque_geral/CampoNumerico.h"
#include "reports/estoque_geral/ExecucaoEstoque.h"
#include "reports/estoque_geral/OpcoesRelatorio.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/ValidacaoFiltro.h"

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "dbutil/U_KELDA.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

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

} // namespace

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

namespace {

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

// The host's own options pass through.
void preparaOpcoes(QCommandLineParser &p)
{
    p.addOptions(opcoesRelatorio());
    for (const char *host : {"db", "company", "language"})
        p.addOption(QCommandLineOption(QString::fromLatin1(host), QString(), u"V"_s));
}

// The state of the options: the window's defaults where an option is not given, each code
// with the caption the window shows for it (a code the plant does not know is a bad
// option), then the window's checks. No click rule of the window runs: the options say
// exactly what is filtered.
FiltroEstoque filtroDasOpcoes(const QCommandLineParser &p)
{
    auto valor = [&p](const char *nome) { return p.value(QString::fromLatin1(nome)); };
    auto tem = [&p](const char *nome) { return p.isSet(QString::fromLatin1(nome)); };
    auto desconhecido = [&](const char *opcao, const QString &texto) {
        invalida(QStringLiteral("--%1 %2: unknown code").arg(QString::fromLatin1(opcao), texto));
    };
    // A code option as its field holds it once left (blank is 0), with its caption.
    auto codigo = [&](const char *opcao, CodigoDescricao &campo,
                      const std::function<std::optional<QString>(const QString &)> &legenda) {
        if (!tem(opcao))
            return;
        const QString texto = valor(opcao).trimmed();
        campo.codigo = texto.isEmpty() ? u"0"_s : texto;
        const std::optional<QString> l = legenda(campo.codigo);
        if (!l || l->trimmed().isEmpty())
            desconhecido(opcao, texto);
        campo.descricao = *l;
    };
    auto texto = [](const QDate &d) { return datetime::formatDate(d); };

    FiltroEstoque f;
    if (tem("break")) {
        bool ok = false;
        f.quebra = valor("break").toInt(&ok);
        if (!ok || !achaQuebra(f.quebra))
            invalida(QStringLiteral("--break must be 0 to 16, not '%1'").arg(valor("break")));
    }
    const Quebra &quebra = *achaQuebra(f.quebra);
    const QString forma = tem("form") ? valor("form") : u"synthetic"_s;
    if (forma != u"analytic" && forma != u"synthetic")
        invalida(QStringLiteral("--form must be analytic or synthetic, not '%1'").arg(forma));
    f.analitico = forma == u"analytic";
    if (tem("group-addressed")) {
        if (!f.analitico || !quebra.etiquetas)
            invalida(u"--group-addressed needs --form analytic on a break with addressed lists"_s);
        f.agruparEnderecadas = true;
    }
    const QString ordem = tem("order") ? valor("order") : u"code"_s;
    if (ordem != u"code" && ordem != u"alpha")
        invalida(QStringLiteral("--order must be code or alpha, not '%1'").arg(ordem));
    f.ordemAlfabetica = ordem == u"alpha";

    f.textoEmpresa = {u"0"_s, legendaTodas()};
    const QString padrao = almoxarifadoPadrao(u"0"_s);
    f.textoAlmoxarifado = almoxarifado(0, padrao).value_or(CodigoDescricao{padrao, QString()});
    if (tem("warehouse")) {
        const QString t = valor("warehouse").trimmed();
        const std::optional<CodigoDescricao> a = almoxarifado(0, t.isEmpty() ? u"0"_s : t);
        if (!a)
            desconhecido("warehouse", t);
        f.textoAlmoxarifado = *a;
    }
    f.textoLinha = {u"0"_s, legendaTodas()};
    f.textoCamara = {u"0"_s, legendaTodas()};
    f.textoContrato = {u"0"_s, legendaTodos()};
    f.textoConservacao = {u"0"_s, legendaTodos()};
    f.textoProduto = {u"0"_s, legendaTodos()};
    codigo("line", f.textoLinha, legendaLinha);
    codigo("chamber", f.textoCamara, legendaCamara);
    codigo("contract", f.textoContrato, legendaContrato);
    codigo("conservation", f.textoConservacao, legendaConservacao);
    codigo("product", f.textoProduto, [&f](const QString &c) {
        return legendaProduto(c, f.textoLinha.codigo, f.textoConservacao.codigo);
    });
    if (tem("mix")) {
        f.mix = true;
        f.textoMix.codigo = valor("mix").trimmed();
        const std::optional<QString> l = legendaMix(f.textoMix.codigo);
        if (!l || l->trimmed().isEmpty())
            desconhecido("mix", f.textoMix.codigo);
        f.textoMix.descricao = *l;
    }
    f.sifs = itens(valor("sif"));
    f.especies = itens(valor("species"));
    f.lotes = itens(valor("lots"));

    if (tem("as-of")) {
        f.dataBase = true;
        f.valorDataBase = data(valor("as-of"), u"as-of"_s);
        f.textoDataBase = texto(f.valorDataBase);
    }
    // Without --kinds, the kinds the window shows: all four, Tendal off once its Data Base
    // box is ticked. Explicit --kinds are the kinds run.
    f.tendal = !f.dataBase;
    f.desossa = f.miudos = f.subProduto = true;
    if (tem("kinds")) {
        const QStringList tipos = itens(valor("kinds"));
        const QStringList conhecidos{u"tendal"_s, u"desossa"_s, u"miudos"_s, u"subproduto"_s};
        for (const QString &t : tipos)
            if (!conhecidos.contains(t))
                invalida(QStringLiteral("--kinds: unknown kind '%1' (tendal, desossa, miudos, subproduto)").arg(t));
        if (tipos.isEmpty())
            invalida(u"--kinds needs at least one kind"_s);
        f.tendal = tipos.contains(conhecidos[0]);
        f.desossa = tipos.contains(conhecidos[1]);
        f.miudos = tipos.contains(conhecidos[2]);
        f.subProduto = tipos.contains(conhecidos[3]);
    }
    f.textoDiasIni = u"0"_s;
    f.textoDiasFim = u"9999"_s;
    if (tem("days")) {
        const QStringList partes = valor("days").split(u':');
        bool ok1 = false, ok2 = false;
        if (partes.size() == 2) {
            partes[0].trimmed().toInt(&ok1);
            partes[1].trimmed().toInt(&ok2);
        }
        if (!ok1 || !ok2)
            invalida(QStringLiteral("--days must be FROM:TO in whole days, not '%1'").arg(valor("days")));
        f.textoDiasIni = partes[0].trimmed();
        f.textoDiasFim = partes[1].trimmed();
    }
    if (tem("production")) {
        std::tie(f.dataInicial, f.dataFinal) = periodo(valor("production"), u"production"_s);
        f.periodo = true;
        f.textoDataInicial = texto(f.dataInicial);
        f.textoDataFinal = texto(f.dataFinal);
    }
    if (tem("packing")) {
        std::tie(f.embalagemInicio, f.embalagemFim) = periodo(valor("packing"), u"packing"_s);
        f.embalagem = true;
        f.textoEmbalagemInicio = texto(f.embalagemInicio);
        f.textoEmbalagemFim = texto(f.embalagemFim);
    }
    f.somenteDisponivel = tem("available-only");
    if (tem("blocked")) {
        const QString b = valor("blocked");
        f.producaoBloqueada = b == u"list" ? 0 : b == u"exclude" ? 1 : b == u"only" ? 2 : -1;
        if (f.producaoBloqueada < 0)
            invalida(QStringLiteral("--blocked must be list, exclude or only, not '%1'").arg(b));
    }

    // The chamber's address filter of the break that has one: every address.
    f.estruturaEndereco =
        quebra.camaraEndereco && camaraTemEstruturaEndereco(double(inteiroOuZero(f.textoCamara.codigo)));
    f.textoEndereco = {u"0"_s, legendaTodos()};
    f.usuarioBanco = UsuarioBanco();

    if (const std::optional<Recusa> r = validaFiltro(f, &quebra))
        invalida(r->mensagem);
    return f;
}

} // namespace

FiltroEstoque filtroDasOpcoes(const QStringList &argumentos)
{
    QCommandLineParser p;
    preparaOpcoes(p);
    if (!p.parse(argumentos))
        throw OpcaoInvalida{p.errorText()};
    return filtroDasOpcoes(p);
}

int relatorioSemTela(const QStringList &argumentos)
{
    QCommandLineParser p;
    preparaOpcoes(p);
    if (!p.parse(argumentos)) {
        diz(p.errorText());
        return SaidaRecusado;
    }
    const QString pdf = p.value(u"report"_s);
    if (pdf.isEmpty() || !pdf.endsWith(u".pdf"_s, Qt::CaseInsensitive)) {
        diz(QStringLiteral("--report needs a file name ending in .pdf, not '%1'").arg(pdf));
        return SaidaRecusado;
    }
    // Days in stock count on the plant's calendar: a zone we cannot read would shift them.
    if (const QString problema = datetime::plantZoneProblem(); !problema.isEmpty()) {
        diz(problema);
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
    try {
        const FiltroEstoque filtro = filtroDasOpcoes(p);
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
        RelatorioEstoque relatorio;
        {
            // One run: the PDF, the rows and the workbook are made from one state of the
            // plant, from the run's preparation on, whatever the scanners write meanwhile.
            ExecucaoEstoque execucao(relatorio, quebra(filtro.quebra), filtro, retorno);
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
    return status;
}

} // namespace est03::estoque
