#include "GlobalTable.h"

#include "U_Datamodule_Library.h"

#include "ui/common/EventGuard.h"
#include "ui/common/U_Erro.h"
#include "ui/lookup/C_PesquisaGlobal.h"
#include "ui/lookup/C_PesquisaGlobal2.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

#include <QDebug>

namespace est03::plugin {

// One line per global, in creation order; the data module comes last.
const std::vector<GlobalSlot> &globalTable()
{
    static const std::vector<GlobalSlot> table = {
        globalSlot(QStringLiteral("F_PesquisaGlobal"), F_PesquisaGlobal),
        globalSlot(QStringLiteral("F_PesquisaGlobal2"), F_PesquisaGlobal2),
        globalSlot(QStringLiteral("F_PesquisaGlobal5"), F_PesquisaGlobal5),
        globalSlot(QStringLiteral("F_PesquisaGlobal5Report"), F_PesquisaGlobal5Report),
        globalSlot(QStringLiteral("F_Erro"), F_Erro),
        globalSlot(QStringLiteral("DataModule_Library"), DataModule_Library),
    };
    return table;
}

void installApplicationExceptionHandler()
{
    // LibExit leaves the handler in place but frees the error window: look it up per error.
    ui::setApplicationExceptionHandler([](std::exception_ptr error) {
        if (F_Erro)
            F_Erro->Translate(nullptr, error);
        else
            qCritical().noquote() << "error after LibExit:" << ui::exceptionMessage(error);
    });
}

} // namespace est03::plugin
