#pragma once

class QDateTime;

namespace est03::estoque {

// What the entry point Ex_F_REstoqueGeral does: creates a TF_REstoqueGeral into
// F_REstoqueGeral. Non-modal: shows it and returns at once; the window stays. Modal: refuses
// with a warning when the server clock is more than three hours away from the
// workstation's, else shows it until it is closed; the window is freed in both cases.
// Errors (the server clock query, the window's creation) leave this call.
void abreEstoqueGeral(bool modal);

// True when the two wall-clock readings differ by three hours or less, either way.
bool relogiosCompativeis(const QDateTime &servidor, const QDateTime &local);

// Largest difference between the server clock and the workstation clock, in milliseconds,
// that still opens the window modally.
constexpr long long DiferencaMaximaRelogioMs = 3LL * 60 * 60 * 1000;

} // namespace est03::estoque
