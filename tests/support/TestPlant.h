#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

// A real plant database file in a temporary folder: the schema, the host's routines
// installed on its connection and, when asked, a generated demo plant. The connection is
// adopted under a database name as DBSync does, so that queries of the code under test
// run on it.
class TestPlant
{
public:
    // The day the demo plants of the tests are dated.
    static QDate demoDay() { return QDate(2024, 6, 14); }

    struct Options
    {
        bool schema = true;     // the plant's tables (a demo plant always has them)
        bool routines = true;   // without them the file is a bare SQLite database
        int demoLabels = -1;    // a demo plant of that many labels; -1: no rows
        bool longNames = false; // the demo plant's few long names (DemoOptions::longNames)
        // The name the connection is adopted under; empty: not adopted.
        QString connection = QStringLiteral("Data_Base");
        QString fileName = QStringLiteral("plant.db");
        // A scratch file: no need to wait for the disk.
        QByteArray pragmas = "PRAGMA synchronous = OFF";
        // Keeps the statements SQLite runs, for takeTrace().
        bool traceStatements = false;
    };

    // The schema and the routines, adopted as "Data_Base".
    TestPlant();
    explicit TestPlant(const Options &options);
    // A demo plant of `labels` labels dated demoDay(), adopted as "Data_Base".
    static Options demo(int labels);
    // The routines without the plant's tables, for a test that makes its own.
    static Options scratch();
    ~TestPlant();
    TestPlant(const TestPlant &) = delete;
    TestPlant &operator=(const TestPlant &) = delete;

    bool ok() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString dir() const { return m_dir.path(); }
    QString path() const { return m_path; }

    // Runs an Oracle statement text on the fixture's connection, :1, :2 ... bound to the
    // values in order.
    void exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or a null variant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Runs plain SQLite statements on the file; throws plantdb::PlantDbError.
    void run(const QString &sql) const;

    // Makes `company` the session's current company, as the host does at log-in.
    void setCompany(int company);

    // Statements SQLite ran on the connection since the last call (expanded texts).
    QStringList takeTrace();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<est03::db::Database> m_database;
    QStringList m_trace;
};
