#pragma once

// est03-host's pieces: its options, the plant connection, the plug-in and the session it
// hands over, and the EST03 window.

#include "platform/db/Database.h"
#include "plugin/Exports.h"

#include <QString>

#include <sqlite3.h>

struct pg_conn;

#include <memory>
#include <optional>

class QApplication;

namespace est03::host {

// Exit statuses: bad arguments or database 2, the library failing 1.
constexpr int ExitBadInput = 2;
constexpr int ExitLibraryFailed = 1;

// The host's own view of its connection; the library gets the handle, not this.
inline const QString HostDatabase = QStringLiteral("Host");

void say(const QString &line);

struct HostOptions
{
    QString databasePath;
    int language = 1;
    int company = 1;
    bool nonModal = false;
    std::optional<QString> screenshot;
    bool noWindow = false;
    bool report = false;   // the headless report: the library reads its own options
};

// Reads the command line; on a bad one says why and gives the exit status instead.
std::optional<HostOptions> parseOptions(int *status);

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, SqliteCloser>;

struct ServerCloser
{
    void operator()(pg_conn *conn) const;
};
using ServerConnection = std::unique_ptr<pg_conn, ServerCloser>;

// The plant file or server connection and the host's Database on it (dropped before the
// connection closes).
struct Plant
{
    Connection db;             // a plant file
    ServerConnection server;   // or a server (--db postgresql://... or a libpq keyword string)
    QString shown;             // the file, or the server's text without its password
    est03::db::Database database;
    ~Plant() { database.dropHandle(); }
};

// Opens the plant file (or server) as the ERP does and adopts it as HostDatabase; a file
// or database that is not a plant database or lacks the company is refused.
std::unique_ptr<Plant> openPlant(const HostOptions &options, int *status);

// libest03.so from beside the host, with its entry points.
struct Plugin
{
    QString path;
    DBSyncFunction dbSync = nullptr;
    ExFREstoqueGeralFunction exFREstoqueGeral = nullptr;
    LibExitFunction libExit = nullptr;
    ExREstoqueGeralFunction exREstoqueGeral = nullptr;   // optional: the headless report
};
std::optional<Plugin> loadPlugin();

// Makes the company current, writes the session rows and calls DBSync, in one transaction.
bool adoptSession(Plant &plant, const HostOptions &options, const Plugin &plugin, int *status);

// The line the host prints once the library has taken the session.
QString sessionSummary(int language);

// Opens the EST03 window, modally unless asked otherwise; with a screenshot file, saves
// the window as it opens and closes it.
int runWindow(QApplication &app, const HostOptions &options, const Plugin &plugin);

} // namespace est03::host
