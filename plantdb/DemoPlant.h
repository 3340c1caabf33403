#pragma once

// The demo plant: a plant database of any size, the same content for the same seed,
// size and day, with every case that the stock report tells apart.

#include <QDate>
#include <QString>

#include <sqlite3.h>

namespace plantdb {

struct DemoOptions
{
    qint64 labels = 20000;
    quint64 seed = 1;
    QDate today;   // the plant's "today"; null means the server clock's date
    // A few product, contract and supplier names as long as a plant's longest, for
    // checking pages; the rest of the content stays that of the seed.
    bool longNames = false;
    // False: the plant's indexes are left out (a plant copied to another engine builds its own).
    bool withIndexes = true;
};

struct DemoSummary
{
    qint64 labels = 0;
    qint64 boxes = 0;        // TIPO 'E'
    qint64 hungPieces = 0;   // TIPO 'G'
    qint64 inStock = 0;      // neither shipped nor cancelled
    qint64 movements = 0;
};

// Creates the schema and the demo plant in an empty database. Throws PlantDbError.
DemoSummary generateDemoPlant(sqlite3 *db, const DemoOptions &options);

// Writes a new demo plant file: built beside the target under a temporary name and renamed
// into place only when complete, so a failure leaves no partial file. Throws PlantDbError.
DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options);

} // namespace plantdb
