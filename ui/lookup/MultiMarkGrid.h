#pragma once

#include "ui/common/DBGrid.h"

namespace est03::lookup {

// The data grid with row marks: a plain click marks only the clicked row, Ctrl+click adds
// or removes one, Shift extends; a keyboard move without Shift clears the marks without
// marking the row it lands on. Opening the query leaves no row marked.
class MultiMarkGrid : public est03::ui::DBGrid
{
    Q_OBJECT
public:
    explicit MultiMarkGrid(QWidget *parent = nullptr);

    // Moves the current row without touching the marks.
    void moveTo(int row);
    void markAll();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};

} // namespace est03::lookup
