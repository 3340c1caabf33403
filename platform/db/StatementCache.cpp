#include "platform/db/StatementCache.h"

#include "platform/db/DbError.h"
#include "platform/db/SqliteMessage.h"

namespace est03::db {

StatementPtr StatementCache::acquire(sqlite3 *db, const QString &sql, const QString &statementForError)
{
    if (auto it = m_index.find(sql); it != m_index.end()) {
        StatementPtr stmt = std::move(it.value()->stmt);
        m_lru.erase(it.value());
        m_index.erase(it);
        return stmt;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const unsigned flags = m_capacity > 0 ? SQLITE_PREPARE_PERSISTENT : 0;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &raw, &tail);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK)
        throw DbError(sqliteMessage(db), statementForError);
    if (!stmt)
        throw DbError(QStringLiteral("Empty statement"), statementForError);
    if (tail && *tail && !QByteArray(tail).trimmed().isEmpty())
        throw DbError(QStringLiteral("A statement text holds one statement"), statementForError);
    ++m_prepared;
    return stmt;
}

void StatementCache::release(const QString &sql, StatementPtr stmt)
{
    if (!stmt)
        return;
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    if (m_capacity <= 0 || m_index.contains(sql))
        return;   // finalized by the deleter
    m_lru.push_front(Entry{sql, std::move(stmt)});
    m_index.insert(sql, m_lru.begin());
    while (int(m_lru.size()) > m_capacity) {
        m_index.remove(m_lru.back().sql);
        m_lru.pop_back();
    }
}

void StatementCache::clear()
{
    m_index.clear();
    m_lru.clear();
}

void StatementCache::setCapacity(int capacity)
{
    m_capacity = qMax(0, capacity);
    while (int(m_lru.size()) > m_capacity) {
        m_index.remove(m_lru.back().sql);
        m_lru.pop_back();
    }
}

} // namespace est03::db
