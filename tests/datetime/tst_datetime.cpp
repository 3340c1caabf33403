/*
 * Checks the conversions between day counts, wall-clock date-times and text, then sends the same
 * kind of values through a query, a grid and a report. A slot ending in _data fills the table for
 * the test of the same name, which Qt Test runs once per row. initTestCase must come first: it
 * proves the zone and builds the HORARIO table that throughTheDatabase reads. The clock shift is
 * global state, moved by clocks and put back to zero after each test.
 */
#include "TestPlant.h"

#include "ui/common/DBGrid.h"

#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"
#include "platform/db/Query.h"
#include "platform/report/Format.h"

#include <QTimeZone>
#include <QtTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace est03::datetime;

// Run once in each of three zones (see CMakeLists.txt): every result must be the same.
class tst_DateTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test and each data row. A failed check returns early from the test, so the
    // shift is undone here and not at the end of clocks().
    void cleanup() { setClockShiftSeconds(0); }

    void dayCounts_data();
    void dayCounts();
    void writeFormats_data();
    void writeFormats();
    void parseFormats_data();
    void parseFormats();
    void typedInput();
    void clocks();
    void throughTheDatabase_data();
    void throughTheDatabase();

private:
    // Made in initTestCase and kept for the whole run. throughTheDatabase never names it: its
    // Query is given no database and finds the installed one.
    std::unique_ptr<TestPlant> m_plant;
};

void tst_DateTime::initTestCase()
{
    // The zone must really be the one asked for: a missing zone file would fall back to UTC.
    const QByteArray zone = qgetenv("TZ");
    // A failure in initTestCase makes Qt Test skip the test functions, so no result is reported
    // for a zone that was not in force.
    QVERIFY(!zone.isEmpty());
    QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    qInfo("running in %s", zone.constData());

    // The row is written through the raw handle as a bare number, so none of the conversions under
    // test takes part in storing it.
    m_plant = std::make_unique<TestPlant>(TestPlant::demo(50));
    // 15/10/2017 18:00, in a column the query component reads as a date-time.
    QCOMPARE(sqlite3_exec(m_plant->handle(), "CREATE TABLE HORARIO (QUANDO TIMESTAMP); INSERT INTO HORARIO VALUES (43023.75)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
}

void tst_DateTime::cleanupTestCase()
{
    // Called even when initTestCase stopped at the zone checks; the pointer is then still null and
    // reset() does nothing.
    m_plant.reset();
}

void tst_DateTime::dayCounts_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("day 0") << 0.0 << QDate(1899, 12, 30) << QTime(0, 0) << u"30/12/1899 00:00:00.000"_s;
    QTest::newRow("31/12/1899") << 1.0 << QDate(1899, 12, 31) << QTime(0, 0) << u"31/12/1899 00:00:00.000"_s;
    // The fraction counts forward from the day below: -1.25 is day -2 plus 0.75, so 28/12 at
    // 18:00. Taking the whole part as -1 and the fraction as 0.25 would give 29/12 at 06:00.
    QTest::newRow("before day 0") << -1.25 << QDate(1899, 12, 28) << QTime(18, 0) << u"28/12/1899 18:00:00.000"_s;
    QTest::newRow("29/02/2016") << 42429.0 << QDate(2016, 2, 29) << QTime(0, 0) << u"29/02/2016 00:00:00.000"_s;
    QTest::newRow("29/02/2016 noon") << 42429.5 << QDate(2016, 2, 29) << QTime(12, 0) << u"29/02/2016 12:00:00.000"_s;
    // Brazil's daylight saving began at midnight: 00:00 to 00:59 never happened there.
    QTest::newRow("saving began 15/10/2017") << 43023.0 << QDate(2017, 10, 15) << QTime(0, 0)
                                             << u"15/10/2017 00:00:00.000"_s;
    // 1800 of 86400 seconds is no exact binary fraction, which is why the test compares counts
    // with a tolerance.
    QTest::newRow("15/10/2017 00:30") << 43023.0 + 1800.0 / 86400 << QDate(2017, 10, 15) << QTime(0, 30)
                                      << u"15/10/2017 00:30:00.000"_s;
    QTest::newRow("15/10/2017 18:00") << 43023.75 << QDate(2017, 10, 15) << QTime(18, 0)
                                      << u"15/10/2017 18:00:00.000"_s;
    QTest::newRow("saving began 04/11/2018") << 43408.0 << QDate(2018, 11, 4) << QTime(0, 0)
                                             << u"04/11/2018 00:00:00.000"_s;
    // The latest time a day can hold; rounding must not push it into 05/11.
    QTest::newRow("last millisecond") << 43408.0 + 86399999.0 / 86400000 << QDate(2018, 11, 4)
                                      << QTime(23, 59, 59, 999) << u"04/11/2018 23:59:59.999"_s;
    // The count is 1e-10 of a day, about 9 microseconds, short of 45367. That is under half a
    // millisecond, so it rounds up and the date must move with the time.
    QTest::newRow("rounds to the next midnight") << 45366.9999999999 << QDate(2024, 3, 16) << QTime(0, 0)
                                                 << u"16/03/2024 00:00:00.000"_s;
}

// Goes from the number to a date-time and back, then from that date-time to text and back, so each
// conversion is held both to the table and to its inverse.
void tst_DateTime::dayCounts()
{
    QFETCH(double, days);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    const QString format = u"dd/mm/yyyy hh:nn:ss.zzz"_s;
    // Date-times hold whole milliseconds, so a count can come back off by up to half of one, about
    // 5.8e-9 of a day.
    const double halfMs = 0.5 / double(msPerDay);

    const QDateTime dt = fromDayCount(days);
    QVERIFY(dt.isValid());
    QCOMPARE(dt.date(), date);
    QCOMPARE(dt.time(), time);
    // The date alone must round like the full conversion: cutting 45366.9999999999 to its whole
    // part would give 15/03 instead of 16/03.
    QCOMPARE(dateFromDayCount(days), date);
    QVERIFY(std::fabs(toDayCount(date, time) - days) < halfMs);
    QCOMPARE(toDayCount(dt), toDayCount(date, time));
    // A local date-time of the same wall clock counts the same (where it exists).
    const QDateTime local(date, time);
    // For a skipped hour QDateTime may be invalid or may have moved to a neighbouring time, so
    // both conditions are needed before comparing.
    if (local.isValid() && local.time() == time)
        QCOMPARE(toDayCount(local), toDayCount(date, time));

    QCOMPARE(formatDateTime(dt, format), text);
    const QDateTime parsed = parseDateTime(text, format);
    QCOMPARE(parsed, wallClock(date, time));
    QVERIFY(std::fabs(toDayCount(parsed) - days) < halfMs);
}

// The formats all write one moment, 05/03/2024 14:07:09.045. Its day, month, minute and second
// have one digit, so a missing or unwanted leading zero shows.
void tst_DateTime::writeFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("short date") << shortDateFormat() << u"05/03/2024"_s;
    QTest::newRow("date and time") << dateTimeFormat() << u"05/03/2024 14:07:09"_s;
    QTest::newRow("emission") << u"dd/mm/yyyy hh:nn"_s << u"05/03/2024 14:07"_s;
    QTest::newRow("single letters") << u"d/m/yy h:n:s"_s << u"5/3/24 14:7:9"_s;
    // mm is the month in the rows with a date; straight after hh it is the minute, so 07 and not
    // 03.
    QTest::newRow("minutes after an hour") << u"hh:mm"_s << u"14:07"_s;
    QTest::newRow("milliseconds") << u"hh:nn:ss.zzz"_s << u"14:07:09.045"_s;
    QTest::newRow("upper case") << u"DD/MM/YYYY"_s << u"05/03/2024"_s;
    // Text in single or double quotes is copied as it stands. Unquoted, the d of "Emitido" and the
    // s of "às" would be taken for format letters.
    QTest::newRow("quoted text") << u"'Emitido em' dd/mm \"às\" hh:nn"_s << u"Emitido em 05/03 às 14:07"_s;
}

