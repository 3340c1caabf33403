/*
 * Runs Oracle statements and one grouped report through the est03-dbtool program and compares the
 * printed text with fixed answers or with totals computed here. The plants are made once, before
 * the tests: an embedded file and, where a server can be used, a server database with the same
 * contents. Data rows carry just an engine name, which is turned into a file path or a connection
 * string when the row runs. An empty connection string means that no server plant exists, and this
 * is checked before a query is sent. A query runs in a process of its own, so rows share nothing
 * but the two plants.
 */
#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"

#include "PgCluster.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <utility>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

// Ordinary Oracle statements asked through est03-dbtool query on a demo plant, with the
// answers Oracle gives: figures, dates (printed dd/mm/yyyy, never as day counts) and
// errors with their ORA numbers. The same table on the embedded file and on a private
// server holding the demo plant of the same seed and date, made by est03-dbtool.
class TestOracleAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void reportAveragesAreDecimal_data();
    void reportAveragesAreDecimal();

private:
    // What one finished tool process left behind. Both streams are decoded as UTF-8, so an
    // accented answer such as "João" compares as text.
    struct Run
    {
        // answers() wants 0 with a printed value and exactly 1 with an ORA error.
        int code;
        QString out;
        QString err;
    };
    // Blocks until the process ends or 60 seconds pass. The arguments go as a list without a
    // shell, so SQL full of quotes, spaces and brackets arrives as one argument. EST03_DBTOOL has
    // to be a string literal, because QStringLiteral accepts nothing else.
    static Run tool(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(EST03_DBTOOL), args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // The plant of the row's engine; skips a server row where the server is not installed.
    QString target(const QString &engine)
    {
        if (engine == u"server"_s) {
            if (!PgCluster::instance().installed())
                return {};
            // Also empty when the server is installed but reported an error, since initTestCase()
            // then returns before setting it.
            return m_server;
        }
        // An engine name other than "server" lands here, on the embedded file.
        return m_path;
    }
    Run query(const QString &engine, const QString &sql) { return tool({u"query"_s, target(engine), sql}); }

    // Holds the embedded plant and is deleted with the test object, so the file must not be needed
    // after that.
    QTemporaryDir m_dir;
    QString m_path;
    // Connection string of the server plant. It is set as the last step of initTestCase(), so a
    // plant that was not completely made leaves it empty.
    QString m_server;
};

// A macro, because QVERIFY2 fails by returning from the function it stands in: inside a helper
// function it would leave just the helper and the test would run on. The do/while makes the whole
// a single statement after which a semicolon fits.
#define TARGET_REQUIRED(engine)                                                                          \
    do {                                                                                                 \
        if (engine == u"server"_s)                                                                       \
            PG_CLUSTER_REQUIRED();                                                                       \
        QVERIFY2(!target(engine).isEmpty(), "the server's demo plant was not made");                   \
    } while (false)

// Makes both plants from the same figures, 3000 labels and 14 June 2024. They must stay equal in
// the options and in the tool's arguments, as rows that count or date the plant's data expect one
// answer from both engines.
void TestOracleAnswers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(u"plant.db"_s);
    plantdb::DemoOptions options;
    options.labels = 3000;
    // A fixed day keeps the answers fixed: the rows on the latest DATA_PRODUCAO expect 14/06/2024
    // whatever the day of the run.
    options.today = QDate(2024, 6, 14);
    plantdb::createDemoDatabase(m_path, options);
    // Without a usable server the function ends here without failing, so the embedded rows still
    // run.
    if (!PgCluster::instance().installed() || !PgCluster::instance().error().isEmpty())
        return;
    const QString conninfo = PgCluster::instance().createDatabase();
    // A failure in initTestCase() makes Qt Test run none of the test functions, so from here on a
    // server that breaks down stops the embedded rows too.
    QVERIFY2(!conninfo.isEmpty(), qPrintable(PgCluster::instance().error()));
    const Run made = tool({u"create-demo"_s, u"--labels"_s, u"3000"_s, u"--date"_s, u"2024-06-14"_s, conninfo});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    m_server = conninfo;
}

