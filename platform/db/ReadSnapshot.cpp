#include "platform/db/ReadSnapshot.h"

#include "platform/db/Database.h"
#include "platform/db/Engine.h"

namespace est03::db {

ReadSnapshot::ReadSnapshot(const QString &databaseName)
{
    Database *database = Database::find(databaseName);
    Engine *engine = database ? database->engine() : nullptr;
    if (!engine)
        return;
    m_backend = engine->snapshot();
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
