// The single-choice lookups driven as the user drives them: typed words, Enter, F3, Esc,
// title clicks, on a small demo plant.

#include "LookupFixture.h"

#include "ui/lookup/C_PesquisaGlobal.h"
#include "ui/lookup/C_PesquisaGlobal2.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaMultiplaSelecao5.h"
#include "ui/lookup/LookupSql.h"

#include "ui/common/DBGrid.h"
#include "ui/common/SpeedButton.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// There is no active flag in this list, so the inactive warehouse 4 is shown along with the other
// three.
const QString kWarehouses = u"SELECT CODIGO_ALMOXARIFADO AS \"Código\", NOME AS \"Almoxarifado\"\n"
                            "FROM KELDA_MAT.ALMOXARIFADO\nORDER BY CODIGO_ALMOXARIFADO"_s;
// Six rows. Field 1 is the code and field 2 the description, counted from 1 as Open() counts them.
const QString kSpecies = u"SELECT CODIGO_ESPECIE AS \"Espécie\", DESCRICAO AS \"Descrição\" "
                         "FROM KELDA_MAT.ESPECIE ORDER BY CODIGO_ESPECIE"_s;

// Column `field` of every row the dialog's query holds, in grid order.
QStringList column(est03::db::Query *q, int field)
{
    // Reads the query and not the grid, and counts fields from 0, unlike Open(). A sort therefore
    // shows up here only when it was made by the statement.
    QStringList values;
    // A closed query has no rows to read, so it counts as an empty column.
    if (!q->active())
        return values;
    for (int r = 0; r < q->recordCount(); ++r)
        values << q->value(r, field).toString();
    return values;
}

// Works for any dialog derived from SearchDialog. The word needs the focus because Enter elsewhere
// can confirm the current row instead of searching. When one row is left the dialog may already be
// closed on return, so callers check isVisible() before they go on.
void typeAndSearch(est03::lookup::SearchDialog *d, const QString &word)
{
    d->Word_Search->setFocus();
    d->Word_Search->selectAll();
    typeText(d->Word_Search, word);
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
}

// Counts only lines that begin with WHERE, which is how the dialog writes its search clause. A
// WHERE in the middle of a line of the caller's statement is not counted.
int whereLines(est03::db::Query *q)
{
    int n = 0;
    for (const QString &line : q->sql())
        n += line.startsWith(u"WHERE "_s) ? 1 : 0;
    return n;
}

} // namespace

// The TF_PesquisaGlobal5 dialog is created once and opened again by many cases, which also checks
// that one use leaves nothing behind for the next. The older dialogs are built inside the cases
// that need them. As Open() returns only after the dialog has closed, the user's actions are
// handed to whenModal first, and the returned value is compared last.
class tst_SingleLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneHitClosesWithItsValue();
    void noHitLeavesEmptyGridAndOkGivesNull();
    void severalHitsKeepTheWordFocused();
    void secondSearchReplacesTheFirst();
    void searchAndSortKeepEachOther();
    void caseModes_data();
    void caseModes();
    void rowIdNeitherShownNorOffered();
    void plainListHasNoSearch();
    void hostileWord_data();
    void hostileWord();
    void quotedColumnNames();
    void boundValuesAndOrderColumn();
    void callerErrorsPassOnBeforeShowing();

    void olderDialogSearchesFromThePanelWithoutCounting();
    void oldestDialogWordSearchAndResults();
    void titleSortAlternatesAndKeepsTheCondition();
    void titleSortFailureRestoresTheText();

private:
    std::unique_ptr<LookupFixture> m_fx;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
};

void tst_SingleLookup::initTestCase()
{
    m_fx = std::make_unique<LookupFixture>();
    m_dialog = std::make_unique<TF_PesquisaGlobal5>();
}

// The dialog is shared, so the word and the case mode chosen by one case would carry over. The
// upper-case mode is the starting point the cases count on: hostileWord expects UPPER( in the
// clause.
void tst_SingleLookup::init()
{
    m_fx->messages.clear();
    m_fx->errors.clear();
    m_dialog->Word_Search->clear();
    m_dialog->RadioMaiuscula->setChecked(true);
}

