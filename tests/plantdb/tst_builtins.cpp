// The Oracle built-ins against what Oracle returns for the same expressions.

#include "SqlHelpers.h"

#include "plantdb/PlantDb.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DayCount.h"

#include <QTest>

using namespace plantdb_test;

namespace {

// Expected results: a null QVariant is NULL; QString text; qint64 or double numbers.
QVariant text(const char *s)
{
    // The literals in this source are UTF-8, so accented text such as 'ção' has to be decoded that
    // way. The variant holds a QString, and oracleResults() compares that type too.
    return QString::fromUtf8(s);
}

} // namespace

// Qt Test runs the private slots in order of declaration, after initTestCase(). A slot with a
// _data partner runs once per row of it.
class tst_Builtins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oracleResults_data();
    void oracleResults();
    void errors_data();
    void errors();
    void sysdateFollowsShiftedClock();
    void sysdateIsOneValuePerStatement();
    void objectNames();
    void inListTableIsPrivateToEachConnection();

private:
    // Opened and given its built-ins once, then shared by the slots that query a single database.
    // The in-list test opens its own pair instead.
    Db m_db;
};

// Runs before the first test. The built-ins have to be installed on this connection before an
// expression can use them.
void tst_Builtins::initTestCase()
{
    m_db = openDb();
    plantdb::install(m_db.get());
    plantdb::install(m_db.get());   // a second install keeps working
}

