#include "plantdb/ConnectionState.h"
#include "plantdb/PlantDb.h"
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
