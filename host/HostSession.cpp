#include "HostSession.h"

#include "plantdb/PlantDb.h"
#include "plantdb/PlantFile.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace est03::host {

namespace {

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The plant file's own fault in plain words when there is one, else the engine's message.
QString plantMessage(sqlite3 *db, const QString &path, const QString &otherwise)
{
    const QString fault = plantdb::plantFileFault(db);
    return QStringLiteral("%1: %2").arg(path, fault.isEmpty() ? otherwise : fault);
}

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

} // namespace

std::unique_ptr<Plant> openPlant(const HostOptions &options, int *status)
{
    *status = ExitBadInput;
    const QString &path = options.databasePath;
    if (const QString refusal = plantdb::plantFileRefusal(path); !refusal.isEmpty()) {
        say(QFileInfo::exists(path) ? QStringLiteral("%1: %2").arg(path, refusal)
                                    : QStringLiteral("%1: no such database file (scripts/run creates the demo database)").arg(path));
        return nullptr;
    }
    auto plant = std::make_unique<Plant>();
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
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
            say(plantMessage(db, path, why.startsWith(QLatin1String("not a plant database"))
                                           ? why
                                           : QStringLiteral("not a plant database: %1").arg(why)));
            return nullptr;
        }
        // Readers and the writer at once; only a plant file is touched, and a read-only one
        // keeps its mode.
        exec(db, "PRAGMA journal_mode = WAL");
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
    void *library = dlopen(QFile::encodeName(plugin.path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        say(QStringLiteral("cannot load the plug-in: %1").arg(QString::fromLocal8Bit(dlerror())));
        return std::nullopt;
    }
    plugin.dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    plugin.exFREstoqueGeral = reinterpret_cast<ExFREstoqueGeralFunction>(dlsym(library, "Ex_F_REstoqueGeral"));
    plugin.libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    plugin.exREstoqueGeral = reinterpret_cast<ExREstoqueGeralFunction>(dlsym(library, "Ex_R_REstoqueGeral"));
    if (!plugin.dbSync || !plugin.exFREstoqueGeral || !plugin.libExit) {
        say(QStringLiteral("%1 lacks the DBSync, Ex_F_REstoqueGeral or LibExit entry point").arg(plugin.path));
        return std::nullopt;
    }
    return plugin;
}

bool adoptSession(sqlite3 *db, const HostOptions &options, const Plugin &plugin, int *status)
{
    // The session rows and their consumption by DBSync stand or fall together.
    if (!exec(db, "BEGIN IMMEDIATE")) {
        say(plantMessage(db, options.databasePath,
                         QStringLiteral("cannot start a transaction: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)))));
        *status = ExitBadInput;
        return false;
    }
    try {
        est03::db::Query setCompany(HostDatabase);
        setCompany.addSql(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
        setCompany.paramByName(QStringLiteral("empresa")).setInteger(options.company);
        setCompany.execSql();
        writeSessionRows(QFileInfo(options.databasePath).absoluteFilePath(), options.language, options.company);
        plugin.dbSync(nullptr, db, nullptr);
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

QString sessionSummary(int language)
{
    static const char *const names[] = {"Portuguese", "Spanish", "English"};
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("select KELDA.PKG_KELDA.GET_EMPRESA EMPRESA, user \"USER\" from dual"));
    q.open();
    const QString languageName = (language >= 1 && language <= 3) ? QLatin1String(names[language - 1])
                                                                   : QStringLiteral("?");
    return QStringLiteral("language %1 (%2), company %3, database user %4")
        .arg(language)
        .arg(languageName)
        .arg(q.fieldByName(QStringLiteral("EMPRESA")).asInteger())
        .arg(q.fieldByName(QStringLiteral("USER")).asString());
}

} // namespace est03::host
