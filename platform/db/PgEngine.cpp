#include "platform/db/PgEngine.h"

#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/db/StatementAdapter.h"
#include "platform/datetime/DayCount.h"

#include <QHash>
#include <QSet>

#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace est03::db {

namespace {

enum : Oid {
    kUnknown = 0, kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Rows fetched from a cursor at a time.
constexpr int kBatch = 256;

QString declOf(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kBool:
        return QStringLiteral("INTEGER");
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QStringLiteral("NUMBER");
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return QStringLiteral("DATE");   // Oracle's DATE is a timestamp(0) on the server
    case kBytea:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

Storage storageOf(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kBool:
        return Storage::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return Storage::Float;   // dates as day counts
    case kBytea:
        return Storage::Blob;
    default:
        return Storage::Text;
    }
}

// A declared type as the server's catalog writes it, read as the embedded engine's.
QString declOfTypeName(const QString &name)
{
    const QString t = name.toLower();
    if (t.startsWith(u"timestamp(0)") || t == u"date")
        return QStringLiteral("DATE");
    if (t.startsWith(u"timestamp"))
        return QStringLiteral("TIMESTAMP");
    if (t == u"bigint" || t == u"integer" || t == u"smallint" || t == u"boolean")
        return QStringLiteral("INTEGER");
    if (t.startsWith(u"numeric") || t == u"double precision" || t == u"real")
        return QStringLiteral("NUMBER");
    if (t == u"bytea")
        return QStringLiteral("BLOB");
    return QStringLiteral("TEXT");
}

// Oracle's number of a server error (by its SQLSTATE), as the plant's messages know them.
const char *oracleCode(const char *sqlstate)
{
    if (!sqlstate)
        return nullptr;
    static const struct
    {
        const char *state;
        const char *code;
    } codes[] = {
        {"23505", "ORA-00001"}, {"23503", "ORA-02292"}, {"23502", "ORA-01400"}, {"55P03", "ORA-00054"},
        {"40P01", "ORA-00060"}, {"22012", "ORA-01476"}, {"21000", "ORA-01427"}, {"22P02", "ORA-01722"},
        {"42804", "ORA-01790"}, {"22008", "ORA-01839"}, {"22007", "ORA-01843"}, {"57014", "ORA-01013"},
        {"25006", "ORA-16000"}, {"22001", "ORA-12899"}, {"22003", "ORA-01426"},
    };
    for (const auto &c : codes)
        if (qstrcmp(c.state, sqlstate) == 0)
            return c.code;
    return nullptr;
}

int nextEngineId()
{
    static std::atomic<int> id{0};
    return ++id;
}

class PgEngineImpl;

class PgCatalog final : public sql::Catalog
{
public:
    explicit PgCatalog(PgEngineImpl &engine) : m_engine(engine) {}

    sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
    bool isRelation(const QString &name) override;
    QList<QPair<QString, QString>> columns(const QString &relation) override;
    bool isHostSchema(const QString &name) override;
    // Each host schema is a schema of the server; a package's routine is the schema's
    // function PACKAGE__ROUTINE.
    // A table of the session's own (the IN-list, the as-of-date stock) stands for the host
    // schema's name, as a global temporary table does on Oracle: a qualified name never
    // reaches a temporary table on the server.
    QString objectName(const QStringList &parts) override
    {
        QStringList up;
        for (const QString &p : parts)
            up << p.toUpper();
        if (up.size() == 2 && sessionTables().contains(up[1]) && !isRelation(up.join(u'.')))
            return QStringLiteral("PG_TEMP.") + up[1];
        return up.size() == 3 ? up[0] + u'.' + up[1] + QStringLiteral("__") + up[2] : up.join(u'.');
    }

