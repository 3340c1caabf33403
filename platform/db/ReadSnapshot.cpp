#include "platform/db/ReadSnapshot.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteMessage.h"

#include <sqlite3.h>

namespace est03::db {

ReadSnapshot::ReadSnapshot(const QString &databaseName)
{
    Database *database = Database::find(databaseName);
    sqlite3 *db = database ? database->handle() : nullptr;
    if (!db || !sqlite3_get_autocommit(db))
        return;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(db), QStringLiteral("BEGIN"));
    m_handle = db;
    m_holding = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_holding)
        return;
    auto *db = static_cast<sqlite3 *>(m_handle);
    // Nothing was written in it: ending it cannot lose anything.
    if (!sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace est03::db
