#pragma once

#include <QString>

// The private PostgreSQL server of one test program (scripts/pg-cluster), started on
// first use and stopped when the program ends; a crashed or killed program leaves no
// server behind either. When EST03_PG names a running server (scripts/pg-cluster run
// ctest ...), that one serves instead. Each caller gets a fresh database of its own,
// so programs that share a server never see each other's plants.
class PgCluster
{
public:
    static PgCluster &instance();

    // False only when the server's packages are not installed: skip, saying why.
    bool installed() const { return m_installed; }
    // Empty when the server runs; else why it does not.
    QString error() const { return m_error; }
    // The connection string of the cluster's maintenance database.
    QString conninfo() const { return m_conninfo; }

    // A new empty database; returns its connection string (empty on failure, with error()).
    QString createDatabase();

    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

private:
    PgCluster();

    bool m_installed = true;
    QString m_error;
    QString m_dir;       // ours to stop; empty for a server named by EST03_PG
    QString m_conninfo;
    int m_databases = 0;
};

// In a test function (or initTestCase): skips when the server cannot be installed here,
// fails when it is installed but will not start.
#define PG_CLUSTER_REQUIRED()                                                               \
    do {                                                                                    \
        if (!PgCluster::instance().installed())                                             \
            QSKIP(qPrintable(QStringLiteral("PostgreSQL server not installed: ") + PgCluster::instance().error())); \
        if (!PgCluster::instance().error().isEmpty())                                       \
            QFAIL(qPrintable(PgCluster::instance().error()));                               \
    } while (false)
