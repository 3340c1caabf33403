// The host's stored routines as SQL functions. A procedure is a function with side
// effects that returns NULL: "BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:e); END;" runs as
// "SELECT KELDA__PKG_KELDA__SET_EMPRESA(?)".

#include "plantdb/ConnectionState.h"
#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"
#include "platform/datetime/DayCount.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace plantdb::detail {

namespace {

using Body = void (*)(sqlite3_context *, sqlite3 *, ConnectionState &, sqlite3_value **);

// Errors leave a routine as the statement's error, never as a C++ exception through SQLite.
template<Body body>
void guarded(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ConnectionState &state = stateOf(ctx);
    // The routine's own lookups belong to the calling statement (its clock, its kept masks).
    struct Nested
    {
        // A reference, so the destructor lowers the connection's own counter on the way out, also
        // after an error. A counter is needed, not a flag, because a routine's statement may
        // itself call another routine.
        int &depth;
        explicit Nested(int &d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(state.routineDepth);
    try {
        // SQLite calls a function only with the number of arguments it was registered for, so the
        // bodies index argv without a check. That number is set in the table in registerRoutines.
        body(ctx, sqlite3_context_db_handle(ctx), state, argv);
    } catch (const PlantDbError &e) {
        // This handler must stand before the general one, since PlantDbError is itself a
        // std::exception. SQLite copies the message, so the temporary bytes may go at once.
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Writes of one routine are all or nothing.
template<typename F>
void atomically(sqlite3 *db, F &&work)
{
    // A savepoint also works inside an open transaction, where BEGIN would fail. SQLite refuses
    // one while a writing statement is running, so such a routine has to be called from a SELECT.
    exec(db, QStringLiteral("SAVEPOINT plantdb_routine"));
    try {
        work();
        exec(db, QStringLiteral("RELEASE plantdb_routine"));
    } catch (...) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open, hence the RELEASE after it.
        // The result is ignored on purpose, so that the caller sees the first error and not one
        // from the cleanup.
        sqlite3_exec(db, "ROLLBACK TO plantdb_routine; RELEASE plantdb_routine", nullptr, nullptr, nullptr);
        throw;
    }
}

void setNlsParameters(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **)
{
    // The plant's session settings: Brazilian dates, a point as decimal separator.
    st.nlsDateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    // These are also the defaults of NumericChars; setting them again undoes any change made
    // earlier in the session.
    st.nls = NumericChars{u'.', u','};
    sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **argv)
{
    // A missing code raises the error before anything is stored, so the session keeps the company
    // it had.
    const auto code = numberArg(argv[0]);
    if (!code)
        throw PlantDbError(QStringLiteral("ORA-20001: Empresa não informada."));
    // The fraction is cut, not rounded: 3.9 selects company 3. GET_EMPRESA returns this value, and
    // INCLUI_INCONSISTENCIA falls back on it.
    st.company = qint64(std::trunc(*code));
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **)
{
    sqlite3_result_int64(ctx, st.company);
}

void permissaoEmpresa(sqlite3_context *ctx, sqlite3 *db, ConnectionState &st, sqlite3_value **argv)
{
    // A missing code answers 0 instead of NULL, so the result can be used directly as a condition.
    const auto code = numberArg(argv[0]);
    if (!code) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    Stmt s = prepare(db, QStringLiteral("SELECT 1 FROM KELDA__USUARIO_EMPRESA WHERE USUARIO = ?1 "
                                        "AND CODIGO_EMPRESA = ?2"));
    // setDatabaseUser keeps the name trimmed and upper-cased, and that is the form looked up here.
    bindText(s.get(), 1, st.user);
    sqlite3_bind_double(s.get(), 2, *code);
    sqlite3_result_int(ctx, step(db, s.get()) ? 1 : 0);
}

// Translates a server error into the plant's own message by searching the table of known texts in
// the order of their ids. When several texts occur in one message, the lowest id wins, so a
// specific text needs a lower id than a general one.
void mensagemErro(sqlite3_context *ctx, sqlite3 *db, ConnectionState &, sqlite3_value **argv)
{
    const auto text = textOf(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    // The first known server error whose text occurs in the message; an unknown one speaks for itself.
    Stmt s = prepare(db, QStringLiteral("SELECT TEXTO_ERRO, MENSAGEM FROM KELDA__MENSAGEM_ERRO "
                                        "ORDER BY ID_MENSAGEM_ERRO"));
    while (step(db, s.get())) {
        const QString known = columnText(s.get(), 0);
        // An empty text occurs in any message and would hide the rows after it, so it is skipped.
        // The comparison respects letter case.
        if (!known.isEmpty() && text->contains(known)) {
            resultText(ctx, columnText(s.get(), 1));
            return;
        }
    }
    resultText(ctx, *text);
}

// Only queues the entry in the connection's state; nothing reaches the database yet.
// VERIFICA_INCONSISTENCIA fails while the queue holds entries, GRAVA_INCONSISTENCIA writes them to
// the table and ZERA_INCONSISTENCIA empties the queue.
void incluiInconsistencia(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **argv)
{
    PendingInconsistency p;
    // Missing arguments are filled in, not refused: the session's company, the clock of the
    // running statement, and empty texts.
    p.company = qint64(numberArg(argv[0]).value_or(double(st.company)));
    p.date = numberArg(argv[1]).value_or(statementClock(st));
    p.key = textOf(argv[2]).value_or(QString());
    p.species = textOf(argv[3]).value_or(QString());
    p.document = textOf(argv[4]).value_or(QString());
    p.description = textOf(argv[5]).value_or(QString());
    st.pending.push_back(p);
    sqlite3_result_null(ctx);
}

void verificaInconsistencia(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **)
{
    // Raises an error for one or more queued entries and leaves them in the queue, so they can
    // still be written afterwards.
    if (!st.pending.empty())
        throw PlantDbError(QStringLiteral("ORA-20500: CTB_ONLINE - existem %1 inconsistência(s) na "
                                          "contabilização on-line.")
                               .arg(st.pending.size()));
    sqlite3_result_null(ctx);
}

void gravaInconsistencia(sqlite3_context *ctx, sqlite3 *db, ConnectionState &st, sqlite3_value **)
{
    // Inserts the whole queue or, on an error, none of it. The queue is not emptied here: a second
    // call without ZERA_INCONSISTENCIA in between inserts the same rows again.
    atomically(db, [&] {
        Stmt s = prepare(db, QStringLiteral("INSERT INTO KELDA_FIS__INCONSISTENCIA_CONTABILIZACAO "
                                            "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        for (const PendingInconsistency &p : st.pending) {
            // A statement that has been stepped must be reset before SQLite accepts new bindings
            // for it.
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, p.company);
            sqlite3_bind_double(s.get(), 2, p.date);
            // The key is queued as text but stored as a number, read with a point as decimal
            // character. Empty or other text becomes NULL, bound explicitly because a reset keeps
            // the previous row's value.
            const auto key = parseNumber(p.key, NumericChars());
            if (key)
                sqlite3_bind_double(s.get(), 3, *key);
            else
                sqlite3_bind_null(s.get(), 3);
            bindText(s.get(), 4, p.species);
            bindText(s.get(), 5, p.document);
            bindText(s.get(), 6, p.description);
            step(db, s.get());
        }
    });
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context *ctx, sqlite3 *, ConnectionState &st, sqlite3_value **)
{
    st.pending.clear();
    sqlite3_result_null(ctx);
}

// Rebuilds the session's stock table for one date. Each label is joined to its last movement up to
// that date, then labels that had left by then or belong to another warehouse are filtered out.
void gerarEstoqueDataBase(sqlite3_context *ctx, sqlite3 *db, ConnectionState &, sqlite3_value **argv)
{
    const auto warehouse = numberArg(argv[0]);
    const auto date = numberArg(argv[1]);
    // The position of each label as of the date: its last movement on or before it.
    static const QStringList moved{QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("ID_CAMARA"),
                                   QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("ID_PALLET")};
    // Built by walking cols once, so each expression stands at the position of its column in the
    // INSERT list. The label's row holds its present place, so the four place columns come from
    // the movement. The flags are written as 0 because the rows kept count as in stock on that
    // date.
    QStringList select;
    const QStringList cols = labelColumnNames();
    for (const QString &c : cols) {
        if (moved.contains(c))
            select << u"M." + c;
        else if (c == QLatin1String("CANCELADO") || c == QLatin1String("EXPEDIDO"))
            select << QStringLiteral("0");
        else
            select << u"L." + c;
    }
    atomically(db, [&] {
        // The old rows are deleted inside the savepoint, so a failing insert brings them back.
        exec(db, QStringLiteral("DELETE FROM KELDA__V_POSICAO_ETIQUETA_DBASE"));
        // This return leaves only the lambda: the savepoint is still released and the table stays
        // empty.
        if (!date)
            return;   // no date: no stock
        // With movements on 10 and 20 March and the date 15 March, the one of 10 March is taken;
        // on equal dates the higher id wins. A label without a movement by then drops out of the
        // join. Dates are day counts with the time as fraction, so a date at midnight leaves out
        // what moved later that day.
        Stmt s = prepare(db, QStringLiteral(
            "INSERT INTO KELDA__V_POSICAO_ETIQUETA_DBASE (%1) SELECT %2 "
            "FROM KELDA_PCP__LOTE_ENTRADA L JOIN KELDA_PCP__LOTE_ENTRADA_MOVIMENTO M ON M.ID_MOVIMENTO = "
            " (SELECT M2.ID_MOVIMENTO FROM KELDA_PCP__LOTE_ENTRADA_MOVIMENTO M2 WHERE M2.ID_LOTE_ENTRADA = L.ID "
            "  AND M2.DATA_MOVIMENTO <= ?2 ORDER BY M2.DATA_MOVIMENTO DESC, M2.ID_MOVIMENTO DESC LIMIT 1) "
            "WHERE L.DATA_ETIQUETA <= ?2 "
            "AND (L.DATA_MOVIMENTACAO_SAIDA IS NULL OR L.DATA_MOVIMENTACAO_SAIDA > ?2 "
            "     OR L.EXPEDIDO + L.CANCELADO = 0) "
            "AND M.TIPO_MOVIMENTO NOT IN ('EXP', 'CAN') "
            "AND (?1 = 0 OR M.CODIGO_ALMOXARIFADO = ?1)")
                                        .arg(cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))));
        // A missing warehouse becomes 0, which the last condition of the query reads as all
        // warehouses.
        sqlite3_bind_int64(s.get(), 1, qint64(std::trunc(warehouse.value_or(0))));
        sqlite3_bind_double(s.get(), 2, *date);
        step(db, s.get());
    });
    sqlite3_result_null(ctx);
}

void numeroReferenciaCliente(sqlite3_context *ctx, sqlite3 *db, ConnectionState &, sqlite3_value **argv)
{
    const auto id = numberArg(argv[0]);
    if (!id) {
        sqlite3_result_null(ctx);
        return;
    }
    Stmt s = prepare(db, QStringLiteral("SELECT NUMERO_REFERENCIA_CLIENTE FROM KELDA_VEN__ORDEM_VENDA "
                                        "WHERE ID_ORDEM_VENDA = ?1"));
    sqlite3_bind_double(s.get(), 1, *id);
    resultText(ctx, step(db, s.get()) ? columnText(s.get(), 0) : QString());
}

void soNumero(sqlite3_context *ctx, sqlite3 *, ConnectionState &, sqlite3_value **argv)
{
    // Keeps ASCII digits only and returns text, so leading zeros survive: 012.345-6 gives 0123456.
    // NULL is handled like a text without digits.
    const auto text = textOf(argv[0]);
    QString digits;
    if (text)
        for (QChar c : *text)
            if (c >= u'0' && c <= u'9')
                digits += c;
    resultText(ctx, digits);
}

void reformataRastreabilidade(sqlite3_context *ctx, sqlite3 *db, ConnectionState &state, sqlite3_value **argv)
{
    const auto company = numberArg(argv[0]);
    const auto code = textOf(argv[1]);
    if (!code) {
        sqlite3_result_null(ctx);
        return;
    }
    // The company's mask places the code's characters on its '#' positions. A report calls
    // this once per label, its labels' companies interleaved: each company's mask is read
    // once per calling statement.
    QString mask;
    // Without a company there is no mask to look up, and the code is returned unchanged further
    // down.
    if (company) {
        auto &cached = state.traceMasks;
        // Masks are kept only while the epoch stands still, so a mask changed between two
        // statements is read afresh by the later one.
        if (cached.epoch != state.statementEpoch)
            cached.byCompany.clear();   // another statement has started since
        // A plain search is enough for the few companies a statement meets, and equality is exact
        // because both sides come from the same kind of argument.
        auto found = std::find_if(cached.byCompany.cbegin(), cached.byCompany.cend(),
                                  [&](const auto &m) { return m.first == *company; });
        if (found != cached.byCompany.cend()) {
            mask = found->second;
        } else {
            Stmt s = prepare(db, QStringLiteral("SELECT MASCARA_RASTREABILIDADE FROM KELDA_PCP__PARAMETROS "
                                                "WHERE CODIGO_EMPRESA = ?1"));
            sqlite3_bind_double(s.get(), 1, *company);
            mask = step(db, s.get()) ? columnText(s.get(), 0) : QString();
            // An empty mask is kept as well, so a company without a parameter row is not looked up
            // again for each label.
            cached.byCompany.emplace_back(*company, mask);
        }
        // After the lookup's own statement has started and counted.
        cached.epoch = state.statementEpoch;
    }
    if (mask.isEmpty()) {
        resultText(ctx, *code);
        return;
    }
    QString out;
    qsizetype i = 0;
    // With the mask ##.###-# the code 1234567 becomes 12.345-6, and the 7 left over is appended
    // below, giving 12.345-67. The loop stops as soon as the code runs out, so 12 stays 12 without
    // a trailing point.
    for (QChar m : mask) {
        if (i >= code->size())
            break;
        out += (m == u'#') ? code->at(i++) : m;
    }
    out += code->mid(i);
    resultText(ctx, out);
}

void etiquetaLote(sqlite3_context *ctx, sqlite3 *, ConnectionState &, sqlite3_value **argv)
{
    const auto date = numberArg(argv[0]);
    const auto product = textOf(argv[1]);
    const auto sequence = numberArg(argv[2]);
    // The default applies only when the format is NULL. For 7 March 2024 and sequence 5 it gives
    // 240307-005.
    QString format = textOf(argv[3]).value_or(QStringLiteral("AAMMDD-SSS"));
    // Date and sequence are required. A missing product is accepted and fills its P positions with
    // zeros.
    if (!date || !sequence) {
        sqlite3_result_null(ctx);
        return;
    }
    // AAAA/AA year, MM month, DD day, a run of P the product code, a run of S the sequence.
    const QDate d = est03::datetime::dateFromDayCount(*date);
    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // Measures how often the same letter repeats; the branches below shorten run to the part
        // they use, so the rest is looked at again in the next round.
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        // Four letters are tested before two, otherwise AAAA would print the short year twice. A
        // single A, M or D falls through to the last branch and is copied as a letter, so MMM
        // gives the month followed by an M.
        if (c == u'A' && run >= 4) {
            out += QString::number(d.year()).rightJustified(4, u'0');
            run = 4;
        } else if (c == u'A' && run >= 2) {
            out += QString::number(d.year() % 100).rightJustified(2, u'0');
            run = 2;
        } else if (c == u'M' && run >= 2) {
            out += QString::number(d.month()).rightJustified(2, u'0');
            run = 2;
        } else if (c == u'D' && run >= 2) {
            out += QString::number(d.day()).rightJustified(2, u'0');
            run = 2;
        } else if (c == u'P') {
            // The run sets a minimum width and nothing is cut: PPPP turns 12 into 0012 but leaves
            // 12345 whole.
            out += product.value_or(QString()).rightJustified(run, u'0');
        } else if (c == u'S') {
            // The same rule holds for the sequence: SSS gives 005 for 5 and 1234 for 1234. A
            // fraction is dropped.
            out += QString::number(qint64(*sequence)).rightJustified(run, u'0');
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    resultText(ctx, out);
}

// One row of the registration table. argc must cover the highest argv index that the body behind
// fn reads, because the bodies do not check it themselves.
struct Routine
{
    QStringList name;
    int argc;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

void registerRoutines(sqlite3 *db, const std::shared_ptr<ConnectionState> &state)
{
    const QString kelda = QStringLiteral("KELDA"), fis = QStringLiteral("KELDA_FIS"),
                  pcp = QStringLiteral("KELDA_PCP");
    const QString inconsistencia = QStringLiteral("PKG_INCONSISTENCIA_CONTABIL");
    const Routine routines[] = {
        {{kelda, QStringLiteral("SET_NLS_PARAMETERS")}, 0, guarded<setNlsParameters>},
        {{kelda, QStringLiteral("PKG_KELDA"), QStringLiteral("SET_EMPRESA")}, 1, guarded<setEmpresa>},
        {{kelda, QStringLiteral("PKG_KELDA"), QStringLiteral("GET_EMPRESA")}, 0, guarded<getEmpresa>},
        {{kelda, QStringLiteral("PERMISSAO_EMPRESA")}, 1, guarded<permissaoEmpresa>},
        {{kelda, QStringLiteral("PKG_ERRO"), QStringLiteral("MENSAGEM_ERRO")}, 1, guarded<mensagemErro>},
        {{fis, inconsistencia, QStringLiteral("INCLUI_INCONSISTENCIA")}, 6, guarded<incluiInconsistencia>},
        {{fis, inconsistencia, QStringLiteral("VERIFICA_INCONSISTENCIA")}, 0, guarded<verificaInconsistencia>},
        {{fis, inconsistencia, QStringLiteral("GRAVA_INCONSISTENCIA")}, 0, guarded<gravaInconsistencia>},
        {{fis, inconsistencia, QStringLiteral("ZERA_INCONSISTENCIA")}, 0, guarded<zeraInconsistencia>},
        {{pcp, QStringLiteral("PKG_LOTE_ENTRADA_DTBASE"), QStringLiteral("GERAR_ESTOQUE_DATA_BASE")}, 2,
         guarded<gerarEstoqueDataBase>},
        {{pcp, QStringLiteral("NUMERO_REFERENCIA_CLIENTE")}, 1, guarded<numeroReferenciaCliente>},
        {{kelda, QStringLiteral("SO_NUMERO")}, 1, guarded<soNumero>},
        {{pcp, QStringLiteral("PKG_PARAMETROS"), QStringLiteral("REFORMATA_COD_RASTREABILIDADE")}, 2,
         guarded<reformataRastreabilidade>},
        {{pcp, QStringLiteral("PKG_LOTE_SEPARACAO"), QStringLiteral("ETIQUETA_LOTE")}, 4, guarded<etiquetaLote>},
    };
    for (const Routine &r : routines) {
        const QByteArray name = objectName(r.name).toUtf8();
        // Each function gets its own user data, which SQLite hands to destroyUserData when the
        // function is dropped or replaced, and also when this call fails, so the throw below leaks
        // nothing. Registering the same name and argument count again replaces the earlier
        // function. The deterministic flag is left out because results depend on session state and
        // some routines write.
        if (sqlite3_create_function_v2(db, name.constData(), r.argc, SQLITE_UTF8, newUserData(state), r.fn,
                                       nullptr, nullptr, destroyUserData)
            != SQLITE_OK)
            throw PlantDbError(QStringLiteral("cannot register %1: %2")
                                   .arg(QString::fromUtf8(name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

} // namespace plantdb::detail
