/*
 * Runs Oracle-style statements through `Query` and `Database` on an embedded SQLite plant and
 * compares what comes back with fixed results. `init` builds a fresh `TestPlant`, fills it with a
 * few rows and lets a `Database` adopt its handle; `cleanup` takes both down in reverse order.
 * Test data is written with raw SQLite names such as KELDA_VEN__LINHA, while the queries say
 * KELDA_VEN.LINHA and rely on the translation under test. The shifted clock and the environment
 * variables are shared by the whole process, so a test that moves them affects later ones unless
 * they are put back. Results are mostly compared as one string from `rowsOf`, with | between
 * columns, ; between rows and - for NULL.
 */
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"
#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include "QueryRows.h"
#include "TestPlant.h"

#include <QtTest>

using namespace est03::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the whole result, not just one value: a query with two rows of one column gives a string
// like "OUTRO;*bde*Y". The query names no database and is served by the one `init` sets up.
QString firstValue(const QString &sql)
{
    Query q;
    q.setSqlText(sql);
    return rowsOf(q);
}

// For statements without rows. An error leaves as DbError, which the failing connection set-up in
// `afterConnectOnOwnConnectionOnly` depends on.
void exec(const QString &sql)
{
    Query q;
    q.setSqlText(sql);
    q.execSql();
}

} // namespace

// Qt Test calls `init` and `cleanup` around each test function, and for a data-driven one around
// each row, so rows can't see each other's changes to the plant. A slot ending in _data fills the
// table for the slot of the same name.
class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parameterList_data();
    void parameterList();
    void rereadKeepsValues();
    void unboundParameterIsNamed();

    void bindAndReadBack();
    void fieldTypes_data();
    void fieldTypes();

    void adapter_data();
    void adapter();
    void orderedHint_data();
    void orderedHint();
    void blockRunsEveryCall();
    void blockIsAtomic();
    void deleteWithoutFrom();
    void sysdateIsOneValuePerStatement();
    void floatParameterMatchesTextOfDigits();
    void rejected_data();
    void rejected();
    void setRoleIsSilent();
    void stockStatementOnDemoPlant();

    void errorCarriesEngineMessage();
    void cursorAndBuffer();
    void eventsHaveSeveralListeners();
    void statementCache();
    void adoptAndDrop();
    void afterConnectOnOwnConnectionOnly();

private:
    // Declared before `m_db` so that it is destroyed after it: the database works on this plant's
    // handle and doesn't own it.
    std::unique_ptr<TestPlant> m_plant;
    std::unique_ptr<Database> m_db;
};

// The plant must exist before the database, which adopts its handle. The clock shift goes back to
// zero first because a test that failed halfway may have left it moved.
void TestQuery::init()
{
    est03::datetime::setClockShiftSeconds(0);
    m_plant = std::make_unique<TestPlant>(TestPlant::Options{.connection = QString()});
    // Many expected strings rest on these rows. The NULL weight of Alcatra and the NULL
    // description of the second chamber feed the NULL cases, the product codes are text of
    // different lengths so that text and number order differ, and several tests check that there
    // are still exactly two lines.
    m_plant->run(
        u"INSERT INTO KELDA_VEN__LINHA VALUES (1, 10, 'Bovinos'), (2, 20, 'Suínos');"
        "INSERT INTO KELDA_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, PESO_MEDIO) "
        "VALUES (1, '123', 'Picanha', 1, 1.25), (2, '77', 'Alcatra', 1, NULL), (3, '5', 'lombo', 2, 20);"
        "INSERT INTO KELDA_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (1, 1, 'Câmara 1'), (2, 2, NULL);"_s);
    m_db = std::make_unique<Database>();
    m_db->setDatabaseName(u"Data_Base"_s);
    m_db->adoptHandle(m_plant->handle());
}

// The database goes first, while the handle it adopted is still open. Resetting an already empty
// pointer does nothing, so a test may destroy `m_db` itself.
void TestQuery::cleanup()
{
    m_db.reset();
    m_plant.reset();
    est03::datetime::setClockShiftSeconds(0);
}

// ------------------------------------------------------------------ parameters

void TestQuery::parameterList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain") << u"SELECT * FROM T WHERE A = :A AND B = :b"_s << QStringList{u"A"_s, u"b"_s};
    // A parameter inside a comment counts as one too, and takes its place in the order of the
    // text: X before Y.
    QTest::newRow("block comment") << u"SELECT 1 FROM DUAL /* :X */ WHERE 1 = :Y"_s << QStringList{u"X"_s, u"Y"_s};
    QTest::newRow("line comment") << u"SELECT 1 -- :C\nFROM DUAL"_s << QStringList{u"C"_s};
    // A doubled colon stands for one literal colon and starts no parameter, so ::B adds nothing.
    // Text inside quotes is not searched at all.
    QTest::newRow("literal colon") << u"SELECT :A FROM DUAL /* ::B */ WHERE X = 'a::b'"_s << QStringList{u"A"_s};
    // The first two colons make the literal one and the third starts the parameter, which leaves
    // X.
    QTest::newRow("three colons") << u"SELECT 1 FROM DUAL /* :::X */"_s << QStringList{u"X"_s};
    QTest::newRow("same name twice") << u"SELECT :A + :A FROM DUAL"_s << QStringList{u"A"_s};
    // Names are matched without regard to letter case, and the first spelling is the one reported:
    // three uses give the single entry Nome.
    QTest::newRow("letter case") << u"SELECT :Nome, :NOME, :nome FROM DUAL"_s << QStringList{u"Nome"_s};
    QTest::newRow("in strings") << u"SELECT ':NAO', \"a:b\" FROM DUAL"_s << QStringList{};
    // Here the comment opens before the marker and closes after its twin, so the condition between
    // them is switched off. Its colon is doubled, which keeps P_X out of the list while the piece
    // is off.
    QTest::newRow("switched-off piece")
        << u"SELECT 1 FROM T WHERE 1 = 1 /*P_X(R) AND X = ::P_X P_X(R)*/ AND Y = :P_Y"_s << QStringList{u"P_Y"_s};
    // Here each marker sits in a comment of its own, so the condition between them is live text
    // and P_X is a parameter again.
    QTest::newRow("switched-on piece")
        << u"SELECT 1 FROM T WHERE 1 = 1 /*P_X(I)*/ AND X = :P_X /*P_X(F)*/ AND Y = :P_Y"_s
        << QStringList{u"P_X"_s, u"P_Y"_s};
    // The apostrophe in the comment must not open a string, or :A on the next line would be
    // swallowed by it.
    QTest::newRow("quote in comment") << u"SELECT 1 FROM T -- it's\nWHERE A = :A"_s << QStringList{u"A"_s};
}

// Compares the list in order and in spelling, so a reordered or renamed entry fails as well as a
// missing one.
void TestQuery::parameterList()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    Query q;
    q.setSqlText(sql);
    QStringList got;
    for (const Param &p : q.params())
        got << p.name();
    QCOMPARE(got, names);
}

// A new text carries over the values of parameters that still exist under the same name in any
// letter case. B keeps "x" under its new spelling b, C arrives unbound, and A disappears because
// it is now written with a doubled colon.
void TestQuery::rereadKeepsValues()
{
    Query q;
    q.setSql({u"SELECT :A, :B"_s, u"FROM DUAL"_s});
    q.paramByName(u"a"_s).setFloat(1);
    q.paramByName(u"B"_s).setText(u"x"_s);
    // the marker switch rewrites the text after the values were bound
    q.setSqlText(u"SELECT :b /*F(R) ::A F(R)*/, :C FROM DUAL"_s);
    QCOMPARE(q.params().size(), size_t(2));
    QCOMPARE(q.params()[0].name(), u"b"_s);
    QCOMPARE(q.params()[0].value().toString(), u"x"_s);
    QVERIFY(!q.params()[1].isBound());
    QVERIFY(!q.findParam(u"A"_s));
    QCOMPARE(q.sql(), QStringList{u"SELECT :b /*F(R) ::A F(R)*/, :C FROM DUAL"_s});
    // A comes back without the 1 it was given earlier: a value is forgotten as soon as its
    // parameter leaves the text.
    q.addSql(u"WHERE :A = 1"_s);
    QVERIFY(q.findParam(u"A"_s) && !q.findParam(u"A"_s)->isBound());
    // `findParam` answers null for an unknown name, while `paramByName` throws.
    QVERIFY_THROWS_EXCEPTION(DbError, q.paramByName(u"ZZ"_s));
}

