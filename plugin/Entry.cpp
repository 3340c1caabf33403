#include "Exports.h"
#include "Library.h"

#include <QDebug>

namespace {
// The load sequence runs while the host loads the library.
struct LoadSequence
{
    LoadSequence()
    {
        QString error;
        if (!est03::plugin::loadLibrary(&error))
            qCritical().noquote() << error;
    }
};
const LoadSequence loadSequence;
} // namespace

EST03_EXPORT void DBSync(void *, void *handle, void *)
{
    est03::plugin::dbSync(handle);
}

EST03_EXPORT void LibExit()
{
    est03::plugin::libExit();
}