// Fills the table that answers() reads. Two things in the text steer a row: an expr beginning with
// SELECT is sent as it stands, others are wrapped in a SELECT from DUAL, and an expected value
// beginning with "ORA-" means that the statement must fail.
void TestOracleAnswers::answers_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expr");       // an expression, or a whole statement of one column
    QTest::addColumn<QString>("expected");   // the printed value, or the ORA- error it raises

    // Adds one row per engine, for instance "embedded: mod by zero" and "server: mod by zero", so
    // that a failure names the engine it happened on.
    auto row = [](const char *name, const QString &expr, const QString &expected) {
        for (const QString &engine : {u"embedded"_s, u"server"_s})
            QTest::addRow("%s: %s", qPrintable(engine), name) << engine << expr << expected;
    };

    // numbers are decimal: halves away from zero on the decimal value
    row("round tie 20.365", u"ROUND(20.365, 2)"_s, u"20.37"_s);
    // 2.675 has no exact binary form and the nearest double lies just below it, so rounding in
    // binary would give 2.67.
    row("round tie 2.675", u"ROUND(2.675, 2)"_s, u"2.68"_s);
    row("round tie 1.005", u"ROUND(1.005, 2)"_s, u"1.01"_s);
    row("round negative tie", u"ROUND(-2.5)"_s, u"-3"_s);
    // 1250 is 12.5 hundreds; the half goes away from zero to 13, hence 1300.
    row("round to hundreds", u"ROUND(1250, -2)"_s, u"1300"_s);
    row("round negative to hundreds", u"ROUND(-1234.5678, -2)"_s, u"-1200"_s);
    row("round to zero", u"ROUND(49, -2)"_s, u"0"_s);
    // 9.995 is 999.5 hundredths, which becomes 1000 and carries into the units. The value prints
    // as 10 because a plain number shows no trailing zeros.
    row("round carries", u"ROUND(9.995, 2)"_s, u"10"_s);
    row("trunc to tens", u"TRUNC(1299.99, -1)"_s, u"1290"_s);
    // In binary doubles 4.35 * 100 is 434.99999999999994, which would truncate to 434.
    row("trunc of a product", u"TRUNC(4.35 * 100)"_s, u"435"_s);
    row("trunc places", u"TRUNC(1.999, 2)"_s, u"1.99"_s);
    row("trunc negative", u"TRUNC(-2.99)"_s, u"-2"_s);
    row("to_char tie", u"TO_CHAR(20.365, 'FM990.00')"_s, u"20.37"_s);
    row("to_char tie 1.005", u"TO_CHAR(1.005, 'FM0.00')"_s, u"1.01"_s);
    row("to_char tie in thousands", u"TO_CHAR(1234.565, 'FM9,990.00')"_s, u"1,234.57"_s);
    // A binary remainder of 0.3 by 0.1 comes out near 0.1 instead of 0, and would take the ELSE
    // branch.
    row("mod exact", u"CASE WHEN MOD(0.3, 0.1) = 0 THEN 'exact' ELSE 'binary' END"_s, u"exact"_s);
    row("mod of decimals", u"MOD(5.3, 2)"_s, u"1.3"_s);
    // -11 / 4 truncates to -2, and -11 - 4 * -2 leaves -3. The divisor's sign plays no part, as
    // the next two rows show.
    row("mod takes the dividend's sign", u"MOD(-11, 4)"_s, u"-3"_s);
    row("mod by a negative", u"MOD(11, -4)"_s, u"3"_s);
    row("mod of two negatives", u"MOD(-11, -4)"_s, u"-3"_s);
    // Oracle's MOD by zero hands back the dividend; it does not raise the error that division
    // does.
    row("mod by zero", u"MOD(7.5, 0)"_s, u"7.5"_s);
    row("mod of a negative by zero", u"MOD(-7.5, 0)"_s, u"-7.5"_s);
    row("mod of a column", u"SELECT COUNT(*) FROM (SELECT 7 X FROM DUAL UNION ALL SELECT 8 FROM DUAL) WHERE MOD(X, 2) = 0"_s,
        u"1"_s);
    row("sum of decimals compares as decimal", u"CASE WHEN 0.1 + 0.2 = 0.3 THEN 'equal' ELSE 'differs' END"_s,
        u"equal"_s);
    // Tests both = and <=, since a product a hair under 435 would fail the two of them.
    row("product compares as decimal",
        u"SELECT COUNT(*) FROM (SELECT 4.35 X FROM DUAL) WHERE X * 100 = 435 AND 435 <= X * 100"_s, u"1"_s);
    // Adding 0.1, 0.2 and 0.3 as doubles gives 0.6000000000000001, so the aggregate itself has to
    // add in decimal.
    row("sum equals its decimal total",
        u"SELECT CASE WHEN SUM(X) = 0.6 THEN 'equal' ELSE 'differs' END FROM "
        "(SELECT 0.1 X FROM DUAL UNION ALL SELECT 0.2 FROM DUAL UNION ALL SELECT 0.3 FROM DUAL)"_s,
        u"equal"_s);
    // The average is exactly 1.005, a tie that must go up to 1.01.
    row("rounded average tie",
        u"SELECT ROUND(AVG(X), 2) FROM (SELECT 1.004 X FROM DUAL UNION ALL SELECT 1.006 FROM DUAL)"_s, u"1.01"_s);
    // Each window holds a row and the one before it: 0.1, then 0.1 + 0.2 = 0.3, then 0.2 + 0.25 =
    // 0.45, which is the maximum.
    row("sum over a window",
        u"SELECT MAX(S) FROM (SELECT SUM(X) OVER (ORDER BY X ROWS 1 PRECEDING) S FROM "
        "(SELECT 0.1 X FROM DUAL UNION ALL SELECT 0.2 FROM DUAL UNION ALL SELECT 0.25 FROM DUAL))"_s,
        u"0.45"_s);

    // errors where Oracle raises them, with the ORA number
    row("division by zero", u"1 / 0"_s, u"ORA-01476"_s);
    row("division by a zero column", u"SELECT 10 / X FROM (SELECT 0 X FROM DUAL)"_s, u"ORA-01476"_s);
    row("division still exact", u"7 / 2"_s, u"3.5"_s);
    // The value 1 occurs twice and 2 once, so the quotients are 10 / 2 = 5 and 10 / 1 = 10. The
    // divisor here is a whole OVER expression, not a plain operand.
    row("division by a window function",
        u"SELECT MAX(P) FROM (SELECT 10 / COUNT(*) OVER (PARTITION BY X) P FROM "
        "(SELECT 1 X FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL))"_s,
        u"10"_s);
    // Begins with a bracket and not with SELECT, so answers() treats it as an expression and it
    // really runs as a scalar sub-select.
    row("sub-select of several rows", u"(SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL)"_s, u"ORA-01427"_s);
    row("sub-select of one row", u"(SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL WHERE 1 = 0) + 1"_s, u"2"_s);
    row("sub-select of no row", u"NVL((SELECT 1 FROM DUAL WHERE 1 = 0), 5)"_s, u"5"_s);
    row("union of text and number", u"SELECT 'a' FROM DUAL UNION SELECT 1 FROM DUAL"_s, u"ORA-01790"_s);
    row("union of text and date", u"SELECT 'a' FROM DUAL UNION ALL SELECT SYSDATE FROM DUAL"_s, u"ORA-01790"_s);
    row("to_number of a non-number", u"TO_NUMBER('1a')"_s, u"ORA-01722"_s);
    row("text in arithmetic", u"'1a' + 1"_s, u"ORA-01722"_s);
    row("number text in arithmetic", u"'10' * 2 + 1"_s, u"21"_s);

    // text against number compares as numbers
    row("digits equal the number", u"CASE WHEN '010' = 10 THEN 'Y' ELSE 'N' END"_s, u"Y"_s);
    // Compared as text, '9' would come after '10' and the answer would be N.
    row("text less than number", u"CASE WHEN '9' < 10 THEN 'Y' ELSE 'N' END"_s, u"Y"_s);
    row("text column against a number", u"SELECT COUNT(*) FROM (SELECT '010' C FROM DUAL) WHERE C = 10"_s, u"1"_s);
    row("text between numbers", u"SELECT COUNT(*) FROM (SELECT '9' C FROM DUAL) WHERE C BETWEEN 2 AND 10"_s, u"1"_s);
    row("text in a list of numbers", u"SELECT COUNT(*) FROM (SELECT '010' C FROM DUAL) WHERE C IN (5, 10)"_s, u"1"_s);
    // '010' read as a number is 10, so 10 is in the list, NOT IN is false and the ELSE branch
    // gives Y.
    row("number in a list of texts", u"CASE WHEN 10 NOT IN ('010', '20') THEN 'N' ELSE 'Y' END"_s, u"Y"_s);
    row("non-number column against a number", u"SELECT COUNT(*) FROM KELDA_MAT.CAMARA C WHERE C.DESCRICAO = 1"_s, u"ORA-01722"_s);
    row("concatenation against a number", u"CASE WHEN '01' || '0' = 10 THEN 'Y' ELSE 'N' END"_s, u"Y"_s);
    // The first search value is text, so 1 becomes '1', which differs from '01', and the default
    // is returned. The next row turns the types round: there '01' becomes 1 and matches.
    row("decode compares as its first search", u"DECODE(1, '01', 'text', 'number')"_s, u"number"_s);
    row("decode converts to its first search", u"DECODE('01', 1, 'number', 'text')"_s, u"number"_s);
    row("decode of a text column by a number",
        u"SELECT DECODE(C, 1, 'number', 'text') FROM (SELECT '01' C FROM DUAL)"_s, u"number"_s);
    row("decode of a number column by a text",
        u"SELECT DECODE(X, '1', 'text', '01', 'padded', 'none') FROM (SELECT 1 X FROM DUAL)"_s, u"text"_s);
    // The later search 1 is turned into '1' to suit the first search '2', and so is the tested
    // value; the two then match.
    row("decode's later search as the first's type", u"DECODE(1, '2', 'two', 1, 'one', 'none')"_s, u"one"_s);
    // The first result, 10, makes the whole DECODE a number, so the default '3' becomes 3 and
    // adding 1 gives 4. In the next row 'x' cannot take that step.
    row("decode result as the first result", u"DECODE(2, 1, 10, '3') + 1"_s, u"4"_s);
    row("decode result not a number", u"DECODE(2, 1, 10, 'x')"_s, u"ORA-01722"_s);

    // built-ins a DBA expects
    row("greatest of numbers", u"GREATEST(1, 3, 2)"_s, u"3"_s);
    row("greatest converts to the first's type", u"GREATEST(2, '10')"_s, u"10"_s);
    // The first argument is text, so 10 is compared as '10', and '2' sorts after it. With a number
    // first, as in the row above, 10 wins.
    row("greatest of text", u"GREATEST('2', 10)"_s, u"2"_s);
    row("greatest of a text column", u"SELECT GREATEST(C, 10) FROM (SELECT '2' C FROM DUAL)"_s, u"2"_s);
    row("least of a number column", u"SELECT LEAST(X, '10') FROM (SELECT 9 X FROM DUAL)"_s, u"9"_s);
    row("least of text", u"LEAST('b', 'abc')"_s, u"abc"_s);
    // a NULL anywhere gives NULL
    for (const char *fn : {"GREATEST", "LEAST"}) {
        // The NULL stands first, in the middle and last, in case one position is handled apart
        // from the others.
        for (const char *args : {"NULL, 1, 2", "1, NULL, 2", "1, 2, NULL"}) {
            // NVL turns the NULL into a word. A NULL would print as an empty line, which answers()
            // drops, leaving the heading alone.
            const QString expr = u"NVL(TO_CHAR(%1(%2)), 'null')"_s.arg(QLatin1String(fn), QLatin1String(args));
            row(qPrintable(expr), expr, u"null"_s);
        }
    }
    row("concat with a null", u"CONCAT('a', NULL)"_s, u"a"_s);
    row("concat of two nulls", u"NVL(CONCAT(NULL, ''), 'null')"_s, u"null"_s);
    // A number becomes text without its trailing zero: 2.50 gives "2.5", and "1" before it makes
    // "12.5".
    row("concat of numbers", u"CONCAT(1, 2.50)"_s, u"12.5"_s);
    row("concat of a number column", u"SELECT CONCAT(X, 'kg') FROM (SELECT 2.50 X FROM DUAL)"_s, u"2.5kg"_s);
    row("|| of a number", u"'x' || 2.50"_s, u"x2.5"_s);
    row("trim leading", u"TRIM(LEADING '0' FROM '00120')"_s, u"120"_s);
    row("trim trailing", u"TRIM(TRAILING 'x' FROM 'axx')"_s, u"a"_s);
    row("trim both", u"'[' || TRIM(BOTH FROM '  a  ') || ']'"_s, u"[a]"_s);
    row("trim set of two", u"TRIM(LEADING 'ab' FROM 'abc')"_s, u"ORA-30001"_s);
    row("initcap", u"INITCAP('joão da SILVA-costa')"_s, u"João Da Silva-Costa"_s);
    row("nvl2 of null", u"NVL2(NULL, 'a', 'b')"_s, u"b"_s);
    row("nvl2 of a value", u"NVL2(0, 'a', 'b')"_s, u"a"_s);
    row("rownum <=", u"SELECT COUNT(*) FROM (SELECT ID FROM KELDA.V_POSICAO_ETIQUETA WHERE ROWNUM <= 5)"_s, u"5"_s);
    row("rownum <", u"SELECT COUNT(*) FROM (SELECT ID FROM KELDA.V_POSICAO_ETIQUETA WHERE TIPO = 'E' AND ROWNUM < 5)"_s,
        u"4"_s);
    // ROWNUM counts rows that pass the other conditions, so the first row of TIPO 'G' gets number
    // 1 wherever it stands in the view.
    row("rownum = 1", u"SELECT COUNT(*) FROM (SELECT ID FROM KELDA.V_POSICAO_ETIQUETA WHERE ROWNUM = 1 AND TIPO = 'G')"_s,
        u"1"_s);
    // The first candidate gets number 1 and is refused, so the next one is number 1 again, and no
    // row reaches 2.
    row("rownum = 2", u"SELECT COUNT(*) FROM (SELECT ID FROM KELDA.V_POSICAO_ETIQUETA WHERE ROWNUM = 2)"_s, u"0"_s);
    // Both days are the last of their month, which counts as whole months although 31 and 29
    // differ.
    row("months between month ends", u"MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-02-29')"_s, u"1"_s);
    // One month from 1 January to 1 February, then 14 days over 31: 1 + 0.4516 = 1.4516.
    row("months between in 31sts", u"ROUND(MONTHS_BETWEEN(DATE '2024-02-15', DATE '2024-01-01'), 4)"_s, u"1.4516"_s);
    row("months between backwards", u"MONTHS_BETWEEN(DATE '2024-01-15', DATE '2024-03-15')"_s, u"-2"_s);
    // A value with a time prints its hours, minutes and seconds; at midnight the day stands alone,
    // as in the next row.
    row("to_date with time", u"TO_DATE('15/03/2024 14:30', 'DD/MM/YYYY HH24:MI')"_s, u"15/03/2024 14:30:00"_s);
    row("to_date without a time mask", u"TO_DATE('15/03/2024', 'DD/MM/YYYY')"_s, u"15/03/2024"_s);
    row("to_date of twelve hours", u"TO_DATE('03/15/2024 02:30:05 PM', 'MM/DD/YYYY HH:MI:SS AM')"_s,
        u"15/03/2024 14:30:05"_s);
    row("to_date of a month name", u"TO_DATE('15-MAR-2024', 'DD-MON-YYYY')"_s, u"15/03/2024"_s);
    row("to_date's time compares",
        u"CASE WHEN TO_DATE('15/03/2024 14:30', 'DD/MM/YYYY HH24:MI') > DATE '2024-03-15' THEN 'later' ELSE 'same' END"_s,
        u"later"_s);
    row("to_date of a bad day", u"TO_DATE('31/02/2024', 'DD/MM/YYYY')"_s, u"ORA-01839"_s);
    row("to_date of a bad month", u"TO_DATE('15/13/2024', 'DD/MM/YYYY')"_s, u"ORA-01843"_s);
    row("to_date with text left over", u"TO_DATE('15/03/2024 14:30', 'DD/MM/YYYY')"_s, u"ORA-01830"_s);

    // dates stay dates
    row("add_months keeps the month end", u"ADD_MONTHS(DATE '2024-02-29', 1)"_s, u"31/03/2024"_s);
    // February 2024 has no day 31, so the result is held at the 29th.
    row("add_months to a shorter month", u"ADD_MONTHS(DATE '2024-01-31', 1)"_s, u"29/02/2024"_s);
    row("add_months backwards", u"ADD_MONTHS(DATE '2024-03-31', -13)"_s, u"28/02/2023"_s);
    row("add_months keeps the time", u"ADD_MONTHS(TO_DATE('15/01/2024 08:00', 'DD/MM/YYYY HH24:MI'), 1)"_s,
        u"15/02/2024 08:00:00"_s);
    row("last_day", u"LAST_DAY(DATE '2023-02-10')"_s, u"28/02/2023"_s);
    // The text is read by the session's default format, day, month name and two-digit year.
    row("last_day of a text", u"LAST_DAY('10-FEB-23')"_s, u"28/02/2023"_s);
    row("date literal", u"DATE '2024-05-01'"_s, u"01/05/2024"_s);
    row("date plus days", u"DATE '2024-05-01' + 1"_s, u"02/05/2024"_s);
    row("case", u"CASE WHEN 1 = 0 THEN NULL ELSE DATE '2024-05-01' END"_s, u"01/05/2024"_s);
    row("decode", u"DECODE(1, 1, DATE '2024-05-01')"_s, u"01/05/2024"_s);
    row("nvl", u"NVL(NULL, DATE '2024-05-01')"_s, u"01/05/2024"_s);
    row("nvl2", u"NVL2(1, DATE '2024-05-01', NULL)"_s, u"01/05/2024"_s);
    row("greatest", u"GREATEST(DATE '2024-01-01', DATE '2024-02-01')"_s, u"01/02/2024"_s);
    row("trunc to the month", u"TRUNC(DATE '2024-05-17', 'MM')"_s, u"01/05/2024"_s);
    row("max in a sub-select", u"(SELECT MAX(D) FROM (SELECT DATE '2024-05-01' D FROM DUAL))"_s, u"01/05/2024"_s);
    row("max of a column", u"SELECT MAX(TRUNC(V.DATA_PRODUCAO)) FROM KELDA.V_POSICAO_ETIQUETA V"_s, u"14/06/2024"_s);
    row("union after a null", u"SELECT NULL D FROM DUAL UNION ALL SELECT DATE '2024-05-01' FROM DUAL ORDER BY 1"_s,
        u"01/05/2024"_s);   // the NULL row sorts last and prints empty
    // 14:30 is past noon, so rounding moves on to the 16th.
    row("rounded to the day", u"ROUND(TO_DATE('15/03/2024 14:30', 'DD/MM/YYYY HH24:MI'))"_s, u"16/03/2024"_s);
    row("days plus a date", u"TRUNC(1.5 + DATE '2024-05-01')"_s, u"02/05/2024"_s);
    row("a difference plus a date", u"(DATE '2024-05-03' - DATE '2024-05-01') + DATE '2024-05-01' - 1"_s, u"02/05/2024"_s);
    // a date as text takes the session's format (Oracle's default here: no NLS set by the tool)
    row("to_char of a date alone", u"TO_CHAR(DATE '2024-05-01')"_s, u"01-MAY-24"_s);
    row("to_char of a maximum alone", u"SELECT TO_CHAR(MAX(TRUNC(V.DATA_PRODUCAO))) FROM KELDA.V_POSICAO_ETIQUETA V"_s,
        u"14-JUN-24"_s);
    // SYSDATE - SYSDATE is the number 0; adding a date makes a date again, which must then be
    // written in the session's format and not as a day count.
    row("a date in a concatenation", u"'em ' || DATE '2024-05-01' || CONCAT(' e ', SYSDATE - SYSDATE + DATE '2024-05-02')"_s,
        u"em 01-MAY-24 e 02-MAY-24"_s);
    // RR inside double quotes is literal text; outside them it is the two-digit year, and RRRR the
    // four-digit one.
    row("to_char with RR", u"TO_CHAR(DATE '2024-05-01', 'DD/MM/RR \"RR\" RRRR')"_s, u"01/05/24 RR 2024"_s);
    // a text beside a sub-select of numbers, and a number beside one of texts, read as numbers
    row("text in a sub-select of numbers", u"SELECT COUNT(*) FROM (SELECT '010' C FROM DUAL) WHERE C IN (SELECT 10 FROM DUAL)"_s,
        u"1"_s);
    row("number in a sub-select of texts", u"CASE WHEN 10 IN (SELECT '010' FROM DUAL) THEN 'Y' ELSE 'N' END"_s, u"Y"_s);
    // The appended 'x' keeps the codes from being read as numbers, so comparing the numeric column
    // with them must raise the error.
    row("correlated sub-select of texts",
        u"SELECT COUNT(*) FROM KELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO NOT IN "
        "(SELECT Q.CODIGO_PRODUTO || 'x' FROM KELDA_VEN.PRODUTO Q WHERE Q.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)"_s,
        u"ORA-01722"_s);

    // Oracle's (+) between two tables: every warehouse stays, though no chamber matches
    row("(+) on the second table",
        u"SELECT COUNT(*) || '/' || COUNT(C.ID_CAMARA) FROM KELDA_MAT.ALMOXARIFADO A, KELDA_MAT.CAMARA C "
        "WHERE A.CODIGO_ALMOXARIFADO = C.CODIGO_ALMOXARIFADO (+) AND C.ID_CAMARA (+) = -1 AND A.CODIGO_ALMOXARIFADO > 0"_s,
        u"4/0"_s);
    // The optional table now comes first in FROM and on the left of the equality. COUNT(*) still
    // finds four warehouses, while COUNT over the chamber skips the NULLs of the unmatched side
    // and gives 0.
    row("(+) on the first table",
        u"SELECT COUNT(*) || '/' || COUNT(C.ID_CAMARA) FROM KELDA_MAT.CAMARA C, KELDA_MAT.ALMOXARIFADO A "
        "WHERE C.CODIGO_ALMOXARIFADO (+) = A.CODIGO_ALMOXARIFADO AND C.ID_CAMARA (+) = -1"_s,
        u"4/0"_s);

}

