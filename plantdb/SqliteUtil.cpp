/*
 * Wraps the SQLite C calls so that a failed prepare, run or step surfaces as PlantDbError and
 * empty text counts as NULL, as in Oracle. Statements go through prepare, the bind helpers, step
 * and columnText; SQL functions read their arguments with textOf or numberArg and answer with
 * resultText. A number argument passes from numberArg to numberOf, which tries fastNumber first
 * and falls back on parseNumber.
 */
#include "plantdb/SqliteUtil.h"

#include "plantdb/OracleFormat.h"

#include <charconv>

namespace plantdb::detail {

// Reads the connection's latest error, so call it before another SQLite call on db replaces that
// message. A null db stands for a failed allocation.
void throwDb(sqlite3 *db, const QString &context)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw PlantDbError(context.isEmpty() ? msg : context + QStringLiteral(": ") + msg);
}

Stmt prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        throwDb(db, QString());
    }
    return Stmt(s);
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied into a QString before sqlite3_free releases its buffer.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw PlantDbError(msg);
    }
}

void bindText(sqlite3_stmt *s, int index, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_bind_null(s, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
    // returns.
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindVariant(sqlite3_stmt *s, int index, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(s, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Types without a case, dates among them, go in as QVariant's string form; one that comes
        // out empty is bound as NULL.
        bindText(s, index, v.toString());
    }
}

bool step(sqlite3 *db, sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code but a row or the end, a busy database included, becomes an exception.
    throwDb(db, QString());
}

QString columnText(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    // The byte count is asked for after sqlite3_column_text, so it measures the UTF-8 form. A NULL
    // column gives a null QString.
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, col)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

std::optional<QString> textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberToText(sqlite3_value_double(v));
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const QString s = t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
        if (s.isEmpty())
            return std::nullopt;
        return s;
    }
    }
}

// Expects a value that is not NULL, which numberOf has already ruled out. An empty result means
// only "not read here", so the caller must still try parseNumber.
std::optional<double> fastNumber(sqlite3_value *v, const NumericChars &nls)
{
    if (nls.decimal != u'.')
        return std::nullopt;
    const char *b = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const char *e = b + sqlite3_value_bytes(v);
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    // std::from_chars takes no leading plus sign, so "+5" is left to the slower path.
    if (b == e || *b == '+')
        return std::nullopt;
    double out = 0;
    const auto [ptr, ec] = std::from_chars(b, e, out);
    // The number must reach the end of the trimmed text: " -1.5 " gives -1.5, while "12a" stops at
    // the "a" and is refused.
    if (ec != std::errc() || ptr != e)
        return std::nullopt;
    return out;
}

std::optional<double> numberOf(sqlite3_value *v, const NumericChars &nls, bool *bad)
{
    *bad = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        // Empty text is a NULL, not a bad number, so *bad stays false.
        if (sqlite3_value_bytes(v) == 0)
            return std::nullopt;
        if (auto fast = fastNumber(v, nls))
            return fast;
        const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        auto n = parseNumber(QString::fromUtf8(t, sqlite3_value_bytes(v)), nls);
        if (!n)
            *bad = true;
        return n;
    }
    }
}

std::optional<double> numberArg(sqlite3_value *v, const NumericChars &nls)
{
    bool bad = false;
    const auto n = numberOf(v, nls, &bad);
    if (bad)
        throw PlantDbError(QStringLiteral("ORA-01722: invalid number"));
    return n;
}

} // namespace plantdb::detail
