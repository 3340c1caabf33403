/*
 * Turns numbers, dates and database values into the text a report prints. formatValue picks a path
 * by the type the value holds: dates go to the datetime helpers, numbers to formatNumber or
 * plainNumber, the rest to their own text. formatNumber splits the format into sections, parses
 * the one that applies, rounds the value to decimal digits held as text, and then dresses those
 * digits with separators, prefix and suffix. The functions share only the two separator constants,
 * so calls do not depend on each other.
 */
#include "platform/report/Format.h"

#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

#include <cmath>

namespace est03::report {

namespace {

const QChar kThousands = QLatin1Char('.');
const QChar kDecimal = QLatin1Char(',');

// Splits on ';' outside quoted texts.
QStringList sections(const QString &format)
{
    // The result has at least one entry, even for an empty format, and formatNumber relies on that
    // when it takes section 0. Quote characters stay in the pieces because parsePattern needs them
    // to tell literals from places.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// A parsed section: "#,0.000" gives grouping, intZeros 1 and decZeros 3 with empty prefix and
// suffix. Without any place the whole text lands in prefix and hasPlaces stays false.
struct NumberPattern
{
    QString prefix;
    QString suffix;
    int intZeros = 0;     // '0' places before the point
    int decZeros = 0;     // '0' places after the point
    int decHashes = 0;    // '#' places after the point
    bool grouping = false;
    bool hasPlaces = false;
};

NumberPattern parsePattern(const QString &section)
{
    NumberPattern p;
    bool afterPoint = false;
    bool seenPlace = false;
    QString pendingLiteral;   // literal text after the last place seen so far
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pendingLiteral += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool place = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (place) {
            if (!seenPlace) {
                p.prefix = pendingLiteral;
                seenPlace = true;
            }
            // Literal text between two places is dropped; only what follows the last place
            // survives, as the suffix.
            pendingLiteral.clear();
            if (afterPoint) {
                if (c == QLatin1Char('0'))
                    ++p.decZeros;
                else
                    ++p.decHashes;
            } else if (c == QLatin1Char('0')) {
                // A '#' before the point counts for nothing here: only '0' sets a minimum number
                // of integer digits.
                ++p.intZeros;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            if (!seenPlace) {
                p.prefix = pendingLiteral;
                seenPlace = true;
            }
            pendingLiteral.clear();
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            // A comma among (or just before) the integer places groups thousands.
            if (!seenPlace) {
                p.prefix = pendingLiteral;
                seenPlace = true;
            }
            pendingLiteral.clear();
            p.grouping = true;
        } else {
            pendingLiteral += c;
        }
    }
    p.hasPlaces = seenPlace;
    if (seenPlace)
        p.suffix = pendingLiteral;
    else
        p.prefix = pendingLiteral;
    return p;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places, read from
// 15 significant digits so that binary noise (2.675 = 2.67499...) does not decide.
void roundDecimal(double value, int decimals, QString *intPart, QString *fracPart)
{
    // One digit before the point and 14 after make the 15 significant digits. For 2.675 to 2
    // places, keep is 3 and digits[3] is '5', so 267 becomes 268 and splits into "2" and "68".
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);   // d.ddddddddddddddde+XX
    const int ePos = e.indexOf('e');
    QByteArray digits = e.left(ePos);
    digits.remove(1, 1);
    const int exponent = e.mid(ePos + 1).toInt();
    // digits[k] has weight 10^(exponent - k); keep places down to 10^-decimals.
    const int keep = exponent + 1 + decimals;   // number of leading digits kept
    QByteArray kept;
    // The first significant digit lies below the last place kept. 0.005 to 2 places has keep 0 and
    // a leading '5', giving "0" and "01"; with keep below 0 the value is under a tenth of that
    // place and gives zero.
    if (keep <= 0) {
        const bool roundUp = keep == 0 && digits.at(0) >= '5';
        kept = roundUp ? QByteArray("1") : QByteArray("0");
        // kept has weight 10^-decimals for its last digit.
        QByteArray all = kept;
        while (all.size() < decimals + 1)
            all.prepend('0');
        *intPart = QString::fromLatin1(all.left(all.size() - decimals));
        *fracPart = QString::fromLatin1(all.right(decimals));
    } else {
        // Large values need more digits than the 15 available; the padding also guarantees that
        // digits.at(keep) exists.
        while (digits.size() < keep + 1)
            digits.append('0');
        kept = digits.left(keep);
        if (digits.at(keep) >= '5') {
            // The carry runs left through nines. 9.995 to 2 places turns "999" into "000", then
            // "1000", which splits into "10" and "00" because the fraction is counted from the
            // right.
            int i = kept.size() - 1;
            while (i >= 0 && kept[i] == '9') {
                kept[i] = '0';
                --i;
            }
            if (i < 0)
                kept.prepend('1');
            else
                kept[i] = char(kept[i] + 1);
        }
        QByteArray all = kept;
        while (all.size() < decimals + 1)
            all.prepend('0');
        *intPart = QString::fromLatin1(all.left(all.size() - decimals));
        *fracPart = QString::fromLatin1(all.right(decimals));
    }
    // strip leading zeros of the integer part (keep one)
    while (intPart->size() > 1 && intPart->at(0) == QLatin1Char('0'))
        intPart->remove(0, 1);
}

QString applyPattern(const NumberPattern &p, const QString &intDigits, const QString &fracDigits)
{
    // A lone zero is dropped so that the '0' places decide whether it shows: 0.5 prints ",50"
    // under "#.00" but "0,50" under "0.00".
    QString intPart = intDigits == QLatin1String("0") ? QString() : intDigits;
    while (intPart.size() < p.intZeros)
        intPart.prepend(QLatin1Char('0'));
    // Grouping comes after the zero fill, so filled zeros are grouped too: 12 under "0,000" prints
    // "0.012".
    if (p.grouping && intPart.size() > 3) {
        QString grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += kThousands;
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    QString frac = fracDigits;
    // Only '#' places lose their trailing zeros: under "0.0##", 1.5 has the fraction "500" and
    // prints "1,5". When nothing is left, the decimal comma goes as well.
    while (frac.size() > p.decZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = p.prefix + intPart;
    if (!frac.isEmpty())
        out += kDecimal + frac;
    return out + p.suffix;
}

bool isZeroText(const QString &text, double *number)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (number)
        *number = v;
    return ok && v == 0.0;
}

QString plainNumber(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // The bound keeps the cast within qint64 and prints whole values without an exponent.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'g', 15);
        s.replace(QLatin1Char('.'), kDecimal);
        return s;
    }
    return v.toString();
}

} // namespace

// Bool is not in the list, so false prints as text and is not blanked as a zero.
bool isNumericType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString formatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return QString();
    const QStringList secs = sections(format);
    const NumberPattern positive = parsePattern(secs.at(0));
    const int decimals = positive.decZeros + positive.decHashes;

