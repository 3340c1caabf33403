// est03-dbtool: for the people who look after a plant database.
//   est03-dbtool create-demo [--labels N] [--seed S] [--date YYYY-MM-DD] [--long-names] FILE
//   est03-dbtool check FILE
//   est03-dbtool add-indexes FILE   (host/dbtool_indexes.cpp)
// create-demo, check and query take a server as well as a file: a postgresql:// URI or a
// libpq keyword string (its password from PGPASSWORD or libpq's password file).
//   est03-dbtool query FILE 'SQL' [--param NAME=VALUE]... [--plan] [--write]   (host/dbtool_query.cpp)
// Bad input gives one line on standard error and exit status 2.

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "plantdb/PlantFile.h"
#include "plantdb/ServerPlant.h"
#include "platform/db/DbError.h"
#include "platform/db/PgEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

// Picks one of the tool's four commands and carries out two of them, create-demo and check, on a
// SQLite file or on a PostgreSQL server. main takes off the first argument as the command name and
// passes the rest to that command's function, whose return value becomes the exit status. Refusals
// raised in the functions here are thrown as BadInput, and main turns them into one line on
// standard error with status 2. Both commands test their target with isServerConninfo before
// treating it as a path, and branch to a server variant. check also returns 1 when the database
// can be used but its index check has something to report.
int runQueryCommand(const QStringList &args);
int runAddIndexesCommand(const QStringList &args);
// check prints these lines after its own results, and an empty list is what lets it return 0.
QStringList missingIndexLines(sqlite3 *db, const QString &file);

