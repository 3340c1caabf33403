/*
 * Runs SQL text with named parameters on a database looked up by name and gives the caller its
 * rows. A change of text is lexed at once and parameter values carry over; opening or executing
 * then adapts the text to the connection, borrows a statement from the database's cache, binds the
 * values and one clock reading, and steps it. The current row lives in the fields, which moving
 * through the rows overwrites in place. Unbuffered, the cursor goes forward and returns to the
 * start by running again; buffered, fetched rows are kept and can be reached by number. Closing
 * hands the statement back and drops the fields, but keeps text and parameters for the next run.
 */
#include "platform/db/Query.h"

#include "platform/db/RunWatch.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/StatementAdapter.h"
#include "platform/db/StatementCache.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

#include <QHash>

#include <cmath>

namespace est03::db {

// ------------------------------------------------------------------ Field

QString Field::asString() const
{
    // NULL reads as an empty string here and as 0 in asFloat and asInteger, so a caller who must
    // tell them apart has to look at the value itself.
    if (m_value.isNull())
        return QString();
    switch (m_type) {
    case FieldType::Date:
        return datetime::formatDateTime(asDateTime(), datetime::shortDateFormat());
    case FieldType::DateTime:
        return datetime::formatDateTime(asDateTime(), datetime::dateTimeFormat());
    case FieldType::Number:
    case FieldType::Integer:
        // An Integer field can hold a double too (see readValue). Fifteen significant digits hide
        // binary rounding: 0.1 + 0.2 prints as 0.3, and 5.0 as 5.
        if (m_value.typeId() == QMetaType::Double)
            return QString::number(m_value.toDouble(), 'g', 15);
        return m_value.toString();
    case FieldType::Blob:
        return QString::fromUtf8(m_value.toByteArray());
    case FieldType::Text:
        break;
    }
    return m_value.toString();
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0;
    // A date counts as its day number, so date fields can take part in arithmetic.
    if (m_value.typeId() == QMetaType::QDateTime)
        return datetime::toDayCount(m_value.toDateTime());
    return m_value.toDouble();
}

qint64 Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    // Taken directly, because a detour through double would lose digits above 2^53.
    if (m_value.typeId() == QMetaType::LongLong)
        return m_value.toLongLong();
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A date is rounded from its day
    // count, so an afternoon time gives the next day's number.
    return qint64(std::llround(asFloat()));
}

// Goes by what the value holds, not by the field's type, so a number or a text in any field can be
// read as a date. NULL ends in the default branch and gives an invalid QDateTime.
QDateTime Field::asDateTime() const
{
    switch (m_value.typeId()) {
    case QMetaType::QDateTime:
        return m_value.toDateTime();
    case QMetaType::QDate:
        return datetime::wallClock(m_value.toDate());
    case QMetaType::Double:
    case QMetaType::LongLong:
        return datetime::fromDayCount(m_value.toDouble());
    case QMetaType::QString: {
        const QString s = m_value.toString();
        // The longer format is tried first; a text without a time then gets its chance with the
        // short date format.
        const QDateTime dt = datetime::parseDateTime(s, datetime::dateTimeFormat());
        return dt.isValid() ? dt : datetime::parseDateTime(s, datetime::shortDateFormat());
    }
    default:
        return QDateTime();
    }
}

// ------------------------------------------------------------------ Param

void Param::setFloat(double v)
{
    // Type and value are set together in these setters: bindParam picks the conversion by the
    // type, and valueKindOfParam reports that type to the adapter.
    m_type = ParamType::Float;
    m_value = v;
}

void Param::setInteger(qint64 v)
{
    m_type = ParamType::Integer;
    m_value = v;
}

void Param::setDate(const QDate &v)
{
    m_type = ParamType::Date;
    m_value = v;
}

void Param::setDateTime(const QDateTime &v)
{
    m_type = ParamType::DateTime;
    m_value = v;
}

void Param::setText(const QString &v)
{
    m_type = ParamType::Text;
    m_value = v;
}

