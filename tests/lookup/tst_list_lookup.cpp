// The list lookups that return several values: the report list with its active flag and
// tick column, and the multi-choice dialog with its row marks.

#include "LookupFixture.h"

#include "ui/lookup/C_PesquisaGlobal5Report.h"
#include "ui/lookup/C_PesquisaMultiplaSelecao5.h"

#include "ui/common/DBGrid.h"
#include "ui/common/SpeedButton.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Warehouse 4 is the inactive one.
const QString kWarehouses = u"SELECT CODIGO_ALMOXARIFADO AS \"Código\", NOME AS \"Almoxarifado\", "
                            "DECODE(ATIVO, 'S', 1, 0) AS ATIVO FROM KELDA_MAT.ALMOXARIFADO "
                            "ORDER BY CODIGO_ALMOXARIFADO"_s;
// 25 addresses, the tick field first.
const QString kAddresses = u"SELECT 0 AS SEL, ID_ENDERECO_ALMOXARIFADO AS \"Id\", DESCRICAO AS \"Endereço\" "
                           "FROM KELDA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO <= 25 "
                           "ORDER BY ID_ENDERECO_ALMOXARIFADO"_s;
// Six rows in code order: DEV, PRD, QTE, REC, RPC, TRF. The row numbers clicked in the
// multi-choice cases depend on this order, with DEV as row 0. QTE is the row added by the fixture,
// so changing its data moves the rows after it.
const QString kSpecies = u"SELECT CODIGO_ESPECIE AS \"Espécie\", DESCRICAO AS \"Descrição\" "
                         "FROM KELDA_MAT.ESPECIE ORDER BY CODIGO_ESPECIE"_s;

// Column `field` of the rows as the grid shows them.
QStringList shown(QTableView *view, int column)
{
    // Goes through the view's model, so after a title click it gives the order on screen, which in
    // the report dialog can differ from the order of the query.
    QStringList values;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        values << view->model()->index(r, column).data().toString();
    return values;
}

// Compares with a freshly built object, so the default values are not repeated here. A field added
// to the structure must be added to this comparison too, or a value left over from an earlier call
// goes unnoticed.
bool isDefault(const TParametrosPesquisa &p)
{
    const TParametrosPesquisa d;
    return p.Sql == d.Sql && p.ResultField == d.ResultField && p.DefaultField == d.DefaultField
        && p.DefaultOperator == d.DefaultOperator && p.nomeCampoAtivo == d.nomeCampoAtivo && p.Style == d.Style
        && p.utilizaMultiplasSelecao == d.utilizaMultiplasSelecao
        && p.EscondeCheckAtivoInativo == d.EscondeCheckAtivoInativo && p.boundValues == d.boundValues;
}

} // namespace

// Each case first hands whenModal a script for the dialog and only then calls Open(), because
// Open() does not return until the dialog has closed; the result is checked afterwards. The report
// dialog is one object shared by its cases, so anything a call leaves behind would disturb the
// next one. The multi-choice cases build a dialog of their own.
class tst_ListLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inactiveRowHiddenThenRed();
    void bothSituationsUncheckedLeavesTheList();
    void hiddenChecksStillRestrict();
    void activeWordWithoutActiveField();
    void singleSelectionReturnsTheWholeRow();
    void parametersBackToDefaults_data();
    void parametersBackToDefaults();
    void selectAllTicksEveryRow();
    void ticksFollowDisplayOrderAndSearchClearsThem();
    void singleRowConfirmsWithoutShowing();
    void doubleClickTicksAndConfirms();

    void marksTwoAndFive();
    void okWithoutMarksAndCancel();
    void keyboardMoveClearsMarks();
    void singleRowLeftIsReturned();
    void selectAllMarksEveryRow();

private:
    // Declared before the report dialog and so destroyed after it: the dialog's query goes while
    // the database is still open.
    std::unique_ptr<LookupFixture> m_fx;
    std::unique_ptr<TF_PesquisaGlobal5Report> m_report;
};

