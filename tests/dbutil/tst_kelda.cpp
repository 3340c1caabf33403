/*
 * Runs the company, lookup, IN-list, session, clock and logo functions of the KELDA unit against a
 * test plant built on SQLite. The plant is filled once with two companies and two warehouses, and
 * the functions under test reach it through a Database named "Data_Base" that uses the plant's own
 * handle. Tests write through one side and read through the other, so both must see the same data.
 * Slots run in the order they are declared and share the rows, the session's company and the
 * IN-lists, so each sets or clears what it depends on.
 */
#include "TestPlant.h"

#include "dbutil/U_KELDA.h"
#include "plantdb/PlantDb.h"
#include "platform/datetime/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestKelda : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlant> m_plant;
    // Runs on the SQLite handle got from m_plant, so it has to go first. Members are destroyed in
    // reverse order of declaration, which gives the same order when cleanupTestCase() has not
    // released them.
    std::unique_ptr<est03::db::Database> m_database;

    // Called at set-up and again by the test that takes the connection away. Both arrive with
    // m_database empty; the assignment builds the new object before releasing an old one, so
    // otherwise two databases of the same name would exist for a moment.
    void connectDataBase()
    {
        m_database = std::make_unique<est03::db::Database>();
        m_database->setDatabaseName(u"Data_Base"_s);
        m_database->adoptHandle(m_plant->handle());
    }

    // Writes the logo of company 901 directly through SQLite. A null QByteArray stores NULL, while
    // an empty one that is not null would be bound as a blob.
    void setLogo(const QByteArray &bytes)
    {
        // The owner and table pair is turned into the table's name on the SQLite side, because
        // this statement goes straight to sqlite3_prepare_v2 and not through the plant's exec().
        const QByteArray sql = "UPDATE " + plantdb::objectName({u"KELDA_FIS"_s, u"EMPRESA"_s}).toUtf8()
                             + " SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = 901";
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(m_plant->handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
        // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the
        // caller's bytes need not outlive the call.
        if (bytes.isNull())
            sqlite3_bind_null(st, 1);
        else
            sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        // The statement is finalized before the result is checked, since a failing QCOMPARE
        // returns at once and would leave it open on the shared handle.
        sqlite3_finalize(st);
        QCOMPARE(rc, SQLITE_DONE);
    }

    // The rows of one IN-list key as "column=value" texts.
    QStringList listRows(int key)
    {
        // The select has no ORDER BY, so the order of several rows is not settled; the callers
        // expect one row at most.
        est03::db::Query q;
        q.addSql(u"SELECT NUMERO, CARACTER, DATA FROM KELDA.CLAUSULA_IN WHERE CHAVE = :k"_s);
        q.paramByName(u"k"_s).setInteger(key);
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next()) {
            QStringList filled;
            for (int c = 0; c < q.fieldCount(); ++c) {
                const est03::db::Field &f = q.field(c);
                // Columns without a value are left out, so a text also proves that the other two
                // are NULL: a stored 123 reads "NUMERO=123" and nothing more.
                if (f.isNull())
                    continue;
                // Dates are written with the default format settings. A value at midnight shows
                // the date alone, any other time is added, as in "29/02/2024 13:45:10".
                const bool date = f.type() == est03::db::FieldType::Date || f.type() == est03::db::FieldType::DateTime;
                filled << f.name().toUpper() + u'='
                              + (date ? est03::i18n::defaultFormatSettings().dateTimeToText(f.asDateTime()) : f.asString());
            }
            rows << filled.join(u';');
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        // Setup statements run on a connection of their own: the code under test has "Data_Base".
        m_plant = std::make_unique<TestPlant>(TestPlant::Options{.connection = u"Fixture"_s});
        // When a check in initTestCase() fails, Qt Test runs none of the test slots, so they can
        // rely on the plant and its rows.
        QVERIFY(m_plant->ok());
        // The names are chosen for the upper-case test: 901 has accented letters, 902 is plain
        // lower case. Company 903 and above must stay free, as the tests use 903, 904 and 777 as
        // unknown ones.
        const QString insert = u"insert into KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (:1, :2)"_s;
        m_plant->exec(insert, {901, u"Frigorífico Ação"_s});
        m_plant->exec(insert, {902, u"frigo sul ltda"_s});
        // Both warehouses belong to 902, which gives the lookup by company more than one matching
        // row.
        const QString warehouse =
            u"insert into KELDA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) values (:1, :2, :3)"_s;
        m_plant->exec(warehouse, {11, 902, u"Câmara Norte"_s});
        m_plant->exec(warehouse, {12, 902, u"Câmara Sul"_s});
        connectDataBase();
    }

    void cleanupTestCase()
    {
        m_database.reset();
        m_plant.reset();
    }

    void nomeEmpresaOfNoCompanyNeedsNoDatabase()
    {
        m_database.reset();   // no "Data_Base": any statement would fail
        // Zero and negative numbers stand for all companies and are answered without a lookup.
        QCOMPARE(NomeEmpresa(0), u"<Todas>"_s);
        QCOMPARE(NomeEmpresa(-3), u"<Todas>"_s);
        // The counter-check: a real company number does need the database and must fail here.
        // Without it, the two results above would not show that the connection was really gone.
        QVERIFY_THROWS_EXCEPTION(std::exception, NomeEmpresa(901));
        // Later tests need the connection back, so this has to stay the last step.
        connectDataBase();
    }

    void nomeEmpresa_data()
    {
        QTest::addColumn<double>("empresa");
        QTest::addColumn<QString>("nome");
        // Only the letters a to z are raised, as SQLite's built-in upper() does it; í, ç and ã
        // stay small.
        QTest::newRow("accented letters keep their case") << 901.0 << u"FRIGORíFICO AçãO"_s;
        QTest::newRow("plain") << 902.0 << u"FRIGO SUL LTDA"_s;
        // An unknown number gives an empty name and no exception, unlike a lost connection.
        QTest::newRow("unknown company") << 903.0 << QString();
    }
    void nomeEmpresa()
    {
        QFETCH(double, empresa);
        QFETCH(QString, nome);
        QCOMPARE(NomeEmpresa(empresa), nome);
    }

    void buscaCampo_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("resultado");
        const QString empresa = u"KELDA_FIS.EMPRESA"_s;
        const QVariant acao(u"Frigorífico Ação"_s);
        QTest::newRow("integer key") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << QString()
                                     << QVariant(901) << acao;
        QTest::newRow("float key") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << QString()
                                   << QVariant(901.0) << acao;
        QTest::newRow("text key") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << QString()
                                  << QVariant(u"901"_s) << acao;
        // A lookup without a hit answers with a null QVariant, which the test tells apart from an
        // empty text.
        QTest::newRow("no row") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << QString()
                                << QVariant(904) << QVariant();
        QTest::newRow("null key") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << QString()
                                  << QVariant() << QVariant();
        QTest::newRow("condition holds") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s
                                         << u"CODIGO_EMPRESA > 900"_s << QVariant(901) << acao;
        // The extra condition is combined with the key by AND: company 901 exists, yet 1 = 0
        // leaves no row.
        QTest::newRow("condition fails") << empresa << u"RAZAO_SOCIAL"_s << u"CODIGO_EMPRESA"_s << u"1 = 0"_s
                                         << QVariant(901) << QVariant();
        QTest::newRow("number column keeps its type") << empresa << u"CODIGO_EMPRESA"_s << u"RAZAO_SOCIAL"_s
                                                      << QString() << QVariant(u"frigo sul ltda"_s) << QVariant(902);
    }
    void buscaCampo()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QFETCH(QString, chave);
        QFETCH(QString, condicao);
        QFETCH(QVariant, valor);
        QFETCH(QVariant, resultado);
        const QVariant found = BuscaCampo(tabela, campo, chave, condicao, valor);
        // Nullness is compared first because toString() of a null variant is empty and could pass
        // for an empty column.
        QCOMPARE(found.isNull(), resultado.isNull());
        if (!resultado.isNull()) {
            QCOMPARE(found.toString(), resultado.toString());
            // The texts are equal even if a number came back as a string, so the type needs its
            // own check. Just the row expecting 902 gets here; any type but QString will do, since
            // the width of the number is left open.
            if (resultado.typeId() == QMetaType::Int)
                QVERIFY(found.typeId() != QMetaType::QString);
        }
    }

    // The key text is converted to the key column's type, as Oracle does: a text that is
    // not a number cannot be compared with a number column.
    void buscaCampoTextThatIsNoNumber()
    {
        // The "text key" row of buscaCampo_data passes "901" and finds its company, so it is the
        // content of the text that fails here, not its being a text.
        QVERIFY_THROWS_EXCEPTION(est03::db::DbError, BuscaCampo(u"KELDA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s,
                                                                u"CODIGO_EMPRESA"_s, QString(), u"abc"_s));
    }

    void buscaCampoWithSeveralRowsGivesTheFirstDelivered()
    {
        // The expected name is read with the same unsorted select instead of being written down,
        // as SQL does not settle whether warehouse 11 or 12 comes first. What counts is that
        // several hits give one value and no error.
        const QVariant first = m_plant->scalar(u"SELECT NOME FROM KELDA_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = :1"_s, {902});
        QCOMPARE(BuscaCampo(u"KELDA_MAT.ALMOXARIFADO"_s, u"NOME"_s, u"CODIGO_EMPRESA"_s, QString(), 902), first);
    }

    // Table and column names become part of the statement and cannot be bound like the key value,
    // so they must be plain identifiers. The table may carry its owner, as in KELDA_FIS.EMPRESA;
    // an empty name is refused too.
    void buscaCampoTakesOnlyIdentifiers_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::newRow("statement in the table") << u"KELDA_FIS.EMPRESA; DELETE KELDA_FIS.EMPRESA"_s << u"RAZAO_SOCIAL"_s;
        QTest::newRow("sub-select in the column") << u"KELDA_FIS.EMPRESA"_s << u"(SELECT 1 FROM DUAL)"_s;
        QTest::newRow("empty column") << u"KELDA_FIS.EMPRESA"_s << QString();
    }
    void buscaCampoTakesOnlyIdentifiers()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 BuscaCampo(tabela, campo, u"CODIGO_EMPRESA"_s, QString(), 901));
        // Both companies from initTestCase() must still be there, which shows that the DELETE in
        // the first row never ran.
        QCOMPARE(m_plant->scalar(u"select count(*) from KELDA_FIS.EMPRESA"_s).toInt(), 2);
    }

    // The variant's type picks the column: the accepted number types fill NUMERO, dates fill DATA
    // and text fills CARACTER.
    void insereClausulaIn_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("linha");   // empty: the type is refused
        QTest::newRow("double 123") << QVariant(123.0) << u"NUMERO=123"_s;
        QTest::newRow("double fraction") << QVariant(2.5) << u"NUMERO=2.5"_s;
        QTest::newRow("int") << QVariant(-7) << u"NUMERO=-7"_s;
        QTest::newRow("short") << QVariant::fromValue<short>(5) << u"NUMERO=5"_s;
        QTest::newRow("float") << QVariant::fromValue<float>(1.5f) << u"NUMERO=1.5"_s;
        QTest::newRow("unsigned byte") << QVariant::fromValue<uchar>(200) << u"NUMERO=200"_s;
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << u"DATA=29/02/2024"_s;
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)))
                                       << u"DATA=29/02/2024 13:45:10"_s;
        QTest::newRow("text") << QVariant(u"Exportação 'x'"_s) << u"CARACTER=Exportação 'x'"_s;
        // From here on the values are refused for their type or for being null, not for their
        // size: 5 is accepted as short but not as ushort, qlonglong or signed char. The typed null
        // is a double, an accepted type, and is still turned down.
        QTest::newRow("bool") << QVariant(true) << QString();
        QTest::newRow("empty") << QVariant() << QString();
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << QString();
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << QString();
        QTest::newRow("64-bit integer") << QVariant(qlonglong(5)) << QString();
        QTest::newRow("64-bit unsigned") << QVariant(qulonglong(5)) << QString();
        QTest::newRow("32-bit unsigned") << QVariant(5u) << QString();
        QTest::newRow("word") << QVariant::fromValue<ushort>(5) << QString();
        QTest::newRow("signed byte") << QVariant::fromValue<signed char>(5) << QString();
        QTest::newRow("time") << QVariant(QTime(10, 0)) << QString();
        QTest::newRow("byte array") << QVariant(QByteArray("5")) << QString();
        QTest::newRow("list") << QVariant(QStringList{u"5"_s}) << QString();
    }
    void insereClausulaIn()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, linha);
        // The rows share key 3, so what the row before has stored must go first.
        LimpaClausulaIn(3);
        if (linha.isEmpty()) {
            // Written out as try and catch because the message is compared as well. QFAIL returns
            // from the test and throws nothing, so the handler cannot catch it.
            try {
                InsereClausulaIn(3, valor);
                QFAIL("the value was accepted");
            } catch (const std::invalid_argument &e) {
                QCOMPARE(QString::fromUtf8(e.what()), u"Tipo de dado inválido!"_s);
            }
            // A refused value must not leave a half-filled row behind.
            QVERIFY(listRows(3).isEmpty());
        } else {
            InsereClausulaIn(3, valor);
            QCOMPARE(listRows(3), QStringList{linha});
        }
    }

    void limpaClausulaInClearsOnlyItsKey()
    {
        // Both lists are emptied first, so the counts below do not depend on what ran earlier.
        LimpaClausulaIn(1);
        LimpaClausulaIn(2);
        InsereClausulaIn(1, 10.0);
        InsereClausulaIn(1, 11.0);
        InsereClausulaIn(2, u"X"_s);
        LimpaClausulaIn(1);
        QVERIFY(listRows(1).isEmpty());
        QCOMPARE(listRows(2), QStringList{u"CARACTER=X"_s});
        // A list travels as a sub-select on its key.
        InsereClausulaIn(1, 901);
        // The rows were stored through "Data_Base" and are read here through the plant. The list
        // holds just 901, so the outer select finds one name.
        const QVariant name = m_plant->scalar(
            u"select RAZAO_SOCIAL from KELDA_FIS.EMPRESA where CODIGO_EMPRESA in "
            "(select NUMERO from KELDA.CLAUSULA_IN where CHAVE = 1)"_s);
        QCOMPARE(name.toString(), u"Frigorífico Ação"_s);
    }

    void empresaAtualFollowsTheSession()
    {
        // The company is session state kept by the package, and it stays at 902 after this test; a
        // later test that needs another one has to set it itself.
        m_plant->exec(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:1); END;"_s, {902});
        const QVariant v = EmpresaAtual();
        QCOMPARE(v.typeId(), int(QMetaType::Int));
        QCOMPARE(v.toInt(), 902);
    }

    void dataHoraServidorReadsTheServerClock()
    {
        est03::datetime::setClockShiftSeconds(3 * 3600);
        const QDateTime server = DataHoraServidor();
        // The shift is taken back before anything is checked, because a failing check returns and
        // would leave the clock shifted for later tests. It also has to happen before localNow()
        // is read for the comparison.
        est03::datetime::setClockShiftSeconds(0);
        // With the server read at 13:00:00 and the local clock now at 10:00:02, the drift is -2.
        // An ignored shift would give about -10800. The 5 seconds allow for the time between the
        // two readings.
        const qint64 drift = est03::datetime::localNow().addSecs(3 * 3600).secsTo(server);
        QVERIFY2(qAbs(drift) <= 5, qPrintable(server.toString(Qt::ISODate)));
    }

    void usuarioBanco()
    {
        // First the user the handle came with, then a name set in small letters, which
        // UsuarioBanco() must give in capitals.
        QCOMPARE(UsuarioBanco(), plantdb::databaseUser(m_plant->handle()));
        plantdb::setDatabaseUser(m_plant->handle(), u"operador"_s);
        QCOMPARE(UsuarioBanco(), u"OPERADOR"_s);
    }

    void logotipoEmpresa()
    {
        // Has to be 901, the company whose row setLogo() writes; the session may still be at 902
        // from an earlier test.
        m_plant->exec(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:1); END;"_s, {901});
        setLogo(QByteArray());
        QVERIFY(LogotipoEmpresa().isNull());

        // Width and height differ so that a swap would show. BMP keeps colours exactly, which
        // allows the pixel to be compared without a tolerance.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "BMP"));
        setLogo(bmp);
        const QImage logo = LogotipoEmpresa();
        QCOMPARE(logo.size(), QSize(4, 3));
        QCOMPARE(logo.pixelColor(1, 1), QColor(Qt::red));

        // Bytes that cannot be decoded give a null image, the same answer as for a NULL logo and,
        // below, for a company that has no row.
        setLogo(QByteArray("not a picture"));
        QVERIFY(LogotipoEmpresa().isNull());

        m_plant->exec(u"BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:1); END;"_s, {777});   // no such company
        QVERIFY(LogotipoEmpresa().isNull());
    }
};

QTEST_MAIN(TestKelda)
#include "tst_kelda.moc"