void Param::setNull()
{
    // Null stays distinct from the Unknown that clear() leaves, though bindParam would send either
    // one as NULL.
    m_type = ParamType::Null;
    m_value = QVariant();
}

void Param::clear()
{
    m_type = ParamType::Unknown;
    m_value = QVariant();
}

// ------------------------------------------------------------------ Query

namespace {

// Null and Unknown have no kind to offer, so the adapter gets None for them.
sql::ValueKind valueKindOfParam(ParamType t)
{
    switch (t) {
    case ParamType::Float:
        return sql::ValueKind::Number;
    case ParamType::Integer:
        return sql::ValueKind::Integer;
    case ParamType::Date:
        return sql::ValueKind::Date;
    case ParamType::DateTime:
        return sql::ValueKind::DateTime;
    case ParamType::Text:
        return sql::ValueKind::Text;
    default:
        return sql::ValueKind::None;
    }
}

// The type decides how the value is sent. Dates travel as day counts, the same form bindAll uses
// for the clock, and an invalid date or date-time becomes NULL.
void bindParam(EngineStatement &st, int slot, const Param &p)
{
    const QVariant &v = p.m_value;
    switch (p.m_type) {
    case ParamType::Float: {
        // Under 2^53 in size, a whole double converts to qint64 exactly: 123.0 is bound as the
        // integer 123, 0.5 as a float. NaN and the infinities fail the isfinite test and take the
        // float path.
        const double x = v.toDouble();
        // A whole value binds as an integer, so that it compares equal to a text of
        // digits ('123' = 123) as on Oracle; SQLite would compare '123.0'.
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9007199254740992.0)
            st.bindInteger(slot, qint64(x));
        else
            st.bindFloat(slot, x);
        break;
    }
    case ParamType::Integer:
        st.bindInteger(slot, v.toLongLong());
        break;
    case ParamType::Date: {
        const QDate d = v.toDate();
        if (d.isValid())
            st.bindDayCount(slot, datetime::toDayCount(d));
        else
            st.bindNull(slot);
        break;
    }
    case ParamType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid())
            st.bindDayCount(slot, datetime::toDayCount(dt));
        else
            st.bindNull(slot);
        break;
    }
    case ParamType::Text: {
        const QString s = v.toString();
        if (s.isEmpty())   // Oracle's empty string is NULL
            st.bindNull(slot);
        else
            st.bindText(slot, s);
        break;
    }
    case ParamType::Null:
    case ParamType::Unknown:
        st.bindNull(slot);
        break;
    }
}

// None would come out as Number, but setupFields handles None itself before it calls this.
FieldType fieldTypeOf(sql::ValueKind kind)
{
    switch (kind) {
    case sql::ValueKind::Date:
        return FieldType::Date;
    case sql::ValueKind::DateTime:
        return FieldType::DateTime;
    case sql::ValueKind::Text:
        return FieldType::Text;
    case sql::ValueKind::Integer:
        return FieldType::Integer;
    case sql::ValueKind::Blob:
        return FieldType::Blob;
    case sql::ValueKind::Number:
    case sql::ValueKind::None:
        break;
    }
    return FieldType::Number;
}

QString numberText(double v)
{
    // The size limit keeps the cast to qint64 in range: 42.0 gives "42", while 1e15 and fractions
    // go through the 15-digit form.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// What the engine stored is looked at first, the field's type second. The type matters just for
// numeric storage; text and blobs come back as they are, so a Date field may hold a text, which
// asDateTime parses later.
QVariant readValue(const EngineStatement &st, int col, FieldType type)
{
    const Storage storage = st.storage(col);
    switch (storage) {
    case Storage::Null:
        return QVariant();
    case Storage::Integer:
    case Storage::Float:
        switch (type) {
        case FieldType::Date:
        case FieldType::DateTime:
            // A number in a date column is a day count.
            return datetime::fromDayCount(st.real(col));
        case FieldType::Number:
            return st.real(col);
        case FieldType::Integer:
            // A fraction in an Integer field stays a double instead of being cut off; asString and
            // asInteger check for that.
            if (storage == Storage::Integer)
                return qlonglong(st.integer(col));
            return st.real(col);
        case FieldType::Text:
            if (storage == Storage::Integer)
                return QString::number(st.integer(col));
            return numberText(st.real(col));
        case FieldType::Blob:
            break;
        }
        break;
    case Storage::Text:
        return st.text(col);
    case Storage::Blob:
        break;
    }
    return st.blob(col);
}

} // namespace

