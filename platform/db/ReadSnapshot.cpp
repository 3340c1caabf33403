#include "platform/db/ReadSnapshot.h"

#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "platform/datetime/Clock.h"

namespace est03::db {

ReadSnapshot::ReadSnapshot(const QString &databaseName) : m_databaseName(databaseName)
{
    Database *database = Database::find(databaseName);
    if (!database)
        return;
    // One SYSDATE for the whole run: the main rows and the tag lists count the same days
    // in stock, also across midnight. A caller's run clock (a run inside a run) stays.
    if (!database->runClock()) {
        database->setRunClock(datetime::serverDayCount());
        m_clock = true;
    }
    Engine *engine = database->engine();
    if (!engine)
        return;
    m_backend = engine->snapshot();
    try {
        m_holding = m_backend->begin();
    } catch (...) {
        end();
        throw;
    }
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
    if (m_clock) {
        m_clock = false;
        if (Database *database = Database::find(m_databaseName))
            database->setRunClock(std::nullopt);
    }
}

} // namespace est03::db
