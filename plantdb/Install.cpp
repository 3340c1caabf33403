#include "plantdb/ConnectionState.h"
#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"

namespace plantdb {

using namespace detail;

void install(sqlite3 *db)
{
    if (!db)
        throw PlantDbError(QStringLiteral("no database connection"));
    const auto state = connectionState(db);
    registerBuiltins(db, state);
    registerRoutines(db, state);
    // Per connection, like the server's global temporary table; temp objects shadow the file's.
    exec(db, QStringLiteral(
                 "CREATE TEMP TABLE IF NOT EXISTS KELDA__CLAUSULA_IN "
                 "(CHAVE INTEGER NOT NULL, NUMERO NUMBER, CARACTER TEXT, DATA DATE);"
                 "CREATE INDEX IF NOT EXISTS temp.KELDA__CLAUSULA_IN_CHAVE ON KELDA__CLAUSULA_IN (CHAVE);"
                 "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY;"));
    // The as-of-date stock belongs to the session that prepared it: two workstations
    // printing as-of-date reports at once must not read each other's rows.
    exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS KELDA__V_POSICAO_ETIQUETA_DBASE (%1, PRIMARY KEY (ID));"
                            "CREATE INDEX IF NOT EXISTS temp.KELDA__V_POSICAO_ETIQUETA_DBASE_PRODUTO ON "
                            "KELDA__V_POSICAO_ETIQUETA_DBASE (SEQUENCIAL_PRODUTO, TIPO);")
                 .arg(detail::labelColumnsDdl()));
}

void setDatabaseUser(sqlite3 *db, const QString &user)
{
    install(db);
    connectionState(db)->user = user.trimmed().toUpper();
}

QString databaseUser(sqlite3 *db)
{
    install(db);
    return connectionState(db)->user;
}

} // namespace plantdb
