/*
 * Connects the platform's database layer to plantdb: PlantHost forwards the EmbeddedHost calls to
 * plantdb's functions, and embeddedHost hands out the one shared instance.
 */
#include "platform/db/EmbeddedHost.h"

#include "platform/db/DbError.h"
#include "plantdb/PlantDb.h"
#include "plantdb/ServerPlant.h"

namespace est03::db {

namespace {

class PlantHost : public EmbeddedHost
{
public:
    bool isHostSchema(const QString &name) const override { return plantdb::isHostSchema(name); }
    QString objectName(const QStringList &parts) const override { return plantdb::objectName(parts); }
    QStringList serverSession() const override { return plantdb::serverSessionStatements(); }
    void install(sqlite3 *db) const override
    {
        // Translated here so that platform code can handle a failed install as its own DbError,
        // with the message kept.
        try {
            plantdb::install(db);
        } catch (const plantdb::PlantDbError &e) {
            throw DbError(e.message());
        }
    }
    void setRunClock(sqlite3 *db, std::optional<double> dayCount) const override
    {
        plantdb::setRunClock(db, dayCount);
    }
};

} // namespace

const EmbeddedHost &embeddedHost()
{
    // Built on the first call, which C++ guards against concurrent callers.
    static const PlantHost host;
    return host;
}

} // namespace est03::db