// A parameter that occurs only in a comment still needs a value before the query may open. The
// error names it and carries the statement as it was set.
void TestQuery::unboundParameterIsNamed()
{
    Query q;
    q.setSqlText(u"SELECT 1 FROM DUAL WHERE 1 = :UM /* :NO_COMENTARIO */"_s);
    q.paramByName(u"UM"_s).setFloat(1);
    try {
        q.open();
        QFAIL("opened with a parameter without value");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(u"NO_COMENTARIO"_s), qPrintable(e.message()));
        QCOMPARE(e.statement(), q.sqlText());
    }
    QVERIFY(!q.active());
    // An explicit NULL counts as a value, unlike a parameter that was never set.
    q.paramByName(u"NO_COMENTARIO"_s).setNull();
    QCOMPARE(rowsOf(q), u"1"_s);   // the comment's parameter never reaches the engine
}

// ------------------------------------------------------------------ types

void TestQuery::bindAndReadBack()
{
    const QDateTime when = est03::datetime::wallClock(QDate(2024, 2, 29), QTime(13, 45, 10));
    Query ins;
    ins.setSqlText(u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, "
                   "NUMERO_REFERENCIA_CLIENTE, DATA_EMISSAO) VALUES (:ID, :EMP, :DESCR, :REF, :DATA)"_s);
    ins.paramByName(u"ID"_s).setInteger(9);
    ins.paramByName(u"EMP"_s).setFloat(2.5);
    ins.paramByName(u"DESCR"_s).setText(u"Pedido ção"_s);
    ins.paramByName(u"REF"_s).setText(QString());   // '' is NULL
    ins.paramByName(u"DATA"_s).setDateTime(when);
    ins.execSql();
    QCOMPARE(ins.rowsAffected(), 1);
    // Only the values that change are set again. REF keeps its earlier binding into the second
    // run.
    ins.paramByName(u"ID"_s).setFloat(10);
    ins.paramByName(u"EMP"_s).setNull();
    ins.paramByName(u"DESCR"_s).setText(u"x"_s);
    ins.paramByName(u"DATA"_s).setDate(when.date());
    ins.execSql();

    Query q;
    q.setSqlText(u"SELECT ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, NUMERO_REFERENCIA_CLIENTE, DATA_EMISSAO "
                 "FROM KELDA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :ID"_s);
    // The parameter is found as id although the text says :ID, and a float 9 matches the integer
    // key.
    q.paramByName(u"id"_s).setFloat(9);
    q.open();
    QVERIFY(!q.eof());
    // Compared as a QVariant so that the type is checked too: an integer column yields a 64-bit
    // integer, not a double.
    QCOMPARE(q.fieldByName(u"id_ordem_venda"_s).value(), QVariant(qlonglong(9)));
    QCOMPARE(q.field(1).asFloat(), 2.5);
    QCOMPARE(q.field(2).value().toString(), u"Pedido ção"_s);
    QVERIFY(q.field(3).isNull());
    QCOMPARE(q.field(4).asDateTime(), when);
    // The field's text shows the day alone, although the value compared just above keeps 13:45:10.
    QCOMPARE(q.field(4).asString(), u"29/02/2024"_s);
    q.close();
    q.paramByName(u"ID"_s).setInteger(10);
    q.open();
    QVERIFY(q.field(1).isNull());
    // A value bound with `setDate` is stored as midnight of that day.
    QCOMPARE(q.field(4).asDateTime(), est03::datetime::wallClock(when.date()));
}

// Each row gives a statement, the field to look at, the type it must report and, for some, the
// text of the first record. The engine has no date type of its own, so a date has to be recognised
// from the expression that produces it, through functions, subqueries and stars.
void TestQuery::fieldTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");   // of the first row; not checked when empty

    const auto row = [](const char *name, const QString &sql, const QString &field, FieldType t,
                        const QString &text = QString()) {
        QTest::newRow(name) << sql << field << int(t) << text;
    };
    // Integer is expected only for a plain integer column. A computed count further down is a
    // Number even though its value is whole.
    row("integer column", u"SELECT SEQUENCIAL_PRODUTO FROM KELDA_VEN.PRODUTO"_s, u"SEQUENCIAL_PRODUTO"_s, FieldType::Integer);
    row("number column", u"SELECT PESO_MEDIO FROM KELDA_VEN.PRODUTO"_s, u"PESO_MEDIO"_s, FieldType::Number);
    row("text column", u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P"_s, u"DESCRICAO"_s, FieldType::Text);
    row("blob column", u"SELECT LOGOTIPO FROM KELDA_FIS.EMPRESA"_s, u"LOGOTIPO"_s, FieldType::Blob);
    row("sysdate", u"SELECT SYSDATE \"Data\" FROM DUAL"_s, u"Data"_s, FieldType::DateTime);
    row("number expression", u"SELECT COUNT(*) N FROM KELDA_VEN.PRODUTO"_s, u"N"_s, FieldType::Number);
    row("text expression", u"SELECT CODIGO_LINHA || ' ' || DESCRICAO D FROM KELDA_VEN.LINHA"_s, u"D"_s, FieldType::Text);
    const QString v = u" FROM KELDA.V_POSICAO_ETIQUETA V"_s;
    row("date column of a view", u"SELECT V.DATA_PRODUCAO"_s + v, u"DATA_PRODUCAO"_s, FieldType::Date);
    row("trunc", u"SELECT TRUNC(V.DATA_PRODUCAO) D"_s + v, u"D"_s, FieldType::Date);
    row("trunc of sysdate", u"SELECT TRUNC(SYSDATE) D FROM DUAL"_s, u"D"_s, FieldType::Date);
    row("min", u"SELECT MIN(V.DATA_PRODUCAO) M"_s + v, u"M"_s, FieldType::Date);
    row("unqualified", u"SELECT MAX(DATA_VALIDADE) M"_s + v, u"M"_s, FieldType::Date);
    // `fieldTypes` binds U to 1, so the date branch is the one taken, and the NULL default must
    // not spoil its type.
    row("decode", u"SELECT DECODE(:U, 1, V.DATA_VALIDADE, NULL) DATA_VALIDADE"_s + v, u"DATA_VALIDADE"_s, FieldType::Date);
    row("date plus days", u"SELECT V.DATA_PRODUCAO + 1 D"_s + v, u"D"_s, FieldType::Date);
    // Date minus date is a count of days and so a Number. DIA is bound as a date; with a number
    // bound on the right, as in the next row, the result stays a Date.
    row("date minus date parameter", u"SELECT TRUNC(V.DATA_VALIDADE) - TRUNC(:DIA) D"_s + v, u"D"_s, FieldType::Number);
    // the kind of a bound value counts as Oracle's bind type does
    row("date minus number parameter", u"SELECT V.DATA_VALIDADE - :U D"_s + v, u"D"_s, FieldType::Date);
    // No column is involved here, so the type can only come from the kind of value bound to the
    // parameter.
    row("date parameter echoed", u"SELECT :DIA D FROM DUAL"_s, u"D"_s, FieldType::Date, u"15/03/2023"_s);
    row("date-time parameter echoed", u"SELECT NVL(:MOMENTO, SYSDATE) D FROM DUAL"_s, u"D"_s, FieldType::DateTime,
        u"15/03/2023 10:20:30"_s);
    row("date difference", u"SELECT TRUNC(SYSDATE) - TRUNC(V.DATA_PRODUCAO) D"_s + v, u"D"_s, FieldType::Number);
    row("through a subquery",
        u"SELECT TMP.DATA_ETIQUETA FROM (SELECT TRUNC(V.DATA_ETIQUETA) DATA_ETIQUETA"_s + v + u") TMP"_s,
        u"DATA_ETIQUETA"_s, FieldType::Date);
    // The type has to come out of a subquery standing in the select list, whose own source is a
    // table column.
    row("scalar subquery", u"SELECT (SELECT MIN(DATA_EMISSAO) FROM KELDA_VEN.ORDEM_VENDA) D FROM DUAL"_s, u"D"_s,
        FieldType::Date);
    // The star has to be expanded through the subquery to reach D, which is a date because of the
    // TRUNC inside.
    row("star over a subquery", u"SELECT * FROM (SELECT V.ID, TRUNC(V.DATA_ETIQUETA) D"_s + v + u")"_s, u"D"_s,
        FieldType::Date);
    row("qualified star", u"SELECT T.*, 1 X FROM (SELECT MAX(V.DATA_VALIDADE) D"_s + v + u") T"_s, u"D"_s,
        FieldType::Date);
    row("star over a view", u"SELECT *"_s + v, u"DATA_VALIDADE"_s, FieldType::Date);
    // Oracle types DECODE by its first result: the pallet number comes back as text
    row("decode typed by its first result",
        u"SELECT DECODE(V.ID_PALLET, 0, 'Sem Pallet', V.ID_PALLET) D"_s + v + u" ORDER BY V.ID"_s, u"D"_s,
        FieldType::Text, u"5"_s);
    row("nvl typed by its first argument", u"SELECT NVL(V.PESO, 0) P"_s + v, u"P"_s, FieldType::Number);
    // whole weights: an integer division would give 10
    row("division", u"SELECT SUM(V.PESO) / COUNT(*) M"_s + v, u"M"_s, FieldType::Number, u"10.5"_s);
    // The smallest stored value is 45000.5, noon of 15/03/2023. The field is still a Date, so its
    // text leaves the time out.
    row("date with its time", u"SELECT MIN(V.DATA_PRODUCAO) M"_s + v, u"M"_s, FieldType::Date, u"15/03/2023"_s);
    // The expected year comes from the machine's clock, which agrees with SYSDATE because `init`
    // sets the shift to zero.
    row("sysdate text", u"SELECT TO_CHAR(SYSDATE, 'YYYY') Y FROM DUAL"_s, u"Y"_s, FieldType::Text,
        QString::number(QDate::currentDate().year()));
}