// The text, parameters, database name and buffered flag outlive a cursor. The fields, rows,
// position and borrowed statement belong to one opening, and closeCursor clears them.
struct Query::Private
{
    QString databaseName;
    QStringList lines;
    // Must match lines: whoever changes the lines calls reparse() afterwards.
    sql::LexedText lexed;
    // In the order of lexed.paramNames; adapted statements refer to parameters by their index in
    // this list.
    std::vector<Param> params;

    Database *db = nullptr;   // set while active
    // Held while open, since setupFields and recordCount still read the statement in it.
    std::shared_ptr<const sql::AdaptedText> adapted;
    // Borrowed from the statement cache. In buffered mode it is null once the last row has been
    // fetched, although the query is still active.
    StatementPtr stmt;
    // The text the statement was acquired under, needed again to release it.
    QString stmtSql;
    // Read once per run, so the statements of a block and a later count see the same time.
    double sysdate = 0;

    bool active = false;
    bool eof = true;
    // Counts from 1; 0 means that no row has been reached, as with an empty result.
    int recNo = 0;
    int rowsAffected = 0;
    std::vector<Field> fields;
    // False for a column whose type still waits for a first value that is not NULL.
    std::vector<bool> typeKnown;

    bool buffered = false;
    std::vector<std::vector<QVariant>> rows;
    bool fetchedAll = false;
    // -1 until the rows have been counted.
    int recordCount = -1;

    QString text() const { return lines.join(u'\n'); }
    QString errorText() const { return sql::statementForError(text()); }
};

Query::Query(const QString &databaseName) : d(std::make_unique<Private>())
{
    d->databaseName = databaseName;
}

Query::~Query()
{
    // Temporary queries end on failure paths too: give the statement back, but call
    // no handler on an object that is going away.
    closeCursor();
}

QString Query::databaseName() const
{
    return d->databaseName;
}

void Query::setDatabaseName(const QString &name)
{
    // The open statement belongs to the old connection's cache, so it goes back before the name
    // changes.
    close();
    d->databaseName = name;
}

QStringList Query::sql() const
{
    return d->lines;
}

void Query::setSql(const QStringList &lines)
{
    // Closing comes first because the cursor's adapted text and parameter indexes belong to the
    // old lines.
    close();
    d->lines = lines;
    reparse();
}

void Query::addSql(const QString &line)
{
    close();
    d->lines << line;
    reparse();
}

QString Query::sqlText() const
{
    return d->text();
}

void Query::setSqlText(const QString &text)
{
    setSql(text.split(u'\n'));
}

// Parameter values go with the text: a name added again later starts without a value.
void Query::clearSql()
{
    setSql({});
}

// The parameter list is read again from the text; names still present keep their values.
void Query::reparse()
{
    d->lexed = sql::lex(d->text());
    QHash<QString, Param> old;
    // Keyed by paramKey, the same form findParam compares, so both agree on which spellings are
    // one parameter.
    for (const Param &p : d->params)
        old.insert(sql::paramKey(p.m_name), p);
    std::vector<Param> params;
    params.reserve(d->lexed.paramNames.size());
    for (const QString &name : d->lexed.paramNames) {
        Param p;
        if (auto it = old.constFind(sql::paramKey(name)); it != old.constEnd())
            p = *it;
        // The copied parameter takes the spelling of the new text.
        p.m_name = name;
        params.push_back(std::move(p));
    }
    // The old vector is destroyed here, so a Param reference or pointer obtained before a text
    // change must not be used after it.
    d->params = std::move(params);
}

