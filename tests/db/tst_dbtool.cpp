/*
 * Starts the real command-line program as a child process and compares its exit code, output and
 * error text. Each test gets its own plant file, so rows do not carry over from one test to the
 * next. Within a test the runs share that file: what one run inserts with --write, a later run
 * reads back. The tests go through run(), which sets the zones in the child's environment and
 * leaves this process as it was.
 */
#include "TestPlant.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// est03-dbtool query, run as the plant's IT person runs it.
class TestDbtoolQuery : public QObject
{
    Q_OBJECT

private slots:
    // Also runs before each row of failures, but after failures_data, so the table cannot know the
    // file's path.
    void init() { m_plant = std::make_unique<TestPlant>(TestPlant::Options{.connection = QString()}); }
    void cleanup() { m_plant.reset(); }

    void bindsEachFormAndPrintsRows();
    void datesOnTheDayDaylightSavingBegan();
    void planShowsTheIndexAndRunsNothing();
    void sysdateInThePlantZone();
    void failures_data();
    void failures();

private:
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    // zone becomes the child's TZ and plantZone its EST03_PLANT_ZONE. Left empty, either one keeps
    // whatever this process inherited.
    Run run(const QStringList &args, const QString &zone = QString(), const QString &plantZone = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!zone.isEmpty())
            env.insert(u"TZ"_s, zone);
        if (!plantZone.isEmpty())
            env.insert(u"EST03_PLANT_ZONE"_s, plantZone);
        // A shift inherited from the caller's environment would move SYSDATE and upset
        // sysdateInThePlantZone.
        env.remove(u"EST03_CLOCK_SHIFT_SECONDS"_s);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EST03_DBTOOL), QStringList{u"query"_s} + args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    std::unique_ptr<TestPlant> m_plant;
};

void TestDbtoolQuery::bindsEachFormAndPrintsRows()
{
    const QString insert = u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, "
                           "NUMERO_REFERENCIA_CLIENTE, DATA_EMISSAO) VALUES (:ID, :EMP, :DESCR, :REF, :DATA)"_s;
    // One value of each form: whole number, decimal, text with a tab and accents, empty, and date
    // with time. The lower-case data must still find :DATA.
    Run r = run({m_plant->path(), insert, u"--param"_s, u"ID=5"_s, u"--param"_s, u"EMP=1.5"_s, u"--param"_s,
                 u"DESCR=Pedido\tção"_s, u"--param"_s, u"REF="_s, u"--param"_s, u"data=01/02/2024 10:20:30"_s, u"--write"_s});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, u"1 row(s) affected\n"_s);
    // Here the form of the value decides, not the column: 007 is bound as a number and reads back
    // from the text column as 7.
    r = run({m_plant->path(), insert, u"--param"_s, u"ID=6"_s, u"--param"_s, u"EMP=2"_s, u"--param"_s,
             u"DESCR=007"_s, u"--param"_s, u"REF=x"_s, u"--param"_s, u"DATA=29/02/2024"_s, u"--write"_s});
    QCOMPARE(r.code, 0);

    r = run({m_plant->path(),
             u"SELECT ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, NUMERO_REFERENCIA_CLIENTE, DATA_EMISSAO, "
             "TRUNC(DATA_EMISSAO) DIA FROM KELDA_VEN.ORDEM_VENDA WHERE DATA_EMISSAO >= :DESDE ORDER BY 1"_s,
             u"--param"_s, u"DESDE=01/01/2024"_s});
    // The error text is compared before the code and the output, so a failing run shows the tool's
    // own message.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Tabs separate the columns, so the tab inside DESCRICAO is printed as \t. The empty REF
    // leaves an empty column, and a date at midnight is printed without a time.
    QCOMPARE(r.out, u"ID_ORDEM_VENDA\tCODIGO_EMPRESA\tDESCRICAO\tNUMERO_REFERENCIA_CLIENTE\tDATA_EMISSAO\tDIA\n"
                    "5\t1.5\tPedido\\tção\t\t01/02/2024 10:20:30\t01/02/2024\n"
                    "6\t2\t7\tx\t29/02/2024\t29/02/2024\n"_s);

    // a bound date echoed stays a date; a text of digits equals the number bound
    r = run({m_plant->path(), u"SELECT :D D, :T T FROM DUAL WHERE '42' = :N"_s, u"--param"_s, u"D=01/02/2024"_s,
             u"--param"_s, u"T=01/02/2024 10:20:30"_s, u"--param"_s, u"N=42"_s});
    QCOMPARE(r.err, QString());
    // The row appears only if '42' = :N holds, although N is bound as a number.
    QCOMPARE(r.out, u"D\tT\n01/02/2024\t01/02/2024 10:20:30\n"_s);
}

