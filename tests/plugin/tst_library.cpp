/*
 * Exercises the plugin library from the host's side: loading it, handing it a connection with
 * dbSync, using its globals and queries, and letting it go with libExit. m_plant holds the fixture
 * connection; its raw handle goes to dbSync, so the session rows a test writes are the ones the
 * library reads, and the test can then count what is left. The library's globals, the active
 * language, the exception handler and the session table are shared by the whole process, so
 * cleanup() resets most of them between tests. A test that needs the library calls loadLibrary()
 * first, since dbSync throws without it.
 */
#include "TestPlant.h"

#include "plugin/GlobalTable.h"
#include "plugin/Library.h"
#include "plugin/U_Datamodule_Library.h"

#include "dbutil/U_KELDA.h"
#include "plantdb/PlantDb.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/Localizer.h"
#include "ui/common/DateField.h"
#include "ui/common/EventGuard.h"
#include "ui/common/U_Erro.h"
#include "ui/lookup/C_PesquisaGlobal.h"
#include "ui/lookup/C_PesquisaGlobal2.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using est03::i18n::mainDispatcher;
namespace plugin = est03::plugin;

using SessionRow = QVariantList;   // name, c_value, n_value
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

// Globals of a test table, to watch the order in which they go.
QObject *g_first = nullptr;
// A guarded pointer beside raw ones, so slots are tried with both kinds. It turns null by itself
// when the window dies, whereas the raw pointers are null only if somebody assigns null.
QPointer<QWidget> g_window;
QObject *g_last = nullptr;

struct Unload
{
    ~Unload() { plugin::libExit(); }
};

