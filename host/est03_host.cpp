// est03-host: what a plant runs in place of the ERP. It opens the plant database, makes
// the chosen company the session's current one, writes the session parameter rows,
// loads libest03.so from beside itself and hands it the connection through DBSync.

#include "HostSession.h"

#include <QApplication>

#include <cstdio>

using namespace est03::host;

namespace {

// The headless report: the library reads the window's filters from the command line.
int runReport(const Plugin &plugin, int argc, char **argv)
{
    if (!plugin.exREstoqueGeral) {
        say(QStringLiteral("%1 lacks the Ex_R_REstoqueGeral entry point").arg(plugin.path));
        return ExitLibraryFailed;
    }
    try {
        return plugin.exREstoqueGeral(argc, argv);
    } catch (const std::exception &e) {
        say(QStringLiteral("the report failed: %1").arg(QString::fromUtf8(e.what())));
        return ExitLibraryFailed;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Without TZ, glibc re-reads the zone file on every local-time conversion, which
    // triples the cost of reading the date columns of a large stock.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The headless report needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--report") == 0 || qstrncmp(argv[i], "--report=", 9) == 0) {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            break;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("est03-host"));

    int status = 0;
    const std::optional<HostOptions> options = parseOptions(&status);
    if (!options)
        return status;
    const std::unique_ptr<Plant> plant = openPlant(*options, &status);
    if (!plant)
        return status;

    // Load before writing anything: a library that cannot start leaves the database as it was.
    const std::optional<Plugin> plugin = loadPlugin();
    if (!plugin)
        return ExitLibraryFailed;
    if (!adoptSession(*plant, *options, *plugin, &status)) {
        plugin->libExit();
        return status;
    }

    try {
        // In the headless report, standard output carries the statement text of --sql.
        const int adopted = app.property("est03Language").toInt();
        if (!options->report) {
            std::printf("%s\n", qPrintable(sessionSummary(adopted)));
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
        status = ExitLibraryFailed;
    }

    if (status == 0 && options->report)
        status = runReport(*plugin, argc, argv);
    else if (status == 0 && !options->noWindow)
        status = runWindow(app, *options, *plugin);

    plugin->libExit();
    // Like QPluginLoader, the library stays mapped until the process ends: Qt keeps
    // pointers into its code (meta-objects, post routines).
    plant->database.dropHandle();
    return status;
}
