/*
 * Connects the host to a plant database, loads the plug-in library and hands it a prepared
 * session. openPlant picks SQLite or libpq from the database text and attaches the connection to
 * the name HostDatabase, through which the queries here reach it, so it must succeed before
 * adoptSession or sessionSummary. loadPlugin supplies the DBSync entry point that adoptSession
 * calls inside its transaction. The Plant owns the connection throughout; the library receives the
 * raw handle. Failures are reported through say and returned as null, nullopt or false.
 */
#include "HostSession.h"

#include "plantdb/PlantDb.h"
#include "plantdb/PlantFile.h"
#include "plantdb/ServerPlant.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/PgEngine.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <libpq-fe.h>

namespace est03::host {

namespace {

// Gives success or failure only; a caller that wants the reason must read sqlite3_errmsg before
// the next call on the same handle replaces it.
bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The plant file's own fault in plain words when there is one, else the engine's message.
QString plantMessage(sqlite3 *db, const QString &path, const QString &otherwise)
{
    const QString fault = plantdb::plantFileFault(db);
    // Both texts go in with one arg call, so a percent sign and digit inside the path are not
    // taken for a placeholder.
    return QStringLiteral("%1: %2").arg(path, fault.isEmpty() ? otherwise : fault);
}

// Needs the connection already adopted under HostDatabase. count(*) yields one row even when
// nothing matches, so field 0 can be read without testing for an empty result.
bool companyExists(int company)
{
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("select count(*) N from KELDA_FIS.EMPRESA where CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setInteger(company);
    q.open();
    return q.field(0).asInteger() > 0;
}

// What the ERP leaves in the session table for the library: its language, its company
// and the driver settings of its connection. Never a password.
void writeSessionRows(const QString &databasePath, int language, int company)
{
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
        {QStringLiteral("SERVER NAME"), databasePath},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("MAX ROWS"), QStringLiteral("-1")},
    };
    // One statement is prepared and its three parameters are bound again for each row. n_value
    // numbers the rows from 1 in list order: the first is "*BDE*LANGUAGE" with 1, the last
    // "*BDE*MAX ROWS" with 8.
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("insert into kelda.kelda_session (name, c_value, n_value)"));
    q.addSql(QStringLiteral("values (:name, :c_value, :n_value)"));
    int order = 0;
    for (const auto &[name, value] : rows) {
        q.paramByName(QStringLiteral("name")).setText(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("c_value")).setText(value);
        q.paramByName(QStringLiteral("n_value")).setInteger(++order);
        q.execSql();
    }
}

// A plant on a server: libpq's connection, its password from PGPASSWORD or libpq's
// password file, never shown.
std::unique_ptr<Plant> openServerPlant(const HostOptions &options, int *status)
{
    // The refusals below leave *status alone: openPlant has already set it to ExitBadInput, and
    // only success clears it. Returning null destroys the Plant, which drops the adopted handle
    // and then closes the connection.
    auto plant = std::make_unique<Plant>();
    QString hidden;
    plant->shown = options.databasePath;
    try {
        plant->server.reset(est03::db::connectPg(options.databasePath, QString(), &hidden));
    } catch (const est03::db::DbError &e) {
        for (const QString &part : options.databasePath.split(u' ', Qt::SkipEmptyParts))
            if (part.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
                plant->shown.replace(part, QStringLiteral("password=****"));
        say(QStringLiteral("%1: %2").arg(plant->shown, e.message()));
        return nullptr;
    }
    // The emptiness test matters: replacing an empty string would put asterisks between all the
    // characters of the text.
    if (!hidden.isEmpty())
        plant->shown.replace(hidden, QStringLiteral("****"));
    plant->database.setDatabaseName(HostDatabase);
    try {
        // Asked on the bare connection before adoption, so a database that is not a plant is
        // refused before the company query runs.
        if (!plantdb::serverHoldsPlant(plant->server.get())) {
            say(QStringLiteral("%1: not a plant database (est03-dbtool create-demo makes one)").arg(plant->shown));
            return nullptr;
        }
        plant->database.adoptServerHandle(plant->server.get());
        if (!companyExists(options.company)) {
            say(QStringLiteral("%1: company %2 does not exist").arg(plant->shown).arg(options.company));
            return nullptr;
        }
    } catch (const std::exception &e) {
        // The error text gets the same masking as plant->shown, in case it repeats the hidden
        // part.
        QString message = QString::fromUtf8(e.what());
        if (!hidden.isEmpty())
            message.replace(hidden, QStringLiteral("****"));
        say(QStringLiteral("%1: %2").arg(plant->shown, message));
        return nullptr;
    }
    *status = 0;
    return plant;
}

} // namespace

