#pragma once

#include "ui/common/MessageBox.h"

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

class QTimer;

#include <sqlite3.h>

#include <functional>
#include <memory>

// A plant database file in a temporary folder, adopted by "Data_Base" as DBSync does.
// Without the plant database installed, the connection is a bare SQLite file: the
// database cannot run any of the host's routines.
class PlantDb
{
public:
    explicit PlantDb(bool installPlant = true);
    ~PlantDb();

    bool ok() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString dir() const { return m_dir.path(); }

    // Runs an Oracle statement text on "Data_Base".
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);

    // Statements SQLite ran on the connection since the last call (expanded texts).
    QStringList takeTrace();

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<est03::db::Database> m_database;
    QStringList m_trace;
};

// Answers the library's message boxes in tests and keeps what they asked.
class MessageRecorder
{
public:
    explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageRecorder();

    QList<est03::ui::MessageRequest> requests;
    // Answers, in order; when used up, the default answer (Yes/No boxes: the default).
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton defaultAnswer;

    QStringList texts() const;
};

// Runs fn on the next modal window that opens (polled from a zero timer), then closes it
// unless fn did. The watch ends when met, or when the object goes out of scope.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> fn = {});
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    bool met() const { return m_met; }
    QString windowClass() const { return m_class; }

private:
    QTimer *m_timer;
    bool m_met = false;
    QString m_class;
};