void tst_SingleLookup::cleanup()
{
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Message boxes are not checked here, only errors that escaped. A case that provokes a message
    // has to look at it itself.
    QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join(u'\n')));
    QVERIFY(!m_dialog->Query->active());   // no rows stay loaded between calls
}

void tst_SingleLookup::oneHitClosesWithItsValue()
{
    // Has to be noted inside the script: once Open() has returned, the dialog is closed whatever
    // closed it.
    bool closedBySearch = false;
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QVERIFY(d->Word_Search->hasFocus());
        QCOMPARE(d->ComboBox1->currentText(), u"Descrição"_s);
        QCOMPARE(d->ComboBox2->currentText(), u"Iniciado"_s);
        typeAndSearch(d, u"produ"_s);
        closedBySearch = !d->isVisible();
    });
    // The numbers are the result field, the field preselected for searching and the operator,
    // counted from 1. Here 1 returns "Espécie", 2 preselects "Descrição" and 1 preselects
    // "Iniciado".
    const QVariant v = m_dialog->Open(kSpecies, 1, 2, 1, pgWordSearch);
    QVERIFY(closedBySearch);
    QCOMPARE(v.toString(), u"PRD"_s);
}

void tst_SingleLookup::noHitLeavesEmptyGridAndOkGivesNull()
{
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        typeAndSearch(d, u"zzz"_s);
        QVERIFY(d->isVisible());
        QCOMPARE(d->DBGrid1->model()->rowCount(), 0);
        QVERIFY(d->DBGrid1->hasFocus());   // nothing to stay in the word for
        // OK with no row to take still closes the dialog and gives a null value. Esc gives null as
        // well, so the caller cannot tell the two apart.
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    const QVariant v = m_dialog->Open(kSpecies, 1, 2, 3, pgWordSearch);
    QVERIFY(v.isNull());
}

void tst_SingleLookup::severalHitsKeepTheWordFocused()
{
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        typeAndSearch(d, u"re"_s);   // Recepção, Reprocesso, Transferência entre Filiais
        QVERIFY(d->isVisible());
        QCOMPARE(column(d->Query, 0), (QStringList{u"REC"_s, u"RPC"_s, u"TRF"_s}));
        QVERIFY(d->Word_Search->hasFocus());
        // The first row is current although the focus stays in the word, so confirming without
        // moving would return REC.
        QCOMPARE(d->DBGrid1->currentRow(), 0);
        // Enter anywhere else confirms the current row.
        d->DBGrid1->setFocus();
        // Moves from row 0 to row 1, which is the RPC returned below.
        QTest::keyClick(d->DBGrid1, Qt::Key_Down);
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(m_dialog->Open(kSpecies, 1, 2, 3, pgWordSearch).toString(), u"RPC"_s);
}

// Searches by description and then by code in the same dialog. The second condition has to take
// the place of the first and not be added to it.
void tst_SingleLookup::secondSearchReplacesTheFirst()
{
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        typeAndSearch(d, u"re"_s);
        QCOMPARE(d->Query->recordCount(), 3);
        d->ComboBox1->setCurrentIndex(0);   // "Espécie"
        d->ComboBox2->setCurrentIndex(0);   // "Iniciado"
        d->Word_Search->setFocus();
        d->Word_Search->selectAll();
        typeText(d->Word_Search, u"r"_s);
        QTest::keyClick(d, Qt::Key_F3);   // the window's search key
        // The rows alone would not prove the replacement: REC and RPC also match both conditions
        // together. The single WHERE line does.
        QCOMPARE(whereLines(d->Query), 1);
        QCOMPARE(column(d->Query, 0), (QStringList{u"REC"_s, u"RPC"_s}));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(m_dialog->Open(kSpecies, 1, 2, 3, pgWordSearch).isNull());
}

