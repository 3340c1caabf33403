#include "FormatSettings.h"

#include <QLocale>

#include <cmath>

namespace est03::i18n {

FormatSettings &defaultFormatSettings()
{
    static FormatSettings settings = [] {
        FormatSettings s;
        const QString dp = QLocale::system().decimalPoint();
        s.decimalSeparator = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
        return s;
    }();
    return settings;
}

QString toQtDateTimePattern(const QString &format)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lc = c.toLower();
        QString piece;
        if (lc == QLatin1Char('d') || lc == QLatin1Char('y') || lc == QLatin1Char('s')) {
            piece = QString(run, lc);
        } else if (lc == QLatin1Char('m')) {
            piece = QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            piece = QString(run, QLatin1Char('H'));
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            piece = QString(run, QLatin1Char('m'));
            afterHour = false;
        } else if (c.isLetter()) {
            piece = QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        } else {
            piece = format.mid(i, run);
        }
        out += piece;
        i += run;
    }
    return out;
}

QString formatDateTime(const QString &format, const QDateTime &dateTime)
{
    return QLocale::c().toString(dateTime, toQtDateTimePattern(format));
}

QString FormatSettings::dateToText(const QDate &date) const
{
    return QLocale::c().toString(date, toQtDateTimePattern(shortDateFormat));
}

QString FormatSettings::dateTimeToText(const QDateTime &dateTime) const
{
    QString text = dateToText(dateTime.date());
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale::c().toString(dateTime.time(), toQtDateTimePattern(longTimeFormat));
    return text;
}

QString FormatSettings::floatToText(double value) const
{
    QString text = QString::number(value, 'g', 15);
    if (decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

bool FormatSettings::textToFloat(const QString &text, double *value) const
{
    QString t = text.trimmed();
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
