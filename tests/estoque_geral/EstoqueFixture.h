#pragma once

#include "platform/db/Database.h"
#include "ui/common/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <memory>

class QWidget;

// A small demo plant on a temporary file, adopted as "Data_Base", with the global lookup
// dialogs that the EST03 window opens. Every message box is answered OK and recorded;
// every error that reaches the application's handler is recorded.
class EstoqueFixture
{
public:
    explicit EstoqueFixture(int labels = 200);
    ~EstoqueFixture();

    sqlite3 *handle() const { return m_db; }

    void exec(const QString &sql);
    void setEmpresaAtual(int empresa);

    void clearLog()
    {
        messages.clear();
        errors.clear();
    }
    QStringList messageTexts() const;

    QList<est03::ui::MessageRequest> messages;
    QStringList errors;

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<est03::db::Database> m_database;
};

// Types text key by key into the widget, as the keyboard sends it.
void typeText(QWidget *widget, const QString &text);

// Runs `drive` on the modal dialog of type D once it is up; whatever it leaves open is
// rejected, so a failing case never blocks the run.
template<typename D>
void whenModal(std::function<void(D *)> drive, bool *shown = nullptr)
{
    if (shown)
        *shown = false;
    QTimer::singleShot(0, qApp, [drive, shown] {
        QWidget *w = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<D *>(w);
        if (!dialog) {
            qWarning("no modal dialog of the expected class");
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            return;
        }
        if (shown)
            *shown = true;
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