    // The session's own tables, made when the connection was prepared.
    const QSet<QString> &sessionTables()
    {
        if (!m_sessionLoaded) {
            m_sessionLoaded = true;
            for (const QString &t : firstColumn("SELECT upper(relname) FROM pg_class WHERE relnamespace = "
                                                "pg_my_temp_schema() AND relkind = 'r'"))
                m_session.insert(t);
        }
        return m_session;
    }

private:
    QStringList firstColumn(const char *sql, const QByteArray &arg = QByteArray(), QStringList *second = nullptr);
    bool m_sessionLoaded = false;
    QSet<QString> m_session;

    PgEngineImpl &m_engine;
    bool m_schemasLoaded = false;
    QSet<QString> m_schemas;
    bool m_relationsLoaded = false;
    QSet<QString> m_relations;
    QHash<QString, QList<QPair<QString, QString>>> m_columns;
};

class PgEngineImpl final : public Engine
{
public:
    PgEngineImpl(PGconn *conn, bool own, QString password)
        : m_conn(conn), m_own(own), m_password(std::move(password)), m_catalog(*this)
    {
    }
    ~PgEngineImpl() override
    {
        if (m_own)
            PQfinish(m_conn);
    }

    PGconn *conn() const { return m_conn; }

    bool inTransaction() const
    {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
    }

    // Unique on the connection, which the host's engine and the library's may share.
    QString nextCursorName() { return QStringLiteral("ORA_CURSOR_%1_%2").arg(m_id).arg(++m_cursors); }

    // Runs one statement and waits for its end, asking the progress handler meanwhile and
    // cancelling the statement when it answers false. Null on failure, with errorText().
    Result run(const QByteArray &sql, int n = 0, const Oid *types = nullptr, const char *const *values = nullptr)
    {
        if (!PQsendQueryParams(m_conn, sql.constData(), n, types, values, nullptr, nullptr, 0)) {
            setError(nullptr);
            return nullptr;
        }
        bool cancelled = false;
        while (PQisBusy(m_conn)) {
            pollfd p{PQsocket(m_conn), POLLIN, 0};
            ::poll(&p, 1, m_keepGoing ? 50 : 1000);
            if (!PQconsumeInput(m_conn))
                break;
            if (m_keepGoing && !cancelled && !keepGoing()) {
                if (PGcancel *c = PQgetCancel(m_conn)) {
                    char buf[256];
                    PQcancel(c, buf, sizeof buf);
                    PQfreeCancel(c);
                }
                cancelled = true;
            }
        }
        Result last;
        while (PGresult *r = PQgetResult(m_conn)) {
            const ExecStatusType st = PQresultStatus(r);
            // the first failure is the one to tell
            if (last && (PQresultStatus(last.get()) == PGRES_FATAL_ERROR) && st != PGRES_FATAL_ERROR) {
                PQclear(r);
                continue;
            }
            last.reset(r);
        }
        if (!last) {
            setError(nullptr);
            return nullptr;
        }
        const ExecStatusType st = PQresultStatus(last.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            setError(last.get());
            return nullptr;
        }
        m_changes = std::atoll(PQcmdTuples(last.get()));
        return last;
    }

