/*
 * Checks SQL text helpers that find the clauses of a statement and rewrite them, working on
 * strings alone with no database opened. Qt Test runs a test slot once for each row its _data
 * partner adds; the slot fetches the row, calls a helper and compares the outcome with the
 * expected text. The comparison is exact, so blanks, line breaks and letter case in the expected
 * texts are part of what the helpers must keep to.
 */
#include "platform/db/SqlText.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
namespace sql = est03::db::sql;

// Qt Test pairs a slot with its rows by name, X with X_data, and QFETCH finds a column by the name
// and type given to addColumn. Rename or retype both sides together, or the fetch fails at run
// time.
class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void topLevelClauses_data();
    void topLevelClauses();
    void replaceOrderBy_data();
    void replaceOrderBy();
    void appendCondition_data();
    void appendCondition();
    void markedLines_data();
    void markedLines();
    void comparisons_data();
    void comparisons();
};

// The keyword as it stands in the text, or "" when it is not found.
static QString at(const QString &text, const sql::Span &s)
{
    // The span is half-open: end is the position just after the keyword's last character.
    return s.found() ? text.mid(s.start, s.end - s.start) : QString();
}

void TestSqlText::topLevelClauses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");     // the text from the keyword on, up to the next found one
    QTest::addColumn<QString>("groupBy");
    QTest::addColumn<QString>("orderBy");

    QTest::newRow("plain") << u"SELECT A FROM T WHERE B = 1 GROUP BY A ORDER BY A"_s << u"WHERE"_s << u"GROUP BY"_s
                           << u"ORDER BY"_s;
    // The span covers both words and the blanks between them, so its length varies: here 5 + 3 + 2
    // = 10 characters, against 8 for a plain ORDER BY.
    QTest::newRow("letter case and blanks kept")
        << u"select a from t where b = 1 order\n  by a"_s << u"where"_s << QString() << u"order\n  by"_s;
    QTest::newRow("sub-select in FROM")
        << u"SELECT * FROM (SELECT A FROM T WHERE B = 1 ORDER BY A) X"_s << QString() << QString() << QString();
    // Only the GROUP BY lies inside the parentheses, so it alone goes unreported; the search must
    // come back to the outer level at the closing one to see the ORDER BY.
    QTest::newRow("sub-select in the condition")
        << u"SELECT A FROM T WHERE A IN (SELECT C FROM U WHERE D = 2 GROUP BY C) ORDER BY 1"_s << u"WHERE"_s
        << QString() << u"ORDER BY"_s;
    QTest::newRow("window function") << u"SELECT SUM(A) OVER (ORDER BY B) S FROM T"_s << QString() << QString()
                                     << QString();
    QTest::newRow("in quotes") << u"SELECT 'x WHERE y ORDER BY z' FROM T"_s << QString() << QString() << QString();
    QTest::newRow("quoted alias") << u"SELECT A \"WHERE\" FROM T"_s << QString() << QString() << QString();
    // The doubled quote does not end the literal. If it did, the parenthesis after it would count
    // as opened and hide the real WHERE.
    QTest::newRow("doubled quote in a literal")
        << u"SELECT 'it''s (' FROM T WHERE A = 1"_s << u"WHERE"_s << QString() << QString();
    // Oracle's q'[...]' literal ends at ]' and may hold an unmatched parenthesis, which must not
    // change the nesting depth.
    QTest::newRow("q-quote") << u"SELECT q'[ ( ]' FROM T WHERE A = 1"_s << u"WHERE"_s << QString() << QString();
    QTest::newRow("block comment")
        << u"SELECT A /* WHERE ( */ FROM T /* ORDER BY */ WHERE A = 1"_s << u"WHERE"_s << QString() << QString();
    // The comment ends at the line break, so its own ORDER BY is passed over and the one on the
    // next line is found.
    QTest::newRow("line comment") << u"SELECT A -- ORDER BY (\nFROM T ORDER BY A"_s << QString() << QString()
                                  << u"ORDER BY"_s;
    // Both edges of a word matter: NOWHERE has a letter before WHERE, and BORDER BY_ has a letter
    // before ORDER and an underscore after BY.
    QTest::newRow("word that only ends in the keyword")
        << u"SELECT NOWHERE, BORDER BY_ FROM T"_s << QString() << QString() << QString();
    QTest::newRow("GROUP without BY") << u"SELECT LISTAGG(A) WITHIN GROUP (ORDER BY A) FROM T"_s << QString()
                                      << QString() << QString();
    QTest::newRow("first one counts") << u"SELECT A FROM T WHERE 1 = 1 UNION SELECT B FROM U WHERE 2 = 2"_s
                                      << u"WHERE"_s << QString() << QString();
    // The open literal swallows the rest of the text, WHERE included, and the result is "nothing
    // found" rather than an error.
    QTest::newRow("unterminated string ends the search")
        << u"SELECT 'abc FROM T WHERE A = 1"_s << QString() << QString() << QString();
}

