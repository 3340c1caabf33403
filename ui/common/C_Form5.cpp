/*
 * Gives ordinary windows a close button, a context menu holding the same action and the Enter-key
 * rule. The menu item and its Esc shortcut both reach Sair1Click, which clicks B_Sair, so they end
 * in B_SairClick and close() just like a click on the button. A right-click opens the menu at the
 * cursor.
 */
#include "C_Form5.h"

#include "EventGuard.h"
#include "Icons.h"
#include "KeyPreview.h"
#include "SpeedButton.h"
#include "ToolBarPanel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

using namespace est03::ui;

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    // Resizable, with the system menu and the minimise button only.
    setMinimumSize(0, 0);
    // The base constructor fixes the size, which pins minimum and maximum alike, so both limits
    // must be lifted before the window can be resized.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                            icons::exit(), [this](QObject *s) { B_SairClick(s); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);   // the shortcut works without the menu being open
    connect(Sair1, &QAction::triggered, this, [this] { guarded([this] { Sair1Click(Sair1); }); });

    FormCreate();
}

void TF_Single_Form5::FormCreate()
{
    // Pending painting first, so the window appears at once while the derived window
    // goes on building itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // Goes through the button instead of calling close(), so whatever is connected to its click
    // runs too; while B_Sair is disabled, click() does nothing.
    B_Sair->click();
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent *Key)
{
    return applyEnterRule(this, Key, EnterRule::DataGridsMemosAndSummaryGrids);
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu3->popup(event->globalPos());
}