    void setError(const PGresult *r)
    {
        QString msg;
        if (r) {
            msg = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
            if (const char *detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
                msg += u' ' + QString::fromUtf8(detail);
            // The plant's error texts and the error window know Oracle's numbers.
            if (!msg.startsWith(u"ORA-"))
                if (const char *code = oracleCode(PQresultErrorField(r, PG_DIAG_SQLSTATE)))
                    msg = QLatin1String(code) + QStringLiteral(": ") + msg;
        }
        if (msg.isEmpty()) {
            // libpq's own words: their first line, without its severity
            msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed().section(u'\n', 0, 0);
            for (const char *severity : {"FATAL:", "ERROR:"})
                if (msg.startsWith(QLatin1String(severity)))
                    msg = msg.mid(qstrlen(severity)).trimmed();
        }
        if (msg.isEmpty())
            msg = QStringLiteral("The server connection failed");
        if (PQstatus(m_conn) == CONNECTION_BAD)
            msg = QStringLiteral("A conexão com o servidor do banco de dados foi perdida: ") + msg;
        m_error = masked(msg);
    }

    QString masked(QString text) const
    {
        if (!m_password.isEmpty())
            text.replace(m_password, QStringLiteral("****"));
        return text;
    }

    std::unique_ptr<EngineStatement> prepare(const QString &sql, bool keep, const QString &statementForError) override;
    std::unique_ptr<EngineStatement> planStatement(const QString &sql, const QString &statementForError) override
    {
        return prepare(QStringLiteral("EXPLAIN ") + sql, false, statementForError);
    }
    QStringList planLines(EngineStatement &plan, const QString &statementForError) override
    {
        QStringList lines;
        EngineStatement::Step rc;
        while ((rc = plan.step()) == EngineStatement::Step::Row)
            lines << plan.text(0);
        if (rc != EngineStatement::Step::Done)
            throw DbError(m_error, statementForError);
        return lines;
    }

    void exec(const QString &sql) override
    {
        if (!run(sql.toUtf8()))
            throw DbError(m_error, sql);
    }

    void beginAtomic() override
    {
        m_ownAtomic = !inTransaction();
        exec(m_ownAtomic ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT EST03_BLOCK"));
    }
    void endAtomic(bool keep) override
    {
        const QString error = m_error;
        if (m_ownAtomic)
            run(keep ? "COMMIT" : "ROLLBACK");
        else if (keep)
            exec(QStringLiteral("RELEASE EST03_BLOCK"));
        else if (run("ROLLBACK TO EST03_BLOCK"))
            run("RELEASE EST03_BLOCK");
        if (!keep)
            m_error = error;
        m_ownAtomic = false;
    }

    QString errorText() override { return m_error; }
    qint64 changes() override { return m_changes; }
    sql::Catalog &catalog() override { return m_catalog; }
    PgCatalog &sessionCatalog() { return m_catalog; }
    std::unique_ptr<SnapshotBackend> snapshot() override;

    void setProgressHandler(std::function<bool()> keepGoing, int) override { m_keepGoing = std::move(keepGoing); }
    QString fileName() const override { return QString(); }

    // The server's routines read SYSDATE from this session setting while it holds a value.
    void setRunClock(std::optional<double> dayCount) noexcept override
    {
        try {
            const QByteArray value = dayCount ? datetime::fromDayCount(*dayCount)
                                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                    .toUtf8()
                                              : QByteArray("");
            const char *values[] = {value.constData()};
            const Oid types[] = {kText};
            const QString error = m_error;
            if (!run("SELECT set_config('est03.run_clock', $1, false)", 1, types, values))
                m_error = error;
        } catch (...) {
        }
    }

private:
    bool keepGoing()
    {
        try {
            return m_keepGoing();
        } catch (...) {
            return false;
        }
    }

    PGconn *m_conn;
    bool m_own;
    QString m_password;   // only to keep it out of messages
    PgCatalog m_catalog;
    QString m_error;
    qint64 m_changes = 0;
    int m_cursors = 0;
    const int m_id = nextEngineId();
    bool m_ownAtomic = false;
    std::function<bool()> m_keepGoing;
};

class PgStatement final : public EngineStatement
{
public:
    PgStatement(PgEngineImpl &engine, QString sql, QString statementForError)
        : m_engine(engine), m_sql(std::move(sql)), m_utf8(m_sql.toUtf8()), m_forError(std::move(statementForError))
    {
        const QString head = m_sql.trimmed().left(8).toUpper();
        m_select = head.startsWith(u"SELECT") || head.startsWith(u"WITH");
        m_quotesNames = m_sql.contains(u'"');
    }
    ~PgStatement() override { closeCursor(); }

    int columnCount() const override
    {
        describe();
        return int(m_names.size());
    }
    QString columnName(int col) const override
    {
        describe();
        return m_names.value(col);
    }
    QString declaredType(int col) const override
    {
        describe();
        return col >= 0 && col < int(m_types.size()) ? declOf(m_types[col]) : QString();
    }

    void bindNull(int slot) override { set(slot, 0, QByteArray(), true); }
    void bindInteger(int slot, qint64 v) override { set(slot, kInt8, QByteArray::number(v), false); }
    void bindFloat(int slot, double v) override { set(slot, kNumeric, QByteArray::number(v, 'g', 17), false); }
    void bindDayCount(int slot, double dayCount) override
    {
        set(slot, kTimestamp, datetime::fromDayCount(dayCount).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
            false);
    }
    // A text takes the type its place in the statement asks for, as Oracle converts a bound
    // VARCHAR2 compared with a NUMBER column; where nothing asks, the server reads text.
    void bindText(int slot, const QString &v) override { set(slot, kUnknown, v.toUtf8(), false); }

    Step step() override
    {
        if (!m_started && !start())
            return Step::Failed;
        if (m_row + 1 < m_rows) {
            ++m_row;
            return Step::Row;
        }
        if (m_cursor.isEmpty() || m_exhausted)
            return Step::Done;
        // the next batch of the cursor
        m_result = m_engine.run(QStringLiteral("FETCH %1 FROM %2").arg(kBatch).arg(m_cursor).toUtf8());
        if (!m_result)
            return Step::Failed;
        m_rows = PQntuples(m_result.get());
        m_row = 0;
        if (m_rows < kBatch)
            m_exhausted = true;
        return m_rows > 0 ? Step::Row : Step::Done;
    }

    void reset() override
    {
        closeCursor();
        m_result.reset();
        m_started = false;
        m_rows = 0;
        m_row = -1;
        m_exhausted = false;
    }

    void clearBindings() override
    {
        m_paramTypes.clear();
        m_values.clear();
        m_nulls.clear();
        m_described = false;   // the next values may have other types
    }

    Storage storage(int col) const override
    {
        if (PQgetisnull(m_result.get(), m_row, col))
            return Storage::Null;
        return storageOf(PQftype(m_result.get(), col));
    }
    qint64 integer(int col) const override
    {
        const char *v = PQgetvalue(m_result.get(), m_row, col);
        if (PQftype(m_result.get(), col) == kBool)
            return *v == 't' ? 1 : 0;
        return std::strtoll(v, nullptr, 10);
    }
    double real(int col) const override
    {
        const char *v = PQgetvalue(m_result.get(), m_row, col);
        switch (PQftype(m_result.get(), col)) {
        case kDate:
        case kTimestamp:
        case kTimestampTz: {
            // A report reads a date on every label: its usual text is read digit by digit.
            const int len = PQgetlength(m_result.get(), m_row, col);
            const auto digits = [v](int at, int n) {
                int x = 0;
                for (int i = at; i < at + n; ++i) {
                    if (v[i] < '0' || v[i] > '9')
                        return -1;
                    x = x * 10 + (v[i] - '0');
                }
                return x;
            };
            if ((len == 10 || len == 19) && v[4] == '-' && v[7] == '-'
                && (len == 10 || (v[10] == ' ' && v[13] == ':' && v[16] == ':'))) {
                const int y = digits(0, 4), mo = digits(5, 2), day = digits(8, 2);
                const int h = len == 10 ? 0 : digits(11, 2), mi = len == 10 ? 0 : digits(14, 2),
                          sec = len == 10 ? 0 : digits(17, 2);
                const QDate d(y, mo, day);
                const QTime t(h, mi, sec);
                if (y >= 0 && mo >= 0 && day >= 0 && h >= 0 && mi >= 0 && sec >= 0 && d.isValid() && t.isValid())
                    return datetime::toDayCount(d, t);
            }
            const QString s = QString::fromLatin1(v).left(19);
            QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            return datetime::toDayCount(dt);
        }
        default:
            return std::strtod(v, nullptr);
        }
    }
    QString text(int col) const override
    {
        return QString::fromUtf8(PQgetvalue(m_result.get(), m_row, col), PQgetlength(m_result.get(), m_row, col));
    }
    QByteArray blob(int col) const override
    {
        size_t n = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_result.get(), m_row, col)), &n);
        QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(n));
        PQfreemem(raw);
        return out;
    }

private:
    void set(int slot, Oid type, const QByteArray &value, bool null)
    {
        if (slot < 1)
            return;
        if (int(m_paramTypes.size()) < slot) {
            m_paramTypes.resize(slot, kText);   // a slot of another statement of the text: a NULL text
            m_values.resize(slot);
            m_nulls.resize(slot, true);
        }
        m_paramTypes[slot - 1] = type;
        m_values[slot - 1] = value;
        m_nulls[slot - 1] = null;
        m_described = false;
    }