// The C++ type of an expected value is part of the expectation: qint64(0) and 0.0 are different
// results here.
void tst_Builtins::oracleResults_data()
{
    // Column names and types must match the QFETCH lines in oracleResults(), and the columns must
    // exist before the first row is added.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // DECODE: NULL matches NULL, '' is NULL, numbers match texts holding them.
    QTest::newRow("decode null") << "DECODE(NULL, NULL, 'n', 'x')" << text("n");
    QTest::newRow("decode empty is null") << "DECODE('', NULL, 'n', 'x')" << text("n");
    QTest::newRow("decode search empty") << "DECODE(NULL, '', 'n', 'x')" << text("n");
    QTest::newRow("decode default") << "DECODE(3, 1, 'a', 2, 'b', 'z')" << text("z");
    // With the pairs (1, 'a') and (2, 'b') used up and no odd argument left as default, the result
    // is NULL.
    QTest::newRow("decode no default") << "DECODE(3, 1, 'a', 2, 'b')" << QVariant();
    QTest::newRow("decode number text") << "DECODE('5', 5, 'five')" << text("five");
    QTest::newRow("decode float int") << "DECODE(5.0, 5, 'five')" << text("five");
    QTest::newRow("decode first result text") << "DECODE(0, 0, 'Sem Pallet', 17)" << text("Sem Pallet");
    // 17 does not match 0, so the default 17 is returned. It comes back as text because the first
    // result, 'Sem Pallet', is text.
    QTest::newRow("decode number as text") << "DECODE(17, 0, 'Sem Pallet', 17)" << text("17");
    // NULL matches the NULL search value, so the result is the NULL after it and not the default
    // 2.5.
    QTest::newRow("decode count nulls") << "DECODE(NULL, NULL, NULL, 2.5)" << QVariant();
    QTest::newRow("decode weight") << "DECODE(NULL, NULL, NVL(NULL, 0))" << QVariant(qint64(0));
    // NVL
    QTest::newRow("nvl empty") << "NVL('', 'x')" << text("x");
    QTest::newRow("nvl null") << "NVL(NULL, 0)" << QVariant(qint64(0));
    QTest::newRow("nvl value") << "NVL(12.5, 0)" << QVariant(12.5);
    // TRUNC of dates and numbers
    QTest::newRow("trunc date-time") << "TRUNC(45366.75)" << QVariant(qint64(45366));
    // Digits are cut, not rounded: rounding 2.379 to two places would give 2.38.
    QTest::newRow("trunc digits") << "TRUNC(2.379, 2)" << QVariant(2.37);
    // Cutting goes toward zero, so -2.5 gives -2, where FLOOR would give -3.
    QTest::newRow("trunc negative") << "TRUNC(-2.5)" << QVariant(qint64(-2));
    QTest::newRow("trunc tens") << "TRUNC(1234, -2)" << QVariant(qint64(1200));
    QTest::newRow("trunc month") << "TRUNC(45366.75, 'MM')" << QVariant(qint64(45352));   // 2024-03-15 -> 03-01
    QTest::newRow("trunc null") << "TRUNC(NULL)" << QVariant();
    // TO_CHAR
    QTest::newRow("to_char 09") << "TO_CHAR(1, '09')" << text(" 01");
    QTest::newRow("to_char 09 two digits") << "TO_CHAR(12, '09')" << text(" 12");
    // Four places, three digits and a sign. The minus stands right before the 7, with the blanks
    // in front of it.
    QTest::newRow("to_char negative") << "TO_CHAR(-7, '999')" << text("  -7");
    // 123 needs three digits and '09' has two, so the whole width, sign place included, is filled
    // with #.
    QTest::newRow("to_char overflow") << "TO_CHAR(123, '09')" << text("###");
    QTest::newRow("to_char fm") << "TO_CHAR(1234.5, 'FM9G999D00')" << text("1,234.50");
    // The 0 in the format forces the zero before the point, and without FM the last decimal stays.
    // Six format characters and the sign place make seven.
    QTest::newRow("to_char decimals") << "TO_CHAR(0.5, '990.99')" << text("   0.50");
    QTest::newRow("to_char zero") << "TO_CHAR(0, '999')" << text("   0");
    QTest::newRow("to_char fm trailing") << "TO_CHAR(1.5, 'FM999.99')" << text("1.5");
    QTest::newRow("to_char plain") << "TO_CHAR(0.25)" << text(".25");
    // The same number is a date as soon as the format is a date format: 45366 is 2024-03-15 and
    // .75 of a day is 18:00.
    QTest::newRow("to_char date") << "TO_CHAR(45366.75, 'DD/MM/YYYY')" << text("15/03/2024");
    QTest::newRow("to_char time") << "TO_CHAR(45366.75, 'HH24:MI:SS')" << text("18:00:00");
    QTest::newRow("to_char year") << "TO_CHAR(45366.75, 'YYYY')" << text("2024");
    QTest::newRow("to_char month name") << "TO_CHAR(45366, 'DD-MON-YY')" << text("15-MAR-24");
    QTest::newRow("to_char null") << "TO_CHAR(NULL, '09')" << QVariant();
    // TO_NUMBER, TO_DATE
    QTest::newRow("to_number digits") << "TO_NUMBER('00123')" << QVariant(qint64(123));
    // Blanks around the number are accepted. A blank inside it is an error, as the row for '1 2'
    // in errors_data() shows.
    QTest::newRow("to_number decimal") << "TO_NUMBER(' -1.25 ')" << QVariant(-1.25);
    QTest::newRow("to_number empty") << "TO_NUMBER('')" << QVariant();
    QTest::newRow("to_date") << "TO_DATE('15/03/2024 18:00', 'DD/MM/YYYY HH24:MI')" << QVariant(45366.75);
    // Without a time of day the result is a whole number, so a qint64 is expected. The row above
    // has 18:00 and gives a double.
    QTest::newRow("to_date day") << "TO_DATE('2024-03-15', 'YYYY-MM-DD')" << QVariant(qint64(45366));
    // LPAD, RPAD
    QTest::newRow("lpad zeros") << "LPAD('7', 10, '0')" << text("0000000007");
    QTest::newRow("lpad number pad") << "LPAD(42, 5, 0)" << text("00042");
    // A text longer than the width is cut at its right end, for LPAD too.
    QTest::newRow("lpad cuts") << "LPAD('abcdef', 3)" << text("abc");
    QTest::newRow("rpad blanks") << "RPAD('ab', 4) || '|'" << text("ab  |");
    // Width counts characters, not bytes. 'ção' is three characters but five UTF-8 bytes, so
    // counting bytes would add no padding.
    QTest::newRow("rpad accents") << "RPAD('ção', 5, '*')" << text("ção**");
    QTest::newRow("lpad zero width") << "LPAD('x', 0)" << QVariant();
    // SUBSTR with Oracle's positions
    QTest::newRow("substr 0 as 1") << "SUBSTR('ABCDEF', 0, 2)" << text("AB");
    QTest::newRow("substr 1") << "SUBSTR('ABCDEF', 1, 2)" << text("AB");
    // A negative position counts from the end: -3 is the D, and two characters from there are DE.
    QTest::newRow("substr negative") << "SUBSTR('ABCDEF', -3, 2)" << text("DE");
    QTest::newRow("substr negative to end") << "SUBSTR('ABCDEF', -2)" << text("EF");
    QTest::newRow("substr beyond") << "SUBSTR('ABC', 5)" << QVariant();
    // A start before the first character gives NULL and is not moved up to position 1.
    QTest::newRow("substr too negative") << "SUBSTR('ABC', -5, 2)" << QVariant();
    QTest::newRow("substr zero length") << "SUBSTR('ABC', 1, 0)" << QVariant();
    QTest::newRow("substr accents") << "SUBSTR('Câmara', 2, 3)" << text("âma");
    // INSTR
    QTest::newRow("instr") << "INSTR('CORTE BOVINO', 'O')" << QVariant(qint64(2));
    // The letter O stands at positions 2, 8 and 12, so the third occurrence and the first one from
    // the end are both 12.
    QTest::newRow("instr occurrence") << "INSTR('CORTE BOVINO', 'O', 1, 3)" << QVariant(qint64(12));
    QTest::newRow("instr backward") << "INSTR('CORTE BOVINO', 'O', -1)" << QVariant(qint64(12));
    QTest::newRow("instr missing") << "INSTR('ABC', 'Z')" << QVariant(qint64(0));
    // UPPER, LOWER over Unicode; TRIM gives NULL for blanks
    QTest::newRow("upper accents") << "UPPER('são')" << text("SÃO");
    QTest::newRow("lower accents") << "LOWER('AÇÃO')" << text("ação");
    QTest::newRow("upper empty") << "UPPER('')" << QVariant();
    QTest::newRow("trim blanks") << "TRIM('   ')" << QVariant();
    QTest::newRow("trim") << "TRIM('  ab ')" << text("ab");
    // || through ORA_CONCAT
    QTest::newRow("concat null") << "ORA_CONCAT('a', NULL, 'b')" << text("ab");
    QTest::newRow("concat all null") << "ORA_CONCAT(NULL, '')" << QVariant();
    QTest::newRow("concat number") << "ORA_CONCAT(12, ' ', 'Cortes')" << text("12 Cortes");
    // A real without a fraction is joined as a whole number, 3 and not 3.0.
    QTest::newRow("concat real") << "ORA_CONCAT(1.5, '|', 3.0)" << text("1.5|3");
    // LIKE is case-sensitive
    QTest::newRow("like case") << "'abc' LIKE 'A%'" << QVariant(qint64(0));
    QTest::newRow("like match") << "'*BDE*LANGUAGE' LIKE '*BDE*%'" << QVariant(qint64(1));
    QTest::newRow("like underscore") << "'Câmara' LIKE 'C_mara'" << QVariant(qint64(1));
    // After C++ has read the doubled backslashes, SQL sees the pattern 'a\%b' with '\' as escape,
    // so the % stands for itself.
    QTest::newRow("like escape") << "'a%b' LIKE 'a\\%b' ESCAPE '\\'" << QVariant(qint64(1));
    // The empty pattern is NULL, so the comparison is NULL and not 0.
    QTest::newRow("like null") << "'abc' LIKE ''" << QVariant();
    // Numbers and text helpers
    QTest::newRow("mod") << "MOD(11, 4)" << QVariant(qint64(3));
    // A zero divisor returns the dividend and raises no error.
    QTest::newRow("mod zero") << "MOD(11, 0)" << QVariant(qint64(11));
    QTest::newRow("floor") << "FLOOR(-1.5)" << QVariant(qint64(-2));
    QTest::newRow("ceil") << "CEIL(1.2)" << QVariant(qint64(2));
    QTest::newRow("replace null removes") << "REPLACE('a-b-c', '-', NULL)" << text("abc");
    QTest::newRow("replace null search") << "REPLACE('abc', NULL, 'x')" << text("abc");
    QTest::newRow("replace to empty") << "REPLACE('--', '-')" << QVariant();
    QTest::newRow("initcap") << "INITCAP('frigorífico são joão')" << text("Frigorífico São João");
    // DUAL and USER
    QTest::newRow("dual") << "(SELECT DUMMY FROM DUAL)" << text("X");
    QTest::newRow("user") << "USER()" << text("KELDA");
}

