#pragma once

#include "platform/db/Database.h"
#include "ui/common/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <memory>

// A small demo plant on a temporary file, adopted as "Data_Base", with a few rows of its
// own that the lookup cases need: warehouse 4 inactive, and a movement species whose
// description holds a quote, a percent sign and double quotes.
class LookupFixture
{
public:
    LookupFixture();
    ~LookupFixture();

    void exec(const QString &sql);
    int count(const QString &sql);

    // Every message box is answered OK and recorded; every escaped error is recorded.
    QList<est03::ui::MessageRequest> messages;
    QStringList errors;

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<est03::db::Database> m_database;
};

// Runs `drive` on the modal dialog of type D as soon as it is up. Whatever drive leaves
// open is cancelled, so that a failing case cannot block the run. `shown` tells whether
// the dialog came up at all.
template<typename D>
void whenModal(std::function<void(D *)> drive, bool *shown = nullptr)
{
    if (shown)
        *shown = false;
    QTimer::singleShot(0, qApp, [drive, shown] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog) {
            QWidget *other = QApplication::activeModalWidget();
            qWarning("no modal dialog of the expected class");
            if (auto *d = qobject_cast<QDialog *>(other))
                d->reject();
            return;
        }
        if (shown)
            *shown = true;
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active: its shortcuts will not fire");
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Types a text key by key; letters beyond ASCII arrive as the keyboard sends them.
void typeText(QWidget *widget, const QString &text);

// Clicks the title of a grid column, or a cell, as the user does.
class QTableView;
void clickTitle(QTableView *view, int column);
void clickCell(QTableView *view, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press, release, double click, release: what a double click delivers.
void doubleClickCell(QTableView *view, int row, int column);
