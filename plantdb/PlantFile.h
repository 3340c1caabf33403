#pragma once

#include <QString>

struct sqlite3;

namespace plantdb {

// How long a connection to a plant file waits for another program's lock:
// EST03_BUSY_TIMEOUT_MS milliseconds, 5000 when unset.
int busyTimeoutMs();

// Why `path` cannot be a plant file, found before it is opened: missing, a folder, a
// device, a FIFO, unreadable. Empty when it may be one. English, as the tools speak.
QString plantFileRefusal(const QString &path);

// The engine's last failure on the plant file in plain words: locked by another program
// (with the wait made), a full disk, a read-only file or mount, the system's reason for
// an I/O error. Empty when the last failure is none of these.
QString plantFileFault(sqlite3 *db);

} // namespace plantdb
