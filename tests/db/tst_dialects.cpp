// One table of Oracle statements, each run on the embedded engine through Query and on a
// private PostgreSQL server as the adapter writes it for the server: the same answers.

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StatementAdapter.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include "PgCluster.h"
#include "TestPlant.h"

#include <QtTest>

#include <libpq-fe.h>

#include <cmath>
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

struct PgConnDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
struct PgResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// The server's catalog as the adapter asks for it; "S.PKG.ROUTINE" is the schema's
// function PKG__ROUTINE.
class ServerCatalog : public sql::Catalog
{
public:
    explicit ServerCatalog(PGconn *c) : m_conn(c) {}

    sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
    bool isRelation(const QString &name) override { return !columns(name).isEmpty(); }
    QList<QPair<QString, QString>> columns(const QString &relation) override
    {
        const QByteArray name = relation.toUpper().toUtf8();
        const char *values[] = {name.constData()};
        PgResult r(PQexecParams(m_conn,
                                "SELECT column_name, data_type FROM information_schema.columns "
                                "WHERE upper(table_schema || '.' || table_name) = $1 ORDER BY ordinal_position",
                                1, nullptr, values, nullptr, nullptr, 0));
        QList<QPair<QString, QString>> cols;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            cols.append({QString::fromUtf8(PQgetvalue(r.get(), i, 0)), QString::fromUtf8(PQgetvalue(r.get(), i, 1))});
        return cols;
    }
    bool isHostSchema(const QString &name) override
    {
        return QStringList{u"KELDA"_s, u"KELDA_VEN"_s, u"KELDA_MAT"_s}.contains(name.toUpper());
    }
    QString objectName(const QStringList &parts) override
    {
        return parts.size() == 3 ? parts[0] + u'.' + parts[1] + u"__"_s + parts[2] : parts.join(u'.');
    }

private:
    PGconn *m_conn;
};

// Values bound by name: qint64 as an integer, double as a number, QDate as a date.
using Values = QList<QPair<QString, QVariant>>;

void bind(Query &q, const Values &values)
{
    for (const auto &[name, v] : values) {
        Param &p = q.paramByName(name);
        if (v.typeId() == QMetaType::QDate)
            p.setDate(v.toDate());
        else if (v.typeId() == QMetaType::Double)
            p.setFloat(v.toDouble());
        else if (v.typeId() == QMetaType::LongLong)
            p.setInteger(v.toLongLong());
        else
            p.setText(v.toString());
    }
}

QString embeddedRows(const QString &sql, const Values &values)
{
    Query q;
    q.setSqlText(sql);
    bind(q, values);
    QStringList rows;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i)
            cols << (q.field(i).isNull() ? u"-"_s : q.field(i).asString());
        rows << cols.join(u'|');
    }
    return rows.join(u';');
}

QString timestampText(double dayCount)
{
    return est03::datetime::fromDayCount(dayCount).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// A server value as the embedded engine's field shows it.
QString shown(const PGresult *r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return u"-"_s;
    const QString v = QString::fromUtf8(PQgetvalue(r, row, col));
    switch (PQftype(r, col)) {
    case 20: case 21: case 23: case 700: case 701: case 1700:
        return QString::number(v.toDouble(), 'g', 15);
    case 1114: {
        const QDateTime dt = QDateTime::fromString(v, u"yyyy-MM-dd HH:mm:ss"_s);
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd/MM/yyyy"_s) : dt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    }
    case 1082:
        return QDate::fromString(v, u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s);
    default:
        return v;
    }
}

} // namespace

class TestDialects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sameAnswers_data();
    void sameAnswers();
    void writesAndCalls();
    void serverText_data();
    void serverText();

private:
    QString serverRows(const QString &sql, const Values &values);
    void serverExec(const QString &sql, const Values &values = {});   // fails the test on an error
    QString serverSql(const QString &sql, const Values &values = {});

    std::unique_ptr<PGconn, PgConnDeleter> m_pg;
    std::unique_ptr<TestPlant> m_plant;
};

