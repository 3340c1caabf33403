/*
 * Supplies the current time as zone-free values, for the workstation, the plant and the database
 * server. The zone setting and the initial clock shift are each read on first use and kept in
 * function statics, so later changes to the environment go unseen. serverNow adds the shift to
 * plantNow, and serverDayCount turns the result into a day number.
 */
#include "platform/datetime/Clock.h"

#include "platform/datetime/DayCount.h"

#include <QSettings>

#include <atomic>

namespace est03::datetime {

namespace {

std::atomic<qint64> &shiftStore()
{
    static std::atomic<qint64> shift{[] {
        bool ok = false;
        const qint64 v = qEnvironmentVariable("EST03_CLOCK_SHIFT_SECONDS").trimmed().toLongLong(&ok);
        // Unset or non-integer text leaves the shift at 0.
        return ok ? v : qint64(0);
    }()};
    return shift;
}

struct PlantZone
{
    QTimeZone zone;
    QString problem;
    bool named = false;   // else the workstation's own zone
};

// Read once: the deployment's zone does not change while the program runs.
const PlantZone &plantZoneSetting()
{
    static const PlantZone setting = [] {
        // The environment wins; the INI file is opened only when the variable is blank.
        QString name = qEnvironmentVariable("EST03_PLANT_ZONE").trimmed();
        if (name.isEmpty()) {
            const QString config = qEnvironmentVariable("EST03_CONFIG");
            if (!config.isEmpty())
                name = QSettings(config, QSettings::IniFormat).value(QStringLiteral("Plant/TimeZone")).toString().trimmed();
        }
        PlantZone z{QTimeZone::systemTimeZone(), QString()};
        if (!name.isEmpty()) {
            const QTimeZone named(name.toUtf8());
            // An unknown name keeps the workstation's zone, and the filled problem text is the
            // only sign of it.
            if (named.isValid()) {
                z.zone = named;
                z.named = true;
            }
            else
                z.problem = QStringLiteral("Fuso horário da planta desconhecido: \"%1\".").arg(name);
        }
        return z;
    }();
    return setting;
}

} // namespace

QTimeZone plantZone()
{
    return plantZoneSetting().zone;
}

QString plantZoneProblem()
{
    return plantZoneSetting().problem;
}

QDateTime plantNow()
{
    // The workstation's local time needs no conversion: the clock is read per statement.
    const PlantZone &z = plantZoneSetting();
    const QDateTime now = QDateTime::currentDateTime();
    return wallClock(z.named ? now.toTimeZone(z.zone) : now);
}

QDateTime localNow()
{
    return wallClock(QDateTime::currentDateTime());
}

// Replaces the shift, including the one from the environment, rather than adding to it.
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
    // With a shift of -3600, 00:30 at the plant reads 23:30 of the day before.
    return plantNow().addSecs(clockShiftSeconds());
}

double serverDayCount()
{
    // Date and time come from one reading, so midnight cannot fall between them.
    const QDateTime now = serverNow();
    const QTime t = now.time();
    // Milliseconds are dropped, not rounded: 10:15:30.750 counts as 10:15:30.
    return toDayCount(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace est03::datetime
