// The demo plant: every case of the stock report at a small size, the same content for
// the same seed, the schema check, and est03-dbtool's answers to bad input.

#include "SqlHelpers.h"

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace plantdb_test;

namespace {

// The date is fixed so that the content depends on the seed and not on the day the test runs.
// 2024-06-14 is day 45457, the number used by the "hung piece of today" case, so the two must
// change together.
plantdb::DemoOptions smallPlant(quint64 seed)
{
    plantdb::DemoOptions o;
    o.labels = 600;
    o.seed = seed;
    o.today = QDate(2024, 6, 14);
    return o;
}

// A digest of every row of every table, in the order of all its columns.
QByteArray contentDigest(sqlite3 *db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt *tables = nullptr;
    // Sorted by name, so the digest does not depend on the order in which tables were created.
    // SQLite's own tables, such as the statistics in sqlite_stat1, are left out.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0)));
        // Every column in the order: rows that tie on their first columns still come in one order.
        sqlite3_stmt *rows = nullptr;
        // Prepared only to learn the number of columns and finalized without a step. The second
        // statement, with the full ORDER BY, reads the rows.
        sqlite3_prepare_v2(db, QByteArray("SELECT * FROM " + name).constData(), -1, &rows, nullptr);
        QByteArrayList columns;
        // ORDER BY takes column positions counted from 1, so a table of three columns is sorted by
        // "1, 2, 3".
        for (int c = 1; c <= sqlite3_column_count(rows); ++c)
            columns << QByteArray::number(c);
        sqlite3_finalize(rows);
        sqlite3_prepare_v2(db, QByteArray("SELECT * FROM " + name + " ORDER BY " + columns.join(", ")).constData(), -1,
                           &rows, nullptr);
        // The table name goes in even for an empty table, so the same rows under another name give
        // another digest.
        hash.addData(name);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                // The type keeps apart values with the same bytes, such as the integer 1 and the
                // text '1'. It is read before the value, because sqlite3_column_blob() may convert
                // the column and the type is undefined after that.
                hash.addData(QByteArray::number(sqlite3_column_type(rows, c)));
                // A NULL gives no pointer and zero bytes, so it adds nothing here and is told
                // apart by its type alone.
                hash.addData(QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(rows, c)),
                                        sqlite3_column_bytes(rows, c)));
            }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return hash.result();
}

// The path of the tool comes from the build as a string literal, since QStringLiteral accepts
// nothing else.
const QString dbtool = QStringLiteral(EST03_DBTOOL);

// Splits at each blank, so a single argument cannot hold one. The "@" is replaced by the file path
// only after the split, and a temporary folder with blanks in its name therefore stays one
// argument.
QStringList words(const char *line)
{
    return QString::fromUtf8(line).split(u' ');
}

} // namespace

// The generator and the schema check are tested in this process, est03-dbtool as a child process
// judged by its exit code and output. Each dbtool test works in a temporary folder of its own.
class tst_DemoPlant : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCaseIsPresent_data();
    void everyCaseIsPresent();
    void noEmptyStrings();
    void sameSeedSameContent();
    void schemaCheck();
    void dbtoolCreatesAndChecks();
    void dbtoolBadInput_data();
    void dbtoolBadInput();
    void dbtoolFindsDamagedPages();
    void dbtoolNamesAndAddsMissingIndexes();

private:
    // Filled once by initTestCase() with the plant of seed 5. Tests that need another state open
    // further databases and leave this one alone.
    Db m_db;
};

// The tests on m_db depend on this plant, and Qt Test skips them all when a check in here fails.
void tst_DemoPlant::initTestCase()
{
    m_db = openDb();
    plantdb::install(m_db.get());
    const plantdb::DemoSummary s = plantdb::generateDemoPlant(m_db.get(), smallPlant(5));
    QCOMPARE(s.labels, 600);
    // A label is either a box or a hung piece, so the two counts must add up to the total without
    // overlap or remainder.
    QCOMPARE(s.boxes + s.hungPieces, 600);
}