    std::vector<const char *> valuePointers() const
    {
        std::vector<const char *> out(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            out[i] = m_nulls[i] ? nullptr : m_values[i].constData();
        return out;
    }

    // The result's columns before it runs, for the values bound.
    void describe() const
    {
        if (m_described)
            return;
        if (m_started && m_result) {
            fromResult(m_result.get());
            return;
        }
        PGconn *c = m_engine.conn();
        Result prepared(PQprepare(c, "", m_utf8.constData(), int(m_paramTypes.size()), m_paramTypes.data()));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            m_engine.setError(prepared.get());
            throw DbError(m_engine.errorText(), m_forError);
        }
        Result desc(PQdescribePrepared(c, ""));
        if (PQresultStatus(desc.get()) != PGRES_COMMAND_OK) {
            m_engine.setError(desc.get());
            throw DbError(m_engine.errorText(), m_forError);
        }
        fromResult(desc.get());
    }

    void fromResult(const PGresult *r) const
    {
        m_names.clear();
        m_types.clear();
        for (int i = 0; i < PQnfields(r); ++i) {
            // The server folds a name written bare to lower case and keeps a quoted one as
            // written: a name with a capital letter, or one the statement quotes, was quoted
            // and keeps its case, as on the file ("Razão Social" heads a grid); any other is
            // upper case, as Oracle's.
            const QString name = QString::fromUtf8(PQfname(r, i));
            const bool quoted = name.toLower() != name
                                || (m_quotesNames && m_sql.contains(u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'));
            m_names << (quoted ? name : name.toUpper());
            m_types.push_back(PQftype(r, i));
        }
        m_described = true;
    }

    bool start()
    {
        m_started = true;
        m_row = -1;
        m_rows = 0;
        m_exhausted = false;
        const std::vector<const char *> values = valuePointers();
        const int n = int(m_paramTypes.size());
        if (m_select && !m_sql.startsWith(u"EXPLAIN")) {
            // A cursor: other statements may run on the connection while it is open. Outside
            // a transaction it must outlive the statement's own.
            const QString name = m_engine.nextCursorName();
            const QString declare = QStringLiteral("DECLARE %1 NO SCROLL CURSOR %2 FOR ")
                                        .arg(name, m_engine.inTransaction() ? QString() : QStringLiteral("WITH HOLD"));
            if (!m_engine.run(declare.toUtf8() + m_utf8, n, m_paramTypes.data(), values.data()))
                return false;
            m_cursor = name;
            m_result = m_engine.run(QStringLiteral("FETCH %1 FROM %2").arg(kBatch).arg(name).toUtf8());
        } else {
            m_result = m_engine.run(m_utf8, n, m_paramTypes.data(), values.data());
        }
        if (!m_result)
            return false;
        m_rows = PQresultStatus(m_result.get()) == PGRES_TUPLES_OK ? PQntuples(m_result.get()) : 0;
        if (!m_cursor.isEmpty() && m_rows < kBatch)
            m_exhausted = true;
        fromResult(m_result.get());
        return true;
    }

    void closeCursor()
    {
        if (m_cursor.isEmpty())
            return;
        // a cursor of a transaction that has ended is gone already
        if (PQtransactionStatus(m_engine.conn()) != PQTRANS_INERROR)
            m_engine.run(QStringLiteral("CLOSE %1").arg(m_cursor).toUtf8());
        m_cursor.clear();
    }

    PgEngineImpl &m_engine;
    QString m_sql;
    QByteArray m_utf8;
    QString m_forError;
    bool m_select = false;
    bool m_quotesNames = false;   // the text quotes a name: column names are looked up in it

    std::vector<Oid> m_paramTypes;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_nulls;

    mutable bool m_described = false;
    mutable QStringList m_names;
    mutable std::vector<Oid> m_types;

    bool m_started = false;
    QString m_cursor;
    bool m_exhausted = false;
    Result m_result;
    int m_rows = 0;
    int m_row = -1;
};

std::unique_ptr<EngineStatement> PgEngineImpl::prepare(const QString &sql, bool, const QString &statementForError)
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Empty statement"), statementForError);
    return std::make_unique<PgStatement>(*this, sql, statementForError);
}

// What a run sets on the server for its own transaction, unless the deployment says
// otherwise ("server" or an empty key keeps the server's own):
// - work_mem: the memory a run's sorts and hashes take before they spill to disk (the
//   server's default of 4MB sorts a large plant's labels on disk);
// - jit: compiling the report's statements cost more than it saved (about 0.1 s of a
//   0.7 s report), none of them runs long enough to gain from it.
struct RunSetting
{
    const char *name;
    const char *variable;
    const char *iniKey;
    const char *fallback;
};
constexpr RunSetting kRunSettings[] = {
    {"work_mem", "EST03_RUN_WORK_MEM", "Database/RunWorkMem", "64MB"},
    {"jit", "EST03_RUN_JIT", "Database/RunJit", "off"},
};

class PgSnapshot final : public SnapshotBackend
{
public:
    explicit PgSnapshot(PgEngineImpl &engine) : m_engine(engine) {}

