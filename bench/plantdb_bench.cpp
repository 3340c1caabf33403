// Figures of the plant database: how long the demo generator takes, how big the file
// gets, and how long a stock query and the as-of-date preparation take on it.
//   bench_plantdb [LABELS] [FOLDER]     (default 1000000 labels, a temporary folder)

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The contract break's synthetic query as the statement adapter hands it to the engine.
const char stockQuery[] = R"SQL(
SELECT TM.ID_ORDEM_VENDA, SUBSTR(ORDEM_VENDA,1,34) ORDEM_VENDA, TM.SEQUENCIAL_PRODUTO, TO_NUMBER(TM.CODIGO_PRODUTO) CODIGO_PRODUTO, TM.DESCRICAO_PRODUTO,
 COUNT(DECODE(ID_CAMARA,NULL,NVL(PESO,0))) CAIXAS_NAO_END, SUM(DECODE(ID_CAMARA,NULL,NVL(PESO,0))) PESO_NAO_END,
 COUNT(DECODE(ID_CAMARA,NULL,NULL,NVL(PESO,0))) CAIXAS_END, SUM(DECODE(ID_CAMARA,NULL,NULL,NVL(PESO,0))) PESO_END,
 COUNT(NVL(PESO,0)) CAIXAS, SUM(NVL(PESO,0)) PESO, SUM(NVL(QUANTIDADE,0)) QUANTIDADE_PECAS, USER() USUARIO
FROM (
 SELECT V.ID, V.ID_ORDEM_VENDA, V.ID_CAMARA, V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO, V.DESCRICAO_PRODUTO, V.PESO,
   DECODE(O.ID_ORDEM_VENDA, 0, ' SEM CONTRATO', O.DESCRICAO) ORDEM_VENDA, V.QUANTIDADE
 FROM KELDA__V_POSICAO_ETIQUETA V LEFT JOIN KELDA_VEN__ORDEM_VENDA O ON V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA
   LEFT JOIN KELDA_MAT__ALMOXARIFADO A ON V.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
   LEFT JOIN KELDA_MAT__CAMARA CA ON V.ID_CAMARA = CA.ID_CAMARA
 WHERE V.TIPO = 'E'
  AND ((V.TIPO_CLASSIFICACAO = 'CCO' AND 1 = 1) OR (V.TIPO_CLASSIFICACAO = 'CSO' AND 1 = 1) OR (V.TIPO_CLASSIFICACAO = 'MIU' AND 1 = 1) OR (V.TIPO_CLASSIFICACAO = 'SUB' AND 1 = 1))
  AND V.CODIGO_PRODUTO = DECODE(0,0,V.CODIGO_PRODUTO,0)
  AND (TRUNC(SYSDATE()) - TRUNC(V.DATA_PRODUCAO)) BETWEEN 0 AND 9999
  AND ((0 = 1) AND (V.CODIGO_SIF IN (SELECT NUMERO FROM KELDA__CLAUSULA_IN WHERE CHAVE = 2)) OR (0 = 0))
  AND ((0 = 0) OR ((0 = 1) AND (V.BLOQUEADO = 0)) OR ((0 = 2) AND (V.BLOQUEADO = 1)))
  AND V.EXPEDIDO = 0 AND V.CANCELADO = 0
 UNION ALL
 SELECT V.ID, V.ID_ORDEM_VENDA, V.ID_CAMARA, V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO, V.DESCRICAO_PRODUTO, V.PESO,
   DECODE(O.ID_ORDEM_VENDA, 0, ' SEM CONTRATO', O.DESCRICAO) ORDEM_VENDA, V.QUANTIDADE
 FROM KELDA__V_POSICAO_ETIQUETA V LEFT JOIN KELDA_VEN__ORDEM_VENDA O ON V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA
   LEFT JOIN KELDA_MAT__ALMOXARIFADO A ON V.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
   LEFT JOIN KELDA_MAT__CAMARA CA ON V.ID_CAMARA = CA.ID_CAMARA
 WHERE V.TIPO = 'G' AND V.LIBERADO_ENTRADA = DECODE(0, 1, V.LIBERADO_ENTRADA, 1) AND V.LIBERADO_SAIDA = DECODE(0, 1, V.LIBERADO_SAIDA, 0)
  AND 1 = 1 AND V.CODIGO_PRODUTO = DECODE(0,0,V.CODIGO_PRODUTO,0)
  AND (TRUNC(SYSDATE()) - TRUNC(V.DATA_PRODUCAO)) BETWEEN 0 AND 9999
  AND V.EXPEDIDO = 0 AND V.CANCELADO = 0
) TM
GROUP BY TM.ID_ORDEM_VENDA, TM.ORDEM_VENDA, TM.SEQUENCIAL_PRODUTO, TO_NUMBER(TM.CODIGO_PRODUTO), TM.DESCRICAO_PRODUTO
ORDER BY TM.ID_ORDEM_VENDA, TM.ORDEM_VENDA, TO_NUMBER(TM.CODIGO_PRODUTO)
)SQL";