// Sends one row's statement to its engine and checks either the error or the single printed value.
void TestOracleAnswers::answers()
{
    QFETCH(QString, engine);
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    TARGET_REQUIRED(engine);
    const QString sql = expr.startsWith(u"SELECT"_s) ? expr : u"SELECT %1 R FROM DUAL"_s.arg(expr);
    const Run r = query(engine, sql);
    // The ORA number may stand anywhere in the error stream; the wording round it is left open.
    if (expected.startsWith(u"ORA-"_s)) {
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // A heading line and one value line. Empty lines were dropped in the split, so a second
    // non-empty value fails here.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), expected);
}

// Whole thousandths as decimal text: 20365 -> "20.365", 20000 -> "20".
static QString thousandths(qint64 v)
{
    // The remainder is padded to three digits, so 5 gives "0.005" and not "0.5".
    QString s = QString::number(v / 1000) + u'.' + QString::number(qAbs(v % 1000)).rightJustified(3, u'0');
    // The zeros stop at the point, so "20.000" becomes "20." and then "20", and the zero of the 20
    // is kept.
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// The report's figures per product and chamber: box count, weight total, two-decimal
// average weight, checked against the same sums done in whole thousandths here.
void TestOracleAnswers::reportAveragesAreDecimal_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("embedded") << u"embedded"_s;
    QTest::newRow("server") << u"server"_s;
}

void TestOracleAnswers::reportAveragesAreDecimal()
{
    QFETCH(QString, engine);
    TARGET_REQUIRED(engine);
    // Sums kept in whole numbers are exact, which the test for a tie further down depends on.
    struct Totals
    {
        qint64 count = 0;
        qint64 weight = 0;   // thousandths
    };
    constexpr qint64 noChamber = std::numeric_limits<qint64>::max();   // NULLs sort last
    // Ordered by product and then chamber, the same order as the report's ORDER BY 1, 2, so that
    // map and printed lines can be walked side by side.
    QMap<std::pair<qint64, qint64>, Totals> expected;
    {
        sqlite3 *db = nullptr;
        // The expected totals come straight from the embedded file, for the server row too, since
        // both plants hold the same data.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT SEQUENCIAL_PRODUTO, ID_CAMARA, PESO FROM KELDA__V_POSICAO_ETIQUETA "
                                    "WHERE TIPO = 'E' AND EXPEDIDO = 0 AND CANCELADO = 0 AND PESO IS NOT NULL",
                                    -1, &s, nullptr),
                 SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 chamber = sqlite3_column_type(s, 1) == SQLITE_NULL ? noChamber : sqlite3_column_int64(s, 1);
            Totals &t = expected[{sqlite3_column_int64(s, 0), chamber}];
            ++t.count;
            // Multiplying a double by 1000 can land just beside the whole number, so it is rounded
            // and not cut off.
            t.weight += qRound64(sqlite3_column_double(s, 2) * 1000.0);   // weights have three decimals
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    QVERIFY(expected.size() > 5);

    const Run r = query(engine, u"SELECT V.SEQUENCIAL_PRODUTO, V.ID_CAMARA, COUNT(*) CAIXAS, SUM(NVL(V.PESO, 0)) PESO, "
                        "ROUND(AVG(V.PESO), 2) MEDIA, TO_CHAR(AVG(V.PESO), 'FM999990.00') MEDIA_TEXTO "
                        "FROM KELDA.V_POSICAO_ETIQUETA V WHERE V.TIPO = 'E' AND V.EXPEDIDO = 0 AND V.CANCELADO = 0 "
                        "AND V.PESO IS NOT NULL GROUP BY V.SEQUENCIAL_PRODUTO, V.ID_CAMARA ORDER BY 1, 2"_s);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Taking the heading off leaves exactly one line per map entry.
    QCOMPARE(lines.takeFirst(), u"SEQUENCIAL_PRODUTO\tID_CAMARA\tCAIXAS\tPESO\tMEDIA\tMEDIA_TEXTO"_s);
    QCOMPARE(lines.size(), expected.size());
    int ties = 0;
    auto it = expected.cbegin();
    for (const QString &line : lines) {
        const Totals &t = it.value();
        // average in hundredths, halves up: weight / (10 * count) rounded
        const qint64 twice = 2 * t.weight / (10 * t.count);
        // Doubling first keeps the half visible in whole numbers. For two boxes of 1.004 and 1.006
        // the weight is 2010: twice = 4020 / 20 = 201, and (201 + 1) / 2 = 101, that is 1.01.
        const qint64 hundredths = (twice + 1) / 2;
        // A tie leaves a remainder of exactly half the divisor: 2010 % 20 is 10, and twice that is
        // 20.
        ties += (t.weight % (10 * t.count)) * 2 == 10 * t.count ? 1 : 0;
        const QString avgText = QString::number(hundredths / 100) + u'.'
                                + QString::number(hundredths % 100).rightJustified(2, u'0');
        // MEDIA is a number and prints 20.5, while MEDIA_TEXTO comes from a mask and prints 20.50;
        // both are built from the same hundredths.
        QString avgNumber = avgText;
        while (avgNumber.endsWith(u'0'))
            avgNumber.chop(1);
        if (avgNumber.endsWith(u'.'))
            avgNumber.chop(1);
        const qint64 chamber = it.key().second;
        // A missing chamber is an empty field between two tabs, so the columns after it keep their
        // places.
        const QStringList want{QString::number(it.key().first),
                               chamber == noChamber ? QString() : QString::number(chamber), QString::number(t.count), thousandths(t.weight), avgNumber,
                               avgText};
        QCOMPARE(line, want.join(u'\t'));
        // Cannot pass the end of the map, as the number of lines was compared with its size before
        // the loop.
        ++it;
    }
    // Without a tie among the averages, rounding in binary could pass this test as well.
    QVERIFY2(ties > 0, "the demo plant should hold an average that ends in a half");
}

QTEST_GUILESS_MAIN(TestOracleAnswers)
#include "tst_oracle_answers.moc"
