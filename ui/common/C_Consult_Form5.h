#pragma once

#include "C_Form5.h"

#include <memory>

class QPrintDialog;
class QPrinter;

namespace est03::ui {
class DBGrid;
class ToolDivider;
} // namespace est03::ui

// Consultation windows: a search button, detail and print buttons for the derived window
// to wire, and re-sorting of a query-backed grid by a click on a column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    est03::ui::ToolDivider *ToolButton1 = nullptr;
    est03::ui::SpeedButton *B_Localiza = nullptr;
    est03::ui::SpeedButton *b_detalhe = nullptr;
    est03::ui::SpeedButton *b_imprime = nullptr;
    est03::ui::SpeedButton *b_grafico = nullptr;

    // The printer dialog (default options), made when first asked for.
    QPrintDialog *PrintDialog1();

    // Re-sorts the grid's query by the clicked column: everything from the last
    // "/* Clausula ORDER BY */" line on is replaced by a new ORDER BY clause.
    void CliqueTitulo(est03::ui::DBGrid *grid, const QString &fieldName);
    // Makes CliqueTitulo the title-click handler of the grid.
    void ligaCliqueTitulo(est03::ui::DBGrid *grid);

    // The query text after a title click on fieldName (the rule of CliqueTitulo).
    static QStringList textoOrdenado(const QStringList &sql, const QString &fieldName);

protected:
    // Takes the focus away from the focused control so that its exit handler runs first.
    // Derived windows call it first in their own search handlers.
    virtual void B_LocalizaClick(QObject *Sender);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog *m_printDialog = nullptr;
};
