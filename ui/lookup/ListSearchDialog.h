#pragma once

#include "ui/lookup/SearchDialog.h"

namespace est03::ui {
class DBGrid;
}

namespace est03::lookup {

// A search dialog over one data grid (DBGrid1) whose query text the dialog builds from
// the caller's list: "SELECT * FROM (", the list, ")", the two clause markers and an
// optional ORDER BY. The single-choice dialogs and the multi-choice one share it.
class ListSearchDialog : public SearchDialog
{
    Q_OBJECT
public:
    explicit ListSearchDialog(QWidget *parent = nullptr, est03::ui::DBGrid *grid = nullptr);

    est03::ui::DBGrid *DBGrid1;

    void B_LocalizaClick() override;
    void DBGrid1TitleClick(const QString &fieldName);

protected:
    struct Behaviour
    {
        bool countRows = true;      // one row left confirms, two or more go back to the first
        bool hideRowId = true;      // ROWID column hidden in the grid
        bool offerRowId = false;    // ROWID left in the search column list
        bool toolBarSearchButton = true;   // B_Localiza shown with the search panel
    };
    void setBehaviour(const Behaviour &b) { m_behaviour = b; }

    // Open steps 1 to 3: the text, the bound values, the query opened, the search panel
    // filled or hidden. Errors of the caller's list pass on (the query stays closed).
    void prepare(const QString &sql, int defaultField, int defaultOperator, bool wordSearch,
                 const QString &orderField, const BoundValues &boundValues);
    // Shows the dialog modally; true when it closed with OK.
    bool runModal();

    // Field value (0-based field) of a 0-based row; null when out of range.
    QVariant valueAt(int row, int field) const;
    int rowCount() const;

    // A search that left exactly one row: confirm it.
    virtual void confirmSingleRow();
    // A search that left several rows: back to the first one.
    virtual void goToFirstRow();

    void QueryAfterOpen();
    QWidget *listWidget() const override;
    void showEvent(QShowEvent *event) override;

private:
    Behaviour m_behaviour;
};

} // namespace est03::lookup