void tst_DateTime::writeFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(formatDateTime(wallClock(QDate(2024, 3, 5), QTime(14, 7, 9, 45)), format), text);
}

void tst_DateTime::parseFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("expected");   // invalid: the text is refused

    // Qt treats invalid date-times as equal to each other, so a refusal can be compared like any
    // other result.
    const QDateTime refused;
    QTest::newRow("short date") << u"15/10/2017"_s << shortDateFormat() << wallClock(QDate(2017, 10, 15));
    QTest::newRow("time that never happened in Brazil")
        << u"15/10/2017 00:30:00"_s << dateTimeFormat() << wallClock(QDate(2017, 10, 15), QTime(0, 30));
    QTest::newRow("ISO date") << u"2018-11-04"_s << u"yyyy-mm-dd"_s << wallClock(QDate(2018, 11, 4));
    // A format without a date gives day 0, so the result's day count is just the fraction, 0.75.
    QTest::newRow("time alone") << u"18:00"_s << u"hh:nn"_s << wallClock(QDate(1899, 12, 30), QTime(18, 0));
    QTest::newRow("two-digit year") << u"05/03/24"_s << u"dd/mm/yy"_s << wallClock(QDate(2024, 3, 5));
    // dd and mm demand two digits here, while readDate accepts the same style of text in
    // typedInput.
    QTest::newRow("one digit for two") << u"5/3/2024"_s << shortDateFormat() << refused;
    QTest::newRow("29/02 of a common year") << u"29/02/2017"_s << shortDateFormat() << refused;
    QTest::newRow("hour 24") << u"24:00"_s << u"hh:nn"_s << refused;
    QTest::newRow("text left over") << u"15/10/2017 x"_s << shortDateFormat() << refused;
    QTest::newRow("other separator") << u"15-10-2017"_s << shortDateFormat() << refused;
    // An empty text must not turn into day 0, which is a valid date.
    QTest::newRow("empty") << QString() << shortDateFormat() << refused;
}