// Adds the records the table of cases refers to, binds whichever parameters the statement has, and
// checks the reported type, the type of the value and the text.
void TestQuery::fieldTypes()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QString, text);
    // Dates are stored as day counts with the time as a fraction: 45000 is 15/03/2023, .5 is noon
    // and .75 is 18:00. The weights 10 and 11 make the average 10.5, and pallets 5 and 0 take
    // different branches of the DECODE case.
    m_plant->run(u"INSERT INTO KELDA_PCP__LOTE_ENTRADA (ID, TIPO, DATA_PRODUCAO, DATA_ETIQUETA, DATA_VALIDADE, "
                  "PESO, ID_PALLET) VALUES (1, 'E', 45000.5, 45000.75, 45030, 10, 5), (2, 'E', 45001, 45001, 45031, "
                  "11, 0);"
                  "INSERT INTO KELDA_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'E', X'0102');"
                  "INSERT INTO KELDA_VEN__ORDEM_VENDA (ID_ORDEM_VENDA, DATA_EMISSAO) VALUES (1, 45000);"_s);
    Query q;
    q.setSqlText(sql);
    // Each case uses some of these parameters or none, so they are looked up with `findParam`,
    // whose null answer just skips the binding.
    if (Param *u = q.findParam(u"U"_s))
        u->setFloat(1);
    if (Param *d = q.findParam(u"DIA"_s))
        d->setDate(QDate(2023, 3, 15));
    if (Param *m = q.findParam(u"MOMENTO"_s))
        m->setDateTime(QDateTime(QDate(2023, 3, 15), QTime(10, 20, 30), Qt::UTC));
    q.open();
    QCOMPARE(int(q.fieldByName(field).type()), type);
    const QVariant value = q.fieldByName(field).value();
    // The reported type and the delivered value must agree: a field called a date may not hand out
    // the bare day count.
    if (type == int(FieldType::Date) || type == int(FieldType::DateTime))
        QCOMPARE(value.typeId(), QMetaType::QDateTime);
    if (type == int(FieldType::Text))
        QCOMPARE(value.typeId(), QMetaType::QString);
    if (!text.isEmpty())
        QCOMPARE(q.fieldByName(field).asString(), text);
}

// ------------------------------------------------------------------ adapter

