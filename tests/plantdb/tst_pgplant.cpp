/*
 * Builds one demo plant twice, as an embedded SQLite file and as a PostgreSQL database, and
 * requires both to give the same text for the same Oracle-style statements. The data-driven tests
 * send their SQL through answer(), which picks the engine by database name and turns rows, a
 * finished block or an error into one comparable string. Session state carries over from one call
 * to the next, because each name keeps a single connection for the whole run. Other tests run the
 * command-line tool and the host as separate processes and judge them by exit code and output. Raw
 * libpq connections serve where a test needs its own transaction or PostgreSQL's own SQL.
 */
#include "PgCluster.h"
#include "QueryRows.h"

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <libpq-fe.h>

#include <memory>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Lets unique_ptr own a libpq connection. PQconnectdb hands back an object even when the
// connection fails, and that object needs PQfinish as well, so the tests can check PQstatus and
// return early without leaking it.
struct PgConnDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

// The first column of the first row, as text.
QString scalar(PGconn *c, const char *sql)
{
    // The text is copied into a QString before PQclear, which frees the memory PQgetvalue points
    // into. A failure or an empty result comes back with the "<error> " prefix, so it can't pass
    // for an empty setting such as listen_addresses. An SQL NULL reads as an empty string.
    PGresult *r = PQexec(c, sql);
    QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                         : u"<error> "_s + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

// What a finished child process left behind: its exit code and its two output streams, kept apart
// because the tests look for results in one and refusals in the other.
struct Run
{
    int code;
    QString out;
    QString err;
};

// The arguments go to the process as a list, with no shell between, so a connection text
// containing spaces stays one argument.
Run dbtool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(EST03_DBTOOL), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A statement's rows on a database component, or its error's first words.
QString answer(const QString &database, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    // The component is found by the name given to setDatabaseName, so the caller chooses the
    // engine with kEmbedded, kServer or the name of a database it opened itself.
    est03::db::Query q(database);
    q.setSqlText(sql);
    for (const auto &[name, v] : values) {
        est03::db::Param &p = q.paramByName(name);
        // The variant's type picks the binding, so an integer must arrive as a 64-bit value; a
        // plain int would be bound as text. In Qt 6 a variant holding an empty QString is not
        // null, so it goes to setText, and clear() is left for a variant with no value.
        if (v.typeId() == QMetaType::QDate)
            p.setDate(v.toDate());
        else if (v.typeId() == QMetaType::LongLong)
            p.setInteger(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            p.setFloat(v.toDouble());
        else if (v.isNull())
            p.clear();
        else
            p.setText(v.toString());
    }
    try {
        // A PL/SQL block yields no rows, so it is executed and answered with a fixed word.
        // Anything else is read as a query.
        if (sql.trimmed().startsWith(u"BEGIN"_s, Qt::CaseInsensitive)) {
            q.execSql();
            return u"done"_s;
        }
        return rowsOf(q);
    } catch (const est03::db::DbError &e) {
        // Nine characters are the length of an Oracle code: a message starting "ORA-20500: ..."
        // becomes "ORA-20500". The engines are thus compared by code and not by the wording after
        // it.
        return e.message().left(9);
    }
}

// These names are both the registration of the two components in initTestCase and the key that
// answer() looks them up by.
const QString kEmbedded = u"Embedded"_s;
const QString kServer = u"Server"_s;

} // namespace

// The plant database on a private PostgreSQL server.
class TestPgPlant : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here, and they share the two plants. The mask
    // tests therefore put back what they change, and the tests that damage a schema work on
    // databases of their own.
    void initTestCase();
    void cleanupTestCase();
    void privateCluster();
    void routinesAnswerAlike_data();
    void routinesAnswerAlike();
    void traceMasksAnswerAlike_data();
    void traceMasksAnswerAlike();
    void traceMaskReadPerStatement();
    void textsSortByTheirBytes();
    void sessionTablesArePrivate();
    void createDemoAndCheck();
    void passwordNeverShown();
    void hostHandsServerToLibrary();

private:
    // Holds the embedded plant file, so it has to outlive the SQLite handle opened on it.
    QTemporaryDir m_dir;
    QString m_conninfo;   // the server's demo plant
    // Opened and closed by this class. m_embedded works on the same handle after adoptHandle, so
    // it must be gone before the handle is closed.
    sqlite3 *m_file = nullptr;
    std::unique_ptr<est03::db::Database> m_embedded;
    std::unique_ptr<est03::db::Database> m_server;
};