    QString intDigits, fracDigits;
    roundDecimal(value, decimals, &intDigits, &fracDigits);
    // Zero is judged after rounding by the positive section, so -0.004 under "0.00;-0.00" prints
    // "0,00" with no sign.
    const bool roundsToZero = intDigits == QLatin1String("0") && fracDigits.count(QLatin1Char('0')) == fracDigits.size();

    if (roundsToZero && secs.size() >= 3 && !secs.at(2).isEmpty()) {
        const NumberPattern zero = parsePattern(secs.at(2));
        // A zero section of plain text replaces the number: "0;-0;-" prints "-".
        if (!zero.hasPlaces)
            return zero.prefix;
        QString i, f;
        roundDecimal(0, zero.decZeros + zero.decHashes, &i, &f);
        return applyPattern(zero, i, f);
    }
    if (value < 0 && !roundsToZero) {
        if (secs.size() >= 2 && !secs.at(1).isEmpty()) {
            // The negative section may have other decimal places, so the value is rounded again
            // for it. -1234.5 under "#,0;(#,0)" prints "(1.235)".
            const NumberPattern negative = parsePattern(secs.at(1));
            QString i, f;
            roundDecimal(value, negative.decZeros + negative.decHashes, &i, &f);
            return applyPattern(negative, i, f);
        }
        // Without a negative section the sign goes before the prefix as well: -5 under "Total:0"
        // prints "-Total:5".
        return QLatin1Char('-') + applyPattern(positive, intDigits, fracDigits);
    }
    return applyPattern(positive, intDigits, fracDigits);
}

bool isZeroValue(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (isNumericType(value))
        return value.toDouble() == 0.0;
    if (value.typeId() == QMetaType::QString)
        return isZeroText(value.toString(), nullptr);
    return false;
}

QString formatValue(const QVariant &value, const QString &format, bool blankWhenZero)
{
    // Tested first, since a null number would convert to 0 and print as one.
    if (value.isNull() || !value.isValid())
        return QString();
    if (blankWhenZero && isZeroValue(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return format.isEmpty() ? datetime::dateTimeText(dt) : datetime::formatDateTime(dt, format);
    }
    case QMetaType::QDate:
        return datetime::formatDate(value.toDate(), format.isEmpty() ? datetime::shortDateFormat() : format);
    case QMetaType::QTime:
        return datetime::formatTime(value.toTime(), format.isEmpty() ? datetime::longTimeFormat() : format);
    default:
        break;
    }
    if (isNumericType(value)) {
        // Must come before formatNumber, which would copy the letters of a date format out as
        // literal text.
        if (datetime::isDateFormat(format))
            return datetime::formatDateTime(datetime::fromDayCount(value.toDouble()), format);
        if (!format.isEmpty())
            return formatNumber(value.toDouble(), format);
        return plainNumber(value);
    }
    return value.toString();
}

} // namespace est03::report
