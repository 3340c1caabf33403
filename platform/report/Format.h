#pragma once

#include <QDateTime>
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

// Dates: "dd/mm/yyyy", "dd/mm/yyyy hh:nn", "hh:nn:ss" ... d, dd, m, mm, yy, yyyy, h, hh,
// n, nn, s, ss, z, zzz; "mm" right after an hour means minutes, as "nn" does.
QString formatDateTime(const QDateTime &value, const QString &format);

// Dates arrive from the database as QDateTime/QDate, or as day counts since
// 1899-12-30 with the time of day as a fraction.
QDateTime dateTimeFromDayCount(double days);

// True for formats made of date/time letters (the format decides how a number prints).
bool isDateFormat(const QString &format);

// Default texts when a value has no display format.
inline const QString &defaultDateFormat() { static const QString f = QStringLiteral("dd/mm/yyyy"); return f; }
inline const QString &defaultDateTimeFormat() { static const QString f = QStringLiteral("dd/mm/yyyy hh:nn:ss"); return f; }

// The printed text of a database value: numbers and dates through the format (or the
// defaults), text unchanged, NULL empty. With blankWhenZero a value that is zero
// (a number, or a text that reads as 0) prints empty.
QString formatValue(const QVariant &value, const QString &format, bool blankWhenZero = false);

// True when the value is a number (or numeric text) equal to zero.
bool isZeroValue(const QVariant &value);

} // namespace est03::report