// The same demo plant on both engines: the embedded file and a server database made by the tool.
void TestPgPlant::initTestCase()
{
    PG_CLUSTER_REQUIRED();
    const QString path = m_dir.filePath(u"plant.db"_s);
    // Labels, seed and date must equal the arguments given to the tool below. With any of them
    // different the two plants would hold different rows and every unpinned comparison would lose
    // its meaning.
    plantdb::DemoOptions options;
    options.labels = 2500;
    options.seed = 7;
    options.today = QDate(2026, 3, 10);
    plantdb::createDemoDatabase(path, options);
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_file, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    plantdb::install(m_file);
    m_embedded = std::make_unique<est03::db::Database>();
    m_embedded->setDatabaseName(kEmbedded);
    m_embedded->adoptHandle(m_file);

    m_conninfo = PgCluster::instance().createDatabase();
    QVERIFY2(!m_conninfo.isEmpty(), qPrintable(PgCluster::instance().error()));
    // The tool fills the server database in its own process and has ended before m_server
    // connects, so the session opened below starts with none of the tool's session state.
    const Run made = dbtool({u"create-demo"_s, u"--labels"_s, u"2500"_s, u"--seed"_s, u"7"_s, u"--date"_s,
                             u"2026-03-10"_s, m_conninfo});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    QVERIFY2(made.out.contains(u"demo plant with 2500 labels"_s), qPrintable(made.out));
    m_server = std::make_unique<est03::db::Database>();
    m_server->setDatabaseName(kServer);
    m_server->openServer(m_conninfo);
}

void TestPgPlant::cleanupTestCase()
{
    // The components go first because m_embedded uses m_file. If initTestCase stopped early,
    // resetting an empty pointer and closing a null handle do nothing.
    m_server.reset();
    m_embedded.reset();
    sqlite3_close_v2(m_file);
}

// The test server takes no TCP connection, runs as no privileged user, and gives every
// caller a database of its own.
void TestPgPlant::privateCluster()
{
    PG_CLUSTER_REQUIRED();
    PgCluster &cluster = PgCluster::instance();
    const QString a = cluster.createDatabase();
    const QString b = cluster.createDatabase();
    QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(cluster.error()));
    PgConnPtr ca(PQconnectdb(a.toUtf8().constData()));
    PgConnPtr cb(PQconnectdb(b.toUtf8().constData()));
    QCOMPARE(PQstatus(ca.get()), CONNECTION_OK);
    QCOMPARE(PQstatus(cb.get()), CONNECTION_OK);
    QVERIFY(scalar(ca.get(), "SELECT current_database()") != scalar(cb.get(), "SELECT current_database()"));
    // An empty listen_addresses means PostgreSQL listens on no TCP address, only on its Unix
    // socket.
    QCOMPARE(scalar(ca.get(), "SHOW listen_addresses"), QString());
    QCOMPARE(scalar(ca.get(), "SHOW server_encoding"), u"UTF8"_s);
    // PostgreSQL refuses to run as root, so when the test itself is root the server has to belong
    // to another user. The owner of the data directory shows which, since the server requires that
    // directory to be its own.
    if (qEnvironmentVariableIsEmpty("EST03_PG") && getuid() == 0) {
        const QFileInfo data(scalar(ca.get(), "SHOW data_directory"));
        QVERIFY(data.exists());
        QVERIFY2(data.ownerId() != 0, "the server runs as root");
    }
}

