/*
 * Writes and reads dates and times by letter patterns such as "dd/mm/yyyy hh:nn:ss".
 * formatDateTime and parseDateTime walk the pattern in the same way, a quoted literal or a run of
 * one letter at a time, so a change to the pattern rules belongs in both. The other functions wrap
 * these two with fixed patterns or missing parts filled in. Failure is reported by an empty string
 * or an invalid date, not by an exception.
 */
#include "platform/datetime/DateFormat.h"

#include "platform/datetime/DayCount.h"

namespace est03::datetime {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Length of the run of the same letter (either case) starting at i.
qsizetype runLength(const QString &format, qsizetype i)
{
    qsizetype j = i;
    // Reads the character at i before any bounds check, so i must lie inside the pattern.
    const QChar lc = format.at(i).toLower();
    while (j < format.size() && format.at(j).toLower() == lc)
        ++j;
    return j - i;
}

QString padded(int value, int width)
{
    // Pads but does not cut: 7 at width 2 gives "07", and 12 at width 1 stays "12".
    return QString::number(value).rightJustified(width, u'0');
}

// Digits of one field: between min and max of them at t. -1 when there are fewer.
int readDigits(const QString &text, qsizetype *t, int min, int max)
{
    int value = 0, n = 0;
    // isDigit also accepts digits of other scripts, whose code minus '0' would be no digit value;
    // hence the limit to ASCII.
    while (n < max && *t < text.size() && text.at(*t).isDigit() && text.at(*t).unicode() < 128) {
        value = value * 10 + (text.at(*t).unicode() - u'0');
        ++*t;
        ++n;
    }
    return n >= min ? value : -1;
}

// A two-digit year in the hundred years around today.
int windowedYear(int yy)
{
    const int thisYear = QDate::currentDate().year();
    // Starts in the current century and moves by one if needed, giving a year from 49 back to 50
    // ahead. When this year is 2025, 75 stays 2075, while 76 becomes 2076 and then 1976.
    int year = thisYear / 100 * 100 + yy;
    if (year > thisYear + 50)
        year -= 100;
    else if (year <= thisYear - 50)
        year += 100;
    return year;
}

} // namespace

const QString &shortDateFormat()
{
    static const QString f = QStringLiteral("dd/mm/yyyy");
    return f;
}

const QString &longTimeFormat()
{
    static const QString f = QStringLiteral("hh:nn:ss");
    return f;
}

const QString &dateTimeFormat()
{
    static const QString f = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    return f;
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;   // "mm" right after an hour means minutes
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (isQuote(c)) {
            const qsizetype close = format.indexOf(c, i + 1);
            // A quote left open runs to the end of the pattern. Only the same quote character
            // closes it, so the other kind can stand inside.
            const qsizetype end = close < 0 ? format.size() : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const qsizetype len = runLength(format, i);
        // Longer runs do not widen the field: "d" writes 5, while "dd" and "dddd" both write 05.
        const int width = len >= 2 ? 2 : 1;
        switch (c.toLower().unicode()) {
        case u'd':
            out += padded(date.day(), width);
            afterHour = false;
            break;
        case u'm':
            // Separators and quoted text leave afterHour set, so the "mm" in "hh:mm" is minutes;
            // in "dd/mm" it is the month.
            out += padded(afterHour ? time.minute() : date.month(), width);
            afterHour = false;
            break;
        case u'y':
            out += len >= 3 ? padded(date.year(), 4) : padded(date.year() % 100, 2);
            afterHour = false;
            break;
        case u'h':
            out += padded(time.hour(), width);
            afterHour = true;
            break;
        case u'n':
            out += padded(time.minute(), width);
            afterHour = false;
            break;
        case u's':
            out += padded(time.second(), width);
            afterHour = false;
            break;
        case u'z':
            out += len >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            break;
        default:
            // Anything else is copied as it stands, a whole run at once.
            out += QStringView(format).mid(i, len);
            break;
        }
        i += len;
    }
    return out;
}

QString formatDate(const QDate &value, const QString &format)
{
    return formatDateTime(wallClock(value), format);
}

