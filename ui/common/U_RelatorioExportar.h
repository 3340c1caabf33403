#pragma once

#include "C_Consult_Form5.h"

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

class TF_Print_Form5;

namespace est03::db {
class Query;
}
namespace est03::report {
class Report;
}

// The export window: format (Excel or PDF) and file, then "Salvar" exports through an
// auxiliary print base window that lives as long as this window.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by whoever opens the window.
    est03::db::Query *Q_Registro = nullptr;
    est03::report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;
    // When set, "Excel" writes its workbook with this instead of the plain row dump (a
    // report that knows its own groups and totals); it raises on failure.
    std::function<void(const QString &caminho)> gravaPlanilha;

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;   // "Excel" (0), "PDF" (1)
    QLabel *Label11 = nullptr;
    QLineEdit *caminho = nullptr;
    est03::ui::SpeedButton *b_arquivo = nullptr;

    TF_Print_Form5 *printForm() const { return m_print.get(); }

    // The save-file dialog (default extension "xlsx"); returns the chosen file or an empty
    // text when cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget *parent, const QString &current)>;
    static void setFileChooser(FileChooser chooser);   // empty: the real dialog

    // The file that a PDF export writes for the typed path.
    static QString caminhoPdf(const QString &caminho);

protected:
    void FormShow() override;
    void B_LocalizaClick(QObject *Sender) override;
    void b_arquivoClick(QObject *Sender);

private:
    std::unique_ptr<TF_Print_Form5> m_print;
};

extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;