// Each routine and built-in of the report, over the demo plant's rows where it has them, gives
// on the server what it gives on the embedded engine; a few answers are pinned as well.
void TestPgPlant::routinesAnswerAlike_data()
{
    QTest::addColumn<QStringList>("statements");   // run in order on each engine; the last one's answer compared
    QTest::addColumn<QString>("pinned");           // the answer itself, where it is known here; else empty

    QTest::newRow("company of the session")
        << QStringList{u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(2); END;"_s,
                       u"SELECT KELDA.PKG_KELDA.GET_EMPRESA EMPRESA FROM DUAL"_s}
        << u"2"_s;
    QTest::newRow("no company") << QStringList{u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(NULL); END;"_s} << u"ORA-20001"_s;
    QTest::newRow("permission per company")
        << QStringList{u"SELECT E.CODIGO_EMPRESA, KELDA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) FROM KELDA_FIS.EMPRESA E "
                       "ORDER BY 1"_s}
        << u"1|1;2|1;3|1"_s;
    QTest::newRow("permission refused")
        << QStringList{u"SELECT KELDA.PERMISSAO_EMPRESA(99), KELDA.PERMISSAO_EMPRESA(NULL), KELDA.PERMISSAO_EMPRESA(1.5) "
                       "FROM DUAL"_s}
        << u"0|0|0"_s;
    QTest::newRow("known error translated")
        << QStringList{u"SELECT KELDA.PKG_ERRO.MENSAGEM_ERRO('ORA-01722: invalid number') FROM DUAL"_s}
        << u"Valor numérico inválido."_s;
    QTest::newRow("unknown error speaks for itself")
        << QStringList{u"SELECT KELDA.PKG_ERRO.MENSAGEM_ERRO('ORA-99999: outro') FROM DUAL"_s} << u"ORA-99999: outro"_s;
    QTest::newRow("customer reference of every order")
        << QStringList{u"SELECT O.ID_ORDEM_VENDA, KELDA_PCP.NUMERO_REFERENCIA_CLIENTE(O.ID_ORDEM_VENDA) "
                       "FROM KELDA_VEN.ORDEM_VENDA O ORDER BY 1"_s}
        << QString();
    QTest::newRow("digits of every product code")
        << QStringList{u"SELECT P.CODIGO_PRODUTO, KELDA.SO_NUMERO(P.CODIGO_PRODUTO), "
                       "TO_NUMBER(KELDA.SO_NUMERO(P.CODIGO_PRODUTO)) FROM KELDA_VEN.PRODUTO P ORDER BY 1"_s}
        << QString();
    QTest::newRow("digits of none") << QStringList{u"SELECT NVL(KELDA.SO_NUMERO('abc'), 'nulo') FROM DUAL"_s}
                                    << u"nulo"_s;
    QTest::newRow("traceability text of every item")
        << QStringList{u"SELECT I.ID_ITEM_TABELA_PCP, KELDA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE("
                       "I.CODIGO_EMPRESA, I.RASTREABILIDADE) FROM KELDA_PCP.ITEM_TABELA_PCP I ORDER BY 1"_s}
        << QString();
    QTest::newRow("separation-lot labels")
        << QStringList{u"SELECT S.ID_LOTE_SEPARACAO, D.ID_DESTINO_ABATE, KELDA_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE("
                       "S.DATA_LOTE, '123', S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE) FROM KELDA_PCP.LOTE_SEPARACAO S "
                       "CROSS JOIN KELDA_PEC.DESTINO_ABATE D ORDER BY 1, 2"_s}
        << QString();
    // Traced: AAAA becomes 2026 and MM becomes 03, PPPP pads '77' to 0077 and SS pads 5 to 05,
    // while the single A and the D stay as literals.
    QTest::newRow("separation-lot label format")
        << QStringList{u"SELECT KELDA_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(DATE '2026-03-09', '77', 5, "
                       "'AAAA.A/MM-D-PPPP-SS') FROM DUAL"_s}
        << u"2026.A/03-D-0077-05"_s;
    // The block fills the stock that the view then reads. Both statements have to run in the same
    // session, which answer() gives by using the same named component.
    QTest::newRow("stock as of a date, one warehouse")
        << QStringList{u"BEGIN KELDA_PCP.PKG_LOTE_ENTRADA_DTBASE.GERAR_ESTOQUE_DATA_BASE(1, DATE '2026-02-20'); END;"_s,
                       u"SELECT V.CODIGO_ALMOXARIFADO, V.TIPO, COUNT(*), SUM(V.PESO), MIN(V.ID_CAMARA) "
                       "FROM KELDA.V_POSICAO_ETIQUETA_DBASE V GROUP BY V.CODIGO_ALMOXARIFADO, V.TIPO ORDER BY 1, 2"_s}
        << QString();
    QTest::newRow("stock as of a date, every warehouse")
        << QStringList{u"BEGIN KELDA_PCP.PKG_LOTE_ENTRADA_DTBASE.GERAR_ESTOQUE_DATA_BASE(0, DATE '2026-01-31'); END;"_s,
                       u"SELECT V.CODIGO_ALMOXARIFADO, COUNT(*), SUM(V.QUANTIDADE), MAX(V.ID) "
                       "FROM KELDA.V_POSICAO_ETIQUETA_DBASE V GROUP BY V.CODIGO_ALMOXARIFADO ORDER BY 1"_s}
        << QString();
    // Clears the list first, so that only the entry added here is pending. That entry stays in the
    // session on purpose: the next row records it, so the two rows must run in this order.
    QTest::newRow("inconsistencies pending")
        << QStringList{u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; END;"_s,
                       u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.INCLUI_INCONSISTENCIA(1, DATE '2026-03-01', "
                       "'15', 'NF', '123', 'sem conta'); END;"_s,
                       u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.VERIFICA_INCONSISTENCIA; END;"_s}
        << u"ORA-20500"_s;
    // Adds no entry of its own; the one it expects in the table is the one left pending by the row
    // before.
    QTest::newRow("inconsistencies recorded")
        << QStringList{u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; "
                       "KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; END;"_s,
                       u"BEGIN KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.VERIFICA_INCONSISTENCIA; END;"_s,
                       u"SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                       "FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"_s}
        << u"1|01/03/2026|15|NF|123|sem conta"_s;
    QTest::newRow("whole days and dates")
        << QStringList{u"SELECT TRUNC(V.DATA_PRODUCAO), TRUNC(DATE '2026-03-10') - TRUNC(V.DATA_PRODUCAO), "
                       "TO_CHAR(V.DATA_PRODUCAO, 'DD/MM/YYYY') FROM KELDA.V_POSICAO_ETIQUETA V WHERE V.ID <= 40 "
                       "ORDER BY V.ID"_s}
        << QString();
}

void TestPgPlant::routinesAnswerAlike()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, pinned);
    QString embedded, server;
    // Each statement runs on both engines before the next one, and the answers are overwritten, so
    // only the last pair is compared. Earlier statements count through the session state they
    // leave.
    for (const QString &sql : statements) {
        embedded = answer(kEmbedded, sql);
        server = answer(kServer, sql);
    }
    QCOMPARE(server, embedded);
    // An error is cut to nine characters and a block answers "done", so more than 20 characters
    // can only be rows. Without this, two engines failing with the same code would pass as alike.
    if (!pinned.isEmpty())
        QCOMPARE(server, pinned);
    else
        QVERIFY2(embedded.size() > 20, qPrintable(embedded));   // rows of the plant, not an error
}

// The traceability text on either engine, for masks of every shape: codes shorter than, as long
// as and longer than the mask, with the mask changed between statements and two companies'
// masks mixed in one statement.
void TestPgPlant::traceMasksAnswerAlike_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("pinned");   // company 2's text of the first code
    // The 13 characters of 1450000000017 fill the runs of 2, 4, 4 and 3 signs exactly: 14, 5000,
    // 0000, 017.
    QTest::newRow("plant's") << u"##.####.####-###"_s << u"14.5000.0000-017"_s;
    // Characters left over when the mask ends are appended: x, then 14, then y, then the remaining
    // 50000000017.
    QTest::newRow("literals at both ends") << u"x##y"_s << u"x14y50000000017"_s;
    // With no sign to fill, the whole code follows the literal text.
    QTest::newRow("no #") << u"abc"_s << u"abc1450000000017"_s;
    QTest::newRow("one #") << u"#"_s << u"1450000000017"_s;
    // Nine and ten runs lie on either side of a limit: a PostgreSQL regular-expression replacement
    // can name only the groups \1 to \9. With nine signs the code's last four characters, 0017,
    // are appended after the ninth.
    QTest::newRow("nine runs") << u"#-#-#-#-#-#-#-#-#"_s << u"1-4-5-0-0-0-0-0-00017"_s;
    QTest::newRow("ten runs") << u"#-#-#-#-#-#-#-#-#-#"_s << u"1-4-5-0-0-0-0-0-0-0017"_s;
    // The mask is \1#&#\#%s once C++ has read the escapes. Its backslashes, ampersand and percent
    // sign mean something in replacement or format strings, but here must come out as plain text
    // around 1, 4 and 5.
    QTest::newRow("replacement's own signs") << u"\\1#&#\\#%s"_s << u"\\11&4\\5%s0000000017"_s;
    // These two letters take two bytes each in UTF-8, so a mask walked by bytes instead of
    // characters would show here.
    QTest::newRow("letters beyond ASCII") << u"#º#ª"_s << u"1º4ª50000000017"_s;
    QTest::newRow("empty") << QString() << u"1450000000017"_s;
}

void TestPgPlant::traceMasksAnswerAlike()
{
    QFETCH(QString, mask);
    QFETCH(QString, pinned);
    // The dash marks a NULL mask, so that the restoring step below can tell it from a real one and
    // bind an empty value instead.
    const QString original = answer(kEmbedded, u"SELECT NVL(MASCARA_RASTREABILIDADE, '-') FROM KELDA_PCP.PARAMETROS "
                                                "WHERE CODIGO_EMPRESA = 2"_s);
    const QString update = u"BEGIN UPDATE KELDA_PCP.PARAMETROS SET MASCARA_RASTREABILIDADE = :M WHERE CODIGO_EMPRESA = 2; END;"_s;
    // Each row formats one code with company 2's mask, which the test changes, and with company
    // 1's, which it leaves alone. A raw string keeps the backslash of '\1&%s' as written. Code 1
    // is the one the pinned texts refer to.
    const QString texts = uR"(SELECT C.N, KELDA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(2, C.CODIGO),
  KELDA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(1, C.CODIGO)
  FROM (SELECT 1 N, '1450000000017' CODIGO FROM DUAL UNION ALL SELECT 2, '1' FROM DUAL UNION ALL SELECT 3, '14' FROM DUAL
        UNION ALL SELECT 4, '145' FROM DUAL UNION ALL SELECT 5, 'ÁBC' FROM DUAL
        UNION ALL SELECT 6, '\1&%s' FROM DUAL UNION ALL SELECT 7, '' FROM DUAL UNION ALL SELECT 8, NULL FROM DUAL
        UNION ALL SELECT 9, '12345678901234567890' FROM DUAL) C ORDER BY 1)"_s;
    // The plant's own mask is read first, so that a mask kept from before would show.
    const QString before = answer(kServer, texts);
    for (const QString &db : {kEmbedded, kServer})
        QCOMPARE(answer(db, update, {{u"M"_s, mask}}), u"done"_s);   // empty binds NULL
    const QString embedded = answer(kEmbedded, texts);
    const QString server = answer(kServer, texts);
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the changed mask to the following rows.
    for (const QString &db : {kEmbedded, kServer})
        QCOMPARE(answer(db, update, {{u"M"_s, original == u"-"_s ? QString() : original}}), u"done"_s);
    QCOMPARE(server, embedded);
    // Rows are parted by ';' and columns by '|', so the first row reads like
    // "1|14.5000.0000-017|..." and its column 1 is company 2's text.
    QCOMPARE(embedded.section(u';', 0, 0).section(u'|', 1, 1), pinned);
    // A server still using the old mask would answer the same as before. The masks "#" and empty
    // are left out because they give the bare code, which need not differ from the earlier text.
    if (pinned != u"1450000000017"_s)
        QVERIFY2(before != server, qPrintable(before));
    // Shows that the old mask is back and that the server doesn't go on using the temporary one.
    QCOMPARE(answer(kServer, texts), before);
}