void TestQuery::adapter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("result");

    // host names, package routines
    QTest::newRow("schema names, any case") << u"select count(*) from kelda_ven.produto p where p.sequencial_linha = 1"_s << u"2"_s;
    // The schema and table in front of the column must be resolved as one table name. Code 20
    // picks the second line.
    QTest::newRow("three-part column") << u"SELECT KELDA_VEN.LINHA.DESCRICAO FROM KELDA_VEN.LINHA WHERE CODIGO_LINHA = 20"_s
                                       << u"Suínos"_s;
    QTest::newRow("routine with parentheses") << u"SELECT KELDA.PKG_KELDA.GET_EMPRESA() FROM DUAL"_s << u"1"_s;
    QTest::newRow("routine without parentheses") << u"SELECT KELDA.PKG_KELDA.GET_EMPRESA E FROM DUAL"_s << u"1"_s;
    QTest::newRow("schema routine") << u"SELECT KELDA.SO_NUMERO('AB12C3') FROM DUAL"_s << u"123"_s;
    QTest::newRow("from dual") << u"SELECT 'x' FROM DUAL"_s << u"x"_s;
    QTest::newRow("user") << u"SELECT TRIM(USER) USUARIO FROM DUAL"_s << u"KELDA"_s;
    QTest::newRow("in-list table")
        << u"SELECT COUNT(*) FROM KELDA.CLAUSULA_IN C WHERE C.CHAVE = 1"_s << u"0"_s;

    // concatenation
    QTest::newRow("null in ||") << u"SELECT NULL || ' ' || 'Sem Câmara' FROM DUAL"_s << u" Sem Câmara"_s;
    // With no operand left the result is NULL, shown as -. One non-NULL operand is enough to make
    // a text, since NULL joins as nothing.
    QTest::newRow("only nulls") << u"SELECT NULL || NULL FROM DUAL"_s << u"-"_s;
    // The second chamber has a NULL description, so only the exclamation mark remains of it. Plain
    // SQLite would make that whole value NULL.
    QTest::newRow("|| with a column") << u"SELECT C.DESCRICAO || '!' FROM KELDA_MAT.CAMARA C ORDER BY ID_CAMARA"_s
                                      << u"Câmara 1!;!"_s;
    // SQLite divides whole numbers without a fraction, which would give 3 for both columns. Kept
    // exact, 7 / 2 is 3.5 and 1 + 1.5 * 2 is 4.
    QTest::newRow("exact division") << u"SELECT 7 / 2, 1 + 6 / 4 * 2 FROM DUAL"_s << u"3.5|4"_s;
    // The sum is 15 over 2 rows. Both operands are whole, so the fraction survives only if the
    // division of aggregates is treated like that of literals.
    QTest::newRow("division of sums") << u"SELECT SUM(X) / COUNT(X) FROM (SELECT 7 X FROM DUAL UNION ALL SELECT 8 FROM DUAL)"_s
                                      << u"7.5"_s;
    // 2 || 3 is joined to 23 first and then 1 is added. Working from left to right would give 33.
    QTest::newRow("|| binds tighter") << u"SELECT 1 + 2 || 3 FROM DUAL"_s << u"24"_s;
    QTest::newRow("|| with unary minus") << u"SELECT -1 || 'x' FROM DUAL"_s << u"-1x"_s;
    // The code 77 is padded to 0077, the NULL weight adds the question mark and the routine
    // without parentheses adds 1. Each operand has to be taken whole, a CASE up to its END.
    QTest::newRow("|| of calls and cases")
        << u"SELECT LPAD(P.CODIGO_PRODUTO, 4, '0') || CASE WHEN P.PESO_MEDIO IS NULL THEN '?' END || KELDA.PKG_KELDA.GET_EMPRESA "
           "FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = 2"_s
        << u"0077?1"_s;

    // the empty string is NULL
    QTest::newRow("'' is null") << u"SELECT CASE WHEN '' IS NULL THEN 1 ELSE 0 END FROM DUAL"_s << u"1"_s;
    // The first argument counts as NULL, so the second one is returned.
    QTest::newRow("nvl of ''") << u"SELECT NVL('', 'vazio') FROM DUAL"_s << u"vazio"_s;

    // NULL ordering
    const QString nums = u"SELECT X FROM (SELECT 2 X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 1 FROM DUAL) "_s;
    // SQLite on its own sorts NULL first when ascending and last when descending. The expected
    // results here are the opposite, as in Oracle.
    QTest::newRow("nulls last ascending") << nums + u"ORDER BY X"_s << u"1;2;-"_s;
    QTest::newRow("nulls last asc") << nums + u"ORDER BY X ASC"_s << u"1;2;-"_s;
    QTest::newRow("nulls first descending") << nums + u"ORDER BY X DESC"_s << u"-;2;1"_s;
    // An ordering that already states where its NULLs go must be left as written.
    QTest::newRow("explicit nulls kept") << nums + u"ORDER BY X NULLS FIRST"_s << u"-;1;2"_s;
    // The ordering rule also has to reach the window. Sorted descending, the NULL gets number 1
    // and the 2 gets number 2; the outermost ORDER BY then sorts these numbers.
    QTest::newRow("order by in a subquery and a window")
        << u"SELECT Y FROM (SELECT X, ROW_NUMBER() OVER (ORDER BY X DESC) Y FROM (SELECT 2 X FROM DUAL UNION ALL "
           "SELECT NULL FROM DUAL) ORDER BY X) ORDER BY 1"_s
        << u"1;2"_s;
    // The rule applies to each term on its own: the NULL description sorts first when descending,
    // which puts chamber 2 ahead.
    QTest::newRow("several terms")
        << u"SELECT C.ID_CAMARA FROM KELDA_MAT.CAMARA C ORDER BY C.DESCRICAO DESC, C.ID_CAMARA"_s << u"2;1"_s;

    // LIKE
    QTest::newRow("like is case-sensitive") << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO WHERE DESCRICAO LIKE 'l%'"_s << u"1"_s;
    QTest::newRow("like with literal asterisks") << u"SELECT CASE WHEN '*BDE*X' LIKE '*BDE*%' THEN 1 ELSE 0 END FROM DUAL"_s
                                                 << u"1"_s;

    // Oracle operators and forms
    QTest::newRow("!= and ^=") << u"SELECT COUNT(*) FROM KELDA_VEN.LINHA WHERE CODIGO_LINHA != 10 AND CODIGO_LINHA ^= 30"_s << u"1"_s;
    QTest::newRow("minus") << u"SELECT 1 FROM DUAL MINUS SELECT 2 FROM DUAL"_s << u"1"_s;
    QTest::newRow("select unique") << u"SELECT UNIQUE SEQUENCIAL_LINHA FROM KELDA_VEN.PRODUTO ORDER BY 1"_s << u"1;2"_s;
    // Subtracting two dates gives the days between them, here from 30/12/1899 to 01/01/1900.
    QTest::newRow("date literal") << u"SELECT DATE '1900-01-01' - DATE '1899-12-30' FROM DUAL"_s << u"2"_s;
    QTest::newRow("q-quote") << u"SELECT q'[it's]' FROM DUAL"_s << u"it's"_s;
    // Z occurs only in a comment but is listed as a parameter, which is why `adapter` binds it to
    // NULL before running the statement.
    QTest::newRow("comments are dropped") << u"SELECT /* 'x' */ 1 -- :Z\nFROM DUAL"_s << u"1"_s;
    // The count covers the whole product table, so the switched-off condition had no effect.
    QTest::newRow("switched-off piece") << u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE 1 = 1 "
                                           "/*F_X(R) AND P.CODIGO_PRODUTO = ::P_X F_X(R)*/"_s
                                        << u"3"_s;
    QTest::newRow("trailing semicolon") << u"SELECT 1 FROM DUAL;"_s << u"1"_s;
    // Converted to numbers the codes sort as 5, 77, 123. As text, 123 would come first.
    QTest::newRow("to_number of digits") << u"SELECT TO_NUMBER(P.CODIGO_PRODUTO) FROM KELDA_VEN.PRODUTO P ORDER BY 1"_s
                                         << u"5;77;123"_s;
}

// One comparison checks values, column count, row order and NULLs, because `rowsOf` puts all of
// these in its string.
void TestQuery::adapter()
{
    QFETCH(QString, sql);
    QFETCH(QString, result);
    Query q;
    q.setSqlText(sql);
    if (Param *z = q.findParam(u"Z"_s))
        z->setNull();
    QCOMPARE(rowsOf(q), result);
}

// SELECT /*+ ORDERED */ reads the FROM clause's tables in the order written, with the
// same rows; elsewhere the comment is only a comment.
void TestQuery::orderedHint_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("order");

    // Unhinted, the engine starts from the one line the WHERE picks.
    const QString join = u" P.DESCRICAO, C.DESCRICAO FROM KELDA_VEN.PRODUTO P JOIN KELDA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = "
                         "P.SEQUENCIAL_LINHA LEFT JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = P.SEQUENCIAL_PRODUTO "
                         "WHERE L.SEQUENCIAL_LINHA = 1"_s;
    // The WHERE fixes one line, so L would be the cheap place to start. Seeing P first shows that
    // the hint overrides the engine's choice.
    QTest::newRow("written order") << u"SELECT /*+ ORDERED */"_s + join << QStringList{u"P"_s, u"L"_s, u"C"_s};
    QTest::newRow("inner join")
        << u"SELECT /*+ ORDERED */ P.DESCRICAO FROM KELDA_VEN.PRODUTO P INNER JOIN KELDA_VEN.LINHA L ON "
           "L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA WHERE L.SEQUENCIAL_LINHA = 2"_s
        << QStringList{u"P"_s, u"L"_s};
    // The first branch has no hint and starts from L, the second has one and starts from P: a hint
    // works on its own SELECT and not on its neighbours.
    QTest::newRow("each branch its own")
        << u"SELECT"_s + join + u" UNION ALL SELECT /*+ ORDERED */"_s + join
        << QStringList{u"L"_s, u"P"_s, u"C"_s, u"P"_s, u"L"_s, u"C"_s};
    // `mid` cuts the first column off the shared text because it is already written before the
    // hint. Placed after a column instead of right after SELECT, the hint is ignored and L comes
    // first again.
    QTest::newRow("not after SELECT") << u"SELECT P.DESCRICAO, /*+ ORDERED */"_s + join.mid(u" P.DESCRICAO,"_s.size())
                                      << QStringList{u"L"_s, u"P"_s, u"C"_s};
}

// Reads the table order out of the engine's plan, then runs the statement with and without the
// hint to check that the hint changes the order of reading and not the result.
void TestQuery::orderedHint()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, order);
    Query q;
    q.setSqlText(sql);
    QStringList read;
    for (const QString &line : q.plan()) {
        // Takes the table alias from plan lines such as "SCAN P" or "SEARCH L USING ...". Other
        // lines, such as those that describe a compound query, don't match and are skipped.
        static const QRegularExpression step(u"^\\s*(?:SCAN|SEARCH) (\\w+)"_s);
        if (const auto m = step.match(line); m.hasMatch())
            read << m.captured(1);
    }
    QCOMPARE(read, order);
    QString plain = sql;
    plain.remove(u"/*+ ORDERED */"_s);
    Query unhinted;
    unhinted.setSqlText(plain);
    QCOMPARE(rowsOf(q), rowsOf(unhinted));
}

