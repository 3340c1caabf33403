/*
 * Puts the plant on a PostgreSQL server and checks one that is there, with the embedded SQLite
 * schema as the single source for both. Creation generates the demo plant in a temporary SQLite
 * file, translates its catalogue into server DDL, adds the routines, streams the rows over with
 * COPY and then builds the indexes, in one transaction. The check builds the same embedded schema
 * in memory and compares it with the server's catalogue through the same name, type and index
 * translations, so a change to one of these changes both sides together. The accounting and
 * as-of-date routines work on temporary tables, so a session has to run the session statements
 * before it calls them. Failed commands surface as PlantDbError, except where a failure is itself
 * a finding or is tolerated.
 */
#include "plantdb/ServerPlant.h"

#include "plantdb/Indexes.h"
#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"
#include "platform/datetime/DayCount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cmath>

namespace plantdb {

using namespace detail;

namespace {

// Index columns of one index on the server, keys and INCLUDE together.
constexpr int kServerIndexColumns = 32;

// Ties a libpq result to its scope, so the paths that throw free it as well.
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Prefers the primary message field, which comes without the severity prefix and detail lines.
// With no result, as after a failed PQputCopyData, or an empty field it falls back to the
// connection's own text. That text belongs to the latest operation on the connection, so call this
// before sending anything else.
QString serverMessage(pg_conn *conn, const PGresult *r)
{
    QString m = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (m.isEmpty())
        m = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return m;
}

// For statements whose rows, if they return some, are of no interest, hence both success states. A
// null result from PQexec reads as a fatal error in PQresultStatus, so a lost connection throws
// here too.
void run(pg_conn *conn, const QString &sql)
{
    Result r(PQexec(conn, sql.toUtf8().constData()));
    const ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw PlantDbError(serverMessage(conn, r.get()));
}

// Stricter than run(): a command that yields no row set is an error, while a row set with zero
// rows is a normal answer that callers must test with PQntuples. The caller owns the result.
Result rows(pg_conn *conn, const QString &sql)
{
    Result r(PQexec(conn, sql.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw PlantDbError(serverMessage(conn, r.get()));
    return r;
}

// A file's object name (KELDA_PCP__LOTE_ENTRADA) as the server names it (KELDA_PCP.LOTE_ENTRADA).
QString serverName(const QString &fileName)
{
    // The first double underscore is the separator; single ones stay, so KELDA_PCP keeps its own.
    // A name without a separator passes unchanged. The result is not quoted, so the server folds
    // it to lower case and it meets the lower-case names in the routines.
    const qsizetype sep = fileName.indexOf(QStringLiteral("__"));
    return sep < 0 ? fileName : fileName.left(sep) + u'.' + fileName.mid(sep + 2);
}

// A declared type of the file as the server's column type.
QString serverType(const QString &declared)
{
    // The returned spellings serve twice: as DDL, and in checkServerPlant() compared for equality
    // with what format_type() prints. A valid synonym such as int8 or timestamp(0) would create
    // the same column but be reported there as a wrong type.
    const QString t = declared.toUpper();
    if (t == u"INTEGER")
        return QStringLiteral("bigint");
    if (t == u"NUMBER")
        return QStringLiteral("numeric");
    if (t == u"DATE")
        return QStringLiteral("timestamp(0) without time zone");
    if (t == u"BLOB")
        return QStringLiteral("bytea");
    // TEXT ends here, and so does a column declared with some other type or none.
    return QStringLiteral("text");
}

// Objects of the file that the server holds otherwise: DUAL is the adapter's, the
// as-of-date stock a temporary table of each session.
bool keptOnServer(const QString &fileName)
{
    // Names starting with sqlite_ are reserved for the embedded engine's own tables, which have no
    // counterpart on the server.
    return fileName != u"DUAL" && fileName != u"KELDA__V_POSICAO_ETIQUETA_DBASE" && !fileName.startsWith(u"sqlite_");
}

struct Column
{
    // fileTables() stores it in upper case, as the check compares it with upper(attname).
    QString name;
    QString type;   // the file's declared type
};

struct Table
{
    QString name;   // the file's name
    // In the order of the table's definition; copyTable() builds its COPY list and its SELECT from
    // it.
    QList<Column> columns;
};

// The file's host tables with their columns, in the file's order.
QList<Table> fileTables(sqlite3 *db)
{
    QList<Table> tables;
    // The statement stays open while an inner one reads each table's columns; SQLite allows
    // several active statements on one connection.
    Stmt list = prepare(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'table' ORDER BY rowid"));
    while (step(db, list.get())) {
        Table t{columnText(list.get(), 0), {}};
        if (!keptOnServer(t.name))
            continue;
        Stmt cols = prepare(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?1, 'main') ORDER BY cid"));
        bindText(cols.get(), 1, t.name);
        while (step(db, cols.get()))
            t.columns.append({columnText(cols.get(), 0).toUpper(), columnText(cols.get(), 1).toUpper()});
        tables.append(t);
    }
    return tables;
}

// The file's tables and views as the server's DDL: names in their schemas, types of the server.
QStringList schemaDdl(sqlite3 *db)
{
    QStringList ddl;
    // There is no IF NOT EXISTS: a schema that is already there makes the statement fail, and with
    // it the whole creation, instead of mixing the plant with foreign objects.
    for (const QString &s : hostSchemas())
        ddl << QStringLiteral("CREATE SCHEMA %1").arg(s);
    // Splits KELDA__X into KELDA and X, and KELDA_PCP__Y into KELDA_PCP and Y. The leading word
    // boundary leaves alone a longer identifier that merely contains such a name, since the
    // underscore counts as a word character.
    static const QRegularExpression name(QStringLiteral("\\b(KELDA(?:_[A-Z]+)?)__(\\w+)"));
    // Whole words in capitals only, so a column such as DATA_ETIQUETA or TEXTO_ERRO is not
    // touched.
    static const QRegularExpression type(QStringLiteral("\\b(INTEGER|NUMBER|TEXT|DATE|BLOB)\\b"));
    // The comparison gives 0 for tables and 1 for views, so all tables come first; the server
    // resolves a view's tables when it creates the view.
    Stmt list = prepare(db, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type IN ('table', 'view') "
                                           "ORDER BY type = 'view', rowid"));
    while (step(db, list.get())) {
        if (!keptOnServer(columnText(list.get(), 0)))
            continue;
        QString sql = columnText(list.get(), 1);
        // Names go first because this changes the length of the text; the match offsets used below
        // are taken from the result.
        sql.replace(name, QStringLiteral("\\1.\\2"));
        QString out;
        qsizetype from = 0;
        // Builds a new string from the stretches between matches and the translated types, so the
        // offsets into sql stay valid although bigint is shorter than INTEGER and numeric longer
        // than NUMBER. The tail after the last match is added at the end; without a match that is
        // the whole statement.
        for (auto it = type.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            out += sql.mid(from, m.capturedStart() - from) + serverType(m.captured(1));
            from = m.capturedEnd();
        }
        ddl << out + sql.mid(from);
    }
    return ddl;
}

// The columns an index of the server carries: the keys, then what the embedded index
// carries, with the label's ID (the embedded engine's row id) first, to the server's limit.
QStringList serverIncluded(const PlantIndex &i)
{
    // An index that carries nothing in the embedded engine gets no ID either and stays a plain key
    // index.
    if (i.include.isEmpty())
        return {};
    QStringList carried{QStringLiteral("ID")};
    // Columns listed in serverLeaves are left out before the limit is applied, so they use up no
    // place.
    for (const QString &c : i.include)
        if (!i.serverLeaves.contains(c))
            carried << c;
    // The server counts keys and INCLUDE columns against one limit. With 3 keys there is room for
    // 29 carried columns, ID being the first of them; what is beyond is dropped from the end, so
    // the order of the include list decides what survives.
    return carried.mid(0, kServerIndexColumns - i.keys.size());
}

// The index name carries no schema, as the server puts an index in the schema of its table. That
// is why checkServerPlant() looks it up as schema.name. Keys and carried columns come from the
// same data there, so an index built by this statement compares as equal.
QString serverIndexSql(const PlantIndex &i)
{
    const QStringList included = serverIncluded(i);
    return QStringLiteral("CREATE INDEX %1 ON %2.%3 (%4)%5")
        .arg(i.name, i.schema, i.table, i.keys.join(QStringLiteral(", ")),
             included.isEmpty() ? QString() : QStringLiteral(" INCLUDE (%1)").arg(included.join(QStringLiteral(", "))));
}

// Makes a quoted literal by doubling the apostrophes: D'AGUA becomes 'D''AGUA'. Backslashes pass
// as they are, which fits the server's default of standard_conforming_strings.
QString sqlText(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// The Oracle built-ins that the report's statements use and the server lacks, and the
// host's routines. Package routines are functions PACKAGE__ROUTINE of their schema;
// the procedures (called as BEGIN ...; END;) are procedures. Number arguments are numeric,
// so that a value bound as a number or an integer finds them; keys are compared as bigint,
// so that the tables' indexes serve.
QStringList routineDdl()
{
    // Two lists in step: the target columns of the as-of-date table and the expression that fills
    // each. They end up as the column list and the SELECT list of one INSERT, so entry n of one
    // must belong to entry n of the other.
    QStringList asOfColumns, asOfSelect;
    // Where a label stood is history: these come from the last movement up to the date, not from
    // the label's present row.
    static const QStringList moved{QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("ID_CAMARA"),
                                   QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("ID_PALLET")};
    for (const QString &c : labelColumnNames()) {
        asOfColumns << c;
        // ID_PALLET becomes M.ID_PALLET, and a column outside both special cases is read from the
        // label as L. The two state flags are a constant 0, because the procedure's WHERE clause
        // drops labels whose last movement by that date was EXP or CAN; the label row itself would
        // give today's state.
        if (moved.contains(c))
            asOfSelect << u"M." + c;
        else if (c == u"CANCELADO" || c == u"EXPEDIDO")
            asOfSelect << QStringLiteral("0");
        else
            asOfSelect << u"L." + c;
    }
    // Order matters: the server checks an SQL function's body when it creates it, so last_day
    // stands before add_months and kelda.usuario before ora_user, and the tables must exist
    // already. PL/pgSQL bodies look up tables only when run, so those on pg_temp can be created
    // without them. Worked values: add_months of 30 April by 1 gives 31 May, as a month's end
    // stays one. Mask ##.### turns 12345 into 12.345 and 1234567 into 12.34567, the rest being
    // appended. Format AAMMDD-SSS with 7 March 2024 and sequence 5 gives 240307-005; a longer
    // sequence is not cut.
    return {
        // ---- built-ins
        QStringLiteral(R"(CREATE FUNCTION public.ora_invalid_number(v text) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
BEGIN RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02'; END $$)"),
        // Oracle's TO_NUMBER of one argument; the CASE inlines, so a plain code costs no call.
        QStringLiteral(R"(CREATE FUNCTION public.to_number(v text) RETURNS numeric LANGUAGE sql VOLATILE AS $$
SELECT CASE WHEN v ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN btrim(v)::numeric
            WHEN v IS NULL OR v = '' THEN NULL ELSE public.ora_invalid_number(v) END $$)"),
        QStringLiteral("CREATE FUNCTION public.to_number(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$"),
        QStringLiteral("CREATE FUNCTION public.trunc(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT date_trunc('day', d) $$"),
        QStringLiteral(R"(CREATE FUNCTION public.trunc(d timestamp, fmt text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
SELECT date_trunc(CASE upper(btrim(fmt)) WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
  WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'Y' THEN 'year' WHEN 'YY' THEN 'year'
  WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' ELSE 'day' END, d) $$)"),
        QStringLiteral("CREATE FUNCTION public.round(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT date_trunc('day', d + interval '12 hours') $$"),
        QStringLiteral(R"(CREATE FUNCTION public.last_day(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
SELECT date_trunc('month', d) + interval '1 month - 1 day' + (d - date_trunc('day', d)) $$)"),
        QStringLiteral(R"(CREATE FUNCTION public.add_months(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
SELECT CASE WHEN date_trunc('day', d) = date_trunc('day', public.last_day(d))
            THEN public.last_day(d + make_interval(months => trunc(n)::int))
            ELSE d + make_interval(months => trunc(n)::int) END $$)"),
        QStringLiteral(R"(CREATE FUNCTION public.months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
SELECT CASE WHEN extract(day FROM a) = extract(day FROM b)
              OR (date_trunc('day', a) = date_trunc('day', public.last_day(a)) AND date_trunc('day', b) = date_trunc('day', public.last_day(b)))
            THEN (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
            ELSE (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
                 + (extract(day FROM a) - extract(day FROM b)
                    + extract(epoch FROM ((a - date_trunc('day', a)) - (b - date_trunc('day', b)))) / 86400) / 31 END $$)"),
        QStringLiteral("CREATE FUNCTION public.nvl2(a anyelement, b anycompatible, c anycompatible) RETURNS anycompatible "
                       "LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END $$"),
        // NVL2(NULL, ...): a bare NULL has no type of its own
        QStringLiteral("CREATE FUNCTION public.nvl2(a text, b anycompatible, c anycompatible) RETURNS anycompatible "
                       "LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END $$"),
        // TO_CHAR of a number alone: its shortest text, as Oracle writes it
        QStringLiteral("CREATE FUNCTION public.to_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT trim_scale(v)::text $$"),
        // LPAD and RPAD of a number, or padded with a digit: the number's text, as on Oracle
        QStringLiteral("CREATE FUNCTION public.lpad(v numeric, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.lpad(trim_scale(v)::text, n) $$"),
        QStringLiteral("CREATE FUNCTION public.lpad(v numeric, n integer, pad text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.lpad(trim_scale(v)::text, n, pad) $$"),
        QStringLiteral("CREATE FUNCTION public.lpad(v numeric, n integer, pad numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.lpad(trim_scale(v)::text, n, trim_scale(pad)::text) $$"),
        QStringLiteral("CREATE FUNCTION public.lpad(v text, n integer, pad numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.lpad(v, n, trim_scale(pad)::text) $$"),
        QStringLiteral("CREATE FUNCTION public.rpad(v numeric, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.rpad(trim_scale(v)::text, n) $$"),
        QStringLiteral("CREATE FUNCTION public.rpad(v numeric, n integer, pad text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.rpad(trim_scale(v)::text, n, pad) $$"),
        QStringLiteral("CREATE FUNCTION public.rpad(v numeric, n integer, pad numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.rpad(trim_scale(v)::text, n, trim_scale(pad)::text) $$"),
        QStringLiteral("CREATE FUNCTION public.rpad(v text, n integer, pad numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT pg_catalog.rpad(v, n, trim_scale(pad)::text) $$"),
        // The adapter's decimal reading of a number: the server's numeric is decimal already.
        QStringLiteral("CREATE FUNCTION public.ora_decimal(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$"),
        QStringLiteral("CREATE FUNCTION public.ora_decimal(v double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT v::numeric $$"),

        // ---- session: company, user, national-language settings
        QStringLiteral(R"(CREATE FUNCTION kelda.usuario() RETURNS text LANGUAGE sql STABLE AS $$
SELECT coalesce(nullif(current_setting('est03.usuario', true), ''), upper(session_user)) $$)"),
        // SYSDATE of the routines: the run's clock while a run holds one, else the server's.
        QStringLiteral(R"(CREATE FUNCTION kelda.sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $$
SELECT coalesce(nullif(current_setting('est03.run_clock', true), '')::timestamp, localtimestamp(0)) $$)"),
        QStringLiteral("CREATE FUNCTION public.ora_user() RETURNS text LANGUAGE sql STABLE AS $$ SELECT kelda.usuario() $$"),
        QStringLiteral(R"(CREATE PROCEDURE kelda.pkg_kelda__set_empresa(p_empresa numeric) LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa IS NULL THEN RAISE EXCEPTION 'ORA-20001: Empresa não informada.'; END IF;
  PERFORM set_config('est03.empresa', trunc(p_empresa)::bigint::text, false);
END $$)"),
        QStringLiteral(R"(CREATE FUNCTION kelda.pkg_kelda__get_empresa() RETURNS bigint LANGUAGE sql STABLE AS $$
SELECT coalesce(nullif(current_setting('est03.empresa', true), '')::bigint, 1) $$)"),
        QStringLiteral(R"(CREATE PROCEDURE kelda.set_nls_parameters() LANGUAGE plpgsql AS $$
BEGIN PERFORM set_config('est03.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false); END $$)"),
        QStringLiteral(R"(CREATE FUNCTION kelda.permissao_empresa(p_empresa numeric) RETURNS integer LANGUAGE sql STABLE AS $$
SELECT CASE WHEN EXISTS (SELECT 1 FROM kelda.usuario_empresa WHERE usuario = kelda.usuario()
                         AND codigo_empresa = trunc(p_empresa)::bigint AND p_empresa = trunc(p_empresa))
            THEN 1 ELSE 0 END $$)"),
        // The first known server error whose text occurs in the message; an unknown one speaks for itself.
        QStringLiteral(R"(CREATE FUNCTION kelda.pkg_erro__mensagem_erro(p_texto text) RETURNS text LANGUAGE sql STABLE AS $$
SELECT coalesce((SELECT m.mensagem FROM kelda.mensagem_erro m WHERE m.texto_erro <> ''
                 AND strpos(p_texto, m.texto_erro) > 0 ORDER BY m.id_mensagem_erro LIMIT 1), nullif(p_texto, '')) $$)"),

        // ---- accounting inconsistencies, kept per session until recorded
        QStringLiteral(R"(CREATE PROCEDURE kelda_fis.pkg_inconsistencia_contabil__inclui_inconsistencia(p_empresa numeric,
  p_data timestamp, p_chave text, p_especie text, p_documento text, p_descricao text) LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pg_temp.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (coalesce(trunc(p_empresa)::bigint, kelda.pkg_kelda__get_empresa()), coalesce(p_data, kelda.sysdate()),
          p_chave, p_especie, p_documento, p_descricao);
END $$)"),
        QStringLiteral(R"(CREATE PROCEDURE kelda_fis.pkg_inconsistencia_contabil__verifica_inconsistencia() LANGUAGE plpgsql AS $$
DECLARE n bigint;
BEGIN
  SELECT count(*) INTO n FROM pg_temp.inconsistencia_pendente;
  IF n > 0 THEN
    RAISE EXCEPTION 'ORA-20500: CTB_ONLINE - existem % inconsistência(s) na contabilização on-line.', n;
  END IF;
END $$)"),
        QStringLiteral(R"(CREATE PROCEDURE kelda_fis.pkg_inconsistencia_contabil__grava_inconsistencia() LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kelda_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data,
         CASE WHEN chave ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$' THEN btrim(chave)::numeric END,
         especie, documento, descricao_erro
    FROM pg_temp.inconsistencia_pendente ORDER BY ordem;
END $$)"),
        QStringLiteral(R"(CREATE PROCEDURE kelda_fis.pkg_inconsistencia_contabil__zera_inconsistencia() LANGUAGE plpgsql AS $$
BEGIN DELETE FROM pg_temp.inconsistencia_pendente; END $$)"),

        // ---- the stock as of a date: each label where its last movement on or before the date left it
        QStringLiteral(R"(CREATE PROCEDURE kelda_pcp.pkg_lote_entrada_dtbase__gerar_estoque_data_base(p_almoxarifado numeric,
  p_data timestamp) LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM pg_temp.v_posicao_etiqueta_dbase;
  IF p_data IS NOT NULL THEN
    INSERT INTO pg_temp.v_posicao_etiqueta_dbase (%1)
    SELECT %2 FROM kelda_pcp.lote_entrada L
      JOIN LATERAL (SELECT M2.* FROM kelda_pcp.lote_entrada_movimento M2 WHERE M2.id_lote_entrada = L.id
                      AND M2.data_movimento <= p_data ORDER BY M2.data_movimento DESC, M2.id_movimento DESC LIMIT 1) M ON true
     WHERE L.data_etiqueta <= p_data
       AND (L.data_movimentacao_saida IS NULL OR L.data_movimentacao_saida > p_data OR L.expedido + L.cancelado = 0)
       AND M.tipo_movimento NOT IN ('EXP', 'CAN')
       AND (coalesce(trunc(p_almoxarifado), 0) = 0 OR M.codigo_almoxarifado = trunc(p_almoxarifado)::bigint);
  END IF;
  ANALYZE pg_temp.v_posicao_etiqueta_dbase;
END $$)")
            .arg(asOfColumns.join(QStringLiteral(", ")), asOfSelect.join(QStringLiteral(", "))),

        // ---- texts of the labels
        QStringLiteral(R"(CREATE FUNCTION kelda_pcp.numero_referencia_cliente(p_id numeric) RETURNS text LANGUAGE sql STABLE AS $$
SELECT nullif(o.numero_referencia_cliente, '') FROM kelda_ven.ordem_venda o
 WHERE o.id_ordem_venda = trunc(p_id)::bigint AND p_id = trunc(p_id) $$)"),
        QStringLiteral("CREATE FUNCTION kelda.so_numero(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$"),
        // The company's mask places the code's characters on its '#' positions.
        QStringLiteral(R"(CREATE FUNCTION kelda_pcp.pkg_parametros__reformata_cod_rastreabilidade(p_empresa numeric, p_codigo text)
  RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE mask text; result text := ''; i int := 1; c text;
BEGIN
  IF p_codigo IS NULL OR p_codigo = '' THEN RETURN NULL; END IF;
  IF p_empresa IS NOT NULL THEN
    SELECT mascara_rastreabilidade INTO mask FROM kelda_pcp.parametros WHERE codigo_empresa = trunc(p_empresa)::bigint;
  END IF;
  IF mask IS NULL OR mask = '' THEN RETURN p_codigo; END IF;
  FOREACH c IN ARRAY regexp_split_to_array(mask, '') LOOP
    EXIT WHEN i > length(p_codigo);
    IF c = '#' THEN result := result || substr(p_codigo, i, 1); i := i + 1; ELSE result := result || c; END IF;
  END LOOP;
  RETURN nullif(result || substr(p_codigo, i), '');
END $$)"),
        // AAAA/AA year, MM month, DD day, a run of P the product code, a run of S the sequence.
        QStringLiteral(R"(CREATE FUNCTION kelda_pcp.pkg_lote_separacao__etiqueta_lote(p_data timestamp, p_produto text,
  p_sequencia numeric, p_formato text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text := coalesce(nullif(p_formato, ''), 'AAMMDD-SSS'); n int; i int := 1; run int; c text;
        result text := ''; piece text;
BEGIN
  IF p_data IS NULL OR p_sequencia IS NULL THEN RETURN NULL; END IF;
  n := length(f);
  WHILE i <= n LOOP
    c := substr(f, i, 1);
    run := 1;
    WHILE i + run <= n AND substr(f, i + run, 1) = c LOOP run := run + 1; END LOOP;
    IF c = 'A' AND run >= 4 THEN
      result := result || lpad(extract(year FROM p_data)::int::text, 4, '0'); run := 4;
    ELSIF c = 'A' AND run >= 2 THEN
      result := result || lpad((extract(year FROM p_data)::int % 100)::text, 2, '0'); run := 2;
    ELSIF c = 'M' AND run >= 2 THEN
      result := result || to_char(p_data, 'MM'); run := 2;
    ELSIF c = 'D' AND run >= 2 THEN
      result := result || to_char(p_data, 'DD'); run := 2;
    ELSIF c = 'P' OR c = 'S' THEN
      piece := CASE WHEN c = 'P' THEN coalesce(p_produto, '') ELSE trunc(p_sequencia)::bigint::text END;
      result := result || CASE WHEN length(piece) >= run THEN piece ELSE lpad(piece, run, '0') END;
    ELSE
      result := result || substr(f, i, run);
    END IF;
    i := i + run;
  END LOOP;
  RETURN nullif(result, '');
END $$)"),
    };
}

// The day count of the file as the server's timestamp text.
QByteArray timestampText(double days)
{
    // Written to the whole second, which is the precision of the timestamp(0) columns that receive
    // it.
    return est03::datetime::fromDayCount(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// One value in COPY's text form.
void appendCopyValue(QByteArray &line, sqlite3_stmt *s, int col, bool date)
{
    // Decides by the class of the stored value, not the declared type, since SQLite lets one
    // column hold different classes. The date flag matters just for numbers; text found in a DATE
    // column goes out as text, for the server to parse.
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        // COPY's mark for NULL. An empty text writes nothing between the separators instead, so
        // the two stay distinct on the server.
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        // A whole day count arrives as an integer and still has to become a timestamp; sent as a
        // bare number it would not parse as one.
        if (date)
            line += timestampText(double(sqlite3_column_int64(s, col)));
        else
            line += QByteArray::number(sqlite3_column_int64(s, col));
        return;
    case SQLITE_FLOAT: {
        // A sum such as 0.1 + 0.2, held as 0.30000000000000004, goes out as 0.3.
        const double v = sqlite3_column_double(s, col);
        // A number as the plant wrote it: 15 digits give back the decimal the double stands for.
        line += date ? timestampText(v) : QByteArray::number(v, 'g', 15);
        return;
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(s, col));
        // The literal yields two backslashes and an x: COPY reduces the pair to one, and the
        // server then reads \x as the start of hex bytea. The bytes 0A FF travel as \\x0aff, and
        // an empty blob as the bare prefix.
        line += "\\\\x" + QByteArray(reinterpret_cast<const char *>(p), sqlite3_column_bytes(s, col)).toHex();
        return;
    }
    default: {
        // The text is fetched before its length, as the call may convert the value and
        // sqlite3_column_bytes() then counts the UTF-8 bytes of the converted form.
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        const int n = sqlite3_column_bytes(s, col);
        for (int i = 0; i < n; ++i) {
            // Tab and newline separate fields and rows in COPY, and a backslash opens an escape,
            // so inside a value they must be escaped or the row would split. Going byte by byte is
            // sound for UTF-8, because the bytes of a multi-byte character are all above the ASCII
            // range.
            switch (t[i]) {
            case '\\': line += "\\\\"; break;
            case '\t': line += "\\t"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            default: line += t[i];
            }
        }
    }
    }
}

// Streams one table through COPY: open it, send encoded rows in blocks, close it, then collect the
// verdict. The target table must exist, and the connection accepts no other command in between.
void copyTable(pg_conn *conn, sqlite3 *db, const Table &t)
{
    // The same list names the columns in COPY and in the SELECT, which fixes the field order on
    // both sides; dates runs parallel to it by position.
    QStringList names;
    std::vector<bool> dates;
    for (const Column &c : t.columns) {
        names << c.name;
        dates.push_back(c.type == u"DATE");
    }
    {
        Result r(PQexec(conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(serverName(t.name), names.join(u','))
                                  .toUtf8()
                                  .constData()));
        // A COPY FROM STDIN that was accepted answers with this state rather than with command-ok;
        // from here on the server waits for data.
        if (PQresultStatus(r.get()) != PGRES_COPY_IN)
            throw PlantDbError(serverMessage(conn, r.get()));
    }
    Stmt s = prepare(db, QStringLiteral("SELECT %1 FROM main.%2").arg(names.join(u','), t.name));
    QByteArray buffer;
    // There is no result object while data is flowing, so the message comes from the connection.
    // Clearing the buffer afterwards lets the next rows start a new block.
    auto flush = [&] {
        if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            throw PlantDbError(serverMessage(conn, nullptr));
        buffer.clear();
    };
    while (step(db, s.get())) {
        // The tab goes before every field but the first; a trailing one would count as one more
        // column and the server would refuse the row.
        for (int c = 0; c < int(names.size()); ++c) {
            if (c)
                buffer += '\t';
            appendCopyValue(buffer, s.get(), c, dates[size_t(c)]);
        }
        buffer += '\n';
        // Tested after a complete row, so memory stays at about 1 MiB plus one row, however large
        // the table.
        if (buffer.size() > (1 << 20))
            flush();
    }
    // Sends what is left below the threshold. An empty table sends no data at all, and its COPY
    // simply ends with zero rows.
    if (!buffer.isEmpty())
        flush();
    // The null argument means a normal end; a text there would make the server abandon the COPY.
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw PlantDbError(serverMessage(conn, nullptr));
    // Sending merely hands data over, so a value the server cannot convert or a broken constraint
    // shows here. The table's name is added because the server's primary message need not contain
    // it.
    Result r(PQgetResult(conn));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw PlantDbError(QStringLiteral("%1: %2").arg(serverName(t.name), serverMessage(conn, r.get())));
    // libpq regards a command as finished when PQgetResult() returns null, so the rest is read
    // before the next command.
    while (PGresult *more = PQgetResult(conn))
        PQclear(more);
}

} // namespace

// What a session must run before it uses the routines: the temporary tables they read and write,
// and the user name that kelda.usuario() reports. Temporary tables and these settings end with the
// session, so every new connection needs them again.
QStringList serverSessionStatements()
{
    // Unset and blank count alike and give KELDA. Upper case matches the fallback in
    // kelda.usuario(), which raises session_user in the same way.
    QString user = qEnvironmentVariable("EST03_DB_USER").trimmed().toUpper();
    if (user.isEmpty())
        user = QStringLiteral("KELDA");
    static const QRegularExpression type(QStringLiteral("\\b(INTEGER|NUMBER|TEXT|DATE|BLOB)\\b"));
    // The as-of-date table has the label table's columns, translated by the same type rule as in
    // schemaDdl(). The statement below adds the primary key on id itself, so this list must not
    // declare one.
    QString dbase = labelColumnsDdl();
    QString typed;
    qsizetype from = 0;
    for (auto it = type.globalMatch(dbase); it.hasNext();) {
        const auto m = it.next();
        typed += dbase.mid(from, m.capturedStart() - from) + serverType(m.captured(1));
        from = m.capturedEnd();
    }
    typed += dbase.mid(from);
    QString create;
    // Takes just the indexes marked as session ones, which createServerDemo() leaves out since
    // their tables do not exist outside a session. They stand inside the IF of the block, so a
    // repeated run does not try to create them again.
    for (const PlantIndex &i : plantIndexes())
        if (i.session)
            create += QStringLiteral("  CREATE INDEX %1 ON pg_temp.%2 (%3);\n")
                          .arg(i.name, i.table, i.keys.join(QStringLiteral(", ")));
    // A block, so that a session prepared before (the host's, then the library's) hears no notices.
    return {
        QStringLiteral(R"(DO $est03$ BEGIN
IF to_regclass('pg_temp.clausula_in') IS NULL THEN
  CREATE TEMP TABLE clausula_in (chave bigint NOT NULL, numero numeric, caracter text, data timestamp(0));
  CREATE TEMP TABLE v_posicao_etiqueta_dbase (%1, PRIMARY KEY (id));
  CREATE TEMP TABLE inconsistencia_pendente (ordem bigserial, codigo_empresa bigint, data timestamp(0), chave text,
    especie text, documento text, descricao_erro text);
%2END IF;
END $est03$)")
            .arg(typed, create),
        QStringLiteral("SELECT set_config('est03.usuario', %1, false)").arg(sqlText(user)),
    };
}

bool serverHoldsPlant(pg_conn *conn)
{
    // to_regclass() gives NULL for an unknown table or schema instead of raising an error, so an
    // empty database answers f. This one table stands for the whole plant.
    Result r = rows(conn, QStringLiteral("SELECT to_regclass('kelda_pcp.lote_entrada') IS NOT NULL"));
    return PQntuples(r.get()) == 1 && *PQgetvalue(r.get(), 0, 0) == 't';
}

// Expects a connection with no open transaction, as it starts and commits its own and finishes
// with VACUUM, which the server refuses inside one. Until the COMMIT a failure leaves the server
// as it was.
DemoSummary createServerDemo(pg_conn *conn, const DemoOptions &options, const std::function<void(const QString &)> &progress)
{
    // Calling an empty std::function would throw, so progress is optional through this wrapper.
    auto say = [&](const QString &what) {
        if (progress)
            progress(what);
    };
    // Asked first, before time is spent on generating a plant that could not be stored.
    if (serverHoldsPlant(conn))
        throw PlantDbError(QStringLiteral("the database already holds a plant; create the demo plant in an empty database"));
    // The embedded plant of the same options, copied: the same content on both engines.
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("est03-demo.XXXXXX")));
    if (!dir.isValid())
        throw PlantDbError(QStringLiteral("cannot make a temporary folder: %1").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    // The handle takes over raw before rc is tested, because SQLite usually returns a connection
    // even when opening fails. It is declared after dir and so destroyed before the folder is.
    DbHandle db(raw);
    if (rc != SQLITE_OK)
        throwDb(raw, path);
    // The file is thrown away after the copy, so it needs no rollback journal. The page size has
    // to be set before the first table is written, hence before install().
    exec(db.get(), QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA page_size = 8192"));
    install(db.get());
    say(QStringLiteral("generating the plant"));
    DemoOptions copied = options;
    // The file is just read from end to end, so its indexes would be wasted work; the server's are
    // built from plantIndexes() below.
    copied.withIndexes = false;
    const DemoSummary summary = generateDemoPlant(db.get(), copied);

    run(conn, QStringLiteral("BEGIN"));
    try {
        // LOCAL limits the setting to this transaction, so the caller's connection has its own
        // level back after COMMIT or ROLLBACK.
        run(conn, QStringLiteral("SET LOCAL client_min_messages = warning"));
        say(QStringLiteral("creating the schema and routines"));
        // Schemas and tables come before the routines, whose SQL bodies are checked against them
        // at creation.
        for (const QString &ddl : schemaDdl(db.get()) + routineDdl())
            run(conn, ddl);
        // Rows are loaded before the secondary indexes exist, so each index is built once over the
        // full table instead of being updated row by row.
        for (const Table &t : fileTables(db.get())) {
            say(QStringLiteral("copying %1").arg(serverName(t.name)));
            copyTable(conn, db.get(), t);
        }
        for (const PlantIndex &i : plantIndexes())
            if (!i.session) {
                say(QStringLiteral("index %1.%2").arg(i.schema, i.name));
                run(conn, serverIndexSql(i));
            }
        // The server's own index check, where the server has it and we may add it.
        run(conn, QStringLiteral("SAVEPOINT amcheck"));
        try {
            // Creating an extension can fail for lack of rights or because it is not installed on
            // the server. In PostgreSQL one failed command blocks the rest of a transaction, so
            // the savepoint keeps such a failure from costing the whole plant; checkServerPlant()
            // then reports the check as not run.
            run(conn, QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
            run(conn, QStringLiteral("RELEASE amcheck"));
        } catch (const PlantDbError &) {
            run(conn, QStringLiteral("ROLLBACK TO amcheck"));
        }
        run(conn, QStringLiteral("COMMIT"));
    } catch (...) {
        // The outcome is not looked at, so the exception passed on is the one that stopped the
        // creation. The temporary Result frees what PQexec returns.
        Result(PQexec(conn, "ROLLBACK"));
        throw;
    }
    // From here on the plant is committed: an error in the step below reaches the caller, but the
    // data stays.
    say(QStringLiteral("statistics for the planner"));
    // VACUUM as well: the stock index's pages are then read without the table's.
    run(conn, QStringLiteral("VACUUM ANALYZE"));
    return summary;
}

// Collects deviations in the returned lists instead of stopping at the first; it throws when a
// catalogue query itself fails. The comparison runs from the expected schema to the server, so
// additional tables or columns there are not reported.
ServerCheck checkServerPlant(pg_conn *conn)
{
    ServerCheck out;
    // The expected schema: the embedded one, as the server holds it.
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // No DbHandle owns raw yet, so it is closed by hand; sqlite3_close() accepts null.
        sqlite3_close(raw);
        throw PlantDbError(QStringLiteral("out of memory"));
    }
    DbHandle ref(raw);
    // Only this database's catalogue is read, so it is never filled with rows.
    createSchema(ref.get());
    for (const Table &t : fileTables(ref.get())) {
        const QString name = serverName(t.name);
        // An unknown table makes to_regclass() NULL and the query empty, not an error. Positive
        // attnum leaves out the system columns, and dropped columns are filtered because the
        // catalogue keeps their entries. format_type() includes the modifier, so a timestamp
        // without (0) counts as different.
        Result r = rows(conn, QStringLiteral("SELECT upper(attname), format_type(atttypid, atttypmod) FROM pg_attribute "
                                             "WHERE attrelid = to_regclass(%1) AND attnum > 0 AND NOT attisdropped")
                                  .arg(sqlText(name)));
        QHash<QString, QString> have;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            have.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)), QString::fromUtf8(PQgetvalue(r.get(), i, 1)));
        // One fault for the table is enough; going on would add one for each of its columns.
        if (have.isEmpty()) {
            out.schemaFaults << QStringLiteral("missing table %1").arg(name);
            continue;
        }
        for (const Column &c : t.columns) {
            if (!have.contains(c.name))
                out.schemaFaults << QStringLiteral("%1 lacks column %2").arg(name, c.name);
            else if (have.value(c.name) != serverType(c.type))
                out.schemaFaults << QStringLiteral("%1.%2 is %3, expected %4")
                                        .arg(name, c.name, have.value(c.name), serverType(c.type));
        }
    }
    // Asked separately because fileTables() lists tables and no views. It tests that the view
    // exists and not its columns.
    if (Result v = rows(conn, QStringLiteral("SELECT to_regclass('kelda.v_posicao_etiqueta') IS NULL"));
        *PQgetvalue(v.get(), 0, 0) == 't')
        out.schemaFaults << QStringLiteral("missing view KELDA.V_POSICAO_ETIQUETA");
    // Each routine by its name.
    static const QRegularExpression routine(QStringLiteral("^CREATE (?:FUNCTION|PROCEDURE) ([a-z_]+)\\.([a-z_]+)\\("));
    // The names are taken from the DDL itself, so there is no second list to maintain. The count
    // covers overloads: public.lpad has four here, and a fault is noted at zero.
    for (const QString &ddl : routineDdl()) {
        const auto m = routine.match(ddl);
        if (!m.hasMatch())
            continue;
        Result r = rows(conn, QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                             "WHERE n.nspname = %1 AND p.proname = %2")
                                  .arg(sqlText(m.captured(1)), sqlText(m.captured(2))));
        if (QByteArray(PQgetvalue(r.get(), 0, 0)) == "0")
            out.schemaFaults << QStringLiteral("missing routine %1.%2").arg(m.captured(1).toUpper(), m.captured(2).toUpper());
    }
    // The indexes, keys and carried columns in order.
    QStringList checked;
    for (const PlantIndex &i : plantIndexes()) {
        if (i.session)
            continue;
        const QString name = i.schema + u'.' + i.name;
        // indkey holds the key columns and then the INCLUDE columns, and indnkeyatts counts the
        // keys. With 2 keys and 2 carried columns, positions 1 and 2 come back as t, 3 and 4 as f.
        // The table is part of the condition, so an index of that name on another table yields no
        // rows and counts as missing. The ordering is needed because the lists are compared
        // position by position.
        Result r = rows(conn, QStringLiteral("SELECT upper(a.attname), k.n <= x.indnkeyatts FROM pg_index x "
                                             "JOIN pg_class t ON t.oid = x.indrelid "
                                             "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY k(attnum, n) "
                                             "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
                                             "WHERE x.indexrelid = to_regclass(%1) AND t.oid = to_regclass(%2) ORDER BY k.n")
                                  .arg(sqlText(name), sqlText(i.schema + u'.' + i.table)));
        QStringList keys, carried;
        for (int n = 0; n < PQntuples(r.get()); ++n)
            (*PQgetvalue(r.get(), n, 1) == 't' ? keys : carried) << QString::fromUtf8(PQgetvalue(r.get(), n, 0));
        // An index that is absent returns no rows and so has no keys; one that is there but
        // differs in a column or in its order gets the other message.
        if (keys.isEmpty())
            out.indexFaults << QStringLiteral("missing index %1.%2 on %3 (%4)")
                                   .arg(i.schema, i.name, i.table, i.keys.join(QStringLiteral(", ")));
        else if (keys != i.keys || carried != serverIncluded(i))
            out.indexFaults << QStringLiteral("different index %1.%2 on %3 (%4)")
                                   .arg(i.schema, i.name, i.table, i.keys.join(QStringLiteral(", ")));
        else
            checked << name;
    }
    // With a table or column missing this query could fail and throw, and the faults gathered so
    // far would be lost with it.
    if (out.schemaFaults.isEmpty()) {
        Result r = rows(conn, QStringLiteral("SELECT tipo, count(*) FROM kelda_pcp.lote_entrada GROUP BY tipo ORDER BY tipo"));
        for (int n = 0; n < PQntuples(r.get()); ++n)
            out.labelsByType.append({QString::fromUtf8(PQgetvalue(r.get(), n, 0)),
                                     QByteArray(PQgetvalue(r.get(), n, 1)).toLongLong()});
    }
    // The extension may sit in any schema, perhaps one outside the search path, so its schema is
    // looked up and put before the function's name.
    Result ext = rows(conn, QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
                                           "WHERE e.extname = 'amcheck'"));
    if (PQntuples(ext.get()) == 0) {
        out.indexCheck = QStringLiteral("amcheck is not installed in this database: the server's index check was not run");
    } else {
        const QString schema = QString::fromUtf8(PQgetvalue(ext.get(), 0, 0));
        QStringList faults;
        // Goes through the indexes that matched their definition; missing or different ones are in
        // indexFaults already.
        for (const QString &name : checked) {
            // Calls PQexec directly because rows() would throw: here an error is a finding about
            // one index, and the loop goes on to the next. The second argument asks the server to
            // verify as well that the table's rows have their entries in the index.
            Result r(PQexec(conn, QStringLiteral("SELECT %1.bt_index_check(%2::regclass, true)")
                                      .arg(schema, sqlText(name))
                                      .toUtf8()
                                      .constData()));
            if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
                faults << QStringLiteral("%1: %2").arg(name.toUpper(), serverMessage(conn, r.get()));
        }
        // The number in the good case is that of the indexes examined, so it is lower than planned
        // when some are listed in indexFaults.
        out.indexCheckFailed = !faults.isEmpty();
        out.indexCheck = faults.isEmpty() ? QStringLiteral("amcheck: %1 indexes ok").arg(checked.size())
                                          : QStringLiteral("amcheck: %1").arg(faults.join(QStringLiteral("; ")));
    }
    return out;
}

} // namespace plantdb