void TestSqlText::topLevelClauses()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QString, groupBy);
    QFETCH(QString, orderBy);
    const sql::Clauses c = sql::topLevelClauses(text);
    // An empty expected text means that the clause must not be found, since at() gives an empty
    // string for such a span.
    QCOMPARE(at(text, c.where), where);
    QCOMPARE(at(text, c.groupBy), groupBy);
    QCOMPARE(at(text, c.orderBy), orderBy);
}

void TestSqlText::replaceOrderBy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString by = u"\"NOME\" ASC"_s;
    QTest::newRow("no clauses") << u"SELECT * FROM T"_s << u"SELECT * FROM T\r\n order by \"NOME\" ASC"_s;
    // The text is cut right at the old keyword, so the blank before it stays in front of the new
    // line break.
    QTest::newRow("old order goes") << u"SELECT * FROM T ORDER BY 1"_s << u"SELECT * FROM T \r\n order by \"NOME\" ASC"_s;
    // The WHERE is written anew as " where " plus the trimmed condition. The blank already
    // standing after T remains, which is why two blanks precede the new keyword.
    QTest::newRow("condition kept")
        << u"SELECT * FROM T WHERE  A = 1 \r\nORDER BY 1"_s << u"SELECT * FROM T  where A = 1\r\n order by \"NOME\" ASC"_s;
    // The condition is taken as the whole stretch from WHERE to ORDER BY, so the GROUP BY travels
    // along with it unchanged.
    QTest::newRow("group by stays with the condition")
        << u"SELECT A FROM T WHERE A > 0 GROUP BY A ORDER BY A"_s
        << u"SELECT A FROM T  where A > 0 GROUP BY A\r\n order by \"NOME\" ASC"_s;
    QTest::newRow("inner clauses untouched")
        << u"SELECT * FROM (SELECT A FROM T WHERE 1 = 1 ORDER BY A) X"_s
        << u"SELECT * FROM (SELECT A FROM T WHERE 1 = 1 ORDER BY A) X\r\n order by \"NOME\" ASC"_s;
    // The line break in front of the new clause is essential here: on the same line, the order by
    // would become part of the comment.
    QTest::newRow("line comment at the end")
        << u"SELECT * FROM T WHERE A = 1 -- note"_s << u"SELECT * FROM T  where A = 1 -- note\r\n order by \"NOME\" ASC"_s;
}

void TestSqlText::replaceOrderBy()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(sql::replaceOrderBy(text, u"\"NOME\" ASC"_s), expected);
}

void TestSqlText::appendCondition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no WHERE") << u"SELECT A FROM T"_s << u"B = 1"_s << u"SELECT A FROM T WHERE (B = 1)"_s;
    // AND binds tighter than OR. Without the parentheses, rows with A = 1 would pass whatever
    // their B is.
    QTest::newRow("joins the WHERE, OR kept apart")
        << u"SELECT A FROM T WHERE A = 1 OR A = 2"_s << u"B = :P"_s
        << u"SELECT A FROM T WHERE (A = 1 OR A = 2) AND (B = :P)"_s;
    // SQL wants the WHERE ahead of GROUP BY and ORDER BY, so the new clause goes in before the
    // first of them instead of at the end.
    QTest::newRow("before GROUP BY and ORDER BY")
        << u"SELECT A FROM T GROUP BY A ORDER BY A"_s << u"B = 1"_s
        << u"SELECT A FROM T WHERE (B = 1) GROUP BY A ORDER BY A"_s;
    QTest::newRow("WHERE ends at ORDER BY")
        << u"SELECT A FROM T WHERE A = 1 ORDER BY A"_s << u"B = 1"_s
        << u"SELECT A FROM T WHERE (A = 1) AND (B = 1) ORDER BY A"_s;
    QTest::newRow("sub-select's WHERE is not ours")
        << u"SELECT * FROM (SELECT A FROM T WHERE A = 1) X"_s << u"X.A > 0"_s
        << u"SELECT * FROM (SELECT A FROM T WHERE A = 1) X WHERE (X.A > 0)"_s;
    // The condition goes in right after the last real text, before the line break and the comment.
    // The ORDER BY inside the comment is no clause and must not be taken for the end of the WHERE.
    QTest::newRow("trailing comments stay last")
        << u"SELECT A FROM T WHERE A = 1\n/* Clausula ORDER BY */"_s << u"B = 1"_s
        << u"SELECT A FROM T WHERE (A = 1) AND (B = 1)\n/* Clausula ORDER BY */"_s;
    // The closing parenthesis moves to a line of its own, as the line comment would otherwise
    // swallow it.
    QTest::newRow("condition ending in a line comment")
        << u"SELECT A FROM T"_s << u"B = 1 -- why"_s << u"SELECT A FROM T WHERE (B = 1 -- why\n)"_s;
    QTest::newRow("keyword in a literal") << u"SELECT 'WHERE' FROM T"_s << u"B = 1"_s
                                          << u"SELECT 'WHERE' FROM T WHERE (B = 1)"_s;
}

