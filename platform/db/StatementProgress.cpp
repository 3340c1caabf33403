/*
 * Installs a progress callback on a named connection's engine for the lifetime of an object, then
 * removes it.
 */
#include "platform/db/StatementProgress.h"

#include "platform/db/Database.h"
#include "platform/db/Engine.h"

namespace est03::db {

StatementProgress::StatementProgress(std::function<bool()> keepGoing, const QString &databaseName, int everySteps)
    : m_databaseName(databaseName)
{
    Database *db = Database::find(databaseName);
    Engine *engine = db ? db->engine() : nullptr;
    if (!engine || !keepGoing)
        return;
    // Set only once a handler is about to be installed, so a null value tells the destructor there
    // is nothing to remove.
    m_engine = engine;
    engine->setProgressHandler(std::move(keepGoing), everySteps);
}

StatementProgress::~StatementProgress()
{
    if (!m_engine)
        return;
    // A connection dropped meanwhile took its handler with it.
    Database *db = Database::find(m_databaseName);
    if (db && db->engine() == m_engine)
        db->engine()->setProgressHandler({}, 0);
}

} // namespace est03::db
