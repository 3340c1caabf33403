// One table of Oracle statements, each run through Query on the embedded engine and on a
// private PostgreSQL server: the same answers.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Query.h"
#include "platform/db/StatementAdapter.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include "PgCluster.h"
#include "QueryRows.h"
#include "TestPlant.h"

#include <QtTest>

#include <libpq-fe.h>

#include <memory>

using namespace est03::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// The rows of the fixture, as both engines hold them.
const char *const kRows = "INSERT INTO KELDA_VEN__LINHA VALUES (1, 10, 'Bovinos'), (2, 20, 'Suínos');"
                          "INSERT INTO KELDA_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                          "SEQUENCIAL_LINHA, PESO_MEDIO) VALUES (1, '123', 'Picanha', 1, 1.25), "
                          "(2, '77', 'Alcatra', 1, NULL), (3, '5', 'lombo', 2, 20);"
                          "INSERT INTO KELDA_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES "
                          "(1, 1, 'Câmara 1'), (2, 2, NULL);";

// The same tables on the server, each host schema a schema, and the company routines
// (a setting of the session).
const char *const kServerSchema = R"(
CREATE SCHEMA kelda; CREATE SCHEMA kelda_ven; CREATE SCHEMA kelda_mat;
CREATE TABLE kelda_ven.linha (sequencial_linha int8 PRIMARY KEY, codigo_linha int8, descricao varchar(40));
CREATE TABLE kelda_ven.produto (sequencial_produto int8 PRIMARY KEY, codigo_produto varchar(20), descricao varchar(60),
  sequencial_linha int8, peso_medio numeric);
CREATE TABLE kelda_mat.camara (id_camara int8 PRIMARY KEY, codigo_camara int8, descricao varchar(40));
CREATE TABLE kelda_ven.ordem_venda (id_ordem_venda int8 PRIMARY KEY, data_emissao timestamp(0));
CREATE FUNCTION kelda.pkg_kelda__get_empresa() RETURNS int8 LANGUAGE sql
  AS $$ SELECT coalesce(nullif(current_setting('est03.empresa', true), '')::int8, 1) $$;
CREATE PROCEDURE kelda.pkg_kelda__set_empresa(empresa int8) LANGUAGE sql
  AS $$ SELECT set_config('est03.empresa', empresa::text, false) $$;
INSERT INTO kelda_ven.linha VALUES (1, 10, 'Bovinos'), (2, 20, 'Suínos');
INSERT INTO kelda_ven.produto VALUES (1, '123', 'Picanha', 1, 1.25), (2, '77', 'Alcatra', 1, NULL), (3, '5', 'lombo', 2, 20);
INSERT INTO kelda_mat.camara VALUES (1, 1, 'Câmara 1'), (2, 2, NULL);
INSERT INTO kelda_ven.ordem_venda VALUES (1, '2026-01-01'), (2, NULL);
)";

// Lets unique_ptr close a connection. PQconnectdb hands back an object even when connecting
// failed, and that one needs PQfinish too.
struct PgConnDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
// A result must be cleared whether its command succeeded or not; holding it in PgResult covers the
// early returns of the QVERIFY macros.
struct PgResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// Values bound by name: qint64 as an integer, double as a number, QDate as a date.
using Values = QList<QPair<QString, QVariant>>;

// The statement's text must be set before this call, since the parameters are looked up by name. A
// plain int matches none of the typed branches and would be bound as text, which is why the tables
// write qint64(5) and not 5.
void bindValues(Query &q, const Values &values)
{
    for (const auto &[name, v] : values) {
        Param &p = q.paramByName(name);
        // Tested first because an invalid QVariant has no type and would otherwise fall through to
        // the text branch.
        if (!v.isValid())
            p.setNull();
        else if (v.typeId() == QMetaType::QDate)
            p.setDate(v.toDate());
        else if (v.typeId() == QMetaType::Double)
            p.setFloat(v.toDouble());
        else if (v.typeId() == QMetaType::LongLong)
            p.setInteger(v.toLongLong());
        else
            p.setText(v.toString());
    }
}