// Within one transaction too, a statement reads the mask as it stands when it starts.
void TestPgPlant::traceMaskReadPerStatement()
{
    // A connection of its own keeps the open transaction away from the session behind kServer.
    PgConnPtr c(PQconnectdb(m_conninfo.toUtf8().constData()));
    QCOMPARE(PQstatus(c.get()), CONNECTION_OK);
    // True only for a command without a result set; a SELECT would report PGRES_TUPLES_OK and
    // count as failed.
    const auto command = [&](const char *sql) {
        PGresult *r = PQexec(c.get(), sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    };
    // PostgreSQL has no packages, so the server's function carries package and routine in one
    // name, joined by two underscores.
    const char *text = "SELECT kelda_pcp.pkg_parametros__reformata_cod_rastreabilidade(1, '145')";
    QVERIFY(command("BEGIN"));
    QCOMPARE(scalar(c.get(), text), u"14.5"_s);
    // The same code '145' now splits as 1 and 45 instead of 14 and 5. The update is never
    // committed, so other sessions keep seeing the plant's mask.
    QVERIFY(command("UPDATE kelda_pcp.parametros SET mascara_rastreabilidade = '#-##' WHERE codigo_empresa = 1"));
    QCOMPARE(scalar(c.get(), text), u"1-45"_s);
    QVERIFY(command("ROLLBACK"));
    QCOMPARE(scalar(c.get(), text), u"14.5"_s);
}

// On a database whose own collation orders words as a language does, the plant's texts
// still sort and compare by their bytes, as on Oracle and the file; check names a text
// column that does not.
void TestPgPlant::textsSortByTheirBytes()
{
    PG_CLUSTER_REQUIRED();
    // The process id keeps runs on one server from colliding. The name has only lower-case
    // letters, digits and an underscore, so it can stand unquoted in the SQL.
    const QString name = u"t%1_pt"_s.arg(getpid());
    PgConnPtr admin(PQconnectdb(PgCluster::instance().conninfo().toUtf8().constData()));
    // PostgreSQL lets a new database differ in locale from its template only when the template is
    // template0.
    PGresult *made = PQexec(admin.get(), (u"CREATE DATABASE "_s + name + u" TEMPLATE template0 LOCALE_PROVIDER icu "
                                          "ICU_LOCALE 'pt-BR' LOCALE 'C.UTF-8'"_s).toUtf8().constData());
    const bool icu = PQresultStatus(made) == PGRES_COMMAND_OK;
    // Read before PQclear, which frees the message; the skip below quotes it.
    const QString why = QString::fromUtf8(PQresultErrorMessage(made));
    PQclear(made);
    if (!icu)
        QSKIP(qPrintable(u"this server makes no database of a language's collation: "_s + why));
    const QString conninfo = PgCluster::instance().conninfo() + u" dbname="_s + name;
    QCOMPARE(dbtool({u"create-demo"_s, u"--labels"_s, u"50"_s, conninfo}).code, 0);
    const Run check = dbtool({u"check"_s, conninfo});
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));

    est03::db::Database db;
    db.setDatabaseName(u"Portuguese"_s);
    db.openServer(conninfo);
    QCOMPARE(answer(u"Portuguese"_s, u"BEGIN INSERT INTO KELDA.CLAUSULA_IN (CHAVE, CARACTER) "
                                      "SELECT 7, 'a' FROM DUAL UNION ALL SELECT 7, 'B' FROM DUAL "
                                      "UNION ALL SELECT 7, 'É' FROM DUAL UNION ALL SELECT 7, 'e' FROM DUAL; END;"_s),
             u"done"_s);
    // In UTF-8, B is 0x42, a is 0x61, e is 0x65 and É starts with 0xC3, hence this order.
    // Portuguese rules would put a before B.
    QCOMPARE(answer(u"Portuguese"_s, u"SELECT CARACTER FROM KELDA.CLAUSULA_IN WHERE CHAVE = 7 ORDER BY 1"_s),
             u"B;a;e;É"_s);
    // By bytes only B lies below 'a'. By language rules none of the four would, and the count
    // would be 0.
    QCOMPARE(answer(u"Portuguese"_s, u"SELECT COUNT(*) FROM KELDA.CLAUSULA_IN WHERE CHAVE = 7 AND CARACTER < 'a'"_s),
             u"1"_s);
    // the plant's own rows, in the order of the file of the same seed
    const QString products = u"SELECT P.DESCRICAO || '|' || P.CODIGO_PRODUTO FROM KELDA_VEN.PRODUTO P "
                             "ORDER BY P.DESCRICAO, P.CODIGO_PRODUTO"_s;
    QCOMPARE(answer(u"Portuguese"_s, products), answer(kEmbedded, products));

    PgConnPtr c(PQconnectdb(conninfo.toUtf8().constData()));
    // "default" is the database's own collation, here pt-BR. The result of the ALTER isn't
    // examined, but the message expected from check below can't appear unless it worked.
    PQclear(PQexec(c.get(), "ALTER TABLE kelda_ven.produto ALTER COLUMN descricao TYPE text COLLATE \"default\""));
    const Run after = dbtool({u"check"_s, conninfo});
    QCOMPARE(after.code, 2);
    QVERIFY2(after.err.contains(u"KELDA_VEN.PRODUTO.DESCRICAO sorts by the collation \"default\""_s), qPrintable(after.err));
}

