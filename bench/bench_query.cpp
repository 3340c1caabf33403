// Figures of the query component: a detail-style query (the labels of one product in
// stock, a dozen bound parameters) opened again and again with a changing product, with
// the prepared statement kept and with the statement prepared afresh each time. Each
// opening reads the first page of the tag list (up to 50 labels, in the stock index's
// order), so that the figures show the cost of opening rather than of reading a product's
// ten thousand labels.
//   bench_query [FILE] [OPENINGS]
// FILE: a plant database (est03-dbtool create-demo --labels 1000000 FILE); without it a
// 1,000,000-label demo plant is made in a temporary folder. OPENINGS: default 10000.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"
#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

using est03::db::Database;
using est03::db::Query;

namespace {

const QStringList detailQuery = {
    QStringLiteral("SELECT V.ID, V.NUMERO_CAIXA, V.PESO, V.QUANTIDADE, V.DATA_PRODUCAO, V.DATA_VALIDADE,"),
    QStringLiteral("       CA.CODIGO_CAMARA || ' ' || DECODE(CA.DESCRICAO, '', 'Sem Câmara', CA.DESCRICAO) DESCRICAO_CAMARA,"),
    QStringLiteral("       (TRUNC(SYSDATE) - TRUNC(V.DATA_PRODUCAO)) QTDE_DIAS, TRIM(USER) USUARIO"),
    QStringLiteral("FROM KELDA.V_POSICAO_ETIQUETA V"),
    QStringLiteral("LEFT JOIN KELDA_MAT.CAMARA CA ON CA.ID_CAMARA = V.ID_CAMARA"),
    QStringLiteral("WHERE V.EXPEDIDO = 0 AND V.CANCELADO = 0"),
    QStringLiteral("  AND V.TIPO = :P_TIPO"),
    QStringLiteral("  AND V.SEQUENCIAL_PRODUTO = :P_SEQUENCIAL_PRODUTO"),
    QStringLiteral("  AND V.CODIGO_EMPRESA = DECODE(:P_CODIGO_EMPRESA, 0, V.CODIGO_EMPRESA, :P_CODIGO_EMPRESA)"),
    QStringLiteral("  AND V.CODIGO_ALMOXARIFADO = DECODE(:P_ALMOXARIFADO, 0, V.CODIGO_ALMOXARIFADO, :P_ALMOXARIFADO)"),
    QStringLiteral("  AND NVL(V.ID_ORDEM_VENDA, 0) = DECODE(:P_CONTRATO, 0, NVL(V.ID_ORDEM_VENDA, 0), :P_CONTRATO)"),
    QStringLiteral("  AND V.SEQUENCIAL_LINHA = DECODE(:P_LINHA, 0, V.SEQUENCIAL_LINHA, :P_LINHA)"),
    QStringLiteral("  AND NVL(V.ID_CAMARA, -1) = DECODE(:P_CAMARA, 0, NVL(V.ID_CAMARA, -1), :P_CAMARA)"),
    QStringLiteral("  AND (TRUNC(SYSDATE) - TRUNC(V.DATA_PRODUCAO)) BETWEEN :P_DIA_ESTOQUE_INI AND :P_DIA_ESTOQUE_FIM"),
    QStringLiteral("  AND V.BLOQUEADO = DECODE(:P_BLOQUEADO, 2, V.BLOQUEADO, :P_BLOQUEADO)"),
    QStringLiteral("  AND NVL(V.CODIGO_SIF, 0) = DECODE(:P_SIF, 0, NVL(V.CODIGO_SIF, 0), :P_SIF)"),
    QStringLiteral("  AND ((:P_FILTRA_LISTA = 0) OR (V.CODIGO_SIF IN (SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = 2)))"),
    QStringLiteral("  /*P_PERIODO(R) AND V.DATA_PRODUCAO BETWEEN ::P_DATA_INI AND ::P_DATA_FIM P_PERIODO(R)*/"),
};
constexpr int pageRows = 50;

// Binds every parameter except P_SEQUENCIAL_PRODUTO, which run() sets before each opening. The SQL
// text must be set first. The values leave the optional filters off, so the product, the type and
// the stock conditions do the selecting.
void bindCommon(Query &q)
{
    q.paramByName(QStringLiteral("P_TIPO")).setText(QStringLiteral("E"));
    q.paramByName(QStringLiteral("P_CODIGO_EMPRESA")).setFloat(0);
    q.paramByName(QStringLiteral("P_ALMOXARIFADO")).setFloat(0);
    q.paramByName(QStringLiteral("P_CONTRATO")).setFloat(0);
    q.paramByName(QStringLiteral("P_LINHA")).setFloat(0);
    q.paramByName(QStringLiteral("P_CAMARA")).setFloat(0);
    q.paramByName(QStringLiteral("P_DIA_ESTOQUE_INI")).setFloat(0);
    // Age in whole days, 0 to 99999. Unlike the DECODE filters this one still applies: a label
    // dated after today has a negative age and is left out.
    q.paramByName(QStringLiteral("P_DIA_ESTOQUE_FIM")).setFloat(99999);
    // Here 2 means no filter, because 0 is itself a value to select by.
    q.paramByName(QStringLiteral("P_BLOQUEADO")).setFloat(2);
    q.paramByName(QStringLiteral("P_SIF")).setFloat(0);
    // Makes the left side of the OR true, so the CLAUSULA_IN list does not restrict the rows.
    q.paramByName(QStringLiteral("P_FILTRA_LISTA")).setFloat(0);
}

// Totals over a whole run; report() divides them by the number of openings.
struct Figures
{
    double seconds = 0;
    qint64 rows = 0;
};

// Opens the query once per product in turn and reads the first page of rows.
Figures run(int openings, const std::vector<qint64> &products, const std::function<Query &(int)> &queryFor)
{
    Figures f;
    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (int i = 0; i < openings; ++i) {
        // Called inside the timed loop, so whatever it does to build and bind a query counts in
        // the figures. The reference must stay valid until close() below.
        Query &q = queryFor(i);
        // Cycles through the products: with three of them, openings 0 to 4 use 0, 1, 2, 0, 1. The
        // list must not be empty, or the remainder would divide by zero.
        q.paramByName(QStringLiteral("P_SEQUENCIAL_PRODUTO")).setFloat(double(products[size_t(i) % products.size()]));
        q.open();
        // The step runs before the test, so after the 50th row next() is called once more although
        // that row is not counted. A product with fewer rows ends at eof().
        for (int row = 0; row < pageRows && !q.eof(); ++row, q.next()) {
            ++f.rows;
            // Reads a number, a date and a text, so that the cost of converting fields is part of
            // the time.
            sink += q.field(2).asFloat() + q.field(4).asDateTime().date().day() + q.field(6).asString().size();
        }
        q.close();
    }
    f.seconds = double(t.nsecsElapsed()) / 1e9;
    // Gives the sum a visible use, so the compiler cannot drop the field reads as dead code.
    if (sink < 0)
        std::puts("");
    return f;
}

void report(const char *what, int openings, const Figures &f)
{
    // For example, 10000 openings in 2 s print as 5000 queries/s and 200 us each. The openings
    // must be above zero, which main() checks.
    std::printf("%-46s %8.0f queries/s  (%d openings, %.2f s, %.0f us each, %.1f rows read per opening)\n",
                what, openings / f.seconds, openings, f.seconds, f.seconds * 1e6 / openings,
                double(f.rows) / openings);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Declared outside the try block, so the folder is removed only after the connection inside it
    // has been closed.
    QTemporaryDir temp;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Text that is not a number converts to 0 and is refused by the check below.
    const int openings = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    if (openings <= 0) {
        std::fprintf(stderr, "usage: bench_query [FILE] [OPENINGS]\n");
        return 2;
    }
    try {
        if (file.isEmpty()) {
            file = QDir(temp.path()).filePath(QStringLiteral("bench_query.db"));
            std::printf("making a 1,000,000-label demo plant in %s ...\n", qPrintable(file));
            std::fflush(stdout);
            plantdb::DemoOptions options;
            options.labels = 1000000;
            plantdb::createDemoDatabase(file, options);
        } else if (!QFile::exists(file)) {
            std::fprintf(stderr, "bench_query: %s: no such file\n", qPrintable(file));
            return 2;
        }
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench_query: %s: %s\n", qPrintable(file), sqlite3_errmsg(raw));
            // SQLite usually hands back a handle even when opening fails; it holds the error text,
            // so it is closed only after the message is printed.
            sqlite3_close_v2(raw);
            return 1;
        }
        // Declared before db and the queries, so it is destroyed after them, on early returns and
        // exceptions too.
        struct Closer
        {
            sqlite3 *db;
            ~Closer() { sqlite3_close_v2(db); }
        } closer{raw};
        plantdb::install(raw);

        Database db;
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.adoptHandle(raw);

        std::vector<qint64> products;
        {
            Query q;
            // The same stock and type conditions as the detail query, so the products tried are
            // ones with boxes in stock. The fixed order gives each run the same sequence.
            q.setSqlText(QStringLiteral("SELECT DISTINCT V.SEQUENCIAL_PRODUTO FROM KELDA.V_POSICAO_ETIQUETA V "
                                        "WHERE V.EXPEDIDO = 0 AND V.CANCELADO = 0 AND V.TIPO = 'E' ORDER BY 1"));
            for (q.open(); !q.eof(); q.next())
                products.push_back(q.field(0).asInteger());
        }
        {
            Query q;
            q.setSqlText(QStringLiteral("SELECT COUNT(*) FROM KELDA.V_POSICAO_ETIQUETA V"));
            q.open();
            std::printf("%s: %lld labels, %zu products with boxes in stock\n", qPrintable(file),
                        q.field(0).asInteger(), products.size());
            std::fflush(stdout);
        }
        if (products.empty()) {
            std::fprintf(stderr, "bench_query: no labels in stock\n");
            return 1;
        }

        // Bound once and used for the warm-up, the cached run and the last run, so between the two
        // timed ones only the cache capacity differs.
        Query kept;
        kept.setSql(detailQuery);
        bindCommon(kept);
        run(std::min(openings, 200), products, [&](int) -> Query & { return kept; });   // warm the file cache

        db.statementCache().setCapacity(200);
        // The count is a running total, so the difference leaves out what the warm-up and the
        // queries above prepared.
        const qint64 before = db.statementCache().prepareCount();
        const Figures cached = run(openings, products, [&](int) -> Query & { return kept; });
        const qint64 preparedCached = db.statementCache().prepareCount() - before;

        // A temporary query object per opening, as the library's helpers do.
        std::unique_ptr<Query> temporary;
        const Figures temporaries = run(openings, products, [&](int) -> Query & {
            // The new object is built before the old one is destroyed; run() has already closed
            // the old one by then.
            temporary = std::make_unique<Query>();
            temporary->setSql(detailQuery);
            bindCommon(*temporary);
            return *temporary;
        });
        temporary.reset();

        db.statementCache().setCapacity(0);
        const qint64 before2 = db.statementCache().prepareCount();
        const Figures afresh = run(openings, products, [&](int) -> Query & { return kept; });
        const qint64 preparedAfresh = db.statementCache().prepareCount() - before2;

        report("kept prepared (statement cache):", openings, cached);
        report("temporary query object each time (cache):", openings, temporaries);
        report("prepared afresh each time:", openings, afresh);
        // The ratio is uncached time over cached time: 4 s against 2 s prints 2.00x, and a value
        // below 1 means the cache was slower.
        std::printf("statements prepared: %lld with the cache, %lld without; %.2fx faster with the cache\n",
                    preparedCached, preparedAfresh, afresh.seconds / cached.seconds);
        return 0;
    } catch (const est03::db::DbError &e) {
        std::fprintf(stderr, "bench_query: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    } catch (const plantdb::PlantDbError &e) {
        std::fprintf(stderr, "bench_query: %s\n", qPrintable(e.message()));
        return 1;
    }
}
