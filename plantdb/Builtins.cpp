// The Oracle built-ins that the statements use, with Oracle's results where SQLite's
// own functions differ: the empty string is NULL, UPPER/LOWER cover all of Unicode,
// SUBSTR counts positions as Oracle does, LIKE is case-sensitive.

#include "plantdb/ConnectionState.h"
#include "plantdb/Decimal.h"
#include "plantdb/OracleFormat.h"
#include "plantdb/PlantDb.h"
#include "plantdb/SqliteUtil.h"
#include "platform/datetime/DayCount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace plantdb::detail {

namespace {

// Gives a SQLite connection functions that answer as Oracle's do. registerBuiltins adds each row
// of the builtins table, then SUM and AVG, ORA_SINGLE_ROW and a trace hook. The functions read
// their arguments mostly through isNullish, numberOf and textOf and answer mostly through
// resultNumber and resultText, which keeps the rules for NULL and numbers alike. On bad input a
// function sets an error on the context and returns at once, so that no ordinary result follows
// it. Number characters, date format, user and clock come from the connection's shared
// ConnectionState, whose clock the trace hook discards when a new outer statement starts.
const char invalidNumber[] = "ORA-01722: invalid number";

// The type is tested before the length, so that only text can be empty in this sense: the number 0
// and an empty blob are values.
bool isNullish(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return true;
    return t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0;
}

// Looks at the stored type alone. The text '12' is not numeric here, and functions that accept it
// go on to numberOf.
bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// sqlite3_value_text is called before sqlite3_value_bytes because the first may convert the value,
// and the length must be that of the converted text. A NULL gives a null QString.
QString rawText(sqlite3_value *v)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

// Whole results go out as integers, so 3.0 becomes 3 while 2.5 stays a float. The bound lies just
// under 2^53, up to which a double holds each whole number exactly; larger ones stay floats.
void resultNumber(sqlite3_context *ctx, double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(v));
    else
        sqlite3_result_double(ctx, v);
}

// Passes a value on, the empty string as NULL.
void resultValue(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNullish(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

// Oracle's equality of DECODE: NULL matches NULL; the expression and the searches
// compare as the type of the first search: as text when it is text, as numbers otherwise.
bool decodeEquals(sqlite3_value *a, sqlite3_value *b, bool asText)
{
    const bool an = isNullish(a), bn = isNullish(b);
    // Two NULLs match and one NULL alone does not, so after this line both sides hold a value and
    // textOf can be dereferenced.
    if (an || bn)
        return an && bn;
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // Compared as 64-bit integers, since as doubles two different integers above 2^53 could come
    // out equal.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    // The kind of comparison matters: '01' and 1 differ as text but are equal as numbers.
    if (asText && (isNumeric(a) || isNumeric(b)))
        return *textOf(a) == *textOf(b);
    if (isNumeric(a) || isNumeric(b)) {
        bool badA = false, badB = false;
        const NumericChars nls;
        const auto x = numberOf(a, nls, &badA), y = numberOf(b, nls, &badB);
        // The bad flags are not looked at: a side that yields no number is simply no match, and
        // the search goes on instead of raising an error.
        return x && y && *x == *y;
    }
    // Neither side is a number here, so the bytes decide, upper and lower case apart.
    const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
    return na == nb && std::memcmp(sqlite3_value_text(a), sqlite3_value_text(b), size_t(na)) == 0;
}

void fnDecode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // DECODE is registered for any number of arguments, so SQLite does not check the count and
    // this test must come before argv[1] and argv[2] are read.
    if (argc < 3) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    sqlite3_value *chosen = nullptr;
    // Fixed once from the first search, so each later pair is compared in the same way.
    const bool asText = sqlite3_value_type(argv[1]) == SQLITE_TEXT && !isNullish(argv[1]);
    int i = 1;
    // Steps over pairs of search and result. In DECODE(x, 1, 'a', 2, 'b', 'c') argc is 6, the
    // pairs start at 1 and 3, and the loop ends with i at 5.
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i], asText)) {
            chosen = argv[i + 1];
            break;
        }
    }
    // An argument is left over only when argc is even. In the example above that is argv[5], the
    // 'c'; without it argc is 5, i ends at 5, and no match gives NULL.
    if (!chosen && i < argc && (argc - 1) % 2 == 1)
        chosen = argv[argc - 1];   // the default
    if (!chosen || isNullish(chosen)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The result takes the type of the first result: a number chosen beside text results is text.
    if (sqlite3_value_type(argv[2]) == SQLITE_TEXT && !isNullish(argv[2]) && isNumeric(chosen)) {
        resultText(ctx, *textOf(chosen));
        return;
    }
    // ... and a text chosen beside a number is read as a number.
    if (isNumeric(argv[2]) && sqlite3_value_type(chosen) == SQLITE_TEXT) {
        bool bad = false;
        // chosen is known not to be empty here, so numberOf either gives a number or sets bad, and
        // the dereference below holds.
        const auto n = numberOf(chosen, stateOf(ctx).nls, &bad);
        if (bad)
            sqlite3_result_error(ctx, invalidNumber, -1);
        else
            resultNumber(ctx, *n);
        return;
    }
    // Also reached when the first result is NULL: it sets no type, and the chosen value keeps its
    // own.
    sqlite3_result_value(ctx, chosen);
}

