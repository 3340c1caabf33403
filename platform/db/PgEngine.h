#pragma once

#include "platform/db/Engine.h"

struct pg_conn;

namespace est03::db {

// A PostgreSQL server connection (libpq). Rows are read through server-side cursors, so
// several queries stay open on one connection and memory stays flat: inside a transaction
// (the run's read state) a plain cursor, outside one a cursor WITH HOLD. Values travel
// with their types: integers as int8, numbers as numeric, dates as timestamp(0).
// An adopted connection is never closed.
std::unique_ptr<Engine> pgEngine(pg_conn *conn, bool own);

// Connects to the server that conninfo names (a postgresql:// URI or a libpq keyword
// string). password, when not empty, is given to libpq apart from conninfo; else libpq
// reads PGPASSWORD or its password file. No password ever appears in an error. Throws
// DbError.
std::unique_ptr<Engine> openPg(const QString &conninfo, const QString &password = QString());

// The bare connection of openPg, for tools that speak to the server themselves; the
// caller closes it (PQfinish). *hiddenPassword gets the password to keep out of messages.
pg_conn *connectPg(const QString &conninfo, const QString &password = QString(), QString *hiddenPassword = nullptr);

// Why a handle handed over is not a usable server connection; empty when it is.
QString pgUnusable(pg_conn *conn);

// True for a text that names a server rather than a file.
bool isServerConninfo(const QString &text);

} // namespace est03::db
