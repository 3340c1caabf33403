// The exports of the report windows: workbooks, PDF files and the export window.

#include "C_Print_Form5.h"

#include "ArquivoSeguro.h"
#include "EventGuard.h"
#include "MessageBox.h"
#include "U_RelatorioExportar.h"
#include "WaitCursor.h"
#include "WorkbookWriter.h"

#include "platform/datetime/DateFormat.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

using namespace est03::ui;
using est03::db::Field;
using est03::db::FieldType;
using est03::db::Query;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Holds the replacement launchers for the whole program rather than per window; the static is
// built on the first call, so no start-up order matters.
TF_Print_Form5::SpreadsheetLaunchers &launcherSlot()
{
    static TF_Print_Form5::SpreadsheetLaunchers launchers;
    return launchers;
}

// The heading falls back to the field name, so a field without a label does not get an empty
// column title.
QString displayName(const Field &f)
{
    return f.displayLabel().isEmpty() ? f.name() : f.displayLabel();
}

} // namespace

// Uses the same in-progress flag as preview and print, so a click on export during either of them
// is ignored.
void TF_Print_Form5::ExecutaExporta(QObject *Sender)
{
    executaGuardado([this](QObject *s) { B_ExportarClick(s); }, Sender);
}

void TF_Print_Form5::B_ExportarClick(QObject *) {}