// The second argument answers for a value and the third for NULL; resultValue turns a chosen empty
// text into NULL as well.
void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNullish(argv[0]) ? argv[2] : argv[1]);
}

// The divisor of every "/" of a statement: Oracle raises an error where SQLite gives NULL.
void fnDivisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool bad = false;
    const auto n = numberOf(argv[0], stateOf(ctx).nls, &bad);
    if (bad)
        sqlite3_result_error(ctx, invalidNumber, -1);
    else if (!n)
        sqlite3_result_null(ctx);
    else if (*n == 0)
        sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
    else if (isNumeric(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else
        resultNumber(ctx, *n);
}

// A computed number as the decimal it stands for, where a comparison needs it.
void fnDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Floats alone can carry binary noise from a calculation; integers, text and NULL pass
    // unchanged.
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        resultNumber(ctx, decimalValue(sqlite3_value_double(argv[0])));
    else
        sqlite3_result_value(ctx, argv[0]);
}

// GREATEST and LEAST: NULL when any argument is; compared as the first argument's type
// (numbers, or text by its characters), the others converted to it.
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool greatest)
{
    // This pass over all arguments comes first so that the dereferences below meet no NULL,
    // wherever it stands in the list.
    for (int i = 0; i < argc; ++i) {
        if (isNullish(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // The first argument sets the rule: GREATEST(2, '10') compares numbers and gives 10, while
    // GREATEST('2', '10') compares text and gives '2'.
    if (isNumeric(argv[0])) {
        int best = 0;
        double bestValue = 0;
        for (int i = 0; i < argc; ++i) {
            bool bad = false;
            const auto n = numberOf(argv[i], stateOf(ctx).nls, &bad);
            if (bad) {
                sqlite3_result_error(ctx, invalidNumber, -1);
                return;
            }
            // The first argument is taken without a comparison, which makes the starting value of
            // bestValue irrelevant. The strict comparison keeps the earlier of two equal
            // arguments.
            if (i == 0 || (greatest ? *n > bestValue : *n < bestValue)) {
                best = i;
                bestValue = *n;
            }
        }
        // The winning argument itself is returned when it is a number, so its type and all its
        // digits survive; a winning text goes out as the number it was compared as.
        if (isNumeric(argv[best]))
            sqlite3_result_value(ctx, argv[best]);
        else
            resultNumber(ctx, bestValue);
        return;
    }
    QString best;
    for (int i = 0; i < argc; ++i) {
        const QString t = *textOf(argv[i]);
        if (i == 0 || (greatest ? t > best : t < best))
            best = t;
    }
    resultText(ctx, best);
}

void fnGreatest(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme(ctx, argc, argv, true);
}

void fnLeast(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme(ctx, argc, argv, false);
}

// Date arguments of the month built-ins: a day count, and its time of day kept apart.
struct DayAndTime
{
    QDate date;
    // Fraction of a day, from 0 up to but not including 1: 0.5 is noon.
    double time = 0;
};

// An empty result has two meanings: the argument is NULL and nothing has been set on the context,
// or its text could not be read and the error is already set. Callers tell them apart with
// isNullish.
std::optional<DayAndTime> dateArg(sqlite3_context *ctx, sqlite3_value *v)
{
    ConnectionState &st = stateOf(ctx);
    double days = 0;
    if (isNullish(v))
        return std::nullopt;
    if (isNumeric(v)) {
        days = sqlite3_value_double(v);
    } else {
        QString error;
        // Text is read by the session's date format, since these functions take no format of their
        // own.
        const auto d = parseDate(rawText(v), st.nlsDateFormat, statementClock(st), &error);
        if (!d) {
            sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
            return std::nullopt;
        }
        days = *d;
    }
    // floor, unlike trunc, keeps the time positive for day counts below zero: -1.25 becomes day -2
    // with time 0.75.
    const double whole = std::floor(days);
    return DayAndTime{est03::datetime::fromDayCount(whole).date(), days - whole};
}

bool isLastDay(const QDate &d)
{
    return d.day() == d.daysInMonth();
}

// ADD_MONTHS keeps the end of the month: the last day of February plus one month is 31 March.
void fnAddMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool bad = false;
    const auto n = numberOf(argv[1], stateOf(ctx).nls, &bad);
    if (bad) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    const auto d = dateArg(ctx, argv[0]);
    if (!d || !n) {
        if (!d && !isNullish(argv[0]))
            return;   // the error is set
        sqlite3_result_null(ctx);
        return;
    }
    // Moves from the first of the month, a day that each month has, so the day can be settled
    // separately below. The count loses its fraction towards zero: 1.9 adds one month and -1.9
    // takes one away.
    const QDate first = QDate(d->date.year(), d->date.month(), 1).addMonths(int(std::trunc(*n)));
    // 28 February 2023 is a month end, so one month later is 31 March. 30 January 2023 is not, so
    // one month later is the smaller of 30 and 28, 28 February.
    const int day = isLastDay(d->date) ? first.daysInMonth() : std::min(d->date.day(), first.daysInMonth());
    resultNumber(ctx, est03::datetime::toDayCount(QDate(first.year(), first.month(), day)) + d->time);
}

// The time of day is kept: noon on 15 February 2024 gives noon on 29 February. If dateArg failed
// on unreadable text, its error stands and nothing more is set.
void fnLastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = dateArg(ctx, argv[0]);
    if (!d) {
        if (isNullish(argv[0]))
            sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, est03::datetime::toDayCount(QDate(d->date.year(), d->date.month(), d->date.daysInMonth())) + d->time);
}

// Whole months when the days of the month agree or both are month ends; otherwise the
// rest counts in 31-day months, time of day included.
void fnMonthsBetween(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto a = dateArg(ctx, argv[0]);
    // The second date is read only when the first was, so an error from the first is not
    // overwritten by one from the second.
    const auto b = a ? dateArg(ctx, argv[1]) : std::nullopt;
    if (!a || !b) {
        if (isNullish(argv[0]) || isNullish(argv[1]))
            sqlite3_result_null(ctx);
        return;
    }
    // Counts calendar months whatever the days, and is negative when the first date is in the
    // earlier month.
    const int months = (a->date.year() - b->date.year()) * 12 + a->date.month() - b->date.month();
    // In this case the time of day plays no part. 31 March and 28 February 2023 are both month
    // ends and give exactly 1.
    if (a->date.day() == b->date.day() || (isLastDay(a->date) && isLastDay(b->date))) {
        sqlite3_result_int64(ctx, months);
        return;
    }
    // The rest may be negative and then takes from the months. 15 March against 1 January gives 2
    // + 14/31, about 2.45; 1 March against 15 January gives 2 - 14/31, about 1.55.
    const double rest = (a->date.day() + a->time - b->date.day() - b->time) / 31.0;
    resultNumber(ctx, decimalValue(months + rest));
}

// The value of a scalar sub-select: Oracle raises an error when it returns several rows.
struct SingleRow
{
    // A copy owned by this struct, made by the step and freed by the final function.
    sqlite3_value *value;
    // Marks the row itself and not its value, so a first row holding NULL counts as a row too.
    bool seen;
};

void fnSingleRowStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *acc = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!acc) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (acc->seen) {
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
        return;
    }
    acc->seen = true;
    // The argument is valid only during this call, so the value must be duplicated to last until
    // the end of the group.
    acc->value = sqlite3_value_dup(argv[0]);
}

void fnSingleRowFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the existing memory without allocating any. It is null when no row came,
    // which makes an empty sub-select NULL.
    auto *acc = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || !acc->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite takes its own copy of the value here, so the held one can be freed right after.
    sqlite3_result_value(ctx, acc->value);
    sqlite3_value_free(acc->value);
}

// The replacement passes through resultValue too, so an empty text given as the second argument
// still ends as NULL.
void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

// Whole places of a ROUND or TRUNC; *bad for text that is not a number.
std::optional<int> placesOf(sqlite3_value *v, const NumericChars &nls, bool *bad)
{
    const auto n = numberOf(v, nls, bad);
    if (!n)
        return std::nullopt;
    // The clamp keeps the conversion to int in range. A double spans roughly 1e-324 to 1e308, so
    // more than 400 places either way would change nothing.
    return int(std::clamp(std::trunc(*n), -400.0, 400.0));
}

// TRUNC(n) and TRUNC(date) at whole units. Day counts have a fraction that is clearly
// below one; only a value within rounding noise of the next whole goes the decimal way.
double truncWhole(double v)
{
    const double t = std::trunc(v);
    // 45000.75 differs from 45000 by 0.75 and takes the quick way. 2.9999999999999996 differs from
    // 2 by almost 1, so the decimal form decides whether it stands for 3. Values from 1e9 up go
    // the decimal way as well.
    if (std::fabs(v) < 1e9 && std::fabs(v - t) < 1 - 1e-6)
        return t;
    return Decimal::of(v).truncated(0).toDouble();
}

// A date cut (or rounded) to the day, month or year of a format; nullopt for an unknown format.
std::optional<double> dateToFormat(double v, const QString &format, bool round)
{
    const QString fmt = format.trimmed().toUpper();
    const QDate d = est03::datetime::fromDayCount(v).date();
    // Rounding to the day turns at noon: 45000.5 becomes 45001, and 45000.4 becomes 45000.
    if (fmt == QLatin1String("DD") || fmt == QLatin1String("DDD") || fmt == QLatin1String("J"))
        return round ? std::floor(v + 0.5) : std::floor(v);
    if (fmt == QLatin1String("MM") || fmt == QLatin1String("MON") || fmt == QLatin1String("MONTH")) {
        const QDate first(d.year(), d.month(), 1);
        // Rounding moves on from the 16th, whatever the length of the month: 16 March gives 1
        // April, 15 March gives 1 March. Without rounding it is the first of the month.
        return est03::datetime::toDayCount(round && d.day() >= 16 ? first.addMonths(1) : first);
    }
    if (fmt == QLatin1String("YYYY") || fmt == QLatin1String("YY") || fmt == QLatin1String("YEAR")
        || fmt == QLatin1String("RRRR") || fmt == QLatin1String("RR")) {
        const QDate first(d.year(), 1, 1);
        // Rounding moves on from July: 1 July 2023 gives 1 January 2024, and 30 June gives 1
        // January 2023.
        return est03::datetime::toDayCount(round && d.month() >= 7 ? first.addYears(1) : first);
    }
    return std::nullopt;
}