// A block may hold several routine calls, with or without parentheses. What one call sets stays on
// the connection, so the SELECT that follows can read it.
void TestQuery::blockRunsEveryCall()
{
    exec(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(3); KELDA.SET_NLS_PARAMETERS; END;"_s);
    QCOMPARE(firstValue(u"SELECT KELDA.PKG_KELDA.GET_EMPRESA FROM DUAL"_s), u"3"_s);

    Query q;
    q.setSqlText(u"BEGIN\n  KELDA.PKG_KELDA.SET_EMPRESA(:empresa);\nEND;"_s);
    // The value is bound as a float, yet the routine's result reads as 7 with no decimals.
    q.paramByName(u"EMPRESA"_s).setFloat(7);
    q.execSql();
    QCOMPARE(firstValue(u"SELECT KELDA.PKG_KELDA.GET_EMPRESA FROM DUAL"_s), u"7"_s);
    // SQLite would have taken BEGIN for a transaction
    QVERIFY(sqlite3_get_autocommit(m_plant->handle()));
}

// The delete stands before the call to an unknown routine. If the block were run piece by piece
// without being undone, one line would be missing; the count of two shows that nothing remained.
// Autocommit being on shows that no transaction was left open.
void TestQuery::blockIsAtomic()
{
    Query q;
    q.setSqlText(u"BEGIN DELETE KELDA_VEN.LINHA WHERE CODIGO_LINHA = 10; KELDA.NAO_EXISTE(1); END;"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, q.execSql());
    QCOMPARE(firstValue(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
    QVERIFY(sqlite3_get_autocommit(m_plant->handle()));
}

void TestQuery::deleteWithoutFrom()
{
    // Four names that tell the matching rules apart: two that fit the pattern, one unrelated and
    // one that differs only in letter case.
    m_plant->run(u"INSERT INTO KELDA__KELDA_SESSION VALUES ('*BDE*LANGUAGE', '3', 1), ('*BDE*X', 'y', 2), "
                  "('OUTRO', 'z', 3), ('*bde*Y', 'w', 4)"_s);
    Query del;
    del.setSqlText(u"delete kelda.kelda_session where name like '*BDE*%'"_s);
    del.execSql();
    // The asterisks match themselves and the letters match by case, so *BDE*LANGUAGE and *BDE*X go
    // while *bde*Y stays.
    QCOMPARE(del.rowsAffected(), 2);
    QCOMPARE(firstValue(u"SELECT NAME FROM KELDA.KELDA_SESSION ORDER BY N_VALUE"_s), u"OUTRO;*bde*Y"_s);
}

void TestQuery::sysdateIsOneValuePerStatement()
{
    // The server clock ten days ahead: TRUNC(SYSDATE) counts from the shifted date.
    est03::datetime::setClockShiftSeconds(10 * 86400);
    Query q;
    q.setSqlText(u"SELECT TRUNC(SYSDATE) - TRUNC(:HOJE) FROM DUAL"_s);
    // HOJE is the machine's own date, which the shift doesn't touch, so the difference is the ten
    // days of the shift.
    q.paramByName(u"HOJE"_s).setDate(QDate::currentDate());
    QCOMPARE(rowsOf(q), u"10"_s);

    // Moving the clock while the rows are read changes nothing: one value per statement.
    q.setSqlText(u"SELECT SYSDATE S, C.ID_CAMARA FROM KELDA_MAT.CAMARA C ORDER BY C.ID_CAMARA"_s);
    q.open();
    const QDateTime first = q.fieldByName(u"S"_s).asDateTime();
    // SYSDATE carries whole seconds, as an Oracle DATE does.
    QCOMPARE(first.time().msec(), 0);
    // A few seconds are allowed between opening the query and reading the clock here.
    QVERIFY(qAbs(first.secsTo(est03::datetime::serverNow())) < 5);
    // From ten days ahead to one day behind, a jump far too large to be mistaken for elapsed time
    // when the second row is compared.
    est03::datetime::setClockShiftSeconds(-86400);
    q.next();
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName(u"S"_s).asDateTime(), first);
    q.close();
    q.open();   // a new run reads the clock again
    // The new value lies about eleven days before the first. The limit of just under one day is
    // enough to tell a fresh reading from a kept one.
    QVERIFY(q.fieldByName(u"S"_s).asDateTime() < first.addSecs(-86000));
}

// The product code is a text column, but callers bind it as a number. These cases fix when the
// comparison is made by number and when by text.
void TestQuery::floatParameterMatchesTextOfDigits()
{
    Query q;
    q.setSqlText(u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :COD"_s);
    q.paramByName(u"COD"_s).setFloat(123.0);
    QCOMPARE(rowsOf(q), u"Picanha"_s);
    // The new text keeps COD at 123, so DECODE falls through to its last argument. A value of 0
    // would make it return the row's own code, which is equal for each product: that is how 0
    // means all of them.
    q.setSqlText(u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = "
                 "DECODE(:COD, 0, P.CODIGO_PRODUTO, :COD) ORDER BY 1"_s);
    QCOMPARE(rowsOf(q), u"Picanha"_s);
    q.paramByName(u"COD"_s).setFloat(0);
    QCOMPARE(rowsOf(q), u"Alcatra;Picanha;lombo"_s);
    // a text compared with a bound number is read as a number, whichever side it stands
    q.setSqlText(u"SELECT 'sim' FROM DUAL WHERE '123' = :N AND :N = '0123' AND '9' < :N"_s);
    // Read as numbers all three conditions hold. As text, '0123' would differ from 123 and '9'
    // would sort after '123', so a single text comparison would leave the result empty.
    q.paramByName(u"N"_s).setFloat(123);
    QCOMPARE(rowsOf(q), u"sim"_s);
    // 124 fails both equalities, and a result without rows gives an empty string.
    q.paramByName(u"N"_s).setInteger(124);
    QCOMPARE(rowsOf(q), QString());
    q.paramByName(u"N"_s).setText(u"123"_s);   // a text compares as text: '123' <> '0123'
    QCOMPARE(rowsOf(q), QString());
    q.setSqlText(u"SELECT :F * 2 FROM DUAL"_s);
    q.paramByName(u"F"_s).setFloat(1.25);
    QCOMPARE(rowsOf(q), u"2.5"_s);
}

// Statements that must be refused, each with a piece of the message that tells the cause. The
// pieces are short, so the rest of a message can be reworded freely.
void TestQuery::rejected_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    QTest::newRow("(+) beside OR") << u"SELECT 1 FROM KELDA_VEN.LINHA L, KELDA_VEN.PRODUTO P "
                                     "WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA (+) OR L.SEQUENCIAL_LINHA = 1"_s
                                  << u"LEFT JOIN"_s;
    QTest::newRow("(+) over three tables")
        << u"SELECT 1 FROM KELDA_VEN.LINHA L, KELDA_VEN.PRODUTO P, KELDA_MAT.CAMARA C "
           "WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA (+)"_s
        << u"(+)"_s;
    // A doubled colon is only good inside comments, where it keeps a name from becoming a
    // parameter. In text that runs it is an error.
    QTest::newRow("literal colon in live text") << u"SELECT 1 FROM DUAL WHERE 1 = ::X"_s << u"colon"_s;
    // SQLite itself would accept the question mark as a placeholder, but no named parameter could
    // ever supply its value.
    QTest::newRow("positional ?") << u"SELECT ? FROM DUAL"_s << u"?"_s;
    // The second statement would empty the line table, which `rejected` would notice in its
    // closing count.
    QTest::newRow("two statements") << u"SELECT 1 FROM DUAL; DELETE KELDA_VEN.LINHA"_s << u"one statement"_s;
    QTest::newRow("assignment in a block") << u"BEGIN X := 1; END;"_s << u":="_s;
    QTest::newRow("if in a block") << u"BEGIN IF 1 = 1 THEN NULL; END IF; END;"_s << u"BEGIN"_s;
    QTest::newRow("unterminated string") << u"SELECT 'abc FROM DUAL"_s << u"Unterminated"_s;
    QTest::newRow("unbalanced") << u"SELECT (1 FROM DUAL"_s << u"parentheses"_s;
    // This one is a valid statement whose value can't be converted, so the failure comes from
    // running it and not from its form.
    QTest::newRow("TO_NUMBER of text") << u"SELECT TO_NUMBER('12a') FROM DUAL"_s << u"ORA-01722"_s;
    // SQLite can take an unknown name in double quotes for a string. Here it has to stay a column
    // name and fail.
    QTest::newRow("double quotes are names") << u"SELECT \"nao existe\" FROM DUAL"_s << u"no such column"_s;
}

void TestQuery::rejected()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    Query q;
    q.setSqlText(sql);
    try {
        // `open` is for statements with rows and `execSql` for the others, so each text goes the
        // way a caller would send it.
        if (sql.startsWith(u"SELECT"_s))
            q.open();
        else
            q.execSql();
        QFAIL("the statement ran");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // The error carries the text as the caller wrote it, not the translated one, which makes
        // it findable in the program.
        QCOMPARE(e.statement(), sql);
    }
    QCOMPARE(firstValue(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
}

// SET ROLE is accepted and does nothing when executed, but it has no rows and can't be opened. Its
// error is an exception to the rule that the full statement is carried along: the text is kept up
// to IDENTIFIED BY and the password is left out of both statement and message.
void TestQuery::setRoleIsSilent()
{
    const QString secret = u"S3CR3TPASSWORD"_s;
    Query q;
    q.setSqlText(u"SET ROLE KELDA_USER IDENTIFIED BY "_s + secret);
    q.execSql();   // no roles on the embedded engine
    try {
        q.open();
        QFAIL("SET ROLE opened as a query");
    } catch (const DbError &e) {
        QVERIFY(!e.statement().contains(secret));
        QVERIFY(!e.message().contains(secret));
        QVERIFY(e.statement().startsWith(u"SET ROLE KELDA_USER IDENTIFIED BY"_s));
    }
}

// A synthetic stock statement of the report's shape on a generated plant, checked against
// the same figures computed in plain SQLite on the raw tables.
void TestQuery::stockStatementOnDemoPlant()
{
    // Declared before the connection, so the directory is removed only after the file in it has
    // been closed.
    QTemporaryDir dir;
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open_v2(dir.filePath(u"demo.db"_s).toUtf8().constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    // Closes the connection at the end. It stands before `plant` and the hand-written statement,
    // which are therefore destroyed while the connection is still open.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> demo(raw, &sqlite3_close);
    // The file is thrown away afterwards, so waiting for the disk on each write would only cost
    // time.
    sqlite3_exec(raw, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const QDate today(2024, 3, 15);
    plantdb::DemoOptions options;
    // A fixed seed and a fixed day give the same plant on each run.
    options.labels = 800;
    options.seed = 11;
    options.today = today;
    plantdb::generateDemoPlant(raw, options);
    plantdb::install(raw);
    Database plant;
    plant.setDatabaseName(u"Demo"_s);
    plant.adoptHandle(raw);
    // Moves the server clock to 9:30 on the plant's own day. TRUNC(SYSDATE) then yields the same
    // date that is bound to the hand-written statement below.
    est03::datetime::setClockShiftSeconds(est03::datetime::localNow().secsTo(est03::datetime::wallClock(today, QTime(9, 30))));

    Query q(u"Demo"_s);
    // DECODE treats two NULLs as equal. The first count therefore gets a value only for boxes
    // without a chamber and the second only for boxes with one, since COUNT skips NULL. NVL turns
    // a missing weight into 0 so that such a box is still counted.
    q.setSql({u"SELECT V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO,"_s,
              u"  COUNT(DECODE(V.ID_CAMARA, NULL, NVL(V.PESO, 0))) CAIXAS_NAO_END,"_s,
              u"  COUNT(DECODE(V.ID_CAMARA, NULL, NULL, NVL(V.PESO, 0))) CAIXAS_END,"_s,
              u"  COUNT(NVL(V.PESO, 0)) CAIXAS, SUM(NVL(V.PESO, 0)) PESO,"_s,
              u"  SUM(NVL(V.PESO, 0)) / COUNT(NVL(V.PESO, 0)) MEDIA,"_s,
              u"  MAX(V.DATA_PRODUCAO) ULTIMA"_s,
              u"FROM KELDA.V_POSICAO_ETIQUETA V"_s,
              u"WHERE V.TIPO = 'E' AND V.EXPEDIDO = 0 AND V.CANCELADO = 0"_s,
              u"  AND V.CODIGO_PRODUTO = DECODE(:P_CODIGO_PRODUTO, 0, V.CODIGO_PRODUTO, :P_CODIGO_PRODUTO)"_s,
              u"  AND (TRUNC(SYSDATE) - TRUNC(V.DATA_PRODUCAO)) BETWEEN :P_DIA_ESTOQUE_INI AND :P_DIA_ESTOQUE_FIM"_s,
              u"GROUP BY V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO)"_s,
              u"ORDER BY TO_NUMBER(V.CODIGO_PRODUTO)"_s});
    // With 0 the DECODE compares each code with itself, so all products pass.
    q.paramByName(u"P_CODIGO_PRODUTO"_s).setFloat(0);
    q.paramByName(u"P_DIA_ESTOQUE_INI"_s).setFloat(2);
    q.paramByName(u"P_DIA_ESTOQUE_FIM"_s).setFloat(40);

    // the same figures, written for SQLite by hand
    const double todayCount = est03::datetime::toDayCount(today);
    sqlite3_stmt *st = nullptr;
    // Follows the same rules in other words: adding up true conditions replaces COUNT over DECODE,
    // TOTAL gives 0 where there is no weight, and the cast cuts the time off the day count as
    // TRUNC does.
    QCOMPARE(sqlite3_prepare_v2(raw,
                                "SELECT SEQUENCIAL_PRODUTO, SUM(ID_CAMARA IS NULL), SUM(ID_CAMARA IS NOT NULL), COUNT(*), "
                                "TOTAL(PESO) FROM KELDA_PCP__LOTE_ENTRADA WHERE TIPO = 'E' AND EXPEDIDO = 0 AND CANCELADO = 0 "
                                "AND ?1 - CAST(DATA_PRODUCAO AS INTEGER) BETWEEN 2 AND 40 GROUP BY SEQUENCIAL_PRODUTO",
                                -1, &st, nullptr),
             SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> expected(st, &sqlite3_finalize);
    sqlite3_bind_double(st, 1, todayCount);
    // For each product: boxes without a chamber, boxes with one, all boxes, total weight.
    QMap<qint64, QList<double>> sums;
    while (sqlite3_step(st) == SQLITE_ROW)
        sums.insert(sqlite3_column_int64(st, 0), {sqlite3_column_double(st, 1), sqlite3_column_double(st, 2),
                                                  sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
    // Guards the test itself: with hardly any products the comparison would prove little.
    QVERIFY(sums.size() > 3);

    int rows = 0;
    // Starts below any code so that the first row passes the order check.
    double lastCode = -1;
    bool someInChamber = false, someWithout = false;
    for (q.open(); !q.eof(); q.next(), ++rows) {
        const auto want = sums.value(q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger());
        // An unknown product yields an empty list, so this must come before the elements are read.
        QCOMPARE(want.size(), 4);
        QCOMPARE(q.fieldByName(u"CAIXAS_NAO_END"_s).asFloat(), want[0]);
        QCOMPARE(q.fieldByName(u"CAIXAS_END"_s).asFloat(), want[1]);
        QCOMPARE(q.fieldByName(u"CAIXAS"_s).asFloat(), want[2]);
        // The two sums may add the weights in different orders, so the last binary digits can
        // differ.
        QVERIFY(qAbs(q.fieldByName(u"PESO"_s).asFloat() - want[3]) < 1e-6);
        QVERIFY(qAbs(q.fieldByName(u"MEDIA"_s).asFloat() - want[3] / want[2]) < 1e-9);
        QCOMPARE(q.fieldByName(u"ULTIMA"_s).type(), FieldType::Date);
        const int age = int(q.fieldByName(u"ULTIMA"_s).asDateTime().date().daysTo(today));
        // The newest production day of a group must lie inside the 2 to 40 days asked for, both
        // ends included.
        QVERIFY2(age >= 2 && age <= 40, qPrintable(QString::number(age)));
        const double code = q.fieldByName(u"CODIGO_PRODUTO"_s).asFloat();
        QVERIFY(code > lastCode);   // numeric order of the codes
        lastCode = code;
        someWithout = someWithout || want[0] > 0;
        someInChamber = someInChamber || want[1] > 0;
    }
    // The codes rise strictly, so no product came twice. Equal counts then mean that none is
    // missing either.
    QCOMPARE(rows, int(sums.size()));
    // Makes sure both DECODE counts were tested with something other than zeros.
    QVERIFY(someWithout && someInChamber);

    // one product, its code bound as a float against the text column
    q.close();
    // `lastCode` is the highest code, left over from the loop. One record and then the end shows
    // that the number matched a single text code.
    q.paramByName(u"P_CODIGO_PRODUTO"_s).setFloat(lastCode);
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName(u"CODIGO_PRODUTO"_s).asFloat(), lastCode);
    q.next();
    QVERIFY(q.eof());
    q.close();
    // Releases the query statements still held on the connection. SQLite refuses to close one that
    // has unfinished statements.
    plant.dropHandle();
}

// ------------------------------------------------------------------ component

void TestQuery::errorCarriesEngineMessage()
{
    const QString sql = u"SELECT X FROM KELDA.TABELA_QUE_NAO_EXISTE"_s;
    Query q;
    q.setSqlText(sql);
    try {
        q.open();
        QFAIL("opened");
    } catch (const DbError &e) {
        // The message is the engine's own and so shows the translated table name, while the
        // statement keeps the dotted one.
        QCOMPARE(e.message(), u"no such table: KELDA__TABELA_QUE_NAO_EXISTE"_s);
        QCOMPARE(e.statement(), sql);
    }
    // an error while reading rows
    q.setSqlText(u"SELECT TO_NUMBER(CODIGO_PRODUTO || DECODE(SEQUENCIAL_PRODUTO, 3, 'x', '')) FROM KELDA_VEN.PRODUTO "
                 "ORDER BY SEQUENCIAL_PRODUTO"_s);
    // Rows are computed as they are reached. The first two convert to 123 and 77; the third
    // becomes 5x, so the error appears at the second `next` and not at `open`.
    q.open();
    QCOMPARE(q.field(0).asFloat(), 123.0);
    q.next();
    QVERIFY_THROWS_EXCEPTION(DbError, q.next());
    q.close();
    // nothing left behind: the connection still works and holds no running statement
    QCOMPARE(firstValue(u"SELECT 1 FROM DUAL"_s), u"1"_s);
    // A query accepts a database name that nobody has registered. It fails only when it is opened.
    QCOMPARE(Query(u"nao_existe"_s).databaseName(), u"nao_existe"_s);
    Query other(u"NAO_EXISTE"_s);
    other.setSqlText(u"SELECT 1 FROM DUAL"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, other.open());
}

void TestQuery::cursorAndBuffer()
{
    const QString sql = u"SELECT P.SEQUENCIAL_PRODUTO, P.DESCRICAO FROM KELDA_VEN.PRODUTO P ORDER BY 1"_s;
    Query q(u"data_base"_s);   // the database name in any letter case
    q.setSqlText(sql);
    int opened = 0, before = 0, closed = 0;
    // Listeners get the query itself. `active` is still false in `beforeOpen` and already true in
    // `afterOpen`.
    q.beforeOpen.connect([&](Query &self) {
        ++before;
        QVERIFY(!self.active());
    });
    q.afterOpen.connect([&](Query &self) {
        ++opened;
        QVERIFY(self.active());
    });
    q.afterClose.connect([&](Query &) { ++closed; });
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{u"SEQUENCIAL_PRODUTO"_s, u"DESCRICAO"_s}));
    QCOMPARE(q.recNo(), 1);
    // All three rows are counted although the cursor is still on the first.
    QCOMPARE(q.recordCount(), 3);
    q.next();
    q.next();
    QCOMPARE(q.field(1).asString(), u"lombo"_s);
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.field(1).asString(), u"lombo"_s);   // the last row stays
    // Going back to the start is not a new opening for the listeners: the counters below still
    // stand at 1.
    q.first();
    QVERIFY(!q.eof());
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(q.field(1).asString(), u"Picanha"_s);
    q.close();
    QCOMPARE(before, 1);
    QCOMPARE(opened, 1);
    QCOMPARE(closed, 1);

    q.open();
    q.next();
    q.setBuffered(true);   // a grid taking an open query: it stays open, from the first row
    QVERIFY(q.active());
    QCOMPARE(q.recNo(), 1);
    // The first open, the second one and the one made by `setBuffered`, which opens the query
    // again and tells the listeners so.
    QCOMPARE(opened, 3);
    // `value` counts rows and columns from 0, so row 2 is the third product. `recNo` and `seek`
    // count from 1, which makes `seek(2)` land on Alcatra.
    QCOMPARE(q.value(2, 1).toString(), u"lombo"_s);
    QCOMPARE(q.field(1).asString(), u"Picanha"_s);   // reading ahead does not move the cursor
    QCOMPARE(q.recordCount(), 3);
    q.seek(2);
    QCOMPARE(q.field(1).asString(), u"Alcatra"_s);
    // A position beyond the last row moves to the end instead of failing, and `value` answers with
    // an invalid QVariant there.
    q.seek(9);
    QVERIFY(q.eof());
    QVERIFY(!q.value(3, 0).isValid());
    q.first();
    QCOMPARE(q.recNo(), 1);
    QVERIFY(!q.eof());

    // an empty result
    q.setSqlText(u"SELECT 1 FROM DUAL WHERE 1 = 0"_s);
    q.open();
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 0);

    // a statement without rows is refused by open and closes nothing
    q.setSqlText(u"DELETE KELDA_VEN.LINHA WHERE 1 = 0"_s);
    // The refusal comes as an exception, and the query isn't left active by it.
    QVERIFY_THROWS_EXCEPTION(DbError, q.open());
    QVERIFY(!q.active());
}

// Listeners run in the order they connected; a scoped one leaves when its connection
// goes, also when it goes from inside the event; a throwing beforeOpen fails the open.
void TestQuery::eventsHaveSeveralListeners()
{
    Query q;
    q.setSqlText(u"SELECT 1 X FROM DUAL"_s);
    QStringList calls;
    q.afterOpen.connect([&](Query &) { calls << u"window"_s; });
    // Kept behind a pointer so that the third listener can destroy the connection while the event
    // is running.
    auto grid = std::make_unique<est03::db::QueryEvent::Connection>(
        q.afterOpen.connectScoped([&](Query &) { calls << u"grid"_s; }));
    q.afterOpen.connect([&](Query &) {
        calls << u"report"_s;
        grid.reset();   // the grid goes while the event runs: it is not called again
    });
    q.open();
    // The grid is called once more here because it stands before the listener that removes it.
    QCOMPARE(calls, (QStringList{u"window"_s, u"grid"_s, u"report"_s}));
    calls.clear();
    q.close();
    q.open();
    QCOMPARE(calls, (QStringList{u"window"_s, u"report"_s}));

    // the query goes before the connection: disconnecting later is harmless
    est03::db::QueryEvent::Connection orphan;
    {
        // The query ends with this block while `orphan` lives on. The connection must notice that
        // and report itself as not connected.
        Query gone;
        orphan = gone.afterClose.connectScoped([&](Query &) { calls << u"gone"_s; });
        QVERIFY(orphan.connected());
    }
    QVERIFY(!orphan.connected());
    orphan.disconnect();

    q.close();
    // The two remaining `afterOpen` listeners are still connected, so the empty list shows that
    // the event was never reached.
    q.beforeOpen.connect([](Query &) { throw DbError(u"refused"_s, QString()); });
    calls.clear();
    QVERIFY_THROWS_EXCEPTION(DbError, q.open());
    QVERIFY(!q.active());
    QVERIFY(calls.isEmpty());
}

void TestQuery::statementCache()
{
    StatementCache &cache = m_db->statementCache();
    Query q;
    q.setSqlText(u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = :S"_s);
    q.paramByName(u"S"_s).setFloat(1);
    QCOMPARE(rowsOf(q), u"Picanha"_s);
    // Taken after the first run, so the statement is already prepared and any increase from here
    // on is a new preparation.
    const qint64 prepared = cache.prepareCount();
    // New values alone need no new preparation. Each number is one above its index in the list, so
    // 2 must give Alcatra.
    for (int s : {2, 3, 1}) {
        q.paramByName(u"S"_s).setFloat(s);
        QCOMPARE(rowsOf(q), QStringList({u"Picanha"_s, u"Alcatra"_s, u"lombo"_s})[s - 1]);
    }
    // a temporary query object with the same text finds the statement too
    {
        Query temp;
        temp.setSqlText(q.sqlText());
        temp.paramByName(u"S"_s).setFloat(2);
        QCOMPARE(rowsOf(temp), u"Alcatra"_s);
    }
    QCOMPARE(cache.prepareCount(), prepared);

    // two open queries of one text each have their own statement
    Query a, b;
    // The first query takes the idle statement from the cache. While it is open the second can't
    // share it, or their cursors would disturb each other, so exactly one more is prepared.
    a.setSqlText(q.sqlText());
    b.setSqlText(q.sqlText());
    a.paramByName(u"S"_s).setFloat(1);
    b.paramByName(u"S"_s).setFloat(3);
    a.open();
    b.open();
    QCOMPARE(a.field(0).asString(), u"Picanha"_s);
    QCOMPARE(b.field(0).asString(), u"lombo"_s);
    QCOMPARE(cache.prepareCount(), prepared + 1);

    cache.setCapacity(0);   // off: every run prepares afresh
    a.close();
    b.close();
    // With no capacity the two statements are not kept when their queries close.
    QCOMPARE(cache.size(), 0);
    QCOMPARE(rowsOf(q), u"Picanha"_s);
    // One preparation for the second open query and one for this run, which found nothing in the
    // cache.
    QCOMPARE(cache.prepareCount(), prepared + 2);
}

void TestQuery::adoptAndDrop()
{
    // Kept separately because the connection is also checked after `m_db` has been destroyed.
    sqlite3 *host = m_plant->handle();
    QVERIFY(m_db->adopted());
    Query q;
    q.setSqlText(u"SELECT DESCRICAO FROM KELDA_VEN.LINHA ORDER BY 1"_s);
    q.open();
    QVERIFY(q.active());
    m_db->dropHandle();
    QVERIFY(!q.active());   // its datasets are closed
    QVERIFY(!m_db->connected());
    // the host's connection is open, usable, and holds none of our statements
    QCOMPARE(sqlite3_next_stmt(host, nullptr), nullptr);
    m_plant->run(u"INSERT INTO KELDA_VEN__LINHA VALUES (3, 30, 'Aves')"_s);

    m_db->setParams({u"LANGUAGE=3"_s, u"DEFAULT COMPANY=7"_s});   // only while not connected
    m_db->adoptHandle(host);
    // The query keeps its text while the connection is away and can simply be opened again. The
    // third line was written by the host in between.
    QCOMPARE(rowsOf(q), u"Aves;Bovinos;Suínos"_s);
    QVERIFY(m_db->adopted());
    // Parameter names ignore letter case, as database names do.
    QCOMPARE(m_db->paramValue(u"default company"_s), u"7"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->setParams({}));
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->adoptHandle(nullptr));

    QCOMPARE(Database::find(u"DATA_BASE"_s), m_db.get());
    m_db.reset();   // destroying the component leaves the host's connection open too
    QCOMPARE(sqlite3_next_stmt(host, nullptr), nullptr);
    // A destroyed database can no longer be found by its name.
    QVERIFY(!Database::find(u"Data_Base"_s));
    QCOMPARE(sqlite3_exec(host, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
}

// `afterConnect` sets up a connection that the component opened itself. An adopted one belongs to
// the host and is left as it is.
void TestQuery::afterConnectOnOwnConnectionOnly()
{
    int connects = 0;
    // The callback runs queries on the connection just made, so that must already be usable at
    // this point. Those queries must not start another connect, which the count of 1 below
    // confirms.
    m_db->afterConnect = [&](Database &db) {
        ++connects;
        Query role;
        role.setSqlText(u"SET ROLE KELDA_USER IDENTIFIED BY "_s + db.rolePassword());
        role.execSql();
        Query empresa;
        empresa.setSqlText(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"_s);
        empresa.paramByName(u"empresa"_s).setFloat(db.paramValue(u"DEFAULT COMPANY"_s).toDouble());
        empresa.execSql();
    };
    m_db->dropHandle();
    m_db->adoptHandle(m_plant->handle());
    QCOMPARE(connects, 0);

    m_db->dropHandle();
    m_db->setParams({u"DEFAULT COMPANY=7"_s});
    // Clears both settings, so the next query finds no file to connect to.
    qputenv("EST03_DB_FILE", QByteArray());
    qputenv("EST03_CONFIG", QByteArray());
    QVERIFY_THROWS_EXCEPTION(DbError, firstValue(u"SELECT 1 FROM DUAL"_s));   // no file configured

    // Has to outlive the connection made from the settings file inside it.
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"est03.ini"_s);
    {
        // QSettings writes its file at the latest when it is destroyed. The block ends that object
        // before the component reads the file.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(u"Database/File"_s, m_plant->path());
        s.setValue(u"Database/RolePassword"_s, u"SEGREDO"_s);
    }
    qputenv("EST03_CONFIG", ini.toUtf8());
    // a query opened while nothing is connected makes the component connect
    QCOMPARE(firstValue(u"SELECT KELDA.PKG_KELDA.GET_EMPRESA FROM DUAL"_s), u"7"_s);
    // The company number 7 came from the parameter list through the callback, which ran once. The
    // later query reuses the connection and doesn't run it again.
    QCOMPARE(connects, 1);
    QVERIFY(m_db->connected() && !m_db->adopted());
    QCOMPARE(m_db->rolePassword(), u"SEGREDO"_s);
    QCOMPARE(firstValue(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
    QCOMPARE(connects, 1);

    // a failing set-up fails the query and leaves no connection behind
    m_db->dropHandle();
    // The unknown routine makes the set-up throw. The error reaches whoever opened the first
    // query, and the half-prepared connection is given up so that nobody works without its
    // settings.
    m_db->afterConnect = [](Database &) { exec(u"BEGIN KELDA.NAO_EXISTE; END;"_s); };
    QVERIFY_THROWS_EXCEPTION(DbError, firstValue(u"SELECT 1 FROM DUAL"_s));
    QVERIFY(!m_db->connected());
    // The environment belongs to the whole process, and the settings file is about to be deleted
    // with its directory.
    qputenv("EST03_CONFIG", QByteArray());
}

// Builds a `main` without a graphical application, so the tests need no display.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
