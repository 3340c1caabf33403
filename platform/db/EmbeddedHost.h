#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace est03::db {

// The host database's side of a connection: how the host schemas' objects are
// named in the one file, and how a connection the component opens itself is made ready.
// The plant database gives it (plantdb/EmbeddedHost.cpp); the component reaches it only
// through this interface, the adapter only through its catalog.
class EmbeddedHost
{
public:
    virtual ~EmbeddedHost() = default;
    virtual bool isHostSchema(const QString &name) const = 0;
    // "SCHEMA.OBJECT" or "SCHEMA.PACKAGE.ROUTINE" as named on the connection.
    virtual QString objectName(const QStringList &parts) const = 0;
    // Installs the host's objects on a connection of the component's own. Throws DbError.
    virtual void install(sqlite3 *db) const = 0;
    // Statements that make a server session ready for the library (its temporary tables,
    // its user), run on every server connection the component adopts or opens.
    virtual QStringList serverSession() const = 0;
    // SYSDATE of the host's routines held at one value (a run's clock), or released.
    virtual void setRunClock(sqlite3 *db, std::optional<double> dayCount) const = 0;
};

const EmbeddedHost &embeddedHost();

} // namespace est03::db