void tst_DateTime::parseFormats()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDateTime, expected);
    QCOMPARE(parseDateTime(text, format), expected);
}

// Typed text is read more loosely than parseDateTime reads it: blanks around it, one-digit parts,
// and a time or seconds left out. Dates that do not exist are still refused.
void tst_DateTime::typedInput()
{
    // The day comes first: 5/6 is 5 June.
    QCOMPARE(readDate(u" 5/6/2024 "_s), QDate(2024, 6, 5));
    QCOMPARE(readDate(u"15/10/2017"_s), QDate(2017, 10, 15));
    QVERIFY(!readDate(u"31/02/2024"_s).isValid());
    QVERIFY(!readDate(QString()).isValid());
    QCOMPARE(readDateTime(u"15/10/2017 0:30"_s), wallClock(QDate(2017, 10, 15), QTime(0, 30)));
    QCOMPARE(readDateTime(u"4/11/2018 23:59:59"_s), wallClock(QDate(2018, 11, 4), QTime(23, 59, 59)));
    QCOMPARE(readDateTime(u"15/10/2017"_s), wallClock(QDate(2017, 10, 15)));
    // A bad time refuses the whole text; the valid date before it is not kept.
    QVERIFY(!readDateTime(u"15/10/2017 25:00"_s).isValid());
}

void tst_DateTime::clocks()
{
    // The workstation's clock is read in local time, whatever the zone.
    const QDateTime local = QDateTime::currentDateTime();
    // The two readings are taken one after the other, hence the two seconds allowed.
    QVERIFY(std::fabs(toDayCount(localNow()) - toDayCount(local.date(), local.time())) < 2.0 / 86400);

    // The shift moves the server's clock and leaves localNow() alone, which the next check relies
    // on.
    setClockShiftSeconds(-3 * 86400);
    const QDateTime server = serverNow();
    QVERIFY(qAbs(localNow().addDays(-3).secsTo(server)) <= 2);
    const double sysdate = serverDayCount();
    // The count is a double, so the product is rounded to a whole millisecond before the remainder
    // is taken.
    QCOMPARE(std::fmod(std::round(sysdate * msPerDay), 1000.0), 0.0);   // whole seconds
    QVERIFY(std::fabs(sysdate - toDayCount(server)) < 3.0 / 86400);
}

void tst_DateTime::throughTheDatabase_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");

    QTest::newRow("TO_DATE") << u"TO_DATE('15/10/2017', 'DD/MM/YYYY')"_s << u"15/10/2017"_s;
    QTest::newRow("DATE literal 2017") << u"DATE '2017-10-15'"_s << u"15/10/2017"_s;
    QTest::newRow("DATE literal 2018") << u"DATE '2018-11-04'"_s << u"04/11/2018"_s;
    QTest::newRow("date-time at 18:00") << u"QUANDO"_s << u"15/10/2017 18:00:00"_s;
    QTest::newRow("TRUNC of it") << u"TRUNC(QUANDO)"_s << u"15/10/2017"_s;
    // TO_CHAR gives a text field, so the day-count check at the end of the test does not apply to
    // this row.
    QTest::newRow("TO_CHAR of it") << u"TO_CHAR(QUANDO, 'DD/MM/YYYY HH24:MI:SS')"_s << u"15/10/2017 18:00:00"_s;
}

// HORARIO has one row, so each expression gives one value. It is read from the field, the grid
// cell and the report formatter, and the three must show the same text.
void tst_DateTime::throughTheDatabase()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);

    est03::db::Query q;
    q.setSqlText(u"SELECT "_s + expression + u" V FROM HORARIO"_s);
    est03::ui::QueryModel grid;
    grid.setQuery(&q);
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field(0).asString(), text);
    QCOMPARE(grid.data(grid.index(0, 0)).toString(), text);
    QCOMPARE(est03::report::formatValue(q.field(0).value(), QString()), text);
    // The day count the database holds is what the grid shows for a plain number, too.
    if (q.field(0).type() != est03::db::FieldType::Text)
        QCOMPARE(est03::ui::QueryModel::displayText(q.field(0).type(), q.field(0).asFloat()), text);
    // Detaches the model while q still exists. When a failed check returns before this line, the
    // model is destroyed first anyway, being declared after q.
    grid.setQuery(nullptr);
}

QTEST_MAIN(tst_DateTime)
#include "tst_datetime.moc"
