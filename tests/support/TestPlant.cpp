#include "TestPlant.h"

#include "SqlHelpers.h"

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Query.h"

#include <QFile>

namespace {

int traceCallback(unsigned, void *ctx, void *p, void *)
{
    auto *list = static_cast<QStringList *>(ctx);
    // The expanded text can be null, for instance when memory runs out, and belongs to the caller,
    // who frees it.
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p))) {
        list->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

// Parameters are named by position: values {7, "x"} set "1" to 7 and "2" to "x". A type without a
// case here, bool included, binds NULL.
void bind(est03::db::Query &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        est03::db::Param &p = q.paramByName(QString::number(i + 1));
        const QVariant &v = values.at(i);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: p.setInteger(v.toLongLong()); break;
        case QMetaType::Double: p.setFloat(v.toDouble()); break;
        case QMetaType::QDate: p.setDate(v.toDate()); break;
        case QMetaType::QDateTime: p.setDateTime(v.toDateTime()); break;
        case QMetaType::QString: p.setText(v.toString()); break;
        default: p.setNull(); break;
        }
    }
}

} // namespace

TestPlant::TestPlant()
    : TestPlant(Options())
{
}

TestPlant::Options TestPlant::demo(int labels)
{
    Options o;
    o.demoLabels = labels;
    return o;
}

TestPlant::Options TestPlant::scratch()
{
    Options o;
    o.schema = false;
    o.pragmas = "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY";
    return o;
}

TestPlant::TestPlant(const Options &options)
    : m_connection(options.connection)
{
    m_path = m_dir.filePath(options.fileName);
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    if (!options.pragmas.isEmpty())
        sqlite3_exec(m_db, options.pragmas.constData(), nullptr, nullptr, nullptr);
    // A count of 0 also takes this branch, which does not look at the schema and routines
    // switches.
    if (options.demoLabels >= 0) {
        plantdb::install(m_db);
        plantdb::DemoOptions demo;
        demo.labels = options.demoLabels;
        demo.today = demoDay();
        demo.longNames = options.longNames;
        plantdb::generateDemoPlant(m_db, demo);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    } else {
        if (options.schema)
            plantdb::createSchema(m_db);
        if (options.routines)
            plantdb::install(m_db);
    }
    if (!m_connection.isEmpty()) {
        m_database = std::make_unique<est03::db::Database>();
        m_database->setDatabaseName(m_connection);
        m_database->adoptHandle(m_db);
    }
    // Started last, so the statements that built the plant stay out of the trace.
    if (options.traceStatements)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, traceCallback, &m_trace);
}

TestPlant::~TestPlant()
{
    // The Database goes first, so it never holds a handle that is already closed.
    m_database.reset();
    if (m_db) {
        // The callback writes to m_trace, which dies with this object.
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void TestPlant::exec(const QString &sql, const QVariantList &values)
{
    est03::db::Query q(m_connection);
    q.setSqlText(sql);
    bind(q, values);
    q.execSql();
}

QVariant TestPlant::scalar(const QString &sql, const QVariantList &values)
{
    est03::db::Query q(m_connection);
    q.setSqlText(sql);
    bind(q, values);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

void TestPlant::run(const QString &sql) const
{
    const QString error = plantdb_test::run(m_db, sql);
    if (!error.isEmpty())
        throw plantdb::PlantDbError(error);
}

void TestPlant::setCompany(int company)
{
    est03::db::Query q(m_connection);
    q.setSqlText(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setInteger(company);
    q.execSql();
}

QStringList TestPlant::takeTrace()
{
    QStringList t;
    t.swap(m_trace);
    return t;
}
