/*
 * Brings the library's global objects to life inside a host's Qt process, hands them the host's
 * database connection and takes them down again. One state variable steers it: loadLibrary must
 * succeed before dbSync is accepted, and libExit ends the loaded state. A failed load keeps its
 * reason, which dbSync later throws to the host. Teardown goes through finalise, reached from
 * libExit or from a Qt post routine when the host ends without calling it.
 */
#include "Library.h"

#include "GlobalTable.h"
#include "U_Datamodule_Library.h"

#include "platform/i18n/FormatSettings.h"
#include "ui/common/EventGuard.h"

#include <QApplication>
#include <QCoreApplication>

#include <stdexcept>

namespace est03::plugin {

namespace {
LibraryState g_state = LibraryState::NotLoaded;
QString g_loadError;
LibraryApplication *g_application = nullptr;

// The slots are released while their owner still exists; deleting g_application first would take
// the objects it owns while the slots' references still point at them.
void finalise()
{
    freeGlobals(globalTable());
    delete g_application;
    g_application = nullptr;
    g_state = LibraryState::Finalised;
}

// A host that ends without LibExit: the windows must still go before QApplication does.
void freeAtApplicationExit()
{
    if (g_state == LibraryState::Loaded)
        finalise();
}
} // namespace

LibraryApplication::LibraryApplication()
{
    setObjectName(QStringLiteral("LibraryApplication"));
}

LibraryState libraryState()
{
    return g_state;
}

QString loadError()
{
    return g_loadError;
}

LibraryApplication *libraryApplication()
{
    return g_application;
}

bool loadGlobals(const std::vector<GlobalSlot> &table, QObject *owner, QString *error)
{
    for (size_t i = 0; i < table.size(); ++i) {
        try {
            table[i].create(owner);
        } catch (...) {
            if (error)
                *error = QStringLiteral("libest03: creating %1 failed: %2")
                             .arg(table[i].name, ui::exceptionMessage(std::current_exception()));
            // Walks the whole table, not just the first i slots, so release must accept a slot
            // whose create threw or never ran. If the third of five fails, all five are released.
            freeGlobals(table);
            return false;
        }
    }
    return true;
}

void freeGlobals(const std::vector<GlobalSlot> &table)
{
    for (const GlobalSlot &slot : table)
        slot.release();
}

bool loadLibrary(QString *error)
{
    // A repeated load changes nothing; after a failure or LibExit the whole sequence runs again.
    if (g_state == LibraryState::Loaded)
        return true;
    auto fail = [error](const QString &why) {
        g_state = LibraryState::Failed;
        g_loadError = why;
        if (error)
            *error = why;
        return false;
    };
    if (!QCoreApplication::instance())
        return fail(QStringLiteral("libest03: no Qt application object exists; the host must create its "
                                   "QApplication before it loads the library"));
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return fail(QStringLiteral("libest03: the host's application object is not a QApplication; the "
                                   "library's windows and message boxes need one"));

    g_application = new LibraryApplication();
    QString why;
    if (!loadGlobals(globalTable(), g_application, &why)) {
        delete g_application;
        g_application = nullptr;
        return fail(why);
    }
    i18n::defaultFormatSettings().shortDateFormat = datetime::shortDateFormat();
    // Registered only once everything exists, so a failed load leaves no routine behind.
    qAddPostRoutine(freeAtApplicationExit);
    g_state = LibraryState::Loaded;
    g_loadError.clear();
    return true;
}

void dbSync(void *handle, const char *kind)
{
    switch (g_state) {
    case LibraryState::Loaded:
        break;
    case LibraryState::Failed:
        throw std::runtime_error(g_loadError.toStdString());
    case LibraryState::NotLoaded:
        throw std::logic_error("libest03: DBSync called before the library was loaded");
    case LibraryState::Finalised:
        throw std::logic_error("libest03: DBSync called after LibExit");
    }
    // A Qt application needs no native window handle for its dialogs: nothing to give it.
    installApplicationExceptionHandler();
    // The comparison is exact: "postgresql" in lower case ends in the exception, not in the SQLite
    // branch.
    if (!kind)
        DataModule_Library->AdotaSessao(static_cast<sqlite3 *>(handle));
    else if (qstrcmp(kind, "PostgreSQL") == 0)
        DataModule_Library->AdotaSessaoServidor(static_cast<pg_conn *>(handle));
    else
        throw std::invalid_argument("libest03: DBSync's third argument names no kind of connection it knows "
                                    "(NULL for SQLite, \"PostgreSQL\")");
    // The host cannot reach the library's objects; it can read what language was adopted.
    QCoreApplication::instance()->setProperty("est03Language",
                                              DataModule_Library->siLangDispatcher_Main.activeLanguage());
}

void libExit()
{
    if (g_state != LibraryState::Loaded)
        return;
    // Withdrawn first, since Qt would otherwise still call it when the host's application object
    // is destroyed.
    qRemovePostRoutine(freeAtApplicationExit);
    finalise();
}

} // namespace est03::plugin