// ROUND and TRUNC of numbers at any places, and of dates with a format.
void roundOrTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool round)
{
    ConnectionState &st = stateOf(ctx);
    bool bad = false;
    // Dates are day counts, so a date argument is read as a number like any other, and the second
    // argument settles which is meant.
    const auto v = numberOf(argv[0], st.nls, &bad);
    if (bad) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    // A NULL second argument gives NULL, unlike a missing one. With this passed, the places read
    // below cannot be empty.
    if (!v || (argc > 1 && isNullish(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1) {
        resultNumber(ctx, round ? Decimal::of(*v).rounded(0).toDouble() : truncWhole(*v));
        return;
    }
    // A number, or text that reads as one, gives the places; other text is taken as a date format.
    // TRUNC(x, '2') therefore cuts a number to two places and TRUNC(x, 'MM') cuts a date to its
    // month.
    if (isNumeric(argv[1]) || parseNumber(rawText(argv[1]), st.nls)) {
        const auto places = placesOf(argv[1], st.nls, &bad);
        const Decimal d = Decimal::of(*v);
        resultNumber(ctx, (round ? d.rounded(*places) : d.truncated(*places)).toDouble());
        return;
    }
    if (const auto date = dateToFormat(*v, rawText(argv[1]), round))
        resultNumber(ctx, *date);
    else
        sqlite3_result_error(ctx, "ORA-01898: too many precision specifiers", -1);
}

void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    roundOrTrunc(ctx, argc, argv, false);
}

void fnRoundNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    roundOrTrunc(ctx, argc, argv, true);
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // statementClock is shared through the connection state, so two calls in one statement get the
    // same time until traceHook discards it.
    sqlite3_result_double(ctx, statementClock(stateOf(ctx)));
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray &user = stateOf(ctx).userUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the buffer belongs to the connection
    // state and not to this call.
    sqlite3_result_text(ctx, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

// The session's date format, for a date written as text without one of its own.
void fnNlsDateFormat(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, stateOf(ctx).nlsDateFormat);
}

void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ConnectionState &st = stateOf(ctx);
    if (isNullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A missing format and a NULL format differ: TO_CHAR(x) gives the plain text of x, TO_CHAR(x,
    // NULL) gives NULL.
    if (argc == 1 || isNullish(argv[1])) {
        if (argc > 1) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, *textOf(argv[0]));
        return;
    }
    const QString fmt = rawText(argv[1]);
    // The format decides between number and date, since the value cannot: a date is stored as a
    // number too. The same 45000 is written as a day under a date format and as digits under a
    // number format.
    if (isNumberFormat(fmt)) {
        bool bad = false;
        const auto v = numberOf(argv[0], st.nls, &bad);
        if (bad) {
            sqlite3_result_error(ctx, invalidNumber, -1);
            return;
        }
        const auto s = formatNumber(*v, fmt, st.nls);
        if (!s) {
            sqlite3_result_error(ctx, "ORA-01481: invalid number format model", -1);
            return;
        }
        resultText(ctx, *s);
        return;
    }
    double days = 0;
    if (isNumeric(argv[0])) {
        days = sqlite3_value_double(argv[0]);
    } else {
        QString error;
        // A text under a date format is first read with the session's format and then written with
        // the requested one.
        const auto d = parseDate(rawText(argv[0]), st.nlsDateFormat, statementClock(st), &error);
        if (!d) {
            sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
            return;
        }
        days = *d;
    }
    const auto s = formatDate(days, fmt);
    if (!s) {
        sqlite3_result_error(ctx, "ORA-01821: date format not recognized", -1);
        return;
    }
    resultText(ctx, *s);
}

// A number comes back unchanged whatever the format, which is looked at for text alone.
void fnToNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ConnectionState &st = stateOf(ctx);
    if (isNullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (argc == 1) {
        // A short cut for text without a format. Where fastNumber gives no answer, the full parse
        // below decides, so an empty result here is not yet an error.
        if (auto fast = fastNumber(argv[0], st.nls)) {
            resultNumber(ctx, *fast);
            return;
        }
    }
    QString text = rawText(argv[0]);
    // A copy, so that the change of the decimal character below lasts for this call and leaves the
    // session's setting alone.
    NumericChars nls = st.nls;
    if (argc > 1 && !isNullish(argv[1])) {
        // With a format, group separators and currency signs are read over.
        const QString fmt = rawText(argv[1]).toUpper();
        // A format with D reads the session's decimal character, one without D reads a point.
        // TO_NUMBER('$1,234.50', '9,999.99') has neither D nor G, so the commas and the $ are
        // dropped and 1234.50 is read.
        if (!fmt.contains(u'D'))
            nls.decimal = u'.';
        text.remove(fmt.contains(u'G') ? nls.group : QChar(u','));
        text.remove(u'$');
    }
    const auto v = parseNumber(text, nls);
    if (!v) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    resultNumber(ctx, *v);
}

void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ConnectionState &st = stateOf(ctx);
    if (isNullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is taken as a day count already, so TO_DATE of a date column changes nothing and
    // ignores the format.
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    // A missing and a NULL format both fall back to the session's date format.
    const QString fmt = (argc > 1 && !isNullish(argv[1])) ? rawText(argv[1]) : st.nlsDateFormat;
    QString error;
    const auto d = parseDate(rawText(argv[0]), fmt, statementClock(st), &error);
    if (!d) {
        sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
        return;
    }
    resultNumber(ctx, *d);
}

// Text as code points, so that positions count characters as Oracle does.
std::u32string codePoints(const QString &s)
{
    const QList<uint> ucs = s.toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

QString fromCodePoints(const std::u32string &s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    ConnectionState &st = stateOf(ctx);
    const auto s = textOf(argv[0]);
    bool bad = false;
    const auto n = numberOf(argv[1], st.nls, &bad);
    if (bad) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    // The default blank applies when the argument is missing; a pad text given as NULL makes the
    // result NULL.
    const auto padText = argc > 2 ? textOf(argv[2]) : std::optional<QString>(QStringLiteral(" "));
    if (!s || !n || !padText || *n < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    const size_t width = size_t(std::trunc(*n));
    std::u32string text = codePoints(*s);
    const std::u32string filler = codePoints(*padText);
    // Text that is too long loses its right end for both functions: LPAD('abcdef', 4) is 'abcd'.
    if (text.size() >= width) {
        text.resize(width);
    } else {
        std::u32string fill;
        // Ends only if the filler holds a character, so it relies on the NULL test above having
        // turned away an empty pad text.
        while (fill.size() < width - text.size())
            fill += filler;
        // Whole copies of the filler can overshoot, so it is cut to size: LPAD('7', 5, 'abc')
        // builds 'abcabc', keeps 'abca' and gives 'abca7'.
        fill.resize(width - text.size());
        text = left ? fill + text : text + fill;
    }
    resultText(ctx, fromCodePoints(text));
}

void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad(ctx, argc, argv, false);
}

void fnSubstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ConnectionState &st = stateOf(ctx);
    const auto s = textOf(argv[0]);
    bool bad1 = false, bad2 = false;
    const auto pos = numberOf(argv[1], st.nls, &bad1);
    // len is empty both for a missing and for a NULL length; argc tells them apart below, where
    // only the NULL one gives a NULL result.
    const auto len = argc > 2 ? numberOf(argv[2], st.nls, &bad2) : std::optional<double>();
    if (bad1 || bad2) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    if (!s || !pos || (argc > 2 && !len)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string text = codePoints(*s);
    const qint64 size = qint64(text.size());
    // SUBSTR('ABCDEF', -3, 2) has size 6, so p becomes 6 - 3 + 1 = 4; three characters remain, the
    // length limits them to two, and the result is 'DE'.
    qint64 p = qint64(std::trunc(*pos));
    if (p == 0)
        p = 1;   // position 0 counts as 1
    else if (p < 0)
        p = size + p + 1;   // negative positions count from the end
    // A start before the first or after the last character gives NULL, which also covers -7 on a
    // text of six. It keeps the index p - 1 below within the text.
    if (p < 1 || p > size) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 count = size - p + 1;
    if (len) {
        const qint64 l = qint64(std::trunc(*len));
        if (l < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        count = qMin(count, l);
    }
    resultText(ctx, fromCodePoints(text.substr(size_t(p - 1), size_t(count))));
}

void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ConnectionState &st = stateOf(ctx);
    const auto s = textOf(argv[0]);
    const auto sub = textOf(argv[1]);
    bool bad = false;
    std::optional<double> pos = 1.0, occ = 1.0;
    if (argc > 2)
        pos = numberOf(argv[2], st.nls, &bad);
    // Read only if the position was readable, so that a later good argument cannot clear the bad
    // flag.
    if (!bad && argc > 3)
        occ = numberOf(argv[3], st.nls, &bad);
    if (bad) {
        sqlite3_result_error(ctx, invalidNumber, -1);
        return;
    }
    if (!s || !sub || !pos || !occ) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 p = qint64(std::trunc(*pos));
    const qint64 n = qint64(std::trunc(*occ));
    // An occurrence below 1 is an error even at position 0; position 0 with a good occurrence
    // finds nothing and gives 0.
    if (p == 0 || n < 1) {
        if (n < 1) {
            sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
            return;
        }
        sqlite3_result_int64(ctx, 0);
        return;
    }
    const std::u32string text = codePoints(*s), needle = codePoints(*sub);
    const qint64 size = qint64(text.size());
    qint64 found = 0, seen = 0;
    if (p > 0) {
        // The search resumes one character after each hit, not after its end, so overlapping hits
        // count: INSTR('aaa', 'aa', 1, 2) is 2.
        for (size_t at = size_t(p - 1); at <= text.size(); ++at) {
            at = text.find(needle, at);
            if (at == std::u32string::npos)
                break;
            if (++seen == n) {
                found = qint64(at) + 1;
                break;
            }
        }
    } else {
        // Negative positions search backward from that many characters before the end.
        for (qint64 at = size + p; at >= 0; --at) {
            if (text.compare(size_t(at), needle.size(), needle) == 0 && ++seen == n) {
                found = at + 1;
                break;
            }
        }
    }
    sqlite3_result_int64(ctx, found);
}

// Works on the whole string because a mapping may lengthen it: 'ß' becomes 'SS'.
void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    if (!s)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, s->toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    if (!s)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, s->toLower());
}