void TestDialects::initTestCase()
{
    est03::datetime::setClockShiftSeconds(0);
    m_plant = std::make_unique<TestPlant>();
    m_plant->run(QString::fromUtf8(kRows));
    m_plant->exec(u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DATA_EMISSAO) VALUES (1, DATE '2026-01-01')"_s);
    m_plant->exec(u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA) VALUES (2)"_s);
    PG_CLUSTER_REQUIRED();
    const QString conninfo = PgCluster::instance().createDatabase();
    QVERIFY2(!conninfo.isEmpty(), qPrintable(PgCluster::instance().error()));
    m_pg.reset(PQconnectdb(conninfo.toUtf8().constData()));
    QCOMPARE(PQstatus(m_pg.get()), CONNECTION_OK);
    PgResult r(PQexec(m_pg.get(), kServerSchema));
    QVERIFY2(PQresultStatus(r.get()) == PGRES_COMMAND_OK, PQresultErrorMessage(r.get()));
}

void TestDialects::cleanup()
{
    est03::datetime::setClockShiftSeconds(0);
}

// The statements of the text adapted for the server, with the values and the clock bound
// as the server's own types.
QString TestDialects::serverSql(const QString &sql, const Values &values)
{
    Query q;   // reads the parameter list and the values' kinds as the component does
    q.setSqlText(sql);
    bind(q, values);
    std::vector<sql::ValueKind> kinds;
    for (const Param &p : q.params())
        kinds.push_back(p.type() == ParamType::Date ? sql::ValueKind::Date
                        : p.type() == ParamType::Integer ? sql::ValueKind::Integer
                        : p.type() == ParamType::Float   ? sql::ValueKind::Number
                                                         : sql::ValueKind::Text);
    ServerCatalog catalog(m_pg.get());
    const sql::AdaptedText adapted = sql::adapt(sql::lex(sql), catalog, kinds);
    QStringList texts;
    for (const auto &st : adapted.statements)
        texts << st.sql;
    return texts.join(u";\n"_s);
}

void TestDialects::serverExec(const QString &sql, const Values &values)
{
    const QString rows = serverRows(sql, values);
    QVERIFY2(!rows.startsWith(u"<error>"_s), qPrintable(rows));
}

