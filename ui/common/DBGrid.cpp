/*
 * Shows the records of a buffered query in a table view and keeps the view's current row in step
 * with the query's current record. The model caches the field list and row count when the query
 * opens or closes, and fetches cell values as the view asks for them. A reload is a model reset;
 * the view answers it by re-applying widths and hidden flags and going to the first row, which can
 * in turn seek the query. Rows count from 0 and records from 1, so both directions convert by one.
 * Column settings outlast a reload, ticks do not.
 */
#include "DBGrid.h"

#include "EventGuard.h"

#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"
#include "platform/db/Query.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>

#include <cmath>

namespace est03::ui {

using est03::db::FieldType;
using est03::db::Query;

namespace {

// Every read and write of the settings goes through this key, so "Name" and "NAME" share one
// entry.
QString settingsKey(const QString &fieldName)
{
    return fieldName.toUpper();
}

QString numberText(double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

bool isNumeric(FieldType type)
{
    return type == FieldType::Number || type == FieldType::Integer;
}

} // namespace

// ---------------------------------------------------------------- QueryModel

QueryModel::QueryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QueryModel::~QueryModel() = default;

void QueryModel::setQuery(Query *query)
{
    // Passing the query already attached does nothing, not even a reload; call reload() for that.
    if (m_query == query)
        return;
    // The old connections go before the pointer changes, otherwise the former query would keep
    // resetting this model.
    m_opened.disconnect();
    m_closed.disconnect();
    m_query = query;
    if (m_query) {
        // The model needs the total row count and reads rows in any order, as the view scrolls.
        m_query->setBuffered(true);
        // Whoever else listens keeps listening; the grid follows every open and close
        // without the window telling it, until it is detached or gone.
        m_opened = m_query->afterOpen.connectScoped([this](Query &) { reload(); });
        m_closed = m_query->afterClose.connectScoped([this](Query &) { reload(); });
    }
    // Covers a query that is already open, whose afterOpen has passed, and empties the model when
    // the pointer is null.
    reload();
}

// Rebuilds the field list, row count and ticks between begin and end of a reset, so that the view
// never sees them half changed. A missing or closed query leaves no rows and no field columns.
void QueryModel::reload()
{
    beginResetModel();
    m_fields.clear();
    m_rows = 0;
    if (m_query && m_query->active()) {
        const int n = m_query->fieldCount();
        // Keeps the field's position in the query beside its place in the model, since the two
        // differ with fixed columns. For query fields ID, NAME, DAY and fixed columns DAY, ID, the
        // stored positions are 2 and 0.
        auto add = [this](int i) {
            const auto &f = m_query->field(i);
            m_fields.push_back({f.name(), f.displayLabel().isEmpty() ? f.name() : f.displayLabel(), f.type(), i});
        };
        if (m_fieldColumns.isEmpty()) {
            for (int i = 0; i < n; ++i)
                add(i);
        } else {
            for (const QString &name : std::as_const(m_fieldColumns)) {
                for (int i = 0; i < n; ++i) {
                    if (m_query->field(i).name().compare(name, Qt::CaseInsensitive) == 0) {
                        add(i);
                        // With duplicate field names in the query, the first one wins.
                        break;
                    }
                }
            }
        }
        m_rows = m_query->recordCount();
    }
    // Ticks belong to row numbers, which may mean other records after a reload, so they all start
    // cleared.
    m_checks.assign(m_rows, false);
    endResetModel();
}

// A field without stored settings gets a default GridColumn, so callers need no check for a
// missing entry.
GridColumn QueryModel::columnSettings(const QString &fieldName) const
{
    return m_settings.value(settingsKey(fieldName));
}

// Stores the settings even when the field is not in the model yet. The signal only refreshes the
// header; a new width or visibility reaches the view through DBGrid's own setters or at the next
// reset.
void QueryModel::setColumnSettings(const QString &fieldName, const GridColumn &settings)
{
    m_settings.insert(settingsKey(fieldName), settings);
    const int col = columnOfField(fieldName);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

void QueryModel::setColumnTitle(const QString &fieldName, const QString &title)
{
    // Reads the whole entry, changes one member and stores it back, so the other settings of the
    // field survive. The three setters below work the same way.
    GridColumn s = columnSettings(fieldName);
    s.title = title;
    setColumnSettings(fieldName, s);
}

void QueryModel::setColumnVisible(const QString &fieldName, bool visible)
{
    GridColumn s = columnSettings(fieldName);
    s.visible = visible;
    setColumnSettings(fieldName, s);
}

void QueryModel::setColumnWidth(const QString &fieldName, int width)
{
    GridColumn s = columnSettings(fieldName);
    s.width = width;
    setColumnSettings(fieldName, s);
}

void QueryModel::setColumnTitleAlignment(const QString &fieldName, Qt::Alignment alignment)
{
    GridColumn s = columnSettings(fieldName);
    s.titleAlignment = alignment;
    setColumnSettings(fieldName, s);
}

void QueryModel::setFieldColumns(const QStringList &fieldNames)
{
    m_fieldColumns = fieldNames;
    reload();
}

// Turns a model column into an index into m_fields. With the check column on, column 0 gives -1
// and column 1 gives 0; with it off, column 0 gives 0. Columns past the end also give -1, so
// callers test only for a negative result.
int QueryModel::slot(int column) const
{
    const int i = column - fieldColumnOffset();
    return (i >= 0 && i < int(m_fields.size())) ? i : -1;
}

// The result is the field's position in the query, not in the model; use it for calls on the
// query.
int QueryModel::fieldIndex(int column) const
{
    const int i = slot(column);
    return i < 0 ? -1 : m_fields[i].queryIndex;
}

QString QueryModel::fieldName(int column) const
{
    const int i = slot(column);
    return i < 0 ? QString() : m_fields[i].name;
}

// The offset is included, so the result can go straight to the view. A field listed twice is found
// at its first column.
int QueryModel::columnOfField(const QString &fieldName) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i) + fieldColumnOffset();
    }
    return -1;
}

