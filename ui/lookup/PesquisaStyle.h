#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Style of a single-choice lookup: a plain list, or a list with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

// The same choice for the multi-choice lookup.
enum pgStyleMultiplaSelecao { pgSingleMultiplaSelecao, pgWordSearchMultiplaSelecao };

namespace est03::lookup {

// Values for the named parameters (":NAME") of a caller's list query, bound before the
// list opens and kept through every search and sort. Numbers travel as double or integer,
// dates as QDate/QDateTime, texts as QString; a null QVariant binds NULL.
using BoundValues = QVariantMap;

} // namespace est03::lookup
