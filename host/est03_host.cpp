// est03-host: what a plant runs in place of the ERP. It opens the plant database, makes
// the chosen company the session's current one, writes the session parameter rows,
// loads libest03.so from beside itself and hands it the connection through DBSync.

#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "plugin/Exports.h"
#include "reports/estoque_geral/OpcoesRelatorio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Exit statuses: bad arguments or database 2, the library failing 1.
constexpr int ExitBadInput = 2;
constexpr int ExitLibraryFailed = 1;

// The host's own view of its connection; the library gets the handle, not this.
const QString HostDatabase = QStringLiteral("Host");

void say(const QString &line)
{
    std::fprintf(stderr, "est03-host: %s\n", qPrintable(line));
}

QString defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("est03/demo.db"));
}

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, SqliteCloser>;

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What the ERP leaves in the session table for the library: its language, its company
// and the driver settings of its connection. Never a password.
void writeSessionRows(const QString &databasePath, int language, int company)
{
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
        {QStringLiteral("SERVER NAME"), databasePath},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("MAX ROWS"), QStringLiteral("-1")},
    };
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("insert into kelda.kelda_session (name, c_value, n_value)"));
    q.addSql(QStringLiteral("values (:name, :c_value, :n_value)"));
    int order = 0;
    for (const auto &[name, value] : rows) {
        q.paramByName(QStringLiteral("name")).setText(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("c_value")).setText(value);
        q.paramByName(QStringLiteral("n_value")).setInteger(++order);
        q.execSql();
    }
}

bool companyExists(int company)
{
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("select count(*) N from KELDA_FIS.EMPRESA where CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setInteger(company);
    q.open();
    return q.field(0).asInteger() > 0;
}

QString sessionSummary(int language)
{
    static const char *const names[] = {"Portuguese", "Spanish", "English"};
    est03::db::Query q(HostDatabase);
    q.addSql(QStringLiteral("select KELDA.PKG_KELDA.GET_EMPRESA EMPRESA, user \"USER\" from dual"));
    q.open();
    const QString languageName = (language >= 1 && language <= 3) ? QLatin1String(names[language - 1])
                                                                   : QStringLiteral("?");
    return QStringLiteral("language %1 (%2), company %3, database user %4")
        .arg(language)
        .arg(languageName)
        .arg(q.fieldByName(QStringLiteral("EMPRESA")).asInteger())
        .arg(q.fieldByName(QStringLiteral("USER")).asString());
}

// --screenshot: waits for the EST03 window, saves it as a PNG and closes it. A message box
// that comes up instead (the clock check's refusal) is recorded and closed, so that an
// unattended run never waits for a click.
class WindowShot : public QObject
{
public:
    explicit WindowShot(const QString &path)
        : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, &WindowShot::poll);
        m_timer.start(50);
    }

    bool saved() const { return m_saved; }
    QString error() const { return m_error.isEmpty() ? QStringLiteral("the EST03 window did not open") : m_error; }

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("TF_REstoqueGeral")) {
                m_timer.stop();
                QCoreApplication::processEvents();   // let the window finish laying out
                m_saved = w->grab().save(m_path, "PNG");
                if (!m_saved)
                    m_error = QStringLiteral("%1: cannot write the picture").arg(m_path);
                w->close();
                return;
            }
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_error = QStringLiteral("the EST03 window did not open: %1").arg(box->text());
            box->reject();
        }
    }

    QString m_path;
    QTimer m_timer;
    bool m_saved = false;
    QString m_error;
};

int busyTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("EST03_BUSY_TIMEOUT_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Without TZ, glibc re-reads the zone file on every local-time conversion, which
    // triples the cost of reading the date columns of a large stock.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The headless report needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--report") == 0 || qstrncmp(argv[i], "--report=", 9) == 0) {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            break;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("est03-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens a plant database and runs the EST03 plug-in on it as the ERP does."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Plant database file (default: %1).").arg(defaultDatabasePath()),
                                      QStringLiteral("FILE"), defaultDatabasePath());
    const QCommandLineOption companyOption(QStringLiteral("company"),
                                           QStringLiteral("Company of the session (default 1)."),
                                           QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)."),
                                            QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption nonModalOption(
        QStringLiteral("non-modal"),
        QStringLiteral("Open EST03 non-modally; the host runs until the window is closed."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Save a PNG of the EST03 window as it opens, then close it."),
        QStringLiteral("FILE"));
    const QCommandLineOption noWindowOption(
        QStringLiteral("no-window"), QStringLiteral("Adopt the session, print it and exit without opening EST03."));
    parser.addOption(dbOption);
    parser.addOption(companyOption);
    parser.addOption(languageOption);
    parser.addOption(nonModalOption);
    parser.addOption(screenshotOption);
    parser.addOption(noWindowOption);
    // The headless report: the window's filters as options, the report written to a PDF file.
    parser.addOptions(est03::estoque::opcoesRelatorio());
    const QString reportOption = QStringLiteral("report");
    if (!parser.parse(QApplication::arguments())) {
        say(parser.errorText());
        return ExitBadInput;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
        return ExitBadInput;
    }

    int language = 0;
    int company = 0;
    if (!parseNumber(parser.value(languageOption), 1, 3, &language)) {
        say(QStringLiteral("--language must be 1, 2 or 3, not '%1'").arg(parser.value(languageOption)));
        return ExitBadInput;
    }
    if (!parseNumber(parser.value(companyOption), 1, 999999999, &company)) {
        say(QStringLiteral("--company must be a company code (a positive whole number), not '%1'")
                .arg(parser.value(companyOption)));
        return ExitBadInput;
    }

    const QString path = parser.value(dbOption);
    if (!QFileInfo(path).isFile()) {
        say(QStringLiteral("%1: no such database file (scripts/run creates the demo database)").arg(path));
        return ExitBadInput;
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        say(QStringLiteral("%1: cannot open: %2").arg(path, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory")));
        return ExitBadInput;
    }

    // A plant's scanners write all day: wait a bounded time for their write lock
    // (EST03_BUSY_TIMEOUT_MS, default 5 s).
    sqlite3_busy_timeout(db.get(), busyTimeoutMs());

    est03::db::Database hostDatabase;
    hostDatabase.setDatabaseName(HostDatabase);
    try {
        plantdb::install(db.get());
        QString why;
        if (!plantdb::checkSchema(db.get(), &why)) {
            say(why.startsWith(QLatin1String("not a plant database"))
                    ? QStringLiteral("%1: %2").arg(path, why)
                    : QStringLiteral("%1: not a plant database: %2").arg(path, why));
            return ExitBadInput;
        }
        // Readers and the writer at once; only a plant file is touched, and a read-only one
        // keeps its mode.
        exec(db.get(), "PRAGMA journal_mode = WAL");
        hostDatabase.adoptHandle(db.get());
        if (!companyExists(company)) {
            say(QStringLiteral("%1: company %2 does not exist").arg(path).arg(company));
            return ExitBadInput;
        }
    } catch (const std::exception &e) {
        say(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
        return ExitBadInput;
    }

    // Load before writing anything: a library that cannot start leaves the database as it was.
    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("libest03.so"));
    void *library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        say(QStringLiteral("cannot load the plug-in: %1").arg(QString::fromLocal8Bit(dlerror())));
        return ExitLibraryFailed;
    }
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto exFREstoqueGeral = reinterpret_cast<ExFREstoqueGeralFunction>(dlsym(library, "Ex_F_REstoqueGeral"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    auto exREstoqueGeral = reinterpret_cast<ExREstoqueGeralFunction>(dlsym(library, "Ex_R_REstoqueGeral"));
    if (!dbSync || !exFREstoqueGeral || !libExit) {
        say(QStringLiteral("%1 lacks the DBSync, Ex_F_REstoqueGeral or LibExit entry point").arg(libraryPath));
        return ExitLibraryFailed;
    }

    // The session rows and their consumption by DBSync stand or fall together.
    if (!exec(db.get(), "BEGIN IMMEDIATE")) {
        say(QStringLiteral("%1: cannot start a transaction: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db.get()))));
        libExit();
        return ExitBadInput;
    }
    try {
        est03::db::Query setCompany(HostDatabase);
        setCompany.addSql(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
        setCompany.paramByName(QStringLiteral("empresa")).setInteger(company);
        setCompany.execSql();
        writeSessionRows(QFileInfo(path).absoluteFilePath(), language, company);
        dbSync(nullptr, db.get(), nullptr);
        if (!exec(db.get(), "COMMIT"))
            throw est03::db::DbError(QString::fromUtf8(sqlite3_errmsg(db.get())), QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        exec(db.get(), "ROLLBACK");
        say(QStringLiteral("DBSync failed: %1").arg(QString::fromUtf8(e.what())));
        libExit();
        return ExitLibraryFailed;
    }

    int status = 0;
    try {
        // In the headless report, standard output carries the statement text of --sql.
        const int adopted = app.property("est03Language").toInt();
        if (!parser.isSet(reportOption)) {
            std::printf("%s\n", qPrintable(sessionSummary(adopted)));
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
        status = ExitLibraryFailed;
    }

    if (status == 0 && parser.isSet(reportOption)) {
        if (!exREstoqueGeral) {
            say(QStringLiteral("%1 lacks the Ex_R_REstoqueGeral entry point").arg(libraryPath));
            status = ExitLibraryFailed;
        } else {
            try {
                status = exREstoqueGeral(argc, argv);
            } catch (const std::exception &e) {
                say(QStringLiteral("the report failed: %1").arg(QString::fromUtf8(e.what())));
                status = ExitLibraryFailed;
            }
        }
    } else if (status == 0 && !parser.isSet(noWindowOption)) {
        std::unique_ptr<WindowShot> shot;
        if (parser.isSet(screenshotOption))
            shot = std::make_unique<WindowShot>(parser.value(screenshotOption));
        const bool modal = !parser.isSet(nonModalOption);
        try {
            exFREstoqueGeral(nullptr, modal);
            // Non-modal: the window lives in the host's own event loop until it is closed.
            const QWidgetList tops = QApplication::topLevelWidgets();
            if (!modal && std::any_of(tops.begin(), tops.end(), [](QWidget *w) { return w->isVisible(); }))
                app.exec();
        } catch (const std::exception &e) {
            say(QStringLiteral("Ex_F_REstoqueGeral failed: %1").arg(QString::fromUtf8(e.what())));
            status = ExitLibraryFailed;
        }
        if (status == 0 && shot && !shot->saved()) {
            say(shot->error());
            status = ExitLibraryFailed;
        }
    }

    libExit();
    // Like QPluginLoader, the library stays mapped until the process ends: Qt keeps
    // pointers into its code (meta-objects, post routines).
    hostDatabase.dropHandle();
    return status;
}
