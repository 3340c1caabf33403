/*
 * Wraps the caller's SQL in an outer SELECT, shows it in a sortable table with an optional tick
 * column and an active/inactive filter, and returns text from the chosen or ticked rows. Open()
 * loads the list, reads its fields, searches once, shows the dialog if still needed, collects the
 * result and resets the parameters. A search rebuilds the text from parametrosPesquisa, and the
 * model reset that follows sets ticks, columns and current row anew. The view and proxy number
 * rows in display order, the model and query in data order, so indexes must be mapped between
 * them.
 */
#include "C_PesquisaGlobal5Report.h"

#include "ui/common/DBGrid.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/ToolBarPanel.h"
#include "ui/common/WaitCursor.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

using est03::ui::guarded;

namespace {
// 6956042 in the blue-green-red byte order: a dark blue.
const QColor kFocusedRow(0x0A, 0x24, 0x6A);
// Upper limit of fields shown in the table. Fields beyond it stay hidden but can still be
// searched, as ComboBox1 lists them too.
constexpr int kMaxDataColumns = 9;

// The tick column: the box centred in its cell, and a click anywhere in the cell ticks.
class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The delegate stays on column 0 even without a tick column, so ordinary cells must be
        // drawn the standard way.
        if (!(index.flags() & Qt::ItemIsUserCheckable)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const bool checked = opt.checkState == Qt::Checked;
        // The box is measured while the option still has its check indicator. The flag is then
        // cleared, so that the style draws the cell without a box at its usual place, and the
        // centred one is drawn last.
        const QSize box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).size();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem indicator = opt;
        indicator.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, box, option.rect);
        // The primitive takes its tick from the On/Off state bits, not from checkState, so the
        // bits are set by hand.
        indicator.state = (indicator.state & ~QStyle::State_HasFocus) | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, painter, widget);
    }

    // Toggles on the release of the left button or on Space. A double click comes as press,
    // release, double click, release: the first release toggles, the second is swallowed through
    // m_ignoreRelease. Returning false leaves the event to the view.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (!(index.flags() & Qt::ItemIsUserCheckable))   // without ticks, column 0 is a field
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_ignoreRelease = false;   // a new click, whatever happened to the last release
            return false;
        case QEvent::MouseButtonDblClick:
            // The double click confirms the row; its closing release must not untick it.
            m_ignoreRelease = true;
            return false;
        case QEvent::MouseButtonRelease:
            // Reads and clears the flag in one step, so only one release is swallowed.
            if (std::exchange(m_ignoreRelease, false))
                return true;
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return false;
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space)
                return false;
            break;
        default:
            return false;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    bool m_ignoreRelease = false;
};