// The fixture has to come first, as it opens the database that the dialogs query.
void tst_ListLookup::initTestCase()
{
    m_fx = std::make_unique<LookupFixture>();
    m_report = std::make_unique<TF_PesquisaGlobal5Report>();
}

void tst_ListLookup::init()
{
    m_fx->messages.clear();
    m_fx->errors.clear();
    // A word present before Open() is used as a search, as singleRowConfirmsWithoutShowing relies
    // on, so one left from an earlier case would narrow the next list.
    m_report->Word_Search->clear();
}

// Runs after every case and data row and holds the rules each report call must keep: no modal
// window left, parameters back to their defaults, query closed. A case that expects an error has
// to clear the recorded list itself before it ends.
void tst_ListLookup::cleanup()
{
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(isDefault(m_report->parametrosPesquisa));
    QVERIFY(!m_report->Query->active());
    QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join(u'\n')));
}

// The statement turns ATIVO into 1 or 0 as its third field. The list opens with the active rows
// only, then shows both kinds, then only the inactive one.
void tst_ListLookup::inactiveRowHiddenThenRed()
{
    m_report->parametrosPesquisa.Sql = kWarehouses;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        QTableView *grid = d->cxGrid1DBTableView1;
        QVERIFY(d->pnlAtivo->isVisible());
        QVERIFY(d->chkAtivos->isChecked());
        QVERIFY(!d->chkInativos->isChecked());
        QCOMPARE(shown(grid, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QVERIFY(grid->isColumnHidden(2));   // the flag itself
        QCOMPARE(d->ComboBox1->count(), 2);  // and not offered for searching
        QCOMPARE(d->ComboBox1->currentText(), u"Almoxarifado"_s);
        QCOMPARE(d->ComboBox2->currentText(), u"Contendo"_s);

        // With both boxes ticked warehouse 4 joins as the last row, index 3, and the current row
        // is still the first.
        QTest::mouseClick(d->chkInativos, Qt::LeftButton);
        QCOMPARE(shown(grid, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(d->currentRow(), 0);
        // Model indexes do not survive a reload of the list, so all the colours are read before
        // the next check box is clicked.
        const QModelIndex inactive = grid->model()->index(3, 1);
        const QModelIndex active = grid->model()->index(1, 1);
        QCOMPARE(inactive.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(active.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // The focused row: white on dark blue, whatever its flag.
        clickCell(grid, 3, 1);
        QCOMPARE(inactive.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(inactive.data(Qt::BackgroundRole).value<QColor>(), QColor(0x0A, 0x24, 0x6A));
        // Row 0 was the current row until the click on row 3, so this shows that it has gone back
        // to the normal colour.
        QCOMPARE(grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

        // Only the inactive ones: one row, which is the choice.
        QTest::mouseClick(d->chkAtivos, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    const std::optional<QStringList> r = m_report->Open();
    QVERIFY(r.has_value());
    // The whole row is returned, the hidden flag field included, here as "0".
    QCOMPARE(*r, (QStringList{u"4"_s, u"Depósito Boa Vista"_s, u"0"_s}));
}

// Unticking the last of the two boxes is answered with a message and has no effect on the list:
// the statement, the open query and the rows all stay as they were.
void tst_ListLookup::bothSituationsUncheckedLeavesTheList()
{
    m_report->parametrosPesquisa.Sql = kWarehouses;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        // A search is made first so that the statement holds a condition as well, and the
        // comparison below covers it. All three active warehouses have an "o" in their names.
        typeText(d->Word_Search, u"o"_s);
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        QCOMPARE(d->rowCount(), 3);
        const QStringList before = d->Query->sql();
        QTest::mouseClick(d->chkAtivos, Qt::LeftButton);   // neither situation now
        QCOMPARE(m_fx->messages.size(), 1);
        QCOMPARE(m_fx->messages.first().text, u"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"_s);
        QCOMPARE(m_fx->messages.first().icon, est03::ui::MessageIcon::Information);
        QVERIFY(d->isVisible());
        QCOMPARE(d->Query->sql(), before);
        QVERIFY(d->Query->active());
        QCOMPARE(d->rowCount(), 3);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Esc yields no value at all, which is different from a confirmed but empty list.
    QVERIFY(!m_report->Open().has_value());
}

void tst_ListLookup::hiddenChecksStillRestrict()
{
    m_report->parametrosPesquisa.Sql = kWarehouses;
    m_report->parametrosPesquisa.EscondeCheckAtivoInativo = true;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        // Only the two boxes disappear, not the panel around them. Their state still counts:
        // warehouse 4 stays out although the user has no control on screen that would say so.
        QVERIFY(d->pnlAtivo->isVisible());
        QVERIFY(!d->chkAtivos->isVisible());
        QVERIFY(!d->chkInativos->isVisible());
        QCOMPARE(shown(d->cxGrid1DBTableView1, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!m_report->Open().has_value());
    // The next use shows them again.
    m_report->parametrosPesquisa.Sql = kWarehouses;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        QVERIFY(d->chkAtivos->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!m_report->Open().has_value());
}

void tst_ListLookup::activeWordWithoutActiveField()
{
    // The text names ATIVO, the result has no such field: no flag filter, and no failure.
    m_report->parametrosPesquisa.Sql = u"SELECT CODIGO_ALMOXARIFADO AS \"Código\", NOME AS \"Almoxarifado\" "
                                       "FROM KELDA_MAT.ALMOXARIFADO WHERE ATIVO = 'S' ORDER BY 1"_s;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        // The two-field result has no flag to filter by, so the panel goes. Rows 1 to 3 come from
        // the WHERE in the caller's own statement.
        QVERIFY(!d->pnlAtivo->isVisible());
        QCOMPARE(shown(d->cxGrid1DBTableView1, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!m_report->Open().has_value());
    QVERIFY(m_fx->errors.isEmpty());
}

void tst_ListLookup::singleSelectionReturnsTheWholeRow()
{
    m_report->parametrosPesquisa.Sql = kWarehouses;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        QVERIFY(!d->pnlMultiplasSelecao->isVisible());
        clickTitle(d->cxGrid1DBTableView1, 1);   // the grid sorts by itself: by name
        // By name the order is Almoxarifado Central, Câmaras Frias São João, Expedição. Screen row
        // 1 is therefore warehouse 3, while row 1 of the query is warehouse 2; taking the result
        // by query row would return Expedição.
        QCOMPARE(shown(d->cxGrid1DBTableView1, 0), (QStringList{u"1"_s, u"3"_s, u"2"_s}));
        doubleClickCell(d->cxGrid1DBTableView1, 1, 1);
    });
    const std::optional<QStringList> r = m_report->Open();
    QVERIFY(r.has_value());
    QCOMPARE(*r, (QStringList{u"3"_s, u"Câmaras Frias São João"_s, u"1"_s}));
}

void tst_ListLookup::parametersBackToDefaults_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("confirmed") << u"ok"_s;
    QTest::newRow("cancelled") << u"cancel"_s;
    QTest::newRow("error in the list") << u"error"_s;
}

// Changes most of the parameters and leaves by three ways: confirmed, cancelled, and a statement
// the database refuses. That the parameters are reset is checked in cleanup(), which runs
// isDefault() after every data row.
void tst_ListLookup::parametersBackToDefaults()
{
    QFETCH(QString, how);
    TParametrosPesquisa &p = m_report->parametrosPesquisa;
    p.Sql = how == u"error" ? u"SELECT X FROM KELDA_MAT.NAO_EXISTE"_s : kAddresses;
    p.utilizaMultiplasSelecao = true;
    p.EscondeCheckAtivoInativo = true;
    // In this list field 1 is Id and field 2 is Endereço. The script below finds Id and "Iniciado"
    // preselected, which shows that both numbers were used before the reset.
    p.DefaultField = 1;
    p.DefaultOperator = 1;
    p.ResultField = 2;
    p.nomeCampoAtivo = u"NADA"_s;
    // Hides the helper function shown() for the rest of this case.
    bool shown = false;
    whenModal<TF_PesquisaGlobal5Report>(
        [&](TF_PesquisaGlobal5Report *d) {
            QCOMPARE(d->ComboBox1->currentText(), u"Id"_s);
            QCOMPARE(d->ComboBox2->currentText(), u"Iniciado"_s);
            if (how == u"ok") {
                clickCell(d->cxGrid1DBTableView1, 2, 0);   // the tick box
                QTest::mouseClick(d->B_OK, Qt::LeftButton);
            } else {
                QTest::mouseClick(d->B_Cancela, Qt::LeftButton);
            }
        },
        &shown);
    const std::optional<QStringList> r = m_report->Open();
    // Lets queued events run before the flag and the recorded errors are read.
    QTest::qWait(0);
    QCOMPARE(shown, how != u"error");
    // A refused statement looks like a cancel to the caller: no value is returned and nothing is
    // thrown.
    QCOMPARE(r.has_value(), how == u"ok");
    if (how == u"ok")
        QCOMPARE(*r, QStringList{u"R01C01N02A01"_s});   // field 2 of the third address
    // The error is not passed on, but it is not lost either.
    QCOMPARE(m_fx->errors.size(), how == u"error" ? 1 : 0);
    // cleanup() fails on any recorded error, so the expected one is removed here once it has been
    // counted.
    m_fx->errors.clear();
}

void tst_ListLookup::selectAllTicksEveryRow()
{
    m_report->parametrosPesquisa.Sql = kAddresses;
    m_report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        QTableView *grid = d->cxGrid1DBTableView1;
        QVERIFY(d->pnlMultiplasSelecao->isVisible());
        // With multiple selection the grid puts a tick column of its own in front, and the query's
        // fields move one to the right: SEL is column 1, Id column 2 and Endereço column 3.
        QVERIFY(!grid->isColumnHidden(0));
        QVERIFY(grid->isColumnHidden(1));   // SEL
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString());
        // The list has three fields, but SEL is not offered for searching.
        QCOMPARE(d->ComboBox1->count(), 2);
        QCOMPARE(d->rowCount(), 25);
        QTest::mouseClick(d->b_SelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
    });
    const std::optional<QStringList> r = m_report->Open();
    QVERIFY(r.has_value());
    // With ticks, each ticked row gives one value, the result field, and not its whole row.
    // ResultField is left at its default here, which gives the Id.
    QStringList expected;
    for (int id = 1; id <= 25; ++id)
        expected << QString::number(id);
    QCOMPARE(*r, expected);
}

void tst_ListLookup::ticksFollowDisplayOrderAndSearchClearsThem()
{
    m_report->parametrosPesquisa.Sql = kAddresses;
    m_report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    m_report->parametrosPesquisa.ResultField = 2;
    whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
        QTableView *grid = d->cxGrid1DBTableView1;
        clickCell(grid, 0, 0);
        clickCell(grid, 1, 0);
        QVERIFY(d->isTicked(0) && d->isTicked(1));
        // Rows 0 and 1 were ticked by hand, so inverting has to clear them and tick the rest; row
        // 2 stands for the rest.
        QTest::mouseClick(d->b_InverterSelecao, Qt::LeftButton);
        QVERIFY(!d->isTicked(0) && !d->isTicked(1) && d->isTicked(2));
        QTest::mouseClick(d->b_DesmarcarTodos, Qt::LeftButton);
        for (int r = 0; r < d->rowCount(); ++r)
            QVERIFY(!d->isTicked(r));

        // Ticks are lost on a new search; the list keeps its data order in the result.
        clickCell(grid, 5, 0);
        typeText(d->Word_Search, u"R01C01"_s);   // six addresses
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        QCOMPARE(d->rowCount(), 6);
        // The new list still has a row 5, its last one. The tick is really gone and has not just
        // fallen outside a shorter list.
        QVERIFY(!d->isTicked(5));
        clickTitle(grid, 3);   // by description, then the other way round
        // The first click sorts ascending, the second descending, which brings R01C01N03A02 to the
        // top.
        clickTitle(grid, 3);
        QCOMPARE(shown(grid, 3).first(), u"R01C01N03A02"_s);
        // On screen row 0 is now R01C01N03A02 and row 5 is R01C01N01A01. The result lists them the
        // other way round, so it follows neither the order of the clicks nor the order on screen,
        // but that of the data.
        clickCell(grid, 0, 0);
        clickCell(grid, 5, 0);
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
    });
    const std::optional<QStringList> r = m_report->Open();
    QVERIFY(r.has_value());
    QCOMPARE(*r, (QStringList{u"R01C01N01A01"_s, u"R01C01N03A02"_s}));
    // Nothing was written to the database.
    QCOMPARE(m_fx->count(u"SELECT COUNT(*) FROM KELDA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO <= 25"_s), 25);
}

void tst_ListLookup::singleRowConfirmsWithoutShowing()
{
    m_report->parametrosPesquisa.Sql = kAddresses;
    m_report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    m_report->Word_Search->setText(u"R01C01N01A01"_s);
    // Starts as true, so the check below can pass only if the flag is cleared when no dialog comes
    // up.
    bool shown = true;
    whenModal<TF_PesquisaGlobal5Report>([](TF_PesquisaGlobal5Report *) {}, &shown);
    // The word set above leaves a single address, so Open() confirms it without asking.
    const std::optional<QStringList> r = m_report->Open();
    QTest::qWait(0);
    QVERIFY(!shown);
    QVERIFY(r.has_value());
    QCOMPARE(*r, (QStringList{u"0"_s, u"1"_s, u"R01C01N01A01"_s}));   // a one-row result gives the whole row
}

void tst_ListLookup::doubleClickTicksAndConfirms()
{
    // The tick column comes first, so column 2 is the Id.
    for (int column : {0, 2}) {   // on the tick box and on a data cell
        m_report->parametrosPesquisa.Sql = kAddresses;
        m_report->parametrosPesquisa.utilizaMultiplasSelecao = true;
        whenModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *d) {
            clickCell(d->cxGrid1DBTableView1, 0, 0);
            // doubleClickCell sends a plain click before the double click. On the tick box that
            // click already changes the tick, and the double click must not undo it: address 4 has
            // to be in the result either way, next to address 1 ticked before.
            doubleClickCell(d->cxGrid1DBTableView1, 3, column);
            QVERIFY(!d->isVisible());
        });
        const std::optional<QStringList> r = m_report->Open();
        QVERIFY(r.has_value());
        QCOMPARE(*r, (QStringList{u"1"_s, u"4"_s}));
    }
}

// Marks are ordinary row selection: a plain click marks one row and Ctrl adds another.
void tst_ListLookup::marksTwoAndFive()
{
    TF_PesquisaMultiplaSelecao5 dialog;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        QVERIFY(d->DBGrid1->selectedRows().isEmpty());
        clickCell(d->DBGrid1, 1, 0);
        clickCell(d->DBGrid1, 4, 0, Qt::ControlModifier);
        // Rows count from 0, so 1 and 4 are the second and fifth species, PRD and RPC.
        QCOMPARE(d->DBGrid1->selectedRows(), (QList<int>{1, 4}));
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
    });
    // The first number picks the returned field: 1 gives the species code, while
    // keyboardMoveClearsMarks passes 2 and gets descriptions.
    const std::optional<QStringList> r = dialog.Open(kSpecies, 1, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(r.has_value());
    QCOMPARE(*r, (QStringList{u"PRD"_s, u"RPC"_s}));
    QVERIFY(!dialog.QueryConsulta->active());
}

// OK with nothing marked returns a list that is present but empty, while Cancel returns no list. A
// caller has to test has_value() before it looks at the contents.
void tst_ListLookup::okWithoutMarksAndCancel()
{
    TF_PesquisaMultiplaSelecao5 dialog;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
    });
    std::optional<QStringList> r = dialog.Open(kSpecies, 1, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(r.has_value());
    QVERIFY(r->isEmpty());

    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        // A row is marked first, so this also shows that Cancel drops the marks made before it.
        clickCell(d->DBGrid1, 1, 0);
        QTest::mouseClick(d->B_Cancela, Qt::LeftButton);
    });
    r = dialog.Open(kSpecies, 1, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(!r.has_value());
}