// Each row ends up as a complete query with one number as its result, and everyCaseIsPresent()
// wants that number above zero. A case that the generator stops producing at 600 labels fails
// under its own name.
void tst_DemoPlant::everyCaseIsPresent_data()
{
    QTest::addColumn<QString>("where");   // a condition on the label view V, or a whole query
    // Pairs of row name and condition. Contract above 0, contract 0 and NULL are three separate
    // cases, since a condition on one does not select the others. To add a case, write a condition
    // that refers to the view as V.
    const char *labelCases[][2] = {
        {"boxes", "V.TIPO = 'E'"},
        {"hung pieces", "V.TIPO = 'G'"},
        {"class CCO", "V.TIPO_CLASSIFICACAO = 'CCO' AND V.TIPO = 'E'"},
        {"class CSO", "V.TIPO_CLASSIFICACAO = 'CSO'"},
        {"class MIU", "V.TIPO_CLASSIFICACAO = 'MIU'"},
        {"class SUB", "V.TIPO_CLASSIFICACAO = 'SUB'"},
        {"addressed", "V.ID_CAMARA IS NOT NULL AND V.EXPEDIDO = 0"},
        {"not addressed", "V.ID_CAMARA IS NULL AND V.EXPEDIDO = 0"},
        {"with address", "V.ID_ENDERECO_ALMOXARIFADO IS NOT NULL"},
        {"chamber with structure", "V.ID_CAMARA IN (SELECT ID_CAMARA FROM KELDA_MAT__CAMARA WHERE POSICAO_RUA IS NOT NULL)"},
        {"chamber without structure", "V.ID_CAMARA IN (SELECT ID_CAMARA FROM KELDA_MAT__CAMARA WHERE POSICAO_RUA IS NULL)"},
        {"chamber not for sale", "V.ID_CAMARA IN (SELECT ID_CAMARA FROM KELDA_MAT__CAMARA WHERE NAO_DISPONIVEL_VENDA = 1)"},
        {"pallet", "V.ID_PALLET IS NOT NULL"},
        {"contract", "V.ID_ORDEM_VENDA > 0"},
        {"contract 0", "V.ID_ORDEM_VENDA = 0"},
        {"no contract", "V.ID_ORDEM_VENDA IS NULL"},
        {"blocked", "V.BLOQUEADO = 1 AND V.EXPEDIDO = 0"},
        {"shipped", "V.EXPEDIDO = 1 AND V.DATA_MOVIMENTACAO_SAIDA IS NOT NULL"},
        {"shipped without exit date", "V.EXPEDIDO = 1 AND V.DATA_MOVIMENTACAO_SAIDA IS NULL"},
        {"cancelled", "V.CANCELADO = 1"},
        {"hung not released in", "V.TIPO = 'G' AND V.LIBERADO_ENTRADA = 0 AND V.EXPEDIDO = 0"},
        {"hung piece of today", "V.TIPO = 'G' AND TRUNC(V.DATA_PRODUCAO) = 45457"},
        {"company 2", "V.CODIGO_EMPRESA = 2"},
        {"company 3", "V.CODIGO_EMPRESA = 3"},
        {"second warehouse of a company", "V.CODIGO_ALMOXARIFADO = 2"},
        {"unregistered warehouse", "V.CODIGO_ALMOXARIFADO NOT IN (SELECT CODIGO_ALMOXARIFADO FROM KELDA_MAT__ALMOXARIFADO)"},
        {"second SIF of a company", "V.CODIGO_SIF = 1234"},
        {"species PRD", "V.ESPECIE_MOVIMENTO = 'PRD'"},
        {"species TRF", "V.ESPECIE_MOVIMENTO = 'TRF'"},
        {"species RPC", "V.ESPECIE_MOVIMENTO = 'RPC'"},
        {"received with supplier", "V.ESPECIE_MOVIMENTO = 'REC' AND V.ID_ITEM_RECEPCAO_PRODUTO IN (SELECT I.ID_ITEM_RECEPCAO_PRODUTO FROM "
                                   "KELDA_VEN__ITEM_RECEPCAO_PRODUTO I JOIN KELDA_VEN__RECEPCAO_PRODUTO R USING (ID_RECEPCAO_PRODUTO) WHERE R.ID_ENTIDADE > 0)"},
        {"returned by a customer", "V.ESPECIE_MOVIMENTO = 'DEV' AND V.ID_ITEM_LOTE_DEVOLUCAO > 0"},
        {"product in a mix", "V.SEQUENCIAL_PRODUTO IN (SELECT SEQUENCIAL_PRODUTO FROM KELDA_VEN__PRODUTO_MIX_ITEM)"},
        {"separation lot", "V.ID IN (SELECT PA.ID_LOTE_ENTRADA FROM KELDA_PCP__PRODUCAO_AUTOMATICA PA JOIN KELDA_PCP__PRE_ETIQUETA T "
                           "USING (ID_PRE_ETIQUETA) JOIN KELDA_PCP__LOTE_SEPARACAO S USING (ID_LOTE_SEPARACAO) JOIN "
                           "KELDA_PCP__ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = T.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO "
                           "JOIN KELDA_VEN__ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA JOIN KELDA_PEC__DESTINO_ABATE D "
                           "ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE)"},
        {"traceability code", "V.ID_ITEM_TABELA_PCP IN (SELECT ID_ITEM_TABELA_PCP FROM KELDA_PCP__ITEM_TABELA_PCP WHERE RASTREABILIDADE IS NOT NULL)"},
        {"no traceability code", "V.ID_ITEM_TABELA_PCP IN (SELECT ID_ITEM_TABELA_PCP FROM KELDA_PCP__ITEM_TABELA_PCP WHERE RASTREABILIDADE IS NULL)"},
        {"quarter band 1", "V.ID IN (SELECT ID_LOTE_ENTRADA FROM KELDA_PCP__QUARTEIO WHERE BANDA = 1)"},
        {"quarter band 2", "V.ID IN (SELECT ID_LOTE_ENTRADA FROM KELDA_PCP__QUARTEIO WHERE BANDA = 2)"},
        {"quarter without band", "V.ID IN (SELECT ID_LOTE_ENTRADA FROM KELDA_PCP__QUARTEIO WHERE BANDA IS NULL)"},
        {"box quarter", "V.TIPO = 'E' AND V.ID IN (SELECT ID_LOTE_ENTRADA FROM KELDA_PCP__QUARTEIO)"},
        {"hung piece without nomenclature", "V.TIPO = 'G' AND V.ID_NOMENCLATURA_ABATE IS NULL"},
        {"blank carcass quality", "V.ID_QUALIDADE_CARCACA = 4"},
        {"slaughter lot", "V.NUMERO_LOTE_ABATE IN (SELECT NUMERO_LOTE FROM KELDA_PEC__LOTE_ABATE)"},
        {"moved within the plant", "V.ID IN (SELECT ID_LOTE_ENTRADA FROM KELDA_PCP__LOTE_ENTRADA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'TRF')"},
        {"without weight", "V.PESO IS NULL"},
        {"without pieces", "V.QUANTIDADE IS NULL"},
    };
    // The + binds tighter than <<, so the row receives one string: the count over the view with
    // the condition at its end.
    for (const auto &c : labelCases)
        QTest::newRow(c[0]) << QStringLiteral("SELECT COUNT(*) FROM KELDA__V_POSICAO_ETIQUETA V WHERE ") + QString::fromUtf8(c[1]);
    // From here on the rows carry whole queries, because these cases lie in tables other than the
    // label view.
    QTest::newRow("register without nomenclature") << "SELECT COUNT(*) FROM KELDA_PEC__REGISTRO_ABATE WHERE ID_NOMENCLATURA_ABATE IS NULL";
    QTest::newRow("receiving without supplier") << "SELECT COUNT(*) FROM KELDA_VEN__RECEPCAO_PRODUTO WHERE ID_ENTIDADE IS NULL";
    QTest::newRow("company without logo") << "SELECT COUNT(*) FROM KELDA_FIS__EMPRESA WHERE LOGOTIPO IS NULL";
    // Bitmap files begin with the letters BM, so this finds a stored logo by its first two bytes.
    QTest::newRow("company with logo") << "SELECT COUNT(*) FROM KELDA_FIS__EMPRESA WHERE SUBSTR(LOGOTIPO, 1, 2) = 'BM'";
    QTest::newRow("company with lot panel") << "SELECT COUNT(*) FROM KELDA_PCP__PARAMETROS WHERE IMPRIME_LOTE_ABATE_TESTEIRA = 1";
    QTest::newRow("sales order 0") << "SELECT COUNT(*) FROM KELDA_VEN__ORDEM_VENDA WHERE ID_ORDEM_VENDA = 0";
    QTest::newRow("accented company name") << "SELECT COUNT(*) FROM KELDA_FIS__EMPRESA WHERE RAZAO_SOCIAL = 'Frigorífico Ação Ltda'";
    // Day 45440 is 2024-05-28, 17 days before the plant's today. The function has to return NULL
    // and the view has to hold rows: AND then gives 1, and otherwise 0, which fails the row.
    QTest::newRow("as-of-date stock") << "SELECT KELDA_PCP__PKG_LOTE_ENTRADA_DTBASE__GERAR_ESTOQUE_DATA_BASE(0, 45440) "
                                         "IS NULL AND (SELECT COUNT(*) FROM KELDA__V_POSICAO_ETIQUETA_DBASE)";
}

