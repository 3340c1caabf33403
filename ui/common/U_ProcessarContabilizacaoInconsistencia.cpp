/*
 * Lists the rows of kelda_fis.inconsistencia_contabilizacao in a grid and prints the same rows as
 * a report. One query feeds both: the constructor creates it, attaches the grid, has
 * montaRelatorio build the report over a pipeline on that query, and opens it last. The company
 * and period texts are also worked out in the constructor, but they enter the report header
 * through the beforePrint callback. The print button switches the report to the printer device and
 * prints it.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "DBGrid.h"
#include "EventGuard.h"
#include "Icons.h"
#include "SpeedButton.h"
#include "SummaryGrid.h"
#include "ToolBarPanel.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"

#include <QHeaderView>
#include <QVBoxLayout>

using namespace est03::ui;
using namespace est03::report;
using est03::db::Query;

// Turns null by itself when the window it points to is deleted, so it can be tested before use.
QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

namespace {

QFont arial(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Heights of one line of text at a point size, in millimetres.
double lineHeight(double points)
{
    // One point is about 0.3528 mm and the factor 1.25 adds the space between lines: 9 points give
    // 9 * 0.3528 * 1.25 = 3.97 mm.
    return points * 0.3528 * 1.25;
}

// The height follows from the font, so a caller gives only position and width. The label is
// returned because montaRelatorio keeps two of them to be filled in later.
Label *addLabel(Band &band, const char *name, const QString &caption, double left, double top, double width,
                const QFont &font, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *l = band.add<Label>(QLatin1String(name));
    l->setCaption(caption);
    l->setGeometry(left, top, width, lineHeight(font.pointSizeF()));
    l->setFont(font);
    l->setAlignment(alignment);
    return l;
}

void addLine(Band &band, const char *name, double left, double top, double width)
{
    auto *l = band.add<Line>(QLatin1String(name));
    l->setGeometry(left, top, width, 0.3);
    l->setPosition(LinePosition::Top);
}

// Fields are fixed at 8 points and 3.7 mm, the height of the detail band; one line at that size
// needs 8 * 0.3528 * 1.25 = 3.53 mm. The field is returned so that the caller can add a display
// format or word wrap.
DataField *addField(Band &band, const char *name, const QString &field, double left, double width,
                    Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *f = band.add<DataField>(QLatin1String(name));
    f->setDataField(field);
    f->setGeometry(left, 0, width, 3.7);
    f->setFont(arial(8));
    f->setAlignment(alignment);
    return f;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton1 = new ToolDivider(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    Panel_ToolBar->addWidget(ToolButton1);
    B_Imprime = addSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"), icons::print(),
                               [this](QObject *s) { B_ImprimeClick(s); });

    Q_Inconsistencia = std::make_unique<Query>(QStringLiteral("Data_Base"));
    // Each row carries the description twice: descricao_erro in full, through i.*, for the report,
    // and descricao, its first 250 characters, for the grid.
    Q_Inconsistencia->setSql({QStringLiteral("select i.*,"),
                              QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                              QStringLiteral("  from kelda_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data,"),
                              QStringLiteral("         i.especie"),
                              QStringLiteral(" ")});

    cxGrid1 = new SummaryGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QueryModel *model = cxGrid1->view()->queryModel();
    const struct
    {
        const char *field;
        const char *title;
        int width;
    } columns[] = {
        {"CODIGO_EMPRESA", "Empresa", 76}, {"DATA", "Data", 74},           {"CHAVE", "Chave", 69},
        {"ESPECIE", "Espécie", 126},       {"DOCUMENTO", "Documento", 146}, {"DESCRICAO", "Descrição", -1},
    };
    QStringList fields;
    // Titles contain accented letters and are decoded as UTF-8; the field names are plain ASCII,
    // for which Latin-1 is enough.
    for (const auto &c : columns) {
        const QString field = QLatin1String(c.field);
        fields << field;
        GridColumn settings;
        settings.title = QString::fromUtf8(c.title);
        settings.width = c.width;
        settings.titleAlignment = Qt::AlignCenter;
        model->setColumnSettings(field, settings);
    }
    model->setFieldColumns(fields);
    // Descrição is the last column and takes the width that the others leave, so its -1 is not a
    // pixel width like the other values.
    cxGrid1->view()->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->addCountSummary(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Total:,0"));
    cxGrid1->setQuery(Q_Inconsistencia.get());

    auto *v = new QVBoxLayout(clientArea());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(cxGrid1);

    // Both header texts are worked out once, while the window is built; RelatorioBeforePrint
    // copies them into the labels.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString dataServidor = est03::i18n::defaultFormatSettings().dateToText(DataHoraServidor().date());
    sPeriodoContabil = dataServidor + QStringLiteral(" a ")
        + est03::i18n::defaultFormatSettings().dateToText(DataHoraServidor().date());

    // The pipeline takes the raw pointer of the query, so the query must exist by now. It is
    // opened last, once the grid and the report are attached to it.
    montaRelatorio();
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The grid outlives the query (children go last): let go of it first.
    cxGrid1->setQuery(nullptr);
}

// Builds the report in code, with positions and sizes in millimetres. The pipeline is given the
// query's pointer and the report the pipeline's; the header declares the three in that order, so
// they are destroyed in reverse: report, pipeline, query. Changing the declaration order would
// leave one of them pointing at a deleted object.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    Q_Relatorio = std::make_unique<DBPipeline>(Q_Inconsistencia.get(), QStringLiteral("Q_Relatorio"));
    Relatorio = std::make_unique<Report>();
    Relatorio->setName(QStringLiteral("Relatorio"));
    Relatorio->setPipeline(Q_Relatorio.get());
    PageSetup &page = Relatorio->pageSetup();
    page.setCustomPaper(210.079, 296.863);
    page.orientation = Orientation::Portrait;
    page.marginLeft = 6.35;
    page.marginRight = 6.35;
    page.marginTop = 6.35;
    page.marginBottom = 19.05;
    Relatorio->setDeviceType(DeviceType::Screen);
    // The window owns the report, so the captured this outlives the callback.
    Relatorio->beforePrint = [this](Report &) { RelatorioBeforePrint(); };

    Band &header = Relatorio->pageHeader();
    header.setHeight(38.1);
    addLabel(header, "ppLabel1", QStringLiteral("Relação Inconsistências Contabilização"), 99.7, 11.4, 97.1,
             arial(14, true), Qt::AlignRight);
    addLine(header, "ppLine1", 0.3, 18.3, 202.1);
    addLabel(header, "ppLabel2", QStringLiteral("Empresa:"), 0.8, 20.6, 14.0, arial(9, false, true));
    // Created without a caption: this label and pplbPeriodo get theirs in RelatorioBeforePrint.
    pplbEmpresa = addLabel(header, "pplbEmpresa", QString(), 15.6, 20.6, 113.2, arial(9, false, true));
    addLabel(header, "ppLabel3", QStringLiteral("Período:"), 2.1, 25.4, 12.7, arial(9, false, true));
    pplbPeriodo = addLabel(header, "pplbPeriodo", QString(), 15.6, 25.4, 67.7, arial(9, false, true));
    addLine(header, "ppLine2", 0, 32.8, 202.1);
    addLine(header, "ppLine3", 0, 37.3, 202.1);
    // Each right edge repeats the next left edge, so moving a boundary means changing two numbers.
    // The width is the difference: Data gets 40.2 - 13.2 = 27.0 mm.
    const struct
    {
        const char *name;
        const char *caption;
        double left;
        double right;
    } titles[] = {
        {"ppLabel4", "Empresa", 0.8, 13.2},     {"ppLabel5", "Data", 13.2, 40.2},
        {"ppLabel6", "Chave", 40.2, 49.5},      {"ppLabel7", "Espécie", 49.5, 86.5},
        {"ppLabel8", "Documento", 86.5, 108.0}, {"ppLabel9", "Descrição", 108.0, 202.1},
    };
    // The titles start at 33.3 and are 3.53 mm high, so they end at 36.83, between the lines at
    // 32.8 and 37.3.
    for (const auto &t : titles)
        addLabel(header, t.name, QString::fromUtf8(t.caption), t.left, 33.3, t.right - t.left, arial(8));

    Band &detail = Relatorio->detail();
    detail.setHeight(3.7);
    // Goes with the word wrap of ppDBMemo1 below: a full description can need more than the one
    // line that fits in 3.7 mm.
    detail.setStretch(true);
    addField(detail, "ppDBText1", QStringLiteral("CODIGO_EMPRESA"), 0.5, 11.1, Qt::AlignRight);
    addField(detail, "ppDBText2", QStringLiteral("DATA"), 13.2, 16.9)->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    addField(detail, "ppDBText3", QStringLiteral("CHAVE"), 31.0, 17.5, Qt::AlignRight);
    addField(detail, "ppDBText4", QStringLiteral("ESPECIE"), 49.2, 36.0);
    addField(detail, "ppDBText5", QStringLiteral("DOCUMENTO"), 86.5, 20.6);
    addField(detail, "ppDBMemo1", QStringLiteral("DESCRICAO_ERRO"), 108.0, 85.5)->setWordWrap(true);

    Band &footer = Relatorio->pageFooter();
    footer.setHeight(5.0);
    addLine(footer, "ppLine6", 0, 0, 202.1);
    addLabel(footer, "ppLabel28", QStringLiteral("Kelda - Sistemas Corporativos - RB"), 0, 0.5, 52.7, arial(9));
    addLabel(footer, "ppLabel29", QStringLiteral("Emissão:"), 138.4, 0.5, 14.0, arial(9));
    auto *emissao = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable5"));
    emissao->setVariable(SystemVariableKind::PrintDate);
    emissao->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // Starting at 0.5 with a height of 3.97 mm, the text ends at 4.47, inside the 5.0 mm band.
    emissao->setGeometry(153.7, 0.5, 16.4, lineHeight(9));
    emissao->setFont(arial(9));
    addLabel(footer, "ppLabel30", QStringLiteral("Pag.:"), 178.9, 0.5, 7.4, arial(9));
    // Right-aligned on the designed right edge, with room for page numbers of any length.
    auto *pagina = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable6"));
    pagina->setVariable(SystemVariableKind::PageNumber);
    // The right edge is 195.0 + 1.9 = 196.9; going back the width of 8.0 puts the left edge at
    // 188.9, clear of the "Pag.:" label, which ends at 178.9 + 7.4 = 186.3.
    pagina->setGeometry(195.0 + 1.9 - 8.0, 0.5, 8.0, lineHeight(9));
    pagina->setFont(arial(9));
    pagina->setAlignment(Qt::AlignRight);
}

// Runs as the report's beforePrint callback and needs the two labels that montaRelatorio stored.
// Since it reads the public strings at that moment, a value assigned to them after construction is
// the one used.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}

// montaRelatorio left the device set to Screen, so it has to be changed before printReport is
// called.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    Relatorio->setDeviceType(DeviceType::Printer);
    est03::report::printReport(*Relatorio, this);
}