// The IN-list and the as-of-date stock belong to the session that fills them.
void TestPgPlant::sessionTablesArePrivate()
{
    // A second component on the same connection text opens a second session, which is what the
    // counts below tell apart.
    est03::db::Database other;
    other.setDatabaseName(u"Other"_s);
    other.openServer(m_conninfo);
    QCOMPARE(answer(kServer, u"BEGIN DELETE KELDA.CLAUSULA_IN WHERE CHAVE = 2; END;"_s),
             u"done"_s);
    QCOMPARE(answer(kServer, u"BEGIN INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 1234); END;"_s), u"done"_s);
    QCOMPARE(answer(kServer, u"BEGIN KELDA_PCP.PKG_LOTE_ENTRADA_DTBASE.GERAR_ESTOQUE_DATA_BASE(0, DATE '2026-03-01'); END;"_s),
             u"done"_s);
    // Given a NULL date, the routine leaves this session with an empty stock. The last check shows
    // that it didn't empty the other session's.
    QCOMPARE(answer(u"Other"_s, u"BEGIN KELDA_PCP.PKG_LOTE_ENTRADA_DTBASE.GERAR_ESTOQUE_DATA_BASE(0, NULL); END;"_s),
             u"done"_s);
    QCOMPARE(answer(kServer, u"SELECT COUNT(*) FROM KELDA.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = 1234"_s), u"1"_s);
    QCOMPARE(answer(u"Other"_s, u"SELECT COUNT(*) FROM KELDA.CLAUSULA_IN"_s), u"0"_s);
    QCOMPARE(answer(u"Other"_s, u"SELECT COUNT(*) FROM KELDA.V_POSICAO_ETIQUETA_DBASE"_s), u"0"_s);
    // An error's text converts to 0, so a failing query can't satisfy the bound.
    QVERIFY(answer(kServer, u"SELECT COUNT(*) FROM KELDA.V_POSICAO_ETIQUETA_DBASE"_s).toInt() > 100);
}

