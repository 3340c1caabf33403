#pragma once

// The indexes that a plant's own database carries, listed once: the embedded file is made
// from this list, `est03-dbtool check` compares a file with it and `add-indexes` adds what a
// file lacks; the server schema is made from the same list.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace plantdb {

struct PlantIndex
{
    QString schema;        // host schema of the table and the index, "KELDA_PCP"
    QString table;         // "LOTE_ENTRADA"
    QString name;          // "LOTE_ENTRADA_ESTOQUE"; objectName({schema, name}) in the file
    QStringList keys;      // the key columns, in order
    QStringList include;   // columns only carried, so that a query reads the index alone; the
                           // embedded engine appends them to the keys, a server INCLUDEs them
    // Carried columns that a server's index leaves out, to stay within its 32 columns: the
    // report's statements read them least.
    QStringList serverLeaves{};
    bool session = false;  // on a table private to each connection (the IN-list, the as-of-date
                           // stock), made when the plant database is installed on it
};

const std::vector<PlantIndex> &plantIndexes();

// The embedded engine's statement that creates the index when missing (a session index on
// the connection's temporary table).
QString createIndexSql(const PlantIndex &index);

// An index of the list (not a session one) that a file lacks, or holds with other columns.
struct IndexFinding
{
    const PlantIndex *index = nullptr;
    bool differs = false;   // present under its name, but not with the listed columns
    QString describe() const;
};

std::vector<IndexFinding> missingIndexes(sqlite3 *db);

// Builds each index that the file lacks (rebuilds one that differs) in a transaction of its
// own, with its statistics for the planner; a write lock held elsewhere is waited for as
// the connection's busy timeout says. `done` hears of each index when it is in place.
// Throws PlantDbError.
void addMissingIndexes(sqlite3 *db, const std::function<void(const IndexFinding &, double seconds)> &done = {});

} // namespace plantdb
