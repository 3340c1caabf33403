#include "plantdb/Indexes.h"

#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"

#include <QElapsedTimer>

namespace plantdb {

using namespace detail;

namespace {

QStringList cols(std::initializer_list<const char *> names)
{
    QStringList l;
    for (const char *n : names)
        l << QLatin1String(n);
    return l;
}

std::vector<PlantIndex> makeList()
{
    // The live stock: in-stock labels lie together by type, product and production day, and
    // the index carries every other column of the label, so the stock statements and the tag
    // lists of one product (and day) never touch the table.
    const QStringList stockKeys = cols({"EXPEDIDO", "CANCELADO", "TIPO", "SEQUENCIAL_PRODUTO", "DATA_PRODUCAO"});
    QStringList stockCarried = labelColumnNames();
    for (const QString &k : stockKeys + QStringList{QStringLiteral("ID")})
        stockCarried.removeAll(k);

    const QString kelda = QStringLiteral("KELDA"), pcp = QStringLiteral("KELDA_PCP"),
                  pec = QStringLiteral("KELDA_PEC"), ven = QStringLiteral("KELDA_VEN"),
                  mat = QStringLiteral("KELDA_MAT");
    return {
        {pcp, QStringLiteral("LOTE_ENTRADA"), QStringLiteral("LOTE_ENTRADA_ESTOQUE"), stockKeys, stockCarried,
         cols({"ID_LOTE_ABATE", "NUMERO_LOTE_ABATE", "DATA_MOVIMENTACAO_SAIDA", "ID_ITEM_RECEPCAO_PRODUTO",
               "ID_ITEM_LOTE_DEVOLUCAO"})},
        {pcp, QStringLiteral("LOTE_ENTRADA"), QStringLiteral("LOTE_ENTRADA_DATA"), cols({"DATA_PRODUCAO"}), {}},
        {pcp, QStringLiteral("LOTE_ENTRADA_MOVIMENTO"), QStringLiteral("LOTE_ENTRADA_MOV_LOTE"),
         cols({"ID_LOTE_ENTRADA", "DATA_MOVIMENTO", "ID_MOVIMENTO"}), {}},
        {pcp, QStringLiteral("QUARTEIO"), QStringLiteral("QUARTEIO_LOTE"),
         cols({"ID_LOTE_ENTRADA", "BANDA", "ID_REGISTRO_ABATE"}), {}},
        {pcp, QStringLiteral("PRODUCAO_AUTOMATICA"), QStringLiteral("PRODUCAO_AUTOMATICA_LOTE"),
         cols({"ID_LOTE_ENTRADA", "ID_PRE_ETIQUETA"}), {}},
        // The items of a PCP table by product: a separation-lot label reaches its sales order.
        {pcp, QStringLiteral("ITEM_TABELA_PCP"), QStringLiteral("ITEM_TABELA_PCP_TABELA"),
         cols({"ID_TABELA_PCP", "SEQUENCIAL_PRODUTO"}), {}},
        // The IN-list and the as-of-date stock that the database prepares for a run.
        {kelda, QStringLiteral("CLAUSULA_IN"), QStringLiteral("CLAUSULA_IN_CHAVE"), cols({"CHAVE"}), {}, {}, true},
        {kelda, QStringLiteral("V_POSICAO_ETIQUETA_DBASE"), QStringLiteral("V_POSICAO_ETIQUETA_DBASE_PRODUTO"),
         cols({"SEQUENCIAL_PRODUTO", "TIPO"}), {}, {}, true},
        {pec, QStringLiteral("LOTE_ABATE"), QStringLiteral("LOTE_ABATE_ORDEM"), cols({"ID_ORDEM_COMPRA_GADO"}), {}},
        {ven, QStringLiteral("PRODUTO_MIX_ITEM"), QStringLiteral("PRODUTO_MIX_ITEM_MIX"), cols({"ID_PRODUTO_MIX"}), {}},
        {mat, QStringLiteral("ENDERECO_ALMOXARIFADO"), QStringLiteral("ENDERECO_ALMOXARIFADO_BUSCA"), cols({"BUSCA"}),
         {}},
    };
}

QString fileName(const PlantIndex &i)
{
    return objectName({i.schema, i.name});
}

// The columns of an index of the file, in order; empty when there is none of that name on
// that table.
QStringList fileColumns(sqlite3 *db, const PlantIndex &i)
{
    Stmt on = prepare(db, QStringLiteral("SELECT tbl_name FROM main.sqlite_schema WHERE type = 'index' AND name = ?1"));
    bindText(on.get(), 1, fileName(i));
    if (!step(db, on.get()) || columnText(on.get(), 0).compare(objectName({i.schema, i.table}), Qt::CaseInsensitive) != 0)
        return {};
    Stmt info = prepare(db, QStringLiteral("SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno"));
    bindText(info.get(), 1, fileName(i));
    QStringList names;
    while (step(db, info.get()))
        names << columnText(info.get(), 0).toUpper();
    return names;
}

} // namespace

const std::vector<PlantIndex> &plantIndexes()
{
    static const std::vector<PlantIndex> list = makeList();
    return list;
}

QString createIndexSql(const PlantIndex &i)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1%2 ON %3 (%4)")
        .arg(i.session ? QStringLiteral("temp.") : QString(), fileName(i), objectName({i.schema, i.table}), (i.keys + i.include).join(QStringLiteral(", ")));
}

QString IndexFinding::describe() const
{
    return QStringLiteral("%1 index %2.%3 on %4 (%5)")
        .arg(differs ? QStringLiteral("different") : QStringLiteral("missing"), index->schema, index->name,
             index->table, index->keys.join(QStringLiteral(", ")));
}

std::vector<IndexFinding> missingIndexes(sqlite3 *db)
{
    std::vector<IndexFinding> found;
    for (const PlantIndex &i : plantIndexes()) {
        if (i.session)
            continue;
        const QStringList have = fileColumns(db, i);
        if (have != i.keys + i.include)
            found.push_back({&i, !have.isEmpty()});
    }
    return found;
}

void addMissingIndexes(sqlite3 *db, const std::function<void(const IndexFinding &, double)> &done)
{
    for (const IndexFinding &f : missingIndexes(db)) {
        QElapsedTimer t;
        t.start();
        // IMMEDIATE takes the write lock at once, waiting for it as long as the busy timeout.
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (f.differs)
                exec(db, QStringLiteral("DROP INDEX main.%1").arg(fileName(*f.index)));
            exec(db, createIndexSql(*f.index));
            exec(db, QStringLiteral("ANALYZE main.%1").arg(fileName(*f.index)));
            exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (done)
            done(f, double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace plantdb
