#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace est03::db {
class Query;
}

namespace est03::report {

// One row of a pipeline, kept after the cursor has moved on (group footers and the
// summary print the values of the last row of their scope).
struct RowSnapshot
{
    std::shared_ptr<const QStringList> names;
    std::vector<QVariant> values;
    QVariant value(const QString &field) const;
};

// A forward-only source of rows for a report or a sub-report. Fields are read from
// the current row by name.
class Pipeline
{
public:
    virtual ~Pipeline() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // The current row's value of a field; a null QVariant for NULL or a missing field.
    // While a snapshot is pinned, values come from it.
    QVariant value(const QString &field) const;
    bool hasField(const QString &field) const;

    virtual bool active() const = 0;   // the source is open and can be read
    virtual void open() = 0;           // opens a closed source (the main pipeline)
    virtual void first() = 0;          // back to the first row
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() const = 0;

    virtual RowSnapshot snapshot() const;

    // The engine pins the last row of a scope while footers and the summary print.
    void pin(RowSnapshot row) { m_pinned = std::move(row); m_isPinned = true; }
    void unpin() { m_isPinned = false; m_pinned = {}; }
    bool pinned() const { return m_isPinned; }

protected:
    virtual QVariant currentValue(const QString &field) const = 0;
    virtual bool currentHasField(const QString &field) const = 0;

private:
    QString m_name;
    RowSnapshot m_pinned;
    bool m_isPinned = false;
};

// A pipeline over a query component. A sub-report's pipeline is read from the start
// every time the sub-report prints, so a query that a band handler closed and reopened
// gives its new rows. The query is not owned.
class DBPipeline : public Pipeline
{
public:
    DBPipeline() = default;
    explicit DBPipeline(db::Query *query, const QString &name = QString());

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query);

    bool active() const override;
    void open() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    RowSnapshot snapshot() const override;

protected:
    QVariant currentValue(const QString &field) const override;
    bool currentHasField(const QString &field) const override;

private:
    db::Query *m_query = nullptr;
    mutable std::shared_ptr<const QStringList> m_names;
};

} // namespace est03::report
