// est03-dbtool query FILE 'SQL' [--param NAME=VALUE]... [--plan] [--write]
// Runs one statement text of the library, as the library runs it, on a plant database,
// so that a plant's IT person can try a statement of the report by hand. Rows come out
// as tab-separated text under a header line. With --plan it prints the database engine's
// plan for the statement instead, with the same bound values, and runs nothing.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/PgEngine.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/StatementAdapter.h"
#include "plantdb/PlantDb.h"
#include "plantdb/PlantFile.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include "DbtoolOutput.h"

#include <cstdio>
#include <memory>

namespace {

using est03::dbtool::exitBadInput;
using est03::dbtool::exitFailed;
using est03::dbtool::out;

int badInput(const QString &why)
{
    out(stderr, QStringLiteral("est03-dbtool: ") + why);
    return exitBadInput;
}

int refuseWrite(const QString &file, const QString &what)
{
    return badInput(QStringLiteral("%1: the statement writes to the plant database (%2); query only reads "
                                   "unless --write is given")
                        .arg(file, what));
}

QString queryUsage()
{
    return QStringLiteral("usage: est03-dbtool query FILE 'SQL' [--param NAME=VALUE]... [--plan] [--write]");
}

// A number binds as a float, dd/mm/yyyy as a date, dd/mm/yyyy hh:nn:ss as a date-time,
// anything else as text (an empty text is NULL, as on Oracle).
void bindValue(est03::db::Param &p, const QString &value)
{
    bool isNumber = false;
    const double n = QLocale::c().toDouble(value.trimmed(), &isNumber);
    if (isNumber && std::isfinite(n)) {
        p.setFloat(n);
        return;
    }
    const QDateTime dt = est03::datetime::parseDateTime(value.trimmed(), est03::datetime::dateTimeFormat());
    if (dt.isValid()) {
        p.setDateTime(dt);
        return;
    }
    const QDate d = est03::datetime::parseDate(value.trimmed());
    if (d.isValid()) {
        p.setDate(d);
        return;
    }
    p.setText(value);
}

QString numberText(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// One value of a row: dates as dd/mm/yyyy, with hh:nn:ss when the value carries a time
// of day or the column is a date-time; tabs and line breaks escaped so a row stays a line.
QString cellText(const est03::db::Field &f)
{
    using est03::db::FieldType;
    if (f.isNull())
        return QString();
    const QVariant v = f.value();
    switch (f.type()) {
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = f.asDateTime();
        if (!dt.isValid())
            break;
        if (f.type() == FieldType::DateTime || dt.time() != QTime(0, 0))
            return est03::datetime::formatDateTime(dt, est03::datetime::dateTimeFormat());
        return est03::datetime::formatDate(dt.date());
    }
    case FieldType::Blob:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        break;
    }
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    QString text = v.toString();
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

bool returnsRows(const QString &sql)
{
    const auto lexed = est03::db::sql::lex(sql);
    if (lexed.tokens.empty())
        return false;
    const auto &t = lexed.tokens.front();
    return t.isWord(QLatin1String("SELECT")) || t.isWord(QLatin1String("WITH")) || t.isPunct(QLatin1String("("));
}

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// What a statement writes outside the session's temporary tables, in the engine's words:
// a prepared statement that sqlite3_stmt_readonly calls writing, and what the authorizer
// named while preparing it (a table, index, view or trigger, and the database it is in).
// While the statement runs, the statements of the routines it calls are held to the same
// rule for their rows. Without --write a statement that writes is refused.
struct WriteGuard
{
    bool recording = false;   // preparing the statement to judge it
    QString written;          // "DELETE on KELDA_VEN__LINHA"

    static int authorize(void *self, int action, const char *a1, const char *a2, const char *database, const char *)
    {
        auto *guard = static_cast<WriteGuard *>(self);
        const char *what = nullptr;
        const char *object = a1;
        switch (action) {
        case SQLITE_INSERT: what = "INSERT"; break;
        case SQLITE_UPDATE: what = "UPDATE"; break;
        case SQLITE_DELETE: what = "DELETE"; break;
        case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW: case SQLITE_CREATE_VTABLE: what = "CREATE"; break;
        case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE: case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW: case SQLITE_DROP_VTABLE: what = "DROP"; break;
        case SQLITE_ALTER_TABLE: what = "ALTER"; object = a2; database = a1; break;
        case SQLITE_REINDEX: what = "REINDEX"; break;
        case SQLITE_ANALYZE: what = "ANALYZE"; break;
        case SQLITE_ATTACH: what = "ATTACH"; break;
        case SQLITE_PRAGMA: what = a2 ? "PRAGMA" : nullptr; break;
        default: break;
        }
        if (!what || (database && qstrcmp(database, "temp") == 0))
            return SQLITE_OK;
        const QString name = QString::fromUtf8(object ? object : "");
        if (guard->recording) {
            if (guard->written.isEmpty())
                guard->written = QStringLiteral("%1 on %2").arg(QLatin1String(what), name);
            return SQLITE_OK;
        }
        // A routine's own statement that changes rows of the plant.
        const bool rows = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
        if (!rows || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            return SQLITE_OK;
        if (guard->written.isEmpty())
            guard->written = QStringLiteral("%1 on %2").arg(QLatin1String(what), name);
        return SQLITE_DENY;
    }

    // What the first statement of the text that writes to the plant file writes; empty
    // when none does. A statement that cannot be prepared yet is judged when it runs.
    QString judge(sqlite3 *db, est03::db::Database &database, const QString &sql, qsizetype params)
    {
        // The kinds of the bound values do not change what a statement writes.
        const std::vector<est03::db::sql::ValueKind> kinds(size_t(params), est03::db::sql::ValueKind::None);
        const auto adapted = database.adaptedText(sql, est03::db::sql::lex(sql), kinds);
        for (const auto &statement : adapted->statements) {
            written.clear();
            recording = true;
            sqlite3_stmt *st = nullptr;
            const QByteArray text = statement.sql.toUtf8();
            const bool prepared = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK;
            const bool readOnly = !prepared || !st || sqlite3_stmt_readonly(st);
            sqlite3_finalize(st);
            recording = false;
            if (!readOnly && !written.isEmpty())
                return written;
        }
        written.clear();
        return QString();
    }
};

// Prints the engine's plan of the bound statement, running nothing.
int printPlan(est03::db::Query &q)
{
    for (const QString &line : q.plan())
        out(stdout, line);
    return 0;
}

// Runs the bound statement and prints its rows (or the rows changed).
int printResult(est03::db::Query &q, const QString &sql)
{
    if (!returnsRows(sql)) {
        q.execSql();
        out(stdout, QStringLiteral("%1 row(s) affected").arg(q.rowsAffected()));
        return 0;
    }
    q.open();
    out(stdout, q.fieldNames().join(u'\t'));
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << cellText(q.field(i));
        out(stdout, cells.join(u'\t'));
    }
    return 0;
}

// Binds the --param values; an exit status when one names no parameter, else 0.
int bindValues(est03::db::Query &q, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[name, value] : values) {
        est03::db::Param *p = q.findParam(name);
        if (!p)
            return badInput(QStringLiteral("--param %1: the statement has no parameter :%1").arg(name));
        bindValue(*p, value);
    }
    return 0;
}

// Binds the values, then prints the plan or the rows (or the rows changed).
int runStatement(est03::db::Query &q, const QString &sql, const QList<QPair<QString, QString>> &values, bool plan)
{
    if (const int status = bindValues(q, values))
        return status;
    return plan ? printPlan(q) : printResult(q, sql);
}

// The same on a server. Without --write the session only reads: the server refuses a
// statement that writes to the plant (its session's temporary tables stay writable).
int runOnServer(const QString &conninfo, const QString &sql, const QList<QPair<QString, QString>> &values, bool plan,
                bool write)
{
    est03::db::Database db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    try {
        db.openServer(conninfo);
    } catch (const est03::db::DbError &e) {
        return badInput(e.message());
    }
    try {
        {
            est03::db::Query probe;
            probe.setSqlText(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA WHERE 1 = 0"));
            try {
                probe.open();
            } catch (const est03::db::DbError &e) {
                return badInput(QStringLiteral("not a plant database of the expected schema: %1").arg(e.message()));
            }
        }
        if (!write)
            db.engine()->exec(QStringLiteral("SET default_transaction_read_only = on"));
        est03::db::Query q;
        q.setSqlText(sql);
        return runStatement(q, sql, values, plan);
    } catch (const est03::db::DbError &e) {
        // ORA-16000: the server's refusal of a write in a read-only session
        if (!write && e.message().startsWith(QLatin1String("ORA-16000")))
            return badInput(QStringLiteral("the statement writes to the plant database (%1); query only reads "
                                           "unless --write is given")
                                .arg(e.message().section(QStringLiteral(": "), 1)));
        out(stderr, QStringLiteral("est03-dbtool: ") + e.message());
        return exitFailed;
    }
}

} // namespace

int runQueryCommand(const QStringList &args)
{
    QString file;
    QString sql;
    QList<QPair<QString, QString>> values;
    bool write = false;
    bool plan = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--write")) {
            write = true;
        } else if (a == QLatin1String("--param")) {
            if (i + 1 >= args.size())
                return badInput(QStringLiteral("--param: NAME=VALUE missing"));
            const QString nv = args.at(++i);
            const qsizetype eq = nv.indexOf(u'=');
            if (eq <= 0)
                return badInput(QStringLiteral("--param %1: not of the form NAME=VALUE").arg(nv));
            values.append({nv.left(eq).trimmed(), nv.mid(eq + 1)});
        } else if (a == QLatin1String("--plan")) {
            plan = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return badInput(QStringLiteral("%1: unknown option; %2").arg(a, queryUsage()));
        } else if (file.isEmpty()) {
            file = a;
        } else if (sql.isEmpty()) {
            sql = a;
        } else {
            return badInput(QStringLiteral("%1: one file and one statement only; %2").arg(a, queryUsage()));
        }
    }
    if (file.isEmpty() || sql.trimmed().isEmpty())
        return badInput(queryUsage());
    // SYSDATE is the plant's time: an unreadable zone setting would shift it.
    if (const QString problem = est03::datetime::plantZoneProblem(); !problem.isEmpty())
        return badInput(problem);
    if (est03::db::isServerConninfo(file))
        return runOnServer(file, sql, values, plan, write);
    if (!QFileInfo::exists(file))
        return badInput(QStringLiteral("%1: no such file").arg(file));
    if (const QString refusal = plantdb::plantFileRefusal(file); !refusal.isEmpty())
        return badInput(QStringLiteral("%1: %2").arg(file, refusal));

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, Closer> handle(raw);
    if (rc != SQLITE_OK)
        return badInput(QStringLiteral("%1: cannot be opened: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(raw))));
    sqlite3_busy_timeout(raw, plantdb::busyTimeoutMs());
    QString why;
    if (!plantdb::checkSchema(raw, &why)) {
        const QString fault = plantdb::plantFileFault(raw);
        return badInput(QStringLiteral("%1: %2").arg(
            file, fault.isEmpty() ? QStringLiteral("not a plant database of the expected schema: %1").arg(why) : fault));
    }

    WriteGuard guard;
    try {
        plantdb::install(raw);
        est03::db::Database db;
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.adoptHandle(raw);

        est03::db::Query q;
        q.setSqlText(sql);
        if (const int status = bindValues(q, values))
            return status;
        // A plan runs nothing, so it needs no write guard.
        if (plan)
            return printPlan(q);
        if (!write) {
            sqlite3_set_authorizer(raw, &WriteGuard::authorize, &guard);
            if (const QString writes = guard.judge(raw, db, sql, q.params().size()); !writes.isEmpty())
                return refuseWrite(file, writes);
        }
        return printResult(q, sql);
    } catch (const est03::db::DbError &e) {
        if (!guard.written.isEmpty())
            return refuseWrite(file, guard.written);
        const QString fault = plantdb::plantFileFault(raw);
        out(stderr, QStringLiteral("est03-dbtool: ") + (fault.isEmpty() ? e.message() : file + u": " + fault));
        return exitFailed;
    } catch (const plantdb::PlantDbError &e) {
        out(stderr, QStringLiteral("est03-dbtool: ") + e.message());
        return exitFailed;
    }
}
