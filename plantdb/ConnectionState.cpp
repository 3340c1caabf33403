/*
 * Finds or creates the one state shared by everything that works on a connection, and hands it to
 * SQL functions as user data. The registry holds weak references only, so the state lives as long
 * as some caller or function registration holds a strong one. A mutex guards the registry, not the
 * states in it.
 */
#include "plantdb/ConnectionState.h"

#include "plantdb/PlantDb.h"
#include "platform/datetime/Clock.h"

#include <map>
#include <mutex>

namespace plantdb::detail {

namespace {

std::mutex registryMutex;
std::map<sqlite3 *, std::weak_ptr<ConnectionState>> registry;

} // namespace

std::shared_ptr<ConnectionState> connectionState(sqlite3 *db)
{
    std::lock_guard lock(registryMutex);
    // A closed connection's state has expired: its address may be reused by a new one.
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    // For a new connection, operator[] adds an empty entry whose lock() gives null, so control
    // falls through to creation.
    if (auto existing = registry[db].lock())
        return existing;
    auto state = std::make_shared<ConnectionState>();
    const QString envUser = qEnvironmentVariable("EST03_DB_USER").trimmed();
    state->user = envUser.isEmpty() ? QStringLiteral("KELDA") : envUser.toUpper();
    registry[db] = state;
    return state;
}

void *newUserData(const std::shared_ptr<ConnectionState> &state)
{
    return new std::shared_ptr<ConnectionState>(state);
}

void destroyUserData(void *p)
{
    delete static_cast<std::shared_ptr<ConnectionState> *>(p);
}

ConnectionState &stateOf(sqlite3_context *ctx)
{
    return **static_cast<std::shared_ptr<ConnectionState> *>(sqlite3_user_data(ctx));
}

double statementClock(ConnectionState &state)
{
    // A run's clock wins and leaves the statement's cached value untouched.
    if (state.runClock)
        return *state.runClock;
    if (!state.clockValid) {
        state.clockDays = est03::datetime::serverDayCount();
        state.clockValid = true;
    }
    return state.clockDays;
}

} // namespace plantdb::detail
