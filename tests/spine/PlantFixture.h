#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

// A plant database file in a temporary folder, opened as the host opens it: the plant
// database installed on the connection. Setup statements run through a database of their
// own ("Fixture"), so that the code under test can have "Data_Base".
class PlantFixture
{
public:
    // The schema alone: each test puts in the rows that show its case.
    PlantFixture();
    ~PlantFixture();

    bool ok() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Runs an Oracle statement text with :1, :2 ... bound to the values, in order.
    void exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or a null variant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<est03::db::Database> m_setup;
};
