// The line, date, product, chamber, family, conservation and warehouse breaks run through
// the EST03 window and their real layouts to PDF on a demo plant. Every synthetic row is
// checked against the labels that plain SQL over the label table selects, and in the
// analytic form every row's tag lists against that row's labels.

#include "tests/estoque_geral/ControlesJanela.h"
#include "EstoqueFixture.h"

#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/Quebras.h"
#include "reports/estoque_geral/PasseioEtiquetas.h"
#include "reports/estoque_geral/RelatorioEstoque.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "plantdb/PlantDb.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;
using est03::estoque::FiltroEstoque;

namespace {

// Statements of the connection still stepping: none once a run has ended, however it ended.
int instrucoesEmCurso(sqlite3 *db)
{
    // Passing nullptr starts at the connection's first prepared statement, and the walk ends when
    // no next one comes back. Busy means stepped at least once and neither finished nor reset, so
    // statements that are merely prepared and kept for reuse do not count.
    int n = 0;
    for (sqlite3_stmt *st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        n += sqlite3_stmt_busy(st) ? 1 : 0;
    return n;
}

// Relative dates in the tests count from this day, and initTestCase moves the clock to it. Minus
// 12 days is 2 June, minus 6 is 8 June and minus 3 is 11 June.
const QDate kHoje(2024, 6, 14);

// One label as the label table holds it, with its position as of a date when asked.
struct Etiqueta
{
    qint64 id = 0;
    // Set when TIPO is 'G'. Such a label is admitted by the tendal box whatever its classe, and as
    // of a date it keeps the position in the label table instead of taking one from the movements.
    bool pendurada = false;
    QString classe;
    qint64 produto = 0;
    double peso = 0, qtde = 0;
    double producao = 0, embalagem = 0;
    // Kept as QVariant so that NULL stays apart from zero: parte writes "-" for one and "0" for
    // the other, and the filters with -1 look for NULL itself.
    QVariant validade, sif, almoxarifado, camara, linha, material, conservacao, contrato, saida;
    int bloqueado = 0, expedido = 0, cancelado = 0, liberadoEntrada = 0, liberadoSaida = 0;
    // Needed beside the two positions below, because a movement may itself hold a NULL chamber. A
    // NULL camaraMov alone would not tell "moved out of a chamber" from "never moved".
    bool temMovimento = false;
    QVariant almoxarifadoMov, camaraMov;
    QString tipoMov;
};

// Keeps SQLite's own storage type of the value, not the declared type of the column. NULL becomes
// an invalid QVariant, for which isNull() is true as well, so callers may test either way.
QVariant coluna(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
    }
}

// Runs one statement to its end and hands back copies of its rows, so nothing points into SQLite
// afterwards. Columns are addressed by their position in the SELECT. A statement that does not
// prepare ends the whole test program, since no comparison would mean anything after it.
std::vector<std::vector<QVariant>> consulta(sqlite3 *db, const QString &sql, const QVariant &dataBase = {})
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
    // Finalizes the statement on return, so these helper queries never add to what
    // instrucoesEmCurso counts.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> dono(s, sqlite3_finalize);
    // A numbered parameter used several times is still one parameter, so a single bind serves
    // every ?1 in the text. Without a date it is bound to NULL, and comparisons with it then match
    // nothing.
    if (sqlite3_bind_parameter_count(s) > 0)
        dataBase.isValid() ? sqlite3_bind_double(s, 1, dataBase.toDouble()) : sqlite3_bind_null(s, 1);
    std::vector<std::vector<QVariant>> linhas;
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<QVariant> l;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            l.push_back(coluna(s, i));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// What one key of a break sums up to, and its labels.
struct Soma
{
    // The fields ending in End cover the labels that have a chamber and are a part of the totals
    // beside them. What has no chamber is found by subtraction: 5 boxes with 2 addressed leave 3.
    int caixas = 0, caixasEnd = 0;
    double peso = 0, pesoEnd = 0, qtde = 0, qtdeEnd = 0;
    // Every id in todas is also in exactly one of the other two lists. esperado sorts all three at
    // the end, so they compare directly with what ids returns.
    std::vector<qint64> todas, enderecadas, naoEnderecadas;
};

// The key fields of a break's rows (besides the product).
QStringList camposChave(int quebra)
{
    // The expected keys and the printed keys both take their fields from here, in this order, so
    // the two sides can be compared as plain text. A break that is not listed gets no fields,
    // which leaves the product alone as its key.
    switch (quebra) {
    case 0: return {u"SEQUENCIAL_LINHA"_s};
    case 2: return {u"SEQUENCIAL_LINHA"_s, u"DATA_PRODUCAO"_s};
    case 3: return {u"SEQUENCIAL_LINHA"_s, u"DATA_PRODUCAO"_s, u"DATA_ETIQUETA"_s};
    case 4: return {u"DATA_PRODUCAO"_s, u"DIAS_VALIDADE"_s};
    case 7: return {u"DATA_PRODUCAO"_s, u"DIAS_VALIDADE"_s, u"DATA_VALIDADE"_s};
    case 8: return {u"DATA_PRODUCAO"_s, u"DIAS_VALIDADE"_s, u"CODIGO_SIF"_s};
    case 5: return {u"ID_CAMARA"_s};
    case 9: return {u"CODIGO_FAMILIA"_s, u"CODIGO_GRUPO"_s};
    case 10: return {u"CODIGO_FAMILIA"_s, u"CODIGO_GRUPO"_s, u"ID_TIPO_CONSERVACAO"_s};
    case 15: return {u"CODIGO_ALMOXARIFADO"_s};
    }
    return {};
}

QString parte(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return u"-"_s;
    return QString::number(qint64(std::floor(v.toDouble() + 1e-9)));
}

// The key of a printed row, read from the main query's current row.
QString chaveDaLinha(est03::db::Query &q, int quebra)
{
    // Date fields are turned into day counts first, since esperado builds its keys from the raw
    // day counts of the label table. The product goes last on both sides. For break 4 a key reads
    // as production day, days of validity and product, joined with bars.
    QStringList partes;
    const QStringList campos = camposChave(quebra) << u"SEQUENCIAL_PRODUTO"_s;
    for (const QString &nome : campos) {
        est03::db::Field &f = q.fieldByName(nome);
        if (f.isNull())
            partes << u"-"_s;
        else if (f.type() == est03::db::FieldType::Date || f.type() == est03::db::FieldType::DateTime)
            partes << parte(est03::datetime::toDayCount(f.asDateTime()));
        else
            partes << parte(f.asFloat());
    }
    return partes.join(u'|');
}

// Walks a tag list and leaves it on its first row again, so looking at it here does not use it up
// for the next reader. The sorting makes the comparison independent of the order in which the tags
// print.
std::vector<qint64> ids(est03::report::Pipeline &p)
{
    std::vector<qint64> v;
    for (p.first(); !p.eof(); p.next())
        v.push_back(p.value(u"ID"_s).toLongLong());
    p.first();
    std::sort(v.begin(), v.end());
    return v;
}

// What was printed for one detail row.
struct LinhaImpressa
{
    QString chave;
    // enderecadas stays empty when the run does not separate addressed labels; etiquetas then
    // holds the whole list.
    std::vector<qint64> etiquetas, enderecadas;
};

} // namespace

