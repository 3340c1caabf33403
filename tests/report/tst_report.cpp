#include "LayoutBuilder.h"
#include "ModalDriver.h"
#include "TestPlant.h"

#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/SubReport.h"

#include "platform/report/Document.h"
#include "platform/report/Format.h"
#include "platform/report/Generator.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <set>

using namespace est03::report;
using namespace layout;
using namespace Qt::Literals::StringLiterals;

namespace {

// The logo, made afresh each time, as a handler that reads it from the database gets it.
QImage freshLogo()
{
    return logo(QSize(40, 20), QColor(30, 60, 150), QRect(5, 5, 10, 10));
}

QString allPages(const Document &doc)
{
    QString out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out += Document::dump(*doc.page(i));
    return out;
}

// Items of a page that print exactly this text.
std::vector<DrawItem> textItems(const Page &page, const QString &text)
{
    std::vector<DrawItem> out;
    for (const DrawItem &it : page.items) {
        if (it.kind == ItemKind::Text && it.text == text)
            out.push_back(it);
    }
    return out;
}

double topOf(const Page &page, const QString &text)
{
    const auto items = textItems(page, text);
    return items.empty() ? -1 : items.front().rect.top();
}

// Stock rows over two lines of products; tags of some products. Dates are day counts.
void fillFixture(TestPlant &fx)
{
    fx.run(u"CREATE TABLE ESTOQUE_TESTE (ORD INTEGER, LINHA_ID INTEGER, LINHA TEXT, COD TEXT, DESCR TEXT,"
            " DATA DATE, CAIXAS INTEGER, PESO REAL, OBS TEXT, USUARIO TEXT);"
            "CREATE TABLE ETIQUETA_TESTE (ORD INTEGER, NUMERO INTEGER);"_s);
    // Line 1: two rows of 15/03/2023 at different hours (one printed date), then a product
    // with a long remark.
    fx.run(u"INSERT INTO ESTOQUE_TESTE VALUES"
            " (1, 1, 'Bovinos', '100', 'Picanha', 45000.25, 3, 1234.5678, NULL, 'ana'),"
            " (2, 1, 'Bovinos', '100', 'Picanha', 45000.75, 0, 10, NULL, 'ana'),"
            " (3, 1, 'Bovinos', '200', 'Alcatra', 45001.5, 2, 20.5,"
            "  'Caixas com etiqueta refeita depois da pesagem na expedição', 'ana');"_s);
    // Line 2: a small date group that has to move whole to the next page, then a long run
    // of one product that flows over a page break.
    fx.run(u"INSERT INTO ESTOQUE_TESTE VALUES"
            " (4, 2, 'Suínos', '300', 'Lombo', 45002, 5, 7.25, NULL, 'ana'),"
            " (5, 2, 'Suínos', '300', 'Lombo', 45002, 1, 1, NULL, 'ana'),"
            " (6, 2, 'Suínos', '310', 'Pernil', 45002, 1, 2, NULL, 'ana'),"
            " (7, 2, 'Suínos', '310', 'Pernil', 45002, 1, 2, NULL, 'ana');"_s);
    for (int i = 0; i < 24; ++i) {
        const QByteArray sql = "INSERT INTO ESTOQUE_TESTE VALUES (" + QByteArray::number(10 + i)
                               + ", 2, 'Suínos', '400', 'Costela', 45003, 1, 1.5, NULL, 'ana')";
        fx.run(QString::fromUtf8(sql));
    }
    // Tags of the first row (six: two lines of four columns) and of the third (one).
    fx.run(u"INSERT INTO ETIQUETA_TESTE VALUES (1, 1001), (1, 1002), (1, 1003), (1, 1004),"
            " (1, 1005), (1, 1006), (3, 2001);"_s);
}

// The layout under test: every kind of band and element the stock layouts use.
struct Layout
{
    est03::db::Query main;
    est03::db::Query tags;
    DBPipeline mainPipe{&main, u"ppDBPipeline_Teste"_s};
    DBPipeline tagsPipe{&tags, u"ppDBPipeline_TesteAna"_s};
    Report report;
    int headerRuns = 0;
    int detailRuns = 0;

    Layout()
    {
        main.setSqlText(u"SELECT * FROM ESTOQUE_TESTE ORDER BY ORD"_s);
        tags.setSqlText(u"SELECT NUMERO FROM ETIQUETA_TESTE WHERE ORD = :ORD ORDER BY NUMERO"_s);

        report.setName(u"ppReport_Teste"_s);
        report.pageSetup().setCustomPaper(120, 140);
        report.pageSetup().marginLeft = report.pageSetup().marginRight = 5;
        report.pageSetup().marginTop = report.pageSetup().marginBottom = 5;
        report.setPipeline(&mainPipe);
        report.clock = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };

        Band &h = report.pageHeader();
        h.setHeight(19.5);
        h.setStretch(true);
        auto *logo = h.add<Image>(u"ppImage1"_s);
        logo->setGeometry(0, 0, 20, 8);
        auto *title = label(h, u"lblTitulo"_s, {30, 0, 80, 6}, {}, Qt::AlignRight, arial(12, true));
        line(h, u"ppLine1"_s, {0, 8, 110, 1});
        label(h, u"lblSIF"_s, {0, 9, 10, 3.5}, u"SIF:"_s, Qt::AlignRight, arial(8, false, true));
        auto *sif = h.add<Memo>(u"mmSIF"_s);
        sif->setGeometry(11, 9, 60, 3.5);
        auto *check = h.add<CheckBox>(u"ppCheckBox1"_s);
        check->setGeometry(75, 9, 3, 3);
        label(h, u"lblDisponivel"_s, {79, 9, 31, 3.5}, u"Disponíveis"_s);
        const struct { const char16_t *name, *text; double left, width; Qt::Alignment align; } captions[] = {
            {u"capCod", u"Cód.", 0, 12, Qt::AlignRight}, {u"capDescr", u"Descrição", 14, 30, Qt::AlignLeft},
            {u"capCx", u"Cx", 46, 12, Qt::AlignRight},   {u"capKg", u"Kg", 60, 20, Qt::AlignRight},
            {u"capObs", u"Obs", 82, 28, Qt::AlignLeft}};
        for (const auto &c : captions)
            label(h, QString::fromUtf16(c.name), {c.left, 14, c.width, 3.5}, QString::fromUtf16(c.text), c.align)
                ->setShiftRelativeTo(sif);
        line(h, u"ppLine2"_s, {0, 18, 110, 1})->setShiftRelativeTo(sif);
        h.beforePrint = [this, logo, title, sif, check](Band &) {
            ++headerRuns;
            logo->setPicture(freshLogo());
            title->setCaption(u"Estoque de Teste (Analítico)"_s);
            sif->setText(u"1234 - Frigorífico Central, 5678 - Entreposto Sul, 9012 - Unidade Norte"_s);
            check->setChecked(true);
        };

