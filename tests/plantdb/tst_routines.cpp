// The host's stored routines: each one's effect on the connection or the tables.

#include "SqlHelpers.h"

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"

#include <QTest>

using namespace plantdb_test;

// Calls the host's SQL routines through SELECT on real SQLite connections and compares the value,
// the error text or the rows left behind. initTestCase fills one database, m_db, which several
// tests share; a test that changes a mask or the date format, or that needs two sessions, opens
// its own. A test with a _data partner runs once for each row added there. The slots run in
// declaration order, so one that alters the shared connection has to put it back before it ends.
class tst_Routines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void companyIsPerConnection();
    void companyPermissionFollowsUser();
    void errorMessageTranslation_data();
    void errorMessageTranslation();
    void accountingInconsistencies();
    void asOfDateStock_data();
    void asOfDateStock();
    void asOfDateStockIsPerConnection();
    void textRoutines_data();
    void textRoutines();
    void traceMaskReadPerStatement();
    void nlsSetUp();

private:
    Db m_db;
};

void tst_Routines::initTestCase()
{
    m_db = openDb();
    plantdb::install(m_db.get());
    plantdb::DemoOptions options;
    options.labels = 300;
    // A fixed day keeps the generated data from depending on the day the test runs. Expected
    // values such as the REF-2024-1000/XB reference in textRoutines_data are literals and rely on
    // it.
    options.today = QDate(2024, 6, 14);
    plantdb::generateDemoPlant(m_db.get(), options);
}

