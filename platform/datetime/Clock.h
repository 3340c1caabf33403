#pragma once

// Reading a clock is the one place where the time zone enters: the workstation's or the
// plant's local time, read once, becomes a wall-clock value like those the database holds.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace est03::datetime {

// The workstation's local date and time, as a zone-free value (see DayCount.h).
QDateTime localNow();

// The plant's time zone: the IANA name in the environment variable EST03_PLANT_ZONE, else
// Plant/TimeZone in the INI file named by EST03_CONFIG, else the workstation's zone.
// A name that is not a known zone leaves the workstation's zone in use, and
// plantZoneProblem() says so: callers refuse to run on it rather than count days wrong.
QTimeZone plantZone();
QString plantZoneProblem();
// The plant's local date and time now, as a zone-free value.
QDateTime plantNow();

// The plant database server's clock (SYSDATE) is the plant's local time shifted by this many
// seconds. Initial value from the environment variable EST03_CLOCK_SHIFT_SECONDS (default 0).
void setClockShiftSeconds(qint64 seconds);
qint64 clockShiftSeconds();

// The server's date and time, as a zone-free value.
QDateTime serverNow();
// The server's clock as a day count in whole seconds, as SYSDATE reads.
double serverDayCount();

} // namespace est03::datetime