QString TestDialects::serverRows(const QString &sql, const Values &values)
{
    Query q;
    q.setSqlText(sql);
    bind(q, values);
    std::vector<sql::ValueKind> kinds;
    std::vector<Oid> types;
    QList<QByteArray> texts;
    for (const Param &p : q.params()) {
        switch (p.type()) {
        case ParamType::Date:
            kinds.push_back(sql::ValueKind::Date);
            types.push_back(1114);
            texts << timestampText(est03::datetime::toDayCount(p.value().toDate())).toUtf8();
            break;
        case ParamType::Integer:
            kinds.push_back(sql::ValueKind::Integer);
            types.push_back(20);
            texts << QByteArray::number(p.value().toLongLong());
            break;
        case ParamType::Float: {
            // a whole value as an integer, as on the embedded engine
            const double v = p.value().toDouble();
            const bool whole = v == std::trunc(v) && std::fabs(v) < 9007199254740992.0;
            kinds.push_back(sql::ValueKind::Number);
            types.push_back(whole ? 20 : 1700);
            texts << (whole ? QByteArray::number(qint64(v)) : QByteArray::number(v, 'g', 17));
            break;
        }
        default:
            kinds.push_back(sql::ValueKind::Text);
            types.push_back(25);
            texts << p.value().toString().toUtf8();
            break;
        }
    }
    types.push_back(1114);   // the statement's clock
    texts << timestampText(est03::datetime::serverDayCount()).toUtf8();
    std::vector<const char *> raw;
    for (const QByteArray &t : texts)
        raw.push_back(t.constData());

    ServerCatalog catalog(m_pg.get());
    const sql::AdaptedText adapted = sql::adapt(sql::lex(sql), catalog, kinds);
    QStringList rows;
    for (const auto &st : adapted.statements) {
        PgResult r(PQexecParams(m_pg.get(), st.sql.toUtf8().constData(), int(types.size()), types.data(), raw.data(),
                                nullptr, nullptr, 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return u"<error> "_s + QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed() + u" in: "_s + st.sql;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            QStringList cols;
            for (int c = 0; c < PQnfields(r.get()); ++c)
                cols << shown(r.get(), i, c);
            rows << cols.join(u'|');
        }
    }
    return rows.join(u';');
}

void TestDialects::sameAnswers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("answer");

    const QDate fiveDaysAgo = est03::datetime::fromDayCount(est03::datetime::serverDayCount()).date().addDays(-5);

    // DECODE
    QTest::newRow("decode matches null with null")
        << u"SELECT DECODE(C.DESCRICAO, NULL, 'sem', C.DESCRICAO) FROM KELDA_MAT.CAMARA C ORDER BY C.ID_CAMARA"_s
        << Values{} << u"Câmara 1;sem"_s;
    QTest::newRow("decode of '' is the null branch")
        << u"SELECT DECODE(C.DESCRICAO, '', 'Sem Câmara', C.DESCRICAO) FROM KELDA_MAT.CAMARA C ORDER BY C.ID_CAMARA"_s
        << Values{} << u"Câmara 1;Sem Câmara"_s;
    QTest::newRow("decode takes the first result's type")
        << u"SELECT DECODE(L.CODIGO_LINHA, 10, 'dez', 0) FROM KELDA_VEN.LINHA L ORDER BY L.SEQUENCIAL_LINHA"_s
        << Values{} << u"dez;0"_s;
    QTest::newRow("decode of a parameter, all")
        << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = DECODE(:L, 0, P.SEQUENCIAL_LINHA, :L)"_s
        << Values{{u"L"_s, 0.0}} << u"3"_s;
    QTest::newRow("decode of a parameter, one line")
        << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = DECODE(:L, 0, P.SEQUENCIAL_LINHA, :L)"_s
        << Values{{u"L"_s, 2.0}} << u"1"_s;
    QTest::newRow("decode without a default") << u"SELECT DECODE(3, 1, 'um') FROM DUAL"_s << Values{} << u"-"_s;

    // '' is NULL
    QTest::newRow("'' is null") << u"SELECT CASE WHEN '' IS NULL THEN 1 ELSE 0 END FROM DUAL"_s << Values{} << u"1"_s;
    QTest::newRow("nvl of ''") << u"SELECT NVL('', 'vazio') FROM DUAL"_s << Values{} << u"vazio"_s;

    // dates
    QTest::newRow("whole days between dates")
        << u"SELECT TRUNC(TIMESTAMP '2026-03-01 01:00:00') - TRUNC(TIMESTAMP '2026-02-27 23:00:00') FROM DUAL"_s
        << Values{} << u"2"_s;
    QTest::newRow("days in stock from the clock")
        << u"SELECT TRUNC(SYSDATE) - TRUNC(:D) FROM DUAL"_s << Values{{u"D"_s, fiveDaysAgo}} << u"5"_s;
    QTest::newRow("date plus days") << u"SELECT DATE '2026-02-27' + 2 FROM DUAL"_s << Values{} << u"01/03/2026"_s;
    QTest::newRow("date minus part of a day")
        << u"SELECT TIMESTAMP '2026-03-01 12:00:00' - 0.25 FROM DUAL"_s << Values{} << u"01/03/2026 06:00:00"_s;
    QTest::newRow("date plus a parameter") << u"SELECT :D + :N FROM DUAL"_s
                                           << Values{{u"D"_s, QDate(2026, 12, 31)}, {u"N"_s, qint64(1)}} << u"01/01/2027"_s;
    QTest::newRow("date minus date") << u"SELECT TIMESTAMP '2026-03-02 12:00:00' - DATE '2026-03-01' FROM DUAL"_s
                                     << Values{} << u"1.5"_s;
    QTest::newRow("date column plus days")
        << u"SELECT O.DATA_EMISSAO + 1 FROM KELDA_VEN.ORDEM_VENDA O ORDER BY O.ID_ORDEM_VENDA"_s << Values{}
        << u"02/01/2026;-"_s;
    QTest::newRow("date column compared")
        << u"SELECT COUNT(*) FROM KELDA_VEN.ORDEM_VENDA O WHERE O.DATA_EMISSAO - 1 < DATE '2026-01-01'"_s << Values{}
        << u"1"_s;

    // ||
    QTest::newRow("null in ||") << u"SELECT NULL || ' ' || 'Sem Câmara' FROM DUAL"_s << Values{} << u" Sem Câmara"_s;
    QTest::newRow("only nulls") << u"SELECT NULL || NULL FROM DUAL"_s << Values{} << u"-"_s;
    QTest::newRow("|| with a column")
        << u"SELECT C.DESCRICAO || '!' FROM KELDA_MAT.CAMARA C ORDER BY ID_CAMARA"_s << Values{} << u"Câmara 1!;!"_s;
    QTest::newRow("|| of a number") << u"SELECT L.CODIGO_LINHA || '-' || L.DESCRICAO FROM KELDA_VEN.LINHA L ORDER BY 1"_s
                                    << Values{} << u"10-Bovinos;20-Suínos"_s;

    // names, parameters and forms
    QTest::newRow("package routine") << u"SELECT KELDA.PKG_KELDA.GET_EMPRESA FROM DUAL"_s << Values{} << u"1"_s;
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
    QTest::newRow("exact division") << u"SELECT 7 / 2, 1 + 6 / 4 * 2 FROM DUAL"_s << Values{} << u"3.5|4"_s;
    QTest::newRow("minus") << u"SELECT 1 FROM DUAL MINUS SELECT 2 FROM DUAL"_s << Values{} << u"1"_s;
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
    QCOMPARE(embeddedRows(sql, values), answer);
    PG_CLUSTER_REQUIRED();
    QCOMPARE(serverRows(sql, values), answer);
}

