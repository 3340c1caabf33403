#pragma once

#include <QString>

#include <functional>

namespace est03::db {

// While it lives, a long statement on a database component's connection calls keepGoing
// every so many steps of the database engine; when keepGoing returns false the statement
// stops and its query throws DbError. How a long opening of a query can be cancelled.
// One at a time per connection; a connection without a component is left alone.
class StatementProgress
{
public:
    explicit StatementProgress(std::function<bool()> keepGoing,
                               const QString &databaseName = QStringLiteral("Data_Base"), int everySteps = 20000);
    ~StatementProgress();
    StatementProgress(const StatementProgress &) = delete;
    StatementProgress &operator=(const StatementProgress &) = delete;

private:
    QString m_databaseName;
    void *m_engine = nullptr;   // the connection it was set on, compared only
};

} // namespace est03::db
