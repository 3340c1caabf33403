/*
 * Converts dates to and from day counts: whole days since 30 December 1899, with the time of day
 * as the fraction, so noon on 1 January 1900 is 2.5. The server clock is the machine's clock plus
 * a shift in seconds. The shift is read from the environment on first use, 0 if that is no number,
 * and a later set replaces it.
 */
#include "plantdb/PlantDb.h"

#include <QTimeZone>

#include <atomic>
#include <cmath>

namespace plantdb {

namespace {

constexpr qint64 msPerDay = 86400000;

qint64 epochJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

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

double toDayCount(const QDate &d)
{
    return double(d.toJulianDay() - epochJulianDay());
}

double toDayCount(const QDateTime &dt)
{
    // Wall-clock time of the date-time as given: the plant's day counts carry no zone.
    return toDayCount(dt.date()) + double(dt.time().msecsSinceStartOfDay()) / double(msPerDay);
}

QDateTime fromDayCount(double days)
{
    // Floor keeps the fraction positive before the epoch: -0.25 is day -1 plus 0.75, 18:00 on 29
    // December 1899.
    double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * double(msPerDay)));
    if (ms >= msPerDay) {   // rounding reached the next midnight
        whole += 1;
        ms -= msPerDay;
    }
    const QDate date = QDate::fromJulianDay(epochJulianDay() + qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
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
    return QDateTime::currentDateTime().addSecs(clockShiftSeconds());
}

} // namespace plantdb
