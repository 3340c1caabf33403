#pragma once

// The plant database on a PostgreSQL server: each host schema a schema of the server,
// dates as timestamp(0), the host's routines and the Oracle built-ins the server lacks as
// SQL and PL/pgSQL objects, the IN-list and the as-of-date stock as temporary tables of
// each session.

#include "plantdb/DemoPlant.h"

#include <QString>
#include <QStringList>

#include <functional>

struct pg_conn;

namespace plantdb {

// Statements that make a server session ready for the report: its temporary tables (the
// IN-list, the as-of-date stock, the inconsistencies waiting to be recorded) and the
// database user of USER and the company permissions (EST03_DB_USER, default KELDA).
// Harmless on a database without a plant.
QStringList serverSessionStatements();

// True when the database holds a plant (its label table).
bool serverHoldsPlant(pg_conn *conn);

// Creates the demo plant on the server: the same content as an embedded demo plant of
// the same options (generated into a temporary file beside TMPDIR and copied), then its
// indexes and the planner's statistics, all in one transaction. Refuses a database that
// already holds a plant. `progress` hears what is being done. Throws PlantDbError; the
// message never holds a password.
DemoSummary createServerDemo(pg_conn *conn, const DemoOptions &options,
                             const std::function<void(const QString &)> &progress = {});

// What `check` finds on a server: the schema's faults (a table or column missing or of
// another type, a routine missing), the indexes missing or different, the labels by type,
// and the server's own index check where amcheck is installed in the database.
struct ServerCheck
{
    QStringList schemaFaults;
    QStringList indexFaults;
    QList<QPair<QString, qint64>> labelsByType;
    QString indexCheck;   // "amcheck: 9 indexes ok", a fault, or why it was not run
    bool indexCheckFailed = false;
};
ServerCheck checkServerPlant(pg_conn *conn);

} // namespace plantdb