// create-demo refuses a database that holds a plant; check finds the schema, the indexes
// and the labels, and names an index that is missing.
void TestPgPlant::createDemoAndCheck()
{
    const Run again = dbtool({u"create-demo"_s, u"--labels"_s, u"10"_s, m_conninfo});
    QCOMPARE(again.code, 2);
    QVERIFY2(again.err.contains(u"already holds a plant"_s), qPrintable(again.err));
    // The refusal left the plant whole: still the 2500 labels of initTestCase, neither replaced
    // nor joined by the 10 asked for.
    QCOMPARE(answer(kServer, u"SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA"_s), u"2500"_s);

    const Run fileCheck = dbtool({u"check"_s, m_dir.filePath(u"plant.db"_s)});
    QCOMPARE(fileCheck.code, 0);
    const Run check = dbtool({u"check"_s, m_conninfo});
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    QVERIFY2(check.out.contains(u"plant database of the expected schema"_s), qPrintable(check.out));
    // the same labels as the file of the same seed
    const QString counts = fileCheck.out.section(u'\n', 1, 1);
    // Has to come before the next check: if the file's report had no second line, counts would be
    // empty, and contains() is true for an empty string.
    QVERIFY2(counts.startsWith(u"labels by type: E (boxes) "_s), qPrintable(counts));
    QVERIFY2(check.out.contains(counts), qPrintable(check.out));
    QVERIFY2(check.out.contains(u"amcheck: "_s) && check.out.contains(u" indexes ok"_s), qPrintable(check.out));

    // a plant whose index lost a column, and one without its day index
    const QString scratch = PgCluster::instance().createDatabase();
    QVERIFY(!scratch.isEmpty());
    QCOMPARE(dbtool({u"create-demo"_s, u"--labels"_s, u"50"_s, scratch}).code, 0);
    PgConnPtr c(PQconnectdb(scratch.toUtf8().constData()));
    // A scanner's new movement is numbered after the copied ones, as in the file.
    auto one = [&](const char *sql) {
        // A failing statement returns its error message as the value, so the comparison that fails
        // shows the reason.
        PGresult *r = PQexec(c.get(), sql);
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                : QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return v;
    };
    // Every page of the new plant is in the visibility map: the index-only scans of the
    // stock statements skip the table.
    QCOMPARE(one("SELECT COALESCE(string_agg(n.nspname || '.' || c.relname, ', '), '') FROM pg_class c "
                 "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname LIKE 'kelda%' AND c.relkind = 'r' "
                 "AND c.relallvisible < c.relpages"),
             u""_s);
    const qint64 last = one("SELECT MAX(id_movimento) FROM kelda_pcp.lote_entrada_movimento").toLongLong();
    QVERIFY(last > 0);
    // Expecting last + 1 shows that the server's numbering was moved past the ids copied in.
    // Numbering that began at 1 would run into existing movements.
    QCOMPARE(one("INSERT INTO kelda_pcp.lote_entrada_movimento (id_lote_entrada, data_movimento, tipo_movimento, "
                 "codigo_almoxarifado) SELECT id, localtimestamp(0), 'TRF', codigo_almoxarifado "
                 "FROM kelda_pcp.lote_entrada WHERE id = 1 RETURNING id_movimento"),
             QString::number(last + 1));
    // the in-stock index with its columns, over every label
    const QString inStock = one("SELECT pg_get_indexdef('kelda_pcp.lote_entrada_em_estoque'::regclass)");
    // The index must be partial, or cutting at " WHERE " below would rebuild the same index and
    // leave check no difference to report.
    QVERIFY2(inStock.contains(u" WHERE "_s), qPrintable(inStock));
    const QByteArray everyLabel = (u"DROP INDEX kelda_pcp.lote_entrada_em_estoque; "_s + inStock.section(u" WHERE "_s, 0, 0)).toUtf8();
    // Both statements go in one PQexec, which runs them as a single transaction. The drop comes
    // first because the new index reuses the name.
    PQclear(PQexec(c.get(), everyLabel.constData()));
    PQclear(PQexec(c.get(), "DROP INDEX kelda_pcp.lote_entrada_data; DROP INDEX kelda_pcp.quarteio_lote; "
                            "CREATE INDEX quarteio_lote ON kelda_pcp.quarteio (id_lote_entrada)"));
    // Exit code 1 reports a plant whose tables are right but whose indexes are not. All three
    // index changes must be named in one run.
    const Run lacking = dbtool({u"check"_s, scratch});
    QCOMPARE(lacking.code, 1);
    QVERIFY2(lacking.out.contains(u"missing index KELDA_PCP.LOTE_ENTRADA_DATA"_s), qPrintable(lacking.out));
    QVERIFY2(lacking.out.contains(u"different index KELDA_PCP.QUARTEIO_LOTE"_s), qPrintable(lacking.out));
    QVERIFY2(lacking.out.contains(u"different index KELDA_PCP.LOTE_ENTRADA_EM_ESTOQUE"_s), qPrintable(lacking.out));
    // Done only after the index check, since a missing column ends check with code 2 and an error,
    // as the next lines expect.
    PQclear(PQexec(c.get(), "ALTER TABLE kelda_ven.linha DROP COLUMN descricao"));
    const Run broken = dbtool({u"check"_s, scratch});
    QCOMPARE(broken.code, 2);
    QVERIFY2(broken.err.contains(u"KELDA_VEN.LINHA lacks column DESCRICAO"_s), qPrintable(broken.err));
    const Run empty = dbtool({u"check"_s, PgCluster::instance().createDatabase()});
    QCOMPARE(empty.code, 2);
    QVERIFY2(empty.err.contains(u"missing table"_s), qPrintable(empty.err));
}

