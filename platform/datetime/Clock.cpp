#include "platform/datetime/Clock.h"

#include "platform/datetime/DayCount.h"

#include <atomic>

namespace est03::datetime {

namespace {

std::atomic<qint64> &shiftStore()
{
    static std::atomic<qint64> shift{[] {
        bool ok = false;
        const qint64 v = qEnvironmentVariable("EST03_CLOCK_SHIFT_SECONDS").trimmed().toLongLong(&ok);
        return ok ? v : qint64(0);
    }()};
    return shift;
}

} // namespace

QDateTime localNow()
{
    return wallClock(QDateTime::currentDateTime());
}

void setClockShiftSeconds(qint64 seconds)
{
    shiftStore().store(seconds);
}

qint64 clockShiftSeconds()
{
    return shiftStore().load();
}

QDateTime serverNow()
{
    return localNow().addSecs(clockShiftSeconds());
}

double serverDayCount()
{
    const QDateTime now = serverNow();
    const QTime t = now.time();
    return toDayCount(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace est03::datetime