// Sorting and searching both rewrite the one statement, so each has to put back what the other has
// added.
void tst_SingleLookup::searchAndSortKeepEachOther()
{
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        clickTitle(d->DBGrid1, 1);   // by name: 1 Almoxarifado, 3 Câmaras, 4 Depósito, 2 Expedição
        // The order is read from the query itself: unlike the report list, this dialog sorts
        // through the statement.
        QCOMPARE(column(d->Query, 0), (QStringList{u"1"_s, u"3"_s, u"4"_s, u"2"_s}));
        typeAndSearch(d, u"e"_s);    // every name but the one of warehouse 3
        // Without the sort by name the rows would come as 1, 2, 4, so this order shows that the
        // search kept it.
        QCOMPARE(column(d->Query, 0), (QStringList{u"1"_s, u"4"_s, u"2"_s}));
        clickTitle(d->DBGrid1, 0);
        // Warehouse 3 is still missing after the new sort, so the search condition was kept too.
        QCOMPARE(column(d->Query, 0), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
        QCOMPARE(whereLines(d->Query), 1);
        const QStringList sql = d->Query->sql();
        // Counts only an ORDER BY followed by a quoted name. The list's own ORDER BY
        // CODIGO_ALMOXARIFADO has no quotes and does not count.
        QCOMPARE(sql.filter(QRegularExpression(u"^ORDER BY \""_s)).size(), 1);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(m_dialog->Open(kWarehouses, 1, 2, 3, pgWordSearch).isNull());
}

void tst_SingleLookup::caseModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("found");   // warehouse 3, "Câmaras Frias São João"

    // Only the letters a to z of the word change case; the column is cased in full.
    QTest::newRow("upper, accented letter kept") << u"upper"_s << u"são"_s << false;
    // Upper mode turns "sÃo" into "SÃO", which occurs in "CÂMARAS FRIAS SÃO JOÃO". The row before
    // gives "SãO", which does not.
    QTest::newRow("upper, typed as the database cases it") << u"upper"_s << u"sÃo"_s << true;
    QTest::newRow("lower, accented letter kept") << u"lower"_s << u"SÃO"_s << false;
    // Lower mode turns "SãO" into "são", which occurs in "câmaras frias são joão"; "SÃO" becomes
    // "sÃo" and finds nothing.
    QTest::newRow("lower, typed as the database cases it") << u"lower"_s << u"SãO"_s << true;
    QTest::newRow("identical, as stored") << u"exact"_s << u"São"_s << true;
    QTest::newRow("identical, other case") << u"exact"_s << u"são"_s << false;
}

void tst_SingleLookup::caseModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, word);
    QFETCH(bool, found);
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QRadioButton *radio = mode == u"upper" ? d->RadioMaiuscula
                            : mode == u"lower" ? d->RadioMinuscula
                                               : d->RadioIdentico;
        QTest::mouseClick(radio, Qt::LeftButton);
        QVERIFY(radio->isChecked());
        typeAndSearch(d, word);
        // A hit leaves one row and closes the dialog by itself. Only a search without a hit is
        // still open here and needs Esc.
        if (d->isVisible()) {
            QCOMPARE(d->Query->recordCount(), 0);
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    const QVariant v = m_dialog->Open(kWarehouses, 1, 2, 3, pgWordSearch);
    QCOMPARE(v.isNull(), !found);
    // When nothing is found the value is null, and converting it to a number would give 0, so the
    // warehouse is compared only for the hits.
    if (found)
        QCOMPARE(v.toInt(), 3);
}

// Three dialogs treat the same ROWID field in three ways: this one hides it and does not offer it,
// the older one does both, and the multi-choice one only shows it.
void tst_SingleLookup::rowIdNeitherShownNorOffered()
{
    const QString sql = u"SELECT ROWID, CODIGO_ESPECIE AS \"Espécie\" FROM KELDA_MAT.ESPECIE"_s;
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QCOMPARE(d->ComboBox1->count(), 1);
        QCOMPARE(d->ComboBox1->itemText(0), u"Espécie"_s);
        // Field 1 of the list is ROWID, which has no item in the combo box, so the preselection
        // ends on the only item there is.
        QCOMPARE(d->ComboBox1->currentText(), u"Espécie"_s);
        QVERIFY(d->DBGrid1->isColumnHidden(0));
        QVERIFY(!d->DBGrid1->isColumnHidden(1));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Result fields are still counted over the whole list, ROWID included, which is why "Espécie"
    // is field 2.
    QVERIFY(m_dialog->Open(sql, 2, 1, 1, pgWordSearch).isNull());

    // The older dialog leaves it alone.
    TF_PesquisaGlobal2 older;
    whenModal<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2 *d) {
        QCOMPARE(d->ComboBox1->count(), 2);
        QVERIFY(!d->DBGrid1->isColumnHidden(0));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(older.Open(sql, 2, 1, 1, pgWordSearch).isNull());

    // The multi-choice dialog does not offer it, but shows it.
    TF_PesquisaMultiplaSelecao5 multi;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        QCOMPARE(d->ComboBox1->count(), 1);
        QVERIFY(!d->DBGrid1->isColumnHidden(0));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!multi.Open(sql, 2, 1, 1, pgWordSearchMultiplaSelecao).has_value());
}

