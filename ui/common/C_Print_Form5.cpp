#include "C_Print_Form5.h"

#include "EventGuard.h"
#include "Icons.h"
#include "KeyPreview.h"
#include "MessageBox.h"
#include "SpeedButton.h"
#include "ToolBarPanel.h"
#include "U_Preview.h"

#include "platform/i18n/Translator.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

using namespace est03::ui;
using est03::i18n::Texts;
using namespace Qt::StringLiterals;

QPointer<TF_Print_Form5> F_Print_Form5;

TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    // Single border: derived windows fix their own size the same way.
    setFixedSize(481, 199);

    // The report windows' buttons start the tool bar.
    Panel_Separator_1->hide();
    B_Visualiza = addSpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                 QStringLiteral("Exibir o relatório em vídeo"), icons::preview(),
                                 [this](QObject *s) { ExecutaVisualiza(s); });
    B_Imprime = addSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"), icons::print(),
                               [this](QObject *s) { ExecutaImprime(s); });
    B_Exportar = addSpeedButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"),
                                icons::exportFile(), [this](QObject *s) { ExecutaExporta(s); });
    B_Envia = addSpeedButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"),
                             icons::mail());
    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                            icons::exit(), [this](QObject *s) { B_SairClick(s); });
    B_Exportar->hide();
    B_Envia->hide();
    ToolButton1 = new ToolDivider(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    Panel_ToolBar->addWidget(ToolButton1);

    siLang_F_Print_Form5 = new est03::i18n::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    FormCreate();
    setupTranslations();
}

TF_Print_Form5::~TF_Print_Form5() = default;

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
        const QMessageBox::StandardButton b = button.button;
        t->addText([b](const QString &text) { setMessageButtonText(b, text); }, button.texts);
    }
    t->translate(est03::i18n::mainDispatcher().activeLanguage());
}

void TF_Print_Form5::FormCreate()
{
    // Pending painting first, as every window of the library does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EventoVisualizaFilho = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    EventoImprimeFilho = [this](QObject *Sender) { B_ImprimeClick(Sender); };
    BotaoClicado = false;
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

void TF_Print_Form5::ExecutaVisualiza(QObject *Sender)
{
    executaGuardado(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject *Sender)
{
    executaGuardado(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::executaGuardado(const std::function<void(QObject *)> &handler, QObject *Sender)
{
    // The field being left validates itself first; its error stops the run.
    takeFocusAway(this);
    if (BotaoClicado)
        return;   // a run is in progress (re-entered through its message processing)
    BotaoClicado = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    if (handler)
        handler(Sender);
}

void TF_Print_Form5::Preview(QObject *, est03::report::Report *Report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview());
    F_Preview = preview.get();
    preview->Execute(Report);
}

QPrinter *TF_Print_Form5::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    QPrintDialog PrintDialog1(printer(), this);
    PrintDialog1.setOption(QAbstractPrintDialog::PrintPageRange, true);
    PrintDialog1.exec();
}

