#include "plantdb/DemoPlant.h"

#include "plantdb/DemoPlantParts.h"
#include "plantdb/Indexes.h"
#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace plantdb {

using namespace detail;

DemoSummary generateDemoPlant(sqlite3 *db, const DemoOptions &options)
{
    if (options.labels < 0)
        throw PlantDbError(QStringLiteral("negative label count"));
    const QDate today = options.today.isValid() ? options.today : est03::datetime::serverNow().date();
    demo::Plant plant;
    plant.today = est03::datetime::toDayCount(today);
    // The production span grows with the plant: older labels have mostly left.
    plant.span = int(qBound(qint64(60), options.labels / 2500, qint64(400)));
    plant.longNames = options.longNames;
    demo::Rng rng(options.seed * 0x2545F4914F6CDD1DULL + 7);
    DemoSummary summary;

    exec(db, QStringLiteral("PRAGMA synchronous = OFF; PRAGMA cache_size = -200000"));
    createSchema(db);
    // Indexes come back after loading: building them once is faster than keeping them up to date.
    for (const PlantIndex &i : plantIndexes())
        if (!i.session)
            exec(db, u"DROP INDEX " + objectName({i.schema, i.name}));
    exec(db, QStringLiteral("BEGIN"));
    try {
        // The order is part of the content: the later parts draw on from where the earlier left.
        demo::addCompanies(db);
        demo::addWarehouses(db, plant);
        demo::addChambers(db, plant);
        demo::addCatalogue(db);
        demo::addProducts(db, plant);
        demo::addEntities(db, plant);
        demo::addContracts(db, plant);
        demo::addSlaughterRegister(db);
        demo::addProductionDays(db, plant, rng);
        demo::addReceivingAndReturns(db, plant);
        demo::addLabels(db, plant, options.labels, rng, summary);
        for (const PlantIndex &i : plantIndexes())
            if (!i.session && options.withIndexes)
                exec(db, createIndexSql(i));
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, QStringLiteral("ANALYZE"));
    return summary;
}

DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options)
{
    const QFileInfo target(path);
    if (target.exists())
        throw PlantDbError(QStringLiteral("%1: file already exists").arg(path));
    if (!target.absoluteDir().exists())
        throw PlantDbError(QStringLiteral("%1: folder does not exist").arg(target.absolutePath()));
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.tmp")));
    if (!temp.open())
        throw PlantDbError(QStringLiteral("%1: cannot create a file here: %2").arg(path, temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    DemoSummary summary;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(tempPath).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK)
            throwDb(raw, path);
        // The file is rebuilt from scratch on failure, so it needs no journal while it is made.
        exec(db.get(), QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA page_size = 8192"));
        install(db.get());
        summary = generateDemoPlant(db.get(), options);
        // Readers and one writer at once, as a plant's label scanners and reports need.
        exec(db.get(), QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    temp.setAutoRemove(false);
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        throw PlantDbError(QStringLiteral("%1: cannot move the new database into place").arg(path));
    }
    return summary;
}

} // namespace plantdb