std::vector<Param> &Query::params()
{
    return d->params;
}

Param *Query::findParam(const QString &name)
{
    const QString key = sql::paramKey(name);
    for (Param &p : d->params)
        if (sql::paramKey(p.m_name) == key)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name), d->errorText());
}

Database &Query::connectedDatabase()
{
    Database *db = Database::find(d->databaseName);
    if (!db)
        throw DbError(QStringLiteral("Database '%1' not found").arg(d->databaseName), d->errorText());
    // Connects on first use, so running a query may open the database.
    if (!db->connected())
        db->open();
    return *db;
}

// Checks the parameters and adapts the text for the connection.
std::shared_ptr<const sql::AdaptedText> Query::prepareRun(Database &db)
{
    // Done before a statement is acquired, so a forgotten value leaves nothing to give back.
    for (const Param &p : d->params)
        if (!p.isBound())
            throw DbError(QStringLiteral("No value for parameter '%1'").arg(p.m_name), d->errorText());
    // One kind for each parameter, in list order: the adapted text may depend on the types of the
    // values.
    std::vector<sql::ValueKind> kinds;
    kinds.reserve(d->params.size());
    for (const Param &p : d->params)
        kinds.push_back(valueKindOfParam(p.m_type));
    try {
        return db.adaptedText(d->text(), d->lexed, kinds);
    } catch (const DbError &e) {
        // Thrown again so that the error carries this query's own text.
        throw DbError(e.message(), d->errorText());
    }
}

// The slot is the parameter's index plus one, whichever statement uses it: with as.params {0, 2},
// slots 1 and 3 are bound. The clock has a slot of its own, shared by the statements of a block.
void Query::bindAll(EngineStatement &st, const sql::AdaptedStatement &as, int sysdateSlot) const
{
    for (int index : as.params)
        bindParam(st, index + 1, d->params[index]);
    if (as.usesSysdate)
        st.bindDayCount(sysdateSlot, d->sysdate);
}

void Query::open()
{
    // An open query is left as it is; new parameter values need a close() before they show in the
    // rows.
    if (d->active)
        return;
    beforeOpen(*this);   // may rewrite the text
    Database &db = connectedDatabase();
    // Must follow beforeOpen, which may change the text and with it the parameter list.
    auto adapted = prepareRun(db);
    if (adapted->noop || adapted->block || adapted->statements.size() != 1)
        throw DbError(QStringLiteral("The statement returns no rows: run it with execSql"), d->errorText());
    const sql::AdaptedStatement &as = adapted->statements.front();
    StatementPtr st = db.statementCache().acquire(*db.engine(), as.sql, d->errorText());
    d->sysdate = db.clock();
    bindAll(*st, as, adapted->sysdateSlot);
    // after binding: a server tells the columns for the values' types
    bool rows = false;
    // The query does not own the statement yet, so closeCursor could not return it; both early
    // exits here release it by hand.
    try {
        rows = st->columnCount() > 0;
    } catch (...) {
        db.statementCache().release(as.sql, std::move(st));
        throw;
    }
    if (!rows) {
        db.statementCache().release(as.sql, std::move(st));
        throw DbError(QStringLiteral("The statement returns no rows: run it with execSql"), d->errorText());
    }

    // From here on closeCursor can undo the opening. The state is therefore complete before
    // setupFields and the first step, either of which may throw.
    d->db = &db;
    d->adapted = adapted;
    d->stmt = std::move(st);
    d->stmtSql = as.sql;
    d->active = true;
    d->rows.clear();
    d->fetchedAll = false;
    d->recordCount = -1;
    d->recNo = 0;
    // Stays true when there is no first row, so an empty result opens at its end with recNo 0.
    d->eof = true;
    db.attach(this);
    try {
        setupFields();
        if (d->buffered) {
            seek(1);
        } else if (stepRow()) {
            d->recNo = 1;
            d->eof = false;
        }
    } catch (...) {
        // Not close(): afterClose would then run for a query whose afterOpen never did.
        closeCursor();
        throw;
    }
    afterOpen(*this);
}