// In the pgSingle style the search panel and its button are hidden, and the grid has the focus
// from the start.
void tst_SingleLookup::plainListHasNoSearch()
{
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QVERIFY(!d->Panel1->isVisible());
        QVERIFY(!d->B_Localiza->isVisible());
        QVERIFY(d->DBGrid1->hasFocus());
        // F3 must do nothing here, so the statement is compared as a whole before and after it.
        const QStringList before = d->Query->sql();
        QTest::keyClick(d, Qt::Key_F3);
        QCOMPARE(d->Query->sql(), before);
        QVERIFY(d->isVisible());
        QTest::keyClick(d->DBGrid1, Qt::Key_Down);
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    // Down moves from the first to the second warehouse, and result field 2 returns its name in
    // place of its code.
    QCOMPARE(m_dialog->Open(kWarehouses, 2, 2, 1, pgSingle).toString(), u"Expedição"_s);
    // The next search dialog shows its panel again.
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QVERIFY(d->Panel1->isVisible());
        QVERIFY(d->B_Localiza->isVisible());
        // The search button becomes available only once a word has been typed.
        QVERIFY(!d->B_Localiza->isEnabled());
        typeText(d->Word_Search, u"x"_s);
        QVERIFY(d->B_Localiza->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(m_dialog->Open(kWarehouses, 1, 2, 1, pgWordSearch).isNull());
}

// The words look like pieces of SQL. The first five occur in no description, while the last three
// are part of the QTE row added by the fixture. operatorItem is the number passed to Open(): 3
// searches with LIKE, 4 with an equals sign.
void tst_SingleLookup::hostileWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("operatorItem");
    QTest::addColumn<QString>("result");   // empty: nothing found

    QTest::newRow("closing quote and OR") << u"x' OR '1'='1"_s << 3 << QString();
    QTest::newRow("statement after a quote") << u"'); DELETE FROM KELDA_MAT.ESPECIE; --"_s << 3 << QString();
    QTest::newRow("comment opener") << u"*/ OR 1=1 /*"_s << 4 << QString();
    QTest::newRow("parameter name") << u":PALAVRA_PESQUISA"_s << 4 << QString();
    QTest::newRow("quoted identifier") << u"\"DESCRICAO\""_s << 4 << QString();
    QTest::newRow("quote in the text") << u"d'ouro"_s << 3 << u"QTE"_s;
    // The percent sign is also a LIKE wildcard; QTE is the row that holds "10%".
    QTest::newRow("percent in the text") << u"10%"_s << 3 << u"QTE"_s;
    QTest::newRow("double quotes in the text") << u"\"especial\""_s << 3 << u"QTE"_s;
}