void tst_Builtins::oracleResults()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QString error;
    const QVariant actual = scalar(m_db.get(), u"SELECT " + expression, &error);
    // Checked first, so that a failed statement cannot pass as an expected NULL.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(actual.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // QVariant equality converts between number types, so 2 and 2.0 would compare equal. The
        // type check keeps them apart.
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }
}

void tst_Builtins::errors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("to_number") << "TO_NUMBER('12a')" << "ORA-01722: invalid number";
    QTest::newRow("to_number blank inside") << "TO_NUMBER('1 2')" << "ORA-01722: invalid number";
    QTest::newRow("trunc text") << "TRUNC('abc')" << "ORA-01722: invalid number";
    QTest::newRow("to_date month") << "TO_DATE('15/13/2024', 'DD/MM/YYYY')" << "ORA-01843: not a valid month";
    QTest::newRow("to_date day") << "TO_DATE('31/02/2024', 'DD/MM/YYYY')"
                                 << "ORA-01839: date not valid for month specified";
}

// The value is ignored. The error must equal the whole message, so a prefix or suffix added to it
// fails the row.
void tst_Builtins::errors()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    QString error;
    scalar(m_db.get(), u"SELECT " + expression, &error);
    QCOMPARE(error, message);
}

void tst_Builtins::sysdateFollowsShiftedClock()
{
    // The shift outlives this slot, so the old value is kept and put back for the tests that
    // follow.
    const qint64 before = est03::datetime::clockShiftSeconds();
    est03::datetime::setClockShiftSeconds(-10 * 86400);
    const double expected = est03::datetime::toDayCount(est03::datetime::localNow().addDays(-10));
    const double sysdate = scalar(m_db.get(), QStringLiteral("SELECT SYSDATE()")).toDouble();
    // Restored before the check, because a failing QVERIFY returns from the function at once.
    est03::datetime::setClockShiftSeconds(before);
    // Day counts are in days, so 5.0 / 86400 allows five seconds between the two clock readings.
    QVERIFY(qAbs(sysdate - expected) < 5.0 / 86400);
}

