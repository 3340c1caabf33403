/*
 * Provides databases on one PostgreSQL server shared by the whole program. The constructor takes
 * the server named by EST03_PG or starts a cluster through a script, and createDatabase adds a
 * database to it. A failure is kept in m_error, which makes createDatabase return an empty string.
 * m_dir is set only for a cluster started here, so the destructor leaves a given server running.
 */
#include "PgCluster.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString shellQuote(const QString &s)
{
    QString q = s;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

bool serverInstalled()
{
    // When PG_BINDIR is set it decides alone, and the versions under /usr/lib/postgresql are not
    // searched.
    if (const char *bindir = std::getenv("PG_BINDIR"))
        return QFile::exists(QFile::decodeName(bindir) + QStringLiteral("/initdb"));
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &v : versions) {
        if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v)))
            return true;
    }
    return false;
}

// Runs one statement on the maintenance database; empty on success, else the message.
QString execute(const QString &conninfo, const QString &sql)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    QString error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    } else {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    // libpq needs this even after a failed connection, and only once the error text has been
    // copied.
    PQfinish(c);
    return error;
}

} // namespace

PgCluster &PgCluster::instance()
{
    // Built on the first call, so a program that never asks for the server does not start one;
    // destroyed at normal exit.
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster()
{
    // An empty EST03_PG counts as not set.
    if (const char *given = std::getenv("EST03_PG"); given && *given) {
        m_conninfo = QString::fromUtf8(given);
        return;
    }
    if (!serverInstalled()) {
        m_installed = false;
        m_error = QStringLiteral("no initdb under /usr/lib/postgresql (Debian package postgresql)");
        return;
    }
    const QString command = shellQuote(QStringLiteral(EST03_PG_CLUSTER)) + QStringLiteral(" start --watch ")
                            + QString::number(getpid());
    FILE *out = popen(command.toLocal8Bit().constData(), "r");
    QStringList lines;
    if (out) {
        char buf[4096];
        // Reads to the end before pclose, since closing the pipe early could stop a script that is
        // still writing. Only standard output arrives here.
        while (std::fgets(buf, sizeof buf, out))
            lines << QString::fromLocal8Bit(buf).trimmed();
        const int status = pclose(out);
        // The status is in wait form, so a script that exits with 1 is reported as 256.
        if (status != 0 || lines.size() < 2) {
            m_error = QStringLiteral("scripts/pg-cluster start failed (status %1)").arg(status);
            return;
        }
    } else {
        m_error = QStringLiteral("cannot run scripts/pg-cluster");
        return;
    }
    // The script's first line is the cluster's folder, the second its connection string; further
    // lines are ignored.
    m_dir = lines.at(0);
    m_conninfo = lines.at(1);
}

PgCluster::~PgCluster()
{
    if (m_dir.isEmpty())
        return;
    const QString command = shellQuote(QStringLiteral(EST03_PG_CLUSTER)) + QStringLiteral(" stop ") + shellQuote(m_dir);
    [[maybe_unused]] int status = std::system(command.toLocal8Bit().constData());
}

QString PgCluster::createDatabase()
{
    if (!m_error.isEmpty())
        return {};
    // Unique across the programs that may share a server named by EST03_PG.
    const QString name = QStringLiteral("t%1_%2").arg(getpid()).arg(++m_databases);
    // Process 4321 creates t4321_1, then t4321_2. The counter has already moved on, and such a
    // name needs no SQL quoting.
    const QString error = execute(m_conninfo, QStringLiteral("CREATE DATABASE ") + name);
    if (!error.isEmpty()) {
        // The error stays, so later calls return empty without trying again.
        m_error = error;
        return {};
    }
    // A later dbname= overrides an earlier one in a keyword string.
    return m_conninfo + QStringLiteral(" dbname=") + name;
}
