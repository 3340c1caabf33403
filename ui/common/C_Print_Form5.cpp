/*
 * Base window for report forms: it offers preview, print and close on a tool bar, keeps the texts
 * in three languages and writes query rows or reports to workbooks and PDF files. A click on
 * preview, print or export passes through guarded() to an Executa method and then to
 * executaGuardado, which lets one run in at a time before calling the derived window's handler.
 * The constructor creates the widgets first, then FormCreate sets the default handlers, and
 * setupTranslations comes last because it needs the widgets and the translator.
 */
#include "C_Print_Form5.h"

#include "ArquivoSeguro.h"
#include "EventGuard.h"
#include "Icons.h"
#include "KeyPreview.h"
#include "MessageBox.h"
#include "SpeedButton.h"
#include "ToolBarPanel.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "WaitCursor.h"
#include "WorkbookWriter.h"

#include "platform/datetime/DateFormat.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace est03::ui;
using est03::db::Field;
using est03::db::FieldType;
using est03::db::Query;
using est03::i18n::Texts;
using namespace Qt::StringLiterals;

// A QPointer turns null by itself when its window is destroyed, so test it before use.
QPointer<TF_Print_Form5> F_Print_Form5;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One set of launchers shared by all windows, created on first use. Its members start empty, which
// AbrePlanilha reads as "use the default".
TF_Print_Form5::SpreadsheetLaunchers &launcherSlot()
{
    static TF_Print_Form5::SpreadsheetLaunchers launchers;
    return launchers;
}


// Column heading for the exports: the display label, or the field name when no label is set.
QString displayName(const Field &f)
{
    return f.displayLabel().isEmpty() ? f.name() : f.displayLabel();
}

} // namespace

