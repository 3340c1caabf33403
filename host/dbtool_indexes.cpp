// est03-dbtool add-indexes FILE
// Adds to a plant file the indexes that the plant database carries and the file lacks (a
// file made before an index was listed), and rebuilds one whose columns differ. Each index
// is built in a transaction of its own; a write lock held by the label scanners is waited
// for EST03_BUSY_TIMEOUT_MS milliseconds (default 5000). `check` names what is missing.

#include "plantdb/Indexes.h"
#include "plantdb/PlantDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include "DbtoolOutput.h"

#include <cstdio>
#include <memory>

namespace {

using est03::dbtool::exitBadInput;
using est03::dbtool::exitFailed;
using est03::dbtool::out;

int busyTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("EST03_BUSY_TIMEOUT_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

} // namespace

// Lines naming the indexes that the file lacks (empty when none).
QStringList missingIndexLines(sqlite3 *db, const QString &file)
{
    QStringList lines;
    for (const plantdb::IndexFinding &f : plantdb::missingIndexes(db))
        lines << QStringLiteral("%1: %2").arg(file, f.describe());
    if (!lines.isEmpty())
        lines << QStringLiteral("%1: est03-dbtool add-indexes %1 adds them").arg(file);
    return lines;
}

int runAddIndexesCommand(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        out(stderr, QStringLiteral("est03-dbtool: usage: est03-dbtool add-indexes FILE"));
        return exitBadInput;
    }
    const QString file = args.first();
    if (!QFileInfo(file).isFile()) {
        out(stderr, QStringLiteral("est03-dbtool: %1: no such file").arg(file));
        return exitBadInput;
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, Closer> handle(raw);
    if (rc != SQLITE_OK) {
        out(stderr, QStringLiteral("est03-dbtool: %1: cannot be opened for writing: %2")
                        .arg(file, QString::fromUtf8(sqlite3_errmsg(raw))));
        return exitBadInput;
    }
    QString why;
    if (!plantdb::checkSchema(raw, &why)) {
        out(stderr, QStringLiteral("est03-dbtool: %1: not a plant database of the expected schema: %2").arg(file, why));
        return exitBadInput;
    }
    sqlite3_busy_timeout(raw, busyTimeoutMs());
    QElapsedTimer t;
    t.start();
    int added = 0;
    try {
        plantdb::addMissingIndexes(raw, [&](const plantdb::IndexFinding &f, double seconds) {
            ++added;
            out(stdout, QStringLiteral("%1: %2 %3.%4 in %5 s")
                            .arg(file, f.differs ? QStringLiteral("rebuilt index") : QStringLiteral("added index"),
                                 f.index->schema, f.index->name)
                            .arg(seconds, 0, 'f', 1));
        });
    } catch (const plantdb::PlantDbError &e) {
        out(stderr, QStringLiteral("est03-dbtool: %1: %2").arg(file, e.message()));
        return exitFailed;
    }
    out(stdout, added == 0 ? QStringLiteral("%1: every index in place").arg(file)
                           : QStringLiteral("%1: %2 index(es) in %3 s")
                                 .arg(file)
                                 .arg(added)
                                 .arg(double(t.nsecsElapsed()) / 1e9, 0, 'f', 1));
    return 0;
}
