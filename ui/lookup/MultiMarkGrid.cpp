/*
 * Lets the current row move through the grid without becoming a mark. Marks are dropped after each
 * model reset, and plain navigation keys clear them; other input follows the base grid's selection
 * rules.
 */
#include "MultiMarkGrid.h"

#include <QKeyEvent>

namespace est03::lookup {

MultiMarkGrid::MultiMarkGrid(QWidget *parent)
    : DBGrid(parent)
{
    setMultiSelect(true);
    // Connected after the grid's own reset handler, which selects the first row.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { selectionModel()->clearSelection(); });
}

void MultiMarkGrid::moveTo(int row)
{
    // Also covers an empty grid, where even row 0 does not exist.
    if (row < 0 || row >= model()->rowCount())
        return;
    // Keeps the current column, or takes the first one when no cell is current yet.
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::NoUpdate);
}

void MultiMarkGrid::markAll()
{
    selectAll();
}

QItemSelectionModel::SelectionFlags MultiMarkGrid::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    if (event && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        switch (ke->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Clear without Select drops the marks and leaves the new row unmarked. With Shift or
            // Ctrl held the base grid decides.
            if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
                return QItemSelectionModel::Clear;
            break;
        default:
            break;
        }
    }
    return DBGrid::selectionCommand(index, event);
}

} // namespace est03::lookup