// Opens one file twice to show that the company belongs to the connection and not to the database:
// after a sets 7, a reads 7 while b still reads the initial 1.
void tst_Routines::companyIsPerConnection()
{
    // Declared before the connections, so it is destroyed after them and the directory is not
    // removed while they still have the file open.
    QTemporaryDir dir;
    Db a = openDb(dir.filePath(QStringLiteral("c.db"))), b = openDb(dir.filePath(QStringLiteral("c.db")));
    plantdb::install(a.get());
    plantdb::install(b.get());
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__GET_EMPRESA()")), QVariant(qint64(1)));
    // The number goes in as the real 7.0 and must come back from the getter as the integer 7. The
    // setter itself yields NULL.
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__SET_EMPRESA(7.0)")), QVariant());
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__GET_EMPRESA()")), QVariant(qint64(7)));
    QCOMPARE(scalar(b.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__GET_EMPRESA()")), QVariant(qint64(1)));
    plantdb::install(a.get());   // installing again keeps the session
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__GET_EMPRESA()")), QVariant(qint64(7)));
    QString error;
    // Text that is no number must fail with Oracle's own wording, which is also the raw text that
    // errorMessageTranslation_data feeds to the translation.
    scalar(a.get(), QStringLiteral("SELECT KELDA__PKG_KELDA__SET_EMPRESA('x')"), &error);
    QCOMPARE(error, QStringLiteral("ORA-01722: invalid number"));
}

// Filters the company table through the permission function, so the same query gives another list
// once the connection's user changes: 1,2,3 for KELDA, only 1 for OPERADOR.
void tst_Routines::companyPermissionFollowsUser()
{
    // The inner ORDER BY fixes the order in which GROUP_CONCAT meets the rows; without it the
    // joined text could differ from the expected 1,2,3.
    const QString sql = QStringLiteral("SELECT GROUP_CONCAT(CODIGO_EMPRESA) FROM (SELECT CODIGO_EMPRESA FROM "
                                       "KELDA_FIS__EMPRESA WHERE KELDA__PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 "
                                       "ORDER BY 1)");
    QCOMPARE(scalar(m_db.get(), sql), QVariant(QStringLiteral("1,2,3")));
    // Given in lower case on purpose: USER() must report it in upper case, as the next check
    // shows.
    plantdb::setDatabaseUser(m_db.get(), QStringLiteral("operador"));
    QCOMPARE(scalar(m_db.get(), QStringLiteral("SELECT USER()")), QVariant(QStringLiteral("OPERADOR")));
    QCOMPARE(scalar(m_db.get(), sql), QVariant(QStringLiteral("1")));
    // Puts the shared connection back to the user it started with, because later slots use m_db
    // too.
    plantdb::setDatabaseUser(m_db.get(), QStringLiteral("KELDA"));
    // A company that is not in the table gives 0, not NULL or an error, even for the user who may
    // see all three existing ones.
    QCOMPARE(scalar(m_db.get(), QStringLiteral("SELECT KELDA__PERMISSAO_EMPRESA(99)")), QVariant(qint64(0)));
}

void tst_Routines::errorMessageTranslation_data()
{
    QTest::addColumn<QString>("raw");
    // A QVariant column, so that a row can expect NULL, which a QString column could not tell from
    // an empty text.
    QTest::addColumn<QVariant>("message");
    QTest::newRow("known oracle error") << "ORA-01722: invalid number" << QVariant(QStringLiteral("Valor numérico inválido."));
    QTest::newRow("known engine error") << "UNIQUE constraint failed: KELDA_FIS__EMPRESA.CODIGO_EMPRESA"
                                        << QVariant(QStringLiteral("Registro já cadastrado. Verifique os dados informados."));
    // A text with no known translation comes back unchanged, so the user still sees the original
    // error.
    QTest::newRow("unknown error") << "ORA-99999: algo inesperado" << QVariant(QStringLiteral("ORA-99999: algo inesperado"));
    QTest::newRow("empty") << "" << QVariant();
}

void tst_Routines::errorMessageTranslation()
{
    QFETCH(QString, raw);
    QFETCH(QVariant, message);
    // The empty row is sent as an unquoted NULL, not as ''. Other texts are put between quotes
    // without escaping, so a new row must not contain an apostrophe.
    const QString quoted = raw.isEmpty() ? QStringLiteral("NULL") : u'\'' + raw + u'\'';
    QCOMPARE(scalar(m_db.get(), QStringLiteral("SELECT KELDA__PKG_ERRO__MENSAGEM_ERRO(%1)").arg(quoted)), message);
}

// Follows the package through its whole cycle: add two entries, see the check fail, write them to
// the table, clear them, and see the check pass. The entries live apart from the table until they
// are recorded, so the order of the calls matters.
void tst_Routines::accountingInconsistencies()
{
    sqlite3 *db = m_db.get();
    const QString pkg = QStringLiteral("KELDA_FIS__PKG_INCONSISTENCIA_CONTABIL__");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS__INCONSISTENCIA_CONTABILIZACAO");
    // The later count of 2 is only meaningful if the demo data brings no rows of its own.
    QCOMPARE(scalar(db, count), QVariant(qint64(0)));
    QCOMPARE(run(db, u"SELECT " + pkg + u"INCLUI_INCONSISTENCIA(1, 45456, 77, 'NF', '000123', 'Conta sem centro de custo')"),
             QString());
    QCOMPARE(run(db, u"SELECT " + pkg + u"INCLUI_INCONSISTENCIA(1, 45457, 78, 'NF', '000124', 'Histórico ausente')"),
             QString());
    QString error;
    // With entries pending, the check reports them by raising an error, not by returning a value.
    scalar(db, u"SELECT " + pkg + u"VERIFICA_INCONSISTENCIA()", &error);
    QVERIFY2(error.contains(QLatin1String("CTB_ONLINE")), qPrintable(error));
    // Recording writes them; clearing forgets them, so recording again adds nothing.
    QCOMPARE(run(db, u"SELECT " + pkg + u"GRAVA_INCONSISTENCIA()"), QString());
    QCOMPARE(scalar(db, count), QVariant(qint64(2)));
    // Looks one entry up by its key, 78, to show that the arguments reached their columns and that
    // the accented text survived.
    QCOMPARE(scalar(db, QStringLiteral("SELECT DESCRICAO_ERRO FROM KELDA_FIS__INCONSISTENCIA_CONTABILIZACAO "
                                       "WHERE CHAVE = 78")),
             QVariant(QStringLiteral("Histórico ausente")));
    QCOMPARE(run(db, u"SELECT " + pkg + u"ZERA_INCONSISTENCIA()"), QString());
    // Empties the table as well, since clearing only drops the pending entries. A count of 0 after
    // the next recording then proves that nothing was written again.
    QCOMPARE(run(db, QStringLiteral("DELETE FROM KELDA_FIS__INCONSISTENCIA_CONTABILIZACAO")), QString());
    QCOMPARE(run(db, u"SELECT " + pkg + u"GRAVA_INCONSISTENCIA()"), QString());
    QCOMPARE(scalar(db, count), QVariant(qint64(0)));
    // Drops the message of the earlier failing check, so the comparison below speaks of this call
    // alone.
    error.clear();
    scalar(db, u"SELECT " + pkg + u"VERIFICA_INCONSISTENCIA()", &error);
    QCOMPARE(error, QString());
}

void tst_Routines::asOfDateStock_data()
{
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<double>("date");
    // An empty text means no label in stock. A dash stands for a label without a chamber, as label
    // 2 has.
    QTest::addColumn<QString>("expected");   // ID:chamber of each label in stock, by id

    // Label 1: in at 100 (chamber 1), moved at 105 (chamber 2), shipped at 110.
    // Label 2: in at 108 in warehouse 2. Label 3: in at 101, cancelled at 103.
    QTest::newRow("before any") << 0 << 99.0 << "";
    // At 102.5 label 1 is in chamber 1 since 100 and label 3 in chamber 1 since 101, while label 2
    // only arrives at 108.
    QTest::newRow("first chamber") << 0 << 102.5 << "1:1,3:1";
    QTest::newRow("after the cancel") << 0 << 104.0 << "1:1";
    QTest::newRow("after the move") << 0 << 106.0 << "1:2";
    // Warehouse 0 selects all warehouses, so label 2 shows up beside label 1; with warehouse 2 in
    // the next row only label 2 is left.
    QTest::newRow("every warehouse") << 0 << 109.0 << "1:2,2:-";
    QTest::newRow("one warehouse") << 2 << 109.0 << "2:-";
    QTest::newRow("after shipping") << 0 << 111.0 << "2:-";
}

// Rebuilds the stock at a past date. The label rows hold the final state, such as label 1 already
// shipped and without a chamber, so the right answer for date 106 (chamber 2) can only come from
// the movements up to that date.
void tst_Routines::asOfDateStock()
{
    QFETCH(int, warehouse);
    QFETCH(double, date);
    QFETCH(QString, expected);
    // A new database for each data row with the schema but no demo data, so the three labels
    // inserted below are the only ones.
    Db db = openDb();
    plantdb::install(db.get());
    plantdb::createSchema(db.get());
    QCOMPARE(run(db.get(), QStringLiteral(
                 "INSERT INTO KELDA_PCP__LOTE_ENTRADA (ID, TIPO, SEQUENCIAL_PRODUTO, DATA_PRODUCAO, DATA_ETIQUETA, "
                 "CODIGO_ALMOXARIFADO, ID_CAMARA, EXPEDIDO, CANCELADO, DATA_MOVIMENTACAO_SAIDA) VALUES "
                 "(1, 'E', 1, 99.5, 100, 1, NULL, 1, 0, 110), (2, 'E', 1, 108, 108, 2, NULL, 0, 0, NULL), "
                 "(3, 'E', 1, 101, 101, 1, 1, 0, 1, 103);"
                 "INSERT INTO KELDA_PCP__LOTE_ENTRADA_MOVIMENTO VALUES "
                 "(1, 1, 100, 'ENT', 1, 1, NULL, NULL), (2, 1, 105, 'TRF', 1, 2, NULL, NULL), "
                 "(3, 1, 110, 'EXP', 1, NULL, NULL, NULL), (4, 2, 108, 'ENT', 2, NULL, NULL, NULL), "
                 "(5, 3, 101, 'ENT', 1, 1, NULL, NULL), (6, 3, 103, 'CAN', 1, NULL, NULL, NULL);")),
             QString());
    // Stale rows of an earlier run are replaced.
    QCOMPARE(run(db.get(), QStringLiteral("INSERT INTO KELDA__V_POSICAO_ETIQUETA_DBASE (ID, TIPO) VALUES (99, 'E')")),
             QString());
    // Must clear the leftover row 99 before it fills in the rows for the asked warehouse and date.
    QCOMPARE(run(db.get(), QStringLiteral("SELECT KELDA_PCP__PKG_LOTE_ENTRADA_DTBASE__GERAR_ESTOQUE_DATA_BASE(%1, %2)")
                               .arg(warehouse)
                               .arg(date)),
             QString());
    // Joins id and chamber in id order, giving for example 1:2,2:- for date 109. IFNULL is needed
    // because joining a NULL chamber would make the whole item NULL and GROUP_CONCAT would skip
    // it.
    const QVariant actual = scalar(db.get(), QStringLiteral(
        "SELECT GROUP_CONCAT(ID || ':' || IFNULL(ID_CAMARA, '-'), ',') FROM (SELECT ID, ID_CAMARA FROM "
        "KELDA__V_POSICAO_ETIQUETA_DBASE WHERE EXPEDIDO = 0 AND CANCELADO = 0 ORDER BY ID)"));
    QCOMPARE(actual.toString(), expected);
    // Counts without the filter used above. Row 99 sets only ID and TIPO, so the filtered query
    // might pass over it, but this count would not. It also shows that shipped and cancelled
    // labels are left out altogether: one comma in the expected text means exactly two rows.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT COUNT(*) FROM KELDA__V_POSICAO_ETIQUETA_DBASE")).toInt(),
             expected.isEmpty() ? 0 : int(expected.count(u',') + 1));
}

// Two sessions preparing the as-of-date stock for other warehouses and dates each read
// their own rows only, also after the other prepared again.
void tst_Routines::asOfDateStockIsPerConnection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.db"));
    Db a = openDb(path), b = openDb(path);
    plantdb::install(a.get());
    plantdb::DemoOptions options;
    options.labels = 2000;
    options.today = QDate(2024, 6, 14);
    plantdb::generateDemoPlant(a.get(), options);
    plantdb::install(b.get());
    // Dates are passed as days since 30 December 1899, which makes these two 45444 and 45448.
    const double day1 = QDate(1899, 12, 30).daysTo(QDate(2024, 6, 1)), day2 = QDate(1899, 12, 30).daysTo(QDate(2024, 6, 5));
    const QString gera = QStringLiteral("SELECT KELDA_PCP__PKG_LOTE_ENTRADA_DTBASE__GERAR_ESTOQUE_DATA_BASE(%1, %2)");
    // Sums a session's rows up as count:lowest-highest warehouse. On an empty table the fallbacks
    // give 0:--- where a NULL would swallow the whole text.
    const QString resumo = QStringLiteral("SELECT COUNT(*) || ':' || IFNULL(MIN(CODIGO_ALMOXARIFADO), '-') || '-' || "
                                          "IFNULL(MAX(CODIGO_ALMOXARIFADO), '-') FROM KELDA__V_POSICAO_ETIQUETA_DBASE");
    QCOMPARE(run(a.get(), gera.arg(1).arg(day1)), QString());
    const QString soA = scalar(a.get(), resumo).toString();
    // The ending shows that only warehouse 1 is present. A count never has a leading zero, so a 0
    // in front can only mean that there are no rows.
    QVERIFY2(soA.endsWith(QStringLiteral(":1-1")) && !soA.startsWith(u'0'), qPrintable(soA));
    QCOMPARE(run(b.get(), gera.arg(2).arg(day2)), QString());
    const QString soB = scalar(b.get(), resumo).toString();
    QVERIFY2(soB.endsWith(QStringLiteral(":2-2")) && !soB.startsWith(u'0'), qPrintable(soB));
    // Asked again after b has prepared its own stock: a shared table would now show warehouse 2.
    QCOMPARE(scalar(a.get(), resumo).toString(), soA);
    // Nothing of either session lands in the file.
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT COUNT(*) FROM main.KELDA__V_POSICAO_ETIQUETA_DBASE")).toInt(), 0);
}