// SYSDATE is the plant's time, not the workstation's: here 26 hours apart.
void TestDbtoolQuery::sysdateInThePlantZone()
{
    const QString sql = u"SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') NOW FROM DUAL"_s;
    // Read before the child starts, so the child's time can only be later, by its start-up.
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // The sign in Etc/GMT+12 is reversed: it lies 12 hours behind UTC. Kiritimati is 14 hours
    // ahead, which makes the 26.
    const Run plant = run({m_plant->path(), sql}, u"Etc/GMT+12"_s, u"Pacific/Kiritimati"_s);
    QCOMPARE(plant.err, QString());
    // Section 1 is the second line of the output, the first row under the column names.
    const QDateTime read = QDateTime::fromString(plant.out.section(u'\n', 1, 1), u"dd/MM/yyyy HH:mm"_s);
    QVERIFY2(read.isValid(), qPrintable(plant.out));
    // UTC's date and time are put in a local date-time so that both sides are of the same kind.
    // The 180 seconds cover the seconds that the format drops and the child's start-up.
    QVERIFY(qAbs(QDateTime(utc.date(), utc.time()).addSecs(14 * 3600).secsTo(read)) < 180);

    // With no plant zone passed, SYSDATE follows the child's own TZ, 12 hours behind UTC.
    const Run workstation = run({m_plant->path(), sql}, u"Etc/GMT+12"_s);
    const QDateTime local = QDateTime::fromString(workstation.out.section(u'\n', 1, 1), u"dd/MM/yyyy HH:mm"_s);
    QVERIFY(qAbs(QDateTime(utc.date(), utc.time()).addSecs(-12 * 3600).secsTo(local)) < 180);

    // An unknown zone must stop the tool. Falling back to another zone would print a believable
    // but wrong time.
    const Run unknown = run({m_plant->path(), sql}, QString(), u"Mars/Olympus_Mons"_s);
    QCOMPARE(unknown.code, 2);
    QVERIFY2(unknown.err.contains(u"Mars/Olympus_Mons"_s), qPrintable(unknown.err));
    QCOMPARE(unknown.out, QString());
}

void TestDbtoolQuery::datesOnTheDayDaylightSavingBegan()
{
    // In Brazil 15/10/2017 and 04/11/2018 had no local midnight; the dates stay whole.
    const QString zone = u"America/Sao_Paulo"_s;
    // São Paulo's clocks went from 00:00 straight to 01:00 that night, so 00:30 has to be stored
    // without passing through local time.
    Run r = run({m_plant->path(),
                 u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DATA_EMISSAO) "
                 "VALUES (7, 1, :DATA)"_s,
                 u"--param"_s, u"DATA=15/10/2017 00:30:00"_s, u"--write"_s},
                zone);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // E subtracts the bound day from the truncated column. It is 0 only if both are the same whole
    // day; an hour's slip in either would leave a fraction.
    r = run({m_plant->path(),
             u"SELECT TO_DATE('15/10/2017', 'DD/MM/YYYY') A, DATE '2017-10-15' B, DATE '2018-11-04' C, "
             "DATA_EMISSAO D, TRUNC(DATA_EMISSAO) - :DIA E "
             "FROM KELDA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 7"_s,
             u"--param"_s, u"DIA=15/10/2017"_s},
            zone);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, u"A\tB\tC\tD\tE\n15/10/2017\t15/10/2017\t04/11/2018\t15/10/2017 00:30:00\t0\n"_s);
}