        Group &byLine = report.addGroup(u"ppGroupLinha"_s);
        byLine.setBreakField(u"LINHA_ID"_s);
        label(byLine.header(), u"lblLinha"_s, {0, 0.5, 12, 4}, u"Linha"_s);
        field(byLine.header(), u"dbLinha"_s, u"LINHA"_s, {14, 0.5, 40, 4}, {}, Qt::AlignLeft, arial(8, true));
        line(byLine.header(), u"ppLine3"_s, {0, 0, 110, 5})->setPosition(LinePosition::Bottom);
        byLine.header().setHeight(5);

        Group &byDate = report.addGroup(u"ppGroupData"_s);
        byDate.setBreakOnText(field(byDate.header(), u"dbData"_s, u"DATA"_s, {14, 0, 30, 4}, u"dd/mm/yyyy"_s));
        byDate.setKeepTogether(true);
        byDate.header().setHeight(4);

        Band &d = report.detail();
        d.setHeight(8.5);
        d.setStretch(true);
        auto *shade = d.add<Shape>(u"shpAmarelo"_s);
        shade->setGeometry(46, 0, 36, 4);
        shade->setBrushColor(QColor(255, 255, 128));
        shade->setPenWidth(0);
        field(d, u"dbCod"_s, u"COD"_s, {0, 0, 12, 4}, {}, Qt::AlignRight)->setSuppressRepeatedValues(true);
        field(d, u"dbDescr"_s, u"DESCR"_s, {14, 0, 30, 4});
        field(d, u"dbCaixas"_s, u"CAIXAS"_s, {46, 0, 12, 4}, u"#,0;-#,0"_s, Qt::AlignRight)->setBlankWhenZero(true);
        field(d, u"dbPeso"_s, u"PESO"_s, {60, 0, 20, 4}, u"#,0.000;-#,0.000"_s, Qt::AlignRight)->setBlankWhenZero(true);
        auto *obs = field(d, u"dbObs"_s, u"OBS"_s, {82, 0, 28, 4});
        obs->setWordWrap(true);
        auto *list = d.add<SubReport>(u"ppSRTeste"_s);
        list->setGeometry(0, 4.5, 110, 4);
        list->setShiftRelativeTo(obs);
        list->setPipeline(&tagsPipe);
        list->setColumns({5.0, 32.5, 60.0, 87.5}, 27.5);
        label(list->title(), u"lblEtiquetas"_s, {0, 0, 30, 3.5}, u"Etiquetas"_s, Qt::AlignLeft, arial(7, true));
        list->title().setHeight(3.5);
        label(list->columnHeader(), u"lblEtiqueta"_s, {0, 0, 20, 3.5}, u"Etiqueta"_s, Qt::AlignLeft, arial(7));
        list->columnHeader().setHeight(3.5);
        field(list->detail(), u"dbNumero"_s, u"NUMERO"_s, {0, 0, 20, 3.5}, {}, Qt::AlignLeft, arial(7));
        list->detail().setHeight(3.5);
        d.beforePrint = [this](Band &) {
            ++detailRuns;
            tags.close();
            tags.paramByName(u"ORD"_s).setFloat(mainPipe.value(u"ORD"_s).toDouble());
            tags.open();
        };

        auto addTotals = [](Band &band, const QString &prefix, Group *reset) {
            total(band, prefix + u"Cx"_s, u"CAIXAS"_s, {46, 0.5, 12, 4}, u"#,0;-#,0"_s, reset, arial(8, true))
                ->setBlankWhenZero(true);
            total(band, prefix + u"Kg"_s, u"PESO"_s, {60, 0.5, 20, 4}, u"#,0.000;-#,0.000"_s, reset, arial(8, true));
            total(band, prefix + u"Linhas"_s, {}, {82, 0.5, 10, 4}, u"#,0;-#,0"_s, reset)
                ->setTotalKind(TotalKind::Count);
        };
        Band &lineFooter = byLine.footer();
        lineFooter.setHeight(5);
        line(lineFooter, u"ppLine4"_s, {0, 0, 110, 1});
        label(lineFooter, u"lblTotalLinha"_s, {0, 0.5, 40, 4}, u"Total da linha"_s);
        addTotals(lineFooter, u"totLinha"_s, &byLine);
        byDate.footer().setHeight(5);
        addTotals(byDate.footer(), u"totData"_s, &byDate);

        Band &s = report.summary();
        s.setHeight(6);
        label(s, u"lblTotalGeral"_s, {0, 0.5, 40, 4}, u"Total Geral"_s, Qt::AlignLeft, arial(8, true));
        addTotals(s, u"totGeral"_s, nullptr);

        report.pageFooter().setHeight(5);
        stockFooter(report.pageFooter(), 110, {0, 0.5, 20, 4}, {22, 0.5, 30, 4}, {60, 0.5, 50, 4});
    }
};

