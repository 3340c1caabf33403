/*
 * Implements the engine interface on one SQLite connection. openSqlite opens a file, installs the
 * host on it and hands the handle to sqliteEngine, which sets the quoting and LIKE rules before
 * building the engine. Statements, catalog and snapshots all work on that same raw handle, so they
 * share its transaction state and its last error. Failures to prepare are thrown as DbError, while
 * a failing step is only reported as Step::Failed, and its message has to be fetched through
 * errorText before another call on the connection replaces it.
 */
#include "platform/db/SqliteEngine.h"

#include "platform/db/DbError.h"
#include "platform/db/EmbeddedHost.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/db/SqliteMessage.h"
#include "platform/db/StatementAdapter.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace est03::db {

namespace {

// Lets a prepared statement be finalized on every way out of a scope, exceptions included.
struct StmtDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Compiles the first statement of a zero-terminated text; anything after it is ignored, because no
// tail pointer is asked for. The caller owns the result and steps it itself.
Stmt prepareSimple(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        Stmt guard(raw);
        throw DbError(sqliteMessage(db), QString::fromUtf8(sql));
    }
    return Stmt(raw);
}

// Owns the statement handed to it and finalizes it on destruction. Slots count from 1 and columns
// from 0, as in the SQLite calls they are passed to.
class SqliteStatement final : public EngineStatement
{
public:
    explicit SqliteStatement(sqlite3_stmt *st) : m_st(st) {}
    ~SqliteStatement() override { sqlite3_finalize(m_st); }

    sqlite3_stmt *get() const { return m_st; }

    int columnCount() const override { return sqlite3_column_count(m_st); }
    QString columnName(int col) const override { return QString::fromUtf8(sqlite3_column_name(m_st, col)); }
    QString declaredType(int col) const override
    {
        // SQLite gives a declared type only for a result column that comes straight from a table
        // column; for an expression the pointer is null and the answer is an empty string.
        const char *decl = sqlite3_column_decltype(m_st, col);
        return decl ? QString::fromUtf8(decl) : QString();
    }

    void bindNull(int slot) override { sqlite3_bind_null(m_st, slot); }
    void bindInteger(int slot, qint64 v) override { sqlite3_bind_int64(m_st, slot, v); }
    void bindFloat(int slot, double v) override { sqlite3_bind_double(m_st, slot, v); }
    // A day count is stored as an ordinary floating-point value, so storage() reports it as Float
    // and nothing in the value marks it as a date.
    void bindDayCount(int slot, double dayCount) override { sqlite3_bind_double(m_st, slot, dayCount); }
    void bindText(int slot, const QString &v) override
    {
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone when this method returns,
        // long before the statement is stepped.
        sqlite3_bind_text(m_st, slot, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    Step step() override
    {
        switch (sqlite3_step(m_st)) {
        case SQLITE_ROW:
            return Step::Row;
        case SQLITE_DONE:
            return Step::Done;
        default:
            // Every other result code ends here, a busy database and a stop by the progress
            // handler included; only the connection's message tells them apart.
            return Step::Failed;
        }
    }
    // A reset keeps the bound values, which is why clearing them is a separate call.
    void reset() override { sqlite3_reset(m_st); }
    void clearBindings() override { sqlite3_clear_bindings(m_st); }

    Storage storage(int col) const override
    {
        switch (sqlite3_column_type(m_st, col)) {
        case SQLITE_NULL:
            return Storage::Null;
        case SQLITE_INTEGER:
            return Storage::Integer;
        case SQLITE_FLOAT:
            return Storage::Float;
        case SQLITE_TEXT:
            return Storage::Text;
        default:
            return Storage::Blob;
        }
    }
    qint64 integer(int col) const override { return sqlite3_column_int64(m_st, col); }
    double real(int col) const override { return sqlite3_column_double(m_st, col); }
    QString text(int col) const override
    {
        // The length comes from SQLite and not from a search for a terminating zero, so zeros
        // inside the text do not cut it short. A NULL column gives a null pointer with length 0
        // and so an empty string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, col)),
                                 sqlite3_column_bytes(m_st, col));
    }
    QByteArray blob(int col) const override
    {
        const void *b = sqlite3_column_blob(m_st, col);
        return QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(m_st, col));
    }

private:
    sqlite3_stmt *m_st;
};

