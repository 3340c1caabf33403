#pragma once

#include "plantdb/PlantDb.h"

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

// A real plant database file in a temporary directory, opened and installed as the
// host does it, with a few rows of our own on top of the empty schema.
class PlantFixture
{
public:
    PlantFixture()
    {
        m_path = m_dir.filePath(QStringLiteral("plant.db"));
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(m_path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m_db.reset(raw);
        exec("PRAGMA synchronous = OFF");   // a scratch file: no need to wait for the disk
        plantdb::createSchema(raw);
        plantdb::install(raw);
    }

    sqlite3 *handle() const { return m_db.get(); }
    QString path() const { return m_path; }

    void exec(const char *sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err);
            sqlite3_free(err);
            throw plantdb::PlantDbError(msg);
        }
    }

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite3_close(db); }
    };
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<sqlite3, Closer> m_db;
};