void tst_Routines::textRoutines_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("customer reference") << "KELDA_PCP__NUMERO_REFERENCIA_CLIENTE(1)" << QVariant(QStringLiteral("REF-2024-1000/XB"));
    // Order 4 gives NULL for its reference, the same result as a NULL order number in the next
    // row.
    QTest::newRow("no reference") << "KELDA_PCP__NUMERO_REFERENCIA_CLIENTE(4)" << QVariant();
    QTest::newRow("no order") << "KELDA_PCP__NUMERO_REFERENCIA_CLIENTE(NULL)" << QVariant();
    QTest::newRow("digits") << "KELDA__SO_NUMERO('10-A2 3')" << QVariant(QStringLiteral("1023"));
    // With no digit left the result is NULL, not an empty text.
    QTest::newRow("no digits") << "KELDA__SO_NUMERO('abc')" << QVariant();
    // The 13 digits are split 2, 4, 4 and 3 by the mask of company 1. Company 2 has no mask in the
    // demo data, so its code in the next row passes through unchanged.
    QTest::newRow("trace mask") << "KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(1, '1450000000017')"
                                << QVariant(QStringLiteral("14.5000.0000-017"));
    QTest::newRow("trace without mask") << "KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(2, '245000')"
                                        << QVariant(QStringLiteral("245000"));
    QTest::newRow("no trace code") << "KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(1, NULL)" << QVariant();
    // Day 45457 is 14 June 2024, written as 240614, and the sequence 7 is padded to the three
    // places of SSS.
    QTest::newRow("lot label") << "KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE(45457, '1001', 7, 'AAMMDD-SSS')"
                               << QVariant(QStringLiteral("240614-007"));
    // The run of letters sets the width: product 1001 becomes 001001 for six places and sequence 7
    // becomes 07 for two.
    QTest::newRow("lot label with product") << "KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE(45457, '1001', 7, 'DDMMAAAA/PPPPPP/SS')"
                                            << QVariant(QStringLiteral("14062024/001001/07"));
    // A NULL mask gives the same layout as AAMMDD-SSS.
    QTest::newRow("lot label default") << "KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE(45457, '1001', 12, NULL)"
                                       << QVariant(QStringLiteral("240614-012"));
    QTest::newRow("lot label no date") << "KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE(NULL, '1001', 12, NULL)" << QVariant();
}

