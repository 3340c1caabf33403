/*
 * Gives tests a temporary SQLite plant, scripted answers to message boxes, and a watch that closes
 * modal windows. PlantDb hands its raw handle to a Database and collects the statements SQLite
 * runs until takeTrace empties the list. MessageRecorder and ModalWatch act only while they are
 * alive, so they must be created before the code that opens the box or window.
 */
#include "CommonFixture.h"

#include "plantdb/PlantDb.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {
int traceCallback(unsigned, void *ctx, void *p, void *)
{
    auto *list = static_cast<QStringList *>(ctx);
    // The expanded text is allocated by SQLite and must be released with sqlite3_free. It can be
    // null, and the statement is then left out.
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p))) {
        list->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}
} // namespace

PlantDb::PlantDb(bool installPlant)
{
    const QString path = m_dir.filePath(QStringLiteral("plant.db"));
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        // SQLite can return a handle even when opening fails, and it has to be closed. The null
        // left behind makes ok() false.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (installPlant) {
        plantdb::createSchema(m_db);
        plantdb::install(m_db);
    }
    m_database = std::make_unique<est03::db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_db);
    // Set after the schema and plant are installed, so their statements stay out of the trace.
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, traceCallback, &m_trace);
}

PlantDb::~PlantDb()
{
    // The Database goes first, while the handle it adopted is still open.
    m_database.reset();
    if (m_db) {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void PlantDb::exec(const QString &sql)
{
    est03::db::Query q;
    q.setSqlText(sql);
    q.execSql();
}

QVariant PlantDb::scalar(const QString &sql)
{
    est03::db::Query q;
    q.setSqlText(sql);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

QStringList PlantDb::takeTrace()
{
    QStringList t;
    t.swap(m_trace);
    return t;
}

MessageRecorder::MessageRecorder(QMessageBox::StandardButton answer)
    : defaultAnswer(answer)
{
    // Queued answers come first, then defaultAnswer if the box offers that button, then the box's
    // own default, and Ok last.
    est03::ui::setMessageResponder([this](const est03::ui::MessageRequest &r) {
        requests.append(r);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (r.buttons & defaultAnswer)
            return defaultAnswer;
        return r.defaultButton != QMessageBox::NoButton ? r.defaultButton : QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    est03::ui::setMessageResponder({});
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto &r : requests)
        t << r.text;
    return t;
}

ModalWatch::ModalWatch(std::function<void(QWidget *)> fn)
    : m_timer(new QTimer)
{
    // A zero interval fires on each pass of the event loop, including the nested loop of a modal
    // exec.
    m_timer->setInterval(0);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, fn] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before fn, which may run an event loop and would otherwise set off the watch
        // again.
        m_timer->stop();
        m_met = true;
        m_class = QString::fromLatin1(w->metaObject()->className());
        if (fn)
            fn(w);
        if (w->isVisible())
            w->close();
    });
    m_timer->start();
}

ModalWatch::~ModalWatch()
{
    delete m_timer;
}