    bool begin() override
    {
        if (m_engine.inTransaction())
            return false;
        // The run has just filled its own tables (the IN-list, the as-of stock); the server
        // never gathers statistics for a session's tables itself, and without them the
        // planner guesses their size. A failure here costs a plan, not the run.
        QStringList own;
        for (const QString &t : m_engine.sessionCatalog().sessionTables())
            own << QStringLiteral("PG_TEMP.") + t;
        if (!own.isEmpty()) {
            own.sort();
            m_engine.run(QStringLiteral("ANALYZE ").append(own.join(QStringLiteral(", "))).toUtf8());
        }
        m_engine.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
        // For this transaction only, so that the host's session keeps its own. A value the
        // server refuses is left out, not the run.
        for (const RunSetting &setting : kRunSettings) {
            const QString value = deploymentSetting(setting.variable, QString::fromLatin1(setting.iniKey),
                                                    QString::fromLatin1(setting.fallback))
                                      .trimmed();
            if (value.isEmpty() || value.compare(u"server", Qt::CaseInsensitive) == 0)
                continue;
            const QByteArray name(setting.name);
            const QByteArray bytes = value.toUtf8();
            const char *values[] = {name.constData(), bytes.constData()};
            const Oid types[] = {kText, kText};
            m_engine.run("SAVEPOINT est03_setting");
            if (!m_engine.run("SELECT set_config($1, $2, true)", 2, types, values))
                m_engine.run("ROLLBACK TO SAVEPOINT est03_setting");
            m_engine.run("RELEASE SAVEPOINT est03_setting");
        }
        return true;
    }