// DELETE without FROM, a block of calls and statements, on both engines.
void TestDialects::writesAndCalls()
{
    PG_CLUSTER_REQUIRED();
    const QString block = u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:E); DELETE KELDA_MAT.CAMARA WHERE ID_CAMARA = :C; END;"_s;
    const Values values{{u"E"_s, 7.0}, {u"C"_s, 2.0}};
    {
        Query q;
        q.setSqlText(block);
        bind(q, values);
        q.execSql();
    }
    serverExec(block, values);
    const QString check = u"SELECT KELDA.PKG_KELDA.GET_EMPRESA, COUNT(*) FROM KELDA_MAT.CAMARA"_s;
    QCOMPARE(embeddedRows(check, {}), u"7|1"_s);
    QCOMPARE(serverRows(check, {}), u"7|1"_s);
    serverExec(u"INSERT INTO KELDA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA) VALUES (2, 2)"_s);
    m_plant->run(u"INSERT INTO KELDA_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA) VALUES (2, 2)"_s);
}

// What the server is given, where its form matters beyond the answer.
void TestDialects::serverText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");

    QTest::newRow("numbered parameters, clock typed")
        << u"SELECT :B, :A, SYSDATE, :B FROM DUAL"_s << u"SELECT $1, $2, CAST($3 AS TIMESTAMP(0)), $1"_s;
    QTest::newRow("no cross join for the hint")
        << u"SELECT /*+ ORDERED */ 1 FROM KELDA_VEN.LINHA L JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s
        << u"SELECT 1 FROM KELDA_VEN.LINHA L JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"_s;
    QTest::newRow("decode null-safe")
        << u"SELECT DECODE(:X, 1, 'a', 'b') FROM DUAL"_s
        << u"SELECT (CASE WHEN ($1) IS NOT DISTINCT FROM (1) THEN 'a' ELSE 'b' END)"_s;
    QTest::newRow("call") << u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(3); END;"_s << u"CALL KELDA.PKG_KELDA__SET_EMPRESA(3)"_s;
    QTest::newRow("delete from") << u"DELETE KELDA_MAT.CAMARA"_s << u"DELETE FROM KELDA_MAT.CAMARA"_s;
}

void TestDialects::serverText()
{
    PG_CLUSTER_REQUIRED();
    QFETCH(QString, sql);
    QFETCH(QString, text);
    Values values;
    for (const QString &name : {u"A"_s, u"B"_s, u"X"_s})
        if (sql.contains(u':' + name))
            values.append({name, 1.0});
    QCOMPARE(serverSql(sql, values), text);
}

QTEST_GUILESS_MAIN(TestDialects)
#include "tst_dialects.moc"
