/*
 * Puts a data grid below the search panel and wraps the caller's list as a subselect, so that
 * filter and sort can change without touching the caller's text. prepare sets the text, binds the
 * values, opens the query and sets up the panel; runModal shows the dialog after that. A search or
 * a title click then edits the query's current lines and reopens it. The query is the shared
 * state: the grid shows it, and valueAt moves its current record.
 */
#include "ListSearchDialog.h"

#include "ui/common/DBGrid.h"
#include "ui/common/EventGuard.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/WaitCursor.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace est03::lookup {

using est03::ui::guarded;

ListSearchDialog::ListSearchDialog(QWidget *parent, est03::ui::DBGrid *grid)
    : SearchDialog(parent), DBGrid1(grid ? grid : new est03::ui::DBGrid(this))
{
    // A grid passed in by a derived class becomes a child here, so the dialog deletes it along
    // with its other widgets.
    DBGrid1->setParent(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->verticalHeader()->setVisible(true);   // the row indicator
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    mainLayout()->addWidget(DBGrid1, 1);

    // Ours first, then the grid's model.
    Query->afterOpen.connect([this](est03::db::Query &) { QueryAfterOpen(); });
    DBGrid1->setQuery(Query);
    DBGrid1->setTitleClickHandler([this](const QString &fieldName) { DBGrid1TitleClick(fieldName); });
    connect(DBGrid1, &est03::ui::DBGrid::rowActivated, B_OK, &QAbstractButton::click);
}

QWidget *ListSearchDialog::listWidget() const
{
    return DBGrid1;
}

void ListSearchDialog::QueryAfterOpen()
{
    if (!m_behaviour.hideRowId)
        return;
    for (const QString &name : Query->fieldNames()) {
        if (name.toUpper() == u"ROWID")
            DBGrid1->setColumnVisible(name, false);
    }
}

void ListSearchDialog::prepare(const QString &sql, int defaultField, int defaultOperator, bool wordSearch,
                               const QString &orderField, const BoundValues &boundValues)
{
    // For the list "SELECT ID, NOME FROM CLIENTE" and orderField "NOME" the lines are "SELECT *
    // FROM (", the list, ")", the two markers and the ORDER BY. Since the list sits in its own
    // parentheses, a WHERE inside it does not clash with the search clause placed between the
    // markers.
    QStringList lines = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), db::sql::whereMarkerLine(),
                         db::sql::orderByMarkerLine()};
    if (!orderField.trimmed().isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + db::sql::quotedIdentifier(orderField.trimmed()));
    Query->close();
    Query->setSql(lines);
    // The parameters belong to the text, so binding comes after setSql, and before open, which
    // needs the values. If either throws, the panel has not been touched yet.
    bindValues(*Query, boundValues);
    Query->open();

    if (wordSearch) {
        B_Localiza->setVisible(m_behaviour.toolBarSearchButton);
        // Set by hand because a word left from an earlier use sends no textChanged signal.
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
        Panel1->show();
        Pesquisar1->setEnabled(true);
        fillSearchColumns();
        // Chosen before ROWID is taken out, so defaultField counts in the full field list. With
        // ROWID, ID, NOME and defaultField 3, NOME is picked and stays picked once ROWID goes.
        selectItem(ComboBox1, defaultField);
        if (!m_behaviour.offerRowId) {
            for (int i = ComboBox1->count() - 1; i >= 0; --i) {
                if (ComboBox1->itemText(i).compare(u"ROWID", Qt::CaseInsensitive) == 0) {
                    ComboBox1->removeItem(i);
                    break;
                }
            }
        }
        selectItem(ComboBox2, defaultOperator);
        setSearchDialog(true);
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        setSearchDialog(false);
    }
}

bool ListSearchDialog::runModal()
{
    return exec() == QDialog::Accepted;
}

int ListSearchDialog::rowCount() const
{
    return Query->active() ? Query->recordCount() : 0;
}

QVariant ListSearchDialog::valueAt(int row, int field) const
{
    if (!Query->active() || row < 0 || row >= Query->recordCount() || field < 0 || field >= Query->fieldCount())
        return QVariant();
    // Moves the query's current record even though the method is const, and does not put it back.
    Query->seek(row + 1);
    return Query->field(field).value();
}

void ListSearchDialog::showEvent(QShowEvent *event)
{
    SearchDialog::showEvent(event);
    if (isSearchDialog() && Word_Search->isVisibleTo(this)) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void ListSearchDialog::B_LocalizaClick()
{
    est03::ui::WaitCursor wait;
    // Leaves the query closed with the new text and its value bound, so the open must follow.
    insertSearchClause();
    Query->open();
    if (!m_behaviour.countRows)
        return;
    // No rows at all matches neither branch: the dialog stays open over an empty grid.
    const int rows = Query->recordCount();
    if (rows == 1) {
        confirmSingleRow();
    } else if (rows >= 2) {
        goToFirstRow();
        // Ends Localizar1 here, so the focus stays in the search word.
        est03::ui::abortSilently();
    }
}

void ListSearchDialog::confirmSingleRow()
{
    B_OK->click();
}

void ListSearchDialog::goToFirstRow()
{
    DBGrid1->setCurrentRow(0);
}

void ListSearchDialog::DBGrid1TitleClick(const QString &fieldName)
{
    est03::ui::WaitCursor wait;
    // Starts from the query's present text, not the caller's list, so an earlier search still
    // narrows the sorted rows.
    QStringList lines = Query->sql();
    db::sql::replaceMarkedOrderBy(lines, db::sql::quotedIdentifier(fieldName));
    Query->close();
    Query->setSql(lines);   // the search value stays bound: its parameter is still in the text
    Query->open();
}

} // namespace est03::lookup
