#include "AbreEstoqueGeral.h"

#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "dbutil/U_KELDA.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"
#include "ui/common/MessageBox.h"

#include <QDateTime>

#include <cmath>
#include <memory>

namespace est03::estoque {

bool relogiosCompativeis(const QDateTime &servidor, const QDateTime &local)
{
    // Both clocks as wall-clock day counts; compared in whole milliseconds so that exactly
    // three hours is not lost to rounding.
    const double dias = datetime::toDayCount(servidor) - datetime::toDayCount(local);
    const long long diferenca = std::llround(dias * 86400000.0);
    return diferenca <= DiferencaMaximaRelogioMs && diferenca >= -DiferencaMaximaRelogioMs;
}

void abreEstoqueGeral(bool modal)
{
    // Days in stock count on the plant's calendar: a zone we cannot read would shift them.
    if (const QString problema = datetime::plantZoneProblem(); !problema.isEmpty()) {
        est03::ui::warning(problema);
        return;
    }
    auto *janela = new TF_REstoqueGeral(nullptr, &F_REstoqueGeral);
    if (!modal) {
        janela->show();
        return;
    }
    std::unique_ptr<TF_REstoqueGeral> dono(janela);

    // The server keeps the plant's time: compared with this moment on the plant's clock.
    const QDateTime servidor = DataHoraServidor();
    if (!relogiosCompativeis(servidor, datetime::plantNow())) {
        est03::ui::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    janela->exec();
}

} // namespace est03::estoque