void tst_DemoPlant::everyCaseIsPresent()
{
    QFETCH(QString, where);
    QString error;
    const QVariant count = scalar(m_db.get(), where, &error);
    // An SQL error is reported as such, for example a misspelt column, before the count is looked
    // at.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A NULL result converts to 0 and fails as well.
    QVERIFY2(count.toLongLong() > 0, qPrintable(where));
}

void tst_DemoPlant::noEmptyStrings()
{
    // Oracle has no empty string; the plant never stores one.
    sqlite3_stmt *cols = nullptr;
    sqlite3_prepare_v2(m_db.get(),
                       "SELECT m.name, p.name FROM sqlite_schema m JOIN pragma_table_info(m.name) p "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'",
                       -1, &cols, nullptr);
    int checked = 0;
    while (sqlite3_step(cols) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols, 0)));
        const QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols, 1)));
        // Names cannot be bound as parameters, so they are put into the text. A NULL compared with
        // '' is not true and is not counted.
        const QVariant n = scalar(m_db.get(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ''").arg(table, col));
        QVERIFY2(n.toLongLong() == 0, qPrintable(table + u'.' + col));
        ++checked;
    }
    sqlite3_finalize(cols);
    // Guards against an empty pass: if the listing gave no columns, the loop would check nothing
    // and still succeed.
    QVERIFY(checked > 200);
}

