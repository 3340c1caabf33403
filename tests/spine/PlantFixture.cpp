/*
 * Builds a SQLite file in the temporary folder, gives it the schema, then the plantdb
 * installation, and lends the open handle to the Database named "Fixture". exec and scalar each
 * make a fresh Query on that name, so they depend on a constructor that ran to its end. Both set
 * the text before binding, as bind looks the parameters up in the query by name.
 */
#include "PlantFixture.h"

#include "plantdb/PlantDb.h"
#include "platform/db/Query.h"

#include <QFile>

namespace {
void bind(est03::db::Query &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        // Names count from 1: the value at index 0 goes to :1.
        est03::db::Param &p = q.paramByName(QString::number(i + 1));
        const QVariant &v = values.at(i);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: p.setInteger(v.toLongLong()); break;
        case QMetaType::Double: p.setFloat(v.toDouble()); break;
        case QMetaType::QDate: p.setDate(v.toDate()); break;
        case QMetaType::QDateTime: p.setDateTime(v.toDateTime()); break;
        case QMetaType::QString: p.setText(v.toString()); break;
        // A type not listed above, such as bool, is bound as null, like an invalid variant.
        default: p.setNull(); break;
        }
    }
}
} // namespace

PlantFixture::PlantFixture()
{
    m_path = m_dir.filePath(QStringLiteral("plant.db"));
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        // The null set afterwards makes ok() false.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    plantdb::createSchema(m_db);
    plantdb::install(m_db);
    m_setup = std::make_unique<est03::db::Database>();
    m_setup->setDatabaseName(QStringLiteral("Fixture"));
    m_setup->adoptHandle(m_db);
}

PlantFixture::~PlantFixture()
{
    // The Database works on m_db, so it must go before the connection is closed.
    m_setup.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void PlantFixture::exec(const QString &sql, const QVariantList &values)
{
    est03::db::Query q(QStringLiteral("Fixture"));
    q.setSqlText(sql);
    bind(q, values);
    q.execSql();
}

QVariant PlantFixture::scalar(const QString &sql, const QVariantList &values)
{
    est03::db::Query q(QStringLiteral("Fixture"));
    q.setSqlText(sql);
    bind(q, values);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}
