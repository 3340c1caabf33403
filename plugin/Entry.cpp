/*
 * Exports the C entry points through which the host drives the library. A static object runs the
 * load sequence as the host loads the library, before any entry point can be called; the two
 * report entries then throw unless the state is Loaded.
 */
#include "Exports.h"
#include "Library.h"

#include "reports/estoque_geral/AbreEstoqueGeral.h"
#include "reports/estoque_geral/RelatorioSemTela.h"

#include <QStringList>

#include <QDebug>

#include <stdexcept>

namespace {
// The load sequence runs while the host loads the library.
struct LoadSequence
{
    LoadSequence()
    {
        QString error;
        // Logged rather than thrown: an exception leaving a static initializer would terminate the
        // host.
        if (!est03::plugin::loadLibrary(&error))
            qCritical().noquote() << error;
    }
};
const LoadSequence loadSequence;
} // namespace

EST03_EXPORT void DBSync(void *, void *handle, void *kind)
{
    est03::plugin::dbSync(handle, static_cast<const char *>(kind));
}

EST03_EXPORT void Ex_F_REstoqueGeral(void *, bool modal)
{
    if (est03::plugin::libraryState() != est03::plugin::LibraryState::Loaded)
        throw std::logic_error("libest03: Ex_F_REstoqueGeral called while the library is not loaded");
    est03::estoque::abreEstoqueGeral(modal);
}

EST03_EXPORT void LibExit()
{
    est03::plugin::libExit();
}

EST03_EXPORT int Ex_R_REstoqueGeral(int argc, char **argv)
{
    if (est03::plugin::libraryState() != est03::plugin::LibraryState::Loaded)
        throw std::logic_error("libest03: Ex_R_REstoqueGeral called while the library is not loaded");
    QStringList argumentos;
    // Decodes with the locale's encoding; argv[0] is passed on too.
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return est03::estoque::relatorioSemTela(argumentos);
}