void tst_Builtins::sysdateIsOneValuePerStatement()
{
    // Many rows apart in time still read one clock value; the next statement reads a new one.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "SELECT COUNT(DISTINCT SYSDATE()) FROM n");
    // COUNT(DISTINCT) skips NULLs, so 1 also shows that SYSDATE() gave a value.
    QCOMPARE(scalar(m_db.get(), sql), QVariant(qint64(1)));
    const double first = scalar(m_db.get(), QStringLiteral("SELECT SYSDATE()")).toDouble();
    QTest::qWait(1100);   // the clock reads whole seconds
    const double second = scalar(m_db.get(), QStringLiteral("SELECT SYSDATE()")).toDouble();
    QVERIFY(second > first);
}

// Parts are put in upper case and joined with two underscores, which keeps them apart from the
// single underscores inside a name.
void tst_Builtins::objectNames()
{
    QCOMPARE(plantdb::objectName({QStringLiteral("kelda_pcp"), QStringLiteral("pkg_lote_separacao"),
                                  QStringLiteral("etiqueta_lote")}),
             QStringLiteral("KELDA_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE"));
}

void tst_Builtins::inListTableIsPrivateToEachConnection()
{
    // Declared before the connections, so the folder is destroyed after them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.db"));
    Db a = openDb(path), b = openDb(path);
    plantdb::install(a.get());
    plantdb::install(b.get());
    // run() returns the error text, empty on success. No transaction is open, so the insert is
    // committed at once and an ordinary table would show the row to b as well.
    QCOMPARE(run(a.get(), QStringLiteral("INSERT INTO KELDA__CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 337)")),
             QString());
    QCOMPARE(scalar(a.get(), QStringLiteral("SELECT COUNT(*) FROM KELDA__CLAUSULA_IN")), QVariant(qint64(1)));
    QCOMPARE(scalar(b.get(), QStringLiteral("SELECT COUNT(*) FROM KELDA__CLAUSULA_IN")), QVariant(qint64(0)));
}

// Gives the test a QCoreApplication, with no display needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Builtins)
#include "tst_builtins.moc"
