#pragma once

// Scope-bound SQLite handles and small helpers shared by the plant database sources.

#include "plantdb/OracleFormat.h"
#include "plantdb/PlantDb.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace plantdb::detail {

struct StmtDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct DbDeleter
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbDeleter>;

[[noreturn]] void throwDb(sqlite3 *db, const QString &context);

Stmt prepare(sqlite3 *db, const QString &sql);
// Runs one or more statements without rows.
void exec(sqlite3 *db, const QString &sql);
void bindText(sqlite3_stmt *s, int index, const QString &text);   // empty text binds NULL
void bindVariant(sqlite3_stmt *s, int index, const QVariant &v);
// Steps once; true when a row is available. Throws on error.
bool step(sqlite3 *db, sqlite3_stmt *s);
QString columnText(sqlite3_stmt *s, int col);
// A function result as Oracle gives it: the empty string is NULL.
void resultText(sqlite3_context *ctx, const QString &s);
// A function argument as Oracle text: numbers in TO_CHAR's default form, NULL for NULL and ''.
std::optional<QString> textOf(sqlite3_value *v);
// Plain ASCII numbers ("123", "-1.5") read without going through QString, as the stock
// queries convert every label's product code; nothing for any other text.
std::optional<double> fastNumber(sqlite3_value *v, const NumericChars &nls);
// A number argument: nothing for NULL and ''; text must hold a number written with the
// given characters, else *bad is set.
std::optional<double> numberOf(sqlite3_value *v, const NumericChars &nls, bool *bad);
// The same, throwing the server's invalid-number error (ORA-01722) for such text.
std::optional<double> numberArg(sqlite3_value *v, const NumericChars &nls = NumericChars());

} // namespace plantdb::detail
