#pragma once

// Oracle's conversions between numbers, dates and text, as the built-ins need them.

#include <QString>

#include <optional>

namespace plantdb::detail {

struct NumericChars
{
    QChar decimal = u'.';
    QChar group = u',';
};

// TO_CHAR(n) without a format: no trailing zeros, no leading zero before the point.
QString numberToText(double value);

// TO_CHAR(n, fmt). Formats of 9, 0, ',', '.', G, D, S, MI, $, FM. A number too wide
// for the format gives '#' characters. Returns nullopt for a format it does not know.
std::optional<QString> formatNumber(double value, const QString &format, const NumericChars &nls);

// TO_CHAR(date, fmt) on a day count.
std::optional<QString> formatDate(double dayCount, const QString &format);

// TO_DATE(text, fmt): a day count, or nullopt with the ORA- message in *error.
std::optional<double> parseDate(const QString &text, const QString &format, double today, QString *error);

// TO_NUMBER(text): nullopt when the text is not a number.
std::optional<double> parseNumber(const QString &text, const NumericChars &nls);

// True when the format is a number format (it holds 9 or 0); date formats never do.
bool isNumberFormat(const QString &format);

} // namespace plantdb::detail
