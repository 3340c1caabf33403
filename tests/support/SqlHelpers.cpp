/*
 * Opens SQLite connections and runs statements on them through the C API, handing statement errors
 * back as text instead of throwing. The Db owner closes the connection at the end of its scope,
 * and scalar() finalizes its statement on both ways out.
 */
#include "SqlHelpers.h"

namespace plantdb_test {

Db openDb(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return Db(db);
}

QVariant scalar(sqlite3 *db, const QString &sql, QString *error)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    QVariant result;
    // With no tail pointer passed, a text of several statements has just its first one compiled
    // and run.
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &s, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
        return result;
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(s, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(s, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
            break;
        // SQLITE_NULL leaves the variant null, the same result as no row.
        default:
            break;
        }
    } else if (rc != SQLITE_DONE && error) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(s);
    return result;
}

QString run(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK)
        return QString();
    const QString msg = QString::fromUtf8(err);
    // SQLite allocated the message, so it is copied first and then released with sqlite3_free.
    sqlite3_free(err);
    return msg;
}

} // namespace plantdb_test