void trimImpl(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool leading, bool trailing)
{
    const auto s = textOf(argv[0]);
    // The second argument is a set of characters and not a word: LTRIM('xyxA', 'xy') gives 'A'.
    // The default set holds the blank alone, so tabs stay.
    const auto set = argc > 1 ? textOf(argv[1]) : std::optional<QString>(QStringLiteral(" "));
    if (!s || !set) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string text = codePoints(*s), chars = codePoints(*set);
    // The part kept runs from b up to but not including e. Both loops stop when the two meet, so a
    // text made up of trimmed characters ends empty without running past its ends.
    size_t b = 0, e = text.size();
    if (leading)
        while (b < e && chars.find(text[b]) != std::u32string::npos)
            ++b;
    if (trailing)
        while (e > b && chars.find(text[e - 1]) != std::u32string::npos)
            --e;
    resultText(ctx, fromCodePoints(text.substr(b, e - b)));
}

void fnTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimImpl(ctx, argc, argv, true, true);
}

void fnLtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimImpl(ctx, argc, argv, true, false);
}

void fnRtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimImpl(ctx, argc, argv, false, true);
}

// The || operator: NULL counts as empty text; the result is NULL only when all parts are.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    // Set by each part that is not empty text or NULL. 'A' || NULL || 3 gives 'A3', and a row of
    // NULLs and empty texts gives NULL.
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_TEXT: {
            const int n = sqlite3_value_bytes(argv[i]);
            out.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])), size_t(n));
            any = any || n > 0;
            break;
        }
        default:
            out += textOf(argv[i])->toStdString();
            any = true;
        }
    }
    if (!any || out.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// Matches the whole of s against the whole of p, each given as a start and an end one past the
// last character. It walks both in step and calls itself only after a percent sign.
bool likeMatch(const char32_t *p, const char32_t *pe, const char32_t *s, const char32_t *se, char32_t esc)
{
    while (p < pe) {
        const char32_t c = *p;
        // The escape makes the next pattern character literal, so it can match a real % or _. As
        // the last character of the pattern it has nothing to escape and is handled like any
        // other.
        if (esc && c == esc && p + 1 < pe) {
            if (s == se || *s != p[1])
                return false;
            p += 2;
            ++s;
        } else if (c == U'%') {
            // A run of percent signs means the same as one; skipping it here saves a nested search
            // for each sign.
            while (p < pe && *p == U'%')
                ++p;
            if (p == pe)
                return true;
            // Tries the rest of the pattern at each position still left. For 'a%c' against 'abc'
            // the rest 'c' fails at 'b' and matches at 'c'.
            for (const char32_t *t = s; t <= se; ++t)
                if (likeMatch(p, pe, t, se, esc))
                    return true;
            return false;
        } else if (c == U'_') {
            if (s == se)
                return false;
            ++p;
            ++s;
        } else {
            if (s == se || *s != c)
                return false;
            ++p;
            ++s;
        }
    }
    // The pattern is used up, so the text must be too: 'ab' does not match 'abc'.
    return s == se;
}

// like(pattern, text [, escape]): SQLite hands the pattern first.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto pattern = textOf(argv[0]);
    const auto text = textOf(argv[1]);
    if (!pattern || !text) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t esc = 0;
    if (argc > 2) {
        const auto e = textOf(argv[2]);
        // The length is counted in code points, so one character outside the 16-bit range is
        // accepted as an escape.
        if (!e || e->toUcs4().size() != 1) {
            sqlite3_result_error(ctx, "ORA-01425: escape character must be character string of length 1", -1);
            return;
        }
        esc = e->toUcs4().at(0);
    }
    const std::u32string p = codePoints(*pattern), s = codePoints(*text);
    sqlite3_result_int(ctx, likeMatch(p.data(), p.data() + p.size(), s.data(), s.data() + s.size(), esc) ? 1 : 0);
}

