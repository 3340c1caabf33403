/*
 * Pushes Qt's override cursor on construction and pops it on destruction, so scopes can nest.
 */
#include "WaitCursor.h"

#include <QApplication>

namespace est03::ui {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace est03::ui
