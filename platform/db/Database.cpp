/*
 * Gives the library its database connection and everything that must live and die with it. A
 * connection comes from adoptHandle, adoptServerHandle, openServer or open; all of them end in
 * connectEngine, and dropHandle undoes it. Queries attach themselves so that they can be closed
 * before the engine goes, and the statement cache and adapted texts are emptied with it. The name
 * registry and the run clock belong to the object instead and survive a change of connection.
 */
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/EmbeddedHost.h"
#include "platform/db/PgEngine.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/StatementAdapter.h"
#include "platform/db/StatementCache.h"
#include "platform/datetime/Clock.h"

#include <QHash>
#include <QSettings>


#include <set>

namespace est03::db {

namespace {

QHash<QString, Database *> &registry()
{
    // Holds plain pointers and owns none of them; the destructor of Database takes its own entry
    // out.
    static QHash<QString, Database *> r;
    return r;
}

QString registryKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace

QString deploymentSetting(const char *envName, const QString &iniKey, const QString &fallback)
{
    // An environment variable that is set but empty counts as not set, so the INI file is asked
    // next.
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return env;
    const QString config = qEnvironmentVariable("EST03_CONFIG");
    if (config.isEmpty())
        return fallback;
    const QSettings ini(config, QSettings::IniFormat);
    return ini.contains(iniKey) ? ini.value(iniKey).toString() : fallback;
}

struct Database::Private
{
    QString name;
    QStringList params;
    std::unique_ptr<Engine> engine;
    sqlite3 *handle = nullptr;   // of the embedded engine
    bool adopted = false;
    std::set<Query *> queries;
    StatementCache cache;
    QHash<QString, std::shared_ptr<const sql::AdaptedText>> adaptedTexts;
    // Kept apart from the engine, so that a clock set while nothing is connected reaches the next
    // connection.
    std::optional<double> runClock;
};

Database::Database() : d(std::make_unique<Private>()) {}

Database::~Database()
{
    // The connection goes first, while the queries' set and the caches still exist; the empty name
    // then only removes the registry entry.
    dropHandle();
    setDatabaseName(QString());
}

QString Database::databaseName() const
{
    return d->name;
}

void Database::setDatabaseName(const QString &name)
{
    auto &r = registry();
    if (!d->name.isEmpty()) {
        auto it = r.find(registryKey(d->name));
        // Inserting a name already in use replaces the earlier entry, so the name may by now lead
        // to another Database, whose entry must stay.
        if (it != r.end() && it.value() == this)
            r.erase(it);
    }
    d->name = name;
    if (!name.trimmed().isEmpty())
        r.insert(registryKey(name), this);
}

Database *Database::find(const QString &databaseName)
{
    return registry().value(registryKey(databaseName), nullptr);
}

QStringList Database::params() const
{
    return d->params;
}

void Database::setParams(const QStringList &lines)
{
    if (connected())
        throw DbError(QStringLiteral("The parameter list of database '%1' can only be replaced while it is "
                                     "not connected").arg(d->name));
    d->params = lines;
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        // The first '=' splits the line and the first matching line wins. A line without a name
        // before '=' is passed over. The value is not trimmed and may hold further '=': "Options =
        // a=b" gives " a=b".
        if (eq > 0 && line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString Database::rolePassword() const
{
    return deploymentSetting("EST03_ROLE_PASSWORD", QStringLiteral("Database/RolePassword"));
}

QString Database::databaseServer() const
{
    return deploymentSetting("EST03_DB_SERVER", QStringLiteral("Database/Server"));
}

QString Database::databaseFile() const
{
    return deploymentSetting("EST03_DB_FILE", QStringLiteral("Database/File"));
}

void Database::connectEngine(std::unique_ptr<Engine> engine, bool adopted)
{
    d->engine = std::move(engine);
    d->handle = sqliteHandle(d->engine.get());
    d->adopted = adopted;
    // Texts are adapted against the catalog of one engine, so those of an earlier connection must
    // not be found on this one.
    d->adaptedTexts.clear();
    if (!d->handle) {
        // A server session: the host's objects of the session, before any statement is adapted.
        try {
            for (const QString &sql : embeddedHost().serverSession())
                d->engine->exec(sql);
        } catch (...) {
            // With the engine gone, connected() answers false, and a session that is only half
            // prepared is never used.
            d->engine.reset();
            d->adopted = false;
            throw;
        }
    }
    if (d->runClock)
        d->engine->setRunClock(d->runClock);
}

void Database::setRunClock(std::optional<double> dayCount)
{
    d->runClock = dayCount;
    if (d->engine)
        d->engine->setRunClock(dayCount);
}

std::optional<double> Database::runClock() const
{
    return d->runClock;
}

double Database::clock() const
{
    return d->runClock ? *d->runClock : datetime::serverDayCount();
}

void Database::adoptHandle(sqlite3 *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("Database '%1': no connection handle to adopt").arg(d->name));
    // Adopting the same handle again changes nothing: open queries and cached statements stay.
    if (d->handle == handle && d->adopted)
        return;
    // The old connection is dropped before the new handle is checked, so a refused handle leaves
    // the database not connected.
    dropHandle();
    if (const QString why = sqliteUnusable(handle); !why.isEmpty())
        throw DbError(QStringLiteral("Database '%1': the handle is not a usable connection: %2").arg(d->name, why));
    connectEngine(sqliteEngine(handle, false), true);
}

void Database::adoptServerHandle(pg_conn *conn)
{
    if (!conn)
        throw DbError(QStringLiteral("Database '%1': no connection handle to adopt").arg(d->name));
    // Unlike adoptHandle, there is no shortcut for the same connection: adopting it again closes
    // the queries and runs the session statements once more.
    dropHandle();
    if (const QString why = pgUnusable(conn); !why.isEmpty())
        throw DbError(QStringLiteral("Database '%1': the handle is not a usable connection: %2").arg(d->name, why));
    connectEngine(pgEngine(conn, false), true);
}

void Database::openServer(const QString &conninfo, const QString &password)
{
    // The old connection is gone even if the new one fails. afterConnect is not raised here, only
    // by open().
    dropHandle();
    connectEngine(openPg(conninfo, password), false);
}

void Database::dropHandle()
{
    if (!d->engine)
        return;
    // Queries close while the engine and the statement cache are still there. The engine itself
    // must go last, since the steps below still use it.
    closeDatasets();
    // Statements belong to the connection: none may outlive it, also not on the
    // host's connection that stays open.
    d->cache.clear();
    d->adaptedTexts.clear();
    // The host's connection goes on with its own clock.
    if (d->runClock)
        d->engine->setRunClock(std::nullopt);
    d->handle = nullptr;
    d->adopted = false;
    d->engine.reset();   // closes a connection of our own only
}

bool Database::connected() const
{
    return d->engine != nullptr;
}

bool Database::adopted() const
{
    return d->engine && d->adopted;
}

void Database::open()
{
    // Already connected, by adoption or otherwise: that connection is kept and afterConnect is not
    // raised again.
    if (d->engine)
        return;
    std::unique_ptr<Engine> engine;
    if (const QString server = databaseServer(); !server.isEmpty()) {
        // The password is read only from the settings file. When it is empty, connectPg passes
        // none, and libpq turns to its own sources.
        const QString password = qEnvironmentVariable("EST03_CONFIG").isEmpty()
                                     ? QString()
                                     : QSettings(qEnvironmentVariable("EST03_CONFIG"), QSettings::IniFormat)
                                           .value(QStringLiteral("Database/Password"))
                                           .toString();
        engine = openPg(server, password);
    } else {
        const QString file = databaseFile();
        if (file.isEmpty())
            throw DbError(QStringLiteral("Database '%1': no database file configured (EST03_DB_FILE or the "
                                         "Database/File setting of EST03_CONFIG)").arg(d->name));
        engine = openSqlite(file);
    }
    connectEngine(std::move(engine), false);
    // The handler runs with the connection already in place, so it can use this database, and a
    // call of open() from inside it returns at once.
    try {
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        // A connection whose set-up failed is not used: the next query connects afresh.
        dropHandle();
        throw;
    }
}

void Database::closeDatasets()
{
    // A copy is walked, because a query that attaches or detaches itself while closing would
    // change the set under the loop.
    const std::set<Query *> queries = d->queries;
    for (Query *q : queries)
        q->close();
}

sqlite3 *Database::handle() const
{
    return d->handle;
}

Engine *Database::engine() const
{
    return d->engine.get();
}

QString Database::fileName() const
{
    return d->engine ? d->engine->fileName() : QString();
}

void Database::attach(Query *q)
{
    d->queries.insert(q);
}

void Database::detach(Query *q)
{
    d->queries.erase(q);
}

StatementCache &Database::statementCache()
{
    return d->cache;
}

std::shared_ptr<const sql::AdaptedText> Database::adaptedText(const QString &text, const sql::LexedText &lexed,
                                                               const std::vector<sql::ValueKind> &paramKinds)
{
    // The key is the text, a null character and one character for each kind: kinds numbered 1 and
    // 3 add "13". The separator keeps a text that ends in digits apart from the kinds. The same
    // text with other kinds is adapted anew.
    QString key = text;
    key += QChar(0);
    for (sql::ValueKind k : paramKinds)
        key += QChar(u'0' + int(k));
    if (auto it = d->adaptedTexts.constFind(key); it != d->adaptedTexts.constEnd())
        return *it;
    // Needs a connection, as the engine's catalog is read. If adapt throws, nothing has been
    // stored.
    auto adapted = std::make_shared<const sql::AdaptedText>(sql::adapt(lexed, d->engine->catalog(), paramKinds));
    if (adapted->noop)
        return adapted;   // SET ROLE: its text carries a password, which is not kept
    // A plain bound on memory: the table grows to 501 entries, and the next new text empties it
    // and starts again at one. Callers that still hold an adapted text keep it alive through their
    // shared pointer.
    if (d->adaptedTexts.size() > 500)
        d->adaptedTexts.clear();
    d->adaptedTexts.insert(key, adapted);
    return adapted;
}

} // namespace est03::db
