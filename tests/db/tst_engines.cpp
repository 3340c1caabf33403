// The query component's behaviours on both engines, from one source: every test runs on
// the embedded file and on a private PostgreSQL server.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/db/StatementProgress.h"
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

// Runs once, in initTestCase; the rows are loaded anew for each test. Names are lower case because
// PostgreSQL folds unquoted names that way. The primary key on sequencial_linha matters to
// errors(), which inserts a key already taken.
const char *const kServerSchema = R"(
CREATE SCHEMA kelda_ven; CREATE SCHEMA kelda_mat;
CREATE TABLE kelda_ven.linha (sequencial_linha int8 PRIMARY KEY, codigo_linha int8 NOT NULL, descricao varchar(40) NOT NULL);
CREATE TABLE kelda_ven.produto (sequencial_produto int8 PRIMARY KEY, codigo_produto varchar(20), descricao varchar(60),
  sequencial_linha int8, peso_medio numeric);
)";
// Sent before each server row. The TRUNCATE undoes what the last test wrote, such as the weights
// that openNextFieldsParams updates. Keep these values equal to kEmbeddedRows, because both
// engines are checked against the same expected texts.
const char *const kServerRows = R"(
TRUNCATE kelda_ven.linha, kelda_ven.produto;
INSERT INTO kelda_ven.linha VALUES (1, 10, 'Bovinos'), (2, 20, 'Suínos');
INSERT INTO kelda_ven.produto VALUES (1, '123', 'Picanha', 1, 1.25), (2, '77', 'Alcatra', 1, NULL), (3, '5', 'lombo', 2, 20);
)";
// The same rows for the embedded file, where a schema and table are one name joined by two
// underscores. The NULL weight and the whole number 20 are both read back by openNextFieldsParams.
const char *const kEmbeddedRows = "INSERT INTO KELDA_VEN__LINHA VALUES (1, 10, 'Bovinos'), (2, 20, 'Suínos');"
                                  "INSERT INTO KELDA_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                                  "SEQUENCIAL_LINHA, PESO_MEDIO) VALUES (1, '123', 'Picanha', 1, 1.25), "
                                  "(2, '77', 'Alcatra', 1, NULL), (3, '5', 'lombo', 2, 20);";

// 1 .. n, one a row.
QString counting(int n)
{
    // The first row is 1 and each step adds a row while the last one is below n, so n = 3 gives 1,
    // 2, 3. An n below 1 still gives the row 1.
    return u"WITH RECURSIVE N (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM N WHERE X < %1) "
           "SELECT X FROM N ORDER BY X"_s.arg(n);
}

// The rows as one text, to compare in a single QCOMPARE. The expected texts below show the form:
// "|" between fields, ";" between rows, "-" for null, dates as dd/MM/yyyy.
QString valueOf(const QString &sql)
{
    Query q;
    q.setSqlText(sql);
    return rowsOf(q);
}

// The two data rows shared by most tests. init() picks the engine from the row's tag, so a tag for
// the server has to begin with "server".
void engines()
{
    // Fetched by runClock alone, which expects more of the embedded engine; the other tests run
    // the same checks on both.
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so each row gets a new Database
// named "Data_Base" over freshly loaded data, and the queries in the test bodies find it without
// being handed a connection. Only the server's database, made in initTestCase, lasts through the
// whole run. A test that changes the clock or the environment has to put it back itself, as
// cleanup() does not.
class TestEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openNextFieldsParams_data() { engines(); }
    void openNextFieldsParams();
    void twoOpenCursors_data() { engines(); }
    void twoOpenCursors();
    void cancel_data() { engines(); }
    void cancel();
    void errors_data() { engines(); }
    void errors();
    void runClock_data() { engines(); }
    void runClock();
    void runSettings_data();
    void runSettings();

    void passwordNeverShown();

private:
    // Connection text of the server database; stays empty when there is no usable cluster.
    QString m_serverInfo;
    std::unique_ptr<TestPlant> m_plant;
    std::unique_ptr<Database> m_db;
    // Owned by the test and closed in cleanup(); null in the embedded rows.
    PGconn *m_conn = nullptr;
};

