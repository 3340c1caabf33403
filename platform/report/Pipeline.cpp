/*
 * Reads report fields by name, either from the row under the cursor or from a kept copy of an
 * earlier row. Pipeline::value makes that choice: a pinned snapshot answers first, otherwise the
 * subclass's currentValue does. DBPipeline supplies the live side from a query it does not own,
 * and while that query is missing or closed it reports the end of data and no fields.
 */
#include "platform/report/Pipeline.h"

#include "platform/db/Query.h"

namespace est03::report {

QVariant RowSnapshot::value(const QString &field) const
{
    if (!names)
        return QVariant();
    const qsizetype i = names->indexOf(field, 0);
    if (i >= 0)
        return values[size_t(i)];
    // An exact match wins; only then is case ignored, so with fields "id" and "ID" a lookup of
    // "ID" gets the second one.
    for (qsizetype k = 0; k < names->size(); ++k) {
        if (names->at(k).compare(field, Qt::CaseInsensitive) == 0)
            return values[size_t(k)];
    }
    return QVariant();
}

QVariant Pipeline::value(const QString &field) const
{
    if (m_isPinned)
        return m_pinned.value(field);
    return currentValue(field);
}

bool Pipeline::hasField(const QString &field) const
{
    return currentHasField(field);
}

RowSnapshot Pipeline::snapshot() const
{
    RowSnapshot row;
    const QStringList names = fieldNames();
    row.names = std::make_shared<const QStringList>(names);
    row.values.reserve(size_t(names.size()));
    for (const QString &n : names)
        row.values.push_back(currentValue(n));
    return row;
}

DBPipeline::DBPipeline(db::Query *query, const QString &name) : m_query(query)
{
    setName(name);
}

void DBPipeline::setQuery(db::Query *query)
{
    m_query = query;
    // The cached names belong to the old query; the next snapshot of an active query builds a new
    // list.
    m_names.reset();
}

bool DBPipeline::active() const
{
    return m_query && m_query->active();
}

void DBPipeline::open()
{
    if (m_query && !m_query->active())
        m_query->open();
}

void DBPipeline::first()
{
    if (active())
        m_query->first();
}

void DBPipeline::next()
{
    if (active())
        m_query->next();
}

bool DBPipeline::eof() const
{
    return !active() || m_query->eof();
}

QStringList DBPipeline::fieldNames() const
{
    return active() ? m_query->fieldNames() : QStringList();
}

RowSnapshot DBPipeline::snapshot() const
{
    RowSnapshot row;
    if (!active())
        return row;
    const int n = m_query->fieldCount();
    // The names stay the same from row to row; share them.
    if (!m_names || m_names->size() != n) {
        m_names = std::make_shared<const QStringList>(m_query->fieldNames());
    } else {
        // An equal count does not prove equal names. A new list replaces the shared one instead of
        // changing it, so earlier snapshots keep the names they were taken with.
        for (int i = 0; i < n; ++i) {
            if (m_query->field(i).name() != m_names->at(i)) {
                m_names = std::make_shared<const QStringList>(m_query->fieldNames());
                break;
            }
        }
    }
    row.names = m_names;
    row.values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        row.values.push_back(m_query->field(i).value());
    return row;
}

QVariant DBPipeline::currentValue(const QString &field) const
{
    if (!active() || m_query->eof())
        return QVariant();
    db::Field *f = m_query->findField(field);
    return f ? f->value() : QVariant();
}

bool DBPipeline::currentHasField(const QString &field) const
{
    return active() && m_query->findField(field) != nullptr;
}

} // namespace est03::report
