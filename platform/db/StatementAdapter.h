#pragma once

#include "platform/db/SqlLexer.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace est03::db::sql {

// What a result column holds, as far as the statement text tells.
enum class ValueKind { None, Date, DateTime, Text, Number, Integer, Blob };

// The engine a statement is adapted for.
enum class Dialect { Sqlite, Postgres };

// What the adapter needs to know about the connection it adapts for.
class Catalog
{
public:
    virtual ~Catalog() = default;
    virtual Dialect dialect() const { return Dialect::Sqlite; }
    // A table or view of that (file) name, in any letter case.
    virtual bool isRelation(const QString &name) = 0;
    // Columns of a table or view in their order, with their declared types.
    virtual QList<QPair<QString, QString>> columns(const QString &relation) = 0;
    // The host's naming rule: a schema of the host, and the name on the connection of
    // "SCHEMA.OBJECT" or "SCHEMA.PACKAGE.ROUTINE" given as its parts.
    virtual bool isHostSchema(const QString &name) = 0;
    virtual QString objectName(const QStringList &parts) = 0;
};

// One statement as the engine runs it. Parameter ":X" at position i of the parameter list
// is "?<i+1>" ("$<i+1>" on PostgreSQL); the statement's server clock value is slot
// sysdateSlot.
struct AdaptedStatement
{
    QString sql;
    std::vector<int> params;   // parameter list positions used, each once
    bool usesSysdate = false;
    // Kind of each result column, as far as the text tells; empty when the select
    // list cannot be read column by column.
    std::vector<ValueKind> columnKinds;
};

struct AdaptedText
{
    std::vector<AdaptedStatement> statements;
    bool block = false;   // BEGIN ... END: the statements run in order, all or none
    bool noop = false;    // nothing to run (SET ROLE)
    int sysdateSlot = 1;
};

// Turns an Oracle statement text of the library into statements for the catalog's
// engine. Throws DbError (without statement text) when the text cannot be adapted.
// paramKinds, by parameter position, are the kinds of the values bound: Oracle knows
// them when it runs the statement, so '123' = :N compares numbers when N is a number,
// and :D in a select list is a date when D is a date. Missing or None: not known.
AdaptedText adapt(const LexedText &text, Catalog &catalog, const std::vector<ValueKind> &paramKinds = {});

// The statement text as it may appear in an error: the password of
// "IDENTIFIED BY <password>" is masked.
QString statementForError(const QString &text);

// Kind of a declared column type (SQLite's affinity rules, dates first).
ValueKind valueKindOfDeclType(const QString &declType);

} // namespace est03::db::sql