// Returns true at once when no file exists, so the user is asked only about a real replacement.
// Any answer other than Yes counts as a refusal.
bool TF_Print_Form5::confirmaSobrescrita(const QString &caminho, QWidget *parent)
{
    if (!QFileInfo::exists(caminho))
        return true;
    const auto answer = showMessage({MessageIcon::Warning, QString(),
                                     QStringLiteral("O Arquivo informado já existe. ") + kCrLf
                                         + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                                    parent);
    return answer == QMessageBox::Yes;
}


TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    // Single border: derived windows fix their own size the same way.
    setFixedSize(481, 199);

    Panel_ToolBar = new ToolBarPanel(this);
    // Only creates and places the button; the clicks are connected further down. The order of the
    // calls is the order on the tool bar.
    auto addButton = [this](const char *name, const QString &caption, const QString &hint, const QIcon &icon) {
        auto *b = new SpeedButton(caption, hint, icon, Panel_ToolBar->toolBar());
        b->setObjectName(QLatin1String(name));
        Panel_ToolBar->addWidget(b);
        return b;
    };
    B_Visualiza = addButton("B_Visualiza", QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"),
                            icons::preview());
    B_Imprime = addButton("B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), icons::print());
    B_Exportar = addButton("B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar"), icons::exportFile());
    B_Envia = addButton("B_Envia", QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"), icons::mail());
    B_Sair = addButton("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), icons::exit());
    // B_Exportar is hidden but still connected below, so a derived window that exports only has to
    // show it and override B_ExportarClick.
    B_Exportar->hide();
    B_Envia->hide();
    ToolButton1 = new ToolDivider(Panel_ToolBar->toolBar());
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    Panel_ToolBar->addWidget(ToolButton1);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Panel_ToolBar);
    v->addWidget(m_client, 1);

    // The click calls ExecutaVisualiza, not the handler itself, so the check for a run in progress
    // applies. guarded() is outermost: when a handler throws, executaGuardado has already reset
    // its flag before the error gets there.
    connect(B_Visualiza, &QToolButton::clicked, this, [this] { guarded([this] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { ExecutaImprime(B_Imprime); }); });
    connect(B_Exportar, &QToolButton::clicked, this, [this] { guarded([this] { ExecutaExporta(B_Exportar); }); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded([this] { B_SairClick(B_Sair); }); });

    m_keyPreview = new KeyPreview(this, [this](QKeyEvent *e) {
        // Stays false if FormKeyPress throws, so the key is then not reported as swallowed.
        bool swallowed = false;
        guarded([&] { swallowed = FormKeyPress(e); });
        return swallowed;
    });

    siLang_F_Print_Form5 = new est03::i18n::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    // Sets the default handlers while the base is being constructed, so a derived constructor that
    // assigns EventoVisualizaFilho or EventoImprimeFilho afterwards replaces them.
    FormCreate();
    setupTranslations();
}

// Defined here because the header only forward-declares QPrinter, and destroying the unique_ptr
// m_printer needs the complete type.
TF_Print_Form5::~TF_Print_Form5() = default;

// Registers each text in the order Portuguese, Spanish, English; a new entry must keep that order.
// Captions include the & mnemonics, so the Alt key of a button can change with the language, as
// with Sair and Exit.
void TF_Print_Form5::setupTranslations()
{
    auto *t = siLang_F_Print_Form5;
    t->addCaption(this, Texts{u"Relatorio"_s, u"Reporte"_s, u"Report"_s});
    t->addCaption(B_Visualiza, Texts{u"&Visualiza"_s, u"&Ver"_s, u"&View"_s});
    t->addCaption(B_Imprime, Texts{u"&Imprime"_s, u"&Imprime"_s, u"&Print"_s});
    t->addCaption(B_Envia, Texts{u"&Envia"_s, u"&Envia"_s, u"&Send"_s});
    t->addCaption(B_Sair, Texts{u"&Sair"_s, u"&Salir"_s, u"E&xit"_s});
    t->addHint(B_Visualiza,
               Texts{u"Exibir o relatório em vídeo"_s, u"Vea el informe en video"_s, u"View the report on video"_s});
    t->addHint(B_Imprime, Texts{u"Imprimir o relatório"_s, u"Imprimir el informe"_s, u"Print the report"_s});
    t->addHint(B_Envia, Texts{u"Enviar E-mail"_s, u"Enviar correo"_s, u"Send E-mail"_s});
    t->addHint(B_Sair, Texts{u"Fechar a janela"_s, u"Cierre la ventana"_s, u"Close the window"_s});

    // The standard message boxes. In Portuguese the titles stay the library's own
    // (an empty text restores them).
    const struct
    {
        MessageIcon icon;
        Texts texts;
    } titles[] = {
        {MessageIcon::Warning, {QString(), u"Advertencia"_s, u"Warning"_s}},
        {MessageIcon::Error, {QString(), u"Error"_s, u"Error"_s}},
        {MessageIcon::Information, {QString(), u"Información"_s, u"Information"_s}},
        {MessageIcon::Question, {QString(), u"Confirmar"_s, u"Confirm"_s}},
    };
    for (const auto &title : titles) {
        // Copied to a local and captured by value, because the setter is run by translate() below,
        // when the loop variable is already gone.
        const MessageIcon icon = title.icon;
        t->addText([icon](const QString &text) { setMessageTitle(icon, text); }, title.texts);
    }
    const struct
    {
        QMessageBox::StandardButton button;
        Texts texts;
    } buttons[] = {
        {QMessageBox::Yes, {u"&Yes"_s, u"&Sí"_s, u"&Yes"_s}},
        {QMessageBox::No, {u"&No"_s, u"&No"_s, u"&No"_s}},
        {QMessageBox::Ok, {u"OK"_s, u"OK"_s, u"OK"_s}},
        {QMessageBox::Cancel, {u"Cancel"_s, u"Cancelar"_s, u"Cancel"_s}},
        {QMessageBox::Abort, {u"&Abort"_s, u"&Abortar"_s, u"&Abort"_s}},
        {QMessageBox::Retry, {u"&Retry"_s, u"&Reintente"_s, u"&Retry"_s}},
        {QMessageBox::Ignore, {u"&Ignore"_s, u"&Pasar por alto"_s, u"&Ignore"_s}},
        {QMessageBox::YesToAll, {u"Yes to &All"_s, u"Sí &a todo"_s, u"Yes to &All"_s}},
        {QMessageBox::NoToAll, {u"N&o to All"_s, u"N&o a todo"_s, u"N&o to All"_s}},
        {QMessageBox::SaveAll, {u"&All"_s, u"&Todo"_s, u"&All"_s}},
        {QMessageBox::Help, {u"&Help"_s, u"&Ayudar"_s, u"&Help"_s}},
    };
    for (const auto &button : buttons) {
        // Captured by value for the same reason as the icon above.
        const QMessageBox::StandardButton b = button.button;
        t->addText([b](const QString &text) { setMessageButtonText(b, text); }, button.texts);
    }
    // Comes after all registrations so that the active language is applied to every one of them.
    t->translate(est03::i18n::mainDispatcher().activeLanguage());
}

void TF_Print_Form5::FormCreate()
{
    // Pending painting first, as every window of the library does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // The lambdas call the virtual methods at click time, when the object is fully built, so a
    // derived override is found although the assignment happens in the base constructor.
    EventoVisualizaFilho = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    EventoImprimeFilho = [this](QObject *Sender) { B_ImprimeClick(Sender); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow()
{
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs the hook when the program shows the window, not when the window system restores it from
    // the minimised state.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

bool TF_Print_Form5::FormKeyPress(QKeyEvent *Key)
{
    return applyEnterRule(this, Key, EnterRule::DataGridsAndMemos);
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::B_VisualizaClick(QObject *)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject *)
{
}

// Runs whatever EventoVisualizaFilho holds at the moment of the click, so the handler may be
// exchanged between runs.
void TF_Print_Form5::ExecutaVisualiza(QObject *Sender)
{
    executaGuardado(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject *Sender)
{
    executaGuardado(EventoImprimeFilho, Sender);
}

// Export has no replaceable handler like preview and print; it goes straight to the virtual
// B_ExportarClick. It shares their flag, so an export cannot start during a preview or print run,
// nor the other way round.
void TF_Print_Form5::ExecutaExporta(QObject *Sender)
{
    executaGuardado([this](QObject *s) { B_ExportarClick(s); }, Sender);
}

void TF_Print_Form5::B_ExportarClick(QObject *) {}

// Common path of preview, print and export. If a handler processes events and the user clicks
// again, the nested call finds BotaoClicado true and returns without calling its handler, while
// the outer run continues. An exception from the handler passes on to the caller.
void TF_Print_Form5::executaGuardado(const std::function<void(QObject *)> &handler, QObject *Sender)
{
    // The field being left validates itself first; its error stops the run.
    takeFocusAway(this);
    if (BotaoClicado)
        return;   // a run is in progress (re-entered through its message processing)
    BotaoClicado = true;
    // Clears the flag on a normal return and on an exception alike. It is created after the early
    // return above, so a refused nested call cannot clear the flag of the run that is still going.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    // Calling an empty std::function would throw, so a cleared handler makes the button do
    // nothing.
    if (handler)
        handler(Sender);
}

// The preview window lives only for this call: the unique_ptr deletes it when Execute returns or
// throws. F_Preview is set before Execute so that it names the current window during the run.
void TF_Print_Form5::Preview(QObject *, est03::report::Report *Report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview());
    F_Preview = preview.get();
    preview->Execute(Report);
}

// Created on first request, so windows that never print do not build a QPrinter. The window keeps
// ownership, and later calls return the same object with its settings; callers must not delete the
// pointer.
QPrinter *TF_Print_Form5::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

// Prints nothing. An accepted dialog stores its choices in the QPrinter it was given, which is the
// one printer() goes on returning, so the result of exec() is not needed.
void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    QPrintDialog PrintDialog1(printer(), this);
    PrintDialog1.setOption(QAbstractPrintDialog::PrintPageRange, true);
    PrintDialog1.exec();
}

// Leaves silently when the user declines the overwrite. The success message is reached only if
// gravaArquivo returns without throwing.
void TF_Print_Form5::exportar_pdf(est03::report::Report *ppRelatorio, const QString &caminho)
{
    if (!confirmaSobrescrita(caminho, this))
        return;
    gravaArquivo(caminho, [&](const QString &parcial) {
        // The report is directed to the path gravaArquivo hands in, not to caminho. These settings
        // are not restored, so code that reuses the report for another device must set them again.
        ppRelatorio->setDeviceType(est03::report::DeviceType::PdfFile);
        ppRelatorio->setTextFileName(parcial);
        ppRelatorio->setShowPrintDialog(false);
        ppRelatorio->print(this);
    });
    information(QStringLiteral("Relatório exportado com sucesso"), this);
}

// Types each cell by the field's declared type, whereas exportar_excel judges by the text. It does
// not ask before replacing a file; a caller that wants the question calls confirmaSobrescrita
// first.
void TF_Print_Form5::exportar_excel2(Query *Q_Registro, const QString &caminho)
{
    try {
        // The window's workbook gains a sheet on every export; the first one holds the rows.
        ++m_xlsSheetCount;
        gravaArquivo(caminho, [&](const QString &parcial) {
            WorkbookWriter XLS(parcial);
            XLS.addSheet(QStringLiteral("Relatório"));

            // Rewinds the query so that all rows are exported wherever its cursor stood.
            // Afterwards the query is left at its end.
            Q_Registro->first();
            const int fields = Q_Registro->fieldCount();
            for (int c = 0; c < fields; ++c)
                XLS.writeText(0, c, displayName(Q_Registro->field(c)));

            // Row 0 holds the headings, so the data starts at row 1.
            int row = 1;
            for (; !Q_Registro->eof(); Q_Registro->next(), ++row) {
                for (int c = 0; c < fields; ++c) {
                    const Field &f = Q_Registro->field(c);
                    if (f.isNull())
                        continue;   // a blank cell, not a zero
                    // Since the type decides, a text field holding 00123 stays text and keeps its
                    // zeros. Types without a case of their own are written as text too.
                    switch (f.type()) {
                    case FieldType::Number:
                        XLS.writeNumber(row, c, f.asFloat());
                        break;
                    case FieldType::Integer:
                        XLS.writeInteger(row, c, f.asInteger());
                        break;
                    case FieldType::Date:
                        XLS.writeDateTime(row, c, f.asDateTime(), false);
                        break;
                    case FieldType::DateTime:
                        XLS.writeDateTime(row, c, f.asDateTime(), true);
                        break;
                    default:
                        XLS.writeText(row, c, f.asString());
                        break;
                    }
                }
            }
            // Adds the blank sheets after the one with the rows. The count starts at 1 and was
            // raised above: the first export has 2 and adds one blank sheet, the second has 3 and
            // adds two.
            for (int s = 1; s < m_xlsSheetCount; ++s)
                XLS.addSheet();
            // Must happen inside the callback, so that the workbook is written before gravaArquivo
            // takes over again.
            XLS.save();
        });

        const auto answer = showMessage({MessageIcon::Question, QStringLiteral(".:: Processo Concluído ::."),
                                         QStringLiteral("Exportação concluída! ") + kCrLf
                                             + QStringLiteral("Deseja visualizar a planilha?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
                                        this);
        // Opens caminho, the final name, as the path used inside the callback was only for
        // writing.
        if (answer == QMessageBox::Yes)
            AbrePlanilha(caminho);
    } catch (...) {
        // Reached by any exception in the try block, be it from the query, the writing or the
        // question; the error goes no further than this message.
        information(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                   "Office ou OpenOffice."),
                    this);
    }
}

// Writes the first columns of the query, guessing each cell's type from its text and widening
// columns to fit. A NumeroTotalColunas of zero or less means all fields.
void TF_Print_Form5::exportar_excel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!confirmaSobrescrita(caminho, this))
        return;

    WorkbookWriter planilha(caminho);
    planilha.addSheet();

    // With 12 fields, a request for 0 gives 12 columns, 5 gives 5 and 20 gives 12.
    const int fields = Q_Registro->fieldCount();
    // More columns than fields would read past the last field.
    const int colunas = (NumeroTotalColunas <= 0) ? fields : std::min(NumeroTotalColunas, fields);
    constexpr double kDefaultWidth = 8.43;   // a new sheet's column width, in characters
    std::vector<double> widths(colunas, kDefaultWidth);

    {
        // The enclosing block ends this object's life before the workbook is saved and the success
        // message appears.
        WaitCursor wait;
        Q_Registro->first();
        for (int i = 0; i < colunas; ++i) {
            const QString name = displayName(Q_Registro->field(i));
            // A heading of 8 characters fits the default 8.43 and changes nothing; one of 9 sets
            // the width to 12.
            if (widths[i] < name.size())
                widths[i] = name.size() + 3;
            planilha.writeText(0, i, name);
        }
        int r = 1;
        for (; !Q_Registro->eof(); Q_Registro->next(), ++r) {
            for (int i = 0; i < colunas; ++i) {
                const Field &f = Q_Registro->field(i);
                const QString text = f.asString();
                // Widths only grow: with a column at 12, a value of 13 characters makes it 23, and
                // the next change needs a value of at least 24.
                if (!f.isNull() && widths[i] < text.size())
                    widths[i] = text.size() + 10;
                // The number reading is tried before the date reading, so text valid as both
                // becomes a number. A date at midnight is written without its time; one at 14:30
                // keeps it.
                double number = 0;
                if (f.isNull())
                    continue;
                // Text that reads as a number or a date becomes one, as the spreadsheet
                // application would take it.
                if (est03::i18n::defaultFormatSettings().textToFloat(text, &number))
                    planilha.writeNumber(r, i, number);
                else if (const QDateTime when = est03::datetime::readDateTime(text); when.isValid())
                    planilha.writeDateTime(r, i, when, when.time() != QTime(0, 0));
                else
                    planilha.writeText(r, i, text);
            }
        }
        for (int i = 0; i < colunas; ++i) {
            // The exact comparison of doubles works because an untouched entry still holds the
            // very constant it was filled with.
            if (widths[i] != kDefaultWidth)
                planilha.setColumnWidth(i, widths[i]);
        }
    }
    planilha.save();
    information(QStringLiteral("Relatório exportado com sucesso"), this);
}

// Hands the query and the report to the export window before exec(), which blocks until the window
// closes. Both are only lent and must outlive this call; the window itself is deleted on return.
void TF_Print_Form5::exportar_relatorio(Query *Q_Registro, est03::report::Report *ppRelatorio, int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> window(new TF_RelatorioExportar());
    F_RelatorioExportar = window.get();
    window->Q_Registro = Q_Registro;
    window->ppRelatorio = ppRelatorio;
    window->NumeroTotalColunas = NumeroTotalColunas;
    window->exec();
}

// The Calc launcher looks for libreoffice and then soffice on the search path, and returns false
// if neither is found. True from startDetached means the process started, not that it could open
// the file.
TF_Print_Form5::SpreadsheetLaunchers TF_Print_Form5::defaultSpreadsheetLaunchers()
{
    SpreadsheetLaunchers l;
    l.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    l.startCalc = [](const QString &path) {
        QString exe = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (exe.isEmpty())
            exe = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (exe.isEmpty())
            return false;
        return QProcess::startDetached(exe, {QStringLiteral("--calc"), path});
    };
    return l;
}

// Replaces the whole set for all windows; a default-constructed value brings both defaults back.
void TF_Print_Form5::setSpreadsheetLaunchers(SpreadsheetLaunchers launchers)
{
    launcherSlot() = std::move(launchers);
}

// Tries the desktop's opener, then Calc, then shows a warning. A launcher that throws is treated
// like one that returns false.
void TF_Print_Form5::AbrePlanilha(const QString &caminho)
{
    const SpreadsheetLaunchers defaults = defaultSpreadsheetLaunchers();
    const SpreadsheetLaunchers &set = launcherSlot();
    // Each member falls back separately, so replacing only openUrl leaves the default Calc
    // launcher active.
    const auto openUrl = set.openUrl ? set.openUrl : defaults.openUrl;
    const auto startCalc = set.startCalc ? set.startCalc : defaults.startCalc;

    // Never fails: the last way out is the warning.
    try {
        // The path is made absolute first, because a relative one would not give a complete file
        // URL.
        if (openUrl(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath())))
            return;
    } catch (...) {
    }
    try {
        if (startCalc(caminho))
            return;
    } catch (...) {
    }
    showMessage({MessageIcon::Warning, QStringLiteral(".:: Advertência ::."),
                 QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.") + kCrLf
                     + QStringLiteral("Verifique se algum destes softwares estão instalado!"),
                 QMessageBox::Ok, QMessageBox::Ok},
                this);
}