// Whatever is typed may only change the value that is searched for, not the text of the statement.
void tst_SingleLookup::hostileWord()
{
    QFETCH(QString, word);
    QFETCH(int, operatorItem);
    QFETCH(QString, result);
    // Counted before and after the search, to show that no species was added or deleted by it.
    const int species = m_fx->count(u"SELECT COUNT(*) FROM KELDA_MAT.ESPECIE"_s);
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        typeAndSearch(d, word);
        // The words that match close the dialog with their row. There is no open list left to look
        // at, so only the result is checked for them.
        if (!d->isVisible())
            return;
        QCOMPARE(d->Query->recordCount(), 0);
        // The statement is the list and the clause, whatever the word held.
        const QString clause = operatorItem == 3 ? u"WHERE UPPER(\"Descrição\") LIKE :PALAVRA_PESQUISA"_s
                                                 : u"WHERE UPPER(\"Descrição\") = :PALAVRA_PESQUISA"_s;
        // The caller's list becomes a subquery and the condition is applied around it. The word
        // itself appears nowhere in the text; the placeholder :PALAVRA_PESQUISA stands in its
        // place.
        QCOMPARE(d->Query->sql(), (QStringList{u"SELECT * FROM ("_s, kSpecies, u")"_s, u"/* Clausula WHERE */"_s,
                                               clause, u"/* Clausula ORDER BY */"_s}));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const QVariant v = m_dialog->Open(kSpecies, 1, 2, operatorItem, pgWordSearch);
    QCOMPARE(v.toString(), result);
    QCOMPARE(m_fx->count(u"SELECT COUNT(*) FROM KELDA_MAT.ESPECIE"_s), species);
}

void tst_SingleLookup::quotedColumnNames()
{
    // Field names are identifiers of the list, whatever they hold.
    const QString sql = u"SELECT CODIGO_ESPECIE AS \"Có digo\", DESCRICAO AS \"Descr'ição\" "
                        "FROM KELDA_MAT.ESPECIE ORDER BY 1"_s;
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QCOMPARE(d->ComboBox1->itemText(1), u"Descr'ição"_s);
        // The sort and then the search both use the field whose name holds a single quote. They
        // succeed only if the name is put between double quotes in both clauses.
        clickTitle(d->DBGrid1, 1);
        typeAndSearch(d, u"reprocesso"_s);
    });
    QCOMPARE(m_dialog->Open(sql, 1, 2, 1, pgWordSearch).toString(), u"RPC"_s);
}

void tst_SingleLookup::boundValuesAndOrderColumn()
{
    // The list's own parameter stays bound through a search; the order column sorts it.
    const QString sql = u"SELECT CODIGO_ALMOXARIFADO AS \"Código\", NOME AS \"Almoxarifado\" "
                        "FROM KELDA_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = :EMPRESA"_s;
    whenModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        // Company 1 has two of the warehouses, listed by name through the order column given to
        // Open().
        QCOMPARE(column(d->Query, 1), (QStringList{u"Almoxarifado Central"_s, u"Expedição"_s}));
        // The column is passed with blanks around it; it must arrive trimmed and quoted.
        QVERIFY(d->Query->sql().last().startsWith(u"ORDER BY \"Almoxarifado\""_s));
        // The search runs the list again inside a new statement. If the value for :EMPRESA were
        // lost on the way, that statement could not bring back warehouse 2 of company 1.
        typeAndSearch(d, u"exp"_s);
    });
    QCOMPARE(m_dialog->Open(sql, 1, 2, 1, pgWordSearch, u" Almoxarifado "_s, {{u"EMPRESA"_s, 1.0}}).toInt(), 2);
}

// The report list records a failing statement and returns nothing, but here the exception goes on
// to the caller of Open(), before a window appears.
void tst_SingleLookup::callerErrorsPassOnBeforeShowing()
{
    // True at first, so that the check further down fails unless the flag has been cleared.
    bool shown = true;
    whenModal<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5 *) {}, &shown);
    QVERIFY_THROWS_EXCEPTION(est03::db::DbError,
                             m_dialog->Open(u"SELECT NADA FROM KELDA_MAT.NAO_EXISTE"_s, 1, 1, 1, pgWordSearch));
    // Runs queued events, so a dialog still waiting to be shown would have its chance before the
    // checks.
    QTest::qWait(0);
    QVERIFY(!shown);
    QVERIFY(!m_dialog->isVisible());
}

