#pragma once

// Keyboard and mouse input as the user gives it.

#include <QString>
#include <Qt>

class QTableView;
class QWidget;

// Types a text key by key; letters beyond ASCII arrive as the keyboard sends them.
void typeText(QWidget *widget, const QString &text);

// Clicks the title of a grid column, or a cell.
void clickTitle(QTableView *view, int column);
void clickCell(QTableView *view, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press, release, double click, release: what a double click delivers.
void doubleClickCell(QTableView *view, int row, int column);