// The rows of the statement on the database component of that name, as a grid shows them.
QString rowsOn(const QString &database, const QString &sql, const Values &values)
{
    // The component is chosen by name alone, so the same statement and values can go to either
    // engine.
    Query q(database);
    q.setSqlText(sql);
    bindValues(q, values);
    return rowsOf(q);
}

void execOn(const QString &database, const QString &sql, const Values &values = {})
{
    Query q(database);
    q.setSqlText(sql);
    bindValues(q, values);
    q.execSql();
}

// Names by which a Query finds its database. The server's is given to m_server in initTestCase.
const QString kEmbedded = u"Data_Base"_s;
const QString kServer = u"Server"_s;

} // namespace

// Both engines are loaded with the same rows once, in initTestCase, and the tests share them. A
// test that writes has to put the rows back, because the others compare counts and lists over the
// same tables.
class TestDialects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void sameAnswers_data();
    void sameAnswers();
    void writesAndCalls();
    void serverText_data();
    void serverText();

private:
    // Owns the connection that m_server works on, so it must outlive m_server. cleanupTestCase
    // drops m_server first, and the order of these members does the same on destruction.
    std::unique_ptr<PGconn, PgConnDeleter> m_pg;
    std::unique_ptr<TestPlant> m_plant;
    std::unique_ptr<Database> m_server;
};

void TestDialects::initTestCase()
{
    est03::datetime::setClockShiftSeconds(0);
    m_plant = std::make_unique<TestPlant>();
    // These rows use the embedded engine's own table names, with a double underscore. The two
    // statements after them are in Oracle form, with schema and table separated by a dot.
    m_plant->run(QString::fromUtf8(kRows));
    m_plant->exec(u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DATA_EMISSAO) VALUES (1, DATE '2026-01-01')"_s);
    // An order without a date, so that the date tests also meet a NULL in the column.
    m_plant->exec(u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA) VALUES (2)"_s);
    PG_CLUSTER_REQUIRED();
    const QString conninfo = PgCluster::instance().createDatabase();
    QVERIFY2(!conninfo.isEmpty(), qPrintable(PgCluster::instance().error()));
    m_pg.reset(PQconnectdb(conninfo.toUtf8().constData()));
    // Connection errors are kept in the object and not returned, so the status has to be asked
    // for.
    QCOMPARE(PQstatus(m_pg.get()), CONNECTION_OK);
    // The whole script goes in one call. The server stops at the first error and PQexec returns
    // the last result, so this one check covers every statement in it.
    PgResult r(PQexec(m_pg.get(), kServerSchema));
    QVERIFY2(PQresultStatus(r.get()) == PGRES_COMMAND_OK, PQresultErrorMessage(r.get()));
    m_server = std::make_unique<Database>();
    m_server->setDatabaseName(kServer);
    // The component shares m_pg's session. The company number set by SET_EMPRESA is a setting of
    // that session, so later queries on kServer can read it.
    m_server->adoptServerHandle(m_pg.get());
}

void TestDialects::cleanupTestCase()
{
    // Dropped here while the connection is still open; m_pg and m_plant go with the test object.
    m_server.reset();
}

void TestDialects::cleanup()
{
    est03::datetime::setClockShiftSeconds(0);
}

