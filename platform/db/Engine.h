#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace est03::db {

class SnapshotBackend;
namespace sql {
class Catalog;
}

// How a value is held in the current row of a statement.
enum class Storage { Null, Integer, Float, Text, Blob };

// One prepared statement of an engine's connection. Slots are 1-based, columns 0-based.
// Dates travel as day counts (platform/datetime/DayCount.h) on every engine.
class EngineStatement
{
public:
    virtual ~EngineStatement() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    // The declared type of a plain column; empty for an expression.
    virtual QString declaredType(int col) const = 0;

    virtual void bindNull(int slot) = 0;
    virtual void bindInteger(int slot, qint64 v) = 0;
    virtual void bindFloat(int slot, double v) = 0;
    virtual void bindDayCount(int slot, double dayCount) = 0;
    virtual void bindText(int slot, const QString &v) = 0;

    enum class Step { Row, Done, Failed };   // Failed: the reason is the engine's errorText()
    virtual Step step() = 0;
    // Back to before the first row; the bindings stay.
    virtual void reset() = 0;
    virtual void clearBindings() = 0;

    virtual Storage storage(int col) const = 0;
    virtual qint64 integer(int col) const = 0;
    virtual double real(int col) const = 0;
    virtual QString text(int col) const = 0;
    virtual QByteArray blob(int col) const = 0;
};

// One connection of a database engine, as the database component uses it. The report
// and the windows see only Database and Query, never this.
class Engine
{
public:
    virtual ~Engine() = default;

    // A statement of the engine's own dialect. keep: it will be used again and again.
    // Throws DbError carrying statementForError.
    virtual std::unique_ptr<EngineStatement> prepare(const QString &sql, bool keep,
                                                     const QString &statementForError) = 0;
    // The engine's plan of a statement: prepare it with planStatement, bind it as the
    // statement itself, then read it with planLines (one step a line, nested steps
    // indented two blanks a level). Both throw DbError.
    virtual std::unique_ptr<EngineStatement> planStatement(const QString &sql, const QString &statementForError) = 0;
    virtual QStringList planLines(EngineStatement &plan, const QString &statementForError) = 0;
    // A statement without values or rows (SAVEPOINT ...). Throws DbError.
    virtual void exec(const QString &sql) = 0;

    // Statements between these are one: all of them or none (a savepoint inside a
    // transaction, else a transaction of their own). beginAtomic throws DbError;
    // endAtomic(false) undoes them and throws nothing.
    virtual void beginAtomic() = 0;
    virtual void endAtomic(bool keep) = 0;

    // The reason of the last failure on this connection, as the plant staff read it.
    virtual QString errorText() = 0;
    // Rows changed by the last statement run to its end.
    virtual qint64 changes() = 0;

    // The table, view and routine names of the connection and the host's naming rule.
    virtual sql::Catalog &catalog() = 0;

    // The read state of a run on this connection (platform/db/ReadSnapshot.h).
    virtual std::unique_ptr<SnapshotBackend> snapshot() = 0;
    // SYSDATE of the host's stored routines on this connection held at one value while a
    // run lasts (std::nullopt: the clock runs again). Statements get the clock as a
    // parameter from the database component. Never throws.
    virtual void setRunClock(std::optional<double> dayCount) noexcept = 0;

    // While set, a long statement asks keepGoing every so many of the engine's steps and
    // stops, failing, once it answers false. An empty function switches it off.
    virtual void setProgressHandler(std::function<bool()> keepGoing, int everySteps) = 0;

    // The file of an embedded database; empty for a server.
    virtual QString fileName() const = 0;
};

} // namespace est03::db