// The time covers preparing, stepping through every row and finalizing, so it is the full cost of
// the statement for a caller that reads no columns. The result is in seconds, or -1 when the
// statement cannot be prepared, and in that case *rows keeps whatever the caller had in it.
double timeStatement(sqlite3 *db, const char *sql, int *rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    *rows = 0;
    // Rows are only counted. The stepping itself makes the engine do the joins, grouping and
    // sorting, which is what is being timed.
    while (sqlite3_step(s) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(s);
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    plantdb::DemoOptions options;
    options.labels = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    // Declared in main's own scope so that the default folder lasts until the database has been
    // closed; its destructor then removes the folder with the file in it. A folder given as the
    // second argument is left alone, and the generated file stays there.
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString file = QDir(folder).filePath(QStringLiteral("bench_plant.db"));
    // A file left by an earlier run in the same folder goes first, so the generator starts from
    // nothing and the size printed below belongs to this run.
    QFile::remove(file);

    QElapsedTimer t;
    t.start();
    const plantdb::DemoSummary s = plantdb::createDemoDatabase(file, options);
    const double genSeconds = double(t.elapsed()) / 1000.0;
    // The size is in units of 1024 * 1024 bytes: a file of 52,428,800 bytes prints as 50.0 MB.
    std::printf("generator: %lld labels (%lld in stock, %lld movements) in %.1f s, file %.1f MB\n",
                static_cast<long long>(s.labels), static_cast<long long>(s.inStock),
                static_cast<long long>(s.movements), genSeconds,
                double(QFileInfo(file).size()) / (1024.0 * 1024.0));

    sqlite3 *db = nullptr;
    // Opened without the create flag, so SQLite will not quietly make an empty database where the
    // generated one is expected.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // This comes before the first statement because the queries below call DECODE, NVL and
    // TO_NUMBER, which plain SQLite does not have.
    plantdb::install(db);
    int rows = 0;
    // Both runs use the same connection. The second can find pages already cached by the first, so
    // the two figures show how much of the time is reading the file.
    for (int run = 1; run <= 2; ++run) {
        const double secs = timeStatement(db, stockQuery, &rows);
        std::printf("stock query (contract break), run %d: %d rows in %.2f s\n", run, rows, secs);
    }
    // The date travels inside the text as a day number, ten days before the server's date, because
    // timeStatement binds no parameters. The text is plain ASCII, so toLatin1 loses nothing.
    const QByteArray asOf = QStringLiteral("SELECT KELDA_PCP__PKG_LOTE_ENTRADA_DTBASE__GERAR_ESTOQUE_DATA_BASE(0, %1)")
                                .arg(est03::datetime::toDayCount(est03::datetime::serverNow().date().addDays(-10)))
                                .toLatin1();
    // The SELECT is run for the effect of the function it calls, not for its result. The row count
    // it leaves in rows is not printed; the number of labels comes from the separate query below,
    // which stays outside the measured time.
    const double asOfSecs = timeStatement(db, asOf.constData(), &rows);
    sqlite3_stmt *c = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM KELDA__V_POSICAO_ETIQUETA_DBASE", -1, &c, nullptr);
    // COUNT(*) without grouping gives exactly one row, so one step is enough. The value has to be
    // read before the statement is finalized.
    sqlite3_step(c);
    std::printf("as-of-date stock (every warehouse, 10 days ago): %lld labels in %.2f s\n",
                static_cast<long long>(sqlite3_column_int64(c, 0)), asOfSecs);
    sqlite3_finalize(c);
    sqlite3_close_v2(db);
    return 0;
}
