#pragma once

#include "C_Global_Form5.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QPrinter;
class QPrintDialog;

namespace est03::db {
class Query;
}
namespace est03::report {
class Report;
}
namespace est03::i18n {
class Translator;
}

namespace est03::ui {
class SpeedButton;
class ToolDivider;
} // namespace est03::ui

// The base window of every report window: on the base window's tool bar preview, print
// and close, the guarded preview and print runs, the Enter rule, preview, printer set-up
// and exports (C_Print_Form5_Exporta.cpp).
//
// A derived window builds its fields in clientArea() and overrides B_VisualizaClick and
// B_ImprimeClick (or assigns EventoVisualizaFilho / EventoImprimeFilho). The buttons always
// run through ExecutaVisualiza / ExecutaImprime, which guard against a second run while
// one is in progress.
class TF_Print_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // Shows Report in a new preview window, modally, and releases the window afterwards.
    void Preview(QObject *Sender, est03::report::Report *Report);
    // Printer set-up; the chosen settings are kept in printer().
    void B_ConfiguraClick(QObject *Sender);
    QPrinter *printer();

    // Exports. exportar_excel2 and exportar_excel write an .xlsx workbook;
    // exportar_pdf prints the report to a PDF file.
    void exportar_excel(est03::db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);
    void exportar_excel2(est03::db::Query *Q_Registro, const QString &caminho);
    void exportar_pdf(est03::report::Report *ppRelatorio, const QString &caminho);
    void exportar_relatorio(est03::db::Query *Q_Registro, est03::report::Report *ppRelatorio, int NumeroTotalColunas);

    // How a saved spreadsheet is opened for the user: the desktop's opener first, then
    // LibreOffice Calc. Tests replace both so that nothing is launched.
    struct SpreadsheetLaunchers
    {
        std::function<bool(const QUrl &)> openUrl;
        std::function<bool(const QString &path)> startCalc;
    };
    static void setSpreadsheetLaunchers(SpreadsheetLaunchers launchers);   // empty members: the defaults
    static SpreadsheetLaunchers defaultSpreadsheetLaunchers();

    // Refuses a target that may not be written (throws, naming it), then asks before an
    // export replaces an existing file; true when it may be written.
    static bool confirmaSobrescrita(const QString &caminho, QWidget *parent);

    // Sheets of the window's workbook: exportar_excel2 adds one at the end on every call.
    int workbookSheetCount() const { return m_xlsSheetCount; }

    // The tool bar's buttons (B_Exportar and B_Envia are hidden; B_Envia has no handler).
    est03::ui::SpeedButton *B_Visualiza = nullptr;
    est03::ui::SpeedButton *B_Imprime = nullptr;
    est03::ui::SpeedButton *B_Exportar = nullptr;
    est03::ui::SpeedButton *B_Envia = nullptr;
    est03::ui::SpeedButton *B_Sair = nullptr;
    est03::ui::ToolDivider *ToolButton1 = nullptr;

    // The handlers that the derived window gave the preview and print buttons. Default:
    // the virtual B_VisualizaClick / B_ImprimeClick.
    std::function<void(QObject *Sender)> EventoVisualizaFilho;
    std::function<void(QObject *Sender)> EventoImprimeFilho;

    bool botaoClicado() const { return BotaoClicado; }

    // Captions and hints of the window, and the standard message boxes' texts, in the
    // dispatcher's active language.
    est03::i18n::Translator *siLang_F_Print_Form5 = nullptr;

public slots:
    // The guarded runs behind B_Visualiza and B_Imprime. Errors pass on to the caller
    // (the button's click runs them through the event guard) after the flag is reset.
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    // The guarded run behind B_Exportar (shown by the windows that export).
    void ExecutaExporta(QObject *Sender);

protected:
    bool FormKeyPress(QKeyEvent *Key) override;
    virtual void B_SairClick(QObject *Sender);
    // Do nothing here; report windows override them.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_ExportarClick(QObject *Sender);

private:
    void FormCreate();
    void setupTranslations();
    void executaGuardado(const std::function<void(QObject *)> &handler, QObject *Sender);
    void AbrePlanilha(const QString &caminho);

    bool BotaoClicado = false;
    std::unique_ptr<QPrinter> m_printer;
    int m_xlsSheetCount = 1;   // the workbook starts with one sheet
};

// The auxiliary print window of the export window (the most recently created).
extern QPointer<TF_Print_Form5> F_Print_Form5;