// Each test sets up a window through its controls, runs it to PDF and collects rows through the
// hooks aoAbrirConsultaPrincipal and aoLerLinha. The expected side comes from carregaEtiquetas
// followed by esperado, which apply the stock rules to plain copies of the tables. The tests share
// one demo plant, so a test that changes its data puts it back through the destructor of a local
// struct, which also runs when a QVERIFY returns early.
class tst_RelatorioQuebras : public QObject
{
    Q_OBJECT

private:
    // Built once for all tests and destroyed in cleanupTestCase. It owns the connection that the
    // plain queries use.
    std::unique_ptr<EstoqueFixture> fx;
    QTemporaryDir saida;
    // Holds the labels of the last carregaEtiquetas call, and esperado reads it. It must be loaded
    // again whenever the base date or the label data changes, because the movement positions
    // depend on the date.
    std::vector<Etiqueta> etiquetas;
    // codigoDaCamara is needed because a label carries the chamber's id while the window's filter
    // carries its code.
    std::map<qint64, qint64> empresaDoAlmoxarifado, codigoDaCamara;
    // The codes present in the joined tables. A label that refers to a missing one falls out of
    // the breaks that join that table.
    std::set<qint64> linhas, conservacoes;
    std::map<qint64, std::pair<qint64, qint64>> familiaGrupo;   // material: family, group

    // Reads the labels as they stand now, together with the position each had at dataBase. When no
    // base date is in use the caller passes -1.0, and esperado then leaves the movement fields
    // alone.
    void carregaEtiquetas(const QVariant &dataBase)
    {
        etiquetas.clear();
        // Of several movements at the same instant the one with the highest ID_MOVIMENTO wins. The
        // subquery runs once per column, and this fixed order makes the four columns come from the
        // same movement.
        const QString ultimo = u"(SELECT M.%1 FROM KELDA_PCP__LOTE_ENTRADA_MOVIMENTO M WHERE M.ID_LOTE_ENTRADA = L.ID "
                               u"AND M.DATA_MOVIMENTO <= ?1 ORDER BY M.DATA_MOVIMENTO DESC, M.ID_MOVIMENTO DESC LIMIT 1)"_s;
        // The order of these columns is tied to the indexes below: 0 to 21 come from the label and
        // 22 to 25 from its last movement. A column inserted in the middle shifts all that follow.
        const QString sql =
            u"SELECT L.ID, L.TIPO, L.TIPO_CLASSIFICACAO, L.SEQUENCIAL_PRODUTO, L.PESO, L.QUANTIDADE, L.DATA_PRODUCAO, "
            u"L.DATA_ETIQUETA, L.DATA_VALIDADE, L.CODIGO_SIF, L.CODIGO_ALMOXARIFADO, L.ID_CAMARA, L.SEQUENCIAL_LINHA, "
            u"L.CODIGO_MATERIAL, L.ID_TIPO_CONSERVACAO, L.ID_ORDEM_VENDA, L.DATA_MOVIMENTACAO_SAIDA, L.BLOQUEADO, "
            u"L.EXPEDIDO, L.CANCELADO, L.LIBERADO_ENTRADA, L.LIBERADO_SAIDA, "_s
            + ultimo.arg(u"ID_MOVIMENTO"_s) + u", "_s + ultimo.arg(u"CODIGO_ALMOXARIFADO"_s) + u", "_s
            + ultimo.arg(u"ID_CAMARA"_s) + u", "_s + ultimo.arg(u"TIPO_MOVIMENTO"_s)
            + u" FROM KELDA_PCP__LOTE_ENTRADA L"_s;
        for (const auto &l : consulta(fx->handle(), sql, dataBase)) {
            Etiqueta e;
            e.id = l[0].toLongLong();
            e.pendurada = l[1].toString() == u"G";
            e.classe = l[2].toString();
            e.produto = l[3].toLongLong();
            e.peso = l[4].toDouble();
            e.qtde = l[5].toDouble();
            e.producao = l[6].toDouble();
            e.embalagem = l[7].toDouble();
            e.validade = l[8];
            e.sif = l[9];
            e.almoxarifado = l[10];
            e.camara = l[11];
            e.linha = l[12];
            e.material = l[13];
            e.conservacao = l[14];
            // What the contract filter compares is the sales order id, ID_ORDEM_VENDA.
            e.contrato = l[15];
            e.saida = l[16];
            e.bloqueado = l[17].toInt();
            e.expedido = l[18].toInt();
            e.cancelado = l[19].toInt();
            e.liberadoEntrada = l[20].toInt();
            e.liberadoSaida = l[21].toInt();
            // The subquery yields NULL when the label has no movement up to the date, and coluna
            // turns that into an invalid value.
            e.temMovimento = l[22].isValid();
            e.almoxarifadoMov = l[23];
            e.camaraMov = l[24];
            e.tipoMov = l[25].toString();
            etiquetas.push_back(std::move(e));
        }
    }