void TestSqlText::appendCondition()
{
    QFETCH(QString, text);
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    QCOMPARE(sql::appendCondition(text, condition), expected);
}

void TestSqlText::markedLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("where");   // replaceMarkedWhere with "A = :P", else replaceMarkedOrderBy with "\"A\""
    QTest::addColumn<QStringList>("expected");
    const QString w = sql::whereMarkerLine(), o = sql::orderByMarkerLine();
    // The sub-select has a where of its own, so a helper that went by keywords instead of marker
    // lines would be caught out.
    const QString s = u"SELECT * FROM (select a from t where b = 1)"_s;
    QTest::newRow("search clause between the markers")
        << QStringList{s, w, o} << true << QStringList{s, w, u"WHERE A = :P"_s, o};
    // Just the lines between the two markers are exchanged; what follows the ORDER BY marker
    // stays.
    QTest::newRow("search clause replaced, sort kept")
        << QStringList{s, w, u"WHERE X = :P"_s, o, u"ORDER BY \"B\""_s} << true
        << QStringList{s, w, u"WHERE A = :P"_s, o, u"ORDER BY \"B\""_s};
    // A search adds only the WHERE marker it needs, whereas a sort, two rows below, adds both so
    // that the search part keeps its place ahead of the sort.
    QTest::newRow("search without markers") << QStringList{s} << true << QStringList{s, w, u"WHERE A = :P"_s};
    QTest::newRow("sort replaced, search kept")
        << QStringList{s, w, u"WHERE X = :P"_s, o, u"ORDER BY \"B\""_s} << false
        << QStringList{s, w, u"WHERE X = :P"_s, o, u"ORDER BY \"A\""_s};
    QTest::newRow("sort without markers") << QStringList{s} << false << QStringList{s, w, o, u"ORDER BY \"A\""_s};
    QTest::newRow("sort with the WHERE marker only")
        << QStringList{s, w} << false << QStringList{s, w, o, u"ORDER BY \"A\""_s};
}

void TestSqlText::markedLines()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, where);
    QFETCH(QStringList, expected);
    // The helpers change the list in place. QFETCH made a copy of it, so the row's own data stays
    // as it was.
    if (where)
        sql::replaceMarkedWhere(lines, u"A = :P"_s);
    else
        sql::replaceMarkedOrderBy(lines, u"\"A\""_s);
    QCOMPARE(lines, expected);
}

void TestSqlText::comparisons_data()
{
    QTest::addColumn<sql::Comparison>("comparison");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    using C = sql::Comparison;
    // For the LIKE comparisons the % signs go into the value, on the side left open, and the text
    // is the same for all three.
    QTest::newRow("starts with") << C::StartsWith << u"X LIKE :W"_s << u"a'b%"_s;
    QTest::newRow("ends with") << C::EndsWith << u"X LIKE :W"_s << u"%a'b"_s;
    QTest::newRow("contains") << C::Contains << u"X LIKE :W"_s << u"%a'b%"_s;
    QTest::newRow("equal") << C::Equal << u"X = :W"_s << u"a'b"_s;
    QTest::newRow("less") << C::Less << u"X < :W"_s << u"a'b"_s;
    QTest::newRow("less or equal") << C::LessOrEqual << u"X <= :W"_s << u"a'b"_s;
    QTest::newRow("greater") << C::Greater << u"X > :W"_s << u"a'b"_s;
    QTest::newRow("greater or equal") << C::GreaterOrEqual << u"X >= :W"_s << u"a'b"_s;
    QTest::newRow("not equal") << C::NotEqual << u"X <> :W"_s << u"a'b"_s;
}

// The value is bound, never spliced: a quote in it stays out of the text.
void TestSqlText::comparisons()
{
    QFETCH(sql::Comparison, comparison);
    QFETCH(QString, text);
    QFETCH(QString, value);
    // X is the left side of the condition and W the parameter's name without its colon, which
    // appears only in the text.
    const sql::Condition c = sql::comparisonCondition(u"X"_s, comparison, u"W"_s, u"a'b"_s);
    QCOMPARE(c.text, text);
    QCOMPARE(c.value, value);
}

// The main function made here creates no GUI application. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
