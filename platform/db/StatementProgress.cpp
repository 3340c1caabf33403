#include "platform/db/StatementProgress.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

namespace est03::db {

StatementProgress::StatementProgress(std::function<bool()> keepGoing, const QString &databaseName, int everySteps)
    : m_keepGoing(std::move(keepGoing))
{
    Database *db = Database::find(databaseName);
    sqlite3 *handle = db ? db->handle() : nullptr;
    if (!handle || !m_keepGoing)
        return;
    m_handle = handle;
    sqlite3_progress_handler(handle, everySteps, &StatementProgress::call, this);
}

StatementProgress::~StatementProgress()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

int StatementProgress::call(void *self)
{
    // Nothing may be thrown through the database engine: false stops the statement.
    try {
        return static_cast<StatementProgress *>(self)->m_keepGoing() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

} // namespace est03::db
