#pragma once

// A small real plant-side database for the engine's tests: a table of stock rows and a
// table of their tags, read through the query component.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SubReport.h"
#include "plantdb/PlantDb.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

class ReportFixture
{
public:
    ReportFixture()
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture.db"));
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m_handle.reset(raw);
        exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY");   // a scratch file
        plantdb::install(raw);
        m_db.setDatabaseName(QStringLiteral("Data_Base"));
        m_db.adoptHandle(raw);
    }

    void exec(const char *sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(m_handle.get(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "sqlite error";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }

    sqlite3 *handle() const { return m_handle.get(); }

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite3_close(db); }
    };
    QTemporaryDir m_dir;
    std::unique_ptr<sqlite3, Closer> m_handle;
    est03::db::Database m_db;
};

// A logo picture made afresh each time, as a handler that reads it from the database gets.
inline QImage freshLogo()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(30, 60, 150));
    QPainter p(&img);
    p.fillRect(5, 5, 10, 10, Qt::yellow);
    return img;
}