// A null value removes the variable, while an empty but non-null one would leave it set to
// nothing. Callers that want it gone therefore turn an empty QByteArray into a null one before
// they call.
void setEnv(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

// One object serves all the slots, and Qt Test runs them in the order they are declared. The plant
// is made once and lives to the end, so rows written by one test stay for the next unless
// cleanup() deletes them.
class TestLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlant> m_plant;

    // Each inner list must hold exactly name, c_value and n_value in that order, as they bind to
    // :1, :2 and :3. A null QVariant becomes an SQL null, and n_value decides the order in which
    // dbSync lists the rows.
    void writeSession(const QList<QVariantList> &rows)
    {
        for (const QVariantList &r : rows)
            m_plant->exec(u"insert into kelda.kelda_session (name, c_value, n_value) values (:1, :2, :3)"_s, r);
    }
    // Counts every row, with or without the prefix dbSync looks for, so a test can tell rows taken
    // from rows left alone.
    int sessionRows() { return m_plant->scalar(u"select count(*) from kelda.kelda_session"_s).toInt(); }

private slots:
    void initTestCase()
    {
        // Setup statements run on a connection of their own: the code under test has "Data_Base".
        m_plant = std::make_unique<TestPlant>(TestPlant::Options{.connection = u"Fixture"_s});
        // A failure here makes Qt Test skip all the test functions, so none of them has to check
        // the plant again.
        QVERIFY(m_plant->ok());
        // Company 901 serves the name, SetEmpresa and own-connection tests. Its accents matter:
        // NomeEmpresa gives FRIGORíFICO AçãO, with only the ASCII letters raised to capitals.
        m_plant->exec(u"insert into KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (:1, :2)"_s,
                      {901, u"Frigorífico Ação"_s});
    }

    void cleanup()
    {
        // Runs after failed tests too, and after tests that already called libExit, which does no
        // harm a second time.
        plugin::libExit();
        // Without this, a row a test leaves on purpose, such as the LANGUAGE row of the refused
        // handle, would be taken up by the next dbSync.
        m_plant->exec(u"delete kelda.kelda_session"_s);
        // dbSync installs a handler that outlives libExit, and dbSyncInstallsTheErrorWindow starts
        // by requiring that there is none.
        est03::ui::setApplicationExceptionHandler({});
    }

    // Has to stay the first test: the state is NotLoaded only until the first loadLibrary() of the
    // process, and libExit leaves it at Finalised, not back at NotLoaded. dbSync throws
    // std::logic_error in both states.
    void entryPointsRefuseALibraryThatIsNotLoaded()
    {
        QCOMPARE(plugin::libraryState(), plugin::LibraryState::NotLoaded);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, plugin::dbSync(m_plant->handle()));
        plugin::libExit();   // harmless
        QVERIFY(plugin::loadLibrary());
        plugin::libExit();
        QCOMPARE(plugin::libraryState(), plugin::LibraryState::Finalised);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, plugin::dbSync(m_plant->handle()));
    }

    void loadCreatesTheGlobalsAndLibExitFreesThem()
    {
        // Starts from another format, so the comparison after the load proves that loadLibrary()
        // sets the date format itself.
        est03::i18n::defaultFormatSettings().shortDateFormat = u"yyyy-mm-dd"_s;
        QVERIFY(plugin::loadLibrary());
        QCOMPARE(est03::i18n::defaultFormatSettings().shortDateFormat, u"dd/mm/yyyy"_s);

        const std::vector<plugin::GlobalSlot> &table = plugin::globalTable();
        QStringList names;
        // Guarded pointers, because the objects are looked at again after libExit has deleted
        // them; raw copies would dangle.
        QList<QPointer<QObject>> objects;
        for (const plugin::GlobalSlot &slot : table) {
            names << slot.name;
            QVERIFY2(slot.object(), qPrintable(slot.name));
            objects << slot.object();
        }
        // The order of the names is part of the check, as globals are freed in table order. The
        // data module comes last, so it outlives the windows.
        QCOMPARE(names, (QStringList{u"F_PesquisaGlobal"_s, u"F_PesquisaGlobal2"_s, u"F_PesquisaGlobal5"_s,
                                     u"F_PesquisaGlobal5Report"_s, u"F_Erro"_s, u"DataModule_Library"_s}));
        QCOMPARE(DataModule_Library->parent(), plugin::libraryApplication());
        QCOMPARE(objects.last().data(), static_cast<QObject *>(DataModule_Library));
        QVERIFY(F_Erro && F_PesquisaGlobal5Report);

        plugin::libExit();
        // Two separate conditions are checked from here: the global references are null, and the
        // objects behind them are really destroyed. A reference set to null without a delete would
        // pass the first and fail the second.
        QVERIFY(!DataModule_Library && !F_Erro && !F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5
                && !F_PesquisaGlobal5Report);
        for (const QPointer<QObject> &o : objects)
            QVERIFY(o.isNull());
        QVERIFY(!plugin::libraryApplication());
    }

    void globalsGoInTableOrderEachReferenceClearedFirst()
    {
        // Declared before owner so that it outlives it. If a check ends the test early, owner's
        // destructor deletes its remaining children, and their destroyed handlers still find this
        // list.
        QStringList gone;
        // The handler runs while the object is being destroyed and looks at the global at that
        // moment. It notes "first cleared" only if g_first was already null by then, so the list
        // records both the order and the state of each reference.
        auto watch = [&gone](QObject *o, const QString &name, std::function<bool()> cleared) {
            QObject::connect(o, &QObject::destroyed, [&gone, name, cleared] {
                gone << name + (cleared() ? u" cleared"_s : u" STILL SET"_s);
            });
        };
        QObject owner;
        const std::vector<plugin::GlobalSlot> table = {
            plugin::globalSlot(u"first"_s, g_first),
            plugin::globalSlot(u"window"_s, g_window),
            plugin::globalSlot(u"last"_s, g_last),
        };
        QString error;
        QVERIFY(plugin::loadGlobals(table, &owner, &error));
        // Plain objects get owner as their parent, but the window has none, since a widget can
        // only have a widget as its parent. It is therefore deleted through its slot and not by
        // owner.
        QCOMPARE(g_first->parent(), &owner);
        QVERIFY(g_window && !g_window->parent());
        watch(g_first, u"first"_s, [] { return g_first == nullptr; });
        watch(g_window, u"window"_s, [] { return g_window.isNull(); });
        watch(g_last, u"last"_s, [] { return g_last == nullptr; });
        plugin::freeGlobals(table);
        QCOMPARE(gone, (QStringList{u"first cleared"_s, u"window cleared"_s, u"last cleared"_s}));
        QVERIFY(owner.children().isEmpty());
    }

    // The second of three slots throws. loadGlobals turns the exception into a false result and an
    // error text with the slot's name and the exception's message, and takes back what was made
    // before it: g_first is null again and owner has no children.
    void aFailingGlobalUndoesTheLoad()
    {
        QObject owner;
        const std::vector<plugin::GlobalSlot> table = {
            plugin::globalSlot(u"first"_s, g_first),
            plugin::globalSlot(u"window"_s, g_window,
                               [](QObject *) -> QWidget * { throw std::runtime_error("no display"); }),
            plugin::globalSlot(u"last"_s, g_last),
        };
        QString error;
        QVERIFY(!plugin::loadGlobals(table, &owner, &error));
        QVERIFY2(error.contains(u"window"_s) && error.contains(u"no display"_s), qPrintable(error));
        QVERIFY(!g_first && !g_window && !g_last);
        QVERIFY(owner.children().isEmpty());
    }

    void dbSyncAdoptsTheSession_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("rowsLeft");
        // A null QVariant, stored as an SQL null in c_value.
        const QVariant none;
        QTest::newRow("language 3, company 7")
            << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, u"3"_s, 1}, {u"*BDE*DEFAULT COMPANY"_s, u"7"_s, 2}}
            << QStringList{u"LANGUAGE=3"_s, u"DEFAULT COMPANY=7"_s} << 3 << 0;
        // Each occurrence of the prefix goes, not just the leading one: *BDE*X*BDE*Y becomes XY.
        // There is no LANGUAGE row, so the language is 1.
        QTest::newRow("every prefix removed")
            << QList<QVariantList>{{u"*BDE*X*BDE*Y"_s, u"v"_s, 1}} << QStringList{u"XY=v"_s} << 1 << 0;
        QTest::newRow("language abc") << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, u"abc"_s, 1}}
                                      << QStringList{u"LANGUAGE=abc"_s} << 1 << 0;
        // Equal to 2 as a number, but the text is not taken as a whole number, so language 1
        // results. The parameter list still keeps the text as written.
        QTest::newRow("language 2.0") << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, u"2.0"_s, 1}}
                                      << QStringList{u"LANGUAGE=2.0"_s} << 1 << 0;
        // A whole number is not enough either: 7 leads to language 1, while the list keeps
        // LANGUAGE=7.
        QTest::newRow("language 7") << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, u"7"_s, 1}}
                                    << QStringList{u"LANGUAGE=7"_s} << 1 << 0;
        QTest::newRow("language without value") << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, none, 1}}
                                                << QStringList{u"LANGUAGE="_s} << 1 << 0;
        // Written as B, LANGUAGE, A, but listed by n_value 10, 20, 30 as A, B, LANGUAGE.
        QTest::newRow("ordered by n_value")
            << QList<QVariantList>{{u"*BDE*B"_s, u"2"_s, 20}, {u"*BDE*LANGUAGE"_s, u"2"_s, 30}, {u"*BDE*A"_s, u"1"_s, 10}}
            << QStringList{u"A=1"_s, u"B=2"_s, u"LANGUAGE=2"_s} << 2 << 0;
        // The prefix counts only at the start of the name and only in capitals. Of four rows one
        // is taken and three stay, and the lower-case row does not turn the language to 2.
        QTest::newRow("other rows stay")
            << QList<QVariantList>{{u"*BDE*LANGUAGE"_s, u"3"_s, 1}, {u"OTHER"_s, u"x"_s, 2},
                                   {u"*bde*LANGUAGE"_s, u"2"_s, 3}, {u"X*BDE*Y"_s, u"z"_s, 4}}
            << QStringList{u"LANGUAGE=3"_s} << 3 << 3;
        QTest::newRow("no rows") << QList<QVariantList>{} << QStringList{} << 1 << 0;
    }
    void dbSyncAdoptsTheSession()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        QFETCH(int, rowsLeft);
        QVERIFY(plugin::loadLibrary());
        // Starts from a language other than the expected one: 2 when 3 is expected, otherwise 3. A
        // dbSync that left the language alone would thus fail each data row, including those that
        // fall back to 1.
        mainDispatcher().setActiveLanguage(language == 3 ? 2 : 3);
        writeSession(rows);

        plugin::dbSync(m_plant->handle());

        QCOMPARE(DataModule_Library->Database1.params(), params);
        QCOMPARE(mainDispatcher().activeLanguage(), language);
        // The same number is also published as a dynamic property of the application object.
        QCOMPARE(qApp->property("est03Language").toInt(), language);
        QCOMPARE(sessionRows(), rowsLeft);
        QVERIFY(DataModule_Library->Database1.adopted());
        QCOMPARE(DataModule_Library->Database1.handle(), m_plant->handle());
        // Every query of the library now runs on the host's connection.
        QCOMPARE(NomeEmpresa(901), u"FRIGORíFICO AçãO"_s);
    }

    void aSecondDBSyncEmptiesTheList()
    {
        QVERIFY(plugin::loadLibrary());
        writeSession({{u"*BDE*LANGUAGE"_s, u"3"_s, 1}});
        plugin::dbSync(m_plant->handle());
        QCOMPARE(mainDispatcher().activeLanguage(), 3);
        // The first call deleted the row it read, so this one finds nothing. The list is replaced
        // and not added to, and the language falls from 3 back to 1, while the connection stays
        // adopted.
        plugin::dbSync(m_plant->handle());
        QVERIFY(DataModule_Library->Database1.params().isEmpty());
        QCOMPARE(mainDispatcher().activeLanguage(), 1);
        QVERIFY(DataModule_Library->Database1.adopted());
    }

    // The third argument names the kind of handle: an unknown one is refused and the rows stay.
    void anUnknownKindOfHandleIsRefused()
    {
        QVERIFY(plugin::loadLibrary());
        writeSession({{u"*BDE*LANGUAGE"_s, u"3"_s, 1}});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, plugin::dbSync(m_plant->handle(), "Oracle"));
        // The refusal comes before the rows are touched, so a later dbSync with a known kind could
        // still read them.
        QCOMPARE(sessionRows(), 1);
    }

    void dbSyncInstallsTheErrorWindow()
    {
        QVERIFY(plugin::loadLibrary());
        QVERIFY(!est03::ui::applicationExceptionHandler());
        plugin::dbSync(m_plant->handle());
        QVERIFY(est03::ui::applicationExceptionHandler());
        // After LibExit the handler stays but no longer reaches the freed window.
        plugin::libExit();
        // Has to be announced before the message is written. It is also a check, since Qt Test
        // fails the test if the expected message does not come.
        QTest::ignoreMessage(QtCriticalMsg, "error after LibExit: late error");
        est03::ui::handleException(std::make_exception_ptr(std::runtime_error("late error")));
    }

    void aHandleThatCannotBeAdoptedLeavesDBSync()
    {
        QVERIFY(plugin::loadLibrary());
        // A null handle of the default kind gives a DbError, where an unknown kind gives
        // std::invalid_argument. The library stays loaded but unconnected.
        QVERIFY_THROWS_EXCEPTION(est03::db::DbError, plugin::dbSync(nullptr));
        QVERIFY(!DataModule_Library->Database1.connected());
    }

    void aFailingSessionReadKeepsListAndLanguage()
    {
        QVERIFY(plugin::loadLibrary());
        writeSession({{u"*BDE*LANGUAGE"_s, u"2"_s, 1}, {u"*BDE*X"_s, u"1"_s, 2}});
        // This sync has to succeed before the trigger exists, because it deletes its rows. It
        // leaves LANGUAGE=2 and X=1 as the state that the failing sync must not change.
        plugin::dbSync(m_plant->handle());
        const QString table = plantdb::objectName({u"KELDA"_s, u"KELDA_SESSION"_s});
        const QByteArray trigger = "CREATE TEMP TRIGGER lock_session BEFORE DELETE ON " + table.toUtf8()
                                 + " BEGIN SELECT RAISE(ABORT, 'session rows are locked'); END";
        // A TEMP trigger belongs to one connection. It stops the library's delete because the
        // library works on this very handle.
        QCOMPARE(sqlite3_exec(m_plant->handle(), trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        writeSession({{u"*BDE*LANGUAGE"_s, u"3"_s, 1}});
        // Caught by hand instead of with the macro, because the text of the error is checked as
        // well as its type.
        try {
            plugin::dbSync(m_plant->handle());
            QFAIL("DBSync passed over the failure");
        } catch (const est03::db::DbError &e) {
            QVERIFY2(e.message().contains(u"session rows are locked"_s), qPrintable(e.message()));
        }
        // The failed sync left its row in the table, and cleanup() deletes on this same
        // connection, so the trigger has to go first.
        sqlite3_exec(m_plant->handle(), "DROP TRIGGER temp.lock_session", nullptr, nullptr, nullptr);
        QCOMPARE(DataModule_Library->Database1.params(), (QStringList{u"LANGUAGE=2"_s, u"X=1"_s}));
        QCOMPARE(mainDispatcher().activeLanguage(), 2);
        QVERIFY(DataModule_Library->Database1.adopted());
    }

    void setEmpresaSetsTheSessionCompany()
    {
        QVERIFY(plugin::loadLibrary());
        plugin::dbSync(m_plant->handle());
        DataModule_Library->SetEmpresa(901);
        QCOMPARE(EmpresaAtual().toInt(), 901);
        // Reads the company through the fixture, not the library. It sees 901 because both work in
        // the same database session.
        QCOMPARE(m_plant->scalar(u"select KELDA.PKG_KELDA.GET_EMPRESA from dual"_s).toInt(), 901);
    }

    // A connection the component opens by itself: role, NLS and DEFAULT COMPANY.
    void ownConnectionSetUp_data()
    {
        QTest::addColumn<QString>("defaultCompany");   // empty: no such line
        QTest::addColumn<QByteArray>("rolePassword");
        QTest::addColumn<int>("company");   // 0: the connection fails
        QTest::newRow("company 901") << u"901"_s << QByteArray("KELDA2024ROLE") << 901;
        // With no company line, or with one that is not a number as in the next row, the
        // connection still opens and the company is 1.
        QTest::newRow("no company line") << QString() << QByteArray("KELDA2024ROLE") << 1;
        QTest::newRow("company abc") << u"abc"_s << QByteArray("KELDA2024ROLE") << 1;
        QTest::newRow("no role password") << u"901"_s << QByteArray() << 0;
        // A quote in the password makes the connection fail, as a missing password does.
        QTest::newRow("role password with a quote") << u"901"_s << QByteArray("X' OR 'SECRET") << 0;
    }
    void ownConnectionSetUp()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(QByteArray, rolePassword);
        QFETCH(int, company);
        const QByteArray oldFile = qgetenv("EST03_DB_FILE");
        const QByteArray oldPassword = qgetenv("EST03_ROLE_PASSWORD");
        setEnv("EST03_DB_FILE", QFile::encodeName(m_plant->path()));
        setEnv("EST03_ROLE_PASSWORD", rolePassword.isEmpty() ? QByteArray() : rolePassword);
        // Static because a Qt message handler is a plain function pointer, so the lambda cannot
        // capture anything. It keeps its lines from one data row to the next, hence the clear().
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });

        QVERIFY(plugin::loadLibrary());
        QStringList params = DataModule_Library->Database1.params();
        params.removeIf([](const QString &l) { return l.startsWith(u"DEFAULT COMPANY="_s); });
        if (!defaultCompany.isEmpty())
            params << u"DEFAULT COMPANY="_s + defaultCompany;
        // Has to come before EmpresaAtual(): no handle is given here, so that query makes the
        // component open its own connection, using these parameters and the two variables.
        DataModule_Library->Database1.setParams(params);
        QString failure;
        int current = 0;
        // Exceptions are kept as text so that the message handler and the environment are restored
        // before any check, as a failing check leaves the function at once.
        try {
            current = EmpresaAtual().toInt();
        } catch (const est03::db::DbError &e) {
            // The statement is joined to the message so that the password is looked for in both.
            failure = e.message() + e.statement();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        qInstallMessageHandler(previous);
        setEnv("EST03_DB_FILE", oldFile.isEmpty() ? QByteArray() : oldFile);
        setEnv("EST03_ROLE_PASSWORD", oldPassword.isEmpty() ? QByteArray() : oldPassword);

        if (company) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(current, company);
            QVERIFY(!DataModule_Library->Database1.adopted());
        } else {
            QVERIFY(!failure.isEmpty());
            QVERIFY(failure.contains(u"KELDA_USER"_s));
        }
        // Skipped for an empty password, because every string contains the empty one and the check
        // would fail.
        if (!rolePassword.isEmpty()) {
            QVERIFY(!failure.contains(QString::fromUtf8(rolePassword)));
            for (const QString &line : std::as_const(logged))
                QVERIFY(!line.contains(QString::fromUtf8(rolePassword)));
        }
    }

    void translationFileBesideTheHost_data()
    {
        QTest::addColumn<QByteArray>("file");   // null: no file
        QTest::addColumn<QString>("language");  // empty: the localizer stays inactive
        QTest::newRow("no file") << QByteArray() << QString();
        QTest::newRow("three languages: the second")
            << QByteArray("[Português]\nDateEdit.Placeholder=dd/mm/aaaa\n[English]\nDateEdit.Placeholder=dd/mm/yyyy\n"
                          "[Español]\nDateEdit.Placeholder=dd/mm/aaaa\n")
            << u"English"_s;
        // The (es) ending sets this text apart from dd/mm/aaaa, which a date field shows without
        // any translation.
        QTest::newRow("one language: that one")
            << QByteArray("[Español]\nDateEdit.Placeholder=dd/mm/aaaa (es)\n") << u"Español"_s;
        // The file exists but has no section, which leaves the localizer as inactive as having no
        // file.
        QTest::newRow("no language") << QByteArray("; empty\n") << QString();
    }
    void translationFileBesideTheHost()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        const QString path = TDataModule_Library::ArquivoTraducao();
        QCOMPARE(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
        QFile::remove(path);
        // Null and empty differ here: null means that no file is written.
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QVERIFY(plugin::loadLibrary());
        // The load has read the file by now. Left in place, it would be picked up by later loads,
        // even those of another run.
        QFile::remove(path);
        est03::i18n::Localizer &loc = DataModule_Library->cxLocalizer;
        QCOMPARE(loc.active(), !language.isEmpty());
        // The date fields of the windows take their texts from the chosen section.
        est03::ui::DateField field;
        const QString placeholder = field.findChild<QLineEdit *>()->placeholderText();
        if (language.isEmpty()) {
            QCOMPARE(placeholder, u"dd/mm/aaaa"_s);
        } else {
            QCOMPARE(loc.languages().value(loc.selectedLanguage()), language);
            QCOMPARE(placeholder, language == u"English"_s ? u"dd/mm/yyyy"_s : u"dd/mm/aaaa (es)"_s);
        }
    }
};

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
