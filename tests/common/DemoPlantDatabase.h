#pragma once

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

// Creates a demo plant with `labels` labels in plant.db of `dir`, dated 2024-06-14, and
// adopts it as the "Data_Base" database. `db` receives the raw handle.
inline std::unique_ptr<est03::db::Database> openDemoPlantDatabase(const QTemporaryDir &dir, int labels,
                                                                  sqlite3 *&db)
{
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK)
        qFatal("cannot create the plant database");
    plantdb::install(db);
    plantdb::DemoOptions options;
    options.labels = labels;
    options.today = QDate(2024, 6, 14);
    plantdb::generateDemoPlant(db, options);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);

    auto database = std::make_unique<est03::db::Database>();
    database->setDatabaseName(QStringLiteral("Data_Base"));
    database->adoptHandle(db);
    return database;
}