// Defined here so that the header needs only a forward declaration of pg_conn and its users need
// not include libpq.
void ServerCloser::operator()(pg_conn *conn) const
{
    PQfinish(conn);
}

std::unique_ptr<Plant> openPlant(const HostOptions &options, int *status)
{
    *status = ExitBadInput;
    const QString &path = options.databasePath;
    if (est03::db::isServerConninfo(path))
        return openServerPlant(options, status);
    // The refusal decides that the file is rejected; the exists test merely chooses the wording,
    // replacing the reason with a plainer one when there is no file.
    if (const QString refusal = plantdb::plantFileRefusal(path); !refusal.isEmpty()) {
        say(QFileInfo::exists(path) ? QStringLiteral("%1: %2").arg(path, refusal)
                                    : QStringLiteral("%1: no such database file (scripts/run creates the demo database)").arg(path));
        return nullptr;
    }
    auto plant = std::make_unique<Plant>();
    plant->shown = path;
    sqlite3 *raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Owned before rc is tested, because SQLite usually returns a handle even when opening fails,
    // and that handle must still be closed. It is null only when memory ran out, hence the test on
    // raw below.
    plant->db.reset(raw);
    if (rc != SQLITE_OK) {
        say(plantMessage(raw, path, QStringLiteral("cannot open: %1").arg(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory"))));
        return nullptr;
    }
    sqlite3 *db = plant->db.get();

    // A plant's scanners write all day: wait a bounded time for their write lock
    // (EST03_BUSY_TIMEOUT_MS, default 5 s).
    sqlite3_busy_timeout(db, plantdb::busyTimeoutMs());

    plant->database.setDatabaseName(HostDatabase);
    try {
        plantdb::install(db);
        QString why;
        if (!plantdb::checkSchema(db, &why)) {
            // Avoids saying the same thing twice: a reason that already begins with "not a plant
            // database" is used as it is, and any other gets that prefix. A fault found in the
            // file itself takes precedence over both.
            say(plantMessage(db, path, why.startsWith(QLatin1String("not a plant database"))
                                           ? why
                                           : QStringLiteral("not a plant database: %1").arg(why)));
            return nullptr;
        }
        // Readers and the writer at once; only a plant file is touched, and a read-only one
        // keeps its mode.
        exec(db, "PRAGMA journal_mode = WAL");
        // Adoption comes after the schema check and before companyExists, whose query finds the
        // connection by name.
        plant->database.adoptHandle(db);
        if (!companyExists(options.company)) {
            say(QStringLiteral("%1: company %2 does not exist").arg(path).arg(options.company));
            return nullptr;
        }
    } catch (const std::exception &e) {
        say(plantMessage(db, path, QString::fromUtf8(e.what())));
        return nullptr;
    }
    *status = 0;
    return plant;
}

std::optional<Plugin> loadPlugin()
{
    Plugin plugin;
    plugin.path = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("libest03.so"));
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load instead
    // of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards. The
    // handle is not closed, so the entry points stay valid after this function returns.
    void *library = dlopen(QFile::encodeName(plugin.path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        say(QStringLiteral("cannot load the plug-in: %1").arg(QString::fromLocal8Bit(dlerror())));
        return std::nullopt;
    }
    plugin.dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    plugin.exFREstoqueGeral = reinterpret_cast<ExFREstoqueGeralFunction>(dlsym(library, "Ex_F_REstoqueGeral"));
    plugin.libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    // May stay null, since the test below does not demand it; check it before calling.
    plugin.exREstoqueGeral = reinterpret_cast<ExREstoqueGeralFunction>(dlsym(library, "Ex_R_REstoqueGeral"));
    if (!plugin.dbSync || !plugin.exFREstoqueGeral || !plugin.libExit) {
        say(QStringLiteral("%1 lacks the DBSync, Ex_F_REstoqueGeral or LibExit entry point").arg(plugin.path));
        return std::nullopt;
    }
    return plugin;
}

namespace {

bool adoptServerSession(Plant &plant, const HostOptions &options, const Plugin &plugin, int *status)
{
    // The transaction is opened on the engine of the same Database that the queries use, so their
    // writes fall inside it.
    est03::db::Engine *engine = plant.database.engine();
    try {
        // Has its own try because a failed BEGIN leaves nothing to roll back and counts as bad
        // input, not as a library failure.
        engine->exec(QStringLiteral("BEGIN"));
    } catch (const std::exception &e) {
        say(QStringLiteral("%1: cannot start a transaction: %2").arg(plant.shown, QString::fromUtf8(e.what())));
        *status = ExitBadInput;
        return false;
    }
    try {
        est03::db::Query setCompany(HostDatabase);
        setCompany.addSql(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
        setCompany.paramByName(QStringLiteral("empresa")).setInteger(options.company);
        setCompany.execSql();
        writeSessionRows(plant.shown, options.language, options.company);
        // DBSync takes a writable char pointer, hence the cast. Static storage keeps the text
        // valid even after the call.
        static const char kind[] = "PostgreSQL";
        plugin.dbSync(nullptr, plant.server.get(), const_cast<char *>(kind));
        engine->exec(QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        // ROLLBACK can throw too, for instance on a lost connection; swallowing that lets the
        // first error be the one reported.
        try {
            engine->exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        say(QStringLiteral("DBSync failed: %1").arg(QString::fromUtf8(e.what())));
        *status = ExitLibraryFailed;
        return false;
    }
    return true;
}

} // namespace

bool adoptSession(Plant &plant, const HostOptions &options, const Plugin &plugin, int *status)
{
    if (plant.server)
        return adoptServerSession(plant, options, plugin, status);
    sqlite3 *db = plant.db.get();
    // The session rows and their consumption by DBSync stand or fall together.
    if (!exec(db, "BEGIN IMMEDIATE")) {
        // BEGIN IMMEDIATE takes the write lock at once, so a lock still held after the busy
        // timeout is reported here, before anything has been written.
        say(plantMessage(db, options.databasePath,
                         QStringLiteral("cannot start a transaction: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)))));
        *status = ExitBadInput;
        return false;
    }
    try {
        // The company is set and the rows are written before DBSync, which takes them up. An
        // exception from any of these steps is reported as a DBSync failure.
        est03::db::Query setCompany(HostDatabase);
        setCompany.addSql(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
        setCompany.paramByName(QStringLiteral("empresa")).setInteger(options.company);
        setCompany.execSql();
        // The absolute path keeps the SERVER NAME row meaningful whatever the working directory.
        writeSessionRows(QFileInfo(options.databasePath).absoluteFilePath(), options.language, options.company);
        plugin.dbSync(nullptr, db, nullptr);
        // exec returns a bool, so a failed COMMIT is turned into an exception to share the
        // rollback below. The message is copied into it first, before ROLLBACK can replace
        // SQLite's text.
        if (!exec(db, "COMMIT"))
            throw est03::db::DbError(QString::fromUtf8(sqlite3_errmsg(db)), QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        exec(db, "ROLLBACK");
        say(QStringLiteral("DBSync failed: %1").arg(QString::fromUtf8(e.what())));
        *status = ExitLibraryFailed;
        return false;
    }
    return true;
}

// Call after adoptSession: company and user are read back from the database, so they show what the
// session really holds. The language is just the caller's number.
QString sessionSummary(int language)
{
    static const char *const names[] = {"Portuguese", "Spanish", "English"};
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("select KELDA.PKG_KELDA.GET_EMPRESA EMPRESA, user \"USER\" from dual"));
    q.open();
    // Languages count from 1 and the array from 0, so 2 gives names[1], Spanish; a number outside
    // 1 to 3 shows "?" instead of reading past the array.
    const QString languageName = (language >= 1 && language <= 3) ? QLatin1String(names[language - 1])
                                                                   : QStringLiteral("?");
    return QStringLiteral("language %1 (%2), company %3, database user %4")
        .arg(language)
        .arg(languageName)
        .arg(q.fieldByName(QStringLiteral("EMPRESA")).asInteger())
        .arg(q.fieldByName(QStringLiteral("USER")).asString());
}

} // namespace est03::host