// The answer is the whole result as one text: rows separated by ; and columns by |, with - for
// NULL. "Câmara 1;sem" is two rows of one column.
void TestDialects::sameAnswers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("answer");

    // Counted back from the plant's clock and not from the workstation's date, which may be
    // another day.
    const QDate fiveDaysAgo = est03::datetime::fromDayCount(est03::datetime::serverDayCount()).date().addDays(-5);

    // DECODE
    QTest::newRow("decode matches null with null")
        << u"SELECT DECODE(C.DESCRICAO, NULL, 'sem', C.DESCRICAO) FROM KELDA_MAT.CAMARA C ORDER BY C.ID_CAMARA"_s
        << Values{} << u"Câmara 1;sem"_s;
    // Oracle takes '' for NULL, so this search value matches the second chamber, whose description
    // is NULL.
    QTest::newRow("decode of '' is the null branch")
        << u"SELECT DECODE(C.DESCRICAO, '', 'Sem Câmara', C.DESCRICAO) FROM KELDA_MAT.CAMARA C ORDER BY C.ID_CAMARA"_s
        << Values{} << u"Câmara 1;Sem Câmara"_s;
    // The first result, 'dez', makes the whole expression text, so 0 comes out as '0'. A plain
    // CASE on the server would settle on integer and fail to read 'dez' as a number.
    QTest::newRow("decode takes the first result's type")
        << u"SELECT DECODE(L.CODIGO_LINHA, 10, 'dez', 0) FROM KELDA_VEN.LINHA L ORDER BY L.SEQUENCIAL_LINHA"_s
        << Values{} << u"dez;0"_s;
    // With L = 0 the column is compared with itself, which holds for all three products.
    QTest::newRow("decode of a parameter, all")
        << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = DECODE(:L, 0, P.SEQUENCIAL_LINHA, :L)"_s
        << Values{{u"L"_s, 0.0}} << u"3"_s;
    QTest::newRow("decode of a parameter, one line")
        << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = DECODE(:L, 0, P.SEQUENCIAL_LINHA, :L)"_s
        << Values{{u"L"_s, 2.0}} << u"1"_s;
    // An optional filter on a column with NULLs: "every row" still leaves out the NULLs.
    const QString opcional = u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.PESO_MEDIO = DECODE(:M, 0, P.PESO_MEDIO, :M) "
                             "AND P.SEQUENCIAL_PRODUTO > 0"_s;
    // Product 2 has no PESO_MEDIO, and NULL = NULL is not true, so 2 of the 3 rows count. A
    // rewrite that simply dropped the condition for 0 would answer 3.
    QTest::newRow("optional filter, every row") << opcional << Values{{u"M"_s, 0.0}} << u"2"_s;
    QTest::newRow("optional filter, one value") << opcional << Values{{u"M"_s, 20.0}} << u"1"_s;
    // A null M does not match 0, so DECODE returns M itself, and no row equals NULL.
    QTest::newRow("optional filter, a null parameter") << opcional << Values{{u"M"_s, QVariant()}} << u"0"_s;
    // Summing the keys shows which rows were found, not just how many: product 2 through the
    // default and product 3 through its own 20, so 2 + 3 = 5.
    QTest::newRow("nvl equal to its default")
        << u"SELECT SUM(P.SEQUENCIAL_PRODUTO) FROM KELDA_VEN.PRODUTO P WHERE NVL(P.PESO_MEDIO, 20) = 20"_s << Values{}
        << u"5"_s;
    // The default is 1 here, so the row with NULL must stay out and product 3 alone is left.
    QTest::newRow("nvl equal to another value")
        << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE NVL(P.PESO_MEDIO, 1) = 20"_s << Values{} << u"1"_s;
    QTest::newRow("nvl of a text, equal to its default")
        << u"SELECT COUNT(*) FROM KELDA_MAT.CAMARA C WHERE NVL(C.DESCRICAO, 'Câmara 1') = 'Câmara 1' OR C.ID_CAMARA = 9"_s
        << Values{} << u"2"_s;
    // The default '' is itself NULL, so both sides of the comparison can be NULL and even the
    // chamber without a description is not found.
    QTest::newRow("nvl to '', never equal")
        << u"SELECT COUNT(*) FROM KELDA_MAT.CAMARA C WHERE NVL(C.DESCRICAO, '') = ''"_s << Values{} << u"0"_s;
    // No match and no default gives NULL, not an error or an empty text.
    QTest::newRow("decode without a default") << u"SELECT DECODE(3, 1, 'um') FROM DUAL"_s << Values{} << u"-"_s;

    // '' is NULL
    QTest::newRow("'' is null") << u"SELECT CASE WHEN '' IS NULL THEN 1 ELSE 0 END FROM DUAL"_s << Values{} << u"1"_s;
    QTest::newRow("nvl of ''") << u"SELECT NVL('', 'vazio') FROM DUAL"_s << Values{} << u"vazio"_s;

    // dates
    QTest::newRow("whole days between dates")
        << u"SELECT TRUNC(TIMESTAMP '2026-03-01 01:00:00') - TRUNC(TIMESTAMP '2026-02-27 23:00:00') FROM DUAL"_s
        << Values{} << u"2"_s;
    // D is bound as a date. TRUNC takes the time of day off SYSDATE, so the difference is a whole
    // 5 at any hour.
    QTest::newRow("days in stock from the clock")
        << u"SELECT TRUNC(SYSDATE) - TRUNC(:D) FROM DUAL"_s << Values{{u"D"_s, fiveDaysAgo}} << u"5"_s;
    // Days in stock as a range of days: whole days, fractional bounds, a time of day.
    const QString diasEntre = u"SELECT COUNT(*) FROM KELDA_VEN.ORDEM_VENDA O WHERE (TRUNC(:HOJE) - TRUNC(O.DATA_EMISSAO)) "
                              "BETWEEN :A AND :B"_s;
    // The same range over a column from a sub-select, at 23:30. Without TRUNC the day would be 4
    // and a bit. The closing AND 1 = 1 puts another AND right behind the BETWEEN's own, so the
    // rewrite has to find where the range ends.
    const QString diasComHora = u"SELECT COUNT(*) FROM (SELECT TIMESTAMP '2026-01-01 23:30:00' D FROM DUAL) X "
                                "WHERE (TRUNC(:HOJE) - TRUNC(X.D)) BETWEEN :A AND :B AND 1 = 1"_s;
    // Five days after the 01/01/2026 of both statements, so the ranges below are all placed around
    // 5. The order without a date is in none of them.
    const QDate hoje(2026, 1, 6);
    struct Faixa
    {
        const char *nome;
        // Held as QVariant so that a bound can be bound as an integer or as a number with a
        // fraction.
        QVariant a, b;
        const char *resposta;
    };
    // Day differences are whole, so the lower bound rounds up and the upper one down. 4.5 to 5.5
    // becomes 5 to 5 and finds the row; 5.1 to 5.9 becomes 6 to 5, which is empty. The far bounds
    // lie outside what a timestamp can hold, so they must be limited before they are turned into
    // dates.
    for (const Faixa &f : {Faixa{"exact day", qint64(5), qint64(5), "1"}, Faixa{"before it", qint64(0), qint64(4), "0"},
                           Faixa{"after it", qint64(6), qint64(9999), "0"}, Faixa{"fractions around it", 4.5, 5.5, "1"},
                           Faixa{"fractions beside it", 5.1, 5.9, "0"}, Faixa{"negative to it", -3.0, 5.0, "1"},
                           Faixa{"inverted", qint64(6), qint64(4), "0"}, Faixa{"far bounds", -1e12, 1e12, "1"}}) {
        QTest::addRow("days in stock, %s", f.nome)
            << diasEntre << Values{{u"HOJE"_s, hoje}, {u"A"_s, f.a}, {u"B"_s, f.b}} << QString::fromLatin1(f.resposta);
        QTest::addRow("days in stock with a time, %s", f.nome)
            << diasComHora << Values{{u"HOJE"_s, hoje}, {u"A"_s, f.a}, {u"B"_s, f.b}} << QString::fromLatin1(f.resposta);
    }
    // 2026 is not a leap year: 28/02, then 01/03.
    QTest::newRow("date plus days") << u"SELECT DATE '2026-02-27' + 2 FROM DUAL"_s << Values{} << u"01/03/2026"_s;
    // A quarter of a day is 6 hours, and a result with a time of day is shown with it.
    QTest::newRow("date minus part of a day")
        << u"SELECT TIMESTAMP '2026-03-01 12:00:00' - 0.25 FROM DUAL"_s << Values{} << u"01/03/2026 06:00:00"_s;
    // Neither operand has a type in the text. That this is a date plus days is known only from the
    // values bound.
    QTest::newRow("date plus a parameter") << u"SELECT :D + :N FROM DUAL"_s
                                           << Values{{u"D"_s, QDate(2026, 12, 31)}, {u"N"_s, qint64(1)}} << u"01/01/2027"_s;
    // One day and 12 hours: the difference is a number of days, not an interval.
    QTest::newRow("date minus date") << u"SELECT TIMESTAMP '2026-03-02 12:00:00' - DATE '2026-03-01' FROM DUAL"_s
                                     << Values{} << u"1.5"_s;
    // The second order has no date, and NULL plus a day stays NULL.
    QTest::newRow("date column plus days")
        << u"SELECT O.DATA_EMISSAO + 1 FROM KELDA_VEN.ORDEM_VENDA O ORDER BY O.ID_ORDEM_VENDA"_s << Values{}
        << u"02/01/2026;-"_s;
    QTest::newRow("date column compared")
        << u"SELECT COUNT(*) FROM KELDA_VEN.ORDEM_VENDA O WHERE O.DATA_EMISSAO - 1 < DATE '2026-01-01'"_s << Values{}
        << u"1"_s;

    // ||
    QTest::newRow("null in ||") << u"SELECT NULL || ' ' || 'Sem Câmara' FROM DUAL"_s << Values{} << u" Sem Câmara"_s;
    // A NULL beside a text counts as empty in ||, but with nothing else to join the result is NULL
    // again.
    QTest::newRow("only nulls") << u"SELECT NULL || NULL FROM DUAL"_s << Values{} << u"-"_s;
    // The chamber without a description gives just "!", where the server's own || would give NULL.
    QTest::newRow("|| with a column")
        << u"SELECT C.DESCRICAO || '!' FROM KELDA_MAT.CAMARA C ORDER BY ID_CAMARA"_s << Values{} << u"Câmara 1!;!"_s;
    QTest::newRow("|| of a number") << u"SELECT L.CODIGO_LINHA || '-' || L.DESCRICAO FROM KELDA_VEN.LINHA L ORDER BY 1"_s
                                    << Values{} << u"10-Bovinos;20-Suínos"_s;

    // names, parameters and forms
    QTest::newRow("package routine") << u"SELECT KELDA.PKG_KELDA.GET_EMPRESA FROM DUAL"_s << Values{} << u"1"_s;
    // Both uses of :A take the one value bound: 2 + 2 * 3 = 8. An integer and a floating number
    // are mixed on purpose.
    QTest::newRow("one name twice") << u"SELECT :A + :A * :B FROM DUAL"_s
                                    << Values{{u"A"_s, qint64(2)}, {u"B"_s, 3.0}} << u"8"_s;
    QTest::newRow("text parameter") << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO WHERE DESCRICAO LIKE :D"_s
                                    << Values{{u"D"_s, u"l%"_s}} << u"1"_s;
    QTest::newRow("sub-select without a name") << u"SELECT COUNT(*) FROM (SELECT 1 FROM KELDA_VEN.LINHA)"_s << Values{}
                                               << u"2"_s;
    QTest::newRow("sub-selects joined")
        << u"SELECT A.N + B.N FROM (SELECT COUNT(*) N FROM KELDA_VEN.LINHA) A, (SELECT COUNT(*) N FROM KELDA_VEN.PRODUTO) B"_s
        << Values{} << u"5"_s;
    QTest::newRow("ordered hint")
        << u"SELECT /*+ ORDERED */ P.DESCRICAO FROM KELDA_VEN.PRODUTO P INNER JOIN KELDA_VEN.LINHA L ON "
           "L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = P.SEQUENCIAL_PRODUTO "
           "WHERE L.SEQUENCIAL_LINHA = 1 ORDER BY 1"_s
        << Values{} << u"Alcatra;Picanha"_s;
    // Both engines divide integers to a whole number by themselves, which would give 3 and 1 + 1 *
    // 2 = 3. Oracle's division is exact: 3.5 and 1 + 1.5 * 2 = 4.
    QTest::newRow("exact division") << u"SELECT 7 / 2, 1 + 6 / 4 * 2 FROM DUAL"_s << Values{} << u"3.5|4"_s;
    QTest::newRow("minus") << u"SELECT 1 FROM DUAL MINUS SELECT 2 FROM DUAL"_s << Values{} << u"1"_s;
    // Oracle puts NULLs last in ascending order; the embedded engine by itself puts them first.
    QTest::newRow("nulls last")
        << u"SELECT P.PESO_MEDIO FROM KELDA_VEN.PRODUTO P ORDER BY P.PESO_MEDIO"_s << Values{} << u"1.25;20;-"_s;
    QTest::newRow("rownum") << u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P WHERE ROWNUM <= 1 ORDER BY 1"_s << Values{}
                            << u"Alcatra"_s;
}