// The table, view and column names of a connection, as the statement adapter needs them,
// and the host's naming of its objects in the one file.
class SqliteCatalog final : public sql::Catalog
{
public:
    explicit SqliteCatalog(sqlite3 *db) : m_db(db) {}

    // Names compare in upper case. A name already in the set is answered without a query; a miss
    // reads the schema again, so asking for an unknown name costs a query each time.
    bool isRelation(const QString &name) override
    {
        const QString key = name.toUpper();
        if (!m_loaded || !m_relations.contains(key))
            load();   // tables created since the last look
        return m_relations.contains(key);
    }

    // The first request for a relation fills its entry in m_columns, and later ones are answered
    // from there. The upper-case key can also serve as the query argument because SQLite matches
    // table names without regard to case.
    QList<QPair<QString, QString>> columns(const QString &relation) override
    {
        const QString rel = relation.toUpper();
        auto it = m_columns.find(rel);
        if (it == m_columns.end()) {
            QList<QPair<QString, QString>> cols;
            Stmt st = prepareSimple(m_db, "SELECT name, type FROM pragma_table_xinfo(?1)");
            const QByteArray name = rel.toUtf8();
            sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                cols.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))),
                             QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)))});
            }
            it = m_columns.insert(rel, cols);
        }
        return *it;
    }

    bool isHostSchema(const QString &name) override { return embeddedHost().isHostSchema(name); }
    QString objectName(const QStringList &parts) override { return embeddedHost().objectName(parts); }

private:
    void load()
    {
        m_relations.clear();
        m_loaded = true;
        // Temporary tables are not listed in sqlite_schema, so their own schema table is read as
        // well. A name present in both ends up once in the set.
        Stmt st = prepareSimple(m_db, "SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
                                      "UNION ALL SELECT name FROM sqlite_temp_schema WHERE type IN ('table','view')");
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            m_relations.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))).toUpper());
    }

    sqlite3 *m_db;
    bool m_loaded = false;
    QSet<QString> m_relations;
    QHash<QString, QList<QPair<QString, QString>>> m_columns;
};

class SqliteSnapshot final : public SnapshotBackend
{
public:
    explicit SqliteSnapshot(sqlite3 *db) : m_db(db) {}

    bool begin() override
    {
        // Autocommit is off while a transaction is open, and a BEGIN inside one would fail. The
        // false result says that no transaction was started here and that the reads belong to the
        // one already running.
        if (!sqlite3_get_autocommit(m_db))
            return false;
        // Deferred: the read state is fixed by the first read; writes to the temporary
        // tables lock only the connection's own temporary database.
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(sqliteMessage(m_db), QStringLiteral("BEGIN"));
        return true;
    }

