#pragma once

#include "platform/datetime/DateFormat.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace est03::i18n {

// The library's default format settings: what a date or number becomes when the library
// turns it into text without a format of its own. Date formats are those of
// platform/datetime/DateFormat.h ("dd/mm/yyyy hh:nn").
struct FormatSettings
{
    QString shortDateFormat = datetime::shortDateFormat();
    QString longTimeFormat = datetime::longTimeFormat();
    QChar decimalSeparator;   // the workstation's

    QString dateToText(const QDate &date) const;
    // The date, followed by the time when the value has one.
    QString dateTimeToText(const QDateTime &dateTime) const;
    QString floatToText(double value) const;
    // Accepts the workstation's separator and the point; false when the text is no number.
    bool textToFloat(const QString &text, double *value) const;
};

FormatSettings &defaultFormatSettings();

} // namespace est03::i18n
