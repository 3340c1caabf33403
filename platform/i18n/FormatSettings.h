#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace est03::i18n {

// The library's default format settings: what a date or number becomes when the library
// turns it into text without a format of its own. Formats are written as the plant's
// people know them: d, m, y for the date, h, n, s for the time ("dd/mm/yyyy hh:nn").
struct FormatSettings
{
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar decimalSeparator;   // the workstation's

    QString dateToText(const QDate &date) const;
    // The date, followed by the time when the value has one.
    QString dateTimeToText(const QDateTime &dateTime) const;
    QString floatToText(double value) const;
    // Accepts the workstation's separator and the point; false when the text is no number.
    bool textToFloat(const QString &text, double *value) const;
};

FormatSettings &defaultFormatSettings();

// "dd/mm/yyyy hh:nn" → the Qt pattern "dd/MM/yyyy HH:mm". A run of m right after an h
// run means minutes.
QString toQtDateTimePattern(const QString &format);
QString formatDateTime(const QString &format, const QDateTime &dateTime);

} // namespace est03::i18n