// The equal pair shows that the content can be repeated. The third plant, with seed 12, shows that
// the seed has an effect and that the digest notices it.
void tst_DemoPlant::sameSeedSameContent()
{
    Db a = openDb(), b = openDb(), c = openDb();
    // The built-ins go on each connection before its plant is generated, in the same order as in
    // initTestCase().
    for (sqlite3 *db : {a.get(), b.get(), c.get()})
        plantdb::install(db);
    plantdb::generateDemoPlant(a.get(), smallPlant(11));
    plantdb::generateDemoPlant(b.get(), smallPlant(11));
    plantdb::generateDemoPlant(c.get(), smallPlant(12));
    QCOMPARE(contentDigest(a.get()), contentDigest(b.get()));
    QVERIFY(contentDigest(a.get()) != contentDigest(c.get()));
}

// Three states are checked: the complete plant, a database without tables, and a schema with one
// column taken away.
void tst_DemoPlant::schemaCheck()
{
    QString why;
    QVERIFY2(plantdb::checkSchema(m_db.get(), &why), qPrintable(why));
    Db empty = openDb();
    QVERIFY(!plantdb::checkSchema(empty.get(), &why));
    QVERIFY(why.contains(QLatin1String("not a plant database")));
    Db altered = openDb();
    // The schema alone is enough here, as the check does not need rows to find the missing column.
    plantdb::createSchema(altered.get());
    QCOMPARE(run(altered.get(), QStringLiteral("ALTER TABLE KELDA_MAT__CAMARA DROP COLUMN POSICAO_APTO")), QString());
    QVERIFY(!plantdb::checkSchema(altered.get(), &why));
    // Compared as a whole, since the message must name the table, the column and its declared
    // type.
    QCOMPARE(why, QStringLiteral("KELDA_MAT__CAMARA lacks column POSICAO_APTO INTEGER"));
}

