#include "platform/db/ReadSnapshot.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteMessage.h"

#include <sqlite3.h>

namespace est03::db {

namespace {

class SqliteSnapshot : public SnapshotBackend
{
public:
    explicit SqliteSnapshot(sqlite3 *db) : m_db(db) {}

    bool begin() override
    {
        if (!sqlite3_get_autocommit(m_db))
            return false;
        // Deferred: the read state is fixed by the first read; writes to the temporary
        // tables lock only the connection's own temporary database.
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(sqliteMessage(m_db), QStringLiteral("BEGIN"));
        return true;
    }

    void end() noexcept override
    {
        // Only private rows were written in it: ending it cannot lose anything of the plant's.
        if (!sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db;
};

} // namespace

std::unique_ptr<SnapshotBackend> sqliteSnapshot(sqlite3 *db)
{
    return std::make_unique<SqliteSnapshot>(db);
}

ReadSnapshot::ReadSnapshot(const QString &databaseName)
{
    Database *database = Database::find(databaseName);
    sqlite3 *db = database ? database->handle() : nullptr;
    if (!db)
        return;
    m_backend = sqliteSnapshot(db);
    m_holding = m_backend->begin();
}

ReadSnapshot::~ReadSnapshot()
{
    end();
}

void ReadSnapshot::end() noexcept
{
    if (m_holding)
        m_backend->end();
    m_holding = false;
}

} // namespace est03::db