// Adapts and binds like open() but does not step the query or call beforeOpen. The statement comes
// from the engine rather than the cache and is freed on return.
QStringList Query::plan()
{
    Database &db = connectedDatabase();
    auto adapted = prepareRun(db);
    if (adapted->noop || adapted->block || adapted->statements.size() != 1)
        throw DbError(QStringLiteral("The statement has no plan of its own: run it with execSql"), d->errorText());
    const sql::AdaptedStatement &as = adapted->statements.front();
    Engine &engine = *db.engine();
    std::unique_ptr<EngineStatement> st = engine.planStatement(as.sql, d->errorText());
    if (!d->active)   // an open cursor keeps the clock it was opened with
        d->sysdate = db.clock();
    bindAll(*st, as, adapted->sysdateSlot);
    return engine.planLines(*st, d->errorText());
}

void Query::setupFields()
{
    const EngineStatement &st = *d->stmt;
    const int n = st.columnCount();
    // Used only when there is one kind per column. If the text yields 1 kind and the statement has
    // 5 columns, positions would not match, so the declared types decide.
    const auto &kinds = d->adapted->statements.front().columnKinds;
    d->fields.assign(n, Field());
    d->typeKnown.assign(n, false);
    for (int i = 0; i < n; ++i) {
        Field &f = d->fields[i];
        f.m_name = st.columnName(i);
        f.m_displayLabel = f.m_name;
        // The kind read from the text first (it knows TRUNC(date) is a date), then the
        // declared type of a plain column, then the first value (see stepRow).
        sql::ValueKind kind = int(kinds.size()) == n ? kinds[i] : sql::ValueKind::None;
        if (kind == sql::ValueKind::None)
            kind = sql::valueKindOfDeclType(st.declaredType(i));
        if (kind != sql::ValueKind::None) {
            f.m_type = fieldTypeOf(kind);
            d->typeKnown[i] = true;
        } else {
            f.m_type = FieldType::Text;   // an expression: typed by its first value
        }
    }
}

// Steps the cursor. On a row, its values go to *row, or to the fields when row is
// null; false at the end of the rows.
bool Query::stepRow(std::vector<QVariant> *row)
{
    EngineStatement &st = *d->stmt;
    const EngineStatement::Step rc = st.step();
    if (rc == EngineStatement::Step::Done)
        return false;
    if (rc != EngineStatement::Step::Row)
        throw DbError(d->db->engine()->errorText(), d->errorText());
    const int n = int(d->fields.size());
    if (row)
        row->resize(n);
    for (int i = 0; i < n; ++i) {
        Field &f = d->fields[i];
        // A column that starts with two NULLs and then 7 counts as Text for two rows and becomes
        // Number at the third. The type is settled before readValue, so that this first value is
        // already converted by it.
        if (!d->typeKnown[i]) {
            // An expression column takes the type of its first value that is not NULL.
            switch (st.storage(i)) {
            // Integer storage also makes a Number here, because a later row of the same expression
            // may bring a fraction.
            case Storage::Integer:
            case Storage::Float:
                f.m_type = FieldType::Number;
                d->typeKnown[i] = true;
                break;
            case Storage::Text:
                // The type is already Text from setupFields; this just settles it.
                d->typeKnown[i] = true;
                break;
            case Storage::Blob:
                f.m_type = FieldType::Blob;
                d->typeKnown[i] = true;
                break;
            case Storage::Null:
                break;
            }
        }
        QVariant v = readValue(st, i, f.m_type);
        if (row)
            (*row)[i] = std::move(v);
        else
            f.m_value = std::move(v);
    }
    return true;
}