FieldType QueryModel::fieldType(int column) const
{
    const int i = slot(column);
    return i < 0 ? FieldType::Text : m_fields[i].type;
}

void QueryModel::setCheckColumn(bool on, const QString &title)
{
    if (on == m_checkColumn && title == m_checkTitle)
        return;
    // A full reset is needed because adding or removing column 0 shifts every field column. The
    // ticks stay as they are, but the grid's current row goes back to the first.
    beginResetModel();
    m_checkColumn = on;
    m_checkTitle = title;
    endResetModel();
}

bool QueryModel::isChecked(int row) const
{
    return row >= 0 && row < int(m_checks.size()) && m_checks[row];
}

// Rows out of range and unchanged ticks are ignored, so checkChanged reports real changes only. It
// is emitted even while the check column is off.
void QueryModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_checks.size()) || m_checks[row] == checked)
        return;
    m_checks[row] = checked;
    // Without the check column, column 0 is a field and has no tick to repaint.
    if (m_checkColumn)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    emit checkChanged(row, checked);
}

// Emits checkChanged once per row that changes: with three rows and row 1 already ticked, setting
// all reports rows 0 and 2.
void QueryModel::setAllChecked(bool checked)
{
    for (int r = 0; r < int(m_checks.size()); ++r)
        setChecked(r, checked);
}

QList<int> QueryModel::checkedRows() const
{
    QList<int> rows;
    for (int r = 0; r < int(m_checks.size()); ++r) {
        if (m_checks[r])
            rows.append(r);
    }
    return rows;
}