QToolButton *smallButton(const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setFixedSize(28, 27);
    b->setAutoRaise(true);
    return b;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : SearchDialog(parent), m_model(new est03::ui::QueryModel(this)), m_proxy(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    Panel1->setFixedHeight(57);

    // Case buttons to the right, the active flag panel under the search line.
    Panel3 = casePanel();
    searchLayout()->removeWidget(Panel3);
    searchLayout()->addWidget(Panel3, 0, 3, 2, 1);
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    auto *ativoLayout = new QHBoxLayout(pnlAtivo);
    ativoLayout->setContentsMargins(0, 0, 0, 0);
    ativoLayout->addWidget(chkAtivos);
    ativoLayout->addWidget(chkInativos);
    ativoLayout->addStretch(1);
    searchLayout()->addWidget(pnlAtivo, 1, 0, 1, 3);
    pnlAtivo->hide();

    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_model->setQuery(Query);
    m_proxy->setSourceModel(m_model);
    // Sorting compares the EditRole values instead of the default, the displayed text.
    m_proxy->setSortRole(Qt::EditRole);
    cxGrid1DBTableView1->setModel(m_proxy);
    cxGrid1DBTableView1->setItemDelegateForColumn(0, new TickDelegate(cxGrid1DBTableView1));
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSortingEnabled(true);   // the grid sorts by itself, in memory
    // Enabling sorting sorts at once by the header's current column; -1 goes back to the query's
    // own order until a title is clicked.
    cxGrid1DBTableView1->sortByColumn(-1, Qt::AscendingOrder);
    cxGrid1DBTableView1->verticalHeader()->setVisible(false);
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette gp = cxGrid1DBTableView1->palette();
    // Both groups get the colours, so the selected row looks the same when the table loses the
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        gp.setColor(group, QPalette::Highlight, kFocusedRow);
        gp.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1DBTableView1->setPalette(gp);
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(pos));
    });
    mainLayout()->addWidget(cxGrid1DBTableView1, 1);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    b_SelecionarTodos = smallButton(QStringLiteral("Selecionar Todos"), pnlMultiplasSelecao);
    b_DesmarcarTodos = smallButton(QStringLiteral("Desmarcar Todos"), pnlMultiplasSelecao);
    b_InverterSelecao = smallButton(QStringLiteral("Inverter Seleção"), pnlMultiplasSelecao);
    b_SelecionarTodos->setText(QStringLiteral("+"));
    b_DesmarcarTodos->setText(QStringLiteral("-"));
    b_InverterSelecao->setText(QStringLiteral("±"));
    auto *multiLayout = new QHBoxLayout(pnlMultiplasSelecao);
    multiLayout->setContentsMargins(2, 0, 2, 0);
    multiLayout->addWidget(b_SelecionarTodos);
    multiLayout->addWidget(b_DesmarcarTodos);
    multiLayout->addWidget(b_InverterSelecao);
    multiLayout->addStretch(1);
    mainLayout()->addWidget(pnlMultiplasSelecao);
    pnlMultiplasSelecao->hide();

    // The clicked signal comes only from the user, so the setChecked() calls in Open() start no
    // search of their own.
    connect(chkAtivos, &QAbstractButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    connect(chkInativos, &QAbstractButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    connect(b_SelecionarTodos, &QAbstractButton::clicked, this, [this] { guarded([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, [this] { guarded([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QAbstractButton::clicked, this, [this] { guarded([this] { b_InverterSelecaoClick(); }); });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &) { guarded([this] { tickCurrentAndConfirm(); }); });

    // Connected after the proxy: by now the view has taken the new rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        initTicksFromQuery();
        applyColumns();
        if (m_proxy->rowCount() > 0) {
            // Looks for the first visible column, since the tick field or the active flag may be
            // hidden at the left. With columns 0 and 1 hidden, col ends at 2; the last column is
            // the fallback.
            int col = 0;
            while (col < m_proxy->columnCount() - 1 && cxGrid1DBTableView1->isColumnHidden(col))
                ++col;
            cxGrid1DBTableView1->selectionModel()->setCurrentIndex(
                m_proxy->index(0, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    // The row colours depend on the current row, so a move repaints the whole viewport, which
    // covers both the old row and the new one.
    connect(cxGrid1DBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { cxGrid1DBTableView1->viewport()->update(); });
    m_model->setRowStyleHandler([this](int row) {
        est03::ui::RowStyle style;
        if (row == currentRow()) {
            style.background = kFocusedRow;
            style.foreground = Qt::white;
            return style;
        }
        // Any flag text other than "1", an empty one included, turns the row red. Without an
        // active flag field all rows but the current one are black.
        const bool inactive = activeFilterShown() && cellText(row, m_activeField) != u"1";
        style.foreground = inactive ? QColor(Qt::red) : QColor(Qt::black);
        return style;
    });

    ReiniciaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    // The model is a child object and is deleted only in the base destructors, so it lets go of
    // Query while both still exist.
    m_model->setQuery(nullptr);
}

// Drops the SQL, the bound values and all options together. Open() does this at its end, so the
// caller fills parametrosPesquisa again before each call.
void TF_PesquisaGlobal5Report::ReiniciaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

QWidget *TF_PesquisaGlobal5Report::listWidget() const
{
    return cxGrid1DBTableView1;
}

bool TF_PesquisaGlobal5Report::activeFilterShown() const
{
    return m_activeField >= 0;
}

int TF_PesquisaGlobal5Report::rowCount() const
{
    return m_model->rowCount();
}

int TF_PesquisaGlobal5Report::currentRow() const
{
    const QModelIndex i = cxGrid1DBTableView1->currentIndex();
    // The view's index is in display order and has to be mapped. If sorting puts data row 7 on the
    // first line, choosing that line gives 7; without a current cell the result is -1.
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

bool TF_PesquisaGlobal5Report::isTicked(int dataRow) const
{
    return m_model->isChecked(dataRow);
}

QString TF_PesquisaGlobal5Report::cellText(int dataRow, int field) const
{
    // A closed query or a number out of range gives an empty text, so callers may pass -1 for a
    // missing row or field.
    if (!Query->active() || dataRow < 0 || dataRow >= m_model->rowCount() || field < 0
        || field >= Query->fieldCount())
        return QString();
    return est03::ui::QueryModel::displayText(Query->field(field).type(), Query->value(dataRow, field));
}

// Starts each search from the caller's list, so conditions of earlier searches do not pile up. The
// list becomes subquery T, which lets later conditions name its result columns and leaves its own
// WHERE alone. The marker lines hold the places for the new WHERE and ORDER BY, and the values are
// bound after the text that names their parameters.
void TF_PesquisaGlobal5Report::setBaseText()
{
    Query->close();
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                   est03::db::sql::whereMarkerLine(), est03::db::sql::orderByMarkerLine()});
    est03::lookup::bindValues(*Query, parametrosPesquisa.boundValues);
}

// Opens the list without any search condition; configureColumns() needs the field names from this
// first load.
void TF_PesquisaGlobal5Report::MontaConsulta()
{
    setBaseText();
    Query->open();
}

// Needs an open query. Finds the special fields by name, whatever their case, then fills the field
// list and decides which columns show and how their widths are set.
void TF_PesquisaGlobal5Report::configureColumns()
{
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    const QStringList names = Query->fieldNames();
    m_activeField = -1;
    m_tickField = -1;
    m_activeFieldName.clear();
    for (int i = 0; i < names.size(); ++i) {
        const QString upper = names.at(i).toUpper();
        if (!parametrosPesquisa.nomeCampoAtivo.isEmpty() && upper == parametrosPesquisa.nomeCampoAtivo.toUpper()) {
            m_activeField = i;
            m_activeFieldName = names.at(i);
        }
        if (multi && upper == u"SEL" && m_tickField < 0)
            m_tickField = i;
    }

    ComboBox1->clear();
    for (int i = 0; i < names.size(); ++i) {
        // The special fields are left out, so a position in ComboBox1 can differ from the field's
        // number in the query.
        if (i != m_activeField && i != m_tickField)
            ComboBox1->addItem(names.at(i));
    }

    m_columnVisible.assign(m_model->columnCount(), false);
    if (multi && !m_columnVisible.empty())
        m_columnVisible[0] = true;
    int shown = 0;
    for (int i = 0; i < names.size(); ++i) {
        // A field number becomes a table column by adding the offset that the tick column causes.
        // Skipped fields do not count towards the limit: with 12 ordinary fields the first 9 show.
        const int col = i + m_model->fieldColumnOffset();
        if (i == m_activeField || i == m_tickField || shown >= kMaxDataColumns || col >= int(m_columnVisible.size()))
            continue;
        m_columnVisible[col] = true;
        ++shown;
    }
    // Many columns: each as wide as its content; few: they share the width.
    const int named = int(names.size()) - (m_activeField >= 0 ? 1 : 0);
    m_fitToContent = named > 3;
    applyColumns();
}

// Also runs after each model reset, using the choice that configureColumns() stored. A column
// without an entry in m_columnVisible is hidden.
void TF_PesquisaGlobal5Report::applyColumns()
{
    QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    const int columns = m_proxy->columnCount();
    for (int c = 0; c < columns; ++c)
        cxGrid1DBTableView1->setColumnHidden(c, !(c < int(m_columnVisible.size()) && m_columnVisible[c]));
    const bool check = m_model->hasCheckColumn();
    if (m_fitToContent) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1DBTableView1->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (check && columns > 0) {
        // Must come after the calls above, which set the mode of all sections and would undo the
        // fixed width.
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        cxGrid1DBTableView1->setColumnWidth(0, 41);
    }
    const int first = check ? 1 : 0;
    if (first < columns && cxGrid1DBTableView1->columnWidth(first) < 50)
        cxGrid1DBTableView1->setColumnWidth(first, 50);
}

// Ticks the rows whose SEL field reads "1" and leaves the others as they are. It does nothing
// until configureColumns() has found that field.
void TF_PesquisaGlobal5Report::initTicksFromQuery()
{
    if (m_tickField < 0 || !Query->active())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (cellText(row, m_tickField) == u"1")
            m_model->setChecked(row, true);
    }
}

// A cancelled dialog gives no value. A confirmed one gives a list, which can be empty when no row
// is ticked.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> result;
    try {
        TParametrosPesquisa &p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        // Cleared before the first load, because the reset handler and the row colours already run
        // then and would otherwise use the field numbers of the last list.
        m_activeField = -1;
        m_tickField = -1;
        m_model->setCheckColumn(multi, QString());
        // Each list starts in its own order: the columns now hold other fields.
        cxGrid1DBTableView1->sortByColumn(-1, Qt::AscendingOrder);
        // Only a guess from the text: a list that merely contains INATIVO passes as well.
        // configureColumns() then compares whole field names, so the filter appears only if a
        // field is really called ATIVO.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");

        MontaConsulta();
        configureColumns();
        // The active flag filter needs the field in the result, not only the word in the text.
        pnlAtivo->setVisible(activeFilterShown());
        chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
        chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

        B_Localiza->show();
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
        Panel1->show();
        Pesquisar1->setEnabled(true);
        selectItem(ComboBox1, p.DefaultField.toInt());
        selectItem(ComboBox2, p.DefaultOperator.toInt());
        setSearchDialog(true);

        // The list opens already searched with the word as it stands, active rows only.
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
        m_confirmedUnshown = false;
        // With two or more rows the search ends in a silent abort, which is the normal case here
        // and must not keep the dialog from opening. Other errors go to the outer handler.
        try {
            B_LocalizaClick();
        } catch (const est03::ui::AbortError &) {
        }

        // When the opening search finds a single row, the dialog is not shown at all and that row
        // counts as confirmed.
        const bool ok = m_confirmedUnshown || exec() == QDialog::Accepted;
        if (ok) {
            result.emplace();
            // Has to run before the reset and the close below, since it reads both
            // parametrosPesquisa and the query's rows.
            collectResult(*result);
        }
        ReiniciaParametros();
        Query->close();
    } catch (...) {
        ReiniciaParametros();
        // An error from this close is dropped, so that the one reported below is the error that
        // ended the lookup.
        try {
            Query->close();
        } catch (...) {
        }
        // Not passed on to the caller, but not hidden from the user either.
        est03::ui::handleException(std::current_exception());
    }
    m_confirmedUnshown = false;
    return result;
}

// Returns one of two shapes. Single choice, or a list of just one row, gives all fields of that
// row, hidden ones included and whether it is ticked or not. Otherwise the list holds one field
// for each ticked row.
void TF_PesquisaGlobal5Report::collectResult(QStringList &list) const
{
    const int rows = m_model->rowCount();
    if (!parametrosPesquisa.utilizaMultiplasSelecao || rows == 1) {
        const int row = rows == 1 ? 0 : currentRow();
        if (row < 0)
            return;
        for (int f = 0; f < Query->fieldCount(); ++f)
            list.append(cellText(row, f));
        return;
    }
    bool ok = false;
    // ResultField counts from 0 here. With "0" and ticks on data rows 1 and 3, the list holds the
    // first field of these two rows, in data order even if the table is sorted.
    const int field = parametrosPesquisa.ResultField.toInt(&ok);
    if (!ok || field < 0 || field >= Query->fieldCount())
        throw std::invalid_argument("lookup result field out of range");
    for (int row = 0; row < rows; ++row) {
        if (m_model->isChecked(row))
            list.append(cellText(row, field));
    }
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    SearchDialog::showEvent(event);
    Word_Search->setFocus(Qt::OtherFocusReason);
    // The word of the last search is selected, so typing replaces it.
    Word_Search->selectAll();
}

// Rebuilds the text, adds the search and flag conditions, reopens the query and then acts on the
// number of rows: one confirms, two or more select the first and abort, none leaves the empty list
// on view.
void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    const bool filterByFlag = activeFilterShown();
    if (filterByFlag && !chkAtivos->isChecked() && !chkInativos->isChecked())
        est03::ui::refuse(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                          est03::ui::MessageIcon::Information, this);

    est03::ui::WaitCursor wait;
    setBaseText();
    insertSearchClause();
    if (filterByFlag) {
        const QString field = est03::db::sql::quotedIdentifier(m_activeFieldName);
        QString flag;
        // One checked box adds a condition on its value, both add none. Rows whose flag is neither
        // 1 nor 0 therefore appear only with both boxes checked.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            flag = field + QStringLiteral(" = 1");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            flag = field + QStringLiteral(" = 0");
        if (!flag.isEmpty())   // the search value stays bound: its parameter is still in the text
            Query->setSqlText(est03::db::sql::appendCondition(Query->sqlText(), flag));
    }
    Query->open();

    const int rows = Query->recordCount();
    if (rows == 1) {
        // Before the dialog is on screen there is nothing to accept, so the hit is noted in
        // m_confirmedUnshown for Open() to read.
        if (isVisible())
            B_OK->click();
        else
            m_confirmedUnshown = true;
    } else if (rows >= 2) {
        // Row 0 of the proxy is the first line as displayed, which under the user's sorting need
        // not be data row 0. The column stays as it was.
        cxGrid1DBTableView1->selectionModel()->setCurrentIndex(
            m_proxy->index(0, cxGrid1DBTableView1->currentIndex().isValid() ? cxGrid1DBTableView1->currentIndex().column() : 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        est03::ui::abortSilently();
    }
}

void TF_PesquisaGlobal5Report::tickCurrentAndConfirm()
{
    if (m_model->rowCount() == 0)
        return;
    // The first release of a double click may just have removed the tick, so it is set again
    // before confirming.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        m_model->setChecked(currentRow(), true);
    B_OK->click();
}

void TF_PesquisaGlobal5Report::changeTicks(Tick how)
{
    if (m_model->rowCount() == 0)
        return;
    // The current cell is put back at the end, so a change of all ticks does not move the selected
    // row.
    const QModelIndex remembered = cxGrid1DBTableView1->currentIndex();
    // The grid's display order: its own sorting applies.
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        // Ticks are kept by data row, so each displayed line is mapped back first.
        const int row = m_proxy->mapToSource(m_proxy->index(r, 0)).row();
        switch (how) {
        case Tick::Set: m_model->setChecked(row, true); break;
        case Tick::Clear: m_model->setChecked(row, false); break;
        // With four rows, ticks on 0 and 2 become ticks on 1 and 3.
        case Tick::Invert: m_model->setChecked(row, !m_model->isChecked(row)); break;
        }
    }
    if (remembered.isValid())
        cxGrid1DBTableView1->selectionModel()->setCurrentIndex(
            remembered, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    changeTicks(Tick::Set);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    changeTicks(Tick::Clear);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    changeTicks(Tick::Invert);
}