// In this dialog Enter depends on where the focus is: in the search panel it searches, in the grid
// it confirms. One row left does not close it.
void tst_SingleLookup::olderDialogSearchesFromThePanelWithoutCounting()
{
    TF_PesquisaGlobal2 older;
    whenModal<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2 *d) {
        // Open() is given operator 1, which is "Contendo" here but "Iniciado" in
        // TF_PesquisaGlobal5. Operator numbers cannot be carried over from one dialog to the
        // other.
        QCOMPARE(d->ComboBox2->currentText(), u"Contendo"_s);
        QVERIFY(!d->B_Localiza->isVisible());
        QVERIFY(d->B_Pesquisa->isEnabled());
        typeText(d->Word_Search, u"processo"_s);
        d->ComboBox1->setFocus();
        QTest::keyClick(d->ComboBox1, Qt::Key_Return);   // Enter in the panel searches
        QVERIFY(d->isVisible());                          // one row, no counting
        QCOMPARE(column(d->Query, 0), QStringList{u"RPC"_s});
        QVERIFY(d->DBGrid1->hasFocus());
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);     // in the grid, Enter confirms
    });
    QCOMPARE(older.Open(kSpecies, 1, 2, 1, pgWordSearch).toString(), u"RPC"_s);
    // The fixture's cleanup() looks only at the shared dialog, so the closed query of this one is
    // checked here.
    QVERIFY(!older.Query->active());
}

