#pragma once

#include "platform/db/Engine.h"

#include <QHash>
#include <QString>

#include <list>
#include <memory>

namespace est03::db {

using StatementPtr = std::unique_ptr<EngineStatement>;

// Prepared statements of one connection, kept by their adapted text. A query takes a
// statement out while it uses it and gives it back, reset and without bindings, when
// it closes; a statement in use is never handed out twice.
class StatementCache
{
public:
    // Prepared statement for the text, from the cache or prepared now. Throws DbError.
    StatementPtr acquire(Engine &engine, const QString &sql, const QString &statementForError);
    void release(const QString &sql, StatementPtr stmt);
    void clear();

    // 0 turns caching off: every acquire prepares afresh.
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }
    int size() const { return int(m_lru.size()); }
    // How many statements were prepared so far (cache misses).
    qint64 prepareCount() const { return m_prepared; }

private:
    struct Entry
    {
        QString sql;
        StatementPtr stmt;
    };
    std::list<Entry> m_lru;   // most recently released first
    QHash<QString, std::list<Entry>::iterator> m_index;
    int m_capacity = 200;
    qint64 m_prepared = 0;
};

} // namespace est03::db