// --plan: the engine's plan with the bound values; the statement itself does not run.
void TestDbtoolQuery::planShowsTheIndexAndRunsNothing()
{
    Run r = run({m_plant->path(),
                 u"SELECT IT.ID_ORDEM_VENDA FROM KELDA_PCP.ITEM_TABELA_PCP IT "
                 "JOIN KELDA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA "
                 "WHERE IT.ID_TABELA_PCP = :T AND IT.SEQUENCIAL_PRODUTO = :P"_s,
                 u"--param"_s, u"T=1"_s, u"--param"_s, u"P=2"_s, u"--plan"_s});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Both conditions must appear in the index search. With ID_TABELA_PCP alone the engine would
    // read all the items of a table to find one product.
    QVERIFY2(r.out.contains(u"SEARCH IT USING INDEX KELDA_PCP__ITEM_TABELA_PCP_TABELA (ID_TABELA_PCP=? AND "
                            "SEQUENCIAL_PRODUTO=?)\n"_s),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(u"SEARCH OV USING INTEGER PRIMARY KEY"_s), qPrintable(r.out));

    // The DELETE below needs a row it would remove, or the final count would prove nothing.
    QCOMPARE(run({m_plant->path(), u"INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA) VALUES (3)"_s,
                  u"--write"_s}).code,
             0);
    r = run({m_plant->path(), u"DELETE FROM KELDA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA > :N"_s, u"--param"_s, u"N=0"_s,
             u"--plan"_s});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(u"SEARCH KELDA_VEN__ORDEM_VENDA USING INTEGER PRIMARY KEY"_s), qPrintable(r.out));
    // Still 1, although ID 3 satisfies the condition > 0: the DELETE was planned and not run.
    r = run({m_plant->path(), u"SELECT COUNT(*) N FROM KELDA_VEN.ORDEM_VENDA"_s});
    QCOMPARE(r.out, u"N\n1\n"_s);
}

// Code 2 marks a call refused for its arguments or its file, code 1 a statement that failed. The
// message is a part of the error text, not the whole of it.
void TestDbtoolQuery::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("no statement") << QStringList{u"FILE"_s} << 2 << u"usage"_s;
    QTest::newRow("missing file") << QStringList{u"/nao/existe.db"_s, u"SELECT 1 FROM DUAL"_s} << 2 << u"no such file"_s;
    QTest::newRow("unknown parameter") << QStringList{u"FILE"_s, u"SELECT 1 FROM DUAL"_s, u"--param"_s, u"X=1"_s} << 2
                                       << u":X"_s;
    QTest::newRow("malformed parameter") << QStringList{u"FILE"_s, u"SELECT :X FROM DUAL"_s, u"--param"_s, u"X"_s} << 2
                                         << u"NAME=VALUE"_s;
    // The opposite of the unknown parameter above: the statement names X and no value is given,
    // which counts as a failure of the statement, so code 1.
    QTest::newRow("parameter without value") << QStringList{u"FILE"_s, u"SELECT :X FROM DUAL"_s} << 1 << u"'X'"_s;
    QTest::newRow("engine error") << QStringList{u"FILE"_s, u"SELECT NADA FROM DUAL"_s} << 1 << u"no such column: NADA"_s;
}

void TestDbtoolQuery::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Replaces FILE wherever it occurs in an argument, so a statement in the table must not
    // contain that word in capitals.
    args.replaceInStrings(u"FILE"_s, m_plant->path());
    const Run r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing may reach the output on failure, not even column names: a script reading it would
    // take them for a result.
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestDbtoolQuery)
#include "tst_dbtool.moc"
