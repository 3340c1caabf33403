#pragma once

// The date and time formats of the plant's layouts and settings, as their people write
// them: d, dd (day), m, mm (month; minutes right after an hour), yy, yyyy (year), h, hh
// (hour, 0 to 23), n, nn (minutes), s, ss (seconds), z, zzz (milliseconds); text in
// quotes and any other character stand for themselves. Letters are case-blind.
// Only the wall clock of a value is read or made: no zone enters.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace est03::datetime {

const QString &shortDateFormat();   // dd/mm/yyyy
const QString &longTimeFormat();    // hh:nn:ss
const QString &dateTimeFormat();    // dd/mm/yyyy hh:nn:ss

// Empty for an invalid value.
QString formatDateTime(const QDateTime &value, const QString &format);
QString formatDate(const QDate &value, const QString &format = shortDateFormat());
QString formatTime(const QTime &value, const QString &format = longTimeFormat());

// The default text of a date column: the short date, followed by the long time when the
// value has a time of day.
QString dateTimeText(const QDateTime &value);

// The whole text must match the format. A single letter takes one or two digits (yy:
// two, z: one to three), a doubled one exactly two (yyyy: four, zzz: three); yy reads
// the year within fifty years of today. What the format leaves out is taken from
// 30/12/1899 00:00. Invalid when the text does not match or names no such date or time.
QDateTime parseDateTime(const QString &text, const QString &format);
QDate parseDate(const QString &text, const QString &format = shortDateFormat());

// Typed input: the short date with day and month of one or two digits, optionally
// followed by h:nn or h:nn:ss; surrounding blanks are ignored.
QDate readDate(const QString &text);
QDateTime readDateTime(const QString &text);

// True for a format made of date and time letters (d, m, y, h, n, s) with no digit
// places (0, #): such a format prints a number as the date it counts.
bool isDateFormat(const QString &format);

} // namespace est03::datetime