// A small page (40 mm of body) for the page-breaking rules: groups of GRP with a 6 mm
// header, 4 mm rows, and each row's tags listed under a title and captions.
struct BreakingLayout
{
    est03::db::Query main;
    est03::db::Query tags;
    DBPipeline mainPipe{&main, u"ppDBPipeline_Quebra"_s};
    DBPipeline tagsPipe{&tags, u"ppDBPipeline_QuebraAna"_s};
    Report report;

    BreakingLayout()
    {
        main.setSqlText(u"SELECT * FROM QUEBRA_TESTE ORDER BY ORD"_s);
        tags.setSqlText(u"SELECT NUMERO FROM QUEBRA_ETIQUETA WHERE ORD = :ORD ORDER BY NUMERO"_s);
        report.setPipeline(&mainPipe);
        report.setRecordPlacements(true);
        report.pageSetup().setCustomPaper(100, 60);
        PageSetup &ps = report.pageSetup();
        ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginBottom = 5;
        report.pageHeader().setHeight(5);
        label(report.pageHeader(), u"lblCab"_s, {0, 0, 90, 4}, u"Cabeçalho"_s);
        Group &g = report.addGroup(u"Grupo"_s);
        g.setBreakField(u"GRP"_s);
        label(g.header(), u"lblGrupo"_s, {0, 0.5, 12, 4}, u"Grupo"_s);
        field(g.header(), u"dbGrupo"_s, u"GRP"_s, {14, 0.5, 20, 4});
        g.header().setHeight(6);
        Band &d = report.detail();
        d.setHeight(4);
        d.setStretch(true);
        field(d, u"dbOrd"_s, u"ORD"_s, {0, 0, 20, 4});
        auto *list = d.add<SubReport>(u"srEtiquetas"_s);
        list->setGeometry(0, 4, 90, 7);
        list->setPipeline(&tagsPipe);
        label(list->title(), u"lblEtiquetas"_s, {0, 0, 30, 3.5}, u"Etiquetas"_s);
        list->title().setHeight(3.5);
        label(list->columnHeader(), u"lblNumero"_s, {0, 0, 20, 3.5}, u"Número"_s);
        list->columnHeader().setHeight(3.5);
        field(list->detail(), u"dbNumero"_s, u"NUMERO"_s, {0, 0, 20, 3.5});
        list->detail().setHeight(3.5);
        d.beforePrint = [this](Band &) {
            tags.close();
            tags.paramByName(u"ORD"_s).setFloat(mainPipe.value(u"ORD"_s).toDouble());
            tags.open();
        };
        report.pageFooter().setHeight(5);
        auto *pages = report.pageFooter().add<SystemVariable>(u"sysPagina"_s);
        pages->setGeometry(40, 0.5, 50, 4);
        pages->setVariable(SystemVariableKind::PageSetDesc);
    }
};

QString pageText(const Page &page)
{
    QStringList texts;
    for (const DrawItem &it : page.items) {
        if (it.kind == ItemKind::Text)
            texts << it.text;
    }
    return texts.join(u'|');
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numberFormats_data();
    void numberFormats();
    void dateFormats_data();
    void dateFormats();

    void layoutMatchesGolden();
    void bandsGroupsAndTotals();
    void walkMeetsThePrintedBandsAndTotals();
    void pageBreaksAndSuppressedValues();
    void suppressionRestartsWithItsGroup_data();
    void suppressionRestartsWithItsGroup();
    void subReportFlowsInColumns();
    void shiftAndStretch();
    void pdfHoldsTextAndOneLogo();
    void printerGetsTheSamePages();
    void printGoesToTheReportsDevice();
    void handlerErrorLeavesProduce();
    void emptyPipelinePrintsFrame();
    void spilledPagesReadBackTheSame();
    void headingsKeepWithTheirRows_data();
    void headingsKeepWithTheirRows();
    void listInPiecesKeepsThePages_data();
    void listInPiecesKeepsThePages();
    void longMemoEndsWithWhatItLeavesOut();
    void clippedTextsAreRecorded();
    void previewPageEqualsPrintedPage();

private:
    std::unique_ptr<TestPlant> m_fx;
    std::unique_ptr<Layout> m_layout;
    std::shared_ptr<Document> m_doc;
    QTemporaryDir m_out;
};

void TestReport::initTestCase()
{
    // The pages are measured at the engine's own resolution; the fonts must be the
    // metric-compatible ones that every machine of ours has.
    const QFontInfo info(QFont(u"Arial"_s, 8));
    QVERIFY2(info.family().contains(u"Liberation Sans"_s) || info.family() == u"Arial"_s, qPrintable(info.family()));
}

void TestReport::init()
{
    // The format tables need no database.
    const QByteArray fn = QTest::currentTestFunction();
    if (fn == "numberFormats" || fn == "dateFormats")
        return;
    m_fx = std::make_unique<TestPlant>(TestPlant::scratch());
    fillFixture(*m_fx);
    m_layout = std::make_unique<Layout>();
}

void TestReport::cleanup()
{
    m_doc.reset();
    m_layout.reset();
    m_fx.reset();
    setPageStoreMemoryBound(4ll * 1024 * 1024);
}

