#include "plantdb/ConnectionState.h"
#include "plantdb/Indexes.h"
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
                 "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY;"));
    // The as-of-date stock belongs to the session that prepared it: two workstations
    // printing as-of-date reports at once must not read each other's rows.
    exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS KELDA__V_POSICAO_ETIQUETA_DBASE (%1, PRIMARY KEY (ID));")
                 .arg(detail::labelColumnsDdl()));
    for (const PlantIndex &i : plantIndexes())
        if (i.session)
            exec(db, createIndexSql(i));
}

void setDatabaseUser(sqlite3 *db, const QString &user)
{
    install(db);
    connectionState(db)->user = user.trimmed().toUpper();
}

void setRunClock(sqlite3 *db, std::optional<double> dayCount)
{
    connectionState(db)->runClock = dayCount;
}

QString databaseUser(sqlite3 *db)
{
    install(db);
    return connectionState(db)->user;
}

} // namespace plantdb
