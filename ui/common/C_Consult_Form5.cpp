/*
 * Adds the consultation buttons to the toolbar of the base window and re-sorts a grid when a
 * column title is clicked. The click reaches CliqueTitulo through the handler set by
 * ligaCliqueTitulo; the query's SQL is then rewritten by textoOrdenado and the query opened again.
 */
#include "C_Consult_Form5.h"

#include "DBGrid.h"
#include "EventGuard.h"
#include "Icons.h"
#include "SpeedButton.h"
#include "ToolBarPanel.h"
#include "WaitCursor.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

using namespace est03::ui;

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    ToolButton1 = new ToolDivider(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    Panel_ToolBar->addWidget(ToolButton1);

    // The lambda calls a virtual method, so a derived window's override runs without connecting
    // the button again.
    B_Localiza = addSpeedButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"), icons::find(),
                                [this](QObject *s) { B_LocalizaClick(s); });
    b_detalhe = addSpeedButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                               QStringLiteral("Exibir detalhes do item selecionado"), icons::details());
    b_imprime = addSpeedButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir os dados da consulta"), icons::print());
    b_grafico = addSpeedButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                               QStringLiteral("Exibir o gráfico da consulta"), icons::chart());
    // Created but hidden; a window that offers a chart has to show it.
    b_grafico->hide();
}

// Defined here because unique_ptr needs the complete QPrinter type to delete it, and the header
// only forward-declares it.
TF_Consult_Form5::~TF_Consult_Form5() = default;

// Later calls return the same dialog, bound to the same printer.
QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    takeFocusAway(this);
}

// Works on a copy, so the caller's lines stay unchanged; the field name goes in as a quoted
// identifier.
QStringList TF_Consult_Form5::textoOrdenado(const QStringList &sql, const QString &fieldName)
{
    QStringList lines = sql;
    est03::db::sql::replaceMarkedOrderBy(lines, est03::db::sql::quotedIdentifier(fieldName));
    return lines;
}

void TF_Consult_Form5::CliqueTitulo(DBGrid *grid, const QString &fieldName)
{
    // A null grid, a grid without a query or an empty field name leaves everything as it is.
    est03::db::Query *q = grid ? grid->query() : nullptr;
    if (!q || fieldName.isEmpty())
        return;
    WaitCursor wait;
    q->setSql(textoOrdenado(q->sql(), fieldName));   // closes the query
    q->open();
}

// The grid must not be null here, and the handler keeps raw pointers to both window and grid, so
// it must not be called after either is gone.
void TF_Consult_Form5::ligaCliqueTitulo(DBGrid *grid)
{
    grid->setTitleClickHandler([this, grid](const QString &fieldName) { CliqueTitulo(grid, fieldName); });
}
