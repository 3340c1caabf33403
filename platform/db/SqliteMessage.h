#pragma once

#include <QString>

#include <sqlite3.h>

namespace est03::db {

// The engine's last error on `db`. A fault of the plant file itself (damaged, read-only,
// unreadable, disk full, held by another program) is said in plain Portuguese first, for
// the plant staff, with the engine's own words after it for whoever looks after the file.
QString sqliteMessage(sqlite3 *db);

// The same for a message alone, as it comes back from a routine of the database.
QString sqliteMessage(int code, const QString &engineText);

} // namespace est03::db
