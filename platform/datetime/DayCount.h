#pragma once

// The plant database stores a date as a day count since 30/12/1899, the time of day as
// its fraction (18:00 is .75). A day count names a wall-clock date and time: converting
// it is calendar arithmetic, never a time-zone question, so a date on which daylight
// saving began (when local midnight does not exist) converts like any other.
//
// QDateTime values made here are in Qt::UTC purely as a zone-free container:
// read them through date() and time(); their wall clock is what the database holds.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace est03::datetime {

inline constexpr qint64 msPerDay = 86'400'000;

// NaN for an invalid date.
double toDayCount(const QDate &date);
// The date plus the time as a fraction; an invalid time counts as midnight.
double toDayCount(const QDate &date, const QTime &time);
// Reads only date() and time(): the value's zone is ignored.
double toDayCount(const QDateTime &wallClock);

// To the nearest millisecond; invalid for a value that is not finite or beyond the calendar.
QDateTime fromDayCount(double days);
QDate dateFromDayCount(double days);

// The same date and time of day as a zone-free value.
QDateTime wallClock(const QDate &date, const QTime &time = QTime(0, 0));
QDateTime wallClock(const QDateTime &dateTime);

} // namespace est03::datetime
