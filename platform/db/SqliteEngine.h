#pragma once

#include "platform/db/Engine.h"

struct sqlite3;

namespace est03::db {

// The embedded engine on one SQLite connection. An adopted connection is never closed.
std::unique_ptr<Engine> sqliteEngine(sqlite3 *db, bool own);

// Opens the embedded plant file and installs the host's objects on it. Throws DbError.
std::unique_ptr<Engine> openSqlite(const QString &file);

// Why a handle handed over is not a usable connection; empty when it is.
QString sqliteUnusable(sqlite3 *db);

// The SQLite connection of an engine made by sqliteEngine; nullptr for another engine.
sqlite3 *sqliteHandle(const Engine *engine);

} // namespace est03::db