    // The labels the report counts for the filter, by break key: the stock rules written
    // plainly, over the label table and its movements.
    std::map<QString, Soma> esperado(const FiltroEstoque &f, int quebra)
    {
        // The clock is set to noon, so the time part is cut off to get whole days for the ages
        // below.
        const double hoje = std::floor(est03::datetime::toDayCount(est03::datetime::serverNow()));
        const bool asOf = f.utilizaFiltroDataBase > 0;
        const double dataBase = est03::datetime::toDayCount(f.valorDataBase);
        std::map<QString, Soma> somas;
        for (const Etiqueta &e : etiquetas) {
            QVariant almox = e.almoxarifado, camara = e.camara;
            if (asOf) {
                // The flags tell only how the label stands now, so the exit date decides whether
                // it had already left. With a base date of 8 June, a label shipped on 7 June is
                // dropped, while one shipped on 10 June was still in stock and counts.
                const bool saiu = e.saida.isValid() && e.saida.toDouble() <= dataBase;
                // A label packed after the base date did not exist yet. For a hanging label the
                // exit date alone is enough; the others also need one of the two flags.
                if (e.embalagem > dataBase || (saiu && (e.pendurada || e.expedido || e.cancelado)))
                    continue;
                if (!e.pendurada) {
                    // The as-of position: the last movement on or before the date.
                    if (!e.temMovimento || e.tipoMov == u"EXP" || e.tipoMov == u"CAN")
                        continue;
                    // From here on the chamber and warehouse tests, the break keys and the
                    // addressed split use this past position instead of the current one.
                    almox = e.almoxarifadoMov;
                    camara = e.camaraMov;
                    if (f.almoxarifado > 0 && almox.toDouble() != f.almoxarifado)
                        continue;
                }
            } else if (e.expedido || e.cancelado) {
                // Without a base date the present flags decide for both kinds of label.
                continue;
            }
            if (e.pendurada) {
                // The release flags have no history, so they are checked only for today's stock:
                // released on entry and not yet released on exit.
                if (!f.tendal || (!asOf && (e.liberadoEntrada != 1 || e.liberadoSaida != 0)))
                    continue;
            } else {
                // Each class follows its own check box, and CCO shares the tendal box with the
                // hanging labels. Any other class is never counted.
                const bool classe = (e.classe == u"CCO" && f.tendal) || (e.classe == u"CSO" && f.desossa)
                                    || (e.classe == u"MIU" && f.miudos) || (e.classe == u"SUB" && f.subProduto);
                if (!classe)
                    continue;
            }
            // Age runs from today even when a base date is set. A label produced on 4 June is 10
            // days old in these tests, also as of 8 June. Both limits belong to the range.
            const double idade = hoje - std::floor(e.producao);
            if (idade < f.diasIni || idade > f.diasFim)
                continue;
            // Value 1 leaves out the blocked labels and 2 keeps nothing but them; other values let
            // both through.
            if ((f.producaoBloqueada == 1 && e.bloqueado) || (f.producaoBloqueada == 2 && !e.bloqueado))
                continue;
            // The NULL test below is needed as well as the lookup, since toLongLong turns NULL
            // into 0, which could otherwise be taken for a warehouse code.
            const auto almoxarifado = empresaDoAlmoxarifado.find(almox.toLongLong());
            if (almox.isNull() || almoxarifado == empresaDoAlmoxarifado.end())
                continue;   // a warehouse missing from the warehouse table
            if (f.empresa > 0 && almoxarifado->second != qint64(f.empresa))
                continue;
            if (f.almoxarifado > 0 && almox.toDouble() != f.almoxarifado)
                continue;
            // A NULL line reads as 0 and so never equals a positive filter value.
            if (f.sequencialLinha > 0 && e.linha.toDouble() != f.sequencialLinha)
                continue;
            // 1 or more asks for that contract, -1 for labels that have none, and 0 does not
            // filter. The chamber filter below follows the same scheme.
            if ((f.contrato >= 1 && (e.contrato.isNull() || e.contrato.toDouble() != f.contrato))
                || (f.contrato == -1 && !e.contrato.isNull()))
                continue;
            // An id missing from the chamber table yields code 0 from the map, which no filter of
            // 1 or more can match.
            if ((f.camara >= 1 && (camara.isNull() || codigoDaCamara[camara.toLongLong()] != qint64(f.camara)))
                || (f.camara == -1 && !camara.isNull()))
                continue;
            // A period holds its first and last day whole.
            if (f.periodo && (e.producao < est03::datetime::toDayCount(f.dataInicial)
                              || e.producao >= est03::datetime::toDayCount(f.dataFinal) + 1))
                continue;
            if (f.conservacao > 0 && e.conservacao.toDouble() != f.conservacao)
                continue;

            // The tables each break joins.
            const bool porLinha = quebra <= 4 || quebra == 7 || quebra == 8;
            // The other breaks do not join the line table, so there a label with an unknown line
            // still counts.
            if (porLinha && !linhas.count(e.linha.toLongLong()))
                continue;
            // The iterator may be at the end for breaks that do not use it. It is dereferenced
            // only for the fields of breaks 9 and 10, and the check below has then made sure that
            // it points to an entry.
            const auto fg = familiaGrupo.find(e.material.toLongLong());
            if ((quebra == 9 || quebra == 10) && (e.material.isNull() || fg == familiaGrupo.end()))
                continue;
            // Break 9 groups by the same family and group but does not look at the conservation
            // type, so it keeps labels that break 10 drops here.
            if (quebra == 10 && !conservacoes.count(e.conservacao.toLongLong()))
                continue;

            // Unlike the age, the remaining validity is counted from the base date when there is
            // one.
            const double base = asOf ? dataBase : hoje;
            // Both end days count: seen on 14 June, a label valid until 20 June has 7 days, one
            // that expires the same day has 1, and one that expired the day before has 0. A
            // missing validity date stays NULL and becomes "-" in the key.
            const QVariant diasValidade =
                e.validade.isNull() ? QVariant() : QVariant(std::floor(e.validade.toDouble()) - base + 1);
            // The chain below needs a branch for every field that camposChave can return. A field
            // without one would add no part and shift the key against that of chaveDaLinha.
            QStringList partes;
            for (const QString &c : camposChave(quebra)) {
                if (c == u"SEQUENCIAL_LINHA")
                    partes << parte(e.linha);
                else if (c == u"DATA_PRODUCAO")
                    partes << parte(e.producao);
                else if (c == u"DATA_ETIQUETA")
                    partes << parte(e.embalagem);
                else if (c == u"DIAS_VALIDADE")
                    partes << parte(diasValidade);
                else if (c == u"DATA_VALIDADE")
                    partes << parte(e.validade);
                else if (c == u"CODIGO_SIF")
                    partes << parte(e.sif);
                else if (c == u"ID_CAMARA")
                    partes << parte(camara);
                else if (c == u"CODIGO_FAMILIA")
                    partes << parte(fg->second.first);
                else if (c == u"CODIGO_GRUPO")
                    partes << parte(fg->second.second);
                else if (c == u"ID_TIPO_CONSERVACAO")
                    partes << parte(e.conservacao);
                else if (c == u"CODIGO_ALMOXARIFADO")
                    partes << parte(almox);
            }
            partes << parte(e.produto);
            // The first label of a key creates its entry with all figures at zero.
            Soma &s = somas[partes.join(u'|')];
            ++s.caixas;
            s.peso += e.peso;
            s.qtde += e.qtde;
            s.todas.push_back(e.id);
            // The split follows the chamber found above, so as of a past date a label counts as
            // addressed if it was in a chamber then, wherever it is now.
            if (camara.isNull()) {
                s.naoEnderecadas.push_back(e.id);
            } else {
                ++s.caixasEnd;
                s.pesoEnd += e.peso;
                s.qtdeEnd += e.qtde;
                s.enderecadas.push_back(e.id);
            }
        }
        // The ids were added in the order of the table read, which nothing fixes, while ids
        // returns them in ascending order.
        for (auto &[chave, s] : somas)
            for (auto *v : {&s.todas, &s.enderecadas, &s.naoEnderecadas})
                std::sort(v->begin(), v->end());
        return somas;
    }

