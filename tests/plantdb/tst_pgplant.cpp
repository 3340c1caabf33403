#include "PgCluster.h"

#include <QFileInfo>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PgConnDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

// The first column of the first row, as text.
QString scalar(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                         : u"<error> "_s + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

} // namespace

// The plant database on a private PostgreSQL server.
class TestPgPlant : public QObject
{
    Q_OBJECT

private slots:
    void privateCluster();
};

// The test server takes no TCP connection, runs as no privileged user, and gives every
// caller a database of its own.
void TestPgPlant::privateCluster()
{
    PG_CLUSTER_REQUIRED();
    PgCluster &cluster = PgCluster::instance();
    const QString a = cluster.createDatabase();
    const QString b = cluster.createDatabase();
    QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(cluster.error()));
    PgConnPtr ca(PQconnectdb(a.toUtf8().constData()));
    PgConnPtr cb(PQconnectdb(b.toUtf8().constData()));
    QCOMPARE(PQstatus(ca.get()), CONNECTION_OK);
    QCOMPARE(PQstatus(cb.get()), CONNECTION_OK);
    QVERIFY(scalar(ca.get(), "SELECT current_database()") != scalar(cb.get(), "SELECT current_database()"));
    QCOMPARE(scalar(ca.get(), "SHOW listen_addresses"), QString());
    QCOMPARE(scalar(ca.get(), "SHOW server_encoding"), u"UTF8"_s);
    if (qEnvironmentVariableIsEmpty("EST03_PG") && getuid() == 0) {
        const QFileInfo data(scalar(ca.get(), "SHOW data_directory"));
        QVERIFY(data.exists());
        QVERIFY2(data.ownerId() != 0, "the server runs as root");
    }
}

QTEST_GUILESS_MAIN(TestPgPlant)
#include "tst_pgplant.moc"
