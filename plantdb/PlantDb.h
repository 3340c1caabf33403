#pragma once

// The embedded plant database: it plays the plant's database server on any SQLite
// connection it is installed on (schema objects, Oracle built-ins, stored routines).

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>

namespace plantdb {

class PlantDbError : public std::runtime_error
{
public:
    explicit PlantDbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Host schemas whose objects live in the one file. "SCHEMA.OBJECT" in a statement
// becomes objectName({SCHEMA, OBJECT}); a package routine "S.PKG.PROC" becomes
// objectName({S, PKG, PROC}). Parts are upper-cased and joined by "__".
const QStringList &hostSchemas();
bool isHostSchema(const QString &name);
QString objectName(const QStringList &parts);

// Registers the built-ins and stored routines on the connection and creates the
// per-connection objects (the IN-list temporary table). Safe to call more than once.
// Throws PlantDbError.
void install(sqlite3 *db);

// The database user of the connection (USER): "KELDA" unless the environment variable
// EST03_DB_USER names another. Both install the plant database first.
void setDatabaseUser(sqlite3 *db, const QString &user);
QString databaseUser(sqlite3 *db);

// SYSDATE of the stored routines on the connection: one value for everything until it is
// cleared (std::nullopt), as a report run asks.
void setRunClock(sqlite3 *db, std::optional<double> dayCount);

// install() keeps SYSDATE at one value per statement through the connection's trace hook
// (sqlite3_trace_v2); other code must not replace that hook on an installed connection.

// Creates every host table, view and index in an empty database. Throws PlantDbError.
void createSchema(sqlite3 *db);

// True when the connection holds a plant database of the expected schema;
// otherwise false with the reason in *why.
bool checkSchema(sqlite3 *db, QString *why = nullptr);

// Dates are day counts (platform/datetime/DayCount.h); SYSDATE reads the server clock of
// platform/datetime/Clock.h.

} // namespace plantdb
