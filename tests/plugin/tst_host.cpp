// est03-host as a plant runs it: a child process that loads the real libest03.so.

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "plugin/Exports.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The build has to define EST03_BIN_DIR as a string literal, since QStringLiteral accepts nothing
// else. The host program and libest03.so are both looked up there.
const QString BinDir = QStringLiteral(EST03_BIN_DIR);

// Lets a test prove that a file kept its bytes. A file that cannot be opened gives an empty
// result, so a missing file matches itself before and after, while one the host had created, even
// an empty one, would have a real hash.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Counts the waiting session rows, or gives -1 when the file or table cannot be read, so a check
// for 0 cannot pass on a failed query.
int sessionRows(const QString &path)
{
    sqlite3 *db = nullptr;
    // Read-only, so that looking at the file neither creates nor changes it.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = "SELECT count(*) FROM " + plantdb::objectName({u"KELDA"_s, u"KELDA_SESSION"_s}).toUtf8();
    sqlite3_stmt *st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    // Has to come before the close, which refuses while a statement is still open. Finalizing the
    // null left by a failed prepare does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Creates the file if needed and runs the statements. A failure marks the test as failed but only
// leaves this helper; the caller carries on.
void execSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Closed before the comparison, because QCOMPARE returns from the function when it fails.
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Loads the library in a process that has no Qt application object.
int loadWithoutApplication(const char *library)
{
    // RTLD_NOW resolves the library's functions at once, so an unresolved one shows up here as a
    // failed load and not later inside the call.
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::printf("not loaded: %s\n", dlerror());
        return 2;
    }
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(handle, "DBSync"));
    try {
        // The null arguments are never meant to matter: the library is expected to throw for the
        // lack of an application object first.
        dbSync(nullptr, nullptr, nullptr);
    } catch (const std::exception &e) {
        std::printf("refused: %s\n", e.what());
        // Each outcome has its own exit code: 2 for not loaded, 3 for refused, 0 for accepted.
        // theLibraryNeedsAnApplicationObject expects 3.
        return 3;
    }
    std::printf("accepted\n");
    return 0;
}

} // namespace

