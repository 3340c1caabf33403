#pragma once

// Plain SQLite access for the plant database tests: one value of a statement, or its error.

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace plantdb_test {

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openDb(const QString &path = QStringLiteral(":memory:"));

// First column of the first row (null QVariant for NULL or no row); the error text in *error.
QVariant scalar(sqlite3 *db, const QString &sql, QString *error = nullptr);
// Runs statements without rows; returns the error text, empty on success.
QString run(sqlite3 *db, const QString &sql);

} // namespace plantdb_test