    void end() noexcept override
    {
        if (!m_engine.inTransaction())
            return;
        // only the run's private rows were written in it
        if (!m_engine.run("COMMIT"))
            m_engine.run("ROLLBACK");
    }

private:
    PgEngineImpl &m_engine;
};

std::unique_ptr<SnapshotBackend> PgEngineImpl::snapshot()
{
    return std::make_unique<PgSnapshot>(*this);
}

QStringList PgCatalog::firstColumn(const char *sql, const QByteArray &arg, QStringList *second)
{
    const char *values[] = {arg.constData()};
    const Oid types[] = {kText};
    Result r = m_engine.run(sql, arg.isNull() ? 0 : 1, types, values);
    QStringList out;
    if (!r)
        return out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        out << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        if (second)
            *second << QString::fromUtf8(PQgetvalue(r.get(), i, 1));
    }
    return out;
}

bool PgCatalog::isHostSchema(const QString &name)
{
    if (!m_schemasLoaded) {
        m_schemasLoaded = true;
        for (const QString &s : firstColumn("SELECT upper(nspname) FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                                            "AND nspname NOT IN ('information_schema', 'public')"))
            m_schemas.insert(s);
    }
    return m_schemas.contains(name.toUpper());
}

bool PgCatalog::isRelation(const QString &name)
{
    const QString key = name.toUpper();
    if (!m_relationsLoaded || !m_relations.contains(key)) {   // tables created since the last look
        m_relationsLoaded = true;
        m_relations.clear();
        for (const QString &r :
             firstColumn("SELECT upper(CASE WHEN n.oid = pg_my_temp_schema() THEN 'pg_temp' ELSE n.nspname END || '.' "
                         "|| c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND (c.relpersistence <> 't' OR "
                         "n.oid = pg_my_temp_schema())"))
            m_relations.insert(r);
    }
    return m_relations.contains(key);
}

QList<QPair<QString, QString>> PgCatalog::columns(const QString &relation)
{
    const QString rel = relation.toUpper();
    auto it = m_columns.find(rel);
    if (it == m_columns.end()) {
        QStringList types;
        const QStringList names =
            firstColumn("SELECT upper(attname), format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                        "to_regclass($1) AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                        rel.toUtf8(), &types);
        QList<QPair<QString, QString>> cols;
        for (qsizetype i = 0; i < names.size(); ++i)
            cols.append({names[i], declOfTypeName(types[i])});
        it = m_columns.insert(rel, cols);
    }
    return *it;
}

} // namespace

std::unique_ptr<Engine> pgEngine(pg_conn *conn, bool own)
{
    return std::make_unique<PgEngineImpl>(conn, own, QString());
}

QString pgUnusable(pg_conn *conn)
{
    if (PQstatus(conn) != CONNECTION_OK)
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return QString();
}

bool isServerConninfo(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(u"postgresql://") || t.startsWith(u"postgres://") || t.contains(u'=');
}

pg_conn *connectPg(const QString &conninfo, const QString &password, QString *hiddenPassword)
{
    const QByteArray info = conninfo.toUtf8();
    const QByteArray pass = password.toUtf8();
    // The password given apart from the text, so that no message built from the text holds it.
    const char *keys[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char *values[] = {info.constData(), pass.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 1);
    // Any password the text itself carries is kept out of messages too.
    QString hidden = password;
    if (PQconninfoOption *opts = PQconninfoParse(info.constData(), nullptr)) {
        for (PQconninfoOption *o = opts; o->keyword; ++o)
            if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val && hidden.isEmpty())
                hidden = QString::fromUtf8(o->val);
        PQconninfoFree(opts);
    }
    if (!conn)
        throw DbError(QStringLiteral("out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        if (!hidden.isEmpty())
            msg.replace(hidden, QStringLiteral("****"));
        throw DbError(QStringLiteral("Cannot connect to the database server: %1").arg(msg));
    }
    PQsetClientEncoding(conn, "UTF8");
    // The server's notices are for a console, not for the plant's workstations.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    if (hiddenPassword)
        *hiddenPassword = hidden;
    return conn;
}

std::unique_ptr<Engine> openPg(const QString &conninfo, const QString &password)
{
    QString hidden;
    PGconn *conn = connectPg(conninfo, password, &hidden);
    auto engine = std::make_unique<PgEngineImpl>(conn, true, hidden);
    // A lock held by another session is waited for a while, then the statement fails.
    bool ok = false;
    int waitMs = qEnvironmentVariableIntValue("EST03_BUSY_TIMEOUT_MS", &ok);
    if (!ok || waitMs < 0)
        waitMs = 5000;
    engine->exec(QStringLiteral("SET lock_timeout = %1").arg(waitMs));
    return engine;
}

} // namespace est03::db