void TestDialects::sameAnswers()
{
    QFETCH(QString, sql);
    QFETCH(Values, values);
    QFETCH(QString, answer);
    // The embedded answer is compared before the server is asked for, so a difference there is
    // reported first.
    QCOMPARE(rowsOn(kEmbedded, sql, values), answer);
    PG_CLUSTER_REQUIRED();
    QCOMPARE(rowsOn(kServer, sql, values), answer);
}

// DELETE without FROM, a block of calls and statements, on both engines.
void TestDialects::writesAndCalls()
{
    PG_CLUSTER_REQUIRED();
    const QString block = u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:E); DELETE KELDA_MAT.CAMARA WHERE ID_CAMARA = :C; END;"_s;
    // Doubles on purpose: the routine and the key take integers, yet a component's parameter may
    // carry a float.
    const Values values{{u"E"_s, 7.0}, {u"C"_s, 2.0}};
    try {
        // One handler serves both engines; the failure text includes the statement, which tells
        // how far the block got.
        execOn(kEmbedded, block, values);
        execOn(kServer, block, values);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message() + u" in: "_s + e.statement()));
    }
    // 7 instead of the default 1 proves the call took effect, and one chamber left of two proves
    // the delete did. A block that ran just its first part would answer 7|2.
    const QString check = u"SELECT KELDA.PKG_KELDA.GET_EMPRESA, COUNT(*) FROM KELDA_MAT.CAMARA"_s;
    QCOMPARE(rowsOn(kEmbedded, check, {}), u"7|1"_s);
    QCOMPARE(rowsOn(kServer, check, {}), u"7|1"_s);
    // Puts chamber 2 back, again without a description, for the tests that follow. The company
    // number stays 7 on both engines. The "package routine" row expects 1, so sameAnswers must
    // stay declared before this test: Qt Test runs the slots in that order.
    const QString back = u"INSERT INTO KELDA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA) VALUES (2, 2)"_s;
    execOn(kEmbedded, back);
    execOn(kServer, back);
}

