#pragma once

// Reading a clock is the one place where the time zone enters: the workstation's local
// time, read once, becomes a wall-clock value like those the database holds.

#include <QDateTime>

namespace est03::datetime {

// The workstation's local date and time, as a zone-free value (see DayCount.h).
QDateTime localNow();

// The plant database server's clock (SYSDATE) is the workstation's shifted by this many
// seconds. Initial value from the environment variable EST03_CLOCK_SHIFT_SECONDS (default 0).
void setClockShiftSeconds(qint64 seconds);
qint64 clockShiftSeconds();

// The server's date and time, as a zone-free value.
QDateTime serverNow();
// The server's clock as a day count in whole seconds, as SYSDATE reads.
double serverDayCount();

} // namespace est03::datetime