void TestReport::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    QTest::newRow("weight") << 1234.567 << u"#,0.000;-#,0.000"_s << u"1.234,567"_s;
    QTest::newRow("weight negative") << -1234.567 << u"#,0.000;-#,0.000"_s << u"-1.234,567"_s;
    QTest::newRow("weight millions") << 1234567.8 << u"#,0.000;-#,0.000"_s << u"1.234.567,800"_s;
    QTest::newRow("count rounds half up") << 2.5 << u"#,0;-#,0"_s << u"3"_s;
    QTest::newRow("count negative half") << -1234.5 << u"#,0;-#,0"_s << u"-1.235"_s;
    QTest::newRow("binary noise") << 2.675 << u"#,0.00;-#,0.00"_s << u"2,68"_s;
    QTest::newRow("carry into thousands") << 999.9996 << u"#,0.000;-#,0.000"_s << u"1.000,000"_s;
    QTest::newRow("average one decimal") << 12.25 << u"#,0.0;-#,0.0"_s << u"12,3"_s;
    QTest::newRow("zero") << 0.0 << u"#,0.00;-#,0.00"_s << u"0,00"_s;
    QTest::newRow("negative rounding to zero") << -0.0004 << u"#,0.000;-#,0.000"_s << u"0,000"_s;
    QTest::newRow("small fraction") << 0.05 << u"#,0.00;-#,0.00"_s << u"0,05"_s;
    QTest::newRow("one section negative") << -5.0 << u"#,0"_s << u"-5"_s;
    QTest::newRow("zero section") << 0.0 << u"#,0;-#,0;zero"_s << u"zero"_s;
    QTest::newRow("literal prefix") << 1234.0 << u"Total:,0"_s << u"Total:1.234"_s;
    QTest::newRow("optional decimals") << 1.5 << u"0.##"_s << u"1,5"_s;
    QTest::newRow("no grouping") << 1234.5 << u"0.0"_s << u"1234,5"_s;
}

void TestReport::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(value, format), text);
}

void TestReport::dateFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("text");

    const QDateTime dt(QDate(2023, 3, 15), QTime(14, 7, 30));
    QTest::newRow("date-time value") << QVariant(dt) << u"dd/mm/yyyy"_s << false << u"15/03/2023"_s;
    QTest::newRow("emission") << QVariant(dt) << u"dd/mm/yyyy hh:nn"_s << false << u"15/03/2023 14:07"_s;
    QTest::newRow("mm after hour is minutes") << QVariant(dt) << u"hh:mm"_s << false << u"14:07"_s;
    QTest::newRow("day count") << QVariant(45000.0) << u"dd/mm/yyyy"_s << false << u"15/03/2023"_s;
    QTest::newRow("day count with time") << QVariant(45000.75) << u"dd/mm/yyyy hh:nn"_s << false << u"15/03/2023 18:00"_s;
    // Daylight saving once started at midnight here: the date must not move.
    QTest::newRow("midnight of a clock change") << QVariant(43023.0) << u"dd/mm/yyyy hh:nn"_s << false << u"15/10/2017 00:00"_s;
    QTest::newRow("date value") << QVariant(QDate(2024, 2, 29)) << QString() << false << u"29/02/2024"_s;
    QTest::newRow("date-time without format") << QVariant(dt) << QString() << false << u"15/03/2023 14:07:30"_s;
    QTest::newRow("null date") << QVariant() << u"dd/mm/yyyy"_s << true << QString();
    QTest::newRow("zero blank") << QVariant(0.0) << u"#,0;-#,0"_s << true << QString();
    QTest::newRow("zero text blank") << QVariant(u"0"_s) << QString() << true << QString();
    QTest::newRow("zero printed") << QVariant(0.0) << u"#,0;-#,0"_s << false << u"0"_s;
    QTest::newRow("text unchanged") << QVariant(u"Lote 7"_s) << QString() << true << u"Lote 7"_s;
    QTest::newRow("whole float without format") << QVariant(1234.0) << QString() << false << u"1234"_s;
}

void TestReport::dateFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, format, blankWhenZero), text);
}