namespace {

// Kept apart from 1, which stands for index findings in check and for other exceptions in main.
constexpr int exitBadInput = 2;

// Not derived from std::exception, so main needs a handler of its own for it; the general handler
// would not catch it.
struct BadInput
{
    // The finished message without the program name, which main puts in front, and without a line
    // break, which say adds.
    QString line;
};

// Writes in the locale's 8-bit encoding, matching the way main decodes its arguments, so a file
// name is printed back as it was typed.
void say(FILE *to, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// Joined with " | " rather than line breaks, because a refusal has to stay on one line.
QString usage()
{
    return QStringLiteral("usage: est03-dbtool create-demo [--labels N] [--seed S] [--date YYYY-MM-DD] [--long-names] FILE"
                          " | est03-dbtool check FILE"
                          " | est03-dbtool add-indexes FILE"
                          " | est03-dbtool query FILE 'SQL' [--param NAME=VALUE]... [--plan] [--write]");
}

// A server connection of the tool's own, with the conninfo as it may be shown (no password).
struct Server
{
    // The deleter is a plain function pointer, so it must be named here: a default-made pointer
    // would have none to call. reset() later swaps in the connection and keeps the deleter.
    std::unique_ptr<pg_conn, void (*)(pg_conn *)> conn{nullptr, PQfinish};
    // Messages are built from this text and not from the conninfo that was typed.
    QString shown;
};

// Either returns an open connection or throws BadInput, so callers need no null test. The
// connection closes when the returned Server goes out of scope, also when a later step throws.
Server connectServer(const QString &conninfo)
{
    Server s;
    QString hidden;
    try {
        s.conn.reset(est03::db::connectPg(conninfo, QString(), &hidden));
    } catch (const est03::db::DbError &e) {
        QString shown = conninfo;
        for (const QString &part : conninfo.split(u' ', Qt::SkipEmptyParts))
            if (part.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
                shown.replace(part, QStringLiteral("password=****"));
        throw BadInput{QStringLiteral("%1: %2").arg(shown, e.message())};
    }
    s.shown = conninfo;
    // QString::replace matches an empty search text at every position, so without this test the
    // stars would be put between all the characters.
    if (!hidden.isEmpty())
        s.shown.replace(hidden, QStringLiteral("****"));
    return s;
}

// Reads a decimal number that fits in 64 bits. Empty text, "12x", "1.5" and an overflowing number
// fail as not whole, while "-3" parses and is then refused as negative. The option name serves the
// message.
qint64 wholeNumber(const QString &option, const QString &value)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw BadInput{QStringLiteral("%1 %2: not a whole number").arg(option, value)};
    if (n < 0)
        throw BadInput{QStringLiteral("%1 %2: must not be negative").arg(option, value)};
    return n;
}

// The server form of createDemo. It makes no test of its own for data already there; a refusal has
// to come from createServerDemo as a PlantDbError.
int createDemoOnServer(const QString &conninfo, const plantdb::DemoOptions &options)
{
    const Server server = connectServer(conninfo);
    // Started after the connection is made, so the printed seconds cover the creation and not the
    // connecting.
    QElapsedTimer timer;
    timer.start();
    plantdb::DemoSummary s;
    try {
        s = plantdb::createServerDemo(server.conn.get(), options);
    } catch (const plantdb::PlantDbError &e) {
        throw BadInput{QStringLiteral("%1: %2").arg(server.shown, e.message())};
    }
    say(stdout, QStringLiteral("%1: demo plant with %2 labels (%3 boxes, %4 hung pieces, %5 in stock), "
                               "%6 movements, %7 s")
                    .arg(server.shown)
                    .arg(s.labels)
                    .arg(s.boxes)
                    .arg(s.hungPieces)
                    .arg(s.inStock)
                    .arg(s.movements)
                    .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

// Adds to *total without clearing it, so the caller must start it at 0. With E at 12 and G at 3 it
// returns "E (boxes) 12, G (hung pieces) 3" and raises the total by 15; an empty list gives
// "none".
QString labelCounts(const QList<QPair<QString, qint64>> &byType, qint64 *total)
{
    QStringList counts;
    for (const auto &[type, n] : byType) {
        *total += n;
        const QString name = type == QLatin1String("E")   ? QStringLiteral("boxes")
                             : type == QLatin1String("G") ? QStringLiteral("hung pieces")
                                                          : QStringLiteral("other");
        counts << QStringLiteral("%1 (%2) %3").arg(type, name).arg(n);
    }
    return counts.isEmpty() ? QStringLiteral("none") : counts.join(QStringLiteral(", "));
}

int checkServer(const QString &conninfo)
{
    const Server server = connectServer(conninfo);
    plantdb::ServerCheck c;
    try {
        c = plantdb::checkServerPlant(server.conn.get());
    } catch (const plantdb::PlantDbError &e) {
        throw BadInput{QStringLiteral("%1: %2").arg(server.shown, e.message())};
    }
    // Tested before anything is printed, so a refused server leaves standard output empty. At most
    // five faults are quoted, to keep the line readable.
    if (!c.schemaFaults.isEmpty())
        throw BadInput{QStringLiteral("%1: not a plant database of the expected schema: %2")
                           .arg(server.shown, c.schemaFaults.mid(0, 5).join(QStringLiteral("; ")))};
    say(stdout, QStringLiteral("%1: plant database of the expected schema").arg(server.shown));
    qint64 total = 0;
    // Must run before the next line is built, since this call is what fills total.
    const QString counts = labelCounts(c.labelsByType, &total);
    say(stdout, QStringLiteral("labels by type: %1; total %2").arg(counts).arg(total));
    say(stdout, c.indexCheck);
    for (const QString &line : c.indexFaults)
        say(stdout, line);
    // Status 1 covers two cases: indexes with faults, and an index check that could not be
    // completed.
    return c.indexFaults.isEmpty() && !c.indexCheckFailed ? 0 : 1;
}

// Options and the file may come in any order, and an option given twice keeps its last value.
int createDemo(const QStringList &args)
{
    plantdb::DemoOptions options;
    QString file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--labels") || a == QLatin1String("--seed") || a == QLatin1String("--date")) {
            // Tested before the index moves on. The next argument is then taken as the value
            // whatever it looks like: in "--labels --seed" the text "--seed" is refused as not a
            // whole number.
            if (i + 1 >= args.size())
                throw BadInput{QStringLiteral("%1: value missing").arg(a)};
            const QString value = args.at(++i);
            if (a == QLatin1String("--labels")) {
                options.labels = wholeNumber(a, value);
            } else if (a == QLatin1String("--seed")) {
                // The cast cannot wrap, because wholeNumber has already refused negative values.
                options.seed = quint64(wholeNumber(a, value));
            } else {
                // An impossible day such as 2023-02-30 also gives an invalid date and is refused
                // below.
                options.today = QDate::fromString(value, Qt::ISODate);
                if (!options.today.isValid())
                    throw BadInput{QStringLiteral("--date %1: not a date of the form YYYY-MM-DD").arg(value)};
            }
        } else if (a == QLatin1String("--long-names")) {
            options.longNames = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw BadInput{QStringLiteral("%1: unknown option").arg(a)};
        } else if (file.isEmpty()) {
            file = a;
        } else {
            throw BadInput{QStringLiteral("%1: only one file may be given").arg(a)};
        }
    }
    if (file.isEmpty())
        throw BadInput{usage()};
    // Must come before the file test, because a conninfo is not a path.
    if (est03::db::isServerConninfo(file))
        return createDemoOnServer(file, options);
    // An existing file is refused rather than overwritten, so a real plant database cannot be
    // replaced by a demo.
    if (QFileInfo::exists(file))
        throw BadInput{QStringLiteral("%1: file already exists; remove it or choose another name").arg(file)};
    QElapsedTimer timer;
    timer.start();
    plantdb::DemoSummary s;
    try {
        s = plantdb::createDemoDatabase(file, options);
    } catch (const plantdb::PlantDbError &e) {
        throw BadInput{e.message()};
    }
    // The size is read from disk after the creation has returned, in units of 1024 * 1024 bytes.
    say(stdout, QStringLiteral("%1: demo plant with %2 labels (%3 boxes, %4 hung pieces, %5 in stock), "
                               "%6 movements, %7 MB, %8 s")
                    .arg(file)
                    .arg(s.labels)
                    .arg(s.boxes)
                    .arg(s.hungPieces)
                    .arg(s.inStock)
                    .arg(s.movements)
                    .arg(double(QFileInfo(file).size()) / (1024.0 * 1024.0), 0, 'f', 1)
                    .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

// Goes from the cheap tests to the costly ones: existence, refusal by plantFileRefusal, opening,
// schema, integrity, then the label counts and indexes. Each failing step throws, so a later step
// can rely on the earlier ones.
int check(const QStringList &args)
{
    if (args.size() != 1)
        throw BadInput{usage()};
    const QString file = args.first();
    if (est03::db::isServerConninfo(file))
        return checkServer(file);
    const QFileInfo info(file);
    if (!info.exists())
        throw BadInput{QStringLiteral("%1: no such file").arg(file)};
    if (const QString refusal = plantdb::plantFileRefusal(file); !refusal.isEmpty())
        throw BadInput{QStringLiteral("%1: %2").arg(file, refusal)};
    sqlite3 *db = nullptr;
    // Writable when it can be: the last connection of a WAL file then tidies its -wal and
    // -shm files away on close. Nothing is written.
    const int flags = info.isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    // Declared before rc is looked at, because SQLite can hand back a handle even when opening
    // fails, and that handle must be closed too. Closing a null handle does nothing.
    struct Closer
    {
        sqlite3 *db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    // The engine's plain fault (locked, read-only, ...) before its bare message.
    auto failure = [db, &file](const QString &otherwise) {
        const QString fault = plantdb::plantFileFault(db);
        return BadInput{QStringLiteral("%1: %2").arg(file, fault.isEmpty() ? otherwise : fault)};
    };
    if (rc != SQLITE_OK)
        throw failure(QStringLiteral("cannot be opened: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // Another program's lock is waited for as long as the report would wait.
    sqlite3_busy_timeout(db, plantdb::busyTimeoutMs());
    QString why;
    if (!plantdb::checkSchema(db, &why))
        throw failure(QStringLiteral("not a plant database of the expected schema: %1").arg(why));
    // The database's own check of every page and index; its first findings are reported.
    sqlite3_stmt *integridade = nullptr;
    // The argument limits the check to ten findings, which bounds the length of the message.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(10)", -1, &integridade, nullptr) != SQLITE_OK)
        throw failure(QString::fromUtf8(sqlite3_errmsg(db)));
    QStringList achados;
    int passo;
    // simplified() folds line breaks inside a finding into blanks, so the refusal stays one line.
    while ((passo = sqlite3_step(integridade)) == SQLITE_ROW)
        achados << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(integridade, 0)))
                       .simplified();
    // Copied before the statement is finalized, since later calls on the connection may replace
    // the message.
    const QString erroIntegridade = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(integridade);
    // Leaving the loop with anything but SQLITE_DONE means the check broke off, so the rows read
    // so far prove nothing.
    if (passo != SQLITE_DONE)
        throw failure(QStringLiteral("integrity check failed: %1").arg(erroIntegridade));
    // A sound database answers with exactly one row, "ok"; any other list is taken as damage.
    if (achados != QStringList{QStringLiteral("ok")})
        throw BadInput{QStringLiteral("%1: damaged: %2").arg(file, achados.join(QStringLiteral("; ")))};
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT TIPO, COUNT(*) FROM KELDA_PCP__LOTE_ENTRADA GROUP BY TIPO ORDER BY TIPO",
                           -1, &s, nullptr)
        != SQLITE_OK)
        throw BadInput{QStringLiteral("%1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db)))};
    QStringList counts;
    qint64 total = 0;
    int step;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        // A NULL TIPO comes as a null pointer, which fromUtf8 turns into empty text, so such rows
        // are counted under "other".
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        const qint64 n = sqlite3_column_int64(s, 1);
        total += n;
        const QString name = type == QLatin1String("E")   ? QStringLiteral("boxes")
                             : type == QLatin1String("G") ? QStringLiteral("hung pieces")
                                                          : QStringLiteral("other");
        counts << QStringLiteral("%1 (%2) %3").arg(type, name).arg(n);
    }
    // Read before the finalize below, as with the integrity check.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    if (step != SQLITE_DONE)
        throw BadInput{QStringLiteral("%1: %2").arg(file, error)};
    // Results are printed once every refusing step has passed, so a refused file writes nothing to
    // standard output.
    say(stdout, QStringLiteral("%1: plant database of the expected schema; integrity check ok").arg(file));
    say(stdout, QStringLiteral("labels by type: %1; total %2")
                    .arg(counts.isEmpty() ? QStringLiteral("none") : counts.join(QStringLiteral(", ")))
                    .arg(total));
    // A file made before an index was listed answers right, only slower: said, status 1.
    const QStringList missing = missingIndexLines(db, file);
    for (const QString &line : missing)
        say(stdout, line);
    return missing.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        if (args.isEmpty())
            throw BadInput{usage()};
        const QString command = args.takeFirst();
        if (command == QLatin1String("create-demo"))
            return createDemo(args);
        if (command == QLatin1String("check"))
            return check(args);
        // runQueryCommand reports bad input through its return value and its own message, not by
        // throwing BadInput.
        if (command == QLatin1String("query"))
            return runQueryCommand(args);
        if (command == QLatin1String("add-indexes"))
            return runAddIndexesCommand(args);
        throw BadInput{QStringLiteral("%1: unknown command; %2").arg(command, usage())};
    } catch (const BadInput &e) {
        say(stderr, QStringLiteral("est03-dbtool: ") + e.line);
        return exitBadInput;
    } catch (const std::exception &e) {
        say(stderr, QStringLiteral("est03-dbtool: ") + QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
