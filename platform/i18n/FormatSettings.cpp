/*
 * Turns dates and numbers into text and parses numbers back, by the formats and separator held in
 * the settings. Numbers go through point-decimal form both ways, with the separator swapped in
 * last or out first.
 */
#include "FormatSettings.h"

#include <QLocale>

#include <cmath>

namespace est03::i18n {

FormatSettings &defaultFormatSettings()
{
    // Built on the first call; a later change of the system locale does not reach it.
    static FormatSettings settings = [] {
        FormatSettings s;
        const QString dp = QLocale::system().decimalPoint();
        s.decimalSeparator = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
        return s;
    }();
    return settings;
}

QString FormatSettings::dateToText(const QDate &date) const
{
    return datetime::formatDate(date, shortDateFormat);
}

QString FormatSettings::dateTimeToText(const QDateTime &dateTime) const
{
    QString text = dateToText(dateTime.date());
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + datetime::formatTime(dateTime.time(), longTimeFormat);
    return text;
}

QString FormatSettings::floatToText(double value) const
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3.
    QString text = QString::number(value, 'g', 15);
    if (decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

bool FormatSettings::textToFloat(const QString &text, double *value) const
{
    QString t = text.trimmed();
    // With a comma separator, "1,5" and "1.5" both give 1.5, while "1.234,5" becomes "1.234.5" and
    // fails.
    if (decimalSeparator != QLatin1Char('.'))
        t.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

} // namespace est03::i18n