// What the server is given, where its form matters beyond the answer.
void TestDialects::serverText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");

    // Numbers are given at first appearance: B is 1, A is 2, the clock 3, and the second :B reuses
    // 1. SYSDATE is sent as a value, and the cast tells the server its type, in whole seconds like
    // an Oracle DATE.
    QTest::newRow("numbered parameters, clock typed")
        << u"SELECT :B, :A, SYSDATE, :B FROM DUAL"_s << u"SELECT $1, $2, CAST($3 AS TIMESTAMP(0)), $1"_s;
    QTest::newRow("no cross join for the hint")
        << u"SELECT /*+ ORDERED */ 1 FROM KELDA_VEN.LINHA L JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s
        << u"SELECT 1 FROM KELDA_VEN.LINHA L JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s;
    // DECODE treats two NULLs as equal. A plain = would give neither true nor false for a null X
    // and miss a NULL branch.
    QTest::newRow("decode null-safe")
        << u"SELECT DECODE(:X, 1, 'a', 'b') FROM DUAL"_s
        << u"SELECT (CASE WHEN ($1) IS NOT DISTINCT FROM (1) THEN 'a' ELSE 'b' END)"_s;
    // A block holding one call needs no block on the server. Package and routine are joined with a
    // double underscore, the name under which kServerSchema creates the procedure.
    QTest::newRow("call") << u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(3); END;"_s << u"CALL KELDA.PKG_KELDA__SET_EMPRESA(3)"_s;
    QTest::newRow("delete from") << u"DELETE KELDA_MAT.CAMARA"_s << u"DELETE FROM KELDA_MAT.CAMARA"_s;
    // The text's GREATEST is Oracle's (a NULL gives NULL, the first argument's type); the
    // bounds the adapter writes for a day range keep the server's own, which the planner reads.
    QTest::newRow("oracle's greatest, the server's for a range")
        << u"SELECT GREATEST('2', :A) FROM KELDA_VEN.ORDEM_VENDA O WHERE (TRUNC(SYSDATE) - TRUNC(O.DATA_EMISSAO)) BETWEEN :A AND :B"_s
        << u"SELECT ORA_GREATEST('2', TO_CHAR($1)) FROM KELDA_VEN.ORDEM_VENDA O WHERE (O.DATA_EMISSAO >= "
           "(CAST(CAST($3 AS TIMESTAMP(0)) AS DATE) - (LEAST(GREATEST(FLOOR($2), -1000000), 1000000)) * INTERVAL '1 day') "
           "AND O.DATA_EMISSAO < ((CAST(CAST($3 AS TIMESTAMP(0)) AS DATE) - (LEAST(GREATEST(CEIL($1), -1000000), 1000000)) "
           "* INTERVAL '1 day') + (1) * INTERVAL '1 day'))"_s;
}

