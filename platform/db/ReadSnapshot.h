#pragma once

#include <QString>

#include <memory>

namespace est03::db {

class Database;

// One read state of a report run, from its preparation to its last output, and its clock:
// SYSDATE is one value for every statement and routine of the run.
//
// What each engine must give:
// - Between begin() and end(), every statement run on the database component's
//   connection reads one committed state of the plant: the state of the first read after
//   begin(), whatever other connections (the scanners) commit meanwhile. The run's own
//   writes to its session's private tables (the IN-list rows, the as-of-date stock) are
//   allowed inside it and are seen by the statements that follow them. Nothing else is
//   written inside it.
// - begin() on a connection already inside a transaction takes nothing and returns
//   false: that transaction is the caller's, and end() leaves it alone.
// - A lock held by another connection is waited for as the connection's own busy wait
//   says, then begin() (or the statement that met it) throws DbError.
// - end() ends the read state and keeps the run's private rows; it never throws. Queries
//   are closed before it: a cursor still open may go on reading the old state (SQLite)
//   or be lost with the transaction (server).
// The embedded engine gives it with a deferred transaction on a WAL file; a server
// engine with a REPEATABLE READ transaction.
class SnapshotBackend
{
public:
    virtual ~SnapshotBackend() = default;
    virtual bool begin() = 0;
    virtual void end() noexcept = 0;
};

// The read state of a run, held for this object's lifetime (or until end()), on the
// connection of the database component of that name, with the run's clock. A component
// not connected holds the clock only.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const QString &databaseName = QStringLiteral("Data_Base"));
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    bool holding() const { return m_holding; }
    void end() noexcept;

private:
    QString m_databaseName;
    std::unique_ptr<SnapshotBackend> m_backend;
    bool m_holding = false;
    bool m_clock = false;   // this object holds the database's run clock
};

} // namespace est03::db
