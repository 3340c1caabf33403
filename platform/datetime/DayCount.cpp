/*
 * Converts between calendar dates and fractional day counts by pure calendar arithmetic. The
 * toDayCount overloads all rest on the date-only one, and dateFromDayCount rests on fromDayCount,
 * so the epoch and the range limit each act in one place. Bad input travels as NaN one way and as
 * an invalid QDateTime the other.
 */
#include "platform/datetime/DayCount.h"

#include <cmath>
#include <limits>

namespace est03::datetime {

namespace {

constexpr qint64 epochJulianDay = 2415019;   // 30/12/1899
// Far beyond any date a plant keeps, and well inside what QDate and a double hold exactly.
constexpr double maxDays = 3.0e6;

} // namespace

double toDayCount(const QDate &date)
{
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(date.toJulianDay() - epochJulianDay);
}

double toDayCount(const QDate &date, const QTime &time)
{
    // An invalid date gives NaN here, and NaN plus any fraction stays NaN.
    const double day = toDayCount(date);
    if (!time.isValid())
        return day;
    return day + double(time.msecsSinceStartOfDay()) / double(msPerDay);
}

double toDayCount(const QDateTime &wallClock)
{
    return toDayCount(wallClock.date(), wallClock.time());
}

QDateTime fromDayCount(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > maxDays)
        return QDateTime();
    // Floor, not truncation, keeps the time of day positive before the epoch: -0.25 splits into
    // day -1 and .75, which is 18:00 on 29/12/1899.
    double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * double(msPerDay));
    if (ms >= msPerDay) {   // rounding reached the next midnight
        whole += 1;
        ms -= msPerDay;
    }
    return QDateTime(QDate::fromJulianDay(epochJulianDay + qint64(whole)),
                     QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

QDate dateFromDayCount(double days)
{
    return fromDayCount(days).date();
}

QDateTime wallClock(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime wallClock(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QDateTime();
    return wallClock(dateTime.date(), dateTime.time());
}

} // namespace est03::datetime