// The silent end of a cursor, shared by close(), the destructor and a failed open(). It does
// nothing on a closed query, so calling it twice is harmless.
void Query::closeCursor()
{
    if (!d->active)
        return;
    if (d->db) {
        d->db->statementCache().release(d->stmtSql, std::move(d->stmt));
        d->db->detach(this);
    }
    d->stmt.reset();
    d->db = nullptr;
    d->adapted.reset();
    d->active = false;
    d->eof = true;
    d->recNo = 0;
    d->fields.clear();
    d->typeKnown.clear();
    d->rows.clear();
    d->fetchedAll = false;
    d->recordCount = -1;
}

void Query::close()
{
    if (!d->active)
        return;
    closeCursor();
    // Called when the state is already cleared, so the handler sees a closed query.
    afterClose(*this);
}

bool Query::active() const
{
    return d->active;
}

void Query::requireActive(const char *what) const
{
    if (!d->active)
        throw DbError(QStringLiteral("%1: the query is not open").arg(QLatin1String(what)), d->errorText());
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

void Query::execSql()
{
    close();
    Database &db = connectedDatabase();
    auto adapted = prepareRun(db);
    // Reset before the early return, so text with nothing to run reports 0 rows.
    d->rowsAffected = 0;
    if (adapted->noop)
        return;
    Engine &engine = *db.engine();
    StatementCache &cache = db.statementCache();
    d->sysdate = db.clock();
    // Runs one statement to its end and drops any rows it returns. The counts add up: a block
    // whose statements change 3 and 2 rows reports 5.
    auto runOne = [&](const sql::AdaptedStatement &as) {
        StatementPtr st = cache.acquire(engine, as.sql, d->errorText());
        bindAll(*st, as, adapted->sysdateSlot);
        EngineStatement::Step rc;
        while ((rc = st->step()) == EngineStatement::Step::Row) {
        }
        if (rc != EngineStatement::Step::Done) {
            // The message is copied before the statement goes back to the cache.
            const QString msg = engine.errorText();
            cache.release(as.sql, std::move(st));
            throw DbError(msg, d->errorText());
        }
        d->rowsAffected += int(engine.changes());
        cache.release(as.sql, std::move(st));
    };
    // A block of one statement needs no atomic bracket, as there is no partial result to undo.
    if (!adapted->block || adapted->statements.size() == 1) {
        runOne(adapted->statements.front());
        return;
    }
    // A block is one statement for Oracle: all of it or none.
    engine.beginAtomic();
    try {
        for (const auto &as : adapted->statements)
            runOne(as);
    } catch (...) {
        engine.endAtomic(false);   // the block's own error is the one to report
        throw;
    }
    engine.endAtomic(true);
}

void Query::first()
{
    requireActive("first");
    if (d->buffered) {
        seek(1);
        return;
    }
    // Still on the first row, so nothing has to run. recNo 1 with eof set means a single row was
    // already passed, and that does need a new run.
    if (d->recNo == 1 && !d->eof)
        return;
    // Moved past the first row: run the statement again (same bindings and clock).
    d->stmt->reset();
    d->recNo = 0;
    d->eof = true;
    if (stepRow()) {
        d->recNo = 1;
        d->eof = false;
    }
}

void Query::next()
{
    requireActive("next");
    if (d->eof)
        return;
    RunWatch::beat();
    if (d->buffered) {
        // Past the last row, seek sets eof and leaves recNo alone, the same outcome as the
        // unbuffered branch: after 3 rows, a further next() keeps recNo at 3.
        seek(d->recNo + 1);
        return;
    }
    if (stepRow())
        ++d->recNo;
    else
        d->eof = true;   // the fields keep the last row
}

bool Query::eof() const
{
    // A closed query counts as finished, so a loop that runs until eof ends at once.
    return !d->active || d->eof;
}

int Query::recNo() const
{
    return d->recNo;
}

// Buffered: fetches rows until there are n of them. False when there are fewer.
bool Query::fetchTo(int n)
{
    while (int(d->rows.size()) < n && !d->fetchedAll) {
        if (!d->stmt) {
            d->fetchedAll = true;
            break;
        }
        std::vector<QVariant> row;
        // The row goes to the buffer and not to the fields, so reading ahead leaves the current
        // row's values in place; it may still settle a column's type.
        if (!stepRow(&row)) {
            d->fetchedAll = true;
            // every row is kept: the statement can go back to the cache now
            d->db->statementCache().release(d->stmtSql, std::move(d->stmt));
            break;
        }
        d->rows.push_back(std::move(row));
    }
    // With 3 rows in the result, fetchTo(5) buffers 3 and returns false.
    return int(d->rows.size()) >= n;
}

int Query::recordCount()
{
    requireActive("recordCount");
    // The count is kept until the cursor closes.
    if (d->recordCount >= 0)
        return d->recordCount;
    if (d->buffered) {
        // Reads the whole result into memory; the position does not move.
        fetchTo(INT_MAX);
        d->recordCount = int(d->rows.size());
        return d->recordCount;
    }
    // Counted by a statement of its own, with the same bindings and clock value.
    const sql::AdaptedStatement &as = d->adapted->statements.front();
    // The adapted text is nested unchanged, so its parameter slots keep their numbers and bindAll
    // works for it too. A separate statement leaves the open cursor where it is.
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM (") + as.sql + QStringLiteral(") ORA_COUNT");
    StatementCache &cache = d->db->statementCache();
    StatementPtr st = cache.acquire(*d->db->engine(), countSql, d->errorText());
    bindAll(*st, as, d->adapted->sysdateSlot);
    // COUNT(*) returns one row even for an empty result, so anything else is an error.
    if (st->step() != EngineStatement::Step::Row) {
        const QString msg = d->db->engine()->errorText();
        cache.release(countSql, std::move(st));
        throw DbError(msg, d->errorText());
    }
    d->recordCount = int(st->integer(0));
    cache.release(countSql, std::move(st));
    return d->recordCount;
}

int Query::fieldCount() const
{
    return int(d->fields.size());
}

// The reference lasts until the cursor closes, and its value changes with each move to another
// row.
Field &Query::field(int index)
{
    if (index < 0 || index >= int(d->fields.size()))
        throw DbError(QStringLiteral("Field index %1 out of range").arg(index), d->errorText());
    return d->fields[index];
}

// Ignores case; of two columns with the same name, the first is found.
Field *Query::findField(const QString &name)
{
    for (Field &f : d->fields)
        if (f.m_name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name), d->errorText());
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const Field &f : d->fields)
        names << f.m_name;
    return names;
}