    // Commits whatever transaction is open on the connection, so it belongs after a begin() that
    // returned true. If the transaction has already ended, nothing is done; if COMMIT fails, the
    // rollback keeps the connection from staying inside it.
    void end() noexcept override
    {
        // Only private rows were written in it: ending it cannot lose anything of the plant's.
        if (!sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db;
};

class SqliteEngine final : public Engine
{
public:
    SqliteEngine(sqlite3 *db, bool own) : m_db(db), m_own(own), m_catalog(db) {}
    ~SqliteEngine() override
    {
        // The registered handler holds a pointer to this engine, and a connection the engine does
        // not own lives on after it.
        if (m_progress)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        // The v2 close accepts statements that are not yet finalized and puts off the real closing
        // until the last of them is gone.
        if (m_own)
            sqlite3_close_v2(m_db);
    }

    sqlite3 *handle() const { return m_db; }

    // The sql is what SQLite compiles, while statementForError is the text an exception carries.
    // The keep flag tells SQLite that the statement will be held and reused for long.
    std::unique_ptr<EngineStatement> prepare(const QString &sql, bool keep, const QString &statementForError) override
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0,
                                          &raw, &tail);
        // Takes ownership before the checks, so that a statement refused by one of them is still
        // finalized.
        Stmt guard(raw);
        if (rc != SQLITE_OK)
            throw DbError(sqliteMessage(m_db), statementForError);
        // A text of blanks or comments compiles without error but yields no statement.
        if (!raw)
            throw DbError(QStringLiteral("Empty statement"), statementForError);
        // The tail points behind the first statement, into utf8. "SELECT 1; " passes because only
        // blanks remain; "SELECT 1; SELECT 2" is refused, and so is a comment after the semicolon.
        if (tail && *tail && !QByteArray(tail).trimmed().isEmpty())
            throw DbError(QStringLiteral("A statement text holds one statement"), statementForError);
        return std::make_unique<SqliteStatement>(guard.release());
    }

    // Stepping the result returns rows describing the plan and does not run the statement itself.
    std::unique_ptr<EngineStatement> planStatement(const QString &sql, const QString &statementForError) override
    {
        const QByteArray text = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
            Stmt failed(raw);
            throw DbError(sqliteMessage(m_db), statementForError);
        }
        return std::make_unique<SqliteStatement>(raw);
    }

    // The plan must be a statement made by this engine, because the cast below is unchecked.
    QStringList planLines(EngineStatement &plan, const QString &statementForError) override
    {
        sqlite3_stmt *st = static_cast<SqliteStatement &>(plan).get();
        // Rows come as (id, parent, -, detail), parents first.
        QHash<int, int> depth;
        QStringList lines;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Top rows name a parent that is not in the hash, so the default -1 gives them level
            // 0. A row with id 3 and parent 0 gets level 0, and one with parent 3 gets level 1 and
            // two blanks of indent.
            const int level = depth.value(sqlite3_column_int(st, 1), -1) + 1;
            depth.insert(sqlite3_column_int(st, 0), level);
            lines << QString(level * 2, u' ')
                         + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        }
        // The loop also ends on an error; the lines gathered so far are then discarded with the
        // exception.
        if (rc != SQLITE_DONE)
            throw DbError(sqliteMessage(m_db), statementForError);
        return lines;
    }

    void exec(const QString &sql) override
    {
        const QByteArray utf8 = sql.toUtf8();
        Stmt st = prepareSimple(m_db, utf8.constData());
        // One step completes a statement that returns no rows. If a row comes, that counts as
        // success and the remaining rows are dropped when st is finalized.
        const int rc = sqlite3_step(st.get());
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(sqliteMessage(m_db), sql);
    }

    // A savepoint can be set inside an open transaction, where BEGIN would fail. Outside one it
    // starts a transaction, and releasing it then commits.
    void beginAtomic() override { exec(QStringLiteral("SAVEPOINT EST03_BLOCK")); }
    void endAtomic(bool keep) override
    {
        if (keep) {
            exec(QStringLiteral("RELEASE EST03_BLOCK"));
            return;
        }
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it takes the
            // RELEASE as well to close the block. Some errors make SQLite roll back the whole
            // transaction, savepoint included; both commands would then fail, and that exception
            // is swallowed here.
            exec(QStringLiteral("ROLLBACK TO EST03_BLOCK"));
            exec(QStringLiteral("RELEASE EST03_BLOCK"));
        } catch (const DbError &) {
        }
    }

    QString errorText() override { return sqliteMessage(m_db); }
    // Counts the rows of the last completed INSERT, UPDATE or DELETE; a SELECT leaves the number
    // as it was.
    qint64 changes() override { return sqlite3_changes64(m_db); }
    sql::Catalog &catalog() override { return m_catalog; }
    std::unique_ptr<SnapshotBackend> snapshot() override { return std::make_unique<SqliteSnapshot>(m_db); }
    void setRunClock(std::optional<double> dayCount) noexcept override
    {
        embeddedHost().setRunClock(m_db, dayCount);
    }

    // The callback is stored before it is registered, because progress() reads it through this
    // engine. An empty function removes the handler. The interval everySteps counts virtual
    // machine instructions, not rows.
    void setProgressHandler(std::function<bool()> keepGoing, int everySteps) override
    {
        m_keepGoing = std::move(keepGoing);
        m_progress = bool(m_keepGoing);
        if (m_progress)
            sqlite3_progress_handler(m_db, everySteps, &SqliteEngine::progress, this);
        else
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

    QString fileName() const override
    {
        const char *file = sqlite3_db_filename(m_db, "main");
        return file ? QString::fromUtf8(file) : QString();
    }

private:
    static int progress(void *self)
    {
        // Nothing may be thrown through the database engine: false stops the statement.
        try {
            // SQLite's convention is the reverse of keepGoing: 0 continues, and anything else
            // interrupts the running statement, whose step then fails.
            return static_cast<SqliteEngine *>(self)->m_keepGoing() ? 0 : 1;
        } catch (...) {
            return 1;
        }
    }

    sqlite3 *m_db;
    bool m_own;
    SqliteCatalog m_catalog;
    std::function<bool()> m_keepGoing;
    // Tells the destructor whether this engine has a handler registered, so that one set by
    // someone else on a shared connection is left alone.
    bool m_progress = false;
};

} // namespace

