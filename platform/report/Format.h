#pragma once

#include <QString>
#include <QVariant>

namespace est03::report {

// Display formats of the layouts, printed with Brazilian separators.
//
// Numbers: "#,0;-#,0", "#,0.000;-#,0.000", "Total:,0" ... Sections are
// positive;negative;zero. '0' and '#' are digit places, '.' the decimal point and a ','
// among the integer places turns on thousands grouping; other characters and quoted
// texts are copied. The negative section prints the absolute value, so its own "-" is
// the only sign. Halves round away from zero.
QString formatNumber(double value, const QString &format);

// The printed text of a database value: numbers and dates through the format (or the
// defaults), text unchanged, NULL empty. Dates arrive as QDateTime/QDate, or as day
// counts under a date format ("dd/mm/yyyy": see platform/datetime/DateFormat.h). With
// blankWhenZero a value that is zero (a number, or a text that reads as 0) prints empty.
QString formatValue(const QVariant &value, const QString &format, bool blankWhenZero = false);

// True when the value is a number (or numeric text) equal to zero.
bool isZeroValue(const QVariant &value);

// True when the value holds a number (not numeric text).
bool isNumericType(const QVariant &v);

} // namespace est03::report