// Starts est03-host as a child process on databases in a temporary directory and judges it by exit
// code, output and what is left in the file. initTestCase builds the demo database that the tests
// share, so runs on it must leave no session rows behind. Failing runs are compared by file hash
// before and after. One test starts this very executable again, in the mode that main handles
// before it creates an application object.
class TestHost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_demo;

    // Runs the program to its end and collects both output streams. A crash is reported as exit
    // code -1, which no test expects.
    Run host(const QStringList &args, const QString &program = BinDir + u"/est03-host"_s)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Qt prints a warning when this directory is unset or open to others, and
        // badInputChangesNothing allows only one line on the error stream. That is also why
        // initTestCase restricts the directory to its owner.
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        p.setProcessEnvironment(env);
        p.start(program, args + QStringList{u"--no-window"_s});   // the session only
        if (!p.waitForFinished(60000))
            p.kill();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_demo = m_dir.filePath(u"demo.db"_s);
        plantdb::DemoOptions options;
        options.labels = 300;
        plantdb::createDemoDatabase(m_demo, options);
        // Fails early and plainly if the library was not built, before the host tests report it in
        // a roundabout way.
        QVERIFY(QFile::exists(BinDir + u"/libest03.so"_s));
    }

    void hostRunsTheLibraryOnItsSession_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("line");
        QTest::newRow("defaults") << QStringList{} << u"language 1 (Portuguese), company 1, database user KELDA\n"_s;
        QTest::newRow("English, company 2")
            << QStringList{u"--language"_s, u"3"_s, u"--company"_s, u"2"_s}
            << u"language 3 (English), company 2, database user KELDA\n"_s;
        // Also covers the --option=value form; the row above uses separate arguments.
        QTest::newRow("Spanish") << QStringList{u"--language=2"_s, u"--company=3"_s}
                                 << u"language 2 (Spanish), company 3, database user KELDA\n"_s;
    }
    void hostRunsTheLibraryOnItsSession()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, line);
        const Run r = host(QStringList{u"--db"_s, m_demo} + options);
        // Shows the host's own error text when the run fails.
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, line);
        QCOMPARE(sessionRows(m_demo), 0);   // DBSync consumed what the host wrote
    }

    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("file");   // made by the test: demo, garbage, foreign, missing
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << u"missing"_s << QStringList{} << 2 << u"no such database file"_s;
        QTest::newRow("not a database") << u"garbage"_s << QStringList{} << 2 << u"not a database"_s;
        QTest::newRow("not a plant database") << u"foreign"_s << QStringList{} << 2 << u"not a plant database"_s;
        QTest::newRow("language 4") << u"demo"_s << QStringList{u"--language"_s, u"4"_s} << 2 << u"--language"_s;
        QTest::newRow("language abc") << u"demo"_s << QStringList{u"--language"_s, u"abc"_s} << 2 << u"--language"_s;
        QTest::newRow("company 0") << u"demo"_s << QStringList{u"--company"_s, u"0"_s} << 2 << u"--company"_s;
        QTest::newRow("company x") << u"demo"_s << QStringList{u"--company"_s, u"x"_s} << 2 << u"--company"_s;
        // The number is well formed, so unlike 0 or x it can only be refused after looking into
        // the database.
        QTest::newRow("unknown company") << u"demo"_s << QStringList{u"--company"_s, u"99"_s} << 2
                                         << u"company 99 does not exist"_s;
        QTest::newRow("stray argument") << u"demo"_s << QStringList{u"extra"_s} << 2 << u"unexpected argument"_s;
        // Here the input is fine and the work itself fails, hence exit code 1, where refused input
        // gives 2.
        QTest::newRow("session rows cannot be consumed") << u"locked"_s << QStringList{} << 1
                                                         << u"DBSync failed: session rows are locked"_s;
    }
    // Prepares the named kind of file, runs the host on it and expects one line of error, no
    // normal output and an untouched file. The kind named missing is deliberately not created.
    void badInputChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QString path = m_dir.filePath(file + u".db"_s);
        if (file == u"demo"_s) {
            path = m_demo;
        } else if (file == u"garbage"_s) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (file == u"foreign"_s) {
            // A valid SQLite file that lacks the plant's tables, as opposed to the garbage file,
            // which is no database at all.
            execSql(path, "CREATE TABLE IF NOT EXISTS notes (text TEXT)");
        } else if (file == u"locked"_s) {
            // QFile::copy does not overwrite, so a leftover copy has to go first.
            QFile::remove(path);
            QVERIFY(QFile::copy(m_demo, path));
            // The trigger fires only for an existing row, so seeing its message proves that the
            // host had written a session row and that deleting it was tried.
            const QByteArray trigger = "CREATE TRIGGER lock_session BEFORE DELETE ON "
                                     + plantdb::objectName({u"KELDA"_s, u"KELDA_SESSION"_s}).toUtf8()
                                     + " BEGIN SELECT RAISE(ABORT, 'session rows are locked'); END";
            execSql(path, trigger.constData());
        }
        // Taken after the file is prepared, so the trigger and the table made above are not
        // counted as changes.
        const QByteArray before = fileHash(path);

        const Run r = host(QStringList{u"--db"_s, path} + options);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        // For the locked file this means that the session row written before the failure is gone
        // again, not merely marked.
        QCOMPARE(fileHash(path), before);
        if (file == u"locked"_s)
            QCOMPARE(sessionRows(path), 0);
    }

    // Copies only the program into an empty directory, so it finds no library there. The database
    // is valid, which leaves the missing plug-in as the sole reason to stop, and the hash shows
    // that no session was left in it.
    void aHostWithoutTheLibraryStops()
    {
        const QString alone = m_dir.filePath(u"alone"_s);
        QDir().mkpath(alone);
        const QString copy = alone + u"/est03-host"_s;
        QFile::remove(copy);
        QVERIFY(QFile::copy(BinDir + u"/est03-host"_s, copy));
        const QByteArray before = fileHash(m_demo);
        const Run r = host({u"--db"_s, m_demo}, copy);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"cannot load the plug-in"_s), qPrintable(r.err));
        QCOMPARE(fileHash(m_demo), before);
    }

    // Needs a second process because this one already has its QApplication. The refusal must reach
    // both the error stream and the caller, as the exception text printed after refused.
    void theLibraryNeedsAnApplicationObject()
    {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {u"load-without-application"_s, BinDir + u"/libest03.so"_s});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 3);
        QVERIFY2(err.contains(u"no Qt application object"_s), qPrintable(err));
        QVERIFY2(out.startsWith(u"refused: libest03: no Qt application object"_s), qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    // Must stay ahead of the QApplication below, or the library would find an application object
    // and the test would lose its point. This branch is why main is written out and not left to a
    // Qt Test macro.
    if (argc == 3 && std::strcmp(argv[1], "load-without-application") == 0)
        return loadWithoutApplication(argv[2]);
    QApplication app(argc, argv);
    TestHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host.moc"