// Compares the adapted text without running it, so the tables and routines it mentions need not
// exist on the server, as ORDEM_VENDA's clock range shows no rows here.
void TestDialects::serverText()
{
    PG_CLUSTER_REQUIRED();
    QFETCH(QString, sql);
    QFETCH(QString, text);
    Values values;
    // Binds just the names the statement uses. The search is for plain text, so :A would also be
    // found at the start of a longer name; new rows should keep to these three letters.
    for (const QString &name : {u"A"_s, u"B"_s, u"X"_s})
        if (sql.contains(u':' + name))
            values.append({name, 1.0});
    Query q(kServer);   // reads the parameter list and the values' kinds as the component does
    q.setSqlText(sql);
    bindValues(q, values);
    // One kind for each parameter, all Number, in agreement with the 1.0 bound above. The kinds
    // steer the rewrite: the GREATEST row gets its TO_CHAR because A is a number beside a text.
    std::vector<sql::ValueKind> kinds(q.params().size(), sql::ValueKind::Number);
    const sql::AdaptedText adapted = sql::adapt(sql::lex(sql), m_server->engine()->catalog(), kinds);
    QStringList texts;
    // A block can turn into several statements, so they are joined before comparing and an extra
    // one would show.
    for (const auto &st : adapted.statements)
        texts << st.sql;
    QCOMPARE(texts.join(u";\n"_s), text);
}

QTEST_GUILESS_MAIN(TestDialects)
#include "tst_dialects.moc"