    // setText moves no focus, so the field's exit handler is called by hand to have the window
    // take up the text as it does when a user leaves the field.
    void digita(TF_REstoqueGeral &w, QLineEdit *campo, const QString &texto, void (TF_REstoqueGeral::*saida)())
    {
        campo->setText(texto);
        (w.*saida)();
    }

    // Sets the window as the named filter state says; the rest stays as the window opens.
    void aplicaEstado(TF_REstoqueGeral &w, const QString &estado)
    {
        // Each state starts from warehouse 0, which does not filter, apart from the one that picks
        // warehouse 1.
        digita(w, controles(w).Edt_Almoxarifado, estado == u"almoxarifado" ? u"1"_s : u"0"_s,
               &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        if (estado == u"todas as empresas") {
            // The warehouse is entered again after the company, so that it ends at 0 whatever the
            // company's exit handler did to it.
            digita(w, controles(w).edt_empresa, u"0"_s, &TF_REstoqueGeral::edt_empresaExit);
            digita(w, controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        } else if (estado == u"sem câmara") {
            // Here -1 asks for labels without a chamber. In a split run this leaves the addressed
            // lists empty, a case worth having.
            digita(w, controles(w).edCamara, u"-1"_s, &TF_REstoqueGeral::edCamaraExit);
        } else if (estado == u"contrato") {
            digita(w, controles(w).edContrato, u"1"_s, &TF_REstoqueGeral::edContratoExit);
        } else if (estado == u"sem tendal") {
            // The other three classes are switched on explicitly so that labels remain once the
            // hanging ones and class CCO drop out.
            controles(w).chkDesossa->setChecked(true);
            controles(w).chkMiudos->setChecked(true);
            controles(w).chkSubProduto->setChecked(true);
            controles(w).chkTendal->setChecked(false);
        } else if (estado == u"período") {
            controles(w).Chk_Periodo->setChecked(true);
            controles(w).DT_Inicial->setDate(kHoje.addDays(-12));
            // The period is 2 to 11 June with both days whole: a label produced on 11 June at
            // 23:59:59 counts, and one at midnight of 12 June does not.
            controles(w).DT_Final->setDate(kHoje.addDays(-3));
        } else if (estado == u"data base") {
            controles(w).ckbDataBase->setChecked(true);
            // As of 8 June, which makes the stock rules use the exit dates and the last movements
            // instead of the present flags alone.
            controles(w).edtDataBase->setDate(kHoje.addDays(-6));
        } else if (estado == u"bloqueadas") {
            controles(w).grpbxProducaoBloqueada->setItemIndex(2);
        } else {
            // These states need no more than the lines above, or have their data changed by the
            // test itself. A misspelt state name fails here instead of quietly running unfiltered.
            QVERIFY(estado == u"sem filtro" || estado == u"almoxarifado" || estado == u"validade com hora");
        }
    }

private slots:
    // The clock is shifted before the fixture is built, so the data and the report agree on what
    // today is. It keeps running from noon, which leaves hours before the day would change under
    // the tests.
    void initTestCase()
    {
        // The server's today is the demo plant's.
        est03::datetime::setClockShiftSeconds(est03::datetime::localNow().secsTo(est03::datetime::wallClock(kHoje, QTime(12, 0))));
        fx = std::make_unique<EstoqueFixture>(1500);
        QVERIFY(saida.isValid());
        // These lookup tables are read once, because the tests change nothing but labels and
        // production items.
        for (const auto &l : consulta(fx->handle(), u"SELECT CODIGO_ALMOXARIFADO, CODIGO_EMPRESA FROM KELDA_MAT__ALMOXARIFADO"_s))
            empresaDoAlmoxarifado[l[0].toLongLong()] = l[1].toLongLong();
        for (const auto &l : consulta(fx->handle(), u"SELECT ID_CAMARA, CODIGO_CAMARA FROM KELDA_MAT__CAMARA"_s))
            codigoDaCamara[l[0].toLongLong()] = l[1].toLongLong();
        for (const auto &l : consulta(fx->handle(), u"SELECT SEQUENCIAL_LINHA FROM KELDA_VEN__LINHA"_s))
            linhas.insert(l[0].toLongLong());
        for (const auto &l : consulta(fx->handle(), u"SELECT ID_TIPO_CONSERVACAO FROM KELDA_VEN__TIPO_CONSERVACAO"_s))
            conservacoes.insert(l[0].toLongLong());
        // The group must belong to the material's own family. A material whose group hangs under
        // another family is missing from the map, and with it its labels from breaks 9 and 10.
        for (const auto &l : consulta(fx->handle(), u"SELECT M.CODIGO_MATERIAL, F.CODIGO_FAMILIA, G.CODIGO_GRUPO "
                                                    u"FROM KELDA_MAT__MATERIAL M JOIN KELDA_MAT__FAMILIA F ON "
                                                    u"F.CODIGO_FAMILIA = M.CODIGO_FAMILIA JOIN KELDA_MAT__GRUPO G ON "
                                                    u"G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_FAMILIA = F.CODIGO_FAMILIA"_s))
            familiaGrupo[l[0].toLongLong()] = {l[1].toLongLong(), l[2].toLongLong()};
    }

    void cleanupTestCase()
    {
        // The fixture goes away while the clock is still shifted; only then does real time return.
        fx.reset();
        est03::datetime::setClockShiftSeconds(0);
    }

    // Runs before every data row, so each starts under company 1 with an emptied log.
    void init() { fx->setEmpresaAtual(1); fx->clearLog(); }

    // The test's own window is destroyed by now, so a widget still visible here is one that the
    // run left open, and it fails the row.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }

    // Ten breaks times nine filter states give 90 rows, plus one for validity times. Two of the
    // states print undivided lists and the others separate the addressed labels, so both forms
    // occur for each break that can split.
    void rowsAndTagLists_data()
    {
        QTest::addColumn<int>("quebra");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("agrupa");
        const std::pair<const char16_t *, bool> estados[] = {
            {u"sem filtro", false}, {u"almoxarifado", true}, {u"sem câmara", true},
            {u"contrato", true},    {u"sem tendal", true},   {u"período", false},
            {u"data base", true},   {u"bloqueadas", true},   {u"todas as empresas", true}};
        for (int quebra : {0, 2, 3, 4, 5, 7, 8, 9, 10, 15})
            for (const auto &[estado, agrupa] : estados)
                QTest::addRow("%d %s", quebra, qPrintable(QString::fromUtf16(estado)))
                    << quebra << QString::fromUtf16(estado) << agrupa;
        // Validity dates that carry a time: one row and one tag list per validity day.
        QTest::newRow("7 validade com hora") << 7 << u"validade com hora"_s << false;
    }

    // Every row of the break and every row's tag lists against the labels that the
    // filter leaves, grouped by the break's full key.
    void rowsAndTagLists()
    {
        QFETCH(int, quebra);
        QFETCH(QString, estado);
        QFETCH(bool, agrupa);
        const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
        // The destructor takes the six hours off again even if a check returns early. A quarter of
        // a day is exact in binary, so the dates come back unchanged. Being declared before the
        // window, it runs after the window is gone.
        struct Hora
        {
            EstoqueFixture *fx = nullptr;
            ~Hora()
            {
                if (fx)
                    fx->run(u"UPDATE KELDA_PCP__LOTE_ENTRADA SET DATA_VALIDADE = DATA_VALIDADE - 0.25 WHERE ID % 2 = 0"_s);
            }
        } hora;
        if (estado == u"validade com hora") {
            // Only even ids move, so one validity day can hold both 45500 and 45500.25. Grouping
            // by the raw value would split that day into two rows, while the expected key has one.
            fx->run(u"UPDATE KELDA_PCP__LOTE_ENTRADA SET DATA_VALIDADE = DATA_VALIDADE + 0.25 WHERE ID % 2 = 0"_s);
            // Set only after the update, so in the other states the destructor leaves the dates
            // alone.
            hora.fx = fx.get();
        }

        auto w = std::make_unique<TF_REstoqueGeral>();
        // The window goes through its normal show handling without appearing on the screen.
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).cmbQuebra->setCurrentIndex(quebra);
        // Item 0 is the analytic form, the one that prints a tag list under each row; item 1 is
        // the synthetic one.
        controles(w).rgTipoRelatorio->setItemIndex(0);
        controles(w).chkAgruparEnderecadas->setChecked(agrupa);
        aplicaEstado(*w, estado);
        const QString pdf = saida.filePath(QStringLiteral("quebra%1.pdf").arg(quebra));
        w->setArquivoPdf(pdf);

        // The rows as the main query returns them, and each row's tag lists as printed.
        std::vector<std::map<QString, QVariant>> linhasPrincipal;
        std::vector<QString> chavesPrincipal;
        // Reads the whole result as soon as the query is open, before the report consumes it.
        w->aoAbrirConsultaPrincipal = [&](est03::db::Query &c) {
            for (c.first(); !c.eof(); c.next()) {
                std::map<QString, QVariant> l;
                // Reading every field as a number suits the figures compared below. The chamber
                // description is text and is therefore fetched on its own afterwards.
                for (const QString &n : c.fieldNames())
                    l[n] = c.fieldByName(n).isNull() ? QVariant() : QVariant(c.fieldByName(n).asFloat());
                // Only some breaks return this column, so it is looked for first.
                l[u"DESCRICAO_CAMARA"_s] = c.findField(u"DESCRICAO_CAMARA"_s)
                                              ? QVariant(c.fieldByName(u"DESCRICAO_CAMARA"_s).asString())
                                              : QVariant();
                linhasPrincipal.push_back(std::move(l));
                chavesPrincipal.push_back(chaveDaLinha(c, quebra));
            }
            // Back to the first row, or the report would start at the end and print nothing.
            c.first();
        };
        std::vector<LinhaImpressa> impressas;
        est03::estoque::RelatorioEstoque &rel = w->relatorio();
        // Called once per detail row, while the main query stands on that row and the tag lists
        // hold its labels. Key and lists must be taken here, since the next row replaces them.
        rel.aoLerLinha = [&] {
            LinhaImpressa l;
            l.chave = chaveDaLinha(rel.consultas(q).principal, quebra);
            l.etiquetas = ids(*rel.consultas(q).etiquetas);
            if (agrupa && q.temEnderecadas())
                l.enderecadas = ids(*rel.consultas(q).enderecadas);
            impressas.push_back(std::move(l));
        };
        w->Imprime_Visualiza(nullptr);
        // The hook refers to locals that are destroyed before the window, so it is taken off as
        // soon as the run is over.
        rel.aoLerLinha = nullptr;
        // Errors and messages are checked ahead of the figures, so a failed run shows its own text
        // and not just a wrong row count.
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        QVERIFY(QFileInfo(pdf).size() > 1000);

        // The filter is taken from the report after the run, so the expected labels follow what
        // the report understood from the window's controls.
        carregaEtiquetas(estado == u"data base" ? est03::datetime::toDayCount(rel.filtro().valorDataBase) : -1.0);
        // This compares how the filter is applied, not how the window's fields are turned into it.
        const std::map<QString, Soma> somas = esperado(rel.filtro(), quebra);
        QVERIFY2(!somas.empty(), "the filter state leaves no labels: the case shows nothing");

        // Synthetic rows: one per key, with its figures.
        QCOMPARE(linhasPrincipal.size(), somas.size());
        std::set<QString> vistas;
        for (size_t i = 0; i < linhasPrincipal.size(); ++i) {
            const QString &chave = chavesPrincipal[i];
            QVERIFY2(vistas.insert(chave).second, qPrintable(u"key twice: "_s + chave));
            const auto it = somas.find(chave);
            QVERIFY2(it != somas.end(), qPrintable(u"row not expected: "_s + chave));
            const Soma &s = it->second;
            auto &l = linhasPrincipal[i];
            QCOMPARE(l[u"CAIXAS"_s].toInt(), s.caixas);
            // The two sides add the weights in different orders, so the floating-point sums may
            // differ in their last digits.
            QVERIFY2(std::abs(l[u"PESO"_s].toDouble() - s.peso) < 1e-6, qPrintable(chave));
            QVERIFY2(std::abs(l[u"QUANTIDADE"_s].toDouble() - s.qtde) < 1e-6, qPrintable(chave));
            if (quebra == 4 || quebra == 7 || quebra == 8)
                continue;   // the product break has no addressed split
            QCOMPARE(l[u"CAIXAS_END"_s].toInt(), s.caixasEnd);
            QCOMPARE(l[u"CAIXAS_NAO_END"_s].toInt(), s.caixas - s.caixasEnd);
            QVERIFY(std::abs(l[u"PESO_END"_s].toDouble() - s.pesoEnd) < 1e-6);
            QVERIFY(std::abs(l[u"PESO_NAO_END"_s].toDouble() - (s.peso - s.pesoEnd)) < 1e-6);
            QVERIFY(std::abs(l[u"QTDE_ENDERECADA"_s].toDouble() - s.qtdeEnd) < 1e-6);
            QVERIFY(std::abs(l[u"QTDE_NAO_ENDERECADAS"_s].toDouble() - (s.qtde - s.qtdeEnd)) < 1e-6);
            // The leading blank belongs to the expected text. The invalid value marks the row
            // whose labels have no chamber.
            if (quebra == 5 && !l[u"ID_CAMARA"_s].isValid())
                QCOMPARE(l[u"DESCRICAO_CAMARA"_s].toString(), u" Sem Câmara"_s);
        }

        // Tag lists: every row printed once, listing exactly its labels.
        QCOMPARE(impressas.size(), linhasPrincipal.size());
        // Ids are compared one by one, so a list with the right number of wrong tags fails too.
        // With 5 labels of which 2 are in a chamber, a split run must show those 2 in one list and
        // the remaining 3 in the other.
        for (const LinhaImpressa &l : impressas) {
            const Soma &s = somas.at(l.chave);
            const bool separa = agrupa && q.temEnderecadas();
            QVERIFY2(l.etiquetas == (separa ? s.naoEnderecadas : s.todas), qPrintable(l.chave));
            if (separa)
                QVERIFY2(l.enderecadas == s.enderecadas, qPrintable(l.chave));
        }
    }

    // Rows whose keys differ only by an accent, by NULL or by a day boundary (labels at
    // 23:59:59 and at midnight): the rows and their tags are read in two statements and met
    // by key, so a list that took its neighbour's labels, or fell behind, shows here. Each
    // printed row's lists hold as many tags as the row counts, and no tag prints twice.
    void listasDeChavesVizinhas_data()
    {
        QTest::addColumn<int>("quebra");
        QTest::addColumn<bool>("agrupa");
        QTest::addColumn<bool>("alfabetica");
        QTest::addColumn<int>("antes");   // rows with their own statement before the walk
        // Each break runs twice, with the walk from the start and with it taking over from the
        // third row, so the switch between the two ways of reading is covered too.
        for (int quebra : {1, 2, 3, 6, 12, 13, 16}) {
            QTest::addRow("%d", quebra) << quebra << true << false << 0;
            QTest::addRow("%d, walk from row 3", quebra) << quebra << true << false << 2;
        }
        // Alphabetical order changes the sequence of the rows, and the tags must still meet them.
        QTest::newRow("6 alfabética") << 6 << false << true << 0;
        QTest::newRow("16 alfabética") << 16 << false << true << 0;
        QTest::newRow("16 alfabética, walk from row 4") << 16 << false << true << 3;
    }

    void listasDeChavesVizinhas()
    {
        QFETCH(int, quebra);
        QFETCH(bool, agrupa);
        QFETCH(bool, alfabetica);
        QFETCH(int, antes);
        // The setting is static and outlives the window, so Volta puts the default back on every
        // way out; otherwise later tests would run with it.
        est03::estoque::PasseioEtiquetas::setLinhasAntesDoPasseio(antes);
        struct Volta
        {
            ~Volta() { est03::estoque::PasseioEtiquetas::setLinhasAntesDoPasseio(std::nullopt); }
        } volta;
        const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
        // The most common product and line: its labels alternate among three production
        // items whose codes differ by an accent or are NULL, and half of them move to the
        // last second of their day, the others to the next midnight.
        const auto alvo = consulta(fx->handle(), u"SELECT SEQUENCIAL_PRODUTO, SEQUENCIAL_LINHA FROM KELDA_PCP__LOTE_ENTRADA "
                                                  u"GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1"_s);
        QCOMPARE(alvo.size(), size_t(1));
        const auto itens = consulta(fx->handle(), u"SELECT ID_ITEM_TABELA_PCP FROM KELDA_PCP__ITEM_TABELA_PCP "
                                                  u"ORDER BY ID_ITEM_TABELA_PCP LIMIT 3"_s);
        QCOMPARE(itens.size(), size_t(3));
        // The backup and the update share this condition, so exactly the labels that change are
        // the ones saved.
        const QString onde = QStringLiteral("SEQUENCIAL_PRODUTO = %1 AND SEQUENCIAL_LINHA = %2")
                                 .arg(alvo[0][0].toLongLong())
                                 .arg(alvo[0][1].toLongLong());
        // Temporary tables belong to the connection and must be filled before the updates below,
        // which overwrite the item ids and the times of day.
        fx->run(u"CREATE TEMP TABLE GUARDA_ETIQUETA AS SELECT ID, ID_ITEM_TABELA_PCP, DATA_PRODUCAO "
                u"FROM KELDA_PCP__LOTE_ENTRADA WHERE "_s + onde);
        fx->run(u"CREATE TEMP TABLE GUARDA_ITEM AS SELECT ID_ITEM_TABELA_PCP, RASTREABILIDADE FROM KELDA_PCP__ITEM_TABELA_PCP"_s);
        // Restores from the copies, because the old values cannot be worked out from the new ones.
        // The tables are dropped so that the next data row can create them again under the same
        // names. The window is declared later and so destroyed first, which ends its statements
        // before these run.
        struct Restaura
        {
            EstoqueFixture *fx;
            ~Restaura()
            {
                fx->run(u"UPDATE KELDA_PCP__LOTE_ENTRADA SET ID_ITEM_TABELA_PCP = G.ID_ITEM_TABELA_PCP, "
                        u"DATA_PRODUCAO = G.DATA_PRODUCAO FROM GUARDA_ETIQUETA G WHERE G.ID = KELDA_PCP__LOTE_ENTRADA.ID"_s);
                fx->run(u"UPDATE KELDA_PCP__ITEM_TABELA_PCP SET RASTREABILIDADE = G.RASTREABILIDADE FROM GUARDA_ITEM G "
                        u"WHERE G.ID_ITEM_TABELA_PCP = KELDA_PCP__ITEM_TABELA_PCP.ID_ITEM_TABELA_PCP"_s);
                fx->run(u"DROP TABLE GUARDA_ETIQUETA"_s);
                fx->run(u"DROP TABLE GUARDA_ITEM"_s);
            }
        } restaura{fx.get()};
        const qint64 i1 = itens[0][0].toLongLong(), i2 = itens[1][0].toLongLong(), i3 = itens[2][0].toLongLong();
        // Gives two codes that differ by one accent and a third that is NULL, so a comparison that
        // ignores accents or mishandles NULL mixes up neighbouring keys.
        fx->run(QStringLiteral("UPDATE KELDA_PCP__ITEM_TABELA_PCP SET RASTREABILIDADE = CASE ID_ITEM_TABELA_PCP "
                               "WHEN %1 THEN 'LOTE Á' WHEN %2 THEN 'LOTE A' ELSE NULL END "
                               "WHERE ID_ITEM_TABELA_PCP IN (%1, %2, %3)")
                    .arg(i1).arg(i2).arg(i3));
        // Label 6 gets the first item at 23:59:59, label 7 the second at the next midnight and
        // label 8 the third at 23:59:59. One second apart can thus mean two different days. The
        // doubled signs become single ones before arg runs, and the blank after each keeps "% 3"
        // from being read as a placeholder.
        fx->run(QStringLiteral("UPDATE KELDA_PCP__LOTE_ENTRADA SET ID_ITEM_TABELA_PCP = CASE ID %% 3 WHEN 0 THEN %1 "
                               "WHEN 1 THEN %2 ELSE %3 END, DATA_PRODUCAO = CAST(DATA_PRODUCAO AS INTEGER) + "
                               "CASE ID %% 2 WHEN 0 THEN 86399.0 / 86400 ELSE 1 END WHERE ")
                    .replace(u"%%"_s, u"%"_s)
                    .arg(i1).arg(i2).arg(i3) + onde);

        auto w = std::make_unique<TF_REstoqueGeral>();
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).cmbQuebra->setCurrentIndex(quebra);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        controles(w).chkAgruparEnderecadas->setChecked(agrupa);
        if (alfabetica)
            controles(w).rgOrdenacao->setItemIndex(1);
        // Warehouse 0 does not filter, so labels of the target product are not lost to the
        // warehouse the window opens with.
        digita(*w, controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        const QString pdf = saida.filePath(QStringLiteral("vizinhas%1.pdf").arg(quebra));
        w->setArquivoPdf(pdf);

        est03::estoque::RelatorioEstoque &rel = w->relatorio();
        const bool separa = agrupa && q.temEnderecadas();
        int linhas = 0;
        qint64 contadas = 0;
        // Collects tags over the whole run, so a tag that turns up under two different rows is
        // noticed as well as one repeated within a row.
        std::set<qint64> impressas;
        // Failures are gathered here because a QVERIFY inside the hook would leave only the hook
        // and let the report run on.
        QStringList falhas;
        rel.aoLerLinha = [&] {
            est03::db::Query &p = rel.consultas(q).principal;
            const std::vector<qint64> etiquetas = ids(*rel.consultas(q).etiquetas);
            const std::vector<qint64> enderecadas = separa ? ids(*rel.consultas(q).enderecadas) : std::vector<qint64>{};
            const qint64 caixas = p.fieldByName(u"CAIXAS"_s).asInteger();
            // A layout without the addressed split's figures checks the sum alone.
            const est03::db::Field *naoEnd = p.findField(u"CAIXAS_NAO_END"_s);
            // Without a split the list must hold all boxes. With one it must hold those without a
            // chamber: for 5 boxes of which 3 are not addressed, 3 tags here and 2 in the other
            // list. The last case makes the first comparison trivially true, so the sum decides.
            const qint64 esperadas = !separa ? caixas : naoEnd ? naoEnd->asInteger() : qint64(etiquetas.size());
            if (qint64(etiquetas.size()) != esperadas || qint64(etiquetas.size() + enderecadas.size()) != caixas)
                falhas << QStringLiteral("row %1: %2 + %3 tags, %4 boxes").arg(linhas).arg(etiquetas.size())
                              .arg(enderecadas.size()).arg(caixas);
            for (const auto *lista : {&etiquetas, &enderecadas})
                for (qint64 id : *lista)
                    if (!impressas.insert(id).second)
                        falhas << QStringLiteral("row %1: tag %2 printed twice").arg(linhas).arg(id);
            contadas += caixas;
            ++linhas;
        };
        w->Imprime_Visualiza(nullptr);
        rel.aoLerLinha = nullptr;
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QVERIFY2(fx->messages.isEmpty(), qPrintable(fx->messageTexts().join(u'\n')));
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.mid(0, 5).join(u'\n')));
        // A run without rows would pass the other checks with nothing compared.
        QVERIFY(linhas > 0);
        // Each row has already matched its own count, so this shows across rows that the distinct
        // tags make up all the boxes, with none lost or shared.
        QCOMPARE(qint64(impressas.size()), contadas);
    }

    // A run stopped half-way through its rows (Cancel, a signal) leaves no statement
    // stepping on the connection: the main query and both walks of tags are closed.
    void paradaNoMeioFechaAsInstrucoes_data()
    {
        QTest::addColumn<int>("quebra");
        for (int quebra : {1, 3, 7})
            QTest::addRow("%d", quebra) << quebra;
    }

    void paradaNoMeioFechaAsInstrucoes()
    {
        QFETCH(int, quebra);
        const est03::estoque::Quebra &q = est03::estoque::quebra(quebra);
        auto w = std::make_unique<TF_REstoqueGeral>();
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).cmbQuebra->setCurrentIndex(quebra);
        controles(w).rgTipoRelatorio->setItemIndex(0);
        // Separates addressed labels wherever the break can, so that both tag walks are in use
        // when the run stops.
        controles(w).chkAgruparEnderecadas->setChecked(q.temEnderecadas());
        digita(*w, controles(w).Edt_Almoxarifado, u"0"_s, &TF_REstoqueGeral::Edt_AlmoxarifadoExit);
        const QString pdf = saida.filePath(QStringLiteral("parada%1.pdf").arg(quebra));
        // Removes any earlier output, so a file found after the stop could only come from this
        // run.
        QFile::remove(pdf);
        w->setArquivoPdf(pdf);
        est03::estoque::RelatorioEstoque &rel = w->relatorio();
        int linhas = 0;
        int emCurso = 0;
        // Lets two rows pass and stops at the third, when the walks are already under way. The
        // count is taken before the throw, while the statements are still open.
        rel.aoLerLinha = [&] {
            if (++linhas < 3)
                return;
            emCurso = instrucoesEmCurso(fx->handle());
            throw est03::ui::AbortError();
        };
        bool parou = false;
        try {
            w->Imprime_Visualiza(nullptr);
        } catch (const est03::ui::AbortError &) {
            parou = true;   // the window's event guard drops it
        }
        rel.aoLerLinha = nullptr;
        QVERIFY(parou);
        QCOMPARE(linhas, 3);
        // The main query and at least one tag walk must have been open; otherwise the zero below
        // would prove nothing.
        QVERIFY2(emCurso >= 2, "the run was not stopped while its walk was open");
        QVERIFY(!QFile::exists(pdf));
        // The window is still alive here, so it is the stopped run that closed the statements and
        // not the window's destruction.
        QCOMPARE(instrucoesEmCurso(fx->handle()), 0);
        QVERIFY(!rel.consultas(q).etiquetas->consulta().active());
        QVERIFY(fx->errors.isEmpty());
    }

    // One product over every warehouse: each warehouse group holds a single row and still
    // closes with its sums, and the summary follows.
    void singleRowGroupsPrintTheirFooter()
    {
        auto w = std::make_unique<TF_REstoqueGeral>();
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).cmbQuebra->setCurrentIndex(15);
        controles(w).rgTipoRelatorio->setItemIndex(1);
        // All companies are needed so that the product appears in more than one warehouse.
        aplicaEstado(*w, u"todas as empresas"_s);
        digita(*w, controles(w).EdtProduto, u"1001"_s, &TF_REstoqueGeral::EdtProdutoExit);
        w->setArquivoPdf(saida.filePath(u"almoxarifado.pdf"_s));
        int linhas = 0;
        w->aoAbrirConsultaPrincipal = [&linhas](est03::db::Query &c) {
            for (c.first(); !c.eof(); c.next())
                ++linhas;
            c.first();
        };
        w->Imprime_Visualiza(nullptr);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        // A single group would not show that each one closes on its own.
        QVERIFY(linhas >= 2);

        // The sums print bold in 7 pt, one line per group footer and one for the summary.
        est03::report::Report &r = w->relatorio().layout(est03::estoque::quebra(15), false);
        // Lays the report out again in memory, so that the drawn text can be examined by font and
        // position instead of reading the PDF.
        const std::shared_ptr<est03::report::Document> doc = r.produce();
        // Keyed by page and by top edge in rounded tenths, so several sums side by side count as
        // one line: tops of 41.23 and 41.21 both become 412.
        std::set<std::pair<int, int>> linhasDeSomas;
        int cabecalhos = 0;
        for (int i = 0; i < doc->pageCount(); ++i) {
            const auto pagina = doc->page(i);
            for (const est03::report::DrawItem &it : pagina->items) {
                if (it.kind != est03::report::ItemKind::Text || it.text.isEmpty())
                    continue;
                const est03::report::FontSpec &f = pagina->resources->fonts.at(it.font);
                if (f.bold && f.pointSize == 7)
                    linhasDeSomas.insert({i, int(std::lround(it.rect.top() * 10))});
                if (it.text == u"Almoxarifado")
                    ++cabecalhos;
            }
        }
        // One caption per warehouse header. Equal to the number of rows, it confirms that each
        // group holds a single row.
        QCOMPARE(cabecalhos, linhas);
        // With three warehouses this expects four lines: three footers and the summary.
        QCOMPARE(int(linhasDeSomas.size()), linhas + 1);
    }

    void productColumnsFollowTheBreak_data()
    {
        // The breaks to run one after another in the same window; the columns that follow describe
        // the layout after the last of them. Sequences such as 8 then 4 show whether columns
        // switched on by one break are switched off again by the next.
        QTest::addColumn<QList<int>>("sequencia");
        QTest::addColumn<bool>("sif");
        QTest::addColumn<bool>("validade");
        // Given in inches and turned into millimetres in the check: 4.1287 becomes about 104.87.
        QTest::addColumn<double>("diasProducao");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("4") << QList<int>{4} << false << false << 4.1287 << u"Estoque Físico por Produto e Data de Produção (Sintético)"_s;
        QTest::newRow("8 then 4") << QList<int>{8, 4} << false << false << 4.1287 << u"Estoque Físico por Produto e Data de Produção (Sintético)"_s;
        QTest::newRow("7 then 4") << QList<int>{7, 4} << false << false << 4.1287 << u"Estoque Físico por Produto e Data de Produção (Sintético)"_s;
        QTest::newRow("4 then 8") << QList<int>{4, 8} << true << false << 4.7158 << u"Estoque Físico Produto, Data Produção e SIF (Sintético)"_s;
        QTest::newRow("8 then 7") << QList<int>{8, 7} << false << true << 4.9826 << u"Estoque Físico Produto, Data Produção e Validade (Sintético)"_s;
    }

    // The product layout is shared by three breaks: each run places its own columns.
    void productColumnsFollowTheBreak()
    {
        QFETCH(QList<int>, sequencia);
        QFETCH(bool, sif);
        QFETCH(bool, validade);
        QFETCH(double, diasProducao);
        QFETCH(QString, titulo);
        // One window serves the whole sequence, so each run finds the layout as the previous one
        // left it.
        auto w = std::make_unique<TF_REstoqueGeral>();
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
        controles(w).rgTipoRelatorio->setItemIndex(1);
        w->setArquivoPdf(saida.filePath(u"produto.pdf"_s));
        int ultima = 0;
        for (int quebra : sequencia) {
            controles(w).cmbQuebra->setCurrentIndex(quebra);
            w->Imprime_Visualiza(nullptr);
            ultima = quebra;
        }
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        est03::report::Report &r = w->relatorio().layout(est03::estoque::quebra(ultima), false);
        QCOMPARE(r.name(), u"ppReport_Produto"_s);
        for (const char16_t *n : {u"lblSif", u"dbSif"})
            QCOMPARE(r.findElement(QString::fromUtf16(n))->visible(), sif);
        for (const char16_t *n : {u"lblDataValidade", u"dbDataValidade"})
            QCOMPARE(r.findElement(QString::fromUtf16(n))->visible(), validade);
        // The day counts end under the right edge of their 22 mm captions.
        QVERIFY(std::abs(r.findElement(u"lblDiasProducao"_s)->left() - diasProducao * 25.4) < 0.01);
        // With the value taken as 12 mm wide and its caption as 22, the value must start 10 mm
        // further right: a caption at 104.87 puts it at 114.87, and both end at 126.87.
        QVERIFY(std::abs(r.findElement(u"dbDiasProducao"_s)->left() + 12 - (r.findElement(u"lblDiasProducao"_s)->left() + 22)) < 0.01);
        QCOMPARE(r.find<est03::report::Label>(u"lblTitulo"_s)->caption(), titulo);
    }
};

QTEST_MAIN(tst_RelatorioQuebras)
#include "tst_relatorio_quebras.moc"
