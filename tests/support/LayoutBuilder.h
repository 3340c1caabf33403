#pragma once

// The pieces hand-built layouts are made of, in the engine's tests and benchmarks: one
// call per element, geometry in millimetres (left, top, width, height).

#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

namespace layout {

using est03::report::Band;
using est03::report::Group;

QFont arial(int size, bool bold = false, bool italic = false);

// A picture of `size` in `background` with a yellow square: a logo made afresh, as a
// handler that reads it from the database gets it.
QImage logo(QSize size, const QColor &background, const QRect &square);

est03::report::Label *label(Band &band, const QString &name, const QRectF &at, const QString &caption = {},
                            Qt::Alignment align = Qt::AlignLeft, const QFont &font = QFont(QStringLiteral("Arial"), 8));

est03::report::DataField *field(Band &band, const QString &name, const QString &dataField, const QRectF &at,
                                const QString &format = {}, Qt::Alignment align = Qt::AlignLeft,
                                const QFont &font = QFont(QStringLiteral("Arial"), 8));

// A sum of `dataField`, restarted by `reset` (nullptr: the whole report).
est03::report::Total *total(Band &band, const QString &name, const QString &dataField, const QRectF &at,
                            const QString &format, Group *reset, const QFont &font = QFont(QStringLiteral("Arial"), 8));

est03::report::Line *line(Band &band, const QString &name, const QRectF &at);

// The page footer of the stock layouts: a rule `width` long, the user of the USUARIO field,
// the print date and time, and "page x of y" on the right.
void stockFooter(Band &footer, double width, const QRectF &user, const QRectF &printed, const QRectF &pages);

} // namespace layout