void tst_DemoPlant::dbtoolCreatesAndChecks()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    QProcess p;
    // The arguments go to the program as a list, with no shell between, so the path needs no
    // quoting.
    p.start(dbtool, {QStringLiteral("create-demo"), QStringLiteral("--labels"), QStringLiteral("500"),
                     QStringLiteral("--seed"), QStringLiteral("3"), file});
    // The limit is 60 seconds. waitForFinished() returns false when it runs out, and the test
    // stops there instead of reading an exit code that is not there yet.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QLatin1String("500 labels")));
    // The same QProcess can be started again because the first run has ended.
    p.start(dbtool, {QStringLiteral("check"), file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    {
        // The extra block closes this connection before the folder is listed below. While it is
        // open, the -wal and -shm files could still lie beside the database.
        Db db = openDb(file);
        const qint64 boxes =
            scalar(db.get(), QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA WHERE TIPO = 'E'")).toLongLong();
        // The split between boxes and hung pieces is up to the generator, so it is counted in the
        // file. With 380 boxes, the line must say 380, 120 and total 500.
        QVERIFY2(out.contains(QStringLiteral("E (boxes) %1, G (hung pieces) %2; total 500").arg(boxes).arg(500 - boxes)),
                 qPrintable(out));
    }
    // Nothing beside the file once every connection is closed (a WAL file tidies up).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("demo.db")});
}

// A plant file damaged at the page level: one line naming the damage, status 2.
void tst_DemoPlant::dbtoolFindsDamagedPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    plantdb::DemoOptions options;
    // Enough labels for the file to pass the page count check below. Seed and date keep their
    // defaults, as the exact content does not matter here.
    options.labels = 2000;
    plantdb::createDemoDatabase(file, options);
    QFile f(file);
    // ReadWrite keeps the existing content, where WriteOnly would cut the file to zero length.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Whole pages of 8192 bytes. With 100 of them, the writing below starts at 50 * 8192 + 100 =
    // 409700.
    const qint64 pagina = 8192, paginas = f.size() / pagina;
    QVERIFY(paginas > 20);
    // Garbage over pages in the middle of the file (label rows and their indexes).
    QVERIFY(f.seek((paginas / 2) * pagina + 100));
    // Starting 100 bytes into a page, 24576 bytes reach over the rest of it, two full pages and
    // the first 100 bytes of the next. The start of the file keeps its header, so it still opens
    // as a database and the damage shows only when its pages are read.
    f.write(QByteArray(3 * pagina, '\x5a'));
    // Closing flushes the buffered bytes, which must be on disk before the tool reads the file.
    f.close();
    QProcess p;
    p.start(dbtool, {QStringLiteral("check"), file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(err.count(u'\n'), 1);
    // Either word will do: "malformed" is how SQLite itself words a corrupt file.
    QVERIFY2(err.contains(QStringLiteral("damaged")) || err.contains(QStringLiteral("malformed")), qPrintable(err));
}

// A file made before two indexes were listed: one missing, the stock index with an older
// column order. check names both (status 1); add-indexes waits out a scanner's write lock for
// the busy timeout only, then builds them with their statistics.
void tst_DemoPlant::dbtoolNamesAndAddsMissingIndexes()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    plantdb::createDemoDatabase(file, smallPlant(5));
    const QString stock = QStringLiteral("KELDA_PCP__LOTE_ENTRADA_ESTOQUE");
    QStringList stockColumns;
    {
        Db db = openDb(file);
        // The stock index keeps its name and its table and changes only its columns, so a check by
        // name alone would miss it. In this order DATA_PRODUCAO comes sixth.
        QCOMPARE(run(db.get(), QStringLiteral("DROP INDEX KELDA_PCP__ITEM_TABELA_PCP_TABELA; DROP INDEX %1; "
                                              "CREATE INDEX %1 ON KELDA_PCP__LOTE_ENTRADA (EXPEDIDO, CANCELADO, TIPO, "
                                              "SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, DATA_PRODUCAO)")
                                   .arg(stock)),
                 QString());
    }
    // Runs the tool once and returns exit code, standard output and standard error. The
    // environment starts as a copy of this process's own, because setProcessEnvironment() replaces
    // all of it.
    auto dbtoolRun = [&](const QStringList &args, int busyMs = 5000) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EST03_BUSY_TIMEOUT_MS"), QString::number(busyMs));
        p.setProcessEnvironment(env);
        p.start(dbtool, args);
        p.waitForFinished(60000);
        return std::make_tuple(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                               QString::fromLocal8Bit(p.readAllStandardError()));
    };

    auto [code, out, err] = dbtoolRun({QStringLiteral("check"), file});
    // Status 1 stands for a usable file with something to put right. Damage and bad input give 2
    // in the other tests.
    QCOMPARE(code, 1);
    QVERIFY2(out.contains(QStringLiteral("missing index KELDA_PCP.ITEM_TABELA_PCP_TABELA on ITEM_TABELA_PCP "
                                         "(ID_TABELA_PCP, SEQUENCIAL_PRODUTO)")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("different index KELDA_PCP.LOTE_ENTRADA_ESTOQUE")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("est03-dbtool add-indexes %1 adds them").arg(file)), qPrintable(out));

    {
        // A scanner in the middle of a write: the command gives up after the busy timeout.
        Db scanner = openDb(file);
        // BEGIN IMMEDIATE takes the write lock at once, without a row being written. Other
        // connections can still read, but none can start a write.
        QCOMPARE(run(scanner.get(), QStringLiteral("BEGIN IMMEDIATE")), QString());
        // The lock is held for the whole run, so waiting longer would not help. 300 ms keeps the
        // test short.
        std::tie(code, out, err) = dbtoolRun({QStringLiteral("add-indexes"), file}, 300);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("locked")), qPrintable(err));
        // Releases the lock, without which the next add-indexes would fail in the same way.
        QCOMPARE(run(scanner.get(), QStringLiteral("ROLLBACK")), QString());
    }
    std::tie(code, out, err) = dbtoolRun({QStringLiteral("add-indexes"), file});
    QCOMPARE(code, 0);
    // The two words differ on purpose: an index with other columns is rebuilt, an absent one is
    // added.
    QVERIFY2(out.contains(QStringLiteral("rebuilt index KELDA_PCP.LOTE_ENTRADA_ESTOQUE"))
                 && out.contains(QStringLiteral("added index KELDA_PCP.ITEM_TABELA_PCP_TABELA")),
             qPrintable(out));
    std::tie(code, out, err) = dbtoolRun({QStringLiteral("check"), file});
    QCOMPARE(code, 0);
    // A clean report does not contain the word at all, so a line about any index, missing or
    // different, fails here.
    QVERIFY2(!out.contains(QStringLiteral("index")), qPrintable(out));
    {
        Db db = openDb(file);
        // The planner's statistics of the rebuilt index, as the generator leaves them.
        QVERIFY(scalar(db.get(), QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx = '%1'").arg(stock))
                    .toInt()
                == 1);
        // seqno counts from 0, so 4 is the fifth column. The older order had DATA_PRODUCAO at
        // seqno 5, which shows that the index was really replaced.
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT name FROM pragma_index_info('%1') WHERE seqno = 4").arg(stock))
                     .toString(),
                 QStringLiteral("DATA_PRODUCAO"));
    }
    // A second run finds nothing to do and still succeeds, so the command can be repeated on the
    // same file.
    std::tie(code, out, err) = dbtoolRun({QStringLiteral("add-indexes"), file});
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("every index in place")), qPrintable(out));
}

