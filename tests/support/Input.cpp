/*
 * Turns test input into events through QTest. Text goes to the widget itself, one character at a
 * time, while clicks go to a viewport, since titles and cells are laid out in its coordinates.
 */
#include "Input.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // An é (0xE9) is past 0x80, so it is sent as text with an unknown key.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void clickTitle(QTableView *view, int column)
{
    QHeaderView *h = view->horizontalHeader();
    // The middle of the title: a section at 100 that is 60 wide is clicked at x 130.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void clickCell(QTableView *view, int row, int column, Qt::KeyboardModifiers modifiers)
{
    const QRect r = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
}

void doubleClickCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click may have hidden the view, and then no release is sent.
    if (view->isVisible())
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}
