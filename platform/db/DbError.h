#pragma once

#include <QString>

#include <stdexcept>

namespace est03::db {

// A database error: the engine's message unchanged, and the statement that raised it.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement) {}

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

} // namespace est03::db
