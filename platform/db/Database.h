#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace est03::db {

class Engine;
class Query;
class StatementCache;
namespace sql {
struct AdaptedText;
struct LexedText;
enum class ValueKind;
}

// The one database component of the library. Queries find it by its database name
// (compared without regard to letter case). It either adopts a connection that the
// host opened, or opens one of its own from its parameter list.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString databaseName() const;
    void setDatabaseName(const QString &name);   // registers it for lookup by name

    // name=value lines. Can only be replaced while not connected.
    QStringList params() const;
    void setParams(const QStringList &lines);
    QString paramValue(const QString &name) const; // empty when missing

    // Adopt an open connection; never closes it. Throws DbError on a handle
    // that is not a usable SQLite connection.
    void adoptHandle(sqlite3 *handle);
    // Adopt an open PostgreSQL connection (libpq); never closes it. Throws DbError on a
    // connection that is not open.
    void adoptServerHandle(pg_conn *conn);
    // Opens a server connection of its own to conninfo (a postgresql:// URI or a libpq
    // keyword string); password, when given, travels apart from the text. Throws DbError,
    // whose message never holds the password.
    void openServer(const QString &conninfo, const QString &password = QString());
    // Drops the connection: an adopted handle is left open, an own one is closed.
    void dropHandle();
    bool connected() const;
    bool adopted() const;

    // Opens a connection of its own from the parameter list and deployment settings (a
    // server when databaseServer() names one, else the file of databaseFile()),
    // installs the plant database on it and raises afterConnect. Called by a query that
    // opens while nothing is connected.
    void open();

    // Closes every query that uses this database.
    void closeDatasets();

    // The engine's connection: what queries run on. nullptr when not connected.
    Engine *engine() const;
    // The embedded engine's connection; nullptr when not connected or on a server.
    sqlite3 *handle() const;
    // The file of an embedded database; empty on a server or when not connected.
    QString fileName() const;

    // Deployment settings of a connection of our own: the environment variables
    // EST03_DB_FILE and EST03_ROLE_PASSWORD, else the keys Database/File and
    // Database/RolePassword of the INI file named by EST03_CONFIG. Never logged.
    QString databaseFile() const;
    QString rolePassword() const;
    // The server of a connection of our own: EST03_DB_SERVER, else the key
    // Database/Server, a postgresql:// URI or a libpq keyword string. Its password comes
    // from libpq (PGPASSWORD, the password file) or the key Database/Password of the
    // settings file, never from the text shown anywhere.
    QString databaseServer() const;

    // SYSDATE of a report run: one value for every statement and routine on the
    // connection until released (std::nullopt); a connection made or adopted meanwhile
    // gets it too. ReadSnapshot holds it for a run.
    void setRunClock(std::optional<double> dayCount);
    std::optional<double> runClock() const;
    // SYSDATE now: the run's clock, else the server's clock (platform/datetime/Clock.h).
    double clock() const;

    std::function<void(Database &)> afterConnect;

    static Database *find(const QString &databaseName);

    // Internal: queries register so that closeDatasets() reaches them.
    void attach(Query *q);
    void detach(Query *q);
    StatementCache &statementCache();
    // The statement text adapted for this connection and for the kinds of the values
    // bound (sql::adapt), kept while the connection lasts. Throws DbError without
    // statement text when the text cannot be adapted.
    std::shared_ptr<const sql::AdaptedText> adaptedText(const QString &text, const sql::LexedText &lexed,
                                                        const std::vector<sql::ValueKind> &paramKinds);

private:
    void connectEngine(std::unique_ptr<Engine> engine, bool adopted);

    struct Private;
    std::unique_ptr<Private> d;
};

// Deployment settings of the library: an environment variable, else the key of the INI file
// named by EST03_CONFIG (present, even empty), else the fallback. Never built in; the
// values are never logged.
QString deploymentSetting(const char *envName, const QString &iniKey, const QString &fallback = QString());

} // namespace est03::db