// Numeric helpers with Oracle's results: whole results are integers, MOD(n, 0) is n.
template<double (*op)(double)>
void fnRound(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool bad = false;
    const auto v = numberOf(argv[0], stateOf(ctx).nls, &bad);
    if (bad)
        sqlite3_result_error(ctx, invalidNumber, -1);
    else if (!v)
        sqlite3_result_null(ctx);
    else
        resultNumber(ctx, op(*v));
}

double floorOf(double v)
{
    return std::floor(v);
}

double ceilOf(double v)
{
    return std::ceil(v);
}

void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool bad1 = false, bad2 = false;
    const auto a = numberOf(argv[0], stateOf(ctx).nls, &bad1);
    const auto b = numberOf(argv[1], stateOf(ctx).nls, &bad2);
    if (bad1 || bad2)
        sqlite3_result_error(ctx, invalidNumber, -1);
    else if (!a || !b)
        sqlite3_result_null(ctx);
    else if (const auto r = Decimal::mod(Decimal::of(*a), Decimal::of(*b)))
        resultNumber(ctx, r->toDouble());
    else
        resultNumber(ctx, *b == 0 ? *a : std::fmod(*a, *b));
}

// REPLACE: a NULL replacement removes the searched text; a NULL search changes nothing.
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto from = textOf(argv[1]);
    // The form with two arguments and a NULL third argument come to the same: an empty
    // replacement, which removes each occurrence.
    const auto to = argc > 2 ? textOf(argv[2]) : std::nullopt;
    // Must be settled before the replace below, since QString::replace finds an empty search text
    // at every position.
    if (!from) {
        resultText(ctx, *s);
        return;
    }
    QString out = *s;
    out.replace(*from, to.value_or(QString()));
    resultText(ctx, out);
}