// Static, so it can be used without a print window; parent only places the message box. An error
// from verificaSaida passes to the caller, which is a different outcome from the false returned
// when the user does not choose Yes.
bool TF_Print_Form5::confirmaSobrescrita(const QString &caminho, QWidget *parent)
{
    // A file that may not be replaced is refused before the question.
    verificaSaida(caminho);
    if (!QFileInfo::exists(caminho))
        return true;
    const auto answer = showMessage({MessageIcon::Warning, QString(),
                                     QStringLiteral("O Arquivo informado já existe. ") + kCrLf
                                         + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                                    parent);
    return answer == QMessageBox::Yes;
}


// A refusal in confirmaSobrescrita ends the export before the report is touched, so its device
// settings stay as they were.
void TF_Print_Form5::exportar_pdf(est03::report::Report *ppRelatorio, const QString &caminho)
{
    if (!confirmaSobrescrita(caminho, this))
        return;
    gravaArquivo(caminho, [&](const QString &parcial) {
        ppRelatorio->setDeviceType(est03::report::DeviceType::PdfFile);
        ppRelatorio->setTextFileName(parcial);
        // The target is already known, so a print dialog would only interrupt the export.
        ppRelatorio->setShowPrintDialog(false);
        est03::report::printReport(*ppRelatorio, this);
    });
    information(QStringLiteral("Relatório exportado com sucesso"), this);
}

// Every exception is turned into the message at the end, so a caller gets no error to handle. The
// overwrite question is not part of this method.
void TF_Print_Form5::exportar_excel2(Query *Q_Registro, const QString &caminho)
{
    try {
        // The window's workbook gains a sheet on every export; the first one holds the rows.
        ++m_xlsSheetCount;
        gravaArquivo(caminho, [&](const QString &parcial) {
            WorkbookWriter XLS(parcial);
            XLS.addSheet(QStringLiteral("Relatório"));

            Q_Registro->first();
            // Read once, as the headings and all rows must cover the same columns.
            const int fields = Q_Registro->fieldCount();
            for (int c = 0; c < fields; ++c)
                XLS.writeText(0, c, displayName(Q_Registro->field(c)));

            int row = 1;
            for (; !Q_Registro->eof(); Q_Registro->next(), ++row) {
                for (int c = 0; c < fields; ++c) {
                    const Field &f = Q_Registro->field(c);
                    // Tested before the type switch, because the typed getters would have no real
                    // value to deliver for a null field.
                    if (f.isNull())
                        continue;   // a blank cell, not a zero
                    switch (f.type()) {
                    case FieldType::Number:
                        XLS.writeNumber(row, c, f.asFloat());
                        break;
                    case FieldType::Integer:
                        XLS.writeInteger(row, c, f.asInteger());
                        break;
                    case FieldType::Date:
                        // The last argument tells whether the time of day belongs in the cell:
                        // false for pure dates, true for date and time.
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
            // The blank sheets follow the data sheet, so the rows stay on the first one however
            // often the window has exported. On a third export the count is 4 and three blank
            // sheets are added.
            for (int s = 1; s < m_xlsSheetCount; ++s)
                XLS.addSheet();
            XLS.save();
        });

        const auto answer = showMessage({MessageIcon::Question, QStringLiteral(".:: Processo Concluído ::."),
                                         QStringLiteral("Exportação concluída! ") + kCrLf
                                             + QStringLiteral("Deseja visualizar a planilha?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
                                        this);
        if (answer == QMessageBox::Yes)
            AbrePlanilha(caminho);
    } catch (...) {
        information(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                   "Office ou OpenOffice."),
                    this);
    }
}

// The rows as the spreadsheet application would take them, typed by their text.
static void escreveExcel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    // Works on whatever path it is given and neither asks nor reports; exportar_excel does both
    // around it.
    WorkbookWriter planilha(caminho);
    planilha.addSheet();

    const int fields = Q_Registro->fieldCount();
    // More columns than fields would read past the last field.
    const int colunas = (NumeroTotalColunas <= 0) ? fields : std::min(NumeroTotalColunas, fields);
    constexpr double kDefaultWidth = 8.43;   // a new sheet's column width, in characters
    // Holds one width per exported column, so its index matches both the field and the sheet
    // column.
    std::vector<double> widths(colunas, kDefaultWidth);

    {
        WaitCursor wait;
        Q_Registro->first();
        for (int i = 0; i < colunas; ++i) {
            const QString name = displayName(Q_Registro->field(i));
            // The margin is added only when the heading does not fit: 20 characters give a width
            // of 23, while 8 leave the default.
            if (widths[i] < name.size())
                widths[i] = name.size() + 3;
            planilha.writeText(0, i, name);
        }
        int r = 1;
        for (; !Q_Registro->eof(); Q_Registro->next(), ++r) {
            for (int i = 0; i < colunas; ++i) {
                const Field &f = Q_Registro->field(i);
                const QString text = f.asString();
                // Measured on the text, even if the cell is later written as a number or a date. A
                // value of 30 characters in a column at 23 raises it to 40.
                if (!f.isNull() && widths[i] < text.size())
                    widths[i] = text.size() + 10;
                // Filled by textToFloat when the text reads as a number. Otherwise a date is
                // tried, and what is neither stays text; digits in a text field therefore become a
                // number here, unlike in exportar_excel2.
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
            // Columns that kept the default are left alone, so the sheet's own width applies to
            // them.
            if (widths[i] != kDefaultWidth)
                planilha.setColumnWidth(i, widths[i]);
        }
    }
    planilha.save();
}

// Asks first, then writes, then reports; an error while writing skips the success message and
// passes to the caller.
void TF_Print_Form5::exportar_excel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!confirmaSobrescrita(caminho, this))
        return;

    // The rows go to the path supplied by gravaArquivo, so escreveExcel must have saved and closed
    // its work with that name by the time it returns.
    gravaArquivo(caminho, [&](const QString &parcial) { escreveExcel(Q_Registro, parcial, NumeroTotalColunas); });
    information(QStringLiteral("Relatório exportado com sucesso"), this);
}

// The fields are filled before exec() because the window is modal and control returns only after
// it closes. The caller keeps ownership of query and report.
void TF_Print_Form5::exportar_relatorio(Query *Q_Registro, est03::report::Report *ppRelatorio, int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> window(new TF_RelatorioExportar());
    F_RelatorioExportar = window.get();
    window->Q_Registro = Q_Registro;
    window->ppRelatorio = ppRelatorio;
    window->NumeroTotalColunas = NumeroTotalColunas;
    window->exec();
}

TF_Print_Form5::SpreadsheetLaunchers TF_Print_Form5::defaultSpreadsheetLaunchers()
{
    SpreadsheetLaunchers l;
    l.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    l.startCalc = [](const QString &path) {
        // Some installations offer only the soffice command, hence the second lookup.
        QString exe = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (exe.isEmpty())
            exe = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (exe.isEmpty())
            return false;
        return QProcess::startDetached(exe, {QStringLiteral("--calc"), path});
    };
    return l;
}

void TF_Print_Form5::setSpreadsheetLaunchers(SpreadsheetLaunchers launchers)
{
    launcherSlot() = std::move(launchers);
}

// Runs after the workbook has been saved, so a failure to open it costs the user nothing but the
// warning.
void TF_Print_Form5::AbrePlanilha(const QString &caminho)
{
    const SpreadsheetLaunchers defaults = defaultSpreadsheetLaunchers();
    const SpreadsheetLaunchers &set = launcherSlot();
    // An empty std::function tests as false, which selects the default for that launcher alone.
    const auto openUrl = set.openUrl ? set.openUrl : defaults.openUrl;
    const auto startCalc = set.startCalc ? set.startCalc : defaults.startCalc;

    // Never fails: the last way out is the warning.
    try {
        // True ends the search here; false or an exception moves on to Calc.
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