void TestReport::layoutMatchesGolden()
{
    m_doc = m_layout->report.produce();
    const QString got = allPages(*m_doc);
    const QString goldenPath = QFINDTESTDATA("golden/layout.txt");
    if (qEnvironmentVariableIsSet("EST03_UPDATE_GOLDEN")) {
        QFile out(QStringLiteral(EST03_REPORT_TEST_DIR "/golden/layout.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(got.toUtf8());
        QSKIP("golden file written; review it");
    }
    QFile in(goldenPath);
    QVERIFY2(in.open(QIODevice::ReadOnly), "golden/layout.txt missing (EST03_UPDATE_GOLDEN=1 writes it)");
    const QStringList want = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList have = got.split(u'\n');
    for (int i = 0; i < qMin(want.size(), have.size()); ++i)
        QCOMPARE(have.at(i), want.at(i));
    QCOMPARE(have.size(), want.size());
}

void TestReport::bandsGroupsAndTotals()
{
    m_doc = m_layout->report.produce();
    QVERIFY(m_doc->complete());
    const auto p1 = m_doc->page(0);

    // Page header, line header, date header, detail, date footer, line footer.
    const double title = topOf(*p1, u"Estoque de Teste (Analítico)"_s);
    const double line = topOf(*p1, u"Bovinos"_s);
    const double date = topOf(*p1, u"15/03/2023"_s);
    const double row = topOf(*p1, u"Picanha"_s);
    QVERIFY(title >= 0 && title < line && line < date && date < row);

    // 15/03 at 06:00 and at 18:00 print the same date: one group, its footer sums both.
    QCOMPARE(textItems(*p1, u"15/03/2023"_s).size(), size_t(1));
    QVERIFY(!textItems(*p1, u"1.244,568"_s).empty());
    // The zero boxes of the second row print blank; the group's sum does not.
    QCOMPARE(textItems(*p1, u"0"_s).size(), size_t(0));
    // Footer totals restart: the second date group sums only its own row.
    const double firstFooter = topOf(*p1, u"1.244,568"_s);
    const double secondFooter = topOf(*p1, u"20,500"_s);
    QVERIFY(firstFooter > row && secondFooter > firstFooter);
    QCOMPARE(textItems(*p1, u"20,500"_s).size(), size_t(2));   // row and its date footer

    // The line footer sums the whole line, and then the grand total everything.
    const QString all = allPages(*m_doc);
    QVERIFY(all.contains(u"\"1.265,068\""_s));   // Bovinos
    QVERIFY(all.contains(u"\"48,250\""_s));      // Suínos: 7.25 + 1 + 2 + 2 + 24 x 1.5
    QVERIFY(all.contains(u"\"1.313,318\""_s));   // grand total
    QVERIFY(all.contains(u"\"31\""_s));          // rows counted in the summary

    // Every page says which page of how many it is; one header and footer per page.
    const int n = m_doc->pageCount();
    QVERIFY(n >= 3);
    for (int i = 0; i < n; ++i)
        QCOMPARE(textItems(*m_doc->page(i), u"Página %1 de %2"_s.arg(i + 1).arg(n)).size(), size_t(1));
    QCOMPARE(m_layout->headerRuns, n);
    QCOMPARE(m_layout->detailRuns, 31);
    // The user name of the page footer comes from the row; also on the last page.
    QCOMPARE(textItems(*m_doc->page(n - 1), u"ana"_s).size(), size_t(1));
}

// A walk meets the body bands that the printed run placed, in the same order, each after
// its handler, its footers holding the totals they print; it makes no page and leaves the
// printed run's record.
void TestReport::walkMeetsThePrintedBandsAndTotals()
{
    Report &r = m_layout->report;
    r.setRecordPlacements(true);
    m_doc = r.produce();
    using Banda = std::pair<BandKind, int>;
    const std::set<BandKind> corpo{BandKind::GroupHeader, BandKind::Detail, BandKind::GroupFooter, BandKind::Summary};
    std::vector<Banda> impressas;
    for (const PlacedBand &b : r.runRecord().placed)
        if (!b.repeat && !b.continued && corpo.count(b.kind))
            impressas.push_back({b.kind, b.group});
    const size_t colocadas = r.runRecord().placed.size();
    const int cabecalhos = m_layout->headerRuns;

    std::vector<Banda> andadas;
    QStringList quilos;
    r.walk([&](Band &b, int grupo) {
        andadas.push_back({b.kind(), grupo});
        for (const auto &e : b.elements())
            if (e->kind() == ElementKind::Total && e->name().endsWith(u"Kg"))
                quilos << QString::number(static_cast<const Total &>(*e).value(), 'f', 3);
    });
    QCOMPARE(andadas, impressas);
    QCOMPARE(m_layout->detailRuns, 62);
    QCOMPARE(m_layout->headerRuns, cabecalhos);
    QCOMPARE(r.runRecord().placed.size(), colocadas);
    QVERIFY(quilos.contains(u"1244.568"_s));   // the first date group
    QVERIFY(quilos.contains(u"1265.068"_s));   // Bovinos
    QVERIFY(quilos.contains(u"48.250"_s));     // Suínos
    QCOMPARE(quilos.last(), u"1313.318"_s);    // the summary
}

void TestReport::pageBreaksAndSuppressedValues()
{
    m_doc = m_layout->report.produce();
    const int n = m_doc->pageCount();

    // The repeated product code prints once per run of rows.
    QCOMPARE(textItems(*m_doc->page(0), u"100"_s).size(), size_t(1));

    // The "Costela" run flows over a page break: the first row on the new page shows the
    // suppressed code again, the other rows of that page do not.
    int costelaPages = 0;
    for (int i = 0; i < n; ++i) {
        const auto page = m_doc->page(i);
        const auto rows = textItems(*page, u"Costela"_s);
        if (rows.empty())
            continue;
        ++costelaPages;
        const auto codes = textItems(*page, u"400"_s);
        QCOMPARE(codes.size(), size_t(1));
        QCOMPARE(codes.front().rect.top(), rows.front().rect.top());
    }
    QVERIFY(costelaPages >= 2);

    // Keep-together: the 17/03 group (four rows) does not fit under line 1 and moves whole
    // to the next page; the line's header goes with it.
    int pageOf17 = -1;
    for (int i = 0; i < n && pageOf17 < 0; ++i) {
        if (!textItems(*m_doc->page(i), u"17/03/2023"_s).empty())
            pageOf17 = i;
    }
    QVERIFY(pageOf17 > 0);
    const auto page17 = m_doc->page(pageOf17);
    QVERIFY(!textItems(*page17, u"Lombo"_s).empty());
    QVERIFY(!textItems(*page17, u"Pernil"_s).empty());
    QVERIFY(textItems(*m_doc->page(pageOf17 - 1), u"Lombo"_s).empty());
}

void TestReport::suppressionRestartsWithItsGroup_data()
{
    QTest::addColumn<bool>("lineGroup");
    QTest::addColumn<int>("picanha");
    QTest::addColumn<int>("lombo");
    // A break of the inner (boxes) group prints the description again, unless the
    // comparison belongs to the line group.
    QTest::newRow("any group break") << false << 2 << 2;
    QTest::newRow("line group only") << true << 1 << 1;
}

void TestReport::suppressionRestartsWithItsGroup()
{
    QFETCH(bool, lineGroup);
    QFETCH(int, picanha);
    QFETCH(int, lombo);
    Report &r = m_layout->report;
    Group &boxes = r.addGroup(u"ppGroupCaixas"_s);
    boxes.setBreakField(u"CAIXAS"_s);
    auto *descr = r.find<DataField>(u"dbDescr"_s);
    QVERIFY(descr);
    descr->setSuppressRepeatedValues(true);
    if (lineGroup)
        descr->setSuppressionGroup(r.findGroup(u"ppGroupLinha"_s));
    const QString all = allPages(*r.produce());
    QCOMPARE(all.count(u"\"Picanha\""_s), picanha);
    QCOMPARE(all.count(u"\"Lombo\""_s), lombo);
}

void TestReport::subReportFlowsInColumns()
{
    m_doc = m_layout->report.produce();
    const auto p1 = m_doc->page(0);
    // Six tags of product 100: four on the first line at the column edges, two below.
    const double lefts[] = {5.0, 32.5, 60.0, 87.5};
    double firstLine = -1;
    for (int i = 0; i < 6; ++i) {
        const auto items = textItems(*p1, QString::number(1001 + i));
        QCOMPARE(items.size(), size_t(1));
        QCOMPARE(items.front().rect.left(), lefts[i % 4]);
        if (i == 0)
            firstLine = items.front().rect.top();
        QCOMPARE(items.front().rect.top(), firstLine + (i / 4) * 3.5);
    }
    // Captions over each of the four columns, under the list's title.
    const auto captions = textItems(*p1, u"Etiqueta"_s);
    QCOMPARE(captions.size(), size_t(4 + 4));   // rows 1 and 3
    QVERIFY(topOf(*p1, u"Etiquetas"_s) < captions.front().rect.top());
    QVERIFY(captions.front().rect.top() < firstLine);
    // Product 200's list is re-read from its reopened query: one tag.
    QCOMPARE(textItems(*p1, u"2001"_s).size(), size_t(1));
    // Rows without tags print no list.
    const QString all = allPages(*m_doc);
    QCOMPARE(all.count(u"\"Etiquetas\""_s), 2);
}

void TestReport::shiftAndStretch()
{
    m_doc = m_layout->report.produce();
    const auto p1 = m_doc->page(0);

    // The long remark wraps inside its 28 mm and pushes the tag list and the next band down.
    std::vector<DrawItem> remark;
    for (const DrawItem &it : p1->items) {
        // margin 5 + left 82; wrapped lines are one line high
        if (it.kind == ItemKind::Text && it.rect.left() == 87.0 && it.rect.height() < 3.4)
            remark.push_back(it);
    }
    QVERIFY(remark.size() >= 3);
    for (size_t i = 1; i < remark.size(); ++i)
        QVERIFY(remark[i].rect.top() > remark[i - 1].rect.top());
    const double remarkBottom = remark.back().rect.bottom();
    QVERIFY(topOf(*p1, u"2001"_s) > remarkBottom);

    // The SIF memo wraps to two lines: the column captions move down with it.
    const double sifTop = topOf(*p1, u"SIF:"_s);
    const double captionTop = topOf(*p1, u"Cód."_s);
    QVERIFY(captionTop - sifTop > 14 - 9 + 1);
}

void TestReport::pdfHoldsTextAndOneLogo()
{
    m_doc = m_layout->report.produce();
    const QString pdf = m_out.filePath(u"teste.pdf"_s);
    writePdf(*m_doc, pdf);

    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY2(text.waitForFinished(30000), "pdftotext did not run (poppler-utils)");
    QCOMPARE(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    const int n = m_doc->pageCount();
    for (int i = 1; i <= n; ++i)
        QVERIFY2(out.contains(u"Página %1 de %2"_s.arg(i).arg(n)), qPrintable(out));
    QVERIFY(out.contains(u"Estoque de Teste (Analítico)"_s));
    QVERIFY(out.contains(u"1.234,568"_s));
    QVERIFY(out.contains(u"06/05/2024 07:08"_s));
    QCOMPARE(out.count(u'\f'), n);

    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY(meta.contains(QRegularExpression(u"Pages:\\s+%1\\b"_s.arg(n))));
    QVERIFY2(meta.contains(QRegularExpression(u"Page size:\\s+340 x 397 pts"_s)), qPrintable(meta));

    // A fresh logo picture on every page, one image in the file.
    QProcess images;
    images.start(u"pdfimages"_s, {u"-list"_s, pdf});
    QVERIFY(images.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> objects;
    for (const QString &row : rows.mid(2)) {
        const QStringList cols = row.simplified().split(u' ');
        if (cols.size() > 11 && cols.at(2) == u"image"_s)
            objects.insert(cols.at(10));   // object number
    }
    QCOMPARE(rows.size() - 2, n);         // drawn on every page
    QCOMPARE(objects.size(), 1);          // held once
}

void TestReport::printerGetsTheSamePages()
{
    // The printer path (after the print dialog) draws through the same code: a printer
    // that writes its pages to a file, pages 2 to 3 only.
    m_doc = m_layout->report.produce();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_out.filePath(u"impressora.pdf"_s);
    printer.setOutputFileName(file);
    printDocument(*m_doc, printer, 2, 3);
    QProcess text;
    text.start(u"pdftotext"_s, {file, u"-"_s});
    QVERIFY(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(out.count(u'\f'), 2);
    QVERIFY(!out.contains(u"Página 1 de 3"_s));
    QVERIFY(out.contains(u"Página 2 de 3"_s) && out.contains(u"Página 3 de 3"_s));
    QVERIFY(out.contains(u"Total Geral"_s));
}

void TestReport::printGoesToTheReportsDevice()
{
    Report &r = m_layout->report;
    r.setDeviceType(DeviceType::PdfFile);
    r.setShowPrintDialog(false);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, printReport(r));   // no file name
    const QString file = m_out.filePath(u"dispositivo.pdf"_s);
    r.setTextFileName(file);
    QVERIFY(printReport(r));
    QVERIFY(QFileInfo(file).size() > 0);

    // The screen device shows the pages in a modal viewer window.
    r.setDeviceType(DeviceType::Screen);
    int shownPages = -1;
    ModalDriver viewerWindow([&](QWidget *dialog) {
        // The pages after the first are made while the window is up.
        if (auto *viewer = dialog->findChild<Viewer *>())
            if (QTest::qWaitFor([viewer] { return !viewer->producing(); }))
                shownPages = viewer->pageCount();
    });
    QVERIFY(printReport(r));
    QCOMPARE(shownPages, 3);
}

void TestReport::handlerErrorLeavesProduce()
{
    int details = 0;
    m_layout->report.detail().beforePrint = [&](Band &) {
        if (++details == 12)
            throw std::runtime_error("falha no evento");
    };
    Viewer viewer;
    viewer.setReport(&m_layout->report);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, viewer.produce());
    // What was made before the error stays in the viewer.
    QVERIFY(viewer.document());
    QVERIFY(!viewer.document()->complete());
    QVERIFY(viewer.pageCount() >= 1);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QVERIFY(!textItems(*viewer.document()->page(0), u"Picanha"_s).empty());
}

void TestReport::emptyPipelinePrintsFrame()
{
    m_fx->run(u"DELETE FROM ESTOQUE_TESTE"_s);
    m_doc = m_layout->report.produce();
    QCOMPARE(m_doc->pageCount(), 1);
    const auto p = m_doc->page(0);
    QVERIFY(!textItems(*p, u"Total Geral"_s).empty());
    QVERIFY(!textItems(*p, u"Página 1 de 1"_s).empty());
    QVERIFY(textItems(*p, u"Linha"_s).empty());
    QCOMPARE(m_layout->detailRuns, 0);
}

void TestReport::spilledPagesReadBackTheSame()
{
    const QString inMemory = allPages(*m_layout->report.produce());
    setPageStoreMemoryBound(1500);   // a page or so
    m_doc = m_layout->report.produce();
    QVERIFY(m_doc->spilledPages() >= 2);
    QVERIFY(m_doc->memoryBytes() <= 1500);
    QCOMPARE(allPages(*m_doc), inMemory);
}

void TestReport::headingsKeepWithTheirRows_data()
{
    QTest::addColumn<QList<int>>("rowsPerGroup");
    QTest::addColumn<int>("tagsOfFirstRow");
    QTest::addColumn<int>("repeatedHeaders");
    QTest::addColumn<int>("repeatedListHeadings");
    QTest::addColumn<int>("listPiece");   // lines a step makes of a long list; 0: the default

    // Page body 40 mm: header 6, rows 4. Seven rows leave exactly room for the next
    // group's header but not for its first row.
    QTest::newRow("header at the foot of a page") << QList<int>{7, 2} << 0 << 0 << 0 << 0;
    QTest::newRow("group goes on to the next page") << QList<int>{12} << 0 << 1 << 0 << 0;
    QTest::newRow("tag list goes on to the next page") << QList<int>{1} << 12 << 1 << 1 << 0;
    QTest::newRow("tag list over four pages") << QList<int>{2} << 25 << 3 << 3 << 0;
    // Made in pieces, one of them ending where a page ends (8 lines of 3.5 mm under the
    // headings), the pages are those of the whole list.
    QTest::newRow("tag list in pieces over four pages") << QList<int>{2} << 25 << 3 << 3 << 3;
    QTest::newRow("tag list in pieces of a page") << QList<int>{2} << 25 << 3 << 3 << 8;
    QTest::newRow("tag list in pieces, next page") << QList<int>{1, 3} << 12 << 1 << 1 << 5;
}

// No page ends with a heading; a page that goes on with a group or a tag list starts
// under their headings again, marked "(continuação)".
void TestReport::headingsKeepWithTheirRows()
{
    QFETCH(QList<int>, rowsPerGroup);
    QFETCH(int, tagsOfFirstRow);
    QFETCH(int, repeatedHeaders);
    QFETCH(int, repeatedListHeadings);
    QFETCH(int, listPiece);
    m_fx->run(u"CREATE TABLE QUEBRA_TESTE (ORD INTEGER, GRP TEXT); CREATE TABLE QUEBRA_ETIQUETA (ORD INTEGER, NUMERO INTEGER);"_s);
    int ord = 0;
    for (int g = 0; g < rowsPerGroup.size(); ++g) {
        for (int r = 0; r < rowsPerGroup[g]; ++r)
            m_fx->exec(u"INSERT INTO QUEBRA_TESTE VALUES (:1, :2)"_s, {++ord, u"G%1"_s.arg(g + 1)});
    }
    for (int t = 0; t < tagsOfFirstRow; ++t)
        m_fx->exec(u"INSERT INTO QUEBRA_ETIQUETA VALUES (1, :1)"_s, {1000 + t});

    BreakingLayout l;
    const QString whole = allPages(*l.report.produce());
    if (listPiece)
        setListPieceLines(size_t(listPiece));
    m_doc = l.report.produce();
    setListPieceLines(1000);
    QCOMPARE(allPages(*m_doc), whole);
    const RunRecord &record = l.report.runRecord();
    QVERIFY(m_doc->pageCount() > 1);
    int headers = 0, lists = 0, details = 0;
    for (int page = 1; page <= m_doc->pageCount(); ++page) {
        std::vector<PlacedBand> body;
        for (const PlacedBand &b : record.placed) {
            if (b.page == page && b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter)
                body.push_back(b);
        }
        QVERIFY2(!body.empty(), qPrintable(u"page %1 is empty"_s.arg(page)));
        QVERIFY2(body.back().kind != BandKind::GroupHeader && body.back().kind != BandKind::Title,
                 qPrintable(u"page %1 ends with a heading"_s.arg(page)));
        QVERIFY2(body.front().kind == BandKind::GroupHeader, qPrintable(u"page %1 starts under no heading"_s.arg(page)));
        for (const PlacedBand &b : body) {
            QVERIFY(b.bottom <= 55 + 1e-6);   // above the page footer
            headers += b.repeat && b.kind == BandKind::GroupHeader;
            lists += b.repeat && b.kind == BandKind::Title;
            details += b.kind == BandKind::Detail && !b.continued;
        }
        const QString text = pageText(*m_doc->page(page - 1));
        const int marks = int(text.count(u"(continuação)"_s));
        QCOMPARE(marks, int(std::count_if(body.begin(), body.end(), [](const PlacedBand &b) { return b.repeat; })));
        QVERIFY2(text.contains(u"Página %1 de %2"_s.arg(page).arg(m_doc->pageCount())), qPrintable(text));
    }
    QCOMPARE(headers, repeatedHeaders);
    QCOMPARE(lists, repeatedListHeadings);
    QCOMPARE(details, ord);
    // Every tag printed once.
    int tagLines = 0;
    for (int i = 0; i < m_doc->pageCount(); ++i)
        for (const DrawItem &it : m_doc->page(i)->items)
            tagLines += it.kind == ItemKind::Text && it.text.startsWith(u"10"_s) && it.text.size() == 4;
    QCOMPARE(tagLines, tagsOfFirstRow);
}

void TestReport::listInPiecesKeepsThePages_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("tagRow");
    QTest::addColumn<int>("tags");
    for (bool keep : {false, true}) {
        const char *k = keep ? "kept group" : "loose group";
        // Group G1 of 7 rows fills most of a page: G2 (rows 8 and 9) holds the list.
        QTest::addRow("%s, long list on the page's last row", k) << keep << 7 << 40;
        QTest::addRow("%s, list of a group that fits a page", k) << keep << 8 << 4;
        QTest::addRow("%s, list of a group taller than a page", k) << keep << 8 << 30;
    }
}

// A list made in pieces, with or without a group kept together around it, gives the pages
// of the list made whole.
void TestReport::listInPiecesKeepsThePages()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, tagRow);
    QFETCH(int, tags);
    m_fx->run(u"CREATE TABLE QUEBRA_TESTE (ORD INTEGER, GRP TEXT); CREATE TABLE QUEBRA_ETIQUETA (ORD INTEGER, NUMERO INTEGER);"_s);
    for (int r = 1; r <= 9; ++r)
        m_fx->exec(u"INSERT INTO QUEBRA_TESTE VALUES (:1, :2)"_s, {r, r <= 7 ? u"G1"_s : u"G2"_s});
    for (int t = 0; t < tags; ++t)
        m_fx->exec(u"INSERT INTO QUEBRA_ETIQUETA VALUES (:1, :2)"_s, {tagRow, 1000 + t});
    BreakingLayout l;
    l.report.groups().front()->setKeepTogether(keepTogether);
    const QString whole = allPages(*l.report.produce());
    for (int piece : {1, 2, 3, 8}) {
        setListPieceLines(size_t(piece));
        const QString inPieces = allPages(*l.report.produce());
        setListPieceLines(1000);
        QVERIFY2(inPieces == whole, qPrintable(u"pieces of %1 lines"_s.arg(piece)));
    }
}