void tst_Routines::textRoutines()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QString error;
    const QVariant actual = scalar(m_db.get(), u"SELECT " + expression, &error);
    // Checked before the value, because several rows expect NULL and a failed call should not pass
    // for one.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(actual, expected);
}

// The mask is kept for the rest of the statement that reads it: companies mixed in one
// statement each get their own, and a changed mask shows in the next statement.
void tst_Routines::traceMaskReadPerStatement()
{
    // Its own database, because the masks are changed below and textRoutines needs the original
    // ones in m_db.
    Db db = openDb();
    plantdb::install(db.get());
    plantdb::DemoOptions options;
    options.labels = 50;
    options.today = QDate(2024, 6, 14);
    plantdb::generateDemoPlant(db.get(), options);
    // The companies alternate 1, 2, 1, 2, so a mask remembered without its company would show in
    // the second or third item.
    const QString mixed = QStringLiteral(
        "SELECT GROUP_CONCAT(KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(E, '1450000000017'), ' ') "
        "FROM (SELECT 1 AS E UNION ALL SELECT 2 UNION ALL SELECT 1 UNION ALL SELECT 2)");
    QCOMPARE(scalar(db.get(), mixed),
             QVariant(QStringLiteral("14.5000.0000-017 1450000000017 14.5000.0000-017 1450000000017")));
    // With this mask the first place takes 1, the dash is copied, the second takes 4, and the
    // digits beyond the mask are appended: 1-450000000017.
    QCOMPARE(run(db.get(), QStringLiteral("UPDATE KELDA_PCP__PARAMETROS SET MASCARA_RASTREABILIDADE = '#-#' "
                                          "WHERE CODIGO_EMPRESA = 1")),
             QString());
    QCOMPARE(scalar(db.get(), mixed),
             QVariant(QStringLiteral("1-450000000017 1450000000017 1-450000000017 1450000000017")));
    // Letters beyond ASCII in the mask or the code are placed as characters, not bytes.
    QCOMPARE(run(db.get(), QStringLiteral("UPDATE KELDA_PCP__PARAMETROS SET MASCARA_RASTREABILIDADE = '#º#' "
                                          "WHERE CODIGO_EMPRESA = 2")),
             QString());
    // Á and º take two bytes each in UTF-8, so counting bytes would split them or shift the
    // separator.
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(1, 'ÁBC') "
                                             "|| ' ' || KELDA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(2, '145')")),
             QVariant(QStringLiteral("Á-BC 1º45")));
}

void tst_Routines::nlsSetUp()
{
    // A connection of its own, since the routine under test changes how TO_DATE reads text for the
    // rest of the session.
    Db db = openDb();
    plantdb::install(db.get());
    const QString toDate = QStringLiteral("SELECT TO_DATE('15/03/2024 18:00:00')");
    QString error;
    scalar(db.get(), toDate, &error);
    QVERIFY(!error.isEmpty());   // the server's default format is DD-MON-RR
    QCOMPARE(scalar(db.get(), QStringLiteral("SELECT KELDA__SET_NLS_PARAMETERS()")), QVariant());
    error.clear();
    // 15 March 2024 is day 45366, and 18:00 is three quarters of a day.
    QCOMPARE(scalar(db.get(), toDate, &error), QVariant(45366.75));
    QCOMPARE(error, QString());
}

QTEST_GUILESS_MAIN(tst_Routines)
#include "tst_routines.moc"