void fnInitcap(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    QString out = s->toLower();
    bool start = true;
    for (QChar &c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        // Digits do not start a word but do continue one, so '2nd' stays '2nd', while a letter
        // after an apostrophe is raised: "d'avila" becomes "D'Avila".
        start = !c.isLetterOrNumber();
    }
    resultText(ctx, out);
}

// SUM and AVG over Oracle's decimal numbers: whole numbers add exactly, fractions with
// compensated (Neumaier) summation, and the total is read back as its decimal value, so
// that a sum of weights equals the decimal total of the weights. Text must hold a number.
struct DecimalSum
{
    // Exact sum of the whole numbers, as long as it fits in 64 bits.
    qint64 whole = 0;
    double sum = 0;
    // Collects the low digits that each addition to sum loses; it is added back in total().
    double compensation = 0;
    // Number of values that are not NULL. It divides the sum for AVG, and at 0 the result is NULL.
    qint64 count = 0;
    // Once set it stays set, even if the fractions later leave a window; the result is then taken
    // from total().
    bool fractional = false;

    void addFraction(double v)
    {
        const double t = sum + v;
        // The smaller of the two numbers is the one that loses digits, so the order of subtraction
        // depends on their sizes. With sum 1e16 and v 1, t stays 1e16 and the lost 1 goes into
        // compensation.
        if (std::fabs(sum) >= std::fabs(v))
            compensation += (sum - t) + v;
        else
            compensation += (v - t) + sum;
        sum = t;
        fractional = true;
    }

    void add(qint64 v, int sign)
    {
        qint64 out = 0;
        // On overflow whole keeps its old value and this one number goes to the floating sum, so
        // nothing is lost from the total but its exactness.
        if (__builtin_add_overflow(whole, sign * v, &out))
            addFraction(double(sign) * double(v));
        else
            whole = out;
    }

    double total() const { return decimalValue(double(whole) + (sum + compensation)); }
};

void sumStep(sqlite3_context *ctx, sqlite3_value *v, int sign)
{
    const int type = sqlite3_value_type(v);
    // Returns before any memory is asked for, so a group made up of NULLs has no accumulator and
    // its sum is NULL.
    if (type == SQLITE_NULL)
        return;
    auto *acc = static_cast<DecimalSum *>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!acc) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (type == SQLITE_INTEGER) {
        acc->add(sqlite3_value_int64(v), sign);
    } else if (type == SQLITE_FLOAT) {
        acc->addFraction(sign * sqlite3_value_double(v));
    } else {
        bool bad = false;
        const auto n = numberOf(v, stateOf(ctx).nls, &bad);
        if (bad) {
            sqlite3_result_error(ctx, invalidNumber, -1);
            return;
        }
        if (!n)
            return;   // '' is NULL
        // Whole numbers written as text join the exact sum, within the range where a double holds
        // them exactly.
        if (*n == std::trunc(*n) && std::fabs(*n) < 9.0e15)
            acc->add(qint64(*n), sign);
        else
            acc->addFraction(sign * *n);
    }
    // Reached only by values that were added, and sign is -1 for a row being removed, so count
    // follows the current window.
    acc->count += sign;
}

void fnSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sumStep(ctx, argv[0], 1);
}

// Called when a row leaves the frame of a window: the value is added again with its sign turned,
// which avoids summing the whole frame anew.
void fnSumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sumStep(ctx, argv[0], -1);
}

// Serves both as the running value of a window and as the final result, so it must leave the
// accumulator as it is.
void sumResult(sqlite3_context *ctx, bool average)
{
    const auto *acc = static_cast<DecimalSum *>(sqlite3_aggregate_context(ctx, 0));
    // The count can be 0 with an accumulator present, when each value added has left the window
    // again.
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (average)
        resultNumber(ctx, decimalValue(acc->total() / double(acc->count)));
    else if (!acc->fractional)
        sqlite3_result_int64(ctx, acc->whole);
    else
        resultNumber(ctx, acc->total());
}

void fnSumValue(sqlite3_context *ctx)
{
    sumResult(ctx, false);
}

void fnAvgValue(sqlite3_context *ctx)
{
    sumResult(ctx, true);
}

using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Builtin
{
    const char *name;
    // Exact number of arguments, or -1 for any number.
    int argc;
    Fn fn;
    // True registers the function as deterministic, which lets SQLite compute a call with constant
    // arguments once. It must be false for functions that read the clock, the user or the
    // session's date format.
    bool pure;
};