// A list memo bounded in height keeps the whole codes that fit and says how many it left out.
void TestReport::longMemoEndsWithWhatItLeavesOut()
{
    Report report;
    report.pageSetup().setCustomPaper(100, 100);
    auto *memo = report.pageHeader().add<Memo>(u"mmSIF"_s);
    memo->setGeometry(0, 0, 60, 3.5);
    memo->setMaxHeight(12);
    QStringList codes;
    for (int i = 1; i <= 1000; ++i)
        codes << QString::number(100000 + i);
    memo->setText(codes.join(u", "_s));
    report.pageHeader().setHeight(3.5);
    report.pageHeader().setStretch(true);
    m_doc = report.produce();
    const Page &page = *m_doc->page(0);
    QStringList lines;
    double bottom = 0;
    for (const DrawItem &it : page.items) {
        if (it.kind == ItemKind::Text) {
            lines << it.text;
            bottom = std::max(bottom, it.rect.bottom());
        }
    }
    QVERIFY(lines.size() >= 2);
    QVERIFY2(bottom <= report.pageSetup().marginTop + 12 + 1e-6, qPrintable(QString::number(bottom)));
    const QString all = lines.join(u' ');
    const QRegularExpression tail(u", … e mais (\\d+)$"_s);
    const auto m = tail.match(all);
    QVERIFY2(m.hasMatch(), qPrintable(all));
    const int shown = int(all.count(u", "_s));   // each shown code is followed by ", "
    QCOMPARE(shown + m.captured(1).toInt(), 1000);
    QVERIFY(all.startsWith(u"100001, 100002"_s));
}

