#pragma once

// The host objects of the plant database file, named as objectName() maps them.

#include <QString>
#include <QStringList>

namespace plantdb::detail {

// Columns of the label table, of its view and of the as-of-date twin, in one order.
const QString &labelColumnsDdl();
QStringList labelColumnNames();

inline constexpr int applicationId = 0x45535433;   // "EST3"
inline constexpr int schemaVersion = 1;

} // namespace plantdb::detail