// SQLite picks a function by name and argument count, so an optional argument needs one row for
// each count. A row with the name and count of one of SQLite's own functions, such as UPPER or
// LIKE, takes its place on this connection.
const Builtin builtins[] = {
    {"DECODE", -1, fnDecode, true},     {"NVL", 2, fnNvl, true},
    {"TRUNC", 1, fnTrunc, true},        {"TRUNC", 2, fnTrunc, true},
    {"SYSDATE", 0, fnSysdate, false},   {"USER", 0, fnUser, false},
    {"TO_CHAR", 1, fnToChar, false},    {"TO_CHAR", 2, fnToChar, false},
    {"ORA_NLS_DATE_FORMAT", 0, fnNlsDateFormat, false},
    {"TO_NUMBER", 1, fnToNumber, false}, {"TO_NUMBER", 2, fnToNumber, false},
    {"TO_DATE", 1, fnToDate, false},    {"TO_DATE", 2, fnToDate, false},
    {"LPAD", 2, fnLpad, true},          {"LPAD", 3, fnLpad, true},
    {"RPAD", 2, fnRpad, true},          {"RPAD", 3, fnRpad, true},
    {"SUBSTR", 2, fnSubstr, true},      {"SUBSTR", 3, fnSubstr, true},
    {"INSTR", 2, fnInstr, true},        {"INSTR", 3, fnInstr, true},
    {"INSTR", 4, fnInstr, true},        {"UPPER", 1, fnUpper, true},
    {"LOWER", 1, fnLower, true},        {"TRIM", 1, fnTrim, true},
    {"TRIM", 2, fnTrim, true},          {"LTRIM", 1, fnLtrim, true},
    {"LTRIM", 2, fnLtrim, true},        {"RTRIM", 1, fnRtrim, true},
    {"RTRIM", 2, fnRtrim, true},        {"ORA_CONCAT", -1, fnConcat, true},
    {"LIKE", 2, fnLike, true},          {"LIKE", 3, fnLike, true},
    {"FLOOR", 1, fnRound<floorOf>, true}, {"CEIL", 1, fnRound<ceilOf>, true},
    {"MOD", 2, fnMod, true},            {"REPLACE", 2, fnReplace, true},
    {"REPLACE", 3, fnReplace, true},    {"INITCAP", 1, fnInitcap, true},
    {"ROUND", 1, fnRoundNumber, true},  {"ROUND", 2, fnRoundNumber, true},
    {"ORA_DIVISOR", 1, fnDivisor, true}, {"ORA_DECIMAL", 1, fnDecimal, true}, {"NVL2", 3, fnNvl2, true},
    {"GREATEST", -1, fnGreatest, true}, {"LEAST", -1, fnLeast, true},
    {"CONCAT", 2, fnConcat, true},      {"ADD_MONTHS", 2, fnAddMonths, false},
    {"LAST_DAY", 1, fnLastDay, false},  {"MONTHS_BETWEEN", 2, fnMonthsBetween, false},
};

int traceHook(unsigned, void *state, void *, void *)
{
    auto *s = static_cast<ConnectionState *>(state);
    // Statements run inside a routine belong to the outer statement, so they leave its clock alone
    // and SYSDATE agrees between the two.
    if (s->routineDepth > 0)
        return 0;
    s->clockValid = false;
    ++s->statementEpoch;
    return 0;
}

} // namespace

void registerBuiltins(sqlite3 *db, const std::shared_ptr<ConnectionState> &state)
{
    for (const Builtin &b : builtins) {
        const int flags = SQLITE_UTF8 | (b.pure ? SQLITE_DETERMINISTIC : 0);
        // Each registration gets user data of its own. SQLite calls destroyUserData when the
        // function is replaced or the connection closes, and also when the registration fails, so
        // nothing is freed here before the throw.
        if (sqlite3_create_function_v2(db, b.name, b.argc, flags, newUserData(state), b.fn, nullptr, nullptr,
                                       destroyUserData)
            != SQLITE_OK)
            throw PlantDbError(QStringLiteral("cannot register %1: %2")
                                   .arg(QLatin1String(b.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    using Final = void (*)(sqlite3_context *);
    const std::pair<const char *, Final> sums[] = {{"SUM", fnSumValue}, {"AVG", fnAvgValue}};
    for (const auto &[name, value] : sums) {
        // The same function is given for the final result and for the running value. SUM and AVG
        // also share the step and the inverse, and differ only in how they read the accumulator.
        if (sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, newUserData(state),
                                           fnSumStep, value, value, fnSumInverse, destroyUserData)
            != SQLITE_OK)
            throw PlantDbError(QStringLiteral("cannot register %1: %2")
                                   .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // Passing no plain function but a step and a final one makes this an aggregate, which is how
    // it gets to see each row of the sub-select.
    if (sqlite3_create_function_v2(db, "ORA_SINGLE_ROW", 1, SQLITE_UTF8, newUserData(state), nullptr,
                                   fnSingleRowStep, fnSingleRowFinal, destroyUserData)
        != SQLITE_OK)
        throw PlantDbError(QStringLiteral("cannot register ORA_SINGLE_ROW: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // A new statement reads the clock afresh; every SYSDATE inside one statement agrees.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceHook, state.get());
}

} // namespace plantdb::detail