// Each row must make the tool stop with status 2 and one line of error text containing the
// message. That common part is checked in dbtoolBadInput().
void tst_DemoPlant::dbtoolBadInput_data()
{
    QTest::addColumn<QStringList>("args");       // "@" stands for a file in the test folder
    QTest::addColumn<QByteArray>("content");     // written to "@" first, unless empty
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << words("check @") << QByteArray() << "no such file";
    // 27 bytes times 200 make 5400, well past the 100 bytes of an SQLite header, so the file is
    // refused for its content and not for being short.
    QTest::newRow("not a database") << words("check @") << QByteArray("just some text, not SQLite\n").repeated(200)
                                    << "not a plant database";
    // "sqlite" is a mark and not file content: dbtoolBadInput() makes a real SQLite database with
    // one unrelated table for it.
    QTest::newRow("foreign database") << words("check @") << QByteArray("sqlite") << "not a plant database";
    QTest::newRow("labels not a number") << words("create-demo --labels many @") << QByteArray()
                                         << "--labels many: not a whole number";
    QTest::newRow("labels negative") << words("create-demo --labels -5 @") << QByteArray()
                                     << "--labels -5: must not be negative";
    QTest::newRow("seed not a number") << words("create-demo --seed x1 @") << QByteArray()
                                       << "--seed x1: not a whole number";
    QTest::newRow("existing target") << words("create-demo --labels 10 @") << QByteArray("keep me")
                                     << "file already exists";
    // "@" becomes plant.db, which does not exist in this row, so the folder plant.db/sub is
    // missing too.
    QTest::newRow("missing folder") << words("create-demo --labels 10 @/sub/x.db") << QByteArray()
                                    << "folder does not exist";
    QTest::newRow("unknown command") << words("drop @") << QByteArray() << "drop: unknown command";
}

void tst_DemoPlant::dbtoolBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    // The inner scope closes the connection, so the file is complete before its folder is listed
    // and the tool opens it.
    if (content == "sqlite") {
        Db other = openDb(file);
        QCOMPARE(run(other.get(), QStringLiteral("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)")), QString());
    } else if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Taken after the file is prepared and before the tool runs. For a missing file the list is
    // empty, which also catches a check that creates the database it was asked to open.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // QFETCH made a local copy of the list, so replacing "@" here does not alter the row.
    for (QString &a : args)
        a.replace(u'@', file);
    QProcess p;
    p.start(dbtool, args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Nothing is left behind, and what was there is untouched.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    // The bytes are compared only where they were written from content. For the "sqlite" mark
    // there is nothing to compare with, and the list of files is the check.
    if (!content.isEmpty() && content != "sqlite") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

// QProcess needs no display, so a QCoreApplication is enough for these tests.
QTEST_GUILESS_MAIN(tst_DemoPlant)
#include "tst_demoplant.moc"