void TestEngines::initTestCase()
{
    est03::datetime::setClockShiftSeconds(0);
    PgCluster &cluster = PgCluster::instance();
    if (!cluster.installed() || !cluster.error().isEmpty())
        return;   // the server rows skip or fail, each saying why
    m_serverInfo = cluster.createDatabase();
    QVERIFY2(!m_serverInfo.isEmpty(), qPrintable(cluster.error()));
    PGconn *c = PQconnectdb(m_serverInfo.toUtf8().constData());
    PGresult *r = PQexec(c, kServerSchema);
    // The status and message are copied out before PQclear frees the result, and checked only
    // after both handles are released, since a failed QVERIFY2 returns at once.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    QVERIFY2(ok, qPrintable(why));
}

void TestEngines::init()
{
    // Only the first six characters count, so "server, jit unset" also selects the server. A test
    // without data rows has a null tag and gets the embedded engine.
    const bool server = QTest::currentDataTag() && qstrncmp(QTest::currentDataTag(), "server", 6) == 0;
    m_db = std::make_unique<Database>();
    m_db->setDatabaseName(u"Data_Base"_s);
    if (!server) {
        m_plant = std::make_unique<TestPlant>(TestPlant::Options{.connection = QString()});
        m_plant->run(QString::fromUtf8(kEmbeddedRows));
        m_db->adoptHandle(m_plant->handle());
        return;
    }
    PG_CLUSTER_REQUIRED();
    m_conn = PQconnectdb(m_serverInfo.toUtf8().constData());
    QCOMPARE(PQstatus(m_conn), CONNECTION_OK);
    PGresult *r = PQexec(m_conn, kServerRows);
    // PQexec stops at the first statement that fails and returns its result, so this one status
    // covers the TRUNCATE and both INSERTs.
    QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    m_db->adoptServerHandle(m_conn);
}

void TestEngines::cleanup()
{
    // The Database goes first because it works on a handle that m_plant or m_conn still holds.
    m_db.reset();
    m_plant.reset();
    if (m_conn)
        PQfinish(m_conn);
    // Without this, a later embedded row would finish the same connection a second time.
    m_conn = nullptr;
}

void TestEngines::openNextFieldsParams()
{
    Query q;
    // a quoted name keeps its case, as grids and exports show it
    q.setSqlText(u"SELECT P.SEQUENCIAL_PRODUTO, p.descricao, P.PESO_MEDIO, :D DIA, :N NUM, :T TXT, :Z NADA, "
                 "P.SEQUENCIAL_LINHA \"Linha do Código\", P.SEQUENCIAL_LINHA \"linha\" "
                 "FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = :L ORDER BY P.SEQUENCIAL_PRODUTO"_s);
    q.paramByName(u"D"_s).setDate(QDate(2026, 3, 1));
    q.paramByName(u"N"_s).setFloat(2.5);
    q.paramByName(u"T"_s).setText(u"abc"_s);
    q.paramByName(u"Z"_s).setNull();
    q.paramByName(u"L"_s).setFloat(1);
    q.open();
    QCOMPARE(q.fieldNames(), QStringList({u"SEQUENCIAL_PRODUTO"_s, u"DESCRICAO"_s, u"PESO_MEDIO"_s, u"DIA"_s, u"NUM"_s,
                                          u"TXT"_s, u"NADA"_s, u"Linha do Código"_s, u"linha"_s}));
    // The types have to agree on both engines, although each one describes its columns in its own
    // way.
    QCOMPARE(q.fieldByName(u"sequencial_produto"_s).type(), FieldType::Integer);
    QCOMPARE(q.fieldByName(u"DESCRICAO"_s).type(), FieldType::Text);
    QCOMPARE(q.fieldByName(u"PESO_MEDIO"_s).type(), FieldType::Number);
    // DIA comes from a parameter alone, with no table column to declare it, so its type follows
    // the date bound to :D.
    QCOMPARE(q.fieldByName(u"DIA"_s).type(), FieldType::Date);
    QCOMPARE(q.fieldByName(u"DIA"_s).asDateTime(), est03::datetime::wallClock(QDate(2026, 3, 1)));
    QCOMPARE(q.fieldByName(u"SEQUENCIAL_PRODUTO"_s).asInteger(), 1);
    QCOMPARE(q.recordCount(), 2);
    q.next();
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.fieldByName(u"DESCRICAO"_s).asString(), u"Alcatra"_s);
    QVERIFY(q.fieldByName(u"PESO_MEDIO"_s).isNull());
    q.next();
    QVERIFY(q.eof());
    q.first();   // runs again with the same values
    QCOMPARE(q.fieldByName(u"DESCRICAO"_s).asString(), u"Picanha"_s);
    q.close();
    QCOMPARE(rowsOf(q), u"1|Picanha|1.25|01/03/2026|2.5|abc|-|1|1;2|Alcatra|-|01/03/2026|2.5|abc|-|1|1"_s);

    // new values, same text: the kept statement runs again
    q.paramByName(u"L"_s).setInteger(2);
    q.paramByName(u"T"_s).setText(QString());   // Oracle's empty text is NULL
    QCOMPARE(rowsOf(q), u"3|lombo|20|01/03/2026|2.5|-|-|2|2"_s);

    Query write;
    write.setSqlText(u"UPDATE KELDA_VEN.PRODUTO SET PESO_MEDIO = :P WHERE SEQUENCIAL_LINHA = :L"_s);
    write.paramByName(u"P"_s).setFloat(3.5);
    write.paramByName(u"L"_s).setInteger(1);
    write.execSql();
    QCOMPARE(write.rowsAffected(), 2);
    // Two rows at 3.5 and the untouched 20 make 27.
    QCOMPARE(valueOf(u"SELECT SUM(PESO_MEDIO) FROM KELDA_VEN.PRODUTO"_s), u"27"_s);
}