void TestReport::clippedTextsAreRecorded()
{
    Report report;
    report.pageSetup().setCustomPaper(100, 100);
    label(report.pageHeader(), u"lblCurto"_s, {0, 0, 8, 4}, u"Picanha Bovina Resfriada"_s);
    label(report.pageHeader(), u"lblCabe"_s, {10, 0, 40, 4}, u"Picanha"_s);
    auto *wrapped = label(report.pageHeader(), u"lblQuebra"_s, {50, 0, 8, 4}, u"Picanha Bovina Resfriada"_s);
    wrapped->setWordWrap(true);
    report.pageHeader().setHeight(4);
    report.pageHeader().setStretch(true);
    m_doc = report.produce();
    const RunRecord &record = report.runRecord();
    QCOMPARE(record.clippedCount, 1);
    QCOMPARE(record.clipped.front().text, u"Picanha Bovina Resfriada"_s);
    QCOMPARE(record.clipped.front().page, 1);
    QVERIFY(record.clipped.front().textWidth > record.clipped.front().frameWidth);
    // A second run counts afresh.
    m_doc = report.produce();
    QCOMPARE(report.runRecord().clippedCount, 1);
}

// The preview makes its pages in slices as the viewer asks for them; they are the
// pages the printer and the PDF file get.
void TestReport::previewPageEqualsPrintedPage()
{
    m_layout->report.setDeviceType(DeviceType::Screen);
    Viewer viewer;
    viewer.setReport(&m_layout->report);
    viewer.produce();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.document() && viewer.document()->ended(), 20000);
    const std::shared_ptr<Document> preview = viewer.document();
    m_doc = m_layout->report.produce();
    QCOMPARE(preview->pageCount(), m_doc->pageCount());
    for (int i = 0; i < m_doc->pageCount(); ++i)
        QCOMPARE(Document::dump(*preview->page(i)), Document::dump(*m_doc->page(i)));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
