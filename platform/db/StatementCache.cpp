/*
 * Lends prepared statements by SQL text and takes them back for reuse. Acquiring moves the
 * statement out and drops its entry, so the caller owns it until release. List and index change
 * together, as the index holds iterators into the list.
 */
#include "platform/db/StatementCache.h"

namespace est03::db {

StatementPtr StatementCache::acquire(Engine &engine, const QString &sql, const QString &statementForError)
{
    if (auto it = m_index.find(sql); it != m_index.end()) {
        StatementPtr stmt = std::move(it.value()->stmt);
        m_lru.erase(it.value());
        m_index.erase(it);
        return stmt;
    }
    StatementPtr stmt = engine.prepare(sql, m_capacity > 0, statementForError);
    ++m_prepared;
    return stmt;
}

void StatementCache::release(const QString &sql, StatementPtr stmt)
{
    if (!stmt)
        return;
    stmt->reset();
    stmt->clearBindings();
    // Two overlapping users of one text each get their own statement; the second one returned
    // finds the key taken and is dropped.
    if (m_capacity <= 0 || m_index.contains(sql))
        return;   // finalized by the deleter
    m_lru.push_front(Entry{sql, std::move(stmt)});
    m_index.insert(sql, m_lru.begin());
    while (int(m_lru.size()) > m_capacity) {
        // The key is read from the list node, so the index entry goes first.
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