// A password in the connection text never reaches the tool's output, its errors included.
void TestPgPlant::passwordNeverShown()
{
    const QString secret = u"S3gredo_do_DBA"_s;
    const QString withPassword = m_conninfo + u" password="_s + secret;
    const QString unknownDb = PgCluster::instance().conninfo() + u" dbname=nao_existe password="_s + secret;
    // Mixes successes, SQL errors, a refused write and failed connections, because each can print
    // the connection text by a different path.
    const QList<QStringList> runs{
        {u"check"_s, withPassword},
        {u"create-demo"_s, withPassword},
        {u"query"_s, withPassword, u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s},
        {u"query"_s, withPassword, u"SELECT X FROM NADA"_s},
        {u"query"_s, withPassword, u"DELETE KELDA_VEN.LINHA"_s},
        {u"check"_s, unknownDb},
        {u"query"_s, unknownDb, u"SELECT 1 FROM DUAL"_s},
    };
    for (const QStringList &args : runs) {
        const Run r = dbtool(args);
        QVERIFY2(!r.out.contains(secret) && !r.err.contains(secret), qPrintable(r.out + r.err));
        // Some output is required from every run; a silent tool would hide the password without
        // proving anything.
        QVERIFY2(!QString(r.out + r.err).isEmpty(), qPrintable(args.join(u' ')));
    }
    // the refused write is said as a refusal, and nothing was written
    const Run write = dbtool({u"query"_s, withPassword, u"DELETE KELDA_VEN.LINHA"_s});
    QCOMPARE(write.code, 2);
    QVERIFY2(write.err.contains(u"writes to the plant database"_s), qPrintable(write.err));
    QVERIFY(answer(kServer, u"SELECT COUNT(*) FROM KELDA_VEN.LINHA"_s).toInt() > 0);
}