void Query::setBuffered(bool on)
{
    if (d->buffered == on)
        return;
    // An open query stays open: it runs again in the new mode.
    const bool wasActive = d->active;
    // Reopening starts again at the first row, and the open and close handlers run as usual.
    close();
    d->buffered = on;
    if (wasActive)
        open();
}

bool Query::buffered() const
{
    return d->buffered;
}

void Query::seek(int recNo)
{
    requireActive("seek");
    if (!d->buffered)
        throw DbError(QStringLiteral("seek: the query is not buffered"), d->errorText());
    if (recNo < 1)
        recNo = 1;
    // With 3 rows, seek(10) sets eof while recNo and the fields stay where they were.
    if (!fetchTo(recNo)) {
        d->eof = true;   // past the last row: the fields keep the current one
        return;
    }
    // Record numbers start at 1, the buffer at 0.
    const auto &row = d->rows[recNo - 1];
    for (size_t i = 0; i < d->fields.size(); ++i)
        d->fields[i].m_value = row[i];
    d->recNo = recNo;
    d->eof = false;
}

// Rows count from 0 here, unlike seek: value(0, 0) is the first column of record 1. Missing rows
// are fetched without moving the current one. A position outside the result gives a null QVariant,
// the same as a NULL value.
QVariant Query::value(int row, int column)
{
    requireActive("value");
    if (!d->buffered)
        throw DbError(QStringLiteral("value: the query is not buffered"), d->errorText());
    if (row < 0 || column < 0 || column >= int(d->fields.size()) || !fetchTo(row + 1))
        return QVariant();
    return d->rows[row][column];
}

} // namespace est03::db