// Rows of one query are read while another is open on the same connection, inside a run's
// read state and outside one, past the rows a server hands over at a time.
void TestEngines::twoOpenCursors()
{
    for (bool inRun : {false, true}) {
        std::unique_ptr<ReadSnapshot> snapshot;
        // Declared before the queries, so it is destroyed after them and the run's read state
        // outlasts both cursors.
        if (inRun)
            snapshot = std::make_unique<ReadSnapshot>();
        Query outer, inner;
        outer.setSqlText(counting(700));
        inner.setSqlText(u"SELECT P.DESCRICAO FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = :S"_s);
        qint64 sum = 0;
        int rows = 0;
        QStringList names;
        for (outer.open(); !outer.eof(); outer.next()) {
            const qint64 x = outer.field(0).asInteger();
            sum += x;
            ++rows;
            // True at 250 and 500, which look up products 1 and 2; 750 lies past the last row.
            // That is why two names are expected.
            if (x % 250 == 0) {   // another statement while the first is open
                inner.paramByName(u"S"_s).setInteger(x / 250);
                names << rowsOf(inner);
            }
        }
        QCOMPARE(rows, 700);
        // 245350. A row skipped or read twice when the next batch is fetched would change the sum
        // or the count.
        QCOMPARE(sum, qint64(700) * 701 / 2);
        QCOMPARE(names, QStringList({u"Picanha"_s, u"Alcatra"_s}));
    }
    QCOMPARE(valueOf(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
}

// A run reads one SYSDATE from its start to its end, whatever the clock does meanwhile;
// after it, the clock runs again.
void TestEngines::runClock()
{
    QFETCH(bool, server);
    const QString sql = u"SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI') FROM DUAL"_s;
    // On the embedded engine the built-ins read the clock too: a date without its month.
    const QString builtin = u"SELECT TO_CHAR(TO_DATE('15', 'DD'), 'YYYY-MM') FROM DUAL"_s;
    auto wall = [](const QString &text) {
        return est03::datetime::wallClock(QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s));
    };
    const QDateTime before = est03::datetime::serverNow();
    {
        ReadSnapshot run;
        const QString first = valueOf(sql);
        const QString month = server ? QString() : valueOf(builtin);
        // Forty days is longer than any month, so the shifted clock is always in another month and
        // the checks on the month cannot pass by chance.
        est03::datetime::setClockShiftSeconds(-40 * 86400);
        QCOMPARE(valueOf(sql), first);
        if (!server)
            QCOMPARE(valueOf(builtin), month);
        // The text carries no seconds, so up to a minute is lost in it; the limit leaves room for
        // that and for the time the queries take.
        QVERIFY(qAbs(before.secsTo(wall(first))) < 120);
    }
    const QString after = valueOf(sql);
    const QString monthAfter = server ? QString() : valueOf(builtin);
    // Put back before the last checks, because a failing QCOMPARE returns and would leave the
    // shift to the tests that follow.
    est03::datetime::setClockShiftSeconds(0);
    QCOMPARE(wall(after).date(), before.date().addDays(-40));
    if (!server)
        QCOMPARE(monthAfter, before.date().addDays(-40).toString(u"yyyy-MM"_s));
}

void TestEngines::runSettings_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("setting");   // empty: unset
    QTest::addColumn<QString>("name");         // the server's
    QTest::addColumn<QString>("inRun");        // empty: the session's own
    // each row on the server alone
    const QByteArray mem("EST03_RUN_WORK_MEM"), jit("EST03_RUN_JIT");
    QTest::newRow("server, memory unset") << mem << QByteArray() << u"work_mem"_s << u"64MB"_s;
    QTest::newRow("server, memory 12MB") << mem << QByteArray("12MB") << u"work_mem"_s << u"12MB"_s;
    // The word "server" asks the run to leave the setting alone, so the session's own value is
    // expected.
    QTest::newRow("server, memory its own") << mem << QByteArray("server") << u"work_mem"_s << QString();
    QTest::newRow("server, memory refused") << mem << QByteArray("lots") << u"work_mem"_s << QString();
    // The quote must not end the value early: the whole text is refused as one setting and the run
    // keeps the session's own.
    QTest::newRow("server, memory quoted") << mem << QByteArray("1TB0'; DROP TABLE x; --") << u"work_mem"_s
                                           << QString();
    QTest::newRow("server, jit unset") << jit << QByteArray() << u"jit"_s << u"off"_s;
    QTest::newRow("server, jit its own") << jit << QByteArray("server") << u"jit"_s << QString();
    QTest::newRow("server, jit refused") << jit << QByteArray("sometimes") << u"jit"_s << QString();
}

