/*
 * Converts numbers and day counts to text and back by Oracle's format elements, keeping no state
 * between calls. The number side strips the sign and fill markers, splits the picture at its point
 * and lays rounded decimal digits into it. The date side walks the format from left to right,
 * trying an element's longer spellings before the shorter ones; parsing moves a second cursor
 * through the text. A format that is not understood gives nullopt instead of an approximate
 * result, and so does text that does not fit.
 */
#include "plantdb/OracleFormat.h"

#include "plantdb/Decimal.h"
#include "plantdb/PlantDb.h"
#include "platform/datetime/DayCount.h"

#include <QLocale>

#include <cmath>

namespace plantdb::detail {

namespace {

// Indexed by month minus one. The names are English whatever the session's settings, and their
// first three letters serve as the short form.
const char *const monthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Monday comes first because QDate::dayOfWeek counts Monday as 1 and Sunday as 7; the index is
// that number minus one.
const char *const dayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// Applies the letter case of a format element to a name: "MON" upper, "Mon" capitalised, "mon" lower.
QString caseLike(const QString &element, const QString &name)
{
    // Two capitals at the start decide for the whole name, so the rest of the element is not
    // looked at. The size test keeps at(1) within the string.
    if (element.size() >= 2 && element.at(0).isUpper() && element.at(1).isUpper())
        return name.toUpper();
    if (element.at(0).isUpper())
        return name.left(1).toUpper() + name.mid(1).toLower();
    return name.toLower();
}

bool startsWithCI(const QString &s, qsizetype pos, QLatin1StringView what)
{
    // Past the end of the string mid() is empty, which cannot equal an element, so callers need no
    // bounds check of their own.
    return s.mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

QString numberToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    // Whole values below 1e15 are exact in a double and in a qint64, so they skip the rounding and
    // trimming below. Negative zero also comes out as a plain 0 here.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 15 significant digits: what a double holds reliably.
    const int intDigits = std::fabs(value) >= 1 ? int(std::floor(std::log10(std::fabs(value)))) + 1 : 0;
    // Decimals are what remains of the 15 digits after the integer part: 1234.5 has 4 integer
    // digits, so it prints with 11 decimals and is trimmed back to 1234.5. From 1e15 up the count
    // is held at 0.
    QString s = QString::number(value, 'f', qBound(0, 15 - intDigits, 40));
    // Zeros are trimmed only behind a point. Without this test 1e15, printed with no decimals,
    // would lose the zeros of its integer part.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // Drops the zero before the point and keeps the sign: 0.5 becomes .5 and -0.5 becomes -.5.
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

bool isNumberFormat(const QString &format)
{
    return format.contains(u'9') || format.contains(u'0');
}

// Works in fixed stages: peel the markers, split the picture, round, place digits from the right,
// settle the group separators from the left, then insert sign and currency. Each stage relies on
// the one before, since a separator can be judged only once the digits are placed.
std::optional<QString> formatNumber(double value, const QString &formatIn, const NumericChars &nls)
{
    QString fmt = formatIn.trimmed().toUpper();
    bool fillMode = false;
    // The markers come off from the outside in: FM, a leading S, a trailing MI or S, then the
    // dollar. S$999 is therefore understood, while $S999 leaves an S in the picture and is refused
    // below.
    if (fmt.startsWith(QLatin1String("FM"))) {
        fillMode = true;
        fmt.remove(0, 2);
    }
    bool leadingS = false, trailingS = false, trailingMI = false, dollar = false;
    if (fmt.startsWith(u'S')) {
        leadingS = true;
        fmt.remove(0, 1);
    }
    if (fmt.endsWith(QLatin1String("MI"))) {
        trailingMI = true;
        fmt.chop(2);
    } else if (fmt.endsWith(u'S')) {
        trailingS = true;
        fmt.chop(1);
    }
    if (fmt.startsWith(u'$')) {
        dollar = true;
        fmt.remove(0, 1);
    }
    QString intFmt, decFmt;
    bool seenPoint = false;
    for (QChar c : fmt) {
        if (c == u'.' || c == u'D') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        // With the markers gone, only digit elements, group separators and one point may remain.
        // Behind the point the separators are refused as well, so decFmt holds nothing but 9 and
        // 0.
        if (c != u'9' && c != u'0' && c != u',' && c != u'G')
            return std::nullopt;
        if (seenPoint) {
            if (c != u'9' && c != u'0')
                return std::nullopt;
            decFmt += c;
        } else {
            intFmt += c;
        }
    }
    // Only D follows the session's decimal character; a plain point in the picture prints as a
    // point. The loop above has refused pictures with more than one.
    const QChar pointChar = fmt.contains(u'D') ? nls.decimal : u'.';
    const bool negative = value < 0;
    const int decimals = int(decFmt.size());
    // Rounded on the decimal value, halves away from zero: 20.365 to two places is 20.37.
    const QString allDigits =
        QString::fromStdString(Decimal::of(std::fabs(value)).rounded(decimals).scaledDigits(decimals));
    // The digits arrive as one whole number scaled by the decimals. 20.37 gives 2037, split into
    // 20 and 37; 0.05 may give just 5, which leaves the integer part empty and is padded to 05.
    QString intDigits = allDigits.left(qMax<qsizetype>(0, allDigits.size() - decimals));
    QString decDigits = allDigits.right(qMin<qsizetype>(allDigits.size(), decimals)).rightJustified(decimals, u'0');
    // A zero integer part is held as no digits, so that 9 elements leave it blank: 0.5 in 9.9
    // prints .5 behind two blanks.
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);

    qsizetype digitPositions = 0;
    for (QChar c : intFmt)
        if (c == u'9' || c == u'0')
            ++digitPositions;
    // The width counts each picture character, one slot for the sign and one for the dollar. 1000
    // in 999 has four digits for three positions and gives four # characters.
    const int width = int(intFmt.size() + (seenPoint ? 1 : 0) + decFmt.size() + 1 + (dollar ? 1 : 0));
    if (intDigits.size() > digitPositions)
        return QString(width, u'#');

    // Integer part, right to left; a 0 element forces digits from its position to the right.
    const qsizetype firstZero = intFmt.indexOf(u'0');
    QList<QChar> out(intFmt.size(), u' ');
    QList<bool> printed(intFmt.size(), false);
    qsizetype d = intDigits.size() - 1;
    // Digits are consumed from the last one backwards, and separators are passed over. In 9099 the
    // value 5 fills the last position, the two before it become 0 because they are not left of the
    // first 0 element, and the leading 9 stays blank.
    for (qsizetype i = intFmt.size() - 1; i >= 0; --i) {
        const QChar c = intFmt.at(i);
        if (c == u'9' || c == u'0') {
            if (d >= 0) {
                out[i] = intDigits.at(d--);
                printed[i] = true;
            } else if (firstZero >= 0 && i >= firstZero) {
                out[i] = u'0';
                printed[i] = true;
            }
        }
    }
    // Zero with no decimals still shows one digit.
    if (decimals == 0 && intDigits.isEmpty() && !printed.contains(true)) {
        // The zero goes into the rightmost 9 so that it lines up with other numbers in the same
        // picture: 0 in 999 gives two blanks and a 0, plus the sign slot.
        for (qsizetype i = intFmt.size() - 1; i >= 0; --i)
            if (intFmt.at(i) == u'9') {
                out[i] = u'0';
                printed[i] = true;
                break;
            }
    }
    // A separator is printed only when a digit stands to its left: 1234 in 9,999 keeps the comma,
    // while 234 gets a blank in its place, so the width does not change.
    bool digitLeft = false;
    for (qsizetype i = 0; i < intFmt.size(); ++i) {
        const QChar c = intFmt.at(i);
        if (c == u',' || c == u'G')
            out[i] = digitLeft ? (c == u',' ? u',' : nls.group) : u' ';
        else if (printed[i])
            digitLeft = true;
    }
    QString body;
    for (QChar c : out)
        body += c;
    if (seenPoint) {
        // dec starts with as many characters as decFmt, which is what makes the index into decFmt
        // valid. 1.5 in FM9.99 gives 1.5, but in FM9.90 it stays 1.50 because the last element is
        // a 0. The point itself is kept, so 1 in FM9.99 gives 1 and a point.
        QString dec = decDigits;
        if (fillMode) {
            // Fill mode drops the trailing zeros that 9 elements would print.
            while (!dec.isEmpty() && dec.endsWith(u'0') && decFmt.at(dec.size() - 1) == u'9')
                dec.chop(1);
        }
        body += pointChar + dec;
    }
    // Sign and dollar are inserted next to the first printed character, not at the left edge:
    // -12.5 in $999.99 becomes a blank followed by -$12.50.
    const qsizetype firstNonBlank = [&] {
        for (qsizetype i = 0; i < body.size(); ++i)
            if (body.at(i) != u' ')
                return i;
        return body.size();
    }();
    QString prefix = dollar ? QStringLiteral("$") : QString();
    QString result;
    if (leadingS) {
        result = body.left(firstNonBlank) + (negative ? u'-' : u'+') + prefix + body.mid(firstNonBlank);
    } else if (trailingS || trailingMI) {
        result = body.left(firstNonBlank) + prefix + body.mid(firstNonBlank)
                 + (negative ? u'-' : (trailingS ? u'+' : u' '));
    } else {
        // The sign slot: a minus right before the number, a blank at the far left otherwise.
        if (negative)
            result = body.left(firstNonBlank) + u'-' + prefix + body.mid(firstNonBlank);
        else
            result = u' ' + body.left(firstNonBlank) + prefix + body.mid(firstNonBlank);
    }
    // Trimming comes last because the blank sign slot, the blank of MI and the unused 9 positions
    // have all been added by now.
    if (fillMode)
        result = result.trimmed();
    return result;
}

// Copies quoted text and characters that are not letters, and replaces each element it recognises
// by the matching part of the date. Without a match it gives up on the whole format, so no partly
// formatted text is returned.
std::optional<QString> formatDate(double dayCount, const QString &format)
{
    const QDateTime dt = est03::datetime::fromDayCount(dayCount);
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    bool fill = false;
    // Captures fill by reference, so an FM met halfway changes the elements after it: day 7 prints
    // as 07 before FM and as 7 behind it.
    auto num = [&](int v, int width) {
        return fill ? QString::number(v) : QString::number(v).rightJustified(width, u'0');
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // Text in double quotes is copied as it stands, so its letters are not taken for elements.
        // A quote that is never closed makes the format invalid.
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        // Moves past the element only when it matches, so a failed try leaves i where it was and
        // the next spelling is tested at the same place.
        auto take = [&](QLatin1StringView el) {
            if (!startsWithCI(format, i, el))
                return false;
            i += el.size();
            return true;
        };
        // Copied before take() moves i, because caseLike needs the letters as the format spells
        // them. Nine characters are more than it looks at.
        const QString el = format.mid(i, 9);
        // The order of the tests matters where one element begins another: YYYY tested after YY
        // would print 2024 as 2424. FM is a switch, so on 7 March FMDD/FMMM gives 7/03.
        if (take(QLatin1String("FM"))) {
            fill = !fill;
        } else if (take(QLatin1String("YYYY")) || take(QLatin1String("RRRR"))) {
            out += num(date.year(), 4);
        } else if (take(QLatin1String("YYY"))) {
            out += QString::number(date.year() % 1000).rightJustified(3, u'0');
        } else if (take(QLatin1String("YY")) || take(QLatin1String("RR"))) {
            out += QString::number(date.year() % 100).rightJustified(2, u'0');
        } else if (take(QLatin1String("MONTH"))) {
            const QString name = caseLike(el, QLatin1String(monthNames[date.month() - 1]));
            // Nine is the length of SEPTEMBER, so full names take equal room in a column: MAY is
            // followed by six blanks unless fill mode is on.
            out += fill ? name : name.leftJustified(9, u' ');
        } else if (take(QLatin1String("MON"))) {
            out += caseLike(el, QLatin1String(monthNames[date.month() - 1]).left(3));
        } else if (take(QLatin1String("MM"))) {
            out += num(date.month(), 2);
        } else if (take(QLatin1String("MI"))) {
            out += num(time.minute(), 2);
        } else if (take(QLatin1String("DDD"))) {
            out += num(date.dayOfYear(), 3);
        } else if (take(QLatin1String("DD"))) {
            out += num(date.day(), 2);
        } else if (take(QLatin1String("DAY"))) {
            const QString name = caseLike(el, QLatin1String(dayNames[date.dayOfWeek() - 1]));
            out += fill ? name : name.leftJustified(9, u' ');
        } else if (take(QLatin1String("DY"))) {
            out += caseLike(el, QLatin1String(dayNames[date.dayOfWeek() - 1]).left(3));
        } else if (take(QLatin1String("D"))) {
            // The remainder turns Qt's 7 for Sunday into 1 and its 1 for Monday into 2.
            out += QString::number(date.dayOfWeek() % 7 + 1);   // Sunday is 1
        } else if (take(QLatin1String("HH24"))) {
            out += num(time.hour(), 2);
        } else if (take(QLatin1String("HH12")) || take(QLatin1String("HH"))) {
            const int h = time.hour() % 12;
            // Hours 0 and 12 both leave 0 and print as 12; 13 prints as 1, or 01 when padded.
            out += num(h == 0 ? 12 : h, 2);
        } else if (take(QLatin1String("SSSSS"))) {
            out += QString::number(time.msecsSinceStartOfDay() / 1000);
        } else if (take(QLatin1String("SS"))) {
            out += num(time.second(), 2);
        } else if (take(QLatin1String("AM")) || take(QLatin1String("PM"))) {
            // The format only marks the place; the time decides which of the two is printed, so a
            // format with PM shows AM at 9 in the morning.
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        } else if (take(QLatin1String("Q"))) {
            // Integer division groups the months by three: March gives 2 / 3 + 1 = 1 and April 3 /
            // 3 + 1 = 2.
            out += QString::number((date.month() - 1) / 3 + 1);
        } else if (take(QLatin1String("J"))) {
            out += QString::number(date.toJulianDay());
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Two cursors advance together, i through the format and t through the trimmed text. Parts the
// format does not name come from today's year and month, day 1 and midnight, so 03/2024 read as
// MM/YYYY is 1 March 2024 at 00:00.
std::optional<double> parseDate(const QString &textIn, const QString &format, double today, QString *error)
{
    const QString text = textIn.trimmed();
    const QDate now = est03::datetime::dateFromDayCount(today);
    int year = now.year(), month = now.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelveHour = false;
    qsizetype t = 0;
    auto fail = [&](const char *msg) -> std::optional<double> {
        if (error)
            *error = QString::fromLatin1(msg);
        return std::nullopt;
    };
    // Takes at most maxDigits digits and stops early at anything else, which lets DDMMYYYY split
    // 07032024 without separators. With no digit at the cursor it reports failure and leaves the
    // value untouched.
    auto readNumber = [&](int maxDigits, int *value) {
        qsizetype start = t;
        while (t < text.size() && t - start < maxDigits && text.at(t).isDigit())
            ++t;
        if (t == start)
            return false;
        *value = text.mid(start, t - start).toInt();
        return true;
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (!c.isLetterOrNumber()) {
            // Punctuation in the format matches any punctuation (or none) in the text.
            ++i;
            while (t < text.size() && !text.at(t).isLetterOrNumber())
                ++t;
            continue;
        }
        auto take = [&](QLatin1StringView el) {
            if (!startsWithCI(format, i, el))
                return false;
            i += el.size();
            return true;
        };
        int v = 0;
        if (take(QLatin1String("FM"))) {
            continue;
        } else if (take(QLatin1String("YYYY")) || take(QLatin1String("RRRR"))) {
            const qsizetype start = t;
            if (!readNumber(4, &v))
                return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
            // It is the number of digits that counts, not the value: 24 becomes 2024, while 0024
            // stays year 24.
            if (t - start <= 2)
                v += 2000;
            year = v;
        } else if (take(QLatin1String("YY")) || take(QLatin1String("RR"))) {
            if (!readNumber(2, &v))
                return fail("ORA-01861: literal does not match format string");
            // RR: the century closest to the current year.
            const int century = now.year() / 100 * 100;
            year = century + v;
            // The result lies between 49 years before today's year and 50 after it. With today in
            // 2024, 74 gives 2074 and 75 gives 1975; with today in 2060, 10 gives 2110.
            if (year - now.year() > 50)
                year -= 100;
            else if (now.year() - year >= 50)
                year += 100;
        } else if (take(QLatin1String("MONTH")) || take(QLatin1String("MON"))) {
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                const QString full = QLatin1String(monthNames[m]);
                // The full name is tried before its short form; otherwise MARCH would match as MAR
                // and leave CH in the text. Either form is accepted for both MONTH and MON.
                for (const QString &name : {full, full.left(3)}) {
                    if (text.mid(t, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                        month = m + 1;
                        t += name.size();
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                return fail("ORA-01843: not a valid month");
        } else if (take(QLatin1String("MM"))) {
            if (!readNumber(2, &v) || v < 1 || v > 12)
                return fail("ORA-01843: not a valid month");
            month = v;
        } else if (take(QLatin1String("MI"))) {
            if (!readNumber(2, &v) || v > 59)
                return fail("ORA-01851: minutes must be between 0 and 59");
            minute = v;
        } else if (take(QLatin1String("DD"))) {
            // Only a rough limit, since the month and year may still follow in the format. The
            // real length of the month is checked after the loop.
            if (!readNumber(2, &v) || v < 1 || v > 31)
                return fail("ORA-01847: day of month must be between 1 and last day of month");
            day = v;
        } else if (take(QLatin1String("HH24"))) {
            if (!readNumber(2, &v) || v > 23)
                return fail("ORA-01850: hour must be between 0 and 23");
            hour = v;
        } else if (take(QLatin1String("HH12")) || take(QLatin1String("HH"))) {
            if (!readNumber(2, &v) || v < 1 || v > 12)
                return fail("ORA-01849: hour must be between 1 and 12");
            // 12 becomes 0 so that adding 12 for PM works for each hour: 12 AM is 0, 12 PM is 12
            // and 1 PM is 13.
            hour = v % 12;
            twelveHour = true;
        } else if (take(QLatin1String("SS"))) {
            if (!readNumber(2, &v) || v > 59)
                return fail("ORA-01852: seconds must be between 0 and 59");
            second = v;
        } else if (take(QLatin1String("AM")) || take(QLatin1String("PM"))) {
            // The marker in the text decides, whichever of the two the format names. It is only
            // noted here because the hour may come later; the shift is made after the loop.
            if (startsWithCI(text, t, QLatin1String("PM")))
                pm = true;
            else if (!startsWithCI(text, t, QLatin1String("AM")))
                return fail("ORA-01855: AM/A.M. or PM/P.M. required");
            t += 2;
        } else {
            return fail("ORA-01821: date format not recognized");
        }
        if (t > text.size())
            break;
    }
    if (t < text.size())
        return fail("ORA-01830: date format picture ends before converting entire input string");
    if (twelveHour && pm)
        hour += 12;
    const QDate date(year, month, 1);
    // The first of the month is used to ask for the month's length, which refuses 31 April and 29
    // February 2023. Year 0 does not exist for QDate, so its length is 0 and each day fails here
    // too.
    if (day > date.daysInMonth())
        return fail("ORA-01839: date not valid for month specified");
    return est03::datetime::toDayCount(QDate(year, month, day), QTime(hour, minute, second));
}

std::optional<double> parseNumber(const QString &textIn, const NumericChars &nls)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString norm;
    norm.reserve(text.size());
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // isDigit() also accepts digits of other scripts; the second test keeps to ASCII. A sign
        // is accepted only as the first character or straight after the exponent's E, as in 1E-5.
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            norm += c;
        } else if ((c == u'+' || c == u'-') && (i == 0 || (seenExp && norm.endsWith(u'E')))) {
            norm += c;
        } else if (c == nls.decimal && !seenPoint && !seenExp) {
            seenPoint = true;
            norm += u'.';
        } else if ((c == u'e' || c == u'E') && seenDigit && !seenExp) {
            seenExp = true;
            norm += u'E';
        } else {
            // Group separators and inner blanks end here, so 1,234 is not a number while the
            // decimal character is a point.
            return std::nullopt;
        }
    }
    // Refuses text that stops too early: a lone sign or point has no digit, and 5E or 5E+ has no
    // exponent.
    if (!seenDigit || norm.endsWith(u'E') || norm.endsWith(u'+') || norm.endsWith(u'-'))
        return std::nullopt;
    bool ok = false;
    const double v = norm.toDouble(&ok);
    // A well-formed number can still be out of range for a double, as 1E400 is, and then counts as
    // no number.
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace plantdb::detail
