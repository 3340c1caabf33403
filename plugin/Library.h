#pragma once

#include "GlobalSlot.h"

#include <QObject>
#include <QString>

#include <vector>

namespace est03::plugin {

// The library's application object: it owns the global objects from load to LibExit.
class LibraryApplication : public QObject
{
    Q_OBJECT
public:
    LibraryApplication();
};

enum class LibraryState { NotLoaded, Loaded, Failed, Finalised };

// The load sequence: creates the global objects of the table in order, owned by the
// library's application object, and sets the short date format. Needs the host's
// QApplication. On failure nothing stays created and the reason is kept for DBSync.
bool loadLibrary(QString *error = nullptr);
LibraryState libraryState();
QString loadError();
LibraryApplication *libraryApplication();

// Creates the table's objects in order; if one fails, frees those made and says why.
bool loadGlobals(const std::vector<GlobalSlot> &table, QObject *owner, QString *error);
// Frees the table's objects in order, clearing each reference before its object goes.
void freeGlobals(const std::vector<GlobalSlot> &table);

// The entry points behind the exports. Errors leave them as exceptions.
// kind: NULL for a SQLite connection, "PostgreSQL" for a libpq one (Exports.h).
void dbSync(void *handle, const char *kind = nullptr);
void libExit();

} // namespace est03::plugin