// A run's sorts, hashes and compiling follow the deployment for that run only; a value the
// server refuses leaves the run as it was.
void TestEngines::runSettings()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, setting);
    QFETCH(QString, name);
    QFETCH(QString, inRun);
    if (setting.isEmpty())
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), setting);
    const QString read = u"SELECT current_setting('%1') FROM DUAL"_s.arg(name);
    // the session's own differs from what a run sets
    valueOf(u"SELECT set_config('jit', 'on', false) FROM DUAL"_s);
    const QString before = valueOf(read);
    // The session's value must differ from each value a run can set, or the comparison inside the
    // run would prove nothing.
    QVERIFY(before != u"64MB"_s && before != u"12MB"_s && before != u"off"_s);
    {
        ReadSnapshot run;
        QCOMPARE(valueOf(read), inRun.isEmpty() ? before : inRun);
        // PostgreSQL refuses further statements in a transaction after an error, so this also
        // shows that a refused setting did not spoil the run.
        QCOMPARE(valueOf(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
    }
    qunsetenv(variable.constData());
    QCOMPARE(valueOf(read), before);
}

// A long statement stops when the progress handler says so; the connection goes on.
void TestEngines::cancel()
{
    QElapsedTimer timer;
    timer.start();
    {
        // The handler returns true to go on and false to stop, here once 300 ms have passed.
        StatementProgress progress([&] { return timer.elapsed() < 300; });
        Query q;
        // Counting over the rows puts all the work inside open(), and 200 million steps take far
        // longer than the limit.
        q.setSqlText(u"SELECT COUNT(*) FROM ("_s + counting(200000000) + u")"_s);
        try {
            q.open();
            QFAIL("the statement ran to its end");
        } catch (const DbError &e) {
            // stopped, not refused
            QVERIFY2(timer.elapsed() >= 300, qPrintable(e.message()));
        }
        QVERIFY(!q.active());
    }
    QCOMPARE(valueOf(u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO"_s), u"3"_s);
}

// The engine's own message, and the statement that raised it.
void TestEngines::errors()
{
    Query q;
    q.setSqlText(u"SELECT X FROM KELDA_VEN.NAO_EXISTE"_s);
    try {
        q.open();
        QFAIL("opened a missing table");
    } catch (const DbError &e) {
        // Case is ignored because PostgreSQL names the table in lower case.
        QVERIFY2(e.message().contains(u"NAO_EXISTE"_s, Qt::CaseInsensitive), qPrintable(e.message()));
        QCOMPARE(e.statement(), q.sqlText());
    }
    Query dup;
    // Key 1 already belongs to 'Bovinos'.
    dup.setSqlText(u"INSERT INTO KELDA_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (1, 30, 'Aves')"_s);
    try {
        dup.execSql();
        QFAIL("a second row of one key");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(u"unique"_s, Qt::CaseInsensitive), qPrintable(e.message()));
    }
    // a block is all or nothing: the delete before the failing insert is undone
    Query block;
    // The delete removes the row of key 1, then the insert fails on key 2, which 'Suínos' holds.
    // Finding code 10 again afterwards shows that the delete was rolled back.
    block.setSqlText(u"BEGIN DELETE KELDA_VEN.LINHA WHERE CODIGO_LINHA = 10; INSERT INTO KELDA_VEN.LINHA "
                     "(SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (2, 30, 'Aves'); END;"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, block.execSql());
    QCOMPARE(valueOf(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA WHERE CODIGO_LINHA = 10"_s), u"1"_s);
    Query rowless;
    // The condition matches nothing, so the error can only come from opening a statement that
    // returns no rows.
    rowless.setSqlText(u"DELETE KELDA_VEN.LINHA WHERE 1 = 0"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, rowless.open());
    // the connection is usable after each
    QCOMPARE(valueOf(u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s), u"2"_s);
}

// A password in the server's text, or in the settings file, never reaches an error.
void TestEngines::passwordNeverShown()
{
    // This test has no data rows, so init() prepared the embedded engine and did not check for the
    // server.
    PG_CLUSTER_REQUIRED();
    m_db.reset();
    const QString secret = u"Segredo_9731"_s;
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"est03.ini"_s);
    {
        // The inner scope matters: QSettings writes the file at the latest when destroyed, before
        // any connection reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(u"Database/Password"_s, secret);
    }
    // Takes what stands between "host=" and the next space: "host=/tmp/pg port=1" gives "/tmp/pg".
    const QString host = m_serverInfo.section(u"host="_s, 1).section(u' ', 0, 0);
    // Each text must fail to connect, by a different way: a missing socket folder in URL and in
    // keyword form, a running server with an unknown user, an unknown keyword holding the secret,
    // and the password from the settings file.
    const QStringList servers = {
        u"postgresql://nobody:%1@/postgres?host=/nonexistent"_s.arg(secret),
        u"host=/nonexistent user=nobody password=%1 dbname=postgres"_s.arg(secret),
        u"host=%1 port=5432 user=nobody password=%2 dbname=postgres"_s.arg(host, secret),
        u"host=%1 port=5432 user=nobody dbname=postgres bogus=%2"_s.arg(host, secret),
        u"host=%1 port=5432 user=nobody dbname=postgres"_s.arg(host),   // the settings file's
    };
    for (const QString &server : servers) {
        qputenv("EST03_DB_SERVER", server.toUtf8());
        qputenv("EST03_CONFIG", ini.toUtf8());
        Database db;
        db.setDatabaseName(u"Data_Base"_s);
        try {
            valueOf(u"SELECT 1 FROM DUAL"_s);
            QFAIL(qPrintable(u"connected: "_s + server));
        } catch (const DbError &e) {
            // An empty message would hide the secret too, so some text is required.
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains(secret) && !e.statement().contains(secret), qPrintable(e.message()));
        }
    }
    qunsetenv("EST03_DB_SERVER");
    qunsetenv("EST03_CONFIG");
}

// Starts a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestEngines)
#include "tst_engines.moc"