void tst_SingleLookup::oldestDialogWordSearchAndResults()
{
    TF_PesquisaGlobal oldest;
    // This dialog does not build a condition. The caller's statement has to contain the
    // :WordSearch parameter, and a search only changes its value.
    oldest.Query->setSqlText(u"SELECT CODIGO_ESPECIE AS \"Espécie\", DESCRICAO AS \"Descrição\" "
                             "FROM KELDA_MAT.ESPECIE WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY 1"_s);
    oldest.ResultField = 2;
    oldest.WordSearch = true;
    whenModal<TF_PesquisaGlobal>([&](TF_PesquisaGlobal *d) {
        QCOMPARE(d->Query->recordCount(), 6);   // "%%": everything
        // The blanks around the word must be dropped: with them, descriptions that begin with "Re"
        // would not match.
        typeText(d->Word_Search, u" re "_s);
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        QCOMPARE(column(d->Query, 0), (QStringList{u"REC"_s, u"RPC"_s, u"TRF"_s}));
        QVERIFY(d->DBGrid1->hasFocus());
        QTest::mouseClick(d->RadioButton2, Qt::LeftButton);   // "Iniciado por"
        QTest::keyClick(d, Qt::Key_F3);
        // "Transferência entre Filiais" contains "re" but does not begin with it, so TRF drops
        // out.
        QCOMPARE(column(d->Query, 0), (QStringList{u"REC"_s, u"RPC"_s}));
        QTest::keyClick(d->DBGrid1, Qt::Key_Down);
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(oldest.Open().toString(), u"Reprocesso"_s);
    // GetResults() counts fields from 1, reads the row chosen last and still works after the
    // dialog has closed. A number past the last field gives null.
    QCOMPARE(oldest.GetResults(1).toString(), u"RPC"_s);
    QCOMPARE(oldest.GetResults(2).toString(), u"Reprocesso"_s);
    QVERIFY(oldest.GetResults(3).isNull());

    // A cancel keeps the last choice; without word search the panel is hidden.
    oldest.WordSearch = false;
    // With word search off the case fills the parameter itself; "%" lets every species through.
    oldest.Query->paramByName(u"WordSearch"_s).setText(u"%"_s);
    whenModal<TF_PesquisaGlobal>([&](TF_PesquisaGlobal *d) {
        QVERIFY(!d->Panel1->isVisible());
        QVERIFY(!d->Pesquisar1->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(oldest.Open().isNull());
    // The earlier choice is still there after a cancel, so a caller has to look at what Open()
    // returned before using GetResults().
    QCOMPARE(oldest.GetResults(1).toString(), u"RPC"_s);
}

// Drives OrdenaGridPorTitulo through a grid and a query of its own, with no dialog around them.
// The statement has a subquery with its own WHERE and already ends in an ORDER BY, so the
// rewriting must find the right clause to replace.
void tst_SingleLookup::titleSortAlternatesAndKeepsTheCondition()
{
    est03::ui::DBGrid grid;
    est03::db::Query q;
    grid.setQuery(&q);
    grid.setTitleClickHandler([&](const QString &name) { OrdenaGridPorTitulo(&grid, name); });
    q.setSql({u"SELECT CODIGO_ESPECIE AS \"Espécie\", DESCRICAO AS \"Descrição\""_s, u"FROM KELDA_MAT.ESPECIE"_s,
              u"WHERE DESCRICAO LIKE :WordSearch AND CODIGO_ESPECIE IN (SELECT CODIGO_ESPECIE FROM KELDA_MAT.ESPECIE WHERE 1 = 1)"_s,
              u"ORDER BY \"Descrição\""_s});
    q.paramByName(u"WordSearch"_s).setText(u"R%"_s);
    q.open();
    grid.show();
    QCOMPARE(column(&q, 0), (QStringList{u"REC"_s, u"RPC"_s}));

    // The first click sorts, even on the column the text already orders by.
    clickTitle(&grid, 1);
    // The new clause carries its direction in a comment. The ORDER BY that came with the text has
    // none, and the first click gives ASC and not DESC.
    QVERIFY(q.sqlText().contains(u"order by \"Descrição\" ASC /* ORDER ASC */"_s));
    QCOMPARE(column(&q, 0), (QStringList{u"REC"_s, u"RPC"_s}));
    clickTitle(&grid, 1);
    QVERIFY(q.sqlText().contains(u"order by \"Descrição\" DESC /* ORDER DESC */"_s));
    QCOMPARE(column(&q, 0), (QStringList{u"RPC"_s, u"REC"_s}));
    clickTitle(&grid, 1);
    QCOMPARE(column(&q, 0), (QStringList{u"REC"_s, u"RPC"_s}));
    // The last sort was ascending on the description. Clicking another title starts ascending
    // again and does not turn the order round.
    clickTitle(&grid, 0);
    QCOMPARE(column(&q, 0), (QStringList{u"REC"_s, u"RPC"_s}));
    // After four clicks there is still one ORDER BY: each click replaces the clause written by the
    // one before.
    QCOMPARE(q.sqlText().count(u"order by"_s, Qt::CaseInsensitive), 1);
    QVERIFY(q.sqlText().contains(u"WHERE 1 = 1)"_s));   // the inner WHERE is not the condition
    // One WHERE belongs to the list and one to its subquery; none was added or lost by the
    // rewriting.
    QCOMPARE(q.sqlText().count(u"where"_s, Qt::CaseInsensitive), 2);
}

// When the sorted statement is refused, the user gets a message, no exception escapes, and the
// grid is left with the list it showed before.
void tst_SingleLookup::titleSortFailureRestoresTheText()
{
    est03::ui::DBGrid grid;
    est03::db::Query q;
    grid.setQuery(&q);
    grid.setTitleClickHandler([&](const QString &name) { OrdenaGridPorTitulo(&grid, name); });
    // Nothing may follow a row limit: the rebuilt text is refused.
    q.setSqlText(u"SELECT CODIGO_ESPECIE AS \"Espécie\" FROM KELDA_MAT.ESPECIE WHERE CODIGO_ESPECIE > :MINIMO LIMIT 2"_s);
    // QTE and REC are the first two codes after PRD, so the limit of two gives exactly these rows.
    q.paramByName(u"MINIMO"_s).setText(u"PRD"_s);
    q.open();
    grid.show();
    const QString before = q.sqlText();
    clickTitle(&grid, 0);
    QCOMPARE(m_fx->messages.size(), 1);
    QCOMPARE(m_fx->messages.first().text, u"Erro no filtro!"_s);
    QCOMPARE(m_fx->messages.first().icon, est03::ui::MessageIcon::Error);
    QCOMPARE(q.sqlText(), before);
    // Putting back the text alone is not enough. The query has to be open again with :MINIMO still
    // bound, or the rows below could not be read.
    QVERIFY(q.active());
    QCOMPARE(column(&q, 0), (QStringList{u"QTE"_s, u"REC"_s}));
}

QTEST_MAIN(tst_SingleLookup)
#include "tst_single_lookup.moc"
