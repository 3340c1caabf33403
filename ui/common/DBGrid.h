#pragma once

#include "platform/db/QueryEvent.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace est03::db {
class Query;
enum class FieldType;
}

namespace est03::ui {

// How one field of the query shows in a grid. Kept by field name, so that settings made
// before the query opens (or before a re-sort reopens it) still apply afterwards.
struct GridColumn
{
    QString title;                          // empty: the field's display label
    int width = -1;                         // pixels; -1 leaves the view's default
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Colours of one row, as a row-colour callback returns them. Invalid colours keep the default.
struct RowStyle
{
    QColor background;
    QColor foreground;
    bool bold = false;
};

// A table model over a buffered query: one column per field (plus an optional check-box
// column in front), rows read with Query::value. The model does not own the query.
// It follows the query by itself: opening or closing the query resets the model.
// A window whose query dies before its grid (a query member, the grid a child widget)
// detaches the grid first with setQuery(nullptr).
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);
    ~QueryModel() override;

    // Makes the query buffered. Pass nullptr to detach.
    void setQuery(est03::db::Query *query);
    est03::db::Query *query() const { return m_query; }

    // Re-reads fields and rows from the query (called by itself on open/close).
    void reload();

    // Column settings by field name (letter case not significant).
    GridColumn columnSettings(const QString &fieldName) const;
    void setColumnSettings(const QString &fieldName, const GridColumn &settings);
    void setColumnTitle(const QString &fieldName, const QString &title);
    void setColumnVisible(const QString &fieldName, bool visible);
    void setColumnWidth(const QString &fieldName, int width);
    void setColumnTitleAlignment(const QString &fieldName, Qt::Alignment alignment);

    // Fixed columns: only these fields, in this order (fields the query lacks are left
    // out). Empty, the default: every field of the query in its own order.
    void setFieldColumns(const QStringList &fieldNames);
    QStringList fieldColumns() const { return m_fieldColumns; }

    // Model column <-> field. The check column, when on, is model column 0 and has no field.
    QString fieldName(int column) const;      // empty for the check column or out of range
    int fieldIndex(int column) const;         // query field index, -1 for the check column or out of range
    int columnOfField(const QString &fieldName) const;   // -1 when missing
    int fieldColumnOffset() const { return m_checkColumn ? 1 : 0; }
    est03::db::FieldType fieldType(int column) const;

    // Optional check-box column; its ticks live here, one per row, cleared on reload.
    void setCheckColumn(bool on, const QString &title = QString());
    bool hasCheckColumn() const { return m_checkColumn; }
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;

    // Called for every row painted; leave empty for the default look.
    void setRowStyleHandler(std::function<RowStyle(int row)> handler);

    // The text a cell shows: numbers as the query gives them, dates dd/mm/yyyy,
    // date-times with the time when they have one, NULL empty.
    static QString displayText(est03::db::FieldType type, const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void checkChanged(int row, bool checked);

private:
    struct FieldInfo
    {
        QString name;
        QString label;
        est03::db::FieldType type;
        int queryIndex;
    };

    int slot(int column) const;   // index into m_fields, -1 for the check column

    est03::db::Query *m_query = nullptr;
    std::vector<FieldInfo> m_fields;          // the model's field columns, in order
    QStringList m_fieldColumns;
    int m_rows = 0;
    bool m_checkColumn = false;
    QString m_checkTitle;
    std::vector<bool> m_checks;
    QHash<QString, GridColumn> m_settings;   // key: upper-case field name
    std::function<RowStyle(int)> m_rowStyle;
    est03::db::QueryEvent::Connection m_opened;
    est03::db::QueryEvent::Connection m_closed;
};

// The data grid of the library's windows: a table view over a QueryModel. The current
// row is kept in step with the query's record (selecting a row seeks the query), so a
// window reads the chosen row through the query's fields as usual.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setQuery(est03::db::Query *query);
    est03::db::Query *query() const;
    QueryModel *queryModel() const { return m_model; }

    // Re-reads the query and applies the column settings (widths, hidden columns).
    void refresh();

    // Column settings, as on the model; the view's widths and hidden flags follow.
    void setColumnTitle(const QString &fieldName, const QString &title);
    void setColumnVisible(const QString &fieldName, bool visible);
    void setFieldWidth(const QString &fieldName, int width);

    // Title click: the handler receives the clicked column's field name and runs guarded.
    void setTitleClickHandler(std::function<void(const QString &fieldName)> handler);

    // Several rows may be selected (extended selection) instead of one.
    void setMultiSelect(bool on);
    bool multiSelect() const;
    QList<int> selectedRows() const;   // 0-based, ascending

    // 0-based current row, -1 when the grid is empty.
    int currentRow() const;
    void setCurrentRow(int row);
    // Moves the grid to the query's current record (after the window moved the query).
    void syncFromQuery();

    // Enter rule of data grids: the next visible column, from the last back to the first.
    void moveToNextColumn();
    bool atLastColumn() const;

    // Shortcuts to the model's check column and row colours.
    void setCheckColumn(bool on, const QString &title = QString());
    void setRowStyleHandler(std::function<RowStyle(int row)> handler);

signals:
    void titleClicked(const QString &fieldName);
    void currentRowChanged(int row);
    void rowActivated(int row);   // double click on a row

private:
    void applyColumnSettings();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onSectionClicked(int section);

    QueryModel *m_model;
    std::function<void(const QString &)> m_titleClick;
};

} // namespace est03::ui