std::unique_ptr<Engine> sqliteEngine(sqlite3 *db, bool own)
{
    // The adapter relies on these: double quotes always name identifiers, LIKE
    // compares letter case as Oracle does.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    {
        Stmt probe = prepareSimple(db, "SELECT 'a' LIKE 'A'");
        if (sqlite3_step(probe.get()) == SQLITE_ROW && sqlite3_column_int(probe.get(), 0) == 1) {
            probe.reset();
            char *err = nullptr;
            if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, &err) != SQLITE_OK) {
                const QString msg = QString::fromUtf8(err ? err : "");
                sqlite3_free(err);
                throw DbError(msg, QStringLiteral("PRAGMA case_sensitive_like = ON"));
            }
        }
    }
    return std::make_unique<SqliteEngine>(db, own);
}

// An empty result means that a trivial statement compiles on the connection; otherwise the result
// is SQLite's message. The statement is not stepped.
QString sqliteUnusable(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT 1", -1, &raw, nullptr);
    Stmt guard(raw);
    return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
}

std::unique_ptr<Engine> openSqlite(const QString &file)
{
    sqlite3 *raw = nullptr;
    // Without the create flag a missing file is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
    // SQLite usually returns a handle even when opening fails, and that handle has to be closed
    // too. It is null only when memory for it ran out, hence the fixed message below.
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK)
        throw DbError(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"),
                      QStringLiteral("open %1").arg(file));
    // A locked database is retried for up to 5000 milliseconds before a call reports it as busy.
    sqlite3_busy_timeout(db.get(), 5000);
    embeddedHost().install(db.get());
    // If this throws, db still owns the connection and closes it. Once it returns, the engine owns
    // it too, so db has to let go before anything else can fail.
    std::unique_ptr<Engine> engine = sqliteEngine(db.get(), true);
    db.release();   // the engine closes it
    return engine;
}

// A null pointer or an engine of another class gives null. The handle stays under the engine's
// control, so the caller must not close it.
sqlite3 *sqliteHandle(const Engine *engine)
{
    const auto *e = dynamic_cast<const SqliteEngine *>(engine);
    return e ? e->handle() : nullptr;
}

} // namespace est03::db