void QueryModel::setRowStyleHandler(std::function<RowStyle(int)> handler)
{
    m_rowStyle = std::move(handler);
    // The colours of any row may differ under the new handler, so the whole table is announced as
    // changed.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

// The field's declared type decides whether a value is a date, and the stored type decides how to
// convert it. Numbers in date fields are read as day counts; a value of another type, such as a
// string, is shown as it stands.
QString QueryModel::displayText(FieldType type, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const auto id = value.metaType().id();
    if (type == FieldType::Date || type == FieldType::DateTime) {
        QDateTime dt;
        if (id == QMetaType::QDate)
            dt = datetime::wallClock(value.toDate());
        else if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int)
            dt = datetime::fromDayCount(value.toDouble());
        else
            return value.toString();
        // A Date field drops any time part its value carries.
        if (type == FieldType::Date)
            return datetime::formatDate(dt.date());
        return datetime::dateTimeText(dt);
    }
    if (id == QMetaType::Double || id == QMetaType::Float)
        return numberText(value.toDouble());
    return value.toString();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size()) + fieldColumnOffset();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || index.row() >= m_rows)
        return {};
    const int row = index.row();
    const int fi = slot(index.column());

    // Style roles come before the check-column test, so a row's colours cover its check cell too.
    // The handler runs again for each role asked, several times per painted cell, and should be
    // quick.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole) {
        if (!m_rowStyle)
            return {};
        const RowStyle style = m_rowStyle(row);
        if (role == Qt::BackgroundRole && style.background.isValid())
            return style.background;
        if (role == Qt::ForegroundRole && style.foreground.isValid())
            return style.foreground;
        if (role == Qt::FontRole && style.bold) {
            // Only bold is set here; Qt's standard delegate takes family and size from the view's
            // font.
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }

    if (fi < 0) {
        if (role == Qt::CheckStateRole)
            return isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    }

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Painting must not throw into Qt: a row that cannot be fetched shows empty.
        QVariant v;
        try {
            v = m_query->value(row, m_fields[fi].queryIndex);
        } catch (...) {
            return {};
        }
        // EditRole hands out the raw value, DisplayRole the formatted text.
        return role == Qt::EditRole ? v : QVariant(displayText(m_fields[fi].type, v));
    }
    case Qt::TextAlignmentRole: {
        const auto it = m_settings.constFind(settingsKey(m_fields[fi].name));
        // Left alignment is the default and counts as not set, so numeric fields still go to the
        // right.
        if (it != m_settings.constEnd() && it->alignment != (Qt::AlignLeft | Qt::AlignVCenter))
            return QVariant::fromValue(it->alignment);
        if (isNumeric(m_fields[fi].type))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

// Accepts nothing but a tick on the check column; field cells are read-only. setChecked does the
// range check and the signals.
bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || slot(index.column()) >= 0)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class supplies row numbers for the vertical header.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int fi = slot(section);
    if (role == Qt::TextAlignmentRole) {
        if (fi < 0)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(columnSettings(m_fields[fi].name).titleAlignment);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (fi < 0)
        return m_checkColumn && section == 0 ? QVariant(m_checkTitle) : QVariant();
    const GridColumn s = columnSettings(m_fields[fi].name);
    return s.title.isEmpty() ? m_fields[fi].label : s.title;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The standard delegate toggles the box on a click even though the grid has no edit triggers.
    if (slot(index.column()) < 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---------------------------------------------------------------- DBGrid

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new QueryModel(this))
{
    // Must come before the connections below: setModel creates the selection model they use, and a
    // later call would replace it.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setSortingEnabled(false);   // sorting belongs to the query (title click)
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onSectionClicked);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::onCurrentChanged);
    // Connected after setModel, so the view's own reset, which drops the current cell, has already
    // run. Choosing row 0 then passes through onCurrentChanged, which brings the query to its
    // first record. Hidden columns are skipped: with column 0 hidden, the current cell starts in
    // column 1.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnSettings();
        if (m_model->rowCount() > 0) {
            int col = 0;
            while (col < m_model->columnCount() && isColumnHidden(col))
                ++col;
            selectionModel()->setCurrentIndex(m_model->index(0, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
}

void DBGrid::setQuery(Query *query)
{
    m_model->setQuery(query);
}

Query *DBGrid::query() const
{
    return m_model->query();
}

void DBGrid::refresh()
{
    m_model->reload();
}

void DBGrid::setColumnTitle(const QString &fieldName, const QString &title)
{
    m_model->setColumnTitle(fieldName, title);
}

// The model keeps the setting for later resets; the view is changed at once only if the field is
// present.
void DBGrid::setColumnVisible(const QString &fieldName, bool visible)
{
    m_model->setColumnVisible(fieldName, visible);
    const int col = m_model->columnOfField(fieldName);
    if (col >= 0)
        setColumnHidden(col, !visible);
}

void DBGrid::setFieldWidth(const QString &fieldName, int width)
{
    m_model->setColumnWidth(fieldName, width);
    const int col = m_model->columnOfField(fieldName);
    // A negative width is stored but leaves the present width alone.
    if (col >= 0 && width >= 0)
        setColumnWidth(col, width);
}

void DBGrid::setTitleClickHandler(std::function<void(const QString &)> handler)
{
    m_titleClick = std::move(handler);
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool DBGrid::multiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

QList<int> DBGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    // The selection model reports rows in no promised order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int DBGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Keeps the current column and replaces any multiple selection with this one row. A change of row
// also seeks the query through onCurrentChanged.
void DBGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(m_model->index(row, col),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DBGrid::syncFromQuery()
{
    if (Query *q = query(); q && q->active())
        setCurrentRow(q->recNo() - 1);
}

bool DBGrid::atLastColumn() const
{
    // Without a current cell this is -1, so the scan covers all columns.
    const int cur = currentIndex().column();
    for (int c = cur + 1; c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c))
            return false;
    }
    return true;
}

void DBGrid::moveToNextColumn()
{
    const QModelIndex cur = currentIndex();
    const int cols = m_model->columnCount();
    if (!cur.isValid() || cols == 0)
        return;
    int c = cur.column();
    // At most one full round, so the loop ends even if no other column is visible. With four
    // columns, column 3 hidden and column 2 current, it tries 3, then stops at 0.
    for (int step = 0; step < cols; ++step) {
        c = (c + 1) % cols;
        if (!isColumnHidden(c))
            break;
    }
    // The row stays the same, so the selection is kept and the query is not moved.
    selectionModel()->setCurrentIndex(m_model->index(cur.row(), c), QItemSelectionModel::NoUpdate);
    scrollTo(currentIndex());
}

void DBGrid::setCheckColumn(bool on, const QString &title)
{
    m_model->setCheckColumn(on, title);
}

void DBGrid::setRowStyleHandler(std::function<RowStyle(int)> handler)
{
    m_model->setRowStyleHandler(std::move(handler));
}

void DBGrid::applyColumnSettings()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString name = m_model->fieldName(c);
        // The check column has no settings. It is shown explicitly because the view keeps hidden
        // flags by position, and a hidden field may have stood there before.
        if (name.isEmpty()) {
            setColumnHidden(c, false);
            continue;
        }
        const GridColumn s = m_model->columnSettings(name);
        setColumnHidden(c, !s.visible);
        if (s.width >= 0)
            setColumnWidth(c, s.width);
    }
}

void DBGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Moves within a row need no seek. After a reset the previous index is invalid with row -1, so
    // row 0 counts as a change.
    if (!current.isValid() || current.row() == previous.row())
        return;
    const int row = current.row();
    // The seek comes before the signal, so that listeners can read the new record's fields. Row 4
    // seeks record 5, unless the query is already there.
    guarded([&] {
        if (Query *q = query(); q && q->active() && q->recNo() != row + 1)
            q->seek(row + 1);
    });
    emit currentRowChanged(row);
}

void DBGrid::onSectionClicked(int section)
{
    // A local copy: the handler may reopen the query, which rebuilds the model's field list.
    const QString name = m_model->fieldName(section);
    if (name.isEmpty())
        return;
    emit titleClicked(name);
    if (m_titleClick)
        guarded([&] { m_titleClick(name); });
}

} // namespace est03::ui
