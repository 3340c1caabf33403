#pragma once

#include "platform/db/SqlLexer.h"

#include <QString>

#include <vector>

namespace est03::db::sql {

enum class DateKind { None, Date, DateTime };

// What the adapter needs to know about the connection it adapts for.
class Catalog
{
public:
    virtual ~Catalog() = default;
    // A table or view of that (file) name, in any letter case.
    virtual bool isRelation(const QString &name) = 0;
    // Declared type of a column of a table or view; empty when unknown.
    virtual QString columnType(const QString &relation, const QString &column) = 0;
};

// One statement as SQLite runs it. Parameter ":X" at position i of the parameter list
// is "?<i+1>"; the statement's server clock value is "?<sysdateSlot>".
struct AdaptedStatement
{
    QString sql;
    std::vector<int> params;   // parameter list positions used, each once
    bool usesSysdate = false;
    // Date kind of each item of the select list, as far as the text tells; empty when
    // the list cannot be read item by item (a "*").
    std::vector<DateKind> columnKinds;
};

struct AdaptedText
{
    std::vector<AdaptedStatement> statements;
    bool block = false;   // BEGIN ... END: the statements run in order, all or none
    bool noop = false;    // nothing to run (SET ROLE)
    int sysdateSlot = 1;
};

// Turns an Oracle statement text of the library into statements for the embedded
// engine. Throws DbError (without statement text) when the text cannot be adapted.
AdaptedText adapt(const LexedText &text, Catalog &catalog);

// The statement text as it may appear in an error: the password of
// "IDENTIFIED BY <password>" is masked.
QString statementForError(const QString &text);

// Type of a declared column type name.
DateKind dateKindOfDeclType(const QString &declType);

} // namespace est03::db::sql