// est03-host --db SERVER opens the server, writes the session rows and hands the connection
// to the library through DBSync, which takes the rows over; a database without a plant or
// the company is refused before anything is written, its password never shown.
void TestPgPlant::hostHandsServerToLibrary()
{
    // The offscreen platform lets the host, a Qt GUI program, start on a machine without a
    // display.
    auto host = [](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EST03_HOST), args);
        p.waitForFinished(60000);
        return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    const Run ok = host({u"--db"_s, m_conninfo, u"--no-window"_s, u"--company"_s, u"2"_s, u"--language"_s, u"3"_s});
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
    QVERIFY2(ok.out.startsWith(u"language 3 (English), company 2, database user "_s), qPrintable(ok.out));
    // DBSync consumed the rows, and the host committed what it did
    QCOMPARE(answer(kServer, u"SELECT COUNT(*) FROM KELDA.KELDA_SESSION"_s), u"0"_s);

    const QString secret = u"Outro_S3gredo"_s;
    const Run noCompany = host({u"--db"_s, m_conninfo + u" password="_s + secret, u"--no-window"_s, u"--company"_s, u"77"_s});
    QCOMPARE(noCompany.code, 2);
    QVERIFY2(noCompany.err.contains(u"company 77 does not exist"_s), qPrintable(noCompany.err));
    // The error may quote the connection text, but with the value masked and the keyword kept.
    QVERIFY2(!noCompany.err.contains(secret) && noCompany.err.contains(u"password=****"_s), qPrintable(noCompany.err));

    const Run noPlant = host({u"--db"_s, PgCluster::instance().createDatabase(), u"--no-window"_s});
    QCOMPARE(noPlant.code, 2);
    QVERIFY2(noPlant.err.contains(u"not a plant database"_s), qPrintable(noPlant.err));
}

// A main without a GUI application is enough, since the host runs as a process of its own.
QTEST_GUILESS_MAIN(TestPgPlant)
#include "tst_pgplant.moc"