void tst_ListLookup::keyboardMoveClearsMarks()
{
    TF_PesquisaMultiplaSelecao5 dialog;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        clickCell(d->DBGrid1, 1, 0);
        // Shift extends the mark from the row clicked before, so rows 1 and 2 are both marked.
        clickCell(d->DBGrid1, 2, 0, Qt::ShiftModifier);
        QCOMPARE(d->DBGrid1->selectedRows(), (QList<int>{1, 2}));
        // A plain arrow key moves on from row 2 to row 3 and marks nothing, not even the row it
        // lands on.
        QTest::keyClick(d->DBGrid1, Qt::Key_Down);
        QVERIFY(d->DBGrid1->selectedRows().isEmpty());
        QCOMPARE(d->DBGrid1->currentRow(), 3);
        QTest::keyClick(d->DBGrid1, Qt::Key_Down, Qt::ShiftModifier);   // marks the row left and the next
        QCOMPARE(d->DBGrid1->selectedRows(), (QList<int>{3, 4}));
        // Enter in the grid confirms just as the OK button does.
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    const std::optional<QStringList> r = dialog.Open(kSpecies, 2, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(r.has_value());
    QCOMPARE(*r, (QStringList{u"Recepção de Produto"_s, u"Reprocesso"_s}));
}

// Follows a search that leaves three rows and then one that leaves a single row. Only the second
// closes the dialog, and its row is returned although nobody marked it.
void tst_ListLookup::singleRowLeftIsReturned()
{
    TF_PesquisaMultiplaSelecao5 dialog;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        QVERIFY(d->B_SelecionarTudo->isVisible());
        typeText(d->Word_Search, u"re"_s);   // three rows: the word keeps the focus, nothing marked
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(d->Word_Search->hasFocus());
        QVERIFY(d->DBGrid1->selectedRows().isEmpty());
        // Selecting the old word makes the typed one replace it; otherwise the search would be for
        // "reprocesso".
        d->Word_Search->selectAll();
        typeText(d->Word_Search, u"processo"_s);
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    const std::optional<QStringList> r = dialog.Open(kSpecies, 1, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(r.has_value());
    QCOMPARE(*r, QStringList{u"RPC"_s});
}

void tst_ListLookup::selectAllMarksEveryRow()
{
    TF_PesquisaMultiplaSelecao5 dialog;
    whenModal<TF_PesquisaMultiplaSelecao5>([&](TF_PesquisaMultiplaSelecao5 *d) {
        QTest::mouseClick(d->B_SelecionarTudo, Qt::LeftButton);
        QTest::mouseClick(d->B_OK, Qt::LeftButton);
    });
    const std::optional<QStringList> r = dialog.Open(kSpecies, 1, 2, 3, pgWordSearchMultiplaSelecao);
    QVERIFY(r.has_value());
    // The marks cover all six species, and the codes come back in list order.
    QCOMPARE(*r, (QStringList{u"DEV"_s, u"PRD"_s, u"QTE"_s, u"REC"_s, u"RPC"_s, u"TRF"_s}));
}

QTEST_MAIN(tst_ListLookup)
#include "tst_list_lookup.moc"
