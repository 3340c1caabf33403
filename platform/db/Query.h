#pragma once

#include "platform/db/QueryEvent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace est03::db {

class Database;
class EngineStatement;
namespace sql {
struct AdaptedStatement;
struct AdaptedText;
}

// The type of a result column is fixed when the query opens:
// - what the statement text tells: SYSDATE is a date-time; TRUNC of a date, TO_DATE and a
//   column declared DATE are dates (their value keeps any time of day); MIN, MAX, NVL,
//   DECODE, CASE and date +/- days take the type of their date operand; date - date is a
//   number; text functions and || are text, COUNT, SUM and arithmetic are numbers;
// - otherwise the declared type of a plain column (INTEGER, NUMBER, TEXT, BLOB, DATE,
//   TIMESTAMP);
// - otherwise the first value that is not NULL (a number, a text or a blob).
// Date and date-time values are zone-free QDateTime (platform/datetime/DayCount.h), numbers double,
// integers qlonglong, texts QString, blobs QByteArray; NULL is a null QVariant.
enum class FieldType { Number, Integer, Date, DateTime, Text, Blob };

// One column of the current row.
class Field
{
public:
    QString name() const { return m_name; }
    QString displayLabel() const { return m_displayLabel; }
    FieldType type() const { return m_type; }
    QVariant value() const { return m_value; }   // null QVariant for NULL
    bool isNull() const { return m_value.isNull(); }
    QString asString() const;   // dates as dd/mm/yyyy, date-times with hh:nn:ss, empty for NULL
    double asFloat() const;     // 0 for NULL
    qint64 asInteger() const;
    QDateTime asDateTime() const;

    // Filled by Query.
    QString m_name;
    QString m_displayLabel;
    FieldType m_type = FieldType::Text;
    QVariant m_value;
};

enum class ParamType { Unknown, Float, Integer, Date, DateTime, Text, Null };

// A named parameter of the statement text (":NAME"), matched without regard to case.
class Param
{
public:
    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isBound() const { return m_type != ParamType::Unknown; }

    void setFloat(double v);        // whole values bind as integers so '123' = 123 holds
    void setInteger(qint64 v);
    void setDate(const QDate &v);
    void setDateTime(const QDateTime &v);
    void setText(const QString &v); // empty text binds as NULL, as on Oracle
    void setNull();
    void clear();

    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

// A query component: Oracle statement text, named parameters, a forward cursor.
// Raises DbError on database failures.
class Query
{
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString databaseName() const;
    void setDatabaseName(const QString &name);

    // The text as lines and as one string (lines joined by "\n"). Setting it closes the
    // query, re-reads the parameter list and keeps the values of names still present.
    QStringList sql() const;
    void setSql(const QStringList &lines);
    void addSql(const QString &line);
    QString sqlText() const;
    void setSqlText(const QString &text);
    void clearSql();

    std::vector<Param> &params();
    Param &paramByName(const QString &name);   // throws DbError when missing
    Param *findParam(const QString &name);

    void open();      // beforeOpen, run, afterOpen; throws DbError naming an unbound parameter
    void close();
    void execSql();   // statements without rows
    // The engine's plan for the statement as it stands, with its bound values, one line
    // per step, indented two blanks per level of nesting; nothing runs and no handler is
    // called. The embedded engine gives its EXPLAIN QUERY PLAN.
    QStringList plan();
    int rowsAffected() const;   // rows changed by the last execSql
    bool active() const;

    void first();     // re-runs the statement when the cursor has moved past the first row
    void next();
    bool eof() const;
    int recordCount();   // rows of the whole result (counted once, cached)
    int recNo() const;   // 1-based position of the current row

    int fieldCount() const;
    Field &field(int index);
    Field &fieldByName(const QString &name);   // throws DbError when missing
    Field *findField(const QString &name);
    QStringList fieldNames() const;

    // Grids and lookup lists read a buffered query: every row is kept once fetched,
    // so rows can be visited in any order. Off by default (forward-only cursor).
    // Switching the mode of an open query runs it again in the new mode.
    void setBuffered(bool on);
    bool buffered() const;
    void seek(int recNo);    // buffered only; 1-based
    QVariant value(int row, int column); // buffered only; 0-based row

    // Any number of listeners each: a grid and its window both follow the query.
    QueryEvent beforeOpen;   // may rewrite the text and bind parameters
    QueryEvent afterOpen;
    QueryEvent afterClose;

private:
    void reparse();
    Database &connectedDatabase();
    std::shared_ptr<const sql::AdaptedText> prepareRun(Database &db);
    void bindAll(EngineStatement &st, const sql::AdaptedStatement &as, int sysdateSlot) const;
    void setupFields();
    bool stepRow(std::vector<QVariant> *row = nullptr);
    bool fetchTo(int n);
    void closeCursor();
    void requireActive(const char *what) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace est03::db