QString formatTime(const QTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    // The date only carries the time through formatDateTime; it would show if the pattern held
    // date letters.
    return formatDateTime(wallClock(QDate(1899, 12, 30), value), format);
}

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    // Midnight is taken as "no time given", so such a value shows its date alone.
    if (value.time() == QTime(0, 0))
        return formatDate(value.date(), shortDateFormat());
    return formatDateTime(value, dateTimeFormat());
}

QDateTime parseDateTime(const QString &text, const QString &format)
{
    // Fields the pattern does not name keep these values, so "14:30" read by "hh:nn" gives
    // 30/12/1899 14:30.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
    bool afterHour = false;
    qsizetype t = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (isQuote(c)) {
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            const QStringView literal = QStringView(format).mid(i + 1, end - i - 1);
            if (!QStringView(text).mid(t).startsWith(literal))
                return QDateTime();
            t += literal.size();
            i = end + 1;
            continue;
        }
        const qsizetype len = runLength(format, i);
        const int min = len >= 2 ? 2 : 1;
        int v = 0;
        switch (c.toLower().unicode()) {
        case u'd':
            // One letter takes one or two digits and a doubled letter needs exactly two: "5/"
            // passes "d/" but fails "dd/".
            v = day = readDigits(text, &t, min, 2);
            afterHour = false;
            break;
        case u'm':
            v = readDigits(text, &t, min, 2);
            (afterHour ? minute : month) = v;
            afterHour = false;
            break;
        case u'y':
            if (len >= 3) {
                v = year = readDigits(text, &t, 4, 4);
            } else {
                v = readDigits(text, &t, 2, 2);
                // The -1 of a failed read must not reach windowedYear, which would turn it into a
                // plausible year.
                year = v < 0 ? v : windowedYear(v);
            }
            afterHour = false;
            break;
        case u'h':
            v = hour = readDigits(text, &t, min, 2);
            afterHour = true;
            break;
        case u'n':
            v = minute = readDigits(text, &t, min, 2);
            afterHour = false;
            break;
        case u's':
            v = second = readDigits(text, &t, min, 2);
            afterHour = false;
            break;
        case u'z':
            // A short run reads a plain count of milliseconds, not a fraction: "5" means 5 ms, not
            // 500.
            v = msec = len >= 3 ? readDigits(text, &t, 3, 3) : readDigits(text, &t, 1, 3);
            break;
        default:
            // Literal characters must match exactly, letter case included; text that ends early
            // fails here too.
            if (QStringView(text).mid(t, len) != QStringView(format).mid(i, len))
                return QDateTime();
            t += len;
            break;
        }
        // Catches a failed read from each field case above, before its -1 can be used.
        if (v < 0)
            return QDateTime();
        i += len;
    }
    // Leftover text is refused as well as impossible values, so "31/02/2024" and "01/02/2024x"
    // both fail.
    if (t != text.size() || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, msec))
        return QDateTime();
    return wallClock(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QDate parseDate(const QString &text, const QString &format)
{
    // An invalid result carries an invalid date, so failure passes through without a check.
    return parseDateTime(text, format).date();
}

QDate readDate(const QString &text)
{
    // The single letters accept "5/3/2024" and "05/03/2024" alike, but the year needs four digits.
    return parseDate(text.trimmed(), QStringLiteral("d/m/yyyy"));
}

QDateTime readDateTime(const QString &text)
{
    static const QString forms[] = {QStringLiteral("d/m/yyyy h:nn:ss"), QStringLiteral("d/m/yyyy h:nn"),
                                    QStringLiteral("d/m/yyyy")};
    const QString t = text.trimmed();
    // Each form must use up the whole text, so the order does not change the result: "5/3/2024
    // 9:05" fails the first form for want of seconds and matches the second.
    for (const QString &form : forms) {
        const QDateTime dt = parseDateTime(t, form);
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Tells date patterns from number patterns: a single 0 or # settles it as a number, so "#,##0.00"
// is refused, while "dd/mm" passes. A pattern with none of the listed letters is no date either.
bool isDateFormat(const QString &format)
{
    bool letters = false;
    for (QChar c : format) {
        if (c == u'0' || c == u'#')
            return false;
        switch (c.toLower().unicode()) {
        case u'd': case u'm': case u'y': case u'h': case u'n': case u's':
            letters = true;
            break;
        default:
            break;
        }
    }
    return letters;
}

} // namespace est03::datetime
