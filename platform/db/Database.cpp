#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteMessage.h"
#include "platform/db/StatementAdapter.h"
#include "platform/db/StatementCache.h"
#include "plantdb/PlantDb.h"

#include <QHash>
#include <QSet>
#include <QSettings>

#include <sqlite3.h>

#include <set>

namespace est03::db {

namespace {

QHash<QString, Database *> &registry()
{
    static QHash<QString, Database *> r;
    return r;
}

QString registryKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

// Deployment settings of a connection of our own: an environment variable, else the
// INI file named by EST03_CONFIG. Never built in; the values are never logged.
QString deploymentSetting(const char *envName, const QString &iniKey)
{
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return env;
    const QString config = qEnvironmentVariable("EST03_CONFIG");
    if (config.isEmpty())
        return QString();
    QSettings ini(config, QSettings::IniFormat);
    return ini.value(iniKey).toString();
}

struct StmtDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        Stmt guard(raw);
        throw DbError(sqliteMessage(db), QString::fromUtf8(sql));
    }
    return Stmt(raw);
}

// The table, view and column names of a connection, as the statement adapter needs them.
class ConnectionCatalog : public sql::Catalog
{
public:
    void reset(sqlite3 *db)
    {
        m_db = db;
        m_relations.clear();
        m_columns.clear();
        m_loaded = false;
    }

    bool isRelation(const QString &name) override
    {
        const QString key = name.toUpper();
        if (!m_loaded || !m_relations.contains(key))
            load();   // tables created since the last look
        return m_relations.contains(key);
    }

    QList<QPair<QString, QString>> columns(const QString &relation) override
    {
        const QString rel = relation.toUpper();
        auto it = m_columns.find(rel);
        if (it == m_columns.end()) {
            QList<QPair<QString, QString>> cols;
            if (m_db) {
                Stmt st = prepare(m_db, "SELECT name, type FROM pragma_table_xinfo(?1)");
                const QByteArray name = rel.toUtf8();
                sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(st.get()) == SQLITE_ROW) {
                    cols.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))),
                                 QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)))});
                }
            }
            it = m_columns.insert(rel, cols);
        }
        return *it;
    }

private:
    void load()
    {
        m_relations.clear();
        m_loaded = true;
        if (!m_db)
            return;
        Stmt st = prepare(m_db, "SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
                                "UNION ALL SELECT name FROM sqlite_temp_schema WHERE type IN ('table','view')");
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            m_relations.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))).toUpper());
    }

    sqlite3 *m_db = nullptr;
    bool m_loaded = false;
    QSet<QString> m_relations;
    QHash<QString, QList<QPair<QString, QString>>> m_columns;
};

} // namespace

struct Database::Private
{
    QString name;
    QStringList params;
    sqlite3 *handle = nullptr;
    bool adopted = false;
    std::set<Query *> queries;
    StatementCache cache;
    ConnectionCatalog catalog;
    QHash<QString, std::shared_ptr<const sql::AdaptedText>> adaptedTexts;
};

Database::Database() : d(std::make_unique<Private>()) {}

Database::~Database()
{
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
        if (eq > 0 && line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString Database::rolePassword() const
{
    return deploymentSetting("EST03_ROLE_PASSWORD", QStringLiteral("Database/RolePassword"));
}

QString Database::databaseFile() const
{
    return deploymentSetting("EST03_DB_FILE", QStringLiteral("Database/File"));
}

void Database::connectHandle(sqlite3 *handle, bool adopted)
{
    // The adapter relies on these: double quotes always name identifiers, LIKE
    // compares letter case as Oracle does.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    {
        Stmt probe = prepare(handle, "SELECT 'a' LIKE 'A'");
        if (sqlite3_step(probe.get()) == SQLITE_ROW && sqlite3_column_int(probe.get(), 0) == 1) {
            probe.reset();
            char *err = nullptr;
            if (sqlite3_exec(handle, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, &err) != SQLITE_OK) {
                const QString msg = QString::fromUtf8(err ? err : "");
                sqlite3_free(err);
                throw DbError(msg, QStringLiteral("PRAGMA case_sensitive_like = ON"));
            }
        }
    }
    d->handle = handle;
    d->adopted = adopted;
    d->catalog.reset(handle);
    d->adaptedTexts.clear();
}

void Database::adoptHandle(sqlite3 *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("Database '%1': no connection handle to adopt").arg(d->name));
    if (d->handle == handle && d->adopted)
        return;
    dropHandle();
    {
        sqlite3_stmt *raw = nullptr;
        const int rc = sqlite3_prepare_v2(handle, "SELECT 1", -1, &raw, nullptr);
        Stmt guard(raw);
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Database '%1': the handle is not a usable connection: %2")
                              .arg(d->name, QString::fromUtf8(sqlite3_errmsg(handle))));
    }
    connectHandle(handle, true);
}

void Database::dropHandle()
{
    if (!d->handle)
        return;
    closeDatasets();
    // Statements belong to the connection: none may outlive it, also not on the
    // host's connection that stays open.
    d->cache.clear();
    d->adaptedTexts.clear();
    d->catalog.reset(nullptr);
    sqlite3 *h = d->handle;
    const bool own = !d->adopted;
    d->handle = nullptr;
    d->adopted = false;
    if (own)
        sqlite3_close_v2(h);
}

bool Database::connected() const
{
    return d->handle != nullptr;
}

bool Database::adopted() const
{
    return d->handle && d->adopted;
}

void Database::open()
{
    if (d->handle)
        return;
    const QString file = databaseFile();
    if (file.isEmpty())
        throw DbError(QStringLiteral("Database '%1': no database file configured (EST03_DB_FILE or the "
                                     "Database/File setting of EST03_CONFIG)").arg(d->name));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK)
        throw DbError(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"),
                      QStringLiteral("open %1").arg(file));
    sqlite3_busy_timeout(db.get(), 5000);
    try {
        plantdb::install(db.get());
    } catch (const plantdb::PlantDbError &e) {
        throw DbError(e.message());
    }
    connectHandle(db.get(), false);
    db.release();   // owned by the component from here on; dropHandle() closes it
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
    const std::set<Query *> queries = d->queries;
    for (Query *q : queries)
        q->close();
}

sqlite3 *Database::handle() const
{
    return d->handle;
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
    QString key = text;
    key += QChar(0);
    for (sql::ValueKind k : paramKinds)
        key += QChar(u'0' + int(k));
    if (auto it = d->adaptedTexts.constFind(key); it != d->adaptedTexts.constEnd())
        return *it;
    auto adapted = std::make_shared<const sql::AdaptedText>(sql::adapt(lexed, d->catalog, paramKinds));
    if (adapted->noop)
        return adapted;   // SET ROLE: its text carries a password, which is not kept
    if (d->adaptedTexts.size() > 500)
        d->adaptedTexts.clear();
    d->adaptedTexts.insert(key, adapted);
    return adapted;
}

} // namespace est03::db
